/*
 * Tests the dictionary window, where one list and one editor serve several small tables, here
 * units and payment ways. The fixture seeds both tables; open() picks the table by its place in
 * the tree, and add() drives the modal editor that the list's button opens. The tests follow the
 * default mark, held by one entry per table, through adds and edits, then cover a refused delete
 * and adding a unit from a lookup. Results are read from the database as well as the list.
 */
#include "DictionaryFixture.h"

#include "basedata/AA_BaseEdit1.h"
#include "basedata/AA_BaseList.h"
#include "core/lookup/AA_OneQuery.h"
#include "core/shell/MainLoader.h"
#include "platform/grid/DataGrid.h"
#include "platform/ui/PopupEdit.h"
#include "tests/support/WaitTimes.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

class DictionaryTest : public DictionaryFixture
{
protected:
    DictionaryTest()
    {
        // 个 holds the default mark and 箱 is stopped; the key counter stands at 3, so the next unit
        // gets id 4.
        seed(QStringLiteral("aa_unit"), QStringLiteral("unitid,name,namecode,defaultflag,useflag"),
             {QStringLiteral("1,'个','G',1,0"), QStringLiteral("2,'箱','X',0,1"), QStringLiteral("3,'件','J',0,0")}, 3);
        seed(QStringLiteral("aa_chargetype"), QStringLiteral("chargetypeid,name,namecode,defaultflag,useflag"),
             {QStringLiteral("1,'现金','XJ',1,0"), QStringLiteral("2,'支票','ZP',0,0")}, 2);
    }

    void open(TFrm_AA_BaseList &list, int kind)
    {
        list.show();
        ASSERT_TRUE(workersDone());
        // The wait above lets the window's opening load end before the tree is used. Setting the
        // current item in code sends no click, so TreeView1Click is called by hand to load the
        // chosen table.
        list.TreeView1->setCurrentItem(list.TreeView1->topLevelItem(kind));
        list.TreeView1Click();
        ASSERT_TRUE(workersDone());
    }
    static QStringList names(const db::MemTable &rows)
    {
        QStringList names;
        for (int row = 0; row < rows.rowCount(); ++row)
            names << rows.value(row, QStringLiteral("name")).toString();
        return names;
    }
    // Adds an entry through the list's "新增" with "保存退出"; returns the editor's caption.
    QString add(TFrm_AA_BaseList &list, const QString &name, bool isDefault)
    {
        // Filled in by the handler while the click below is blocked in the modal editor; it stays
        // empty if no editor opens.
        QString caption;
        const ModalWatcher<TFrm_AA_BaseEdit1> answer(
            [&](TFrm_AA_BaseEdit1 *editor) {
                caption = editor->windowTitle() + u'|' + editor->Label4->text();
                TypeText(editor->Edit1, name);
                editor->CheckBox2->setChecked(isDefault);
                QTest::mouseClick(editor->BitBtn2, Qt::LeftButton);
                ASSERT_TRUE(workersDone());
            },
            &ModalWatcher<TFrm_AA_BaseEdit1>::NoWorkerRuns);
        QTest::mouseClick(list.SpBtAdd, Qt::LeftButton);
        return caption;
    }
};

} // namespace

TEST_F(DictionaryTest, ANewDefaultUnitTakesTheMarkFromTheOldOneAndJoinsTheListAtItsEnd)
{
    TFrm_AA_BaseList list;
    open(list, 0);
    // By initials 个 (G) would come first, before 件 (J) and 箱 (X); the default mark puts it last.
    EXPECT_EQ(names(list.FDM_Master1), (QStringList{QStringLiteral("件"), QStringLiteral("箱"), QStringLiteral("个")}))
        << "stopped entries too, the default after the others";

    EXPECT_EQ(add(list, QStringLiteral("  台  "), true), QStringLiteral("单位|单位："));
    EXPECT_TRUE(script.texts().isEmpty()) << script.texts().join(u'|').toStdString();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from aa_unit where name='台' and defaultflag=1 and useflag=0")).toInt(), 1)
        << "the name trimmed";
    // The mark was on 个, so the save has to clear it there as well as set it on 台.
    EXPECT_EQ(scalar(QStringLiteral("select group_concat(name) from aa_unit where defaultflag=1")).toString(),
              QStringLiteral("台"));
    EXPECT_EQ(names(list.FDM_Master1).last(), QStringLiteral("台"));

    // An edit that marks another unit moves the mark again; a blank name or a taken one is refused.
    list.FDM_Master1.setCurrentRow(0);
    // The two refused cases come first, so that 件 is still in row 0 and unchanged for the third.
    // An empty message means that the save must go through without a message box.
    const struct {
        QString name;
        bool isDefault;
        QString message;
    } cases[] = {{QStringLiteral("   "), true, QStringLiteral("单位不能为空，请重新输入！")},
                 {QStringLiteral("个"), true, QStringLiteral("保存失败！该资料已存在！")},
                 {QStringLiteral("件"), true, QString()}};
    for (const auto &c : cases) {
        // Old messages are cleared, or the third case would read the second one's refusal as its
        // own.
        script.clear();
        const ModalWatcher<TFrm_AA_BaseEdit1> answer(
            [&](TFrm_AA_BaseEdit1 *editor) {
                // Each round opens on 件 again, which shows that a refused name did not stick to
                // the row.
                EXPECT_EQ(editor->Edit1->text(), QStringLiteral("件"));
                editor->Edit1->setText(c.name);
                editor->CheckBox2->setChecked(c.isDefault);
                QTest::mouseClick(editor->BitBtn2, Qt::LeftButton);
                ASSERT_TRUE(workersDone());
            },
            &ModalWatcher<TFrm_AA_BaseEdit1>::NoWorkerRuns);
        QTest::mouseClick(list.SpBtEdit, Qt::LeftButton);
        EXPECT_EQ(script.lastText(), c.message);
    }
    EXPECT_EQ(scalar(QStringLiteral("select group_concat(name) from aa_unit where defaultflag=1")).toString(),
              QStringLiteral("件"));
    EXPECT_EQ(list.FDM_Master1.value(0, QStringLiteral("defaultflag")).toInt(), 1);
}

TEST_F(DictionaryTest, ANewDefaultPaymentWayOpensTheNextSlipOnceTheDictionaryCloses)
{
    {
        // The block ends the list's life, so the defaults are loaded after the dictionary has been
        // closed and destroyed.
        TFrm_AA_BaseList list;
        open(list, 2);
        EXPECT_EQ(add(list, QStringLiteral("转账"), true), QStringLiteral("方式|方式："));
        list.close();
    }
    LoadDefaultBillValues();
    EXPECT_EQ(CurrentBillDefaults().DefaultPayMethod, QStringLiteral("转账"));
    EXPECT_EQ(scalar(QStringLiteral("select defaultflag from aa_chargetype where name='现金'")).toInt(), 0);
}

TEST_F(DictionaryTest, AUnitStillNamedByAnItemIsNotDeletedAndTheFailureListSaysSo)
{
    // The item names its unit by text, 个, not by unitid.
    exec(QStringLiteral("insert into aa_goods(goodsid,tablecode,name,unit_name,price,useflag) values(1,'XM0001','螺丝','个',2,0)"));
    TFrm_AA_BaseList list;
    open(list, 0);
    // Ticks 箱 and 个 and leaves 件 out: 箱 can go, 个 is in use, and 件 shows that an unticked row is
    // kept.
    for (int row = 0; row < list.FDM_Master1.rowCount(); ++row)
        list.cxGrid1->setRowTicked(row, list.FDM_Master1.value(row, QStringLiteral("name")) != QStringLiteral("件"));
    FailureList failures;
    script.answerYes();
    QTest::mouseClick(list.SpBtDelete, Qt::LeftButton);
    ASSERT_TRUE(workersDone());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !failures.lines.isEmpty(); }, kSettleMs));
    // 个 is the default and so stands third, hence number 3.
    EXPECT_EQ(failures.lines, QStringList{QStringLiteral("序号3：删除失败！该资料已被使用！")});
    EXPECT_EQ(scalar(QStringLiteral("select group_concat(name) from (select name from aa_unit order by unitid)")).toString(),
              QStringLiteral("个,件"));
    EXPECT_EQ(names(list.FDM_Master1), (QStringList{QStringLiteral("件"), QStringLiteral("个")}));
}

TEST_F(DictionaryTest, TheUnitLookupsNewOpensTheEntryEditorWithTheTypedName)
{
    QWidget host;
    auto *panel = new QWidget(&host);
    panel->setLayout(new QVBoxLayout);
    auto *frame = new TFrm_AA_OneQuery(panel);
    panel->layout()->addWidget(frame);
    auto *box = new PopupEdit(&host);
    host.show();
    SetupOneQuery(frame, 0, nullptr, nullptr, QString(), panel, box, QStringLiteral("aa_unit"), QStringLiteral("unitid"),
                  QStringLiteral("*"), QStringLiteral("unitid"), QString());
    ASSERT_TRUE(workersDone());
    TypeText(frame->Edit1, QStringLiteral("桶"));
    ASSERT_TRUE(workersDone());

    QString shown;
    const ModalWatcher<TFrm_AA_BaseEdit1> answer(
        [&](TFrm_AA_BaseEdit1 *editor) {
            // The handler types nothing, so the name saved is the one carried over from the
            // lookup.
            shown = editor->windowTitle() + u'|' + editor->Edit1->text();
            QTest::mouseClick(editor->BitBtn2, Qt::LeftButton);
            ASSERT_TRUE(workersDone());
        },
        &ModalWatcher<TFrm_AA_BaseEdit1>::NoWorkerRuns);
    QTest::mouseClick(frame->SpBtAdd, Qt::LeftButton);
    EXPECT_EQ(shown, QStringLiteral("单位|桶"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from aa_unit where name='桶' and unitid=4")).toInt(), 1);
}
