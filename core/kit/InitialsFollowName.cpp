#include "core/kit/InitialsFollowName.h"

#include "core/data/NameCode.h"

#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPointer>

namespace {

// Fills the initials when either box is left (whatever put the name there: typing, a paste, a
// proposed name) and when a name arrives in a box the operator is not in (dropped text).
class InitialsFiller : public QObject
{
public:
    InitialsFiller(QLineEdit *name, QLineEdit *initials)
        : QObject(initials)
        , m_name(name)
        , m_initials(initials)
    {
        name->installEventFilter(this);
        initials->installEventFilter(this);
        connect(name, &QLineEdit::editingFinished, this, &InitialsFiller::fill);
        connect(initials, &QLineEdit::editingFinished, this, &InitialsFiller::fill);
        connect(name, &QLineEdit::textEdited, this, [this, name] {
            if (!name->hasFocus())
                fill();
        });
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        // A popup of the box itself (its context menu, with "粘贴") is no leaving.
        if (event->type() == QEvent::FocusOut && static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason)
            fill();
        return false;
    }

private:
    void fill()
    {
        // A box being taken apart is no line edit any more, and is left alone.
        auto *name = qobject_cast<QLineEdit *>(m_name.data());
        auto *initials = qobject_cast<QLineEdit *>(m_initials.data());
        if (name && initials && initials->text().isEmpty() && !name->text().isEmpty())
            initials->setText(GetNameCode(name->text()));
    }

    QPointer<QObject> m_name;
    QPointer<QObject> m_initials;
};

} // namespace

void InitialsFollowName(QLineEdit *name, QLineEdit *initials)
{
    new InitialsFiller(name, initials);
}
