/*
 * Runs one scenario over four catalog editors, for goods, companies, departments and units, and
 * checks the two save buttons against both the caller's grid and the database. Editors() describes
 * each editor by its table, its seed insert and the functions that create it and reach its boxes.
 * openOver() stores two records, loads them into callerRows and opens the editor on the first; the
 * test then saves as new, and overwrites the other record from a second editor. Both editors work
 * on the same callerRows and callerView, which are emptied before the next table takes its turn.
 */
#include "BaseDataFixture.h"

#include "basedata/AA_BaseEdit1.h"
#include "basedata/AA_CompanyEdit1.h"
#include "basedata/AA_GoodsEdit1.h"
#include "basedata/Clt_DepartmentEdit1.h"
#include "core/data/DataHelpers.h"
#include "platform/grid/DataGrid.h"

#include <QLineEdit>
#include <QPushButton>

#include <functional>
#include <memory>

namespace {

// One editor as its catalog opens it, over one stored record.
struct EditorCase {
    // The table and key names are pasted into the SQL text with arg(), not bound, so they must be
    // plain identifiers.
    QString table;
    QString keyField;
    QString seed;  // the stored record, key 9001, name "旧名称"
    // Returns a bare pointer that the caller owns; the test puts it straight into a unique_ptr.
    std::function<RecordDialog *()> create;
    // Casts without a run-time check, so it must fit the class that create of the same case
    // returns.
    std::function<QLineEdit *(RecordDialog *)> nameBox;
    // The code box a new record leaves empty to have its code made; nullptr without codes.
    std::function<QLineEdit *(RecordDialog *)> codeBox;
};

QList<EditorCase> Editors()
{
    const auto catalogName = [](RecordDialog *editor) { return static_cast<CatalogEditor *>(editor)->Edit1; };
    const auto catalogCode = [](RecordDialog *editor) { return static_cast<CatalogEditor *>(editor)->Edit3; };
    return {
        {QStringLiteral("aa_goods"), QStringLiteral("goodsid"),
         QStringLiteral("insert into aa_goods(goodsid,tablecode,name,namecode,price,useflag) values(9001,'XM9001','旧名称','JMC',1,0)"),
         [] { return new TFrm_AA_GoodsEdit1; }, catalogName, catalogCode},
        {QStringLiteral("aa_company"), QStringLiteral("companyid"),
         QStringLiteral("insert into aa_company(companyid,tablecode,name,namecode,useflag) values(9001,'DW9001','旧名称','JMC',0)"),
         [] { return new TFrm_AA_CompanyEdit1; }, catalogName, catalogCode},
        {QStringLiteral("aa_department"), QStringLiteral("departmentid"),
         QStringLiteral("insert into aa_department(departmentid,name,namecode,useflag) values(9001,'旧名称','JMC',0)"),
         [] { return new TFrm_Clt_DepartmentEdit1; },
         [](RecordDialog *editor) { return static_cast<TFrm_Clt_DepartmentEdit1 *>(editor)->Edit1; }, nullptr},
        {QStringLiteral("aa_unit"), QStringLiteral("unitid"),
         QStringLiteral("insert into aa_unit(unitid,name,namecode,useflag) values(9001,'旧名称','JMC',0)"),
         [] {
             // This editor serves more than one plain dictionary: its caption, label word, table
             // and key come from properties, which are set here before the dialog is shown.
             auto *editor = new TFrm_AA_BaseEdit1;
             editor->setProperty("Caption", QStringLiteral("计量单位"));
             editor->setProperty("LabelWord", QStringLiteral("单位"));
             editor->setProperty("TableName", QStringLiteral("aa_unit"));
             editor->setProperty("KeyField", QStringLiteral("unitid"));
             return editor;
         },
         [](RecordDialog *editor) { return static_cast<TFrm_AA_BaseEdit1 *>(editor)->Edit1; }, nullptr},
    };
}

class EditorSaveModesTest : public BaseDataFixture
{
protected:
    EditorSaveModesTest() { callerView.setTable(&callerRows); }

    // The catalog's grid over the stored record and one more, the stored record current.
    void openOver(const EditorCase &c, RecordDialog &editor)
    {
        exec(c.seed);
        // codeBox doubles as the sign that the table has a tablecode column, which the second
        // record then fills as well.
        if (c.codeBox)
            exec(QStringLiteral("insert into %1(%2,tablecode,name,useflag) values(9002,'C9002','另一条',0)")
                     .arg(c.table, c.keyField));
        else
            exec(QStringLiteral("insert into %1(%2,name,useflag) values(9002,'另一条',0)").arg(c.table, c.keyField));
        // The filter keeps other rows of the table out, and the ascending key fixes the positions
        // the test counts on: 9001 in row 0, 9002 in row 1.
        LoadTableData(callerRows, 0, c.table, QStringLiteral("*"), c.keyField + QStringLiteral(" asc"), 1,
                      c.keyField + QStringLiteral(">=9001"));
        ASSERT_EQ(callerRows.rowCount(), 2);
        callerRows.setCurrentRow(0);
        // With EditFlag at 1 the editor works on the caller's current row, so the row, the flag
        // and the view are set before show().
        editor.EditFlag = 1;
        editor.setCallerView(&callerView);
        editor.show();
        ASSERT_TRUE(workersDone());
    }
    QString callerName(int row) const { return callerRows.value(row, QStringLiteral("name")).toString(); }

    // Declared before callerView, so the view that points at these rows is destroyed first.
    db::MemTable callerRows;
    grid::DataGrid callerView;
};

} // namespace

// "保存新增" adds a record whatever mode the editor was opened in: the catalog's grid gains it as a
// row of its own and keeps the edited one; "保存退出" of an edit writes over the edited row.
TEST_F(EditorSaveModesTest, SaveNewAfterEditAppendsToTheCallersGridAndSaveExitWritesOverTheEditedRow)
{
    for (const EditorCase &c : Editors()) {
        SCOPED_TRACE(c.table.toStdString());
        // Frees the key range that the fixed keys 9001 and 9002 are inserted into.
        exec(QStringLiteral("delete from %1 where %2>=9001").arg(c.table, c.keyField));
        std::unique_ptr<RecordDialog> editor(c.create());
        openOver(c, *editor);
        // A failed ASSERT inside openOver() returns from that helper alone, so the test has to
        // stop itself here.
        if (HasFatalFailure())
            return;
        ASSERT_EQ(c.nameBox(editor.get())->text(), QStringLiteral("旧名称"));
        c.nameBox(editor.get())->setText(QStringLiteral("新名称"));
        // The box still holds the stored record's code, XM9001 for goods; it is emptied so that
        // the new record gets a code of its own.
        if (c.codeBox)
            c.codeBox(editor.get())->clear();
        QTest::mouseClick(editor->BitBtn1, Qt::LeftButton);
        ASSERT_TRUE(workersDone());
        EXPECT_TRUE(script.texts().isEmpty()) << script.texts().join(u'|').toStdString();
        ASSERT_EQ(callerRows.rowCount(), 3);
        EXPECT_EQ(callerName(0), QStringLiteral("旧名称")) << "the edited row stays";
        EXPECT_EQ(callerRows.value(0, c.keyField).toInt(), 9001);
        EXPECT_EQ(callerName(2), QStringLiteral("新名称"));
        // The new key is not known beforehand. Reading it from the grid and looking the name up by
        // it shows that the grid row carries the key the database gave the record.
        const int added = callerRows.value(2, c.keyField).toInt();
        EXPECT_EQ(scalar(QStringLiteral("select name from %1 where %2=?1").arg(c.table, c.keyField), {added}).toString(),
                  QStringLiteral("新名称"));
        EXPECT_EQ(scalar(QStringLiteral("select name from %1 where %2=9001").arg(c.table, c.keyField)).toString(),
                  QStringLiteral("旧名称"));
        // The first editor goes before a second one is opened over the same view.
        editor.reset();

        // An edit's "保存退出" writes over the current row.
        std::unique_ptr<RecordDialog> again(c.create());
        // Row 1 is record 9002, neither the row edited before nor the last one, so a save that hit
        // the wrong row would show in the checks below.
        callerRows.setCurrentRow(1);
        again->EditFlag = 1;
        again->setCallerView(&callerView);
        again->show();
        ASSERT_TRUE(workersDone());
        c.nameBox(again.get())->setText(QStringLiteral("改名称"));
        QTest::mouseClick(again->BitBtn2, Qt::LeftButton);
        ASSERT_TRUE(workersDone());
        // Two loaded rows and one added make three; overwriting must leave that count alone.
        EXPECT_EQ(callerRows.rowCount(), 3);
        EXPECT_EQ(callerName(1), QStringLiteral("改名称"));
        EXPECT_EQ(callerRows.value(1, c.keyField).toInt(), 9002);
        callerRows.clear();
    }
}
