#include "platform/ui/WholeTexts.h"

#include <QLineEdit>
#include <QVariant>

namespace {

// Where a box keeps the typing limit it was made with, once it has been widened.
constexpr char MadeLimitProperty[] = "paylumoMadeMaxLength";

// The most QLineEdit takes, its own default.
constexpr int Unlimited = 32767;

int MadeLimit(QLineEdit *box)
{
    const QVariant made = box->property(MadeLimitProperty);
    if (made.isValid())
        return made.toInt();
    box->setProperty(MadeLimitProperty, box->maxLength());
    return box->maxLength();
}

} // namespace

void FillWithoutCutting(QWidget *panel, const std::function<void()> &fill)
{
    const QList<QLineEdit *> boxes = panel->findChildren<QLineEdit *>();
    for (QLineEdit *box : boxes) {
        MadeLimit(box);
        box->setMaxLength(Unlimited);
    }
    fill();
    for (QLineEdit *box : boxes)
        box->setMaxLength(qMax(MadeLimit(box), int(box->text().size())));
}

void SetTextWhole(QLineEdit *box, const QString &text)
{
    box->setMaxLength(qMax(MadeLimit(box), int(text.size())));
    box->setText(text);
}
