#include "core/lookup/LookupBoxes.h"

#include "platform/ui/PopupEdit.h"

#include <QEvent>
#include <QKeyEvent>

namespace {

class EscapeKeeper : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            event->accept();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

PopupEdit *NewLookupBox(QWidget *parent, const QString &name)
{
    auto *box = new PopupEdit(parent);
    box->setObjectName(name);
    box->setReadOnly(true);
    box->setDownKeyOpensPopup(true);
    box->setToolTip(QStringLiteral("下拉选择"));
    return box;
}

void KeepEscapeInPanel(QWidget *panel)
{
    panel->installEventFilter(new EscapeKeeper(panel));
}
