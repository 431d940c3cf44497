/*
 * Runs the payee list window against 100 seeded payees and compares what it shows with what the
 * database holds. The fixture's helpers press the real controls, wait for the workers and read the
 * loaded page from FDM_Master1, so a test's checks see a settled page. Browsing and searching are
 * tested first, then the commands that change payees: delete, the two batch changes and add. Those
 * open modal windows, so a ModalWatcher must be in place beforehand to answer them.
 */
#include "BaseDataFixture.h"

#include "basedata/AA_CompanyEdit1.h"
#include "basedata/AA_CompanyList.h"
#include "basedata/AA_PatchEdit1.h"
#include "basedata/Clt_TreeList.h"
#include "core/kit/Pager.h"
#include "core/lookup/FillTypeTree.h"
#include "core/work/Clt_ShowBillInfo.h"
#include "platform/grid/DataGrid.h"
#include "platform/ui/PopupEdit.h"
#include "tests/support/ModalWatcher.h"
#include "tests/support/WaitTimes.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// 95 payees in use in a tree of three levels (01 供应商 > 0101 材料 > 010101 钢材) and 5 stopped.
class CompanyListTest : public BaseDataFixture
{
protected:
    CompanyListTest()
    {
        exec(QStringLiteral("insert into aa_companytype(companytypeid,name,parentid,tablecode,levelcode) values"
                            "(1,'供应商',-1,'01','01'),(2,'材料',1,'0101','0101'),(3,'钢材',2,'010101','010101'),"
                            "(4,'客户',-1,'02','02')"));
        db::Connection connection(DataConnDefName);
        db::Transaction transaction(connection);
        // Ids 1 to 10 fall in 钢材, 11 to 20 in 材料, 21 to 30 in 客户, and the rest have no category;
        // 96 to 100 are stopped. Id 15, for example, becomes DW0015 with account 62220015 in
        // category 2. The page counts and search results below rest on this split.
        for (int id = 1; id <= 100; ++id)
            connection.exec(QStringLiteral("insert into aa_company(companyid,tablecode,name,namecode,companytypeid,"
                                           "bank_no,useflag) values(?1,?2,?3,?4,?5,?6,?7)"),
                            {id, QStringLiteral("DW%1").arg(id, 4, 10, QLatin1Char('0')), QStringLiteral("单位%1").arg(id),
                             QStringLiteral("DW%1").arg(id), id <= 10 ? 3 : id <= 20 ? 2 : id <= 30 ? 4 : 0,
                             QStringLiteral("6222%1").arg(id, 4, 10, QLatin1Char('0')), id > 95 ? 1 : 0});
        // One payee stands out from the numbered ones: its initials BFGC are unique, and its
        // account holds both % and _ as plain characters.
        connection.exec(QStringLiteral("update aa_company set name='北方钢材',namecode='BFGC',bank_no='50%_off' where companyid=40"));
        // The inserts above set their ids themselves, so the key counter is moved up to 100 by
        // hand; otherwise a payee added through the editor could be given an id already in use.
        connection.exec(QStringLiteral("insert into xt_tablekey(tablename,maxkey) values('aa_company',100)"));
        transaction.commit();
    }

    TFrm_AA_CompanyList *open()
    {
        list = new TFrm_AA_CompanyList();
        list->show();
        EXPECT_TRUE(workersDone());
        return list;
    }
    ~CompanyListTest() override
    {
        // A worker may still be busy for the window, so it is waited for before the window goes.
        EXPECT_TRUE(workersDone());
        delete list.data();
    }
    QString panels() const
    {
        QStringList texts;
        for (QLabel *panel : list->pager->StatusPanels)
            texts << panel->text();
        return texts.join(u'|');
    }
    void search(int choice, const QString &text)
    {
        list->ComboBox1->setCurrentIndex(choice);
        list->Edit1->setText(text);
        QTest::mouseClick(list->SpeedButton3, Qt::LeftButton);
        EXPECT_TRUE(workersDone());
    }
    QStringList shownCodes() const
    {
        QStringList codes;
        for (int row = 0; row < list->FDM_Master1.rowCount(); ++row)
            codes << list->FDM_Master1.value(row, QStringLiteral("tablecode")).toString();
        return codes;
    }
    void pickNode(const QString &name)
    {
        const QList<QTreeWidgetItem *> found =
            list->TreeView1->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        // ASSERT leaves just this helper; the calling test goes on, with the previous node still
        // selected.
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        list->TreeView1->setCurrentItem(found.first());
        EXPECT_TRUE(workersDone());
    }
    void tick(const QStringList &codes)
    {
        // Only payees on the loaded page can be ticked, since find() gives -1 for a code that is
        // not there.
        for (const QString &code : codes)
            list->cxGrid1->setRowTicked(list->FDM_Master1.find(QStringLiteral("tablecode"), code), true);
    }

    QPointer<TFrm_AA_CompanyList> list;
};

TEST_F(CompanyListTest, PagesThePayeesInUseAndFiltersByStateAndCategory)
{
    open();
    EXPECT_EQ(list->windowTitle(), QStringLiteral("收款单位目录"));
    // 95 payees in use at 30 a page make 4 pages, the last with 95 - 90 = 5 rows.
    EXPECT_EQ(panels(), QStringLiteral("总记录：95|总页数：4|当前页：1"));
    EXPECT_EQ(list->FDM_Master1.rowCount(), 30);
    EXPECT_FALSE(list->pager->SpBtPrior->isEnabled());
    EXPECT_TRUE(list->pager->SpBtNext->isEnabled());
    QTest::mouseClick(list->pager->SpBtLast, Qt::LeftButton);
    ASSERT_TRUE(workersDone());
    EXPECT_EQ(panels(), QStringLiteral("总记录：95|总页数：4|当前页：4"));
    EXPECT_EQ(list->FDM_Master1.rowCount(), 5);

    QTest::mouseClick(list->RadioButton3, Qt::LeftButton);
    ASSERT_TRUE(workersDone());
    EXPECT_EQ(shownCodes(), (QStringList{"DW0096", "DW0097", "DW0098", "DW0099", "DW0100"}));
    QTest::mouseClick(list->RadioButton2, Qt::LeftButton);
    ASSERT_TRUE(workersDone());

    // 10 payees directly in 材料 and 10 in 钢材 below it make 20.
    pickNode(QStringLiteral("材料"));
    EXPECT_EQ(panels(), QStringLiteral("总记录：20|总页数：1|当前页：1")) << "the node and the categories below it";
    pickNode(QStringLiteral("钢材"));
    EXPECT_EQ(list->FDM_Master1.rowCount(), 10);
    pickNode(QStringLiteral("全部"));
    EXPECT_EQ(list->FDM_Master1.rowCount(), 30);
    list->grab().save(QDir::temp().filePath(QStringLiteral("paylumo_company_list.png")));
}

TEST_F(CompanyListTest, TheCategoryTreeStandsInCodeOrder)
{
    // A category whose code comes first although it was made last (its level code comes last).
    exec(QStringLiteral("insert into aa_companytype(companytypeid,name,parentid,tablecode,levelcode) "
                        "values(5,'其他',-1,'00','03')"));
    open();
    // Without the recursive flag just the top-level items are searched; the loop then reads direct
    // children, so 材料 and 钢材 do not appear in the order.
    const QList<QTreeWidgetItem *> all = list->TreeView1->findItems(QStringLiteral("全部"), Qt::MatchExactly);
    ASSERT_EQ(all.size(), 1);
    QStringList tops;
    for (int i = 0; i < all.first()->childCount(); ++i)
        tops << all.first()->child(i)->text(0);
    EXPECT_EQ(tops, (QStringList{QStringLiteral("其他"), QStringLiteral("供应商"), QStringLiteral("客户")}));
}

TEST_F(CompanyListTest, SearchesByInitialsCodeAndAccountWithTypedWildcardsTakenLiterally)
{
    open();
    search(2, QStringLiteral("bfgc"));
    EXPECT_EQ(shownCodes(), QStringList{QStringLiteral("DW0040")});
    // DW0096 to DW0099 also begin with this text but are stopped, so the list in use ends at
    // DW0095.
    search(1, QStringLiteral("DW009"));
    EXPECT_EQ(shownCodes(), (QStringList{"DW0090", "DW0091", "DW0092", "DW0093", "DW0094", "DW0095"}));
    // The stored account 50%_off contains these very characters, so an escape that mangled them
    // would find nothing.
    search(7, QStringLiteral("50%_"));
    EXPECT_EQ(shownCodes(), QStringList{QStringLiteral("DW0040")});
    search(7, QStringLiteral("6222'"));
    EXPECT_TRUE(shownCodes().isEmpty());
    search(0, QStringLiteral("62220077"));
    EXPECT_EQ(shownCodes(), QStringList{QStringLiteral("DW0077")});
    EXPECT_TRUE(script.texts().isEmpty()) << script.lastText().toStdString();

    // By keys alone: the field chosen, Enter to the search text, Enter searches.
    list->ComboBox1->setFocus();
    // Starting from index 1, Down moves to the search by name, which must also match the initials,
    // since the name 北方钢材 does not contain bfgc.
    list->ComboBox1->setCurrentIndex(1);
    QTest::keyClick(list->ComboBox1, Qt::Key_Down);
    ASSERT_EQ(list->ComboBox1->currentText(), QStringLiteral("按单位名称查询"));
    QTest::keyClick(list->ComboBox1, Qt::Key_Return);
    ASSERT_EQ(list->focusWidget(), list->Edit1);
    list->Edit1->selectAll();
    QTest::keyClicks(list->Edit1, QStringLiteral("bfgc"));
    QTest::keyClick(list->Edit1, Qt::Key_Return);
    ASSERT_TRUE(workersDone());
    EXPECT_EQ(shownCodes(), QStringList{QStringLiteral("DW0040")});
}

TEST_F(CompanyListTest, DeleteOfTwoTickedPayeesListsTheOneASlipNames)
{
    // The slip refers to the payee by its name, 单位3, which is enough to keep DW0003 from being
    // deleted.
    exec(QStringLiteral("insert into ss_sale(saleid,billcode,kh_name) values(1,'FK-1','单位3')"));
    open();
    tick({QStringLiteral("DW0003"), QStringLiteral("DW0005")});
    script.answerYes();
    QString failures;
    ModalWatcher<TFrm_Clt_ShowBillInfo> watcher(
        [&failures](TFrm_Clt_ShowBillInfo *info) { failures = info->Memo1->toPlainText(); });
    QTest::mouseClick(list->SpBtDelete, Qt::LeftButton);
    ASSERT_TRUE(workersDone());
    // The failure window may come up after the last worker has ended, so its answer is waited for
    // separately.
    ASSERT_TRUE(QTest::qWaitFor([&watcher] { return watcher.answered(); }, kSettleMs));
    EXPECT_TRUE(failures.contains(QStringLiteral("序号3：该收款单位已被单据使用，不能删除！"))) << failures.toStdString();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from aa_company where companyid in (3,5)")).toInt(), 1);
    EXPECT_EQ(list->FDM_Master1.find(QStringLiteral("tablecode"), QStringLiteral("DW0005")), -1);
    EXPECT_GE(list->FDM_Master1.find(QStringLiteral("tablecode"), QStringLiteral("DW0003")), 0);
}

TEST_F(CompanyListTest, BatchChangeOfTheCategoryAndTheStopFlagOfTheTickedPayees)
{
    open();
    list->N20->trigger();
    EXPECT_EQ(script.lastText(), QStringLiteral("请先勾选！"));

    tick({QStringLiteral("DW0011"), QStringLiteral("DW0012")});
    {
        ModalWatcher<TFrm_Clt_TreeList> watcher(
            [](TFrm_Clt_TreeList *chooser) {
                EXPECT_FALSE(chooser->SpBtDelete->isVisible());
                const QList<QTreeWidgetItem *> found = chooser->TreeView1->findItems(
                    QStringLiteral("钢材"), Qt::MatchExactly | Qt::MatchRecursive);
                ASSERT_EQ(found.size(), 1);
                chooser->TreeView1->setCurrentItem(found.first());
                QTest::mouseClick(chooser->SpeedButton1, Qt::LeftButton);
            },
            &ModalWatcher<TFrm_Clt_TreeList>::NoWorkerRuns);
        list->N20->trigger();
        ASSERT_TRUE(watcher.answered());
    }
    ASSERT_TRUE(workersDone());
    EXPECT_EQ(scalar(QStringLiteral("select group_concat(companytypeid) from aa_company where companyid in (11,12)"))
                  .toString(),
              QStringLiteral("3,3"));
    // The row number is used again after the second batch change, which relies on that change
    // updating the rows in place. The ticks must survive the first change too, as they are not set
    // again.
    const int row = list->FDM_Master1.find(QStringLiteral("tablecode"), QStringLiteral("DW0011"));
    EXPECT_EQ(list->FDM_Master1.value(row, QStringLiteral("by_companytype")).toString(), QStringLiteral("钢材"));

    {
        ModalWatcher<TFrm_AA_PatchEdit1> watcher([](TFrm_AA_PatchEdit1 *chooser) {
            EXPECT_EQ(chooser->BoxGoodsFlag->currentText(), QStringLiteral("停用")) << "preselected";
            QTest::mouseClick(chooser->BitBtn2, Qt::LeftButton);
        });
        list->N2->trigger();
        ASSERT_TRUE(watcher.answered());
    }
    ASSERT_TRUE(workersDone());
    EXPECT_EQ(scalar(QStringLiteral("select group_concat(useflag) from aa_company where companyid in (11,12)")).toString(),
              QStringLiteral("1,1"));
    EXPECT_EQ(list->FDM_Master1.value(row, QStringLiteral("useflag")).toInt(), 1);
}

TEST_F(CompanyListTest, AddTakesTheSelectedCategoryAndAppendsTheSavedPayee)
{
    open();
    pickNode(QStringLiteral("客户"));
    // 客户 has 10 payees, so the new one is expected at index 10, after the rows already shown.
    const int before = list->FDM_Master1.rowCount();
    ModalWatcher<TFrm_AA_CompanyEdit1> watcher(
        [](TFrm_AA_CompanyEdit1 *editor) {
            EXPECT_EQ(editor->Box_Goodstype->text(), QStringLiteral("客户"));
            editor->Edit1->setText(QStringLiteral("新客户"));
            QTest::mouseClick(editor->BitBtn2, Qt::LeftButton);
            // The save is waited for here, inside the handler, while the click below is still
            // blocked in the modal editor.
            EXPECT_TRUE(workersDone());
        },
        &ModalWatcher<TFrm_AA_CompanyEdit1>::NoWorkerRuns);
    QTest::mouseClick(list->SpBtAdd, Qt::LeftButton);
    ASSERT_TRUE(watcher.answered());
    ASSERT_EQ(list->FDM_Master1.rowCount(), before + 1);
    EXPECT_EQ(list->FDM_Master1.value(before, QStringLiteral("name")).toString(), QStringLiteral("新客户"));
    // The code comes after DW0100 although that payee is stopped and so not in the list.
    EXPECT_EQ(list->FDM_Master1.value(before, QStringLiteral("tablecode")).toString(), QStringLiteral("DW0101"));
    EXPECT_EQ(scalar(QStringLiteral("select companytypeid from aa_company where name='新客户'")).toInt(), 4);
}

} // namespace
