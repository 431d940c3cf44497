/*
 * Takes a record editor through its life on aa_department: open, load, type, save or discard. The
 * dialog reads the row described by Load() into FDM_Edit1 and FillControls() puts it into the
 * boxes; on a save CheckInput() may refuse, then Save() turns the boxes into a function that
 * writes the record, and SavedRow() is told when it is stored. The editor defined here counts
 * fills and saves, so the tests can tell how often these steps ran. Loads and saves run on
 * workers, so a test waits before it looks at the dialog or the table.
 */
#include "KitFixture.h"

#include "core/common/TextHelpers.h"
#include "core/data/DataHelpers.h"
#include "core/kit/RecordDialog.h"
#include "tests/support/ModalWatcher.h"
#include "tests/support/TypeText.h"
#include "platform/ui/DialogScript.h"
#include "platform/ui/MessageBoxes.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace {

// An editor as the base-data windows write one: two boxes and a flag over aa_department.
class DepartmentEdit : public RecordDialog
{
public:
    // An id of 0 opens the editor for a new record, a positive one for an edit of that row.
    explicit DepartmentEdit(int departmentId)
        : RecordDialog(QStringLiteral("部门资料"))
        , DepartmentId(departmentId)
    {
        Edit1 = new QLineEdit(Editors);
        Edit2 = new QLineEdit(Editors);
        CheckBox1 = new QCheckBox(QStringLiteral("停用标志："), Editors);
        auto *form = new QFormLayout(Editors);
        form->addRow(QStringLiteral("部门名称："), Edit1);
        form->addRow(QStringLiteral("备注："), Edit2);
        form->addRow(CheckBox1);
        // Enter moves through these in turn, then on to the buttons.
        setEnterOrder({Edit1, Edit2, CheckBox1});
        EditFlag = departmentId > 0 ? 1 : 0;
    }

    int DepartmentId;
    QLineEdit *Edit1;
    QLineEdit *Edit2;
    QCheckBox *CheckBox1;
    int SavedRows = 0;
    int Fills = 0;

protected:
    RecordLoad Load() const override
    {
        return {.from = QStringLiteral("aa_department a"),
                .fields = QStringLiteral("a.*"),
                .order = QStringLiteral("departmentid asc"),
                .condition = QStringLiteral("departmentid=") + QString::number(DepartmentId)};
    }
    // With flag 0 the controls are cleared and FDM_Edit1 is not touched, so this also works when
    // the table holds no row. Otherwise row 0 is the record. It overwrites whatever is in the
    // boxes, which is why a second fill during typing would lose text.
    void FillControls(int flag) override
    {
        ++Fills;
        Edit1->setText(flag ? FDM_Edit1.value(0, QStringLiteral("name")).toString() : QString());
        Edit2->setText(flag ? FDM_Edit1.value(0, QStringLiteral("remark")).toString() : QString());
        CheckBox1->setChecked(flag && FDM_Edit1.value(0, QStringLiteral("useflag")).toInt() == 1);
    }
    bool CheckInput() override
    {
        // Blanks alone count as empty. Returning false stops the save before anything is written,
        // and the focus goes back to the box to be mended.
        if (!Edit1->text().trimmed().isEmpty())
            return true;
        ShowInfoBox(QStringLiteral("部门名称不能为空，请重新输入！"));
        Edit1->setFocus();
        return false;
    }
    // Reads the boxes now and returns a function for later. The lambdas capture copies of the
    // finished SQL pieces and no member, so no control is read when the function runs.
    RecordSave Save() override
    {
        // Both texts are put between quotes in the SQL, so quotes typed by the user have to be
        // escaped first.
        const QString name = EscapeSqlText(Edit1->text());
        const QString remark = EscapeSqlText(Edit2->text());
        const QString useflag = CheckBox1->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
        const QString from = QStringLiteral("aa_department a");
        // Mode 2 updates the opened row; otherwise a row is inserted. DepartmentId keeps the
        // opened id even after "保存新增", so the choice must rest on SaveMode: an update there would
        // write the next record over the opened one.
        if (SaveMode == 2) {
            const QString key = QStringLiteral("departmentid=") + QString::number(DepartmentId);
            // The three texts go in through one arg() call, which replaces them in a single pass.
            // With chained calls, a "%2" typed into the name would be taken for the next
            // placeholder.
            const QString set = QStringLiteral("name='%1',remark='%2',useflag=%3").arg(name, remark, useflag);
            return [=](db::MemTable &row) {
                return UpdateRecord(1, &row, QStringLiteral("aa_department"), set, key, QStringLiteral("departmentid<0"),
                                    key, from, QStringLiteral("departmentid"), QStringLiteral("a.*"));
            };
        }
        const QString values = QStringLiteral("'%1','%2',%3").arg(name, remark, useflag);
        return [=](db::MemTable &row) {
            // The condition on the name and the caption 部门名称 belong to the duplicate check: a name
            // already in the table comes back as "部门名称重复！" and nothing is inserted.
            return InsertRecord(1, &row, QStringLiteral("aa_department"), QStringLiteral("name,remark,useflag"), values,
                                QStringLiteral("name='") + name + u'\'', QStringLiteral("部门名称"),
                                QStringLiteral("departmentid"), 0, 0, from, QStringLiteral("a.*"));
        };
    }
    void SavedRow() override { ++SavedRows; }
};

class RecordDialogTest : public KitFixture
{
protected:
    // Shows the dialog without exec(), so the test keeps control, and returns it loaded. The
    // rights are set before it is shown. m_dialog follows the latest dialog only; a test that
    // opens several deletes the earlier ones itself.
    DepartmentEdit *open(int departmentId, bool withRights = false)
    {
        m_dialog = new DepartmentEdit(departmentId);
        if (withRights)
            m_dialog->setRights(QStringLiteral("0100203"), QStringLiteral("0100204"));
        m_dialog->show();
        EXPECT_TRUE(workersDone());
        return m_dialog;
    }
    void TearDown() override
    {
        // No dialog is deleted while its load or save is still running; one the test has already
        // deleted reads as null here.
        ASSERT_TRUE(workersDone());
        delete m_dialog.data();
    }
    void click(QPushButton *button)
    {
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(workersDone());
    }
    QVariant department(int id, const QString &column)
    {
        // The column becomes part of the SQL text and the id is bound.
        return scalar(QStringLiteral("select %1 from aa_department where departmentid=?1").arg(column), {id});
    }

    DialogScript m_script;
    QPointer<DepartmentEdit> m_dialog;
};

} // namespace

TEST_F(RecordDialogTest, LoadsTheRowAndEnterMovesToTheNextEditor)
{
    DepartmentEdit *dialog = open(7);
    EXPECT_EQ(dialog->Edit1->text(), QStringLiteral("部门7"));
    EXPECT_TRUE(dialog->Edit1->hasFocus()) << "the first editor takes the focus after the load";
    QTest::keyClick(dialog->Edit1, Qt::Key_Return);
    EXPECT_TRUE(dialog->Edit2->hasFocus());
    // Key_Enter is the key on the number pad; it has to act like Key_Return.
    QTest::keyClick(dialog->Edit2, Qt::Key_Enter);
    EXPECT_TRUE(dialog->CheckBox1->hasFocus());
    EXPECT_TRUE(dialog->isVisible()) << "Enter never presses a save button";
    EXPECT_EQ(dialog->SavedRows, 0);
}

TEST_F(RecordDialogTest, SaveClosesTheDialogWithTheStoredRow)
{
    DepartmentEdit *dialog = open(7);
    dialog->Edit1->setText(QStringLiteral("财务部"));
    // The quotes must reach the table as typed, neither ending the SQL string nor being stored
    // doubled.
    dialog->Edit2->setText(QStringLiteral("三楼 'A' 区"));
    click(dialog->BitBtn2);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(department(7, QStringLiteral("name")).toString(), QStringLiteral("财务部"));
    EXPECT_EQ(department(7, QStringLiteral("remark")).toString(), QStringLiteral("三楼 'A' 区"));
    // The closed dialog still holds the saved row, where its caller can read it.
    EXPECT_EQ(dialog->FDM_Edit1.value(0, QStringLiteral("name")).toString(), QStringLiteral("财务部"));
    EXPECT_EQ(dialog->SavedRows, 1);
    EXPECT_TRUE(m_script.texts().isEmpty());
}

TEST_F(RecordDialogTest, SaveNewClearsForTheNextRecordAndNeverUpdatesTheOpenedOneWithIt)
{
    DepartmentEdit *dialog = open(7);
    dialog->Edit1->setText(QStringLiteral("销售部"));
    // BitBtn1 stores the text as a new row even though row 7 was opened, then clears the boxes for
    // another record.
    click(dialog->BitBtn1);
    EXPECT_TRUE(m_script.texts().isEmpty()) << m_script.lastText().toStdString();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->Edit1->text().isEmpty());
    EXPECT_TRUE(dialog->Edit1->hasFocus());
    EXPECT_EQ(dialog->FDM_Edit1.rowCount(), 0) << "the saved row leaves the dialog";
    EXPECT_EQ(dialog->EditFlag, 0);

    dialog->Edit1->setText(QStringLiteral("采购部"));
    click(dialog->BitBtn2);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(department(7, QStringLiteral("name")).toString(), QStringLiteral("部门7")) << "the opened row is untouched";
    // Two inserts and no update: both names exist beside the unchanged 部门7.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from aa_department where name in ('销售部','采购部')")).toInt(), 2);
    EXPECT_EQ(dialog->SavedRows, 2);
}

TEST_F(RecordDialogTest, ARefusedSaveKeepsTheDialogAsTyped)
{
    struct Case {
        QString name;
        QString message;
    };
    DepartmentEdit *dialog = open(0);
    // The blank name is stopped by CheckInput(). 部门9 passes that check and is refused because the
    // name is taken. In both cases the text stays as typed, blanks included.
    for (const Case &c : {Case{QStringLiteral("  "), QStringLiteral("部门名称不能为空，请重新输入！")},
                          Case{QStringLiteral("部门9"), QStringLiteral("部门名称重复！")}}) {
        m_script.clear();
        dialog->Edit1->setText(c.name);
        click(dialog->BitBtn2);
        EXPECT_EQ(m_script.texts(), QStringList{c.message});
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->Edit1->text(), c.name);
    }
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from aa_department")).toInt(), 95);
    EXPECT_EQ(dialog->SavedRows, 0);
}

TEST_F(RecordDialogTest, EscWithChangesAsksFirst)
{
    DepartmentEdit *dialog = open(7);
    dialog->AskBeforeDiscard = true;
    QTest::keyClick(dialog->Edit1, Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible()) << "nothing changed: Esc closes without a question";
    EXPECT_TRUE(m_script.texts().isEmpty());

    // The same dialog is shown again and typed into, so this time there is a change to lose.
    dialog->show();
    ASSERT_TRUE(workersDone());
    QTest::keyClicks(dialog->Edit1, QStringLiteral("A"));
    m_script.answerNo();
    QTest::keyClick(dialog->Edit1, Qt::Key_Escape);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(m_script.texts(), QStringList{QStringLiteral("资料已修改，是否放弃修改并退出？")});
    EXPECT_EQ(dialog->Edit1->text(), QStringLiteral("部门7A"));

    // BitBtn3 asks the same question as Esc; a yes closes the dialog and the typed "A" never
    // reaches the table.
    m_script.answerYes();
    QTest::mouseClick(dialog->BitBtn3, Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(department(7, QStringLiteral("name")).toString(), QStringLiteral("部门7"));
}

// "保存新增" goes by 新增 and "保存退出" by 修改 in both modes; Enter in the last box goes on to the
// first of the save buttons that can be pressed.
TEST_F(RecordDialogTest, EachSaveButtonFollowsItsOwnRightAndEnterInTheLastBoxReachesTheFirstPressable)
{
    // The first code enables BitBtn1 and the second BitBtn2. Without either, Enter passes both by
    // and reaches BitBtn3.
    const struct {
        const char *rights;
        bool saveNew;
        bool saveExit;
        int enterReaches;  // 1, 2 or 3: BitBtn1 ...
    } cases[] = {{"0100203", true, false, 1}, {"0100204", false, true, 2}, {"", false, false, 3},
                 {"0100203-0100204", true, true, 1}};
    for (const auto &c : cases) {
        SessionInfo session = CurrentSession();
        session.OperatorRole = QStringLiteral("其他权限");
        session.OperatorRights = QString::fromUtf8(c.rights);
        PublishSession(session);
        // A new record and an opened one must give the same buttons.
        for (int id : {0, 7}) {
            SCOPED_TRACE(std::string(c.rights) + (id ? " edit" : " new"));
            DepartmentEdit *dialog = open(id, true);
            EXPECT_EQ(dialog->BitBtn1->isEnabled(), c.saveNew);
            EXPECT_EQ(dialog->BitBtn2->isEnabled(), c.saveExit);
            // Starts in the last box, so one Enter is enough to reach the buttons.
            dialog->CheckBox1->setFocus();
            QTest::keyClick(dialog->CheckBox1, Qt::Key_Return);
            const QPushButton *buttons[] = {dialog->BitBtn1, dialog->BitBtn2, dialog->BitBtn3};
            EXPECT_TRUE(buttons[c.enterReaches - 1]->hasFocus());
            EXPECT_TRUE(dialog->isVisible()) << "no button is pressed";
            EXPECT_EQ(dialog->SavedRows, 0);
            // open() makes a new dialog each round, and TearDown would delete just the last.
            delete dialog;
        }
    }
}

TEST_F(RecordDialogTest, AnOpeningReadsTheRecordOnceAndKeepsWhatIsTyped)
{
    // Run with exec(), so the checks while it is open are made from the watcher; m_dialog stays
    // null in this test.
    DepartmentEdit dialog(7);
    // -1 would mean that the watcher never ran.
    int fillsWhenReady = -1;
    QString typed;
    const ModalWatcher<RecordDialog> answer(
        [&](RecordDialog *dialog) {
            auto *editor = static_cast<DepartmentEdit *>(dialog);
            fillsWhenReady = editor->Fills;
            TypeText(editor->Edit2, QStringLiteral("新备注"));
            // Leaves time for a second fill, which would wipe the typed text, before the box is
            // read.
            QTest::qWait(300);
            typed = editor->Edit2->text();
        },
        &ModalWatcher<RecordDialog>::NoWorkerRuns);
    dialog.exec();
    ASSERT_TRUE(answer.answered());
    EXPECT_EQ(fillsWhenReady, 1);
    // Still one after closing: the opening filled the boxes a single time.
    EXPECT_EQ(dialog.Fills, 1);
    EXPECT_EQ(typed, QStringLiteral("新备注"));
}
