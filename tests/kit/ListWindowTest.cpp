/*
 * Drives a live list window over aa_department and checks what a user would see: the pager's
 * panels and buttons, the grid's rows, the messages raised and the records left in the database.
 * The fixture opens a window for each test and waits for its first load. Loads and deletes run on
 * workers, so a test waits with workersDone() before it reads the window or the table.
 * DialogScript holds the answers to question boxes and keeps their texts, while ModalWatcher acts
 * on a dialog once it is open. The expected numbers rest on 95 departments numbered from 1 and 30
 * rows a page.
 */
#include "DepartmentDialogs.h"
#include "KitFixture.h"

#include "core/kit/ListWindow.h"
#include "core/kit/Pager.h"
#include "core/work/Clt_ShowBillInfo.h"
#include "platform/grid/DataGrid.h"
#include "platform/ui/DialogScript.h"
#include "tests/support/ModalWatcher.h"
#include "tests/support/WaitTimes.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QToolButton>

namespace {

// A list window as a catalog writes one: its query, one search field and "显示全部".
class DepartmentList : public DepartmentListOn<ListWindow>
{
public:
    DepartmentList()
        : DepartmentListOn(QStringLiteral("部门测试"))
    {
    }
};

class ListWindowTest : public KitFixture
{
protected:
    // A fatal failure here makes GoogleTest skip the test body, so a test never starts on a window
    // that is still loading.
    void SetUp() override
    {
        m_window = new DepartmentList;
        m_window->show();
        ASSERT_TRUE(workersDone());
    }
    // Waits before deleting, so that the window does not go away while a load or delete for it is
    // running. m_window is a QPointer: had the window been destroyed already, this would delete
    // null, which does nothing.
    void TearDown() override
    {
        ASSERT_TRUE(workersDone());
        delete m_window.data();
    }

    QStringList panels() const
    {
        return {m_window->pager->StatusPanels[0]->text(), m_window->pager->StatusPanels[1]->text(),
                m_window->pager->StatusPanels[2]->text()};
    }
    // Cells are addressed by source row, so the first row on view is translated before column 0,
    // the department's id, is read.
    QVariant firstId() const { return m_window->cxGrid1->cellValue(m_window->cxGrid1->sourceRowOfViewRow(0), 0); }
    // One digit a button in the order first, prior, next, last, all: "00111" is the first page of
    // several, "11001" the last one.
    QString enabledButtons() const
    {
        QString states;
        for (QToolButton *button : {m_window->pager->SpBtFirst, m_window->pager->SpBtPrior, m_window->pager->SpBtNext,
                                    m_window->pager->SpBtLast, m_window->pager->SpBtAll})
            states += button->isEnabled() ? u'1' : u'0';
        return states;
    }
    // Searches the whole window by caption and gives null when nothing matches, which click()
    // reports as a failure.
    QToolButton *pagerButton(const QString &text) const
    {
        for (QToolButton *button : m_window->findChildren<QToolButton *>())
            if (button->text() == text)
                return button;
        return nullptr;
    }
    // The ASSERT macros return from click() only; the calling test records the failure and goes
    // on.
    void click(QToolButton *button)
    {
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(workersDone());
    }

    DialogScript m_script;
    QPointer<DepartmentList> m_window;
};

} // namespace

TEST_F(ListWindowTest, PagesThroughTheRowsAndShowsEveryRowOnDemand)
{
    struct Step {
        const char *button;
        QStringList panels;
        int rows;
        int firstId;
        const char *buttons;  // first, prior, next, last, all
    };
    // The steps run in turn on one window, so each starts where the one before it stopped. 95 rows
    // make three pages of 30 and one of 5: the last page begins at id 91, and 上一页 from there leads
    // to page 3, which begins at 61.
    const Step steps[] = {
        {"", {"总记录：95", "总页数：4", "当前页：1"}, 30, 1, "00111"},
        {"下一页", {"总记录：95", "总页数：4", "当前页：2"}, 30, 31, "11111"},
        {"尾页", {"总记录：95", "总页数：4", "当前页：4"}, 5, 91, "11001"},
        {"上一页", {"总记录：95", "总页数：4", "当前页：3"}, 30, 61, "11111"},
        {"首页", {"总记录：95", "总页数：4", "当前页：1"}, 30, 1, "00111"},
        {"全部", {"总记录：95", "总页数：1", "当前页：1"}, 95, 1, "00000"},
    };
    for (const Step &step : steps) {
        const QString button = QString::fromUtf8(step.button);
        // The step without a caption checks the state SetUp left.
        if (!button.isEmpty())
            click(pagerButton(button));
        EXPECT_EQ(panels(), step.panels) << step.button;
        EXPECT_EQ(m_window->cxGrid1->viewRowCount(), step.rows) << step.button;
        EXPECT_EQ(firstId().toInt(), step.firstId) << step.button;
        EXPECT_EQ(enabledButtons(), QLatin1String(step.buttons)) << step.button;
        EXPECT_EQ(m_window->cxGrid1->currentViewRow(), 0) << "a load focuses the first row";
        // A picture for a person to look at, when PAYLUMO_SNAPSHOTS names a folder.
        if (const QString folder = qEnvironmentVariable("PAYLUMO_SNAPSHOTS"); !folder.isEmpty())
            m_window->grab().save(folder + QStringLiteral("/list-window-") + QString::number(step.firstId)
                                  + QStringLiteral(".png"));
    }
    EXPECT_TRUE(m_script.texts().isEmpty());
}

TEST_F(ListWindowTest, ASearchNarrowsTheCountAndShowAllDropsIt)
{
    // Chinese text cannot be typed key by key here; the search key is.
    m_window->Edit1->setText(QStringLiteral("部门1"));
    // Return in the search field starts the search, without a button.
    QTest::keyClick(m_window->Edit1, Qt::Key_Return);
    ASSERT_TRUE(workersDone());
    // 部门1, 部门10 to 部门19
    EXPECT_EQ(panels(), (QStringList{QStringLiteral("总记录：11"), QStringLiteral("总页数：1"), QStringLiteral("当前页：1")}));
    // Eleven rows fit on one page, so there is nowhere to move and 全部 has nothing to add.
    EXPECT_EQ(enabledButtons(), QStringLiteral("00000"));

    // A quote typed into the box is text, not SQL.
    m_window->Edit1->setText(QStringLiteral("部门' or 1=1 --"));
    // The button runs the same search as Return. If the quote ended the SQL string, "or 1=1" would
    // match all 95 rows; the total of 0 shows it was compared as text.
    QTest::mouseClick(m_window->SpeedButton3, Qt::LeftButton);
    ASSERT_TRUE(workersDone());
    EXPECT_EQ(panels()[0], QStringLiteral("总记录：0"));

    // Qt emits activated only for a choice made by the user, so after setting the index the test
    // sends the signal itself.
    m_window->ComboBox1->setCurrentIndex(1);
    emit m_window->ComboBox1->activated(1);
    ASSERT_TRUE(workersDone());
    EXPECT_EQ(panels()[0], QStringLiteral("总记录：95"));
    // "1=1" holds for every row: the condition of a list without a filter.
    EXPECT_EQ(m_window->searchCondition(), QStringLiteral("1=1"));
}

TEST_F(ListWindowTest, DeletesTheTickedRowsAndListsTheOneThatWasRefused)
{
    {
        db::Connection connection(DataConnDefName);
        // Makes the database itself refuse one delete: raise(abort) fails the statement that would
        // remove id 3.
        connection.exec(QStringLiteral("create trigger keep_three before delete on aa_department when old.departmentid=3 "
                                       "begin select raise(abort,'department in use'); end"));
    }
    grid::DataGrid *grid = m_window->cxGrid1;
    // View rows 1 to 3 hold the ids 2, 3 and 4. The refused row lies in the middle, so the test
    // also shows that the delete goes on after a failure.
    for (int viewRow : {1, 2, 3})
        grid->setRowTicked(grid->sourceRowOfViewRow(viewRow), true);

    QStringList shownFailures;
    // Set up before the delete, because the failure list opens in the course of it; the memo's
    // text is copied out while that dialog exists.
    const ModalWatcher<TFrm_Clt_ShowBillInfo> failureList(
        [&](TFrm_Clt_ShowBillInfo *list) { shownFailures = list->Memo1->toPlainText().split(u'\n'); });
    m_script.answerYes();
    m_window->DeleteSelectedRows();
    ASSERT_TRUE(workersDone());
    // The text comes through the watcher, which may run later than the last worker, hence a wait
    // of its own.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shownFailures.isEmpty(); }, kSettleMs));

    EXPECT_EQ(m_script.texts(), QStringList{QStringLiteral("是否确定删除？")});
    EXPECT_EQ(shownFailures, QStringList{QStringLiteral("序号3：删除失败！")});
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from aa_department")).toInt(), 93);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from aa_department where departmentid in (2,4)")).toInt(), 0);
    // 30 rows less the two deleted: the page is not filled up from the next one.
    EXPECT_EQ(grid->viewRowCount(), 28);
    EXPECT_EQ(panels()[0], QStringLiteral("总记录：93")) << "the deleted rows leave the total";
    EXPECT_EQ(grid->tickedRows().size(), 1) << "the refused row stays ticked";
    EXPECT_EQ(grid->cellValue(grid->tickedRows().first(), 0).toInt(), 3);
}

TEST_F(ListWindowTest, RecordsSavedFromTheListCountInItsTotal)
{
    LogInAdministrator(folder);
    DepartmentEditor editor(m_window);
    m_window->PrepareEditor(editor, 0);
    const ModalWatcher<DepartmentEditor> answer(
        [](DepartmentEditor *dialog) {
            // BitBtn1 saves and leaves the editor open, so two records come from one opening.
            for (const char *name : {"新部门甲", "新部门乙"}) {
                dialog->Edit1->setText(QString::fromUtf8(name));
                QTest::mouseClick(dialog->BitBtn1, Qt::LeftButton);
                ASSERT_TRUE(workersDone());
            }
        },
        &ModalWatcher<DepartmentEditor>::NoWorkerRuns);
    editor.exec();
    ASSERT_TRUE(answer.answered());
    // The two new rows join the 30 already loaded instead of starting a reload. The total goes
    // from 95 to 97, which still makes four pages.
    EXPECT_EQ(m_window->FDM_Master1.rowCount(), 32);
    EXPECT_EQ(panels(), (QStringList{QStringLiteral("总记录：97"), QStringLiteral("总页数：4"), QStringLiteral("当前页：1")}));
}

TEST_F(ListWindowTest, WithRowsButNoneTickedTheDeleteAsksToTickFirstAndDeletesNothing)
{
    // Clears the ticks so that the delete finds rows but none chosen. No answer is scripted, since
    // it stops before its question.
    m_window->cxGrid1->setAllTicked(false);
    ASSERT_GT(m_window->cxGrid1->viewRowCount(), 0);
    m_window->DeleteSelectedRows();
    EXPECT_EQ(m_script.texts(), QStringList{QStringLiteral("请先勾选！")});
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from aa_department")).toInt(), 95);
}

namespace {

// A list whose delete checks each row first: even keys are refused with a reason of its own.
class CheckedDeleteList : public DepartmentList
{
protected:
    ListQuery Query() const override
    {
        // Takes over the base list's query and replaces just the row delete, so both lists show
        // the same rows.
        ListQuery query = DepartmentList::Query();
        // Called with the key of a ticked row. A refusal returns its reason, which the failure
        // list then shows after the colon; other keys go on to the ordinary delete and return its
        // result.
        query.deleteRow = [](qint64 key) {
            if (key % 2 == 0)
                return QStringLiteral("该部门已被使用，不能删除！");
            return DeleteRecords(QStringLiteral("aa_department"), QStringLiteral("departmentid=%1").arg(key));
        };
        return query;
    }
};

} // namespace

TEST_F(ListWindowTest, ARowDeleteOfTheListsOwnDecidesEachRow)
{
    CheckedDeleteList list;
    list.show();
    ASSERT_TRUE(workersDone());
    grid::DataGrid *grid = list.cxGrid1;
    // View rows 0 and 1 are the ids 1 and 2: one odd key to delete and one even key to refuse.
    for (int viewRow : {0, 1})
        grid->setRowTicked(grid->sourceRowOfViewRow(viewRow), true);
    QStringList shownFailures;
    const ModalWatcher<TFrm_Clt_ShowBillInfo> failureList(
        [&](TFrm_Clt_ShowBillInfo *info) { shownFailures = info->Memo1->toPlainText().split(u'\n'); });
    m_script.answerYes();
    list.DeleteSelectedRows();
    ASSERT_TRUE(workersDone());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shownFailures.isEmpty(); }, kSettleMs));
    EXPECT_EQ(shownFailures, QStringList{QStringLiteral("序号2：该部门已被使用，不能删除！")});
    // Joins the ids below 3 that are left, so "2" proves both that 1 is gone and that 2 stayed.
    EXPECT_EQ(scalar(QStringLiteral("select group_concat(departmentid) from aa_department where departmentid<3")).toString(),
              QStringLiteral("2"));
}
