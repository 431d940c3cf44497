/*
 * Shows the payment items as a list with a category tree, a state filter and a search, and offers
 * their batch changes in the grid's menu. The constructor sets up what ListWindow needs, including
 * the callback that leads its record commands to OpenEditor. Query names the source of the rows,
 * and SearchCondition narrows them by the chosen mode. The three batch handlers differ only in the
 * field they change: all take their target from BatchTarget and keep the pending change in Batch.
 */
#include "basedata/AA_GoodsList.h"

#include "basedata/AA_GoodsEdit1.h"
#include "core/grid/GridKit.h"
#include "core/shell/FormHelpers.h"
#include "core/shell/Rights.h"
#include "core/session/Globals.h"
#include "platform/grid/DataGrid.h"

#include <QAction>
#include <QMenu>
#include <QHBoxLayout>

TFrm_AA_GoodsList::TFrm_AA_GoodsList(QWidget *parent)
    : ListWindow(QStringLiteral("付款项目目录"), QStringLiteral("付款项目目录主项"),
                 {QStringLiteral("模糊查询"), QStringLiteral("按项目编号查询"), QStringLiteral("按项目名称查询"),
                  QStringLiteral("按规格查询"), QStringLiteral("按单位查询"), QStringLiteral("按备注查询"),
                  QStringLiteral("显示全部")},
                 parent)
{
    // The tree filters on a.goodstypeid and the state buttons on a.useflag, so ItemListFrom must
    // give the item table the alias a.
    UseCategoryTree({QStringLiteral("aa_goodstype"), QStringLiteral("goodstypeid"), QStringLiteral("a.goodstypeid")});
    TreeView1->setToolTip(QStringLiteral("单击右键刷新类别"));
    cxGrid1->setCellPaintHook(HighlightNumericCell);

    UseRecordCommands({QStringLiteral("0100803"), QStringLiteral("0100804"), QStringLiteral("0100805"),
                       QStringLiteral("0100806"), ModuleRefusal(RefusalPathBaseData, QStringLiteral("付款项目目录")),
                       [this](int editFlag) { OpenEditor(editFlag); }});
    // The state buttons follow the commands.
    ToolBar->insertLayout(3, UseStateFilter({QStringLiteral("全部"), QStringLiteral("正常"), QStringLiteral("停用")},
                                            QStringLiteral("a.useflag")));

    // The three batch changes follow "刷新" in the grid's menu, grouped in one submenu.
    QAction *after = AutoResfreshPop1->actions().value(1);
    N2 = new QMenu(QStringLiteral("批量更新"), this);
    N20 = N2->addAction(QStringLiteral("更新项目类别"));
    N2->addSeparator();
    N9 = N2->addAction(QStringLiteral("更新项目单位"));
    N2->addSeparator();
    N21 = N2->addAction(QStringLiteral("更新项目标志"));
    // The separator goes in first and the submenu second, both before the same action, so the menu
    // reads separator, 批量更新, then the action held in after.
    AutoResfreshPop1->insertSeparator(after);
    AutoResfreshPop1->insertMenu(after, N2);
    connect(N20, &QAction::triggered, this, &TFrm_AA_GoodsList::N20Click);
    connect(N9, &QAction::triggered, this, &TFrm_AA_GoodsList::N9Click);
    connect(N21, &QAction::triggered, this, &TFrm_AA_GoodsList::N21Click);
}

ListQuery TFrm_AA_GoodsList::Query() const
{
    // No deleteRow is given, unlike in the payee list, so that member keeps its default and
    // deletion is described by table and key alone.
    return {.from = ItemListFrom,
            .fields = ItemListFields,
            .order = QStringLiteral("a.goodsid asc"),
            .keyField = QStringLiteral("goodsid"),
            .deleteTable = QStringLiteral("aa_goods"),
            .deleteKey = QStringLiteral("goodsid")};
}

std::optional<QString> TFrm_AA_GoodsList::SearchCondition(int choice) const
{
    // The number is the position in the list of search texts given to the constructor: 按单位查询 is
    // the fifth, arrives as 4 and searches a.unit_name. The last entry, 显示全部, is 6 and reaches the
    // default, which gives no condition. Keep the list and the cases in the same order.
    switch (choice) {
    case 0:
        return AnyContainsSearchText({QStringLiteral("a.tablecode"), QStringLiteral("a.name"), QStringLiteral("a.namecode"),
                                      QStringLiteral("a.goodsmodal"), QStringLiteral("a.unit_name"),
                                      QStringLiteral("a.remark")});
    case 1:
        return ContainsSearchText(QStringLiteral("a.tablecode"));
    case 2:
        return AnyContainsSearchText({QStringLiteral("a.name"), QStringLiteral("a.namecode")});
    case 3:
        return ContainsSearchText(QStringLiteral("a.goodsmodal"));
    case 4:
        return ContainsSearchText(QStringLiteral("a.unit_name"));
    case 5:
        return ContainsSearchText(QStringLiteral("a.remark"));
    default:
        return std::nullopt;
    }
}

void TFrm_AA_GoodsList::resizeEvent(QResizeEvent *event)
{
    // The base class handles the new size first; the minimum is then enforced on each resize, not
    // just once at the start.
    ListWindow::resizeEvent(event);
    EnforceMinFormSize(this);
}

void TFrm_AA_GoodsList::OpenEditor(int editFlag)
{
    TFrm_AA_GoodsEdit1 editor(this);
    // Preparation has to come before exec(), which blocks until the editor is closed and its stack
    // object can go.
    PrepareEditor(editor, editFlag);
    editor.exec();
}

CatalogBatch TFrm_AA_GoodsList::BatchTarget()
{
    // 0100804 is also the second code given to UseRecordCommands, so the batch changes and that
    // command share one right.
    return {this, QStringLiteral("aa_goods"), QStringLiteral("goodsid"), QStringLiteral("0100804"),
            CommandRefusal(QStringLiteral("修改")), &Batch};
}

void TFrm_AA_GoodsList::N20Click()
{
    // goodstypeid appears twice because the key column of the category table and the column in the
    // item table have the same name.
    RunCategoryBatch(BatchTarget(), {QStringLiteral("aa_goodstype"), QStringLiteral("goodstypeid"),
                                     QStringLiteral("付款项目分类"), QStringLiteral("goodstypeid"),
                                     QStringLiteral("by_goodstype")});
}

void TFrm_AA_GoodsList::N9Click()
{
    RunPatchBatch(BatchTarget(), 2, QStringLiteral("unitid"));
}

void TFrm_AA_GoodsList::N21Click()
{
    RunPatchBatch(BatchTarget(), -10, QStringLiteral("useflag"));
}
