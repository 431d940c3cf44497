#include "core/kit/InitialsFollowName.h"

#include "core/data/NameCode.h"

#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPointer>

#include <utility>

namespace {

// Fills the initials when either box is left (whatever put the name there: typing, a paste, a
// proposed name) and when a name arrives in a box the operator is not in (dropped text).
class InitialsFiller : public QObject
{
public:
    InitialsFiller(QLineEdit *name, QLineEdit *initials, NameRule rule)
        : QObject(initials)
        , m_name(name)
        , m_initials(initials)
        , m_rule(std::move(rule))
    {
        name->installEventFilter(this);
        initials->installEventFilter(this);
        connect(name, &QLineEdit::editingFinished, this, &InitialsFiller::nameLeft);
        connect(initials, &QLineEdit::editingFinished, this, &InitialsFiller::fill);
        connect(name, &QLineEdit::textEdited, this, [this, name] {
            if (!name->hasFocus())
                fill();
        });
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A popup of the box itself (its context menu, with "粘贴") is no leaving.
        if (event->type() == QEvent::FocusOut && static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason) {
            if (watched == m_name.data())
                nameLeft();
            else
                fill();
        }
        return false;
    }

private:
    // A box being taken apart is no line edit any more, and is left alone.
    QLineEdit *nameBox() const { return qobject_cast<QLineEdit *>(m_name.data()); }

    void nameLeft()
    {
        QLineEdit *name = nameBox();
        if (name && m_rule.tidyOnLeaving) {
            const QString tidy = m_rule.tidyOnLeaving(name->text());
            if (tidy != name->text())
                name->setText(tidy);
        }
        fill();
    }

    void fill()
    {
        QLineEdit *name = nameBox();
        auto *initials = qobject_cast<QLineEdit *>(m_initials.data());
        if (!name || !initials || !initials->text().isEmpty())
            return;
        const QString source = m_rule.trimmed ? name->text().trimmed() : name->text();
        if (!source.isEmpty())
            initials->setText(GetNameCode(source));
    }

    QPointer<QObject> m_name;
    QPointer<QObject> m_initials;
    NameRule m_rule;
};

} // namespace

void InitialsFollowName(QLineEdit *name, QLineEdit *initials, NameRule rule)
{
    new InitialsFiller(name, initials, std::move(rule));
}
