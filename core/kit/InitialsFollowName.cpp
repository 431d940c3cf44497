#include "core/kit/InitialsFollowName.h"

#include "core/data/NameCode.h"

#include <QLineEdit>

void InitialsFollowName(QLineEdit *name, QLineEdit *initials)
{
    const auto fill = [name, initials] {
        if (initials->text().isEmpty() && !name->text().isEmpty())
            initials->setText(GetNameCode(name->text()));
    };
    QObject::connect(name, &QLineEdit::editingFinished, initials, fill);
    QObject::connect(initials, &QLineEdit::editingFinished, initials, fill);
}
