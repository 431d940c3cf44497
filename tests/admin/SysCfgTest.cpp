/*
 * Checks the settings window and the rules behind it at two levels. The SysCfgRules tests post
 * rows through in-memory tables whose beforePost handlers are the window's own rules, then read
 * back what was stored. The SysCfgWindow tests open the window on a database, edit through its
 * editors and grid, and save with BitBtn4 or leave with Escape. They then compare the stored rows,
 * the log and the next bill codes. Saving runs on a worker, so tests that open the window
 * themselves wait with workersDone() before reading the outcome and delete the window at the end.
 */
#include "AdminFixture.h"

#include "admin/Clt_SysCfg.h"
#include "admin/Clt_SysCfgRules.h"
#include "admin/Clt_SysCfgSwitches.h"
#include "core/data/BillCode.h"
#include "tests/support/TypeText.h"
#include "platform/grid/DataGrid.h"
#include "tests/support/WaitTimes.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>

namespace {

// One settings row posted through the window's rule.
QString Posted(const QString &key, const QString &remark, const QString &typed)
{
    // The table has just the four columns set below, and the rule is attached as beforePost.
    // post() therefore runs it on the finished row, and the value read back is what the rule left
    // there, not necessarily what was typed.
    db::MemTable table;
    table.addField(QStringLiteral("accountsetid"), db::FieldType::Integer);
    table.addField(QStringLiteral("cfgkey"));
    table.addField(QStringLiteral("cfgvalues"));
    table.addField(QStringLiteral("remark"));
    table.beforePost = FDM_Master1BeforePost;
    table.append();
    // The key and the remark are set as well as the typed text, because the cases vary all three:
    // a switch row differs from a number row in both.
    table.setFieldValue(QStringLiteral("accountsetid"), 1);
    table.setFieldValue(QStringLiteral("cfgkey"), key);
    table.setFieldValue(QStringLiteral("cfgvalues"), typed);
    table.setFieldValue(QStringLiteral("remark"), remark);
    table.post();
    return table.value(0, QStringLiteral("cfgvalues")).toString();
}

// One numbering rule as typed and as expected after posting. The first five fields are the input;
// the two After fields hold what the rule may have corrected, and example is the code it must
// compute. Text is UTF-8, so it is read with QString::fromUtf8.
struct RuleCase {
    const char *mark;
    const char *codetype;
    const char *separator;
    const char *startno;
    bool dateSeparator;
    const char *codetypeAfter;
    const char *startnoAfter;
    const char *example;
};

} // namespace

// Each case posts one row with Posted() and compares the stored text. The reading side,
// SwitchIsOn, is checked separately at the end.
TEST(SysCfgRules, SwitchesOnlyTurnOnForOneAndNumbersStayInTheirRange)
{
    // Switch cases carry the remark that SwitchRemark() returns, while the number and free-text
    // cases carry other words in that column.
    const QString sw = SwitchRemark();
    // For a switch only the exact text "1" survives: " 1" with a leading space, "2" and "yes" all
    // become "0". A number outside its range moves to the nearest bound, so pagesize -3 becomes 1
    // and point_amt 7 becomes 4. Text that is no number falls back to a default, 30 for pagesize
    // and 2 for point_price. softname and amtunit are free text and pass unchanged, even when
    // empty or containing 否.
    const struct {
        const char *key;
        QString remark;
        const char *typed;
        const char *stored;
    } cases[] = {
        {"amtminus", sw, "1", "1"},       {"amtminus", sw, "0", "0"},     {"amtminus", sw, "2", "0"},
        {"amtminus", sw, "否", "0"},      {"amtminus", sw, "no", "0"},    {"amtminus", sw, "yes", "0"},
        {"amtminus", sw, "", "0"},        {"amtminus", sw, " 1", "0"},    {"pagesize", "每页", "50", "50"},
        {"pagesize", "每页", "0", "1"},   {"pagesize", "每页", "-3", "1"}, {"pagesize", "每页", "abc", "30"},
        {"pagesize", "每页", "", "30"},   {"point_amt", "小数", "7", "4"}, {"point_qty", "小数", "-1", "0"},
        {"point_price", "小数", "x", "2"}, {"point_amt", "小数", "3", "3"}, {"softname", "标题", "", ""},
        {"amtunit", "符号", "US$ 否", "US$ 否"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Posted(QLatin1String(c.key), c.remark, QString::fromUtf8(c.typed)), QString::fromUtf8(c.stored))
            << c.key << " typed '" << c.typed << "'";
    // Reading is as strict as storing: 否 and a null string count as off, so a row that was never
    // normalised still gives a definite answer.
    EXPECT_FALSE(SwitchIsOn(QStringLiteral("否")));
    EXPECT_FALSE(SwitchIsOn(QString()));
    EXPECT_TRUE(SwitchIsOn(QStringLiteral("1")));
}

// Runs each rule through FDM_Master2BeforePost twice, first as typed and then with other counting
// options, and expects the same example both times.
TEST(SysCfgRules, ExampleIsTheFirstCodeTheRuleMakesToday)
{
    // The example contains today's date, so the clock is pinned to 5 March 2024 for as long as
    // this object lives. Without it the expected texts would hold on one day only.
    FixedClock clock(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
    // The parts are mark, date and start number, joined by the separator. With dateSeparator set
    // the date is split too: 年月日 gives FK-2024-03-05-0001, otherwise FK-20240305-0001. 自定义 leaves
    // the date out, and an unknown or empty codetype is turned into it. Start numbers "1", "0002"
    // and "" become "0001", whereas "001" and "00000001" keep their width.
    const RuleCase cases[] = {
        {"FK", "年月日", "-", "0001", true, "年月日", "0001", "FK-2024-03-05-0001"},
        {"FK", "年月日", "-", "0001", false, "年月日", "0001", "FK-20240305-0001"},
        {"FK", "自定义", "-", "0001", true, "自定义", "0001", "FK-0001"},
        {"FK", "年", "-", "0001", true, "年", "0001", "FK-2024-0001"},
        {"", "自定义", "", "0001", false, "自定义", "0001", "0001"},
        {"FK", "月年", ".", "0001", true, "月年", "0001", "FK.03.2024.0001"},
        {"FK", "月日年", "/", "001", true, "月日年", "001", "FK/03/05/2024/001"},
        {"FK", "年 月", "-", "0001", false, "自定义", "0001", "FK-0001"},
        {"FK", "", "-", "1", false, "自定义", "0001", "FK-0001"},
        {"FK", "年月", "", "0002", false, "年月", "0001", "FK2024030001"},
        {"FK", "年月", "/", "", false, "年月", "0001", "FK/202403/0001"},
        {"P", "自定义", "", "00000001", false, "自定义", "00000001", "P00000001"},
    };
    for (const RuleCase &c : cases) {
        // A fresh table for each case, so row 0 is the row under test and nothing carries over
        // from the case before.
        db::MemTable rules;
        for (const char *field : {"billconfigid", "billmark", "codetype", "separator", "startno", "tablename", "example"})
            rules.addField(QLatin1String(field));
        for (const char *field : {"dateseparator", "notype", "departmentlimit"})
            rules.addField(QLatin1String(field), db::FieldType::Boolean);
        // The handler has to be in place before post(), since it is what corrects codetype and
        // startno and fills example. No case sets example itself.
        rules.beforePost = FDM_Master2BeforePost;
        rules.append();
        rules.setFieldValue(QStringLiteral("billconfigid"), 4);
        rules.setFieldValue(QStringLiteral("tablename"), QStringLiteral("ss_sale"));
        rules.setFieldValue(QStringLiteral("billmark"), QString::fromUtf8(c.mark));
        rules.setFieldValue(QStringLiteral("codetype"), QString::fromUtf8(c.codetype));
        rules.setFieldValue(QStringLiteral("separator"), QString::fromUtf8(c.separator));
        rules.setFieldValue(QStringLiteral("startno"), QString::fromUtf8(c.startno));
        rules.setFieldValue(QStringLiteral("dateseparator"), c.dateSeparator);
        rules.post();
        // Names the case in a failure message. The separator is quoted because it can be empty.
        const QString label = QStringLiteral("%1 %2 '%3' %4").arg(QString::fromUtf8(c.mark), QString::fromUtf8(c.codetype),
                                                                   QString::fromUtf8(c.separator), QString::fromUtf8(c.startno));
        EXPECT_EQ(rules.value(0, QStringLiteral("codetype")).toString(), QString::fromUtf8(c.codetypeAfter)) << label.toStdString();
        EXPECT_EQ(rules.value(0, QStringLiteral("startno")).toString(), QString::fromUtf8(c.startnoAfter)) << label.toStdString();
        EXPECT_EQ(rules.value(0, QStringLiteral("example")).toString(), QString::fromUtf8(c.example)) << label.toStdString();

        // Counting within the day or by department does not change what the rule's first code looks like.
        rules.setCurrentRow(0);
        // This second post edits the row the first one already corrected, so the rule must also
        // accept its own output without changing the example again.
        rules.setFieldValue(QStringLiteral("notype"), true);
        rules.setFieldValue(QStringLiteral("departmentlimit"), true);
        rules.post();
        EXPECT_EQ(rules.value(0, QStringLiteral("example")).toString(), QString::fromUtf8(c.example)) << label.toStdString();
    }
}

// Adds grid access by rule number to the shared fixture, so that the tests address a numbering
// rule by its billconfigid and not by its position on screen.
class SysCfgWindow : public AdminFixture
{
protected:
    // Edits a cell through the view's model with Qt::EditRole, so the change takes the grid's own
    // path and not a direct write to the dataset. The rule number is first turned into a dataset
    // row and then into a view row, as the two can differ. A failed ASSERT leaves only this
    // helper; the calling test runs on.
    static void setCell(TFrm_Clt_SysCfg *window, int rule, const char *field, const QVariant &value)
    {
        grid::DataGrid *grid = window->cxGrid2;
        const int row = window->FDM_Master2.find(QStringLiteral("billconfigid"), rule);
        ASSERT_GE(row, 0);
        QAbstractItemModel *model = grid->view()->model();
        ASSERT_TRUE(model->setData(model->index(grid->viewRowOfSourceRow(row), grid->columnOfField(QLatin1String(field))),
                                   value, Qt::EditRole))
            << field;
    }
    // Reads the text the grid displays, not the dataset value. cellText is given the dataset row
    // as found, without the view mapping setCell needs.
    static QString example(TFrm_Clt_SysCfg *window, int rule)
    {
        const int row = window->FDM_Master2.find(QStringLiteral("billconfigid"), rule);
        return window->cxGrid2->cellText(row, window->cxGrid2->columnOfField(QStringLiteral("example")));
    }
    // Counts the log rows with logflag 100, the flag of the entry a changed save writes. The tests
    // expect 1 after such a save and 0 after an unchanged, cancelled or failed one.
    int logRows() const { return scalar(QStringLiteral("select count(*) from xt_log where logflag=100")).toInt(); }
};

// Follows a page size from its editor through the save to the stored row, the reloaded settings
// and the row count of a list opened afterwards.
TEST_F(SysCfgWindow, PageSizeSavedFromTheMenuPagesTheBillQueryAtOnce)
{
    {
        // The inner block ends the transaction and releases the connection before the window
        // starts its own work on the database.
        db::Connection connection(DataConnDefName);
        db::Transaction transaction(connection);
        // Sixty slips are more than both the old page size of 30 and the new one of 50, so the
        // number of rows shown later tells which was used. The code is padded to four digits: id 7
        // gives FK-20240305-0007.
        for (int id = 1; id <= 60; ++id)
            connection.exec(QStringLiteral("insert into ss_sale(saleid,billcode,billdate,billtype,billstate,kh_name,op_name,"
                                           "totalqty,totalamt,printqty) values(?1,?2,'2024-03-05',0,0,'收款单位','管理员',1,10,0)"),
                            {id, QStringLiteral("FK-20240305-%1").arg(id, 4, 10, QChar(u'0'))});
        transaction.commit();
    }
    EXPECT_EQ(CurrentSettings().PageSize, 30);
    const QString before = mainWindow().windowTitle();

    QStringList shownTabs;
    // Starts as true so that the check below also fails if the lambda never gets as far as looking
    // for the editor.
    bool dbverShown = true;
    // The lambda works on the open window. An ASSERT inside it returns from the lambda alone, so
    // what it saw is kept in outer variables and checked after the dialog has closed.
    ASSERT_TRUE(runDialogCommand<TFrm_Clt_SysCfg>(QStringLiteral("系统设置"), [&](TFrm_Clt_SysCfg *window) {
        for (int i = 0; i < window->PageControl1->count(); ++i)
            shownTabs << window->PageControl1->tabText(i);
        dbverShown = window->cxGDBTV_M1->editorOf(QStringLiteral("dbver")) != nullptr;
        auto *pageSize = qobject_cast<QSpinBox *>(window->cxGDBTV_M1->editorOf(QStringLiteral("pagesize")));
        ASSERT_TRUE(pageSize);
        // The editor's lower limit agrees with the posting rule, which raises a smaller page size
        // to 1.
        EXPECT_EQ(pageSize->minimum(), 1);
        pageSize->setFocus();
        // Selecting the old number lets the keys replace it; otherwise 50 would be typed into the
        // existing 30.
        pageSize->selectAll();
        QTest::keyClicks(pageSize, QStringLiteral("50"));
        auto *title = qobject_cast<QLineEdit *>(window->cxGDBTV_M1->editorOf(QStringLiteral("softname")));
        ASSERT_TRUE(title);
        TypeText(title, QStringLiteral("付款中心"));
        QTest::mouseClick(window->BitBtn4, Qt::LeftButton);
    }));
    EXPECT_EQ(shownTabs, (QStringList{QStringLiteral("功能设置"), QStringLiteral("编号设置")}));
    EXPECT_FALSE(dbverShown) << "internal settings never show";
    // No message box may have appeared: a successful save is silent.
    EXPECT_TRUE(script.texts().isEmpty()) << script.texts().join(u'|').toStdString();

    EXPECT_EQ(scalar(QStringLiteral("select cfgvalues from xt_accountset where cfgkey='pagesize'")).toString(),
              QStringLiteral("50"));
    EXPECT_EQ(scalar(QStringLiteral("select cfgvalues from xt_accountset where cfgkey='editbilldate'")).toString(),
              QStringLiteral("1")) << "an untouched row is not written";
    EXPECT_EQ(scalar(QStringLiteral("select opcontent from xt_log where logflag=100")).toString(),
              QStringLiteral("【修改】系统设置、编号设置"));
    EXPECT_EQ(logRows(), 1);

    // The main window reloaded the settings: caption and lists follow them without a new login.
    EXPECT_EQ(CurrentSettings().PageSize, 50);
    EXPECT_EQ(mainWindow().windowTitle(), QStringLiteral("付款中心"));
    // Makes sure the caption really changed and did not read 付款中心 from the start.
    EXPECT_NE(before, QStringLiteral("付款中心"));
    mainWindow().RunCommand(QStringLiteral("单据查询"));
    ASSERT_TRUE(workersDone());
    auto *query = qobject_cast<TFrm_SS_SaleQuery1 *>(mainWindow().childByCaption(QStringLiteral("单据查询")));
    ASSERT_TRUE(query);
    // The list may fill after the workers are done, so this waits for the first rows, up to
    // kSettleMs, before the exact count is compared.
    ASSERT_TRUE(QTest::qWaitFor([query] { return query->FDM_Master1.rowCount() > 0; }, kSettleMs));
    EXPECT_EQ(query->FDM_Master1.rowCount(), 50);
}

// Edits one rule in steps and checks the live example, then the saved row, then the codes really
// handed out.
TEST_F(SysCfgWindow, ARuleChangedToYearMonthShowsItsExampleAndTheNextSlipGetsIt)
{
    // Written before the window is created, so the window loads 否 as an existing value that did
    // not pass the posting rule.
    exec(QStringLiteral("update xt_accountset set cfgvalues='否' where cfgkey='amtminus'"));
    auto *window = new TFrm_Clt_SysCfg;
    window->show();
    ASSERT_TRUE(workersDone());
    auto *negative = qobject_cast<QCheckBox *>(window->cxGDBTV_M1->editorOf(QStringLiteral("amtminus")));
    ASSERT_TRUE(negative);
    EXPECT_FALSE(negative->isChecked()) << "a switch stored as 否 reads as off";
    // Shown with today's example, though nothing was changed.
    EXPECT_EQ(example(window, 4), QStringLiteral("FK-20240305-0001"));
    // Filling in today's example on load must not count as an edit, or a save without changes
    // would write and log something.
    EXPECT_EQ(window->FDM_Master2.changeCount(), 0);

    window->PageControl1->setCurrentIndex(1);
    // Each edited cell brings the example up to date, so the checks in between see the effect of
    // the edits so far: year and month run together as 202403 until dateseparator splits them into
    // 2024/03.
    setCell(window, 4, "codetype", QStringLiteral("年月"));
    setCell(window, 4, "separator", QStringLiteral("/"));
    setCell(window, 4, "startno", QStringLiteral("00001"));
    EXPECT_EQ(example(window, 4), QStringLiteral("FK/202403/00001"));
    setCell(window, 4, "dateseparator", true);
    EXPECT_EQ(example(window, 4), QStringLiteral("FK/2024/03/00001"));
    QTest::mouseClick(window->BitBtn4, Qt::LeftButton);
    ASSERT_TRUE(workersDone());
    EXPECT_FALSE(window->isVisible());
    // The flag has to be read before the window is deleted. It tells a saved window from a
    // cancelled one, as both end up hidden.
    EXPECT_TRUE(window->property("SavedFlag").toBool());
    delete window;

    EXPECT_EQ(scalar(QStringLiteral("select example from xt_billconfig where billconfigid=4")).toString(),
              QStringLiteral("FK/2024/03/00001"));
    EXPECT_EQ(scalar(QStringLiteral("select cfgvalues from xt_accountset where cfgkey='amtminus'")).toString(),
              QStringLiteral("否")) << "a switch left alone is not rewritten";
    // A new connection sees only what the save committed, so this shows that the numbering follows
    // the stored rule.
    EXPECT_EQ(BuildBillCodeOnNewConnection(4), QStringLiteral("FK/2024/03/00001"));
    // Building a code reserves nothing: this second call returns 00001 again. Only the inserted
    // slip uses the number up, after which the next code ends in 00002.
    exec(QStringLiteral("insert into ss_sale(saleid,billcode,billdate,billtype,billstate) values(1,?1,'2024-03-05',0,0)"),
         {BuildBillCodeOnNewConnection(4)});
    EXPECT_EQ(BuildBillCodeOnNewConnection(4), QStringLiteral("FK/2024/03/00002"));
    EXPECT_EQ(BuildBillCodeOnNewConnection(5), QStringLiteral("FW-20240305-0001")) << "the other rules keep theirs";
}

// Two windows in turn, one saved without edits and one edited and then left with Escape. Neither
// may add a log row.
TEST_F(SysCfgWindow, UnchangedSaveLogsNothingAndEscapeDropsTheEdits)
{
    auto *window = new TFrm_Clt_SysCfg;
    window->show();
    ASSERT_TRUE(workersDone());
    QTest::mouseClick(window->BitBtn4, Qt::LeftButton);
    ASSERT_TRUE(workersDone());
    EXPECT_TRUE(window->property("SavedFlag").toBool()) << "an unchanged window still counts as saved";
    EXPECT_EQ(logRows(), 0);
    delete window;

    window = new TFrm_Clt_SysCfg;
    window->show();
    ASSERT_TRUE(workersDone());
    auto *switchBox = qobject_cast<QCheckBox *>(window->cxGDBTV_M1->editorOf(QStringLiteral("printfixed")));
    ASSERT_TRUE(switchBox);
    // One edit on each tab, a switch and a rule's mark, so that dropping them is checked for both
    // tables.
    switchBox->click();
    setCell(window, 1, "billmark", QStringLiteral("ZZ"));
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->property("SavedFlag").toBool());
    delete window;
    EXPECT_EQ(scalar(QStringLiteral("select cfgvalues from xt_accountset where cfgkey='printfixed'")).toString(),
              QStringLiteral("0"));
    EXPECT_EQ(scalar(QStringLiteral("select billmark from xt_billconfig where billconfigid=1")).toString(),
              QStringLiteral("XM"));
    EXPECT_EQ(logRows(), 0);
}

// Makes the save fail halfway, then checks that the database is as before while the user's edits
// are still in the window.
TEST_F(SysCfgWindow, AFailedSaveKeepsTheWindowAndItsEdits)
{
    auto *window = new TFrm_Clt_SysCfg;
    window->show();
    ASSERT_TRUE(workersDone());
    auto *switchBox = qobject_cast<QCheckBox *>(window->cxGDBTV_M1->editorOf(QStringLiteral("printfixed")));
    ASSERT_TRUE(switchBox);
    switchBox->click();
    setCell(window, 2, "billmark", QStringLiteral("SK"));
    // The rules' table is gone: the whole save is undone, the switch included.
    exec(QStringLiteral("alter table xt_billconfig rename to xt_billconfig_away"));
    // The switch's table still exists and could be written. Its value staying 0 below shows that
    // both tables are saved in one transaction.
    QTest::mouseClick(window->BitBtn4, Qt::LeftButton);
    ASSERT_TRUE(workersDone());
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("保存失败！")});
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->property("SavedFlag").toBool());
    // Both edits must still be there after the failure, so that the user can try again without
    // retyping them.
    EXPECT_TRUE(switchBox->isChecked());
    EXPECT_EQ(window->FDM_Master2.value(window->FDM_Master2.find(QStringLiteral("billconfigid"), 2),
                                        QStringLiteral("billmark")).toString(),
              QStringLiteral("SK"));
    EXPECT_EQ(scalar(QStringLiteral("select cfgvalues from xt_accountset where cfgkey='printfixed'")).toString(),
              QStringLiteral("0"));
    EXPECT_EQ(logRows(), 0);
    // Gives the table its name back before the window is closed and the fixture is taken down.
    exec(QStringLiteral("alter table xt_billconfig_away rename to xt_billconfig"));
    window->close();
    delete window;
}

// A rule turned to run on across the dates gets the index it reads with the save of the rules, and
// loses it when it counts by day again; the next slip is numbered on from the largest number of
// any day, then again from today's.
TEST_F(SysCfgWindow, ARuleTurnedToRunOnGetsItsIndexWithTheSave)
{
    // The only slip is four days older than the fixture's date and ends in 0041, so counting by
    // day and running on give different next numbers.
    exec(QStringLiteral("insert into ss_sale(saleid,billcode,billdate,billtype,billstate) "
                        "values(1,'FK-20240301-0041','2024-03-01',0,0)"));
    // Opens a new window for each save, so the second change starts from the rule as the first one
    // stored it. The value goes into notype: true counts by day, false runs on across the dates.
    const auto saveRule = [this](bool countByDay) {
        auto *window = new TFrm_Clt_SysCfg;
        window->show();
        ASSERT_TRUE(workersDone());
        window->PageControl1->setCurrentIndex(1);
        setCell(window, 4, "notype", countByDay);
        QTest::mouseClick(window->BitBtn4, Qt::LeftButton);
        ASSERT_TRUE(workersDone());
        EXPECT_FALSE(window->isVisible());
        delete window;
    };
    // SQLite lists its indexes by name in sqlite_master, so a count of 1 means that the index for
    // rule 4 exists.
    const auto indexed = [] {
        return scalar(QStringLiteral("select count(*) from sqlite_master where name='ss_sale_billcode_tail4'")).toInt() == 1;
    };
    EXPECT_FALSE(indexed());
    saveRule(false);
    EXPECT_TRUE(indexed());
    // Running on takes the largest number of any day: 0041 from 1 March gives 0042, under today's
    // date. Once the rule counts by day again, today has no slip yet and the number returns to
    // 0001.
    EXPECT_EQ(BuildBillCodeOnNewConnection(4), QStringLiteral("FK-20240305-0042"));
    saveRule(true);
    EXPECT_FALSE(indexed());
    EXPECT_EQ(BuildBillCodeOnNewConnection(4), QStringLiteral("FK-20240305-0001"));
    EXPECT_TRUE(script.texts().isEmpty()) << script.texts().join(u'|').toStdString();
}
