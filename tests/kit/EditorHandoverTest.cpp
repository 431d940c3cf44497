/*
 * Plays the part of a list window that opens DepartmentEditor: it sets the flags and the caller's
 * view, presses the buttons, and then looks at the caller's table, SavedFlag and the data file.
 * Loading and saving run on workers, so each show or click is followed by a wait before anything
 * is checked. The messages that the editor shows are collected by the dialog script instead of
 * waiting for an operator.
 */
#include "DepartmentDialogs.h"
#include "KitFixture.h"

#include "platform/grid/DataGrid.h"
#include "platform/ui/DialogScript.h"

#include <QPushButton>

namespace {

class EditorHandoverTest : public KitFixture
{
protected:
    EditorHandoverTest()
    {
        // The save buttons depend on the operator's rights, so an administrator is logged in
        // before a test builds its editor.
        LogInAdministrator(folder);
        // The caller's list knows the key and the name, not the remark.
        callerRows.addField(QStringLiteral("departmentid"), db::FieldType::Integer);
        callerRows.addField(QStringLiteral("name"), db::FieldType::Text);
        callerRows.addField(QStringLiteral("tag"), db::FieldType::Text);
        callerView.setTable(&callerRows);
    }
    // The view lets go of the table before either of the two members is destroyed.
    ~EditorHandoverTest() override { callerView.setTable(nullptr); }

    // A fatal assertion needs a function that returns void, and it leaves just this helper; the
    // test body goes on after a failure here.
    void open(DepartmentEditor &editor)
    {
        editor.show();
        ASSERT_TRUE(workersDone());
    }
    void click(QPushButton *button)
    {
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(workersDone());
    }

    // As a member of the fixture it outlives the editors, which are locals of the test bodies.
    DialogScript script;
    db::MemTable callerRows;
    grid::DataGrid callerView;
};

} // namespace

TEST_F(EditorHandoverTest, ANewRecordStartsWithTheProposedNameAndReachesTheCallersTable)
{
    DepartmentEditor editor;
    // Set by name, through Qt's property system, where the later tests use the members. A name the
    // class does not declare would merely become a dynamic property, so the checks below also
    // prove that these are real ones.
    editor.setProperty("EditFlag", 0);
    editor.setProperty("InitialName", QStringLiteral("销售部"));
    editor.setProperty("CallerView", QVariant::fromValue<QObject *>(&callerView));
    open(editor);
    EXPECT_EQ(editor.Edit1->text(), QStringLiteral("销售部"));
    EXPECT_FALSE(editor.property("SavedFlag").toBool());

    editor.Edit2->setText(QStringLiteral("一楼"));
    click(editor.BitBtn1);
    EXPECT_TRUE(script.texts().isEmpty()) << script.texts().join(u'|').toStdString();
    // Fatal, because row 0 is read next.
    ASSERT_EQ(callerRows.rowCount(), 1);
    const int id = callerRows.value(0, QStringLiteral("departmentid")).toInt();
    // The key is taken from the caller's row and looked up in the data file, so this fails if the
    // list was handed another key than the stored one.
    EXPECT_EQ(scalar(QStringLiteral("select remark from aa_department where departmentid=?1 and name='销售部'"), {id}).toString(),
              QStringLiteral("一楼"));
    EXPECT_EQ(callerRows.value(0, QStringLiteral("name")).toString(), QStringLiteral("销售部"));
    EXPECT_TRUE(callerRows.value(0, QStringLiteral("tag")).isNull()) << "a field the saved row lacks stays";
    EXPECT_TRUE(editor.property("SavedFlag").toBool());
    // The proposed name serves the first record alone; after the save the box must not show it
    // again.
    EXPECT_EQ(editor.Edit1->text(), QString()) << "the next new record starts blank";
}

TEST_F(EditorHandoverTest, AnEditOverwritesTheCallersCurrentRow)
{
    for (int id : {6, 7}) {
        callerRows.append();
        callerRows.setFieldValue(QStringLiteral("departmentid"), id);
        callerRows.setFieldValue(QStringLiteral("name"), QStringLiteral("部门%1").arg(id));
        callerRows.post();
    }
    // The handover goes by the current row, so it is placed on department 7, the one being edited.
    // Row 0 keeps its name and shows that the neighbour was not touched.
    callerRows.setCurrentRow(1);
    DepartmentEditor editor;
    editor.DepartmentId = 7;
    editor.EditFlag = 1;
    editor.CallerView = &callerView;
    open(editor);
    editor.Edit1->setText(QStringLiteral("财务部"));
    click(editor.BitBtn2);
    ASSERT_EQ(callerRows.rowCount(), 2);
    EXPECT_EQ(callerRows.value(1, QStringLiteral("name")).toString(), QStringLiteral("财务部"));
    EXPECT_EQ(callerRows.value(0, QStringLiteral("name")).toString(), QStringLiteral("部门6"));
    EXPECT_TRUE(editor.SavedFlag);
}

TEST_F(EditorHandoverTest, AClosedEditorWithoutASaveLeavesSavedFlagOff)
{
    DepartmentEditor editor;
    open(editor);
    editor.Edit1->setText(QStringLiteral("不保存"));
    // Leaves the editor with text still in the box; neither the flag nor the data file may show a
    // trace of it.
    click(editor.BitBtn3);
    EXPECT_FALSE(editor.property("SavedFlag").toBool());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from aa_department where name='不保存'")).toInt(), 0);
}

TEST_F(EditorHandoverTest, AnEditWhoseRowIsGoneOrUnreadableSaysSoAndSavesNothing)
{
    // Gives all departments a remark. A save from the unfilled boxes would leave an empty one
    // behind, which the last check counts.
    exec(QStringLiteral("update aa_department set remark='原备注'"));
    exec(QStringLiteral("delete from aa_department where departmentid=8"));
    // Two ways for a load to fail: department 8 has been deleted, so the read finds no row, and
    // for department 9 the whole table is renamed away, so the read itself fails.
    const struct {
        int id;
        const char *failure;
        const char *message;
    } cases[] = {{8, "", "该资料不存在！"}, {9, "drop", "读取失败！"}};
    for (const auto &c : cases) {
        // Converted to QByteArray because == on two char pointers compares addresses, not text.
        if (QByteArray(c.failure) == "drop")
            exec(QStringLiteral("alter table aa_department rename to aa_department_away"));
        DepartmentEditor editor;
        editor.DepartmentId = c.id;
        editor.EditFlag = 1;
        open(editor);
        // The name is given back once the load has failed, so the attempt to save below meets an
        // existing table and would succeed if the editor let it through.
        if (QByteArray(c.failure) == "drop")
            exec(QStringLiteral("alter table aa_department_away rename to aa_department"));
        EXPECT_EQ(script.lastText(), QString::fromUtf8(c.message));
        EXPECT_FALSE(editor.BitBtn1->isEnabled()) << c.message;
        EXPECT_FALSE(editor.BitBtn2->isEnabled()) << c.message;
        // Called directly, since a mouse click on a disabled button does nothing. The handler
        // itself must refuse to save.
        editor.BitBtn2Click();
        ASSERT_TRUE(workersDone());
        EXPECT_FALSE(editor.SavedFlag) << c.message;
    }
    EXPECT_EQ(scalar(QStringLiteral("select remark from aa_department where departmentid=9")).toString(), QStringLiteral("原备注"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from aa_department where remark=''")).toInt(), 0);
}

TEST_F(EditorHandoverTest, TheSaveButtonsFollowTheOperatorsRights)
{
    // Replaces the administrator logged in by the fixture, and must come before the editor is
    // opened.
    folder.setOperator(QStringLiteral("张三"), false);
    DepartmentEditor editor;
    open(editor);
    EXPECT_FALSE(editor.BitBtn1->isEnabled());
    EXPECT_FALSE(editor.BitBtn2->isEnabled());
    // The operator can still leave the editor without any right to save.
    EXPECT_TRUE(editor.BitBtn3->isEnabled());
}

// Adds one condition at a time: the key is 0 without a caller's view, 0 while EditFlag is still 0,
// and 7 once both are set and row 1 is current. Emptying the table brings it back to 0, as there
// is no current row to read.
TEST_F(EditorHandoverTest, AnEditIsForTheRecordOfTheCallersCurrentRow)
{
    for (int id : {6, 7}) {
        callerRows.append();
        callerRows.setFieldValue(QStringLiteral("departmentid"), id);
        callerRows.post();
    }
    callerRows.setCurrentRow(1);
    DepartmentEditor editor;
    const QString key = QStringLiteral("departmentid");
    EXPECT_EQ(editor.EditedRowKey(key), 0) << "no caller";
    editor.CallerView = &callerView;
    EXPECT_EQ(editor.EditedRowKey(key), 0) << "a new record";
    editor.EditFlag = 1;
    EXPECT_EQ(editor.EditedRowKey(key), 7);
    callerRows.emptyRows();
    EXPECT_EQ(editor.EditedRowKey(key), 0) << "an empty list";
}
