#include "basedata/EditorBoxes.h"

#include "platform/ui/MessageBoxes.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

QLineEdit *EditorBox(QWidget *parent, const char *name, int maxLength)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setMaxLength(maxLength);
    return edit;
}

QGridLayout *EditorTopGrid(QWidget *parent, QLabel *nameLabel, QLineEdit *name, QLabel *codeLabel, QLineEdit *code,
                           QLineEdit *initials, const QString &fourthCaption, QLineEdit *fourth)
{
    for (QWidget *red : std::initializer_list<QWidget *>{nameLabel, codeLabel, name, code})
        red->setStyleSheet(QStringLiteral("color: red;"));
    auto *top = new QGridLayout;
    top->addWidget(nameLabel, 0, 0);
    top->addWidget(name, 0, 1);
    top->addWidget(codeLabel, 0, 2);
    top->addWidget(code, 0, 3);
    top->addWidget(new QLabel(QStringLiteral("助记码："), parent), 1, 0);
    top->addWidget(initials, 1, 1);
    top->addWidget(new QLabel(fourthCaption, parent), 1, 2);
    top->addWidget(fourth, 1, 3);
    return top;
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
