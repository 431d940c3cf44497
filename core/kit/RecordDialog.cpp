/*
 * Drives the editing of one record, from reading it to handing the saved row back to the caller's
 * grid. Showing the dialog starts the load, which fills the editors and only then opens saving; a
 * save button sets SaveMode, checks the input and runs the function that Save returned. FDM_Edit1
 * holds the loaded row and, after a save, the stored one. The derived dialog supplies the query,
 * the filling of the controls, the check and the save, while EditFlag tells a new record (0) from
 * an edit (1).
 */
#include "core/kit/RecordDialog.h"

#include "core/data/DataHelpers.h"
#include "core/grid/GridConfig.h"
#include "core/kit/RunJob.h"
#include "core/shell/FormHelpers.h"
#include "core/shell/Rights.h"
#include "platform/grid/DataGrid.h"
#include "core/session/Globals.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/WholeTexts.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// What the load job hands to its completion function; ok tells a failed read from one that found
// no row.
struct LoadedRecord {
    db::MemTable row;
    LabelLayout labels;
    bool ok = false;
};

// An empty failure means the save succeeded and row holds the stored record.
struct SavedRecord {
    db::MemTable row;
    QString failure;
};

// These editors need Enter for their own line breaks, so the Enter order leaves the key to them.
bool IsMultiLine(const QObject *editor)
{
    return qobject_cast<const QTextEdit *>(editor) || qobject_cast<const QPlainTextEdit *>(editor);
}

} // namespace

RecordDialog::RecordDialog(const QString &caption, QWidget *owner)
    : QDialog(owner)
{
    setWindowTitle(caption);
    Editors = new QWidget(this);
    Editors->setObjectName(QStringLiteral("Editors"));
    BitBtn1 = new QPushButton(QStringLiteral("保存新增(&S)"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("保存退出(&A)"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn3 = new QPushButton(QStringLiteral("取消退出(&C)"), this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    // Enter belongs to the editors (next editor), never to a default button.
    for (QPushButton *button : {BitBtn1, BitBtn2, BitBtn3})
        button->setAutoDefault(false);

    ButtonColumn = new QVBoxLayout;
    ButtonColumn->addWidget(BitBtn1);
    ButtonColumn->addWidget(BitBtn2);
    ButtonColumn->addWidget(BitBtn3);
    ButtonColumn->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(Editors, 1);
    layout->addLayout(ButtonColumn);

    connect(BitBtn1, &QPushButton::clicked, this, &RecordDialog::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &RecordDialog::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &RecordDialog::reject);
    // Loading waits for the show, so the derived constructor has finished and its overrides are
    // reached, and the caller has had time to set EditFlag and CallerView.
    OnFormShow(this, [this] { StartLoad(); });
}

// The old editors lose the filter first, so one that is dropped from the order gets its normal
// Enter back. The list holds plain pointers: an editor must live as long as it is listed.
void RecordDialog::setEnterOrder(const QList<QWidget *> &editors)
{
    for (QWidget *editor : std::as_const(m_enterOrder))
        editor->removeEventFilter(this);
    m_enterOrder = editors;
    for (QWidget *editor : editors)
        editor->installEventFilter(this);
}

bool RecordDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && !IsMultiLine(watched)) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        const int index = m_enterOrder.indexOf(static_cast<QWidget *>(watched));
        // With three editors, Enter in the first (index 0) moves to the second; in the last (index
        // 2) there is no next one, so focus goes to a save button. The key is consumed, so neither
        // the editor nor the dialog acts on it.
        if (enter && key->modifiers() == Qt::NoModifier && index >= 0) {
            if (index + 1 < m_enterOrder.size())
                m_enterOrder[index + 1]->setFocus(Qt::TabFocusReason);
            else
                FocusFirstSaveButton(static_cast<QWidget *>(watched));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void RecordDialog::FocusFirstSaveButton(QWidget *from)
{
    // From the last box on to the buttons, the first one that can be pressed; no button is pressed.
    if (from == BitBtn1 || from == BitBtn2 || from == BitBtn3)
        return;
    for (QPushButton *button : {BitBtn1, BitBtn2, BitBtn3}) {
        if (button->isEnabled() && button->isVisibleTo(this)) {
            button->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void RecordDialog::setRights(const QString &addRight, const QString &editRight)
{
    m_addRight = addRight;
    m_editRight = editRight;
}

// An empty right leaves its button as it is, so the buttons must be enabled before this runs:
// enabling them afterwards would undo the right check.
void RecordDialog::ApplySaveRights()
{
    // "保存新增" goes by 新增 and "保存退出" by 修改, for a new record as for an edit: an operator
    // with 新增 alone creates records through "保存新增".
    if (!m_addRight.isEmpty())
        EnableByRight(BitBtn1, m_addRight);
    if (!m_editRight.isEmpty())
        EnableByRight(BitBtn2, m_editRight);
}

void RecordDialog::StartLoad()
{
    // Comes before Load, so a derived dialog can still prepare what its query depends on.
    BeforeLoad();
    // Nothing is saved until the record is read: a failed load must never leave blank editors
    // that a save would write over the stored record.
    m_refused = true;
    BitBtn1->setEnabled(false);
    BitBtn2->setEnabled(false);
    const RecordLoad load = Load();
    RunJob(
        this, {WaitLoadingText, QStringLiteral("T_13010"), QStringLiteral("读取失败！")},
        [load] {
            LoadedRecord loaded;
            loaded.ok = LoadTableData(loaded.row, 0, load.from, load.fields, load.order, 1, load.condition, load.params).ok;
            if (!load.labelForm.isEmpty())
                loaded.labels = LoadLabelConfig(load.labelForm);
            return loaded;
        },
        [this, relabel = !load.labelForm.isEmpty()](const LoadedRecord &loaded) {
            FDM_Edit1 = loaded.row;
            if (relabel)
                ApplyLabelConfig(this, loaded.labels);
            if (!loaded.ok) {
                RefuseEdit(QStringLiteral("读取失败！"));
                return;
            }
            // Only an edit needs a stored row; for a new record an empty result is normal.
            if (EditFlag == 1 && FDM_Edit1.isEmpty()) {
                RefuseEdit(QStringLiteral("该资料不存在！"));
                return;
            }
            m_refused = false;
            BitBtn1->setEnabled(true);
            BitBtn2->setEnabled(true);
            ApplySaveRights();
            // A stored value longer than its box allows is shown whole, so a save keeps it.
            FillWithoutCutting(Editors, [this] { FillControls(EditFlag); });
            // Must follow the filling, or the values just filled in would count as the operator's
            // changes when the dialog is cancelled.
            RememberFilledValues();
            FocusFirstEditor();
        });
}

// Leaves m_refused set and the save buttons disabled, as StartLoad put them, so the operator can
// only close the dialog.
void RecordDialog::RefuseEdit(const QString &message)
{
    Editors->setEnabled(false);
    ShowInfoBox(message);
}

void RecordDialog::BitBtn1Click()
{
    // Checked here as well, so a direct call of the slot obeys the same rule as a click.
    if (m_refused || !BitBtn1->isEnabled())
        return;
    SaveMode = 0;
    if (CheckInput())
        StartSave();
}

void RecordDialog::BitBtn2Click()
{
    if (m_refused || !BitBtn2->isEnabled())
        return;
    // Gives 1 for a new record and 2 for an edit; 0 is kept for "保存新增". Only 2 makes the caller's
    // row be updated instead of a new one added.
    SaveMode = EditFlag + 1;
    if (CheckInput())
        StartSave();
}

void RecordDialog::StartSave()
{
    // Called before the job starts: the job only runs the returned function, so editor values have
    // to be taken inside Save itself.
    const RecordSave save = Save();
    RunJob(
        this, {WaitSavingText, QStringLiteral("T_13011"), QStringLiteral("保存失败！")},
        [save] {
            SavedRecord saved;
            saved.failure = save(saved.row);
            return saved;
        },
        // "保存新增" always adds a record, also in a dialog opened for an edit: the caller's grid
        // gains a row and keeps the edited one.
        [this, appended = SaveMode != 2](const SavedRecord &saved) {
            if (!saved.failure.isEmpty()) {
                ShowInfoBox(saved.failure);
                FocusFirstEditor();
                return;
            }
            FDM_Edit1 = saved.row;
            // Nothing here clears it again, so it stays true when the operator saves one record
            // and then cancels the next blank one.
            SavedFlag = true;
            HandBackSavedRow(appended);
            // Runs while FDM_Edit1 still holds the stored row; for "保存新增" the row is emptied
            // further down.
            SavedRow();
            if (SaveMode != 0) {
                // Closes without passing through reject, so no question about discarding changes
                // appears after a save.
                accept();
                return;
            }
            // The dialog now holds a blank new record: a later save must insert, never update the
            // record it was opened for with the blank values.
            EditFlag = 0;
            InitialName.clear();
            ApplySaveRights();
            FillWithoutCutting(Editors, [this] { FillControls(0); });
            FDM_Edit1.emptyRows();
            RememberFilledValues();
            FocusFirstEditor();
        });
}

// Null when no caller view is set or it is not a DataGrid; the users of the table then skip their
// work.
db::MemTable *RecordDialog::CallerTable() const
{
    auto *view = qobject_cast<grid::DataGrid *>(CallerView.data());
    return view ? view->table() : nullptr;
}

// Always returns false, so an input check can show the message, focus the box and fail in one
// return statement.
bool RecordDialog::RefuseEmpty(QWidget *box, const QString &caption)
{
    ShowInfoBox(caption + QStringLiteral("不能为空，请重新输入！"));
    box->setFocus();
    return false;
}

// Empty for a new record (flag 0) or when no row was loaded, so one FillControls can serve both
// blank and stored records.
QString RecordDialog::LoadedText(int flag, const QString &field) const
{
    return flag && !FDM_Edit1.isEmpty() ? FDM_Edit1.value(0, field).toString() : QString();
}

bool RecordDialog::LoadedFlag(int flag, const QString &field) const
{
    return flag && !FDM_Edit1.isEmpty() && FDM_Edit1.value(0, field).toInt() != 0;
}

// 0 stands for no edited row: a new record, no caller grid or an empty one. Otherwise the key
// comes from the caller's table, not from FDM_Edit1.
int RecordDialog::EditedRowKey(const QString &keyField) const
{
    const db::MemTable *caller = CallerTable();
    if (EditFlag != 1 || !caller || caller->isEmpty())
        return 0;
    return caller->fieldValue(keyField).toInt();
}

void RecordDialog::HandBackSavedRow(bool appended)
{
    db::MemTable *caller = CallerTable();
    if (!caller || FDM_Edit1.isEmpty())
        return;
    db::MemTable &target = *caller;
    // An edit whose grid has no rows has nothing to update, so the saved record is appended there
    // too.
    if (appended || target.isEmpty())
        target.append();
    else
        target.edit();
    const QStringList skipped = FieldsNotHandedBack();
    for (int field = 0; field < FDM_Edit1.fieldCount(); ++field) {
        const QString name = FDM_Edit1.fieldName(field);
        // Fields are matched by name: those the grid lacks are ignored, and on an edit the grid's
        // columns that the saved row lacks keep their old values.
        if (target.hasField(name) && !skipped.contains(name, Qt::CaseInsensitive))
            target.setFieldValue(name, FDM_Edit1.value(0, field));
    }
    target.post();
}

void RecordDialog::FocusFirstEditor()
{
    if (m_enterOrder.isEmpty())
        return;
    QWidget *first = m_enterOrder.first();
    first->setFocus(Qt::OtherFocusReason);
    // Puts the cursor behind the text without selecting it, so typing adds to the value instead of
    // replacing it.
    if (auto *edit = qobject_cast<QLineEdit *>(first))
        edit->end(false);
}

// The values form a list without names, compared by position, so editors created or removed after
// the filling make it differ even if nothing was typed. Buttons that cannot be checked add no
// entry.
QStringList RecordDialog::EditorValues() const
{
    QStringList values;
    for (QObject *child : Editors->findChildren<QObject *>()) {
        if (auto *edit = qobject_cast<QLineEdit *>(child))
            values << edit->text();
        else if (auto *text = qobject_cast<QTextEdit *>(child))
            values << text->toPlainText();
        else if (auto *plain = qobject_cast<QPlainTextEdit *>(child))
            values << plain->toPlainText();
        else if (auto *combo = qobject_cast<QComboBox *>(child))
            values << combo->currentText();
        else if (auto *button = qobject_cast<QAbstractButton *>(child); button && button->isCheckable())
            values << QString::number(button->isChecked());
    }
    return values;
}

void RecordDialog::RememberFilledValues()
{
    m_filledValues = EditorValues();
}

void RecordDialog::reject()
{
    // Esc and the title bar's close box reach this too, through QDialog. The question appears only
    // if AskBeforeDiscard is set and a value differs from the last filling; answering no keeps the
    // dialog open.
    if (AskBeforeDiscard && EditorValues() != m_filledValues
        && !AskYesNo(QStringLiteral("资料已修改，是否放弃修改并退出？")))
        return;
    QDialog::reject();
}
