/*
 * Lists the stored lines of the payment template chosen in a tree. Showing the window loads the
 * names on a worker, FillTemplateTree makes the first one current, and ListCondition turns the
 * current node into the filter of the list. A later change of node resets and reloads the list.
 * EditTemplateLines passes the node's id and name to the line editor and reloads after a save. The
 * tree's current node is thus the one place that holds the choice.
 */
#include "basedata/AA_ChargeModalList.h"

#include "basedata/AA_ChargeModalEdit1.h"
#include "core/data/DataHelpers.h"
#include "core/grid/GridKit.h"
#include "core/shell/FlatButton.h"
#include "core/shell/FormHelpers.h"
#include "core/shell/Rights.h"
#include "platform/grid/DataGrid.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/MessageBoxes.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The line editor uses the same layout name, so columns configured there also apply to this list.
const QString TemplateLinesGrid = QStringLiteral("付款模板明细1");

QString Refusal(const QString &operation)
{
    return RightRefusalText(RefusalPathBaseData, QStringLiteral("付款模板"), operation);
}

} // namespace

TFrm_AA_ChargeModalList::TFrm_AA_ChargeModalList(QWidget *owner)
    : ListDialog(QStringLiteral("付款模板"), TemplateLinesGrid, {}, owner)
{
    UseAllRows();
    // The lines of one template are listed whole: there is nothing to search.
    for (QWidget *search : {static_cast<QWidget *>(ComboBox1), static_cast<QWidget *>(Edit1),
                            static_cast<QWidget *>(SpeedButton3)})
        search->hide();
    // The lines are changed in the editor dialog, so this grid offers no boxes for marking rows.
    cxGrid1->setCheckBoxesVisible(false);
    cxGrid1->setFooterVisible(true);
    cxGrid1->setCellPaintHook(HighlightNumericCell);
    // The menu of the lines: "刷新" and "导出数据"; their columns are set up in the line editor.
    for (QAction *action : AutoResfreshPop1->actions())
        if (action->text() == u"表格列配置")
            action->setVisible(false);

    PageControl1 = new QTabWidget(this);
    PageControl1->setMaximumWidth(220);
    auto *page = new QWidget(PageControl1);
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    TemplateTree = new QTreeWidget(page);
    TemplateTree->setObjectName(QStringLiteral("TreeView1"));
    TemplateTree->setHeaderHidden(true);
    TemplateTree->setToolTip(QStringLiteral("单击右键更多操作......"));
    AID_Tree = new ActivityIndicator(page);
    AID_Tree->hide();
    pageLayout->addWidget(AID_Tree, 0, Qt::AlignHCenter);
    pageLayout->addWidget(TemplateTree, 1);
    PageControl1->addTab(page, QStringLiteral("模板名称"));
    Body->insertWidget(0, PageControl1);

    auto *treePop = new QMenu(this);
    treePop->setObjectName(QStringLiteral("PopupMenu1"));
    treePop->addAction(QStringLiteral("刷新"), this, &TFrm_AA_ChargeModalList::LoadTemplateNames);
    treePop->addSeparator();
    treePop->addAction(QStringLiteral("展开"), TemplateTree, &QTreeWidget::expandAll);
    treePop->addAction(QStringLiteral("收拢"), TemplateTree, &QTreeWidget::collapseAll);
    TemplateTree->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position arrives in coordinates of the tree's viewport, so it is mapped from there and
    // not from the tree itself. With treePop as context object the connection ends when the menu
    // is destroyed.
    connect(TemplateTree, &QWidget::customContextMenuRequested, treePop, [this, treePop](const QPoint &position) {
        treePop->popup(TemplateTree->viewport()->mapToGlobal(position));
    });
    // Moving to another node by mouse or keyboard reloads the lines. FillTemplateTree silences
    // this signal while it rebuilds the tree.
    connect(TemplateTree, &QTreeWidget::currentItemChanged, this, &ListPanel::ResetAndReload);

    Label1 = new QLabel(QStringLiteral("    说明：\r\n    1、基础数据->系统字典中新增付款模板名称；\r\n    2、编辑模板明细。"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    SpBtEditLines = FlatButton(QStringLiteral("编辑模板明细"), this);
    SpBtClose = FlatButton(QStringLiteral("退出"), this);
    ToolBar->insertWidget(0, Label1);
    ToolBar->addWidget(SpBtEditLines);
    ToolBar->addWidget(SpBtClose);
    connect(SpBtEditLines, &QPushButton::clicked, this, &TFrm_AA_ChargeModalList::EditTemplateLines);
    connect(SpBtClose, &QPushButton::clicked, this, &QWidget::close);

    OnFormShow(this, [this] { LoadTemplateNames(); });
}

ListQuery TFrm_AA_ChargeModalList::Query() const
{
    // The alias "a" has to stay, because ListCondition names the column as a.chargemodalid.
    return {.from = QStringLiteral("aa_chargemodaldetail a"),
            .fields = QStringLiteral("*"),
            .order = QStringLiteral("tablecode asc"),
            .keyField = QStringLiteral("chargemodaldetailid")};
}

QString TFrm_AA_ChargeModalList::ListCondition() const
{
    const QTreeWidgetItem *node = TemplateTree->currentItem();
    // Template 12 gives "1=1 and a.chargemodalid=12". Without a current node the id is 0, which
    // still makes a valid statement. The id passes through toLongLong, so nothing but a number can
    // enter the SQL text.
    return QStringLiteral("1=1 and a.chargemodalid=") + QString::number(node ? node->data(0, Qt::UserRole).toLongLong() : 0);
}

GridBuildOptions TFrm_AA_ChargeModalList::ColumnOptions() const
{
    GridBuildOptions options;
    options.customizeColumn = [](grid::GridColumn &column, const db::MemTable &gridCfg) {
        // Columns with d_colproperties 7 take their display format from the grid configuration;
        // for the others this hook changes nothing.
        if (gridCfg.fieldValue(QStringLiteral("d_colproperties")).toInt() == 7)
            column.displayFormat = ColumnDisplayFormat(gridCfg);
    };
    return options;
}

bool TFrm_AA_ChargeModalList::MayExport()
{
    return CheckRight(QStringLiteral("0102106"), Refusal(QStringLiteral("导出")));
}

void TFrm_AA_ChargeModalList::LoadTemplateNames()
{
    JobOptions options{{}, QStringLiteral("T_31111")};
    // The progress shows above the tree, apart from the list of lines, which loads in a job of its
    // own.
    options.indicator = AID_Tree;
    RunJob(
        this, options,
        [] {
            db::MemTable names;
            // Names stopped in the dictionary have a useflag other than 0 and are left out, so
            // their lines cannot be chosen here.
            LoadTableData(names, 0, QStringLiteral("aa_chargemodal"), QStringLiteral("chargemodalid,name"),
                          QStringLiteral("defaultflag asc,name asc"), 1, QStringLiteral("useflag=0"));
            return names;
        },
        [this](const db::MemTable &names) { FillTemplateTree(names); });
}

void TFrm_AA_ChargeModalList::FillTemplateTree(const db::MemTable &names)
{
    {
        // Clearing the tree and choosing its first node would both report a changed current item,
        // and each report would start a reload. The blocker holds them back until the block ends;
        // the single call after it then loads the lines once, for the final choice.
        const QSignalBlocker quiet(TemplateTree);
        TemplateTree->clear();
        for (int row = 0; row < names.rowCount(); ++row) {
            auto *node = new QTreeWidgetItem(TemplateTree, {names.value(row, QStringLiteral("name")).toString()});
            node->setData(0, Qt::UserRole, names.value(row, QStringLiteral("chargemodalid")));
        }
        TemplateTree->expandAll();
        // topLevelItem(0) is null for an empty tree, which leaves no current node; ListCondition
        // then falls back to id 0.
        TemplateTree->setCurrentItem(TemplateTree->topLevelItem(0));
    }
    // The first template is the chosen one (none: an empty list).
    ResetAndReload();
}

void TFrm_AA_ChargeModalList::EditTemplateLines()
{
    // The right is checked before the tree, so an operator without it gets the refusal and not
    // advice on adding or choosing a template.
    if (!CheckRight(QStringLiteral("0102103"), Refusal(QStringLiteral("新增"))))
        return;
    // An empty tree and a tree without a chosen node get different messages, since the first is
    // solved in the dictionary and the second by a click.
    if (TemplateTree->topLevelItemCount() == 0) {
        ShowInfoBox(QStringLiteral("请先在基础数据->系统字典中新增付款模板名称！"));
        return;
    }
    const QTreeWidgetItem *node = TemplateTree->currentItem();
    if (!node) {
        ShowInfoBox(QStringLiteral("请先选择模板名称！"));
        return;
    }
    TFrm_AA_ChargeModalEdit1 editor(this);
    // Id and name are copied out of the node before exec(), because the editor loads by them as it
    // is shown. The node is not used after that.
    editor.TemplateId = node->data(0, Qt::UserRole).toLongLong();
    editor.TemplateName = node->text(0);
    editor.exec();
    // Leaving the editor without a save changed nothing stored, so the list is read again after a
    // save alone.
    if (editor.TemplateSavedFlag == 1)
        StartPageLoad();
}
