#include "basedata/EditorBoxes.h"

#include "platform/ui/MessageBoxes.h"

#include <QLabel>
#include <QLineEdit>

QLineEdit *EditorBox(QWidget *parent, const char *name, int maxLength)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setMaxLength(maxLength);
    return edit;
}

namespace {

bool Refuse(const QLabel *label, QLineEdit *box)
{
    ShowInfoBox(label->text().chopped(1) + QStringLiteral("不能为空，请重新输入！"));
    box->setFocus();
    return false;
}

} // namespace

bool CheckNameAndCode(const QLabel *nameLabel, QLineEdit *name, const QLabel *codeLabel, QLineEdit *code,
                      bool codeRequired)
{
    if (name->text().trimmed().isEmpty())
        return Refuse(nameLabel, name);
    if (codeRequired && code->text().trimmed().isEmpty())
        return Refuse(codeLabel, code);
    return true;
}
