/*
 * Lists the slips of ss_sale and, below them, the detail lines of the focused slip, with commands
 * to void, un-void, delete, copy, edit, print and export. The query, search condition and column
 * options given here shape the bill list, while a change of focus leads through FocusedBillChanged
 * to LoadBillLines. m_detailBillId remembers whose lines are wanted, and code that needs the same
 * slip read again has to get past that memory. Commands on several slips start from the ticked
 * rows, those on one slip from the focused row. After a command, changed rows are patched in place
 * by their saleid instead of reloading the page.
 */
#include "slips/SS_SaleQuery1.h"

#include "slips/Clt_FrxExport1.h"
#include "slips/Clt_FrxExport1Run.h"
#include "slips/PrintBill.h"

#include "core/data/BillState.h"
#include "core/data/DataHelpers.h"
#include "core/grid/GridConfig.h"
#include "core/common/TextHelpers.h"
#include "core/grid/DateTree.h"
#include "core/grid/GridKit.h"
#include "core/kit/Pager.h"
#include "core/kit/RowAction.h"
#include "core/kit/RunJob.h"
#include "core/shell/FormHelpers.h"
#include "core/shell/Main.h"
#include "core/shell/ModuleRegistry.h"
#include "core/shell/Rights.h"
#include "core/session/Globals.h"
#include "core/work/Clt_ShowBillInfo.h"
#include "platform/grid/DataGrid.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/sys/Colors.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// LineGridName both loads the line grid's layout and opens its configuration, so a change made by
// the operator comes back under the same key.
const QString MasterGridName = QStringLiteral("单据查询主项");
const QString LineGridName = QStringLiteral("单据查询明细1");
const QString RightModule = QStringLiteral("单据查询");

// An entry's position is the choice number in SearchCondition: "按收款单位查询" is entry 4, and case 4
// searches the payee columns. Inserting or moving an entry means renumbering the cases too. The
// last entry, 17, has no case and falls to the default.
const QStringList SearchModes = {
    QStringLiteral("模糊查询"),       QStringLiteral("按单据编号查询"), QStringLiteral("按开单日期查询"),
    QStringLiteral("按开单人查询"),   QStringLiteral("按收款单位查询"), QStringLiteral("按主管查询"),
    QStringLiteral("按会计查询"),     QStringLiteral("按付款人查询"),   QStringLiteral("按业务员查询"),
    QStringLiteral("按业务部门查询"), QStringLiteral("按付款方式查询"), QStringLiteral("按作废日期查询"),
    QStringLiteral("按作废人查询"),   QStringLiteral("按单据备注查询"), QStringLiteral("按项目编号查询"),
    QStringLiteral("按项目名称查询"), QStringLiteral("按项目规格查询"), QStringLiteral("显示全部"),
};

// Matches slips through their detail lines. With exists, a slip with three matching lines is still
// listed once, where a join would repeat it. The text relies on the alias a of the slip query, and
// the column must carry the prefix x.
QString LineContains(const QString &column)
{
    return QStringLiteral(" exists (select 1 from ss_saledetail x where a.saleid=x.saleid and ") + ContainsSearchText(column)
           + u')';
}

// The select list of a grid: its keys first, then the fields of its columns, each once.
QString SelectList(const QStringList &keys, const grid::DataGrid *grid)
{
    QStringList fields = keys;
    for (int column = 0; column < grid->columnCount(); ++column) {
        const QString field = grid->column(column).field;
        // Columns without a field are skipped. Case is ignored, so the keys saleid and billtype
        // with the columns BillType and billcode give "saleid,billtype,billcode".
        if (!field.isEmpty() && !fields.contains(field, Qt::CaseInsensitive))
            fields.append(field);
    }
    return fields.join(u',');
}

// These three lists run in parallel. Their index is the stateAction of ChangeSelectedBills, which
// also goes to ChangeBillState: 0 voids, 1 un-voids, 2 deletes. An entry moved in one list must
// move in the others.
const QStringList StateNames = {QStringLiteral("作废"), QStringLiteral("反作废"), QStringLiteral("删除")};
const QStringList StateRights = {QStringLiteral("0101208"), QStringLiteral("0101209"), QStringLiteral("0101205")};
const QStringList StateQuestions
    = {QStringLiteral("是否确定作废单据？"), QStringLiteral("是否确定反作废单据？"), QStringLiteral("是否确定删除？")};

// Both grids show no summaries, and their calculator columns (kind 7) show numbers as the currency
// columns do.
GridBuildOptions QueryGridOptions()
{
    GridBuildOptions options;
    options.countRow = -1;
    options.customizeColumn = [](grid::GridColumn &column, const db::MemTable &gridCfg) {
        column.footerSummary = {};
        if (gridCfg.fieldValue(QStringLiteral("d_colproperties")).toInt() == 7) {
            column.decimals = gridCfg.fieldValue(QStringLiteral("d_decimalplaces")).toInt();
            column.displayFormat = ColumnDisplayFormat(gridCfg);
        }
    };
    return options;
}

// Painting of the bill grid: quantities and amounts stand out, zeros are grey, normal states purple.
void DrawBillCell(grid::CellAppearance &cell)
{
    // An empty or non-numeric value converts to 0 and so counts as zero here, just like a real 0.
    const bool zero = cell.text.trimmed() == QStringLiteral("0") || cell.value.toDouble() == 0;
    if (cell.field == QStringLiteral("totalqty") && !zero) {
        cell.textColor = ColorFromBgr(HighlightColor1);
        cell.font.setBold(true);
    } else if (cell.field == QStringLiteral("totalamt") && !zero) {
        cell.textColor = Qt::white;
        cell.font.setBold(true);
        cell.background = ColorFromBgr(HighlightColor3);
    } else if (cell.field == QStringLiteral("billstate") && cell.value.toInt() == 0 && !cell.value.isNull()) {
        // The null test in this condition matters because a null also converts to 0, and a row
        // without a state would otherwise be painted as normal.
        cell.textColor = ColorFromBgr(0x9A35FF);
        cell.font.setBold(true);
    } else if (cell.field == QStringLiteral("totalqty") || cell.field == QStringLiteral("totalamt")) {
        // Non-zero quantities and amounts were taken by the branches above, so what arrives here
        // is zero.
        cell.textColor = ColorFromBgr(0x808080);
    }
}

} // namespace

// The base class has already made cxGrid1, the toolbar, the body layout and the popup menu; the
// constructor rearranges and extends them. Layouts and data wait until the window is shown.
TFrm_SS_SaleQuery1::TFrm_SS_SaleQuery1(QWidget *parent)
    : ListWindow(QStringLiteral("单据查询"), MasterGridName, SearchModes, parent)
{
    setObjectName(QStringLiteral("TFrm_SS_SaleQuery1"));
    cxGrid1->setCellPaintHook([this](grid::CellAppearance &cell) {
        // Painted first, so that the shading of a voided row below replaces the amount's own
        // background.
        DrawBillCell(cell);
        // A voided slip's row is shaded whole, when the view shows the state at all.
        if (cell.row >= 0 && cxGrid1->columnOfField(QStringLiteral("billstate")) >= 0
            && FDM_Master1.value(cell.row, QStringLiteral("billstate")).toInt() == 2)
            cell.background = QApplication::palette().color(QPalette::Button);
    });
    // Neither grid sums anything, so no footer takes room under them.
    cxGrid1->setFooterVisible(false);

    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    FillDateTree(TreeView1, {QStringLiteral("已作废")});
    auto *datePages = new QTabWidget(this);
    datePages->addTab(TreeView1, QStringLiteral("日期范围"));
    datePages->setMaximumWidth(180);
    // Listens for clicks and not for a change of the current item, so the range selected by code
    // when the window shows does not start a reload from here.
    connect(TreeView1, &QTreeWidget::itemClicked, this, [this] { ResetAndReload(); });

    FDM_Detail1.setLogChanges(false);
    cxGrid2 = new grid::DataGrid(this);
    cxGrid2->setObjectName(QStringLiteral("cxGrid2"));
    InitGridView(cxGrid2);
    cxGrid2->setTable(&FDM_Detail1);
    cxGrid2->setCheckBoxesVisible(true);
    cxGrid2->setCellPaintHook(HighlightNumericCell);
    cxGrid2->setFooterVisible(false);
    cxGrid2->setToolTip(QStringLiteral("单击右键更多操作......"));
    AID_Detail1 = new ActivityIndicator(cxGrid2);
    AID_Detail1->hide();
    auto *linePages = new QTabWidget(this);
    linePages->addTab(cxGrid2, QStringLiteral("付款明细"));
    auto *DetailPop1 = new QMenu(this);
    DetailPop1->addAction(QStringLiteral("表格列配置"), this, &TFrm_SS_SaleQuery1::ConfigureLineGrid);
    AttachGridPopupMenu(cxGrid2, DetailPop1);

    // The bill grid and the lines share the right side, one above the other.
    Body->removeWidget(cxGrid1);
    auto *grids = new QSplitter(Qt::Vertical, this);
    grids->addWidget(cxGrid1);
    grids->addWidget(linePages);
    // Height gained by resizing is shared 3 to 2: of 100 extra pixels the bill list gets about 60
    // and the lines about 40.
    grids->setStretchFactor(0, 3);
    grids->setStretchFactor(1, 2);
    Body->addWidget(datePages);
    Body->addWidget(grids, 1);

    // The position is looked up again for each label, because inserting the first one shifts the
    // widgets behind it.
    ToolBar->insertWidget(ToolBar->indexOf(ComboBox1), new QLabel(QStringLiteral("字段名："), this));
    ToolBar->insertWidget(ToolBar->indexOf(Edit1), new QLabel(QStringLiteral("条件："), this));
    auto button = [this](const QString &name, const QString &text) {
        auto *b = new QToolButton(this);
        b->setObjectName(name);
        b->setText(text);
        b->setAutoRaise(true);
        ToolBar->addWidget(b);
        return b;
    };
    SpBtDelete = button(QStringLiteral("SpBtDelete"), QStringLiteral("删除"));
    SpeedButton19 = button(QStringLiteral("SpeedButton19"), QStringLiteral("打印"));
    // The menu stays empty until the print button is clicked, as its styles depend on which slips
    // are ticked at that moment.
    PM_Print = new QMenu(this);
    PM_Print->setObjectName(QStringLiteral("PM_Print"));
    connect(SpeedButton19, &QToolButton::clicked, this, &TFrm_SS_SaleQuery1::ShowPrintStyles);
    SpBtClose = button(QStringLiteral("SpBtClose"), QStringLiteral("退出"));
    connect(SpBtDelete, &QToolButton::clicked, this, [this] { ChangeSelectedBills(2); });
    connect(SpBtClose, &QToolButton::clicked, this, &QWidget::close);

    // The kit's popup gets the query's commands in their places: the state changes after "刷新",
    // the slip commands before "导出数据".
    const QList<QAction *> kitActions = AutoResfreshPop1->actions();
    // The list of actions was copied before anything is inserted, so indexes 2 and 3 keep meaning
    // the kit's own entries. Had the kit no such entry, value() would give null and the new
    // actions would go to the end of the menu.
    QAction *exportAction = kitActions.value(2);
    auto insert = [this](QAction *before, const QString &text, auto slot) {
        auto *action = new QAction(text, AutoResfreshPop1);
        connect(action, &QAction::triggered, this, slot);
        AutoResfreshPop1->insertAction(before, action);
        return action;
    };
    // The separator goes in first and then serves as the anchor for the state commands. The order
    // becomes 作废, 反作废, separator, the three slip commands, separator, export.
    QAction *stateSeparator = AutoResfreshPop1->insertSeparator(exportAction);
    insert(stateSeparator, QStringLiteral("作废"), [this] { ChangeSelectedBills(0); });
    insert(stateSeparator, QStringLiteral("反作废"), [this] { ChangeSelectedBills(1); });
    insert(exportAction, QStringLiteral("复制单据"), &TFrm_SS_SaleQuery1::CopyBill);
    insert(exportAction, QStringLiteral("修改单据"), &TFrm_SS_SaleQuery1::ModifyBill);
    insert(exportAction, QStringLiteral("操作日志"), &TFrm_SS_SaleQuery1::ShowBillLog);
    AutoResfreshPop1->insertSeparator(exportAction);
    // Placed before the entry that followed the export action in the kit's menu, so it comes
    // directly after the export.
    insert(kitActions.value(3), QStringLiteral("导出打印图片"), &TFrm_SS_SaleQuery1::ExportPrintImages);
    connect(cxGrid1, &grid::DataGrid::cellDoubleClicked, this, &TFrm_SS_SaleQuery1::ModifyBill);

    connect(cxGrid1, &grid::DataGrid::currentRowChanged, this, &TFrm_SS_SaleQuery1::FocusedBillChanged);
    // A list loaded anew has no focused slip until its first row is focused; one that came back
    // empty never gets one, and its lines must not stay those of a slip no longer listed.
    connect(cxGrid1->view()->model(), &QAbstractItemModel::modelReset, this, &TFrm_SS_SaleQuery1::FocusedBillChanged);

    // The line grid's layout is loaded once the window shows, before the kit loads the first page.
    OnFormShow(this, [this] {
        // The date range has to be selected before the first page loads, because ListCondition
        // reads it from the tree. This needs a first group with at least one child.
        TreeView1->setCurrentItem(TreeView1->topLevelItem(0)->child(0));
        BuildLineGrid();
    });
}

// Runs before the base class and the child widgets are destroyed, so the grid and its model can
// still be reached here.
TFrm_SS_SaleQuery1::~TFrm_SS_SaleQuery1()
{
    // The list's table empties its grid as the window is taken apart: no lines to follow then.
    cxGrid1->view()->model()->disconnect(this);
}

// The field list follows the grid's present columns, so the answer changes with the layout. saleid
// and billtype are selected even when no column shows them, because focusing, copying and printing
// read them from the rows. The alias a is part of the contract with the search conditions.
ListQuery TFrm_SS_SaleQuery1::Query() const
{
    return {.from = QStringLiteral("ss_sale a"),
            .fields = SelectList({QStringLiteral("saleid"), QStringLiteral("billtype")}, cxGrid1),
            .order = BillOrder,
            .keyField = QStringLiteral("saleid"),
            .deleteTable = QStringLiteral("ss_sale"),
            .deleteKey = QStringLiteral("saleid")};
}

std::optional<QString> TFrm_SS_SaleQuery1::SearchCondition(int choice) const
{
    const auto a = [](const char *column) { return QStringLiteral("a.") + QLatin1String(column); };
    // Shared by the fuzzy search and the payee search, so a payee can be found by name, bank,
    // account number or tax number in both.
    const QStringList payee = {a("kh_name"), a("bank_name"), a("bank_no"), a("tax_no")};
    switch (choice) {
    case 0:
        // The fuzzy search covers seven columns: number, date, the four payee columns and the
        // remark. Detail lines are left out of it.
        return AnyContainsSearchText(QStringList{a("billcode"), a("billdate")} + payee + QStringList{a("m_remark")});
    case 1: return u' ' + ContainsSearchText(a("billcode"));
    case 2: return u' ' + ContainsSearchText(a("billdate"));
    case 3: return u' ' + ContainsSearchText(a("op_name"));
    case 4: return AnyContainsSearchText(payee);
    case 5: return u' ' + ContainsSearchText(a("zg_name"));
    case 6: return u' ' + ContainsSearchText(a("kj_name"));
    case 7: return u' ' + ContainsSearchText(a("skr_name"));
    case 8: return u' ' + ContainsSearchText(a("ywy_name"));
    case 9: return u' ' + ContainsSearchText(a("department_name"));
    case 10: return u' ' + ContainsSearchText(a("skfs_name"));
    case 11: return u' ' + ContainsSearchText(a("zfdate"));
    case 12: return u' ' + ContainsSearchText(a("zf_name"));
    case 13: return u' ' + ContainsSearchText(a("m_remark"));
    case 14: return LineContains(QStringLiteral("x.tablecode"));
    case 15: return LineContains(QStringLiteral("x.name"));
    case 16: return LineContains(QStringLiteral("x.goodsmodal"));
    // "显示全部" ends here, as would any number outside the cases. nullopt tells the caller that the
    // choice has no condition, which differs from an empty text.
    default: return std::nullopt;
    }
}

QString TFrm_SS_SaleQuery1::ListCondition() const
{
    // The two parts are joined as they stand, with no "and" added here, so the connecting words
    // have to come with the parts.
    return searchCondition() + DateTreeCondition(TreeView1, QStringLiteral("a.billdate"));
}

GridBuildOptions TFrm_SS_SaleQuery1::ColumnOptions() const
{
    return QueryGridOptions();
}

bool TFrm_SS_SaleQuery1::MayExport()
{
    return CheckRight(QStringLiteral("0101206"), RightRefusalText(RefusalPathBaseData, RightModule, QStringLiteral("导出")));
}

// Fetches the layout, then rebuilds the columns and the select list from it. Until the first
// layout has arrived m_detailFields is empty, and LoadBillLines loads nothing.
void TFrm_SS_SaleQuery1::BuildLineGrid()
{
    RunJob(
        this, {WaitGridCfgText, QStringLiteral("T_21101"), {}, cxGrid2}, [] { return LoadGridConfig(LineGridName, 1); },
        [this](GridLayout layout) {
            BuildGridColumns(cxGrid2, layout.rows, &FDM_Detail1, QueryGridOptions());
            m_detailFields = SelectList({QStringLiteral("saleid"), QStringLiteral("saledetailid")}, cxGrid2);
            // Forgets the slip shown, or FocusedBillChanged would see the same id and return. With
            // slip 57 focused, a newly added column would then stay blank until another slip was
            // chosen.
            m_detailBillId = 0;
            FocusedBillChanged();
        });
}

void TFrm_SS_SaleQuery1::FocusedBillChanged()
{
    // While the list loads or changes, its rows are not the operator's choice yet.
    if (!isEnabled())
        return;
    const qint64 id = FocusedBillId();
    // An id of 0 is never taken as already shown: it goes on to LoadBillLines, which empties the
    // line grid.
    if (id == m_detailBillId && id > 0)
        return;
    m_detailBillId = id;
    LoadBillLines();
}

// Shows the lines of m_detailBillId, so callers set that first. It does not compare with what is
// on show, which lets callers use it to read the same slip again.
void TFrm_SS_SaleQuery1::LoadBillLines()
{
    const qint64 id = m_detailBillId;
    if (id <= 0 || m_detailFields.isEmpty()) {
        // A load still on its way was for a row that is no longer current.
        m_lineLoads.newRound();
        FDM_Detail1.clear();
        return;
    }
    JobOptions options{{}, QStringLiteral("T_21106")};
    options.indicator = AID_Detail1;
    // Uses the same sequence that the empty case above moves on, so quick moves through the list
    // do not leave an earlier slip's lines on show.
    options.sequence = &m_lineLoads;
    // Copied along with the id, so the job works with the values of this moment even if the focus
    // or the layout changes meanwhile.
    const QString fields = m_detailFields;
    RunJob(
        this, options,
        [id, fields] {
            db::MemTable lines;
            LoadTableData(lines, 0, QStringLiteral("ss_saledetail a"), fields, QStringLiteral("saledetailid asc"), 1,
                          QStringLiteral("saleid=?1"), {id});
            return lines;
        },
        [this](const db::MemTable &lines) { FDM_Detail1 = lines; });
}

// Takes an index into the three state lists, 0 to 2. Rights are checked before the ticks and the
// question comes last, so the operator is not asked to confirm something that would then be
// refused.
void TFrm_SS_SaleQuery1::ChangeSelectedBills(int stateAction)
{
    if (!CheckRight(StateRights[stateAction], RightRefusalText(RefusalPathStaff, RightModule, StateNames[stateAction])))
        return;
    // Deleting needs the administrator in addition to the right checked above.
    if (stateAction == 2 && !CheckAdministrator())
        return;
    const QList<int> rows = TickedRowsOrSay();
    if (rows.isEmpty())
        return;
    if (!AskYesNo(StateQuestions[stateAction]))
        return;
    // Taken before the job starts, because Query() reads the grid's columns; the rows read again
    // then have the fields of the current layout.
    const QString fields = Query().fields;
    RunRowAction(
        this, {WaitSavingText, QStringLiteral("T_21102"), {}, cxGrid1}, cxGrid1, FDM_Master1, rows,
        {QStringLiteral("saleid"),
         [stateAction](const RowValues &row) { return ChangeBillState(stateAction, row.value(QStringLiteral("saleid")).toLongLong()); },
         // Voided and un-voided slips are read again, so their rows show the new state, the voiding
         // operator and time without a reload of the page.
         [stateAction, fields](RowActionResult &result) {
             if (stateAction == 2)
                 return;
             // Builds one numbered placeholder per finished key, counting from 1 as the bound
             // values do: the keys 12, 15 and 20 give "saleid in (?1,?2,?3)".
             QStringList marks;
             for (int i = 1; i <= result.doneKeys.size(); ++i)
                 marks.append(u'?' + QString::number(i));
             LoadTableData(result.fresh, 0, QStringLiteral("ss_sale a"), fields, QStringLiteral("saleid desc"), 1,
                           QStringLiteral("saleid in (") + marks.join(u',') + u')', result.doneKeys);
         }},
        [this, stateAction](const RowActionResult &outcome) {
            for (const QVariant &id : outcome.doneKeys) {
                // Rows are found by key each time, because every deletion shifts the numbers of
                // the rows below it.
                const int row = FDM_Master1.find(QStringLiteral("saleid"), id);
                if (row < 0)
                    continue;
                if (stateAction == 2) {
                    // The tick is removed while the row number still means this slip; after the
                    // deletion the number belongs to another row or to none.
                    cxGrid1->setRowTicked(row, false);
                    FDM_Master1.deleteRow(row);
                    continue;
                }
                // The fresh rows come back by descending saleid, not in the order of the list, so
                // they are matched by key as well. A slip that was not found again keeps its old
                // row.
                const int fresh = outcome.fresh.find(QStringLiteral("saleid"), id);
                if (fresh >= 0)
                    CopyBillRow(outcome.fresh, fresh, row);
            }
            if (FDM_Master1.isEmpty()) {
                // With no slip left there is nothing to focus, so the id is set to 0 and
                // LoadBillLines clears the lines directly.
                m_detailBillId = 0;
                LoadBillLines();
            } else {
                // If the focus has moved to another slip its lines are loaded; if it is still on
                // the same one, nothing is read.
                FocusedBillChanged();
            }
        });
}

void TFrm_SS_SaleQuery1::CopyBill()
{
    const int row = cxGrid1->currentSourceRow();
    if (FDM_Master1.isEmpty() || row < 0)
        return;
    const int id = FDM_Master1.value(row, QStringLiteral("saleid")).toInt();
    // Both ids are the slip's saleid, as header and lines come from the same slip. They are set
    // before the main window is called, so they are in place when the new slip opens.
    CopySourceMasterId = id;
    CopySourceDetailId = id;
    if (Frm_Main)
        Frm_Main->CopyBillToNewSlip(FDM_Master1.value(row, QStringLiteral("billtype")).toInt());
}

void TFrm_SS_SaleQuery1::ShowBillLog()
{
    const qint64 id = FocusedBillId();
    if (id <= 0)
        return;
    if (!ShowOperationLog(int(id), 0))
        ShowInfoBox(QStringLiteral("操作日志窗口不可用！"));
}

void TFrm_SS_SaleQuery1::ConfigureLineGrid()
{
    // Only the answer 1 leads to a rebuild; with any other the grid and its lines stay as they
    // are.
    if (OpenGridConfig(LineGridName) == 1)
        BuildLineGrid();
}

QList<int> TFrm_SS_SaleQuery1::TickedRowsOrSay() const
{
    return ChosenRowsOrTell(cxGrid1, QStringLiteral("请先勾选单据列表！"));
}

// Gives the billtype shared by the ticked slips, or reports a mixture and returns false. With
// nothing ticked it returns true and leaves kind at -1, so callers that need slips must check the
// ticks themselves.
bool TFrm_SS_SaleQuery1::TickedSlipKind(int &kind) const
{
    kind = -1;
    for (const int row : cxGrid1->tickedRows()) {
        const int rowKind = FDM_Master1.value(row, QStringLiteral("billtype")).toInt();
        // Comparing with the previous row is enough, since the loop stops at the first difference:
        // the types 1, 1, 2 stop at the third row.
        if (kind >= 0 && rowKind != kind) {
            ShowInfoBox(QStringLiteral("有明细和无明细的单据请分开打印！"));
            return false;
        }
        kind = rowKind;
    }
    return true;
}

// Returns 0 when the list is empty or no row is focused, which callers test with id <= 0. The row
// is the focused one, whatever is ticked.
qint64 TFrm_SS_SaleQuery1::FocusedBillId() const
{
    const int row = cxGrid1->currentSourceRow();
    return FDM_Master1.isEmpty() || row < 0 ? 0 : FDM_Master1.value(row, QStringLiteral("saleid")).toLongLong();
}

void TFrm_SS_SaleQuery1::ShowPrintStyles()
{
    if (!CheckRight(QStringLiteral("0101207"), RightRefusalText(RefusalPathStaff, RightModule, QStringLiteral("打印"))))
        return;
    // Emptied before the kind is checked, so the styles of an earlier click do not pile up or
    // survive a refusal.
    PM_Print->clear();
    int kind = -1;
    if (!TickedSlipKind(kind))
        return;
    // Only the styles of the ticked slips' kind: the other kind's form would drop lines or show none.
    const db::MemTable styles = LoadPrintStyles(kind);
    for (int row = 0; row < styles.rowCount(); ++row) {
        // The id is copied into this entry's own handler, so the handler keeps the right style
        // after the loop and the table are gone.
        const int styleId = styles.value(row, QStringLiteral("printcfgid")).toInt();
        QAction *item = PM_Print->addAction(styles.value(row, QStringLiteral("stylename")).toString(), this,
                                            [this, styleId] { PrintWithStyle(styleId); });
        item->setObjectName(QStringLiteral("DefaultName_") + QString::number(styleId));
        item->setData(styleId);
    }
    PopupBelow(SpeedButton19, PM_Print);
}

// The ticks are read when a style is chosen, not when the menu was built. With nothing ticked,
// TickedRowsOrSay has already told the operator and the method just ends.
void TFrm_SS_SaleQuery1::PrintWithStyle(int styleId)
{
    QList<qint64> ids;
    for (const int row : TickedRowsOrSay())
        ids.append(FDM_Master1.value(row, QStringLiteral("saleid")).toLongLong());
    if (ids.isEmpty())
        return;
    // Without merging, every slip is a print of its own through PrintBill. With merging, the slips
    // are prepared together in one job and printed as one output.
    if (!CurrentSettings().PrintMergedFlag) {
        // Goes backwards, so slips 11, 12 and 13 are sent as 13, 12, 11.
        for (auto id = ids.crbegin(); id != ids.crend(); ++id)
            PrintBill(*id, &FDM_Master1, 1, styleId, this);
        return;
    }
    RunJob(
        this, {QStringLiteral("正在加载打印报表，请稍候......"), QStringLiteral("T_21103"), QStringLiteral("打印失败！"), cxGrid1},
        [ids, styleId] { return PrintSelectedBills(ids, styleId); },
        [this](const PreparedSlips &job) {
            if (!job.failure.isEmpty()) {
                ShowInfoBox(job.failure);
                return;
            }
            // If nothing was output, the method ends before the recording, and no slip counts as
            // printed.
            if (!OutputSlipPrint(job, this))
                return;
            // An empty text means the prints were recorded. Only then are the counts in the list
            // raised, so the list does not run ahead of the stored counts.
            const QString recorded = RecordSlipPrints(job, false);
            if (!recorded.isEmpty()) {
                ShowInfoBox(recorded);
                return;
            }
            for (const PrintedBill &bill : job.bills)
                RaiseListPrintCount(&FDM_Master1, bill.billId);
        });
}

void TFrm_SS_SaleQuery1::ModifyBill()
{
    if (!CheckAdministrator())
        return;
    const qint64 id = FocusedBillId();
    if (id <= 0)
        return;
    // Type and print count are read from the database instead of the list, whose row may be out of
    // date and need not contain printqty at all.
    db::MemTable bill;
    LoadTableData(bill, 0, QStringLiteral("ss_sale a"), QStringLiteral("saleid,billtype,printqty"),
                  QStringLiteral("saleid asc"), 1, QStringLiteral("saleid=?1"), {id});
    // The slip may have been deleted elsewhere since the list was loaded.
    if (bill.isEmpty()) {
        ShowInfoBox(NoDataText);
        return;
    }
    if (bill.value(0, QStringLiteral("printqty")).toInt() > 0 && !AskYesNo(QStringLiteral("单据已被打印，是否确定再次修改？")))
        return;
    // The pointer owns the window although it also has a parent, so it is destroyed when the
    // method ends, including when it turns out not to be a dialog.
    std::unique_ptr<QWidget> editor(CreateRegisteredForm(QStringLiteral("TFrm_AA_ModalEdit1"), this));
    auto *dialog = qobject_cast<QDialog *>(editor.get());
    if (!dialog) {
        ShowInfoBox(QStringLiteral("修改单据窗口不可用！"));
        return;
    }
    dialog->setWindowTitle(QStringLiteral("修改单据"));
    // The dialog is known here only by its registered name, so values pass through properties.
    // They have to be set before exec().
    dialog->setProperty("BillId", static_cast<int>(id));
    dialog->setProperty("BillType", bill.value(0, QStringLiteral("billtype")).toInt());
    dialog->exec();
    // Whether to refresh depends on the property the dialog leaves behind, not on how it was
    // closed. It is read while the dialog still exists.
    if (dialog->property("SlipSaved").toBool())
        RefreshEditedBill(id);
}

// Reads one slip again with the list's fields and patches its row, so the page, the ticks and the
// position stay. The row also stays if the edited slip no longer fits the current search.
void TFrm_SS_SaleQuery1::RefreshEditedBill(qint64 id)
{
    const QString fields = Query().fields;
    RunJob(
        this, {WaitLoadingText, QStringLiteral("T_21105"), {}, cxGrid1},
        [id, fields] {
            db::MemTable rows;
            LoadTableData(rows, 0, QStringLiteral("ss_sale a"), fields, QStringLiteral("saleid desc"), 1,
                          QStringLiteral("saleid=?1"), {id});
            return rows;
        },
        [this, id](const db::MemTable &rows) {
            // Searched for only once the data has arrived, as the list may have changed in the
            // meantime; if the slip is gone from it, nothing is done.
            const int row = FDM_Master1.find(QStringLiteral("saleid"), id);
            if (row < 0 || rows.isEmpty())
                return;
            CopyBillRow(rows, 0, row);
            cxGrid1->setCurrentSourceRow(row);
            // Loads the lines directly, because FocusedBillChanged would skip a slip whose id is
            // already shown, although the edit may have changed its lines.
            m_detailBillId = id;
            LoadBillLines();
        });
}

// Copies by field name, since the two tables need not have their fields in the same order. Fields
// missing from the fresh row keep their old values.
void TFrm_SS_SaleQuery1::CopyBillRow(const db::MemTable &fresh, int freshRow, int row)
{
    for (int field = 0; field < FDM_Master1.fieldCount(); ++field) {
        const QString name = FDM_Master1.fieldName(field);
        if (fresh.hasField(name))
            FDM_Master1.setValue(row, field, fresh.value(freshRow, name));
    }
}

// Needs the same right as printing, and like printing it refuses a mixture of slip kinds, because
// one style is applied to the whole export.
void TFrm_SS_SaleQuery1::ExportPrintImages()
{
    if (!CheckRight(QStringLiteral("0101207"), RightRefusalText(RefusalPathStaff, RightModule, QStringLiteral("打印"))))
        return;
    const QList<int> rows = TickedRowsOrSay();
    if (rows.isEmpty())
        return;
    int kind = -1;
    if (!TickedSlipKind(kind))
        return;
    // Declared outside the block below, so the dialog is gone before the job starts and its
    // answers live on as copies.
    ExportChoice choice;
    {
        TFrm_Clt_FrxExport1 dialog(this);
        dialog.SlipKind = kind;
        dialog.exec();
        if (!dialog.ExportConfirmed)
            return;
        // The index is cast straight to the format, so the order of the dialog's entries has to
        // match the values of report::ExportFormat. The slip list starts empty and is filled
        // below; its row numbers add 1 because view rows count from 0.
        choice = {dialog.ExportStyleId, static_cast<report::ExportFormat>(dialog.ExportTypeIndex), dialog.ExportFolder,
                  pager->page(), CurrentSettings().PrintMergedFlag, {}};
    }
    // Each ticked slip with the row number the operator sees, the last ticked first.
    for (auto row = rows.crbegin(); row != rows.crend(); ++row)
        choice.bills.append({FDM_Master1.value(*row, QStringLiteral("saleid")).toLongLong(), cxGrid1->viewRowOfSourceRow(*row) + 1});
    RunJob(
        this, {QStringLiteral("正在导出打印图片，请稍候......"), QStringLiteral("T_21104"), QStringLiteral("导出失败！"), cxGrid1},
        [choice] { return RunPrintExport(choice); },
        [this, folder = choice.folder](const ExportOutcome &outcome) {
            // The counts go up for the slips the job reports as recorded, which may be fewer than
            // were ticked. The result is then shown in either case.
            for (const qint64 id : outcome.recorded)
                RaiseListPrintCount(&FDM_Master1, id);
            ShowInfoBox(ExportResultText(outcome, folder));
        });
}

// Has to run before the window is asked for by name. The owner passed in becomes the parent, which
// then destroys the window in the usual Qt way.
void RegisterSaleQuery()
{
    RegisterFormFactory(QStringLiteral("TFrm_SS_SaleQuery1"),
                        [](QWidget *owner) -> QWidget * { return new TFrm_SS_SaleQuery1(owner); });
}
