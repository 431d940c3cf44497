/*
 * Builds the input boxes that record editors share, and the common frame of a catalog's editor.
 * The free functions create single boxes and lay them out in a grid; CatalogEditor uses EditorBox
 * for its top rows and leaves BasicPage empty for a derived editor to fill. CheckInput and
 * ShowUpdateLog rely on the captions and on the record state kept by RecordDialog.
 */
#include "basedata/EditorBoxes.h"

#include "core/data/CodeText.h"
#include "platform/ui/PopupEdit.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

QLineEdit *EditorBox(QWidget *parent, const char *name, int maxLength)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    // The limit also holds for text set by code: QLineEdit cuts off what goes beyond maxLength.
    edit->setMaxLength(maxLength);
    return edit;
}

PopupEdit *PickBox(QWidget *parent, const char *name, const QString &placeholder)
{
    auto *box = new PopupEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setReadOnly(true);
    box->setPlaceholderText(placeholder);
    box->setDownKeyOpensPopup(true);
    return box;
}

QTextEdit *RemarkBox(QWidget *parent)
{
    auto *memo = new QTextEdit(parent);
    memo->setObjectName(QStringLiteral("Memo1"));
    // Formatted text pasted into the box loses its formatting.
    memo->setAcceptRichText(false);
    return memo;
}

QLabel *UpdateLogLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QStringLiteral("LB_UpdateLog"));
    label->setStyleSheet(QStringLiteral("color: maroon;"));
    return label;
}

int AddCaptionedBoxes(QGridLayout *grid, QWidget *page, std::initializer_list<CaptionedBox> boxes)
{
    int index = 0;
    for (const CaptionedBox &box : boxes) {
        const int row = index / 2;
        // Each box takes two grid columns, the caption first. The third box has index 2 and lands
        // in row 1, with its caption in column 0 and itself in column 1.
        const int column = (index % 2) * 2;
        grid->addWidget(new QLabel(QString::fromUtf8(box.caption), page), row, column);
        grid->addWidget(box.box, row, column + 1);
        ++index;
    }
    // Rounds up, so a half-filled row counts as used: three boxes return 2, four also return 2,
    // and an empty list returns 0.
    return (index + 1) / 2;
}

CatalogEditor::CatalogEditor(const QString &caption, const QString &nameCaption, const QString &codeCaption,
                             const QString &fourthCaption, QWidget *owner)
    : RecordDialog(caption, owner)
{
    Edit1 = EditorBox(Editors, "Edit1", 200);
    Edit2 = EditorBox(Editors, "Edit2", 200);
    Edit3 = EditorBox(Editors, "Edit3", 50);
    // The caption's last character is dropped to form the hint: "单位编号：" becomes
    // "单位编号为空，保存新增时系统自动编号". The captions passed in must therefore end in one colon.
    Edit3->setPlaceholderText(codeCaption.chopped(1) + QStringLiteral("为空，保存新增时系统自动编号"));
    Edit3->setToolTip(Edit3->placeholderText());
    Edit4 = EditorBox(Editors, "Edit4", 100);
    Label1 = new QLabel(nameCaption, Editors);
    Label3 = new QLabel(codeCaption, Editors);
    for (QWidget *red : std::initializer_list<QWidget *>{Label1, Label3, Edit1, Edit3})
        red->setStyleSheet(QStringLiteral("color: red;"));
    auto *top = new QGridLayout;
    top->addWidget(Label1, 0, 0);
    top->addWidget(Edit1, 0, 1);
    top->addWidget(Label3, 0, 2);
    top->addWidget(Edit3, 0, 3);
    top->addWidget(new QLabel(QStringLiteral("助记码："), Editors), 1, 0);
    top->addWidget(Edit2, 1, 1);
    top->addWidget(new QLabel(fourthCaption, Editors), 1, 2);
    top->addWidget(Edit4, 1, 3);

    PageControl1 = new QTabWidget(Editors);
    BasicPage = new QWidget(PageControl1);
    PageControl1->addTab(BasicPage, QStringLiteral("基本信息"));

    // This layout belongs to Editors, and a widget holds only one; derived editors put their boxes
    // on BasicPage or on further tabs.
    auto *column = new QVBoxLayout(Editors);
    column->addLayout(top);
    column->addWidget(PageControl1, 1);
}

bool CatalogEditor::CheckInput()
{
    // The captions end in "：".
    if (TrimBlanks(Edit1->text()).isEmpty())
        return RefuseEmpty(Edit1, Label1->text().chopped(1));
    // An empty code passes for a new record, where the save numbers it, but not with SaveMode 2. A
    // code that PlainCode reduces to nothing counts as empty.
    if (SaveMode == 2 && PlainCode(Edit3->text()).isEmpty())
        return RefuseEmpty(Edit3, Label3->text().chopped(1));
    return true;
}

void CatalogEditor::ShowUpdateLog(QLabel *label, int flag)
{
    // The flag also selects which loaded values LoadedText reads; with 0 nothing is read and the
    // label is cleared and hidden.
    label->setText(flag ? LoadedText(flag, QStringLiteral("updateop")) + QStringLiteral("最后更新于")
                              + LoadedText(flag, QStringLiteral("updatetime"))
                        : QString());
    label->setVisible(flag != 0);
}
