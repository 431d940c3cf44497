/*
 * Drives the payee editor by keys and clicks and checks the outcome in three places: the editor's
 * own widgets, the aa_company table and the caller's table behind a grid. The fixture builds that
 * grid and seeds two categories, open() hands the grid and the starting values over as properties,
 * and click() waits for background work before the test reads on. The tests take a new payee with
 * a category chosen from the popup, repeated saves with refused input between them, and an edit of
 * a stored payee.
 */
#include "BaseDataFixture.h"

#include "basedata/AA_CompanyEdit1.h"
#include "basedata/CategoryPopup.h"
#include "platform/grid/DataGrid.h"
#include "platform/ui/PopupEdit.h"
#include "tests/support/ShownLinks.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// The payee editor over a caller's grid whose table has some of the payee's fields and one of its
// own, as the catalog's and the lookup's grids have.
class CompanyEditTest : public BaseDataFixture
{
protected:
    CompanyEditTest()
    {
        // The last field is one the payee lacks, so a save that copies values into this table must
        // leave it null instead of failing.
        for (const char *field : {"companyid", "tablecode", "name", "by_companytype", "bank_no", "callers_own"})
            callerRows.addField(QString::fromUtf8(field));
        caller.setTable(&callerRows);
        exec(QStringLiteral("insert into aa_companytype(companytypeid,name,parentid,tablecode,levelcode) "
                            "values(1,'供应商',-1,'01','01'),(2,'材料供应商',1,'0101','0101')"));
    }

    // Properties are set before show(), and the wait lets the load finish, so callers get an
    // editor whose fields can be read at once. An editFlag of 0 opens a new payee carrying
    // InitialName, 1 loads a stored one. A second call would destroy the editor from the first.
    TFrm_AA_CompanyEdit1 *open(int editFlag, int defaultType = 0, const QString &typeName = QString())
    {
        editor = std::make_unique<TFrm_AA_CompanyEdit1>();
        editor->setProperty("EditFlag", editFlag);
        editor->setProperty("CallerView", QVariant::fromValue<QObject *>(&caller));
        editor->setProperty("InitialName", QStringLiteral("北京'阿尔法'物流"));
        editor->setProperty("DefaultTypeId", defaultType);
        editor->setProperty("DefaultTypeName", typeName);
        editor->show();
        EXPECT_TRUE(workersDone());
        return editor.get();
    }
    void click(QPushButton *button)
    {
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(workersDone());
    }

    // Members are destroyed in reverse order: the editor goes first, then the grid it points at,
    // then the table the grid reads. Reordering them would leave pointers to dead objects.
    db::MemTable callerRows;
    grid::DataGrid caller;
    std::unique_ptr<TFrm_AA_CompanyEdit1> editor;
};

TEST_F(CompanyEditTest, ANewPayeeGetsTheRulesCodeItsInitialsAndCategoryAndReachesTheCallersGrid)
{
    TFrm_AA_CompanyEdit1 *dialog = open(0);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("收款单位资料"));
    EXPECT_EQ(dialog->Edit1->text(), QStringLiteral("北京'阿尔法'物流"));
    EXPECT_TRUE(dialog->Edit1->hasFocus());
    QTest::keyClick(dialog->Edit1, Qt::Key_Return);
    EXPECT_TRUE(dialog->Edit2->hasFocus());
    // Leaving the name with Enter fills in the initials, and the quotes stay where they stood: 北京
    // gives BJ, 阿尔法 AEF and 物流 WL.
    EXPECT_EQ(dialog->Edit2->text(), QStringLiteral("BJ'AEF'WL"));

    dialog->Box_Goodstype->setFocus();
    QTest::keyClick(dialog->Box_Goodstype, Qt::Key_Down);
    ASSERT_TRUE(dialog->Categories->PL_TreeView->isVisible());
    const QList<QTreeWidgetItem *> found =
        dialog->Categories->TreeView1->findItems(QStringLiteral("材料供应商"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1);
    dialog->Categories->Choose(found.first());
    EXPECT_EQ(dialog->Box_Goodstype->text(), QStringLiteral("材料供应商"));
    EXPECT_EQ(dialog->Box_Goodstype->tag(), 2);
    EXPECT_FALSE(dialog->Categories->PL_TreeView->isVisible());
    EXPECT_TRUE(dialog->Edit5->hasFocus()) << "a choice moves on to 联系人";
    dialog->Edit13->setText(QStringLiteral("6222 0000 1111"));

    click(dialog->BitBtn2);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(script.texts().isEmpty()) << script.lastText().toStdString();
    EXPECT_EQ(scalar(QStringLiteral("select tablecode||'|'||name||'|'||namecode||'|'||companytypeid||'|'||bank_no "
                                    "from aa_company"))
                  .toString(),
              QStringLiteral("DW0001|北京'阿尔法'物流|BJ'AEF'WL|2|6222 0000 1111"));
    ASSERT_EQ(callerRows.rowCount(), 1);
    EXPECT_EQ(callerRows.value(0, QStringLiteral("tablecode")).toString(), QStringLiteral("DW0001"));
    EXPECT_EQ(callerRows.value(0, QStringLiteral("by_companytype")).toString(), QStringLiteral("材料供应商"));
    EXPECT_TRUE(callerRows.value(0, QStringLiteral("callers_own")).isNull()) << "a field the payee lacks is skipped";
}

TEST_F(CompanyEditTest, SaveNewTwiceGivesTwoRowsAndATakenCodeIsRefusedKeepingTheInput)
{
    TFrm_AA_CompanyEdit1 *dialog = open(0, 1, QStringLiteral("供应商"));
    EXPECT_EQ(dialog->Box_Goodstype->text(), QStringLiteral("供应商"));
    // BitBtn1 saves and keeps the window open for another payee, while BitBtn2 in the other tests
    // saves and closes.
    click(dialog->BitBtn1);
    EXPECT_TRUE(dialog->Edit1->text().isEmpty()) << "a blank payee for the next one";
    EXPECT_EQ(dialog->Box_Goodstype->tag(), 1) << "with the caller's category";
    dialog->Edit1->setText(QStringLiteral("  "));
    click(dialog->BitBtn1);
    EXPECT_EQ(script.lastText(), QStringLiteral("单位名称不能为空，请重新输入！"));
    dialog->Edit1->setText(QStringLiteral("上海木业"));
    // The first save took DW0001, so the lower-case spelling shows that codes are compared without
    // regard to case.
    dialog->Edit3->setText(QStringLiteral("dw0001"));
    click(dialog->BitBtn1);
    EXPECT_EQ(script.lastText(), QStringLiteral("单位编号重复！"));
    EXPECT_EQ(dialog->Edit1->text(), QStringLiteral("上海木业")) << "the typed values stay";
    dialog->Edit3->setText(QStringLiteral("SH-01"));
    click(dialog->BitBtn1);
    // Four saves, two of them refused: the blank name and the taken code must add no row.
    EXPECT_EQ(callerRows.rowCount(), 2);
    EXPECT_EQ(scalar(QStringLiteral("select group_concat(tablecode||':'||companytypeid) from aa_company")).toString(),
              QStringLiteral("DW0001:1,SH-01:1"));
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(CompanyEditTest, AnEditedPayeeOverwritesTheCallersRow)
{
    exec(QStringLiteral("insert into aa_company(companyid,tablecode,name,namecode,companytypeid,bank_no,useflag,"
                        "updatetime,updateop,remark) values(7,'DW0007','甲公司','JGS',NULL,'111',0,'2024-05-06 10:00:00',"
                        "'张三','官网 www.jia.cn，见附件')"));
    // The caller's row carries just the key and the name, so the operator and time expected in
    // LB_UpdateLog have to come from the database.
    callerRows.append();
    callerRows.setFieldValue(QStringLiteral("companyid"), 7);
    callerRows.setFieldValue(QStringLiteral("name"), QStringLiteral("甲公司"));
    callerRows.post();
    TFrm_AA_CompanyEdit1 *dialog = open(1);
    EXPECT_EQ(dialog->Edit1->text(), QStringLiteral("甲公司"));
    EXPECT_EQ(dialog->Box_Goodstype->tag(), 0) << "NULL reads as no category";
    EXPECT_EQ(dialog->LB_UpdateLog->text(), QStringLiteral("张三最后更新于2024-05-06 10:00:00"));
    EXPECT_EQ(ShownLinks(dialog->Memo1), QStringList{QStringLiteral("www.jia.cn")}) << "the remark's address as a link";
    dialog->grab().save(QDir::temp().filePath(QStringLiteral("paylumo_company_edit.png")));
    dialog->Edit3->clear();
    click(dialog->BitBtn2);
    EXPECT_EQ(script.lastText(), QStringLiteral("单位编号不能为空，请重新输入！"));
    // Its own code goes back in, so the duplicate check must not count the payee being edited.
    dialog->Edit3->setText(QStringLiteral("DW0007"));
    dialog->Edit13->setText(QStringLiteral("999"));
    dialog->CheckBox1->setChecked(true);
    click(dialog->BitBtn2);
    EXPECT_FALSE(dialog->isVisible());
    // Still one row: the save writes over the row with companyid 7 instead of appending one as a
    // new payee does.
    ASSERT_EQ(callerRows.rowCount(), 1);
    EXPECT_EQ(callerRows.value(0, QStringLiteral("bank_no")).toString(), QStringLiteral("999"));
    EXPECT_EQ(scalar(QStringLiteral("select bank_no||'|'||useflag||'|'||updateop from aa_company where companyid=7"))
                  .toString(),
              QStringLiteral("999|1|管理员"));
}

} // namespace
