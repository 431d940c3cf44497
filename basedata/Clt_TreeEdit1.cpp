/*
 * Edits the name and code of one category and saves them on request, as a new record or as a
 * change. FormShow takes the loaded values as the baseline, SaveCategoryInput moves that baseline
 * after each successful save, and CanCloseCategoryEditor compares the boxes with it to decide
 * whether to ask. Closing passes through done(), so the save, the cancel and the window's own
 * close button meet the same check. The caller must set the mode, table and ids before showing the
 * dialog.
 */
#include "basedata/Clt_TreeEdit1.h"

#include "basedata/CategorySave.h"
#include "core/shell/FormHelpers.h"
#include "core/shell/Rights.h"
#include "platform/ui/MessageBoxes.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel *RedLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: red;"));
    return label;
}

} // namespace

TFrm_Clt_TreeEdit1::TFrm_Clt_TreeEdit1(QWidget *owner)
    : QDialog(owner)
{
    setWindowTitle(QStringLiteral("分类资料"));
    auto *panel = new QGroupBox(this);
    Edit1 = new QLineEdit(panel);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaxLength(50);
    Edit1->setStyleSheet(QStringLiteral("color: red;"));
    Edit2 = new QLineEdit(panel);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setMaxLength(50);
    auto *codeLabel = new QLabel(QStringLiteral("编号："), panel);
    auto *note = new QLabel(QStringLiteral("(新增时留空，系统自动编号)"), panel);
    note->setStyleSheet(QStringLiteral("color: grey;"));
    auto *form = new QFormLayout(panel);
    form->addRow(RedLabel(QStringLiteral("名称："), panel), Edit1);
    form->addRow(codeLabel, Edit2);
    form->addRow(QString(), note);

    BitBtn1 = new QPushButton(QStringLiteral("保存新增(&S)"), this);
    BitBtn2 = new QPushButton(QStringLiteral("保存退出(&A)"), this);
    BitBtn3 = new QPushButton(QStringLiteral("取消退出(&C)"), this);
    // Without autoDefault Qt does not pick one of these as the dialog's default button, so Enter
    // in a box cannot trigger a save.
    for (QPushButton *button : {BitBtn1, BitBtn2, BitBtn3})
        button->setAutoDefault(false);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn3);
    buttons->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(panel, 1);
    layout->addLayout(buttons);
    setFixedSize(sizeHint().expandedTo(QSize(420, 150)));

    Edit1->installEventFilter(this);
    Edit2->installEventFilter(this);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { SaveCategoryInput(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] {
        // accept() runs only after a save that went through; by then the boxes match the baseline,
        // so done() closes without a question.
        if (SaveCategoryInput())
            accept();
    });
    connect(BitBtn3, &QPushButton::clicked, this, [this] {
        // Set before reject(), because reject() leads to done(), where this flag suppresses the
        // question about unsaved changes.
        CancelFlag = 1;
        reject();
    });
    OnFormShow(this, [this] { FormShow(); });
}

void TFrm_Clt_TreeEdit1::FormShow()
{
    const bool goods = TypeTable == QLatin1String("aa_goodstype");
    EnableByRight(BitBtn1, goods ? QStringLiteral("0100703") : QStringLiteral("0100403"));
    EnableByRight(BitBtn2, goods ? QStringLiteral("0100704") : QStringLiteral("0100404"));
    // A change starts from the texts the caller put in, so they must be in the boxes before the
    // dialog is shown. When adding, the baseline is empty and anything typed counts as unsaved.
    if (CategoryEditMode == 2) {
        LoadedName = Edit1->text();
        LoadedCode = Edit2->text();
    } else {
        LoadedName.clear();
        LoadedCode.clear();
    }
    CancelFlag = 0;
    Edit1->setFocus();
    Edit1->end(false);
}

bool TFrm_Clt_TreeEdit1::SaveCategoryInput()
{
    // A name of blanks is no name.
    const QString name = Edit1->text().trimmed();
    if (name.isEmpty()) {
        ShowInfoBox(QStringLiteral("名称不能为空！"));
        Edit1->setFocus();
        return false;
    }
    const QString code = Edit2->text();
    if (CategoryEditMode != 2) {
        const QString failure = SaveCategory(TypeTable, TypeKeyField, ParentId, name, code);
        if (!failure.isEmpty()) {
            ShowInfoBox(failure);
            return false;
        }
        // Clearing the name and taking the kept code as the baseline leaves the dialog unchanged
        // in the eyes of the closing check, and ready for the next category.
        Edit1->clear();
        LoadedName.clear();
        LoadedCode = code;
        Edit1->setFocus();
        SavedFlag = 1;
        return true;
    }
    // This compares the raw text, while the flags below compare the trimmed name. With "A" loaded
    // and "A " in the box the save goes on, but the name flag is false; afterwards the box is set
    // to "A" again.
    if (Edit1->text() == LoadedName && code == LoadedCode)
        return true;
    const QString failure =
        UpdateCategory(TypeTable, TypeKeyField, CategoryId, name, code, name != LoadedName, code != LoadedCode);
    if (!failure.isEmpty()) {
        ShowInfoBox(failure);
        return false;
    }
    Edit1->setText(name);
    LoadedName = name;
    LoadedCode = code;
    SavedFlag = 1;
    return true;
}

bool TFrm_Clt_TreeEdit1::CanCloseCategoryEditor()
{
    // A failed save leaves the baseline alone, so the changes still count as unsaved here.
    const bool changed = (Edit1->text() != LoadedName || Edit2->text() != LoadedCode) && CancelFlag == 0;
    if (!changed)
        return true;
    const bool mayAsk = CategoryEditMode == 0 ? BitBtn1->isEnabled() : BitBtn2->isEnabled();
    if (!mayAsk)
        return true;
    switch (AskYesNoCancel(QStringLiteral("当前数据已更改，是否保存？"))) {
    case YesNoCancel::Yes:
        // If this save fails, the dialog stays open with the input intact.
        return SaveCategoryInput();
    case YesNoCancel::No:
        return true;
    case YesNoCancel::Cancel:
        break;
    }
    return false;
}

void TFrm_Clt_TreeEdit1::done(int result)
{
    if (CanCloseCategoryEditor())
        QDialog::done(result);
}

bool TFrm_Clt_TreeEdit1::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == Edit1) {
                Edit2->setFocus();
            } else {
                // Enter in the code box moves on to the first enabled button, in the order save
                // and add, save and exit, cancel. It only moves the focus and saves nothing.
                QPushButton *next = BitBtn1->isEnabled() ? BitBtn1 : BitBtn2->isEnabled() ? BitBtn2 : BitBtn3;
                next->setFocus();
            }
            // The key is consumed here, so neither the box nor the dialog handles Enter a second
            // time.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
