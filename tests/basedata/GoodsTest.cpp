/*
 * Tests the item catalog as an operator uses it: adding, editing, searching, deleting and batch
 * changes, plus taking an item into a slip line through the lookup. The fixture shows the catalog
 * over one unit and no items; the tests that need items seed them and then reload or search,
 * because the catalog has already loaded once. Adding and editing go through edit(), which answers
 * the modal editor. Results are compared twice, in the catalog's rows in FDM_Master1 and by SQL in
 * the database, so a grid that drifts from the stored data is noticed.
 */
#include "DictionaryFixture.h"

#include "basedata/AA_GoodsEdit1.h"
#include "basedata/AA_GoodsList.h"
#include "basedata/AA_PatchEdit1.h"
#include "basedata/Clt_TreeList.h"
#include "core/grid/FixedColumn.h"
#include "core/kit/Pager.h"
#include "core/lookup/AA_TwoQuery.h"
#include "platform/grid/DataGrid.h"
#include "platform/ui/PopupEdit.h"
#include "tests/support/WaitTimes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QTreeWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

class GoodsTest : public DictionaryFixture
{
protected:
    GoodsTest()
    {
        seed(QStringLiteral("aa_unit"), QStringLiteral("unitid,name,namecode,defaultflag,useflag"),
             {QStringLiteral("1,'个','G',0,0")}, 1);
        // No rows are given: the catalog starts without items, and the first one added can expect
        // the code XM0001.
        seed(QStringLiteral("aa_goods"), QStringLiteral("goodsid,tablecode,name,namecode,unit_name,price,goodstypeid,useflag"),
             {}, 0);
        // The catalog is constructed as a member before this body runs, but shown only now, so
        // that its first load finds the seeded data.
        catalog.show();
        EXPECT_TRUE(workersDone());
    }

    // Opens the item editor through command and saves what fill typed with "保存退出".
    void edit(QToolButton *command, const std::function<void(TFrm_AA_GoodsEdit1 *)> &fill)
    {
        // The watcher has to stand before the click, since the click does not return until the
        // editor has closed. For the same reason the lambda may hold fill by reference.
        const ModalWatcher<TFrm_AA_GoodsEdit1> answer(
            [&](TFrm_AA_GoodsEdit1 *editor) {
                fill(editor);
                QTest::mouseClick(editor->BitBtn2, Qt::LeftButton);
                ASSERT_TRUE(workersDone());
            },
            &ModalWatcher<TFrm_AA_GoodsEdit1>::NoWorkerRuns);
        QTest::mouseClick(command, Qt::LeftButton);
    }

    TFrm_AA_GoodsList catalog;
};

} // namespace

TEST_F(GoodsTest, ANewItemGetsCodeXM0001AndFillsASlipLineWithItsPriceThroughTheItemLookup)
{
    edit(catalog.SpBtAdd, [](TFrm_AA_GoodsEdit1 *editor) {
        EXPECT_TRUE(editor->Edit3->text().isEmpty());
        TypeText(editor->Edit1, QStringLiteral("螺丝钉"));
        // The name code is written in capitals here and searched for as "lsd" further down, so the
        // lookup is also shown to ignore case.
        editor->Edit2->setText(QStringLiteral("LSD"));
        editor->Box_Unit->setText(QStringLiteral("个"));
        // Emptied first, so that the typed figure is the whole content of the price box.
        editor->Edit10->clear();
        TypeText(editor->Edit10, QStringLiteral("12.5"));
        // The list counts from 0, so index 5 is the sixth user field, stored in suserdef6.
        editor->UserFields[5]->setText(QStringLiteral("六"));
    });
    EXPECT_TRUE(script.texts().isEmpty()) << script.texts().join(u'|').toStdString();
    // %g prints the price without trailing zeros, 12.5, and goodstypeid is 0 because no category
    // was chosen.
    EXPECT_EQ(scalar(QStringLiteral("select printf('%s/%s/%g/%d/%s',tablecode,unit_name,price,"
                                    "goodstypeid,suserdef6) from aa_goods where name='螺丝钉'")).toString(),
              QStringLiteral("XM0001/个/12.5/0/六"));
    ASSERT_EQ(catalog.FDM_Master1.rowCount(), 1);
    EXPECT_EQ(catalog.FDM_Master1.value(0, QStringLiteral("tablecode")).toString(), QStringLiteral("XM0001"));

    // A small stand for a slip: a panel holding the lookup, and an editable grid over an empty
    // table of lines.
    QWidget host;
    auto *panel = new QWidget(&host);
    panel->setLayout(new QVBoxLayout);
    auto *frame = new TFrm_AA_TwoQuery(panel);
    panel->layout()->addWidget(frame);
    db::MemTable lines;
    // The lookup's values reach the line by field name, so tablecode, name, unit_name and price
    // are spelled as in aa_goods.
    for (const char *field : {"tablecode", "name", "unit_name", "qty", "price"})
        lines.addField(QString::fromLatin1(field));
    // A local object with a parent: it is declared after host and so destroyed first, which takes
    // it off host's list of children before host deletes those.
    grid::DataGrid grid(&host);
    grid.setTable(&lines);
    grid.setEditable(true);
    QList<grid::GridColumn> columns;
    for (int i = 0; i < lines.fieldCount(); ++i)
        columns << FixedColumn(lines.fieldName(i), QString(), 80);
    grid.setColumns(columns);
    host.show();
    SetupTwoQuery(frame, 1, &lines, &grid, QStringLiteral("tablecode"), panel, nullptr, nullptr, nullptr, nullptr,
                  nullptr, QStringLiteral("aa_goods"), QStringLiteral("goodsid"), QStringLiteral("*"),
                  QStringLiteral("goodsid"), QString());
    ASSERT_TRUE(workersDone());
    TypeText(frame->Edit1, QStringLiteral("lsd"));
    ASSERT_TRUE(workersDone());
    QTest::keyClick(frame->Edit1, Qt::Key_Return);
    // The table of lines started empty, so this row was added by the lookup when Enter took the
    // item.
    ASSERT_EQ(lines.rowCount(), 1);
    EXPECT_EQ(lines.value(0, QStringLiteral("tablecode")).toString(), QStringLiteral("XM0001"));
    EXPECT_EQ(lines.value(0, QStringLiteral("unit_name")).toString(), QStringLiteral("个"));
    EXPECT_EQ(lines.value(0, QStringLiteral("price")).toDouble(), 12.5);
    // The grid lets go of the lines before both leave scope.
    grid.setTable(nullptr);
}

TEST_F(GoodsTest, AnEditedItemIsCheckedBeforeItIsSaved)
{
    // The second item is there to own the code XM0002, which one of the cases tries to take.
    seed(QStringLiteral("aa_goods"), QStringLiteral("goodsid,tablecode,name,namecode,unit_name,price,goodstypeid,useflag"),
         {QStringLiteral("1,'XM0001','螺丝','LS','个',2,0,0"), QStringLiteral("2,'XM0002','螺母','LM','个',1,0,0")}, 2);
    catalog.ResetAndReload();
    ASSERT_TRUE(workersDone());
    // The order matters. The first two cases are refused and must leave XM0001/2 stored, so each
    // starts from the same record; the accepted one comes last, and the check after the loop
    // expects its code. An empty message means that nothing was shown.
    const struct {
        const char *code;
        const char *price;
        const char *message;
        const char *stored;
    } cases[] = {
        {"", "3", "项目编号不能为空，请重新输入！", "XM0001/2"},
        {"XM0002", "3", "保存失败！该资料已存在！", "XM0001/2"},
        {"XM0009", "-5", "", "XM0009/0"},  // no negative amounts: the price becomes 0 without a word
    };
    for (const auto &c : cases) {
        // Without this, the message of the case before would still be the last text, and the
        // accepted case, which expects none, would fail.
        script.clear();
        // The row is found by its key, so the test does not depend on where a save or reload puts
        // it.
        catalog.FDM_Master1.setCurrentRow(catalog.FDM_Master1.find(QStringLiteral("goodsid"), 1));
        edit(catalog.SpBtEdit, [&](TFrm_AA_GoodsEdit1 *editor) {
            EXPECT_EQ(editor->Edit1->text(), QStringLiteral("螺丝"));
            editor->Edit3->setText(QString::fromUtf8(c.code));
            editor->Edit10->clear();
            TypeText(editor->Edit10, QString::fromUtf8(c.price));
        });
        EXPECT_EQ(script.lastText(), QString::fromUtf8(c.message)) << c.code;
        EXPECT_EQ(scalar(QStringLiteral("select printf('%s/%g',tablecode,price) from aa_goods where goodsid=1")).toString(),
                  QString::fromUtf8(c.stored))
            << c.code;
    }
    // The grid must show the new code without a reload, since the loop never asks for one.
    EXPECT_EQ(catalog.FDM_Master1.value(catalog.FDM_Master1.find(QStringLiteral("goodsid"), 1), QStringLiteral("tablecode"))
                  .toString(),
              QStringLiteral("XM0009"));
}

TEST_F(GoodsTest, TheCatalogSearchesByUnitAndDeletesAnItemThatOldSlipsNamed)
{
    // The unit 个 fits items 1 and 3, but item 3 has useflag 1 and is out of use. The search by
    // unit therefore leaves 螺丝 alone.
    seed(QStringLiteral("aa_goods"), QStringLiteral("goodsid,tablecode,name,namecode,unit_name,price,goodstypeid,useflag"),
         {QStringLiteral("1,'XM0001','螺丝','LS','个',2,0,0"), QStringLiteral("2,'XM0002','木板','MB','张',1,0,0"),
          QStringLiteral("3,'XM0003','垫片','DP','个',1,0,1")},
         3);
    // The slip line keeps its own copy of the item's name, which is why it must still read 螺丝
    // after the item is gone.
    exec(QStringLiteral("insert into ss_saledetail(saledetailid,saleid,tablecode,name) values(1,1,'XM0001','螺丝')"));
    catalog.ComboBox1->setCurrentIndex(4);  // 按单位查询
    catalog.Edit1->setText(QStringLiteral("个"));
    catalog.RunSearch();
    ASSERT_TRUE(workersDone());
    ASSERT_EQ(catalog.FDM_Master1.rowCount(), 1) << "in use only";
    EXPECT_EQ(catalog.FDM_Master1.value(0, QStringLiteral("name")).toString(), QStringLiteral("螺丝"));

    catalog.cxGrid1->setRowTicked(0, true);
    // The answer is laid ready before the click, because the question comes up while the click is
    // being handled.
    script.answerYes();
    QTest::mouseClick(catalog.SpBtDelete, Qt::LeftButton);
    ASSERT_TRUE(workersDone());
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("是否确定删除？")});
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from aa_goods where goodsid=1")).toInt(), 0);
    EXPECT_EQ(scalar(QStringLiteral("select name from ss_saledetail where saledetailid=1")).toString(), QStringLiteral("螺丝"));
    EXPECT_TRUE(catalog.FDM_Master1.isEmpty());
}

// "总记录" follows what the operator adds and deletes, also when some of the ticked rows stay.
TEST_F(GoodsTest, TheTotalFollowsTheItemsAddedAndDeleted)
{
    seed(QStringLiteral("aa_goods"), QStringLiteral("goodsid,tablecode,name,namecode,unit_name,price,goodstypeid,useflag"),
         {QStringLiteral("1,'XM0001','螺丝','LS','个',2,0,0"), QStringLiteral("2,'XM0002','木板','MB','张',1,0,0"),
          QStringLiteral("3,'XM0003','垫片','DP','个',1,0,0")},
         3);
    // The trigger makes SQLite refuse to delete item 2, so one of the ticked rows fails while the
    // others can go.
    exec(QStringLiteral("create trigger keep_two before delete on aa_goods when old.goodsid=2 "
                        "begin select raise(abort,'item in use'); end"));
    // F5 in the grid reloads the catalog, which was loaded before these items were seeded.
    QTest::keyClick(catalog.cxGrid1->view(), Qt::Key_F5);
    ASSERT_TRUE(workersDone());
    const QLabel *total = catalog.pager->StatusPanels[0];
    EXPECT_EQ(total->text(), QStringLiteral("总记录：3"));

    edit(catalog.SpBtAdd, [](TFrm_AA_GoodsEdit1 *editor) { TypeText(editor->Edit1, QStringLiteral("铆钉")); });
    EXPECT_EQ(total->text(), QStringLiteral("总记录：4"));

    // The three seeded items are ticked; the one just added comes after them and stays unticked.
    for (int row : {0, 1, 2})
        catalog.cxGrid1->setRowTicked(row, true);
    // Created before the click, so that it is already waiting when the list of failures opens.
    FailureList failures;
    script.answerYes();
    QTest::mouseClick(catalog.SpBtDelete, Qt::LeftButton);
    ASSERT_TRUE(workersDone());
    ASSERT_TRUE(QTest::qWaitFor([&failures] { return failures.watcher.answered(); }, kSettleMs));
    // 木板 stands in the second row, hence number 2 in the message. Of four items, 1 and 3 are
    // deleted, which leaves two: the refused one and the new one.
    EXPECT_EQ(failures.lines, QStringList{QStringLiteral("序号2：删除失败！")});
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from aa_goods")).toInt(), 2);
    EXPECT_EQ(catalog.FDM_Master1.rowCount(), 2);
    EXPECT_EQ(total->text(), QStringLiteral("总记录：2"));
}

TEST_F(GoodsTest, BatchChangeSetsTheCategoryUnitAndStopFlagOfTheTickedItemsOnly)
{
    // 五金 lies below 材料, so choosing it later also takes a search through the deeper levels of the
    // tree.
    exec(QStringLiteral("insert into aa_goodstype(goodstypeid,name,parentid,tablecode,levelcode) values"
                        "(1,'材料',-1,'01','01'),(2,'五金',1,'0101','0101')"));
    // The doubled quote is SQL's way of writing one, so the stored name is O'箱. 旧件 has useflag 1
    // and must not be offered.
    seed(QStringLiteral("aa_unit"), QStringLiteral("unitid,name,namecode,defaultflag,useflag"),
         {QStringLiteral("1,'个','G',0,0"), QStringLiteral("2,'O''箱','OX',0,0"), QStringLiteral("3,'旧件','JJ',0,1")}, 3);
    seed(QStringLiteral("aa_goods"), QStringLiteral("goodsid,tablecode,name,namecode,unit_name,price,goodstypeid,useflag"),
         {QStringLiteral("1,'XM0001','螺丝','LS','个',2,1,0"), QStringLiteral("2,'XM0002','木板','MB','张',1,1,0"),
          QStringLiteral("3,'XM0003','垫片','DP','个',1,1,0")},
         3);
    catalog.ResetAndReload();
    ASSERT_TRUE(workersDone());
    ASSERT_EQ(catalog.FDM_Master1.rowCount(), 3);
    const QList<QAction *> batchCommands = catalog.N2->actions();
    EXPECT_EQ(batchCommands.size(), 5) << "three commands between two separators";

    // Nothing is ticked yet, so the command must answer with a message instead of opening its
    // dialog.
    catalog.N21->trigger();
    EXPECT_EQ(script.lastText(), QStringLiteral("请先勾选！"));
    // These ticks are set once and serve the three batch changes below. XM0002 lies between the
    // two ticked items and stays unticked, so every check can show that it kept its old value.
    for (const char *code : {"XM0001", "XM0003"})
        catalog.cxGrid1->setRowTicked(catalog.FDM_Master1.find(QStringLiteral("tablecode"), QString::fromLatin1(code)),
                                      true);

    {
        ModalWatcher<TFrm_Clt_TreeList> watcher(
            [](TFrm_Clt_TreeList *chooser) {
                EXPECT_EQ(chooser->windowTitle(), QStringLiteral("付款项目分类"));
                const QList<QTreeWidgetItem *> found =
                    chooser->TreeView1->findItems(QStringLiteral("五金"), Qt::MatchExactly | Qt::MatchRecursive);
                ASSERT_EQ(found.size(), 1);
                chooser->TreeView1->setCurrentItem(found.first());
                QTest::mouseClick(chooser->SpeedButton1, Qt::LeftButton);
            },
            &ModalWatcher<TFrm_Clt_TreeList>::NoWorkerRuns);
        catalog.N20->trigger();
        ASSERT_TRUE(watcher.answered());
    }
    ASSERT_TRUE(workersDone());
    // The inner select puts the items in key order before group_concat joins them: items 1 and 3
    // moved to category 2, item 2 stayed in 1.
    EXPECT_EQ(scalar(QStringLiteral("select group_concat(goodstypeid) from (select goodstypeid from aa_goods order by goodsid)"))
                  .toString(),
              QStringLiteral("2,1,2"));
    // This row number is used again after the later changes, so it relies on the rows keeping
    // their places.
    const int first = catalog.FDM_Master1.find(QStringLiteral("tablecode"), QStringLiteral("XM0001"));
    // The database stores the category's id, while the grid shows its name in by_goodstype, so
    // both must follow the change.
    EXPECT_EQ(catalog.FDM_Master1.value(first, QStringLiteral("by_goodstype")).toString(), QStringLiteral("五金"));

    // Units in use only, the empty entry first; a quote in the name is stored as written.
    {
        ModalWatcher<TFrm_AA_PatchEdit1> watcher(
            [](TFrm_AA_PatchEdit1 *chooser) {
                EXPECT_EQ(chooser->Label4->text(), QStringLiteral("更新项目单位为："));
                QStringList entries;
                for (int entry = 0; entry < chooser->BoxGoodsFlag->count(); ++entry)
                    entries << chooser->BoxGoodsFlag->itemText(entry);
                EXPECT_EQ(entries, (QStringList{QString(), QStringLiteral("O'箱"), QStringLiteral("个")}));
                // Index 0 is the empty entry, so index 1 picks O'箱.
                chooser->BoxGoodsFlag->setCurrentIndex(1);
                QTest::mouseClick(chooser->BitBtn2, Qt::LeftButton);
            },
            &ModalWatcher<TFrm_AA_PatchEdit1>::NoWorkerRuns);
        catalog.N9->trigger();
        ASSERT_TRUE(watcher.answered());
    }
    ASSERT_TRUE(workersDone());
    EXPECT_EQ(scalar(QStringLiteral("select group_concat(unit_name,'|') from (select unit_name from aa_goods order by goodsid)"))
                  .toString(),
              QStringLiteral("O'箱|张|O'箱"));
    EXPECT_EQ(catalog.FDM_Master1.value(first, QStringLiteral("unit_name")).toString(), QStringLiteral("O'箱"));

    {
        ModalWatcher<TFrm_AA_PatchEdit1> watcher([](TFrm_AA_PatchEdit1 *chooser) {
            EXPECT_EQ(chooser->Label4->text(), QStringLiteral("更新付款项目停用标志为："));
            EXPECT_EQ(chooser->BoxGoodsFlag->currentText(), QStringLiteral("停用")) << "preselected";
            QTest::mouseClick(chooser->BitBtn2, Qt::LeftButton);
        });
        catalog.N21->trigger();
        ASSERT_TRUE(watcher.answered());
    }
    ASSERT_TRUE(workersDone());
    // 停用 is stored as useflag 1, for the two ticked items alone.
    EXPECT_EQ(scalar(QStringLiteral("select group_concat(useflag) from (select useflag from aa_goods order by goodsid)"))
                  .toString(),
              QStringLiteral("1,0,1"));
    EXPECT_EQ(catalog.FDM_Master1.rowCount(), 3) << "the stopped rows stay until the next load";
    EXPECT_EQ(catalog.FDM_Master1.value(first, QStringLiteral("useflag")).toInt(), 1);
}
