/*
 * Drives the single-name lookup with real key presses and clicks, over units in a temporary data
 * file. The tests follow one path: set up the frame for a box or a grid, wait for the list, narrow
 * it by typing, then choose, clear or add. What counts is what arrives at the host: text and tag
 * of the box, the value in the table row, the grid's next cell, or the properties given to an
 * editor.
 */
#include "LookupFixture.h"

#include "tests/support/ScopedFormFactory.h"
#include "platform/grid/DataGrid.h"

#include <QDialog>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

namespace {

// The cell editor the grid has open, or nullptr.
QLineEdit *OpenCellEditor(const grid::DataGrid &grid)
{
    // Searched below the viewport, where item views keep their cell editors. Hidden ones are
    // passed over, so a closed editor still waiting for deletion does not count.
    for (QLineEdit *editor : grid.view()->viewport()->findChildren<QLineEdit *>())
        if (editor->isVisible())
            return editor;
    return nullptr;
}

class OneQueryTest : public LookupFixture
{
protected:
    // Forty active units U01..U40 (pinyin initials DW01..) and one stopped unit.
    void fillUnits()
    {
        exec(QStringLiteral("delete from aa_unit"));
        // Numbers are padded to two digits, so 7 gives U07 and DW07. This keeps names in key order
        // and lets "dw3" match DW30 to DW39 but not DW03.
        for (int i = 1; i <= 40; ++i)
            exec(QStringLiteral("insert into aa_unit(unitid,name,namecode,useflag) values(?1,?2,?3,0)"),
                 {i, QStringLiteral("U%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("DW%1").arg(i, 2, 10, QLatin1Char('0'))});
        exec(QStringLiteral("insert into aa_unit(unitid,name,namecode,useflag) values(41,'停用单位','TYDW',1)"));
    }

    void setupUnits()
    {
        // Mode 0 without a table or grid: the choice goes to the box, and its tag takes the
        // unitid.
        SetupOneQuery(oneQuery, 0, nullptr, nullptr, QString(), oneQueryPanel, box, QStringLiteral("aa_unit"),
                      QStringLiteral("unitid"), QStringLiteral("*"), QStringLiteral("unitid"), QString());
        waitLoaded(oneQuery);
    }
};

TEST_F(OneQueryTest, ListsOnePageByKeyAndTheSearchReachesTheRest)
{
    fillUnits();
    box->showPopup();
    setupUnits();
    // Thirty of the forty-one stored rows, counted before anything is typed.
    EXPECT_EQ(oneQuery->FDM_Pop.rowCount(), 30);
    EXPECT_EQ(names(oneQuery).first(), QStringLiteral("U01"));
    EXPECT_EQ(names(oneQuery).last(), QStringLiteral("U30"));
    EXPECT_EQ(oneQueryPanel->width(), 400);

    // U31 to U39 lie beyond the first page, so the search has to query the table and not just
    // filter the rows already loaded. The names contain no "dw", which leaves namecode as the
    // column that matches.
    search(oneQuery, QStringLiteral("dw3"));  // pinyin initials, any case
    EXPECT_EQ(names(oneQuery), (QStringList{QStringLiteral("U30"), QStringLiteral("U31"), QStringLiteral("U32"),
                                            QStringLiteral("U33"), QStringLiteral("U34"), QStringLiteral("U35"),
                                            QStringLiteral("U36"), QStringLiteral("U37"), QStringLiteral("U38"),
                                            QStringLiteral("U39")}));
    // The unit exists with this name, but its useflag is 1.
    search(oneQuery, QStringLiteral("停用"));
    EXPECT_TRUE(names(oneQuery).isEmpty()) << "stopped entries are never listed";
}

TEST_F(OneQueryTest, SearchTextIsLiteralWithQuotesAndWildcards)
{
    exec(QStringLiteral("delete from aa_unit"));
    // Chosen so that an unescaped wildcard shows: "%" or "_" taken as a pattern would list all
    // five names, and a bare quote would break the SQL text.
    const QStringList units{QStringLiteral("O'Neil"), QStringLiteral("50%"), QStringLiteral("a_b"), QStringLiteral("ab"),
                            QStringLiteral("5x0")};
    // Ids follow the list order, so the empty search can be compared with units as it stands. The
    // empty namecode leaves the name as the text to match.
    for (int i = 0; i < units.size(); ++i)
        exec(QStringLiteral("insert into aa_unit(unitid,name,namecode) values(?1,?2,'')"), {i + 1, units.at(i)});
    setupUnits();
    const struct {
        QString typed;
        QStringList found;
    } cases[] = {
        {QStringLiteral("'"), {QStringLiteral("O'Neil")}},
        {QStringLiteral("%"), {QStringLiteral("50%")}},
        {QStringLiteral("_"), {QStringLiteral("a_b")}},
        {QStringLiteral("\\"), {}},
        {QStringLiteral(""), units},
    };
    for (const auto &c : cases) {
        // The backslash case expects no rows: no name contains one, and it must not act as an
        // escape either.
        search(oneQuery, c.typed);
        EXPECT_EQ(names(oneQuery), c.found) << c.typed.toStdString();
    }
}

TEST_F(OneQueryTest, EnterChoosesIntoTheBoxAndAnEmptyListFollowsTheSetting)
{
    box->setTag(7);
    box->showPopup();
    setupUnits();
    // Set-up takes the starting id from the box's tag.
    EXPECT_EQ(oneQuery->SelectedId, 7) << "the host's id stands until a choice is made";
    // No units are inserted here; the data file the test starts with already holds 次 under id 2.
    search(oneQuery, QStringLiteral("次"));
    QTest::keyClick(oneQuery->Edit1, Qt::Key_Return);
    EXPECT_EQ(box->text(), QStringLiteral("次"));
    EXPECT_EQ(box->tag(), 2);
    EXPECT_FALSE(oneQueryPanel->isVisible());

    // 箱子 matches nothing, so Enter has no row to take. The setting decides whether the typed text
    // stays, but the tag is 0 both times; otherwise the text would remain tied to id 2 from the
    // choice above.
    for (const bool keep : {false, true}) {
        setKeepTypedText(keep);
        box->showPopup();
        setupUnits();
        search(oneQuery, QStringLiteral("箱子"));
        QTest::keyClick(oneQuery->Edit1, Qt::Key_Return);
        EXPECT_EQ(box->text(), keep ? QStringLiteral("箱子") : QString()) << keep;
        EXPECT_EQ(box->tag(), 0) << keep;
    }
}

TEST_F(OneQueryTest, ArrowKeysMoveTheListAndClearEmptiesTheBox)
{
    box->showPopup();
    setupUnits();
    // The list starts on row 0, so down, down, up runs through 1 and 2 back to 1, where 次 stands.
    QTest::keyClick(oneQuery->Edit1, Qt::Key_Down);
    QTest::keyClick(oneQuery->Edit1, Qt::Key_Down);
    QTest::keyClick(oneQuery->Edit1, Qt::Key_Up);
    EXPECT_EQ(oneQuery->FDM_Pop.currentRow(), 1);
    EXPECT_TRUE(oneQuery->Edit1->text().isEmpty()) << "the arrows are not typed";
    // Enter goes to the list itself this time, which has to choose just as the search box does.
    QTest::keyClick(oneQuery->cxGrid1->view(), Qt::Key_Return);
    EXPECT_EQ(box->text(), QStringLiteral("次"));

    box->showPopup();
    setupUnits();
    QTest::mouseClick(oneQuery->SpBtClear, Qt::LeftButton);
    EXPECT_TRUE(box->text().isEmpty());
    EXPECT_EQ(box->tag(), 0);
    EXPECT_FALSE(oneQueryPanel->isVisible());
}

TEST_F(OneQueryTest, GridModeWritesTheRowAndMovesToTheNextColumnOrRow)
{
    db::MemTable lines;
    lines.addField(QStringLiteral("unit_name"));
    lines.addField(QStringLiteral("qty"));
    grid::DataGrid grid(&host);
    grid.setTable(&lines);
    grid.setEditable(true);
    grid::GridColumn unit;
    unit.field = QStringLiteral("unit_name");
    unit.editor = grid::EditorKind::Popup;
    grid::GridColumn qty;
    qty.field = QStringLiteral("qty");
    grid.setColumns({unit, qty});
    grid.show();

    // Mode 1 names the table, the grid and the field to write, and passes no box.
    SetupOneQuery(oneQuery, 1, &lines, &grid, QStringLiteral("unit_name"), oneQueryPanel, nullptr,
                  QStringLiteral("aa_unit"), QStringLiteral("unitid"), QStringLiteral("*"), QStringLiteral("unitid"), QString());
    waitLoaded(oneQuery);
    EXPECT_EQ(oneQueryPanel->width(), 400);
    QTest::keyClick(oneQuery->Edit1, Qt::Key_Return);
    ASSERT_EQ(lines.rowCount(), 1) << "an empty host table gets its first row";
    EXPECT_EQ(lines.value(0, QStringLiteral("unit_name")).toString(), QStringLiteral("个"));
    // unit_name is column 0, so the choice moves on to qty.
    EXPECT_EQ(grid.currentColumn(), 1);
    QLineEdit *qtyEditor = OpenCellEditor(grid);
    ASSERT_NE(qtyEditor, nullptr) << "the next column's editor is open";

    // From the last column the choice moves on to the next row, and the cell editor the list
    // dropped down from keeps the choice when it closes.
    lines.append();
    // The posted row gives the grid a next row to move to. The current row is then set back to 0,
    // because that is where the choice has to be written.
    lines.post();
    lines.setCurrentRow(0);
    SetupOneQuery(oneQuery, 1, &lines, &grid, QStringLiteral("qty"), oneQueryPanel, nullptr, QStringLiteral("aa_unit"),
                  QStringLiteral("unitid"), QStringLiteral("*"), QStringLiteral("unitid"), QString());
    ShowPopupPanel(oneQueryPanel, qtyEditor);
    waitLoaded(oneQuery);
    QTest::keyClick(oneQuery->Edit1, Qt::Key_Return);
    EXPECT_EQ(lines.value(0, QStringLiteral("qty")).toString(), QStringLiteral("个"));
    // qty is the last column, so the move after the choice goes down a row and not to the right.
    EXPECT_EQ(grid.currentSourceRow(), 1);
    grid.setTable(nullptr);
}

TEST_F(OneQueryTest, AddButtonOpensTheRegisteredEditorWithTheRightOnly)
{
    setupUnits();
    EXPECT_FALSE(oneQuery->SpBtAdd->isVisibleTo(oneQuery)) << "hidden while no editor is registered";

    // Declared before the factory that refers to it, so it is destroyed after it.
    QVariantMap handedOver;
    const ScopedFormFactory editor(QStringLiteral("TFrm_AA_BaseEdit1"), [&handedOver](QWidget *owner) -> QWidget * {
        auto *editor = new QDialog(owner);
        // The properties are set only after the factory has returned, so they are read from a zero
        // timer, which fires once the dialog's event loop runs. accept() then ends the dialog;
        // without it the click on SpBtAdd would not return.
        QTimer::singleShot(0, editor, [editor, &handedOver] {
            for (const char *name : {"EditFlag", "InitialName", "TableName", "KeyField", "LabelWord", "Caption"})
                handedOver.insert(QString::fromLatin1(name), editor->property(name));
            editor->accept();
        });
        return editor;
    });
    // Set up again so that the frame can find the editor registered since the first time.
    setupUnits();
    ASSERT_TRUE(oneQuery->SpBtAdd->isVisibleTo(oneQuery));

    folder.setOperator(QStringLiteral("张三"), false);
    TypeText(oneQuery->Edit1, QStringLiteral("箱"));
    waitLoaded(oneQuery);
    QTest::mouseClick(oneQuery->SpBtAdd, Qt::LeftButton);
    EXPECT_EQ(script.lastText(), QStringLiteral("操作被阻止！\r\n原因：您没有此项权限！\r\n建议：请联系管理员在基础数据->员工资料->系统字典中添加【新增】权限！"));
    // An empty map shows that the refused click never ran the dialog.
    EXPECT_TRUE(handedOver.isEmpty());

    folder.setOperator(QStringLiteral("管理员"), true);
    // The search text from the refused attempt is still in the box and arrives as InitialName.
    QTest::mouseClick(oneQuery->SpBtAdd, Qt::LeftButton);
    EXPECT_EQ(handedOver.value(QStringLiteral("EditFlag")).toInt(), 0);
    EXPECT_EQ(handedOver.value(QStringLiteral("InitialName")).toString(), QStringLiteral("箱"));
    EXPECT_EQ(handedOver.value(QStringLiteral("TableName")).toString(), QStringLiteral("aa_unit"));
    EXPECT_EQ(handedOver.value(QStringLiteral("KeyField")).toString(), QStringLiteral("unitid"));
    EXPECT_EQ(handedOver.value(QStringLiteral("LabelWord")).toString(), QStringLiteral("单位"));
    EXPECT_EQ(handedOver.value(QStringLiteral("Caption")).toString(), QStringLiteral("计量单位"));
}

} // namespace
