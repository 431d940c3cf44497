/*
 * Creates one payment slip per ticked payee from a single header and a single set of detail lines.
 * A category clicked in TreeView1 loads payees into FDM_Master1, a template chosen in
 * Box_ChargeModal loads lines into FDM_Detail1, and BitBtn1 checks both and hands a snapshot to a
 * job that saves it payee by payee. m_saved remembers the payees already done, so saving again
 * after failures takes only the rest, until ResetBatchSlip clears it. ListsReady holds back the
 * template box while it is being refilled; the grid setup therefore sets the flag at its end and
 * starts the loads itself.
 */
#include "slips/SS_SaleInfo3.h"

#include "slips/SlipLineCopy.h"

#include "core/data/AmountText.h"
#include "core/data/DataHelpers.h"
#include "core/data/SlipLineAmounts.h"
#include "core/grid/GridConfig.h"
#include "core/grid/GridKit.h"
#include "core/lookup/FillTypeTree.h"
#include "core/shell/FormHelpers.h"
#include "core/shell/ModuleRegistry.h"
#include "core/shell/Rights.h"
#include "core/session/Globals.h"
#include "core/work/Clt_ShowBillInfo.h"
#include "platform/grid/DataGrid.h"
#include "platform/sys/Clock.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/PopupEdit.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The same name goes to OpenGridConfig and LoadGridConfig; if they differed, a layout edited from
// the menu would not be the one the grid is built with.
const QString PayeeGridName = QStringLiteral("批量付款主项1");
const QString LineGridName = QStringLiteral("单据查询明细1");

// A ticked payee as the batch saves it, taken on the GUI thread.
struct BatchPayee {
    int rowNumber = 0;  // 1-based position in the payee grid
    qint64 id = 0;
    // The order must match the first four entries of SlipSnapshot::boxTexts, which SaveBatchSlips
    // overwrites by position.
    QStringList boxTexts;  // kh_name, bank_name, bank_no, tax_no
};

// What the job hands back: failures is text ready for display and stays empty when every payee was
// saved; saved holds the company ids whose slips now exist.
struct BatchResult {
    QString failures;
    QList<qint64> saved;
};

QStringList ColumnValues(const db::MemTable &table, int column)
{
    QStringList values;
    for (int row = 0; row < table.rowCount(); ++row)
        values << table.value(row, column).toString();
    return values;
}

// Saves one slip per payee, each in its own transaction, telling progress(done) after each. A
// payee deleted meanwhile is listed, not saved; an exception that stops the batch is listed with
// every payee it left unsaved.
BatchResult SaveBatchSlips(const SlipSnapshot &slip, const QList<BatchPayee> &payees,
                           const std::function<void(int done)> &progress)
{
    BatchResult result;
    // Declared outside the try so that the catch block knows where the loop stopped. If saving the
    // third of five payees throws, next is 2, and payees three to five are listed as unsaved while
    // the first two keep their results.
    int next = 0;
    try {
        for (; next < payees.size(); ++next) {
            const BatchPayee &payee = payees.at(next);
            // Zero rows means the payee was deleted after the list was loaded. A negative count
            // means the query itself failed, so that payee is reported as a failed save and not as
            // deleted.
            const int found = CountTableRows(QStringLiteral("aa_company"), QStringLiteral("companyid=?"), {payee.id});
            if (found == 0) {
                result.failures += FailureLine(payee.rowNumber, QStringLiteral("该收款单位已不存在，未保存！"));
            } else if (found < 0) {
                result.failures += FailureLine(payee.rowNumber, QStringLiteral("保存失败！"));
            } else {
                // Each payee works on its own snapshot, so the shared one keeps its placeholders
                // and no bank data passes from one payee to the next.
                SlipSnapshot one = slip;
                // Entries 0 to 3 become this payee's; entries from 4 on, the staff, department,
                // payment way and remark, stay common to the batch. The snapshot must already hold
                // at least these four entries.
                for (int i = 0; i < payee.boxTexts.size(); ++i)
                    one.boxTexts[i] = payee.boxTexts.at(i);
                qint64 slipId = 0;
                const QString message = SaveSlip(one, slipId);
                // SaveSlip reports success by an empty message. Any other text is listed under the
                // payee's row number and the batch goes on with the next one.
                if (message.isEmpty())
                    result.saved << payee.id;
                else
                    result.failures += FailureLine(payee.rowNumber, message);
            }
            // Counts payees handled, failed ones included, so the display reaches the full number
            // at the end of an uninterrupted run.
            progress(next + 1);
        }
    } catch (const std::exception &e) {
        result.failures += FailureExceptionLine(QString::fromUtf8(e.what()));
        for (; next < payees.size(); ++next)
            result.failures += FailureLine(payees.at(next).rowNumber, QStringLiteral("未保存！"));
    }
    return result;
}

} // namespace

TFrm_SS_SaleInfo3::TFrm_SS_SaleInfo3(QWidget *parent)
    : ModuleWindow(QStringLiteral("批量付款开单"), parent)
{
    setObjectName(QStringLiteral("TFrm_SS_SaleInfo3"));
    auto *layout = new QHBoxLayout(this);

    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setToolTip(QStringLiteral("点击查询收款单位信息"));
    SpeedButton1->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    layout->addWidget(SpeedButton1);

    auto *treePages = new QTabWidget(this);
    SplitView1 = treePages;
    SplitView1->setObjectName(QStringLiteral("SplitView1"));
    SplitView1->setFixedWidth(200);
    TreeView1 = new QTreeWidget;
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setToolTip(QStringLiteral("单击右键更多操作......"));
    treePages->addTab(TreeView1, QStringLiteral("类别"));
    AID_Tree1 = new ActivityIndicator(TreeView1);
    AID_Tree1->hide();
    TreePop1 = new QMenu(this);
    TreePop1->addAction(QStringLiteral("刷新"), this, &TFrm_SS_SaleInfo3::LoadPayeeTypeTree);
    TreePop1->addAction(QStringLiteral("展开"), TreeView1, &QTreeWidget::expandAll);
    TreePop1->addAction(QStringLiteral("收拢"), TreeView1, &QTreeWidget::collapseAll);
    AttachGridPopupMenu(TreeView1, TreePop1);
    SplitView1->hide();
    layout->addWidget(SplitView1);

    auto *payeePages = new QTabWidget(this);
    payeePages->setObjectName(QStringLiteral("Panel18"));
    // The payee list is only read in this window and never written back, so it needs no change
    // log. The lines differ: their change log is what gets saved.
    FDM_Master1.setLogChanges(false);
    cxGrid1 = new grid::DataGrid;
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    InitGridView(cxGrid1);
    cxGrid1->setTable(&FDM_Master1);
    cxGrid1->setCheckBoxesVisible(true);
    // A payee saved since the last reset is greyed: its slip exists, a new save passes it over.
    cxGrid1->setCellPaintHook([this](grid::CellAppearance &cell) {
        if (cell.row >= 0 && m_saved.contains(FDM_Master1.value(cell.row, QStringLiteral("companyid")).toLongLong())) {
            cell.textColor = SlipGreyText;
            cell.font.setStrikeOut(true);
        }
    });
    payeePages->addTab(cxGrid1, QStringLiteral("勾选收款单位列表"));
    AID_Master1 = new ActivityIndicator(cxGrid1);
    AID_Master1->hide();
    AutoResfreshPop1 = new QMenu(this);
    QAction *refresh = AutoResfreshPop1->addAction(QStringLiteral("刷新"), this, &TFrm_SS_SaleInfo3::LoadPayeeList);
    refresh->setShortcut(QKeySequence(Qt::Key_F5));
    refresh->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // A shortcut works only in widgets its action was added to. With the context set above, F5
    // reloads the payees while the focus is in the grid or one of its children, not from elsewhere
    // in the window.
    cxGrid1->addAction(refresh);
    AutoResfreshPop1->addAction(QStringLiteral("表格列配置"), this, [this] {
        // Only a result of 1 rebuilds the columns. Passing false leaves the line grid alone, so
        // lines already edited there are not reloaded.
        if (OpenGridConfig(PayeeGridName) == 1)
            ConfigureBatchGrids(false);
    });
    AttachGridPopupMenu(cxGrid1, AutoResfreshPop1);
    layout->addWidget(payeePages);

    auto *right = new QVBoxLayout;
    right->addWidget(BuildHeader());
    auto *templateRow = new QHBoxLayout;
    auto *templateLabel = new QLabel(QStringLiteral("付款模板："), this);
    Box_ChargeModal = new QComboBox(this);
    Box_ChargeModal->setObjectName(QStringLiteral("Box_ChargeModal"));
    Box_ChargeModal->setMinimumWidth(200);
    templateRow->addWidget(templateLabel);
    templateRow->addWidget(Box_ChargeModal);
    templateRow->addStretch(1);
    right->addLayout(templateRow);

    cxGrid2 = new grid::DataGrid(this);
    cxGrid2->setObjectName(QStringLiteral("cxGrid2"));
    InitGridView(cxGrid2);
    cxGrid2->setEditable(true);
    cxGrid2->setSortingEnabled(false);
    cxGrid2->setFooterVisible(true);
    cxGrid2->setCellPaintHook(HighlightNumericCell);
    cxGrid2->setTable(&FDM_Detail1);
    AID_Detail1 = new ActivityIndicator(cxGrid2);
    AID_Detail1->hide();
    right->addWidget(cxGrid2, 1);
    // Ties the amount calculation to posting: a line's amount is worked out when the line is
    // posted, not at each keystroke.
    FDM_Detail1.beforePost = [](db::MemTable &line) { ComputeLineAmount(line); };

    auto *bar = new QHBoxLayout;
    Lb_ShowInfo = new QLabel(this);
    Lb_ShowInfo->setObjectName(QStringLiteral("Lb_ShowInfo"));
    Lb_ShowInfo->hide();
    BuildSlipButtons(this);
    bar->addWidget(Lb_ShowInfo, 1);
    bar->addWidget(BitBtn4);
    bar->addWidget(BitBtn1);
    bar->addWidget(BitBtn3);
    right->addLayout(bar);
    layout->addLayout(right, 1);

    // The header has no bank boxes: the payees and their bank data come from the list.
    BuildHeaderLookups(this, nullptr, nullptr, nullptr, nullptr);

    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SplitView1->setVisible(!SplitView1->isVisible()); });
    connect(TreeView1, &QTreeWidget::itemClicked, this, [this] {
        // Has to be set before the load, which reads it to pick its condition. It stays set until
        // ResetBatchSlip, so refreshing afterwards lists payees too.
        m_payeesListed = true;
        LoadPayeeList();
    });
    // Clearing and refilling the box in ConfigureBatchGrids raises this signal as well. The flag
    // is false during that time, so only a choice made afterwards loads lines from here.
    connect(Box_ChargeModal, &QComboBox::currentIndexChanged, this, [this] {
        if (ListsReady)
            LoadTemplateLines();
    });
    connect(BitBtn1, &QPushButton::clicked, this, &TFrm_SS_SaleInfo3::BitBtn1Click);
    connect(BitBtn4, &QPushButton::clicked, this, &TFrm_SS_SaleInfo3::BitBtn4Click);
    connect(BitBtn3, &QPushButton::clicked, this, &QWidget::close);

    LoadHeaderLabels(this, QString());

    OnFormShow(this, [this] {
        // Line feeds are what Qt breaks a button text at, so the four characters stand one below
        // the other on the narrow button.
        SpeedButton1->setText(QStringLiteral("快\r速\r搜\r索").replace(u'\r', u'\n'));
        ResetBatchSlip();
        LoadPayeeTypeTree();
    });
}

QWidget *TFrm_SS_SaleInfo3::BuildHeader()
{
    BuildHeaderParts(this);
    auto *grid = new QGridLayout(GridPanel1);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(LB_BillTitle, 0, 0, 1, 8);
    grid->addWidget(AID_Label, 0, 0);
    // The order of this list sets both the place in the grid and the way Enter walks through the
    // boxes, so moving a pair changes both.
    const QList<QPair<QLabel *, QWidget *>> cells = {
        {Label23, DateTimePicker1}, {Label31, EditOP},        {Label3, Box_ZG},   {Label6, Box_KJ},   {Label7, Box_SKR},
        {Label19, Box_YWY},         {Label18, Box_Department}, {Label8, Box_SKFS}, {Label9, Edit2},
    };
    QList<QWidget *> order;
    for (int i = 0; i < cells.size(); ++i) {
        // Four label and field pairs go in a row, below the title in row 0. Box_YWY has index 5
        // and lands in row 2 with its label in column 2 and itself in column 3. Edit2 has index 8
        // and starts row 3, where it spans columns 1 to 7.
        const int row = 1 + i / 4;
        const int column = 2 * (i % 4);
        grid->addWidget(cells.at(i).first, row, column);
        grid->addWidget(cells.at(i).second, row, column + 1, 1, cells.at(i).second == Edit2 ? 7 : 1);
        order << cells.at(i).second;
    }
    // Only the odd columns, which hold the fields, take up extra width; the labels keep their
    // size.
    for (int c = 1; c < 8; c += 2)
        grid->setColumnStretch(c, 1);
    WatchEnterOrder(order, this);
    return GridPanel1;
}

// WalkOnEnter is asked first; when it returns true the event ends here and the base class does not
// see it.
bool TFrm_SS_SaleInfo3::eventFilter(QObject *watched, QEvent *event)
{
    return WalkOnEnter(watched, event, [this] { FocusSaveOrExit(); }) || ModuleWindow::eventFilter(watched, event);
}

// The payee pages get a third of the width beyond 210, but at least 200: a window 1110 wide gives
// 300, one 700 wide gives 163 and so 200. The widget is found by its object name, so the name
// given in the constructor must stay the same.
void TFrm_SS_SaleInfo3::resizeEvent(QResizeEvent *event)
{
    ModuleWindow::resizeEvent(event);
    findChild<QWidget *>(QStringLiteral("Panel18"))->setFixedWidth(qMax(200, (width() - 210) / 3));
}

void TFrm_SS_SaleInfo3::ResetBatchSlip()
{
    const SystemSettings settings = CurrentSettings();
    ShowBillDateEditable(settings.EditBillDateFlag);
    ShowNewSlipDefaults();
    // Emptied before ConfigureBatchGrids, which carries the current remark across the refill of
    // the box and would otherwise bring the old one back.
    Edit2->setEditText(QString());
    BitBtn1->setEnabled(true);
    // From here on the payees of the previous batch count as unsaved and can receive another slip.
    m_saved.clear();
    // Must be false before ConfigureBatchGrids, which ends by loading the payee list; the new
    // batch then starts with an empty list even if a category is still selected in the tree.
    m_payeesListed = false;
    ConfigureBatchGrids(true);
}

// Loads layouts, remarks and templates in one job and applies them together. The parameter lines
// says whether the line grid is rebuilt and its template lines are loaded again; with false only
// the payee grid gets new columns, though both boxes are refilled either way.
void TFrm_SS_SaleInfo3::ConfigureBatchGrids(bool lines)
{
    struct Setup {
        GridLayout payees;
        GridLayout lines;
        db::MemTable remarks;
        db::MemTable templates;
    };
    // Lowered before the job starts, so a choice made in the template box while the lists are
    // loading starts no line load.
    ListsReady = false;
    RunJob(
        this, {WaitGridCfgText, QStringLiteral("T_12801"), {}, cxGrid1},
        [lines] {
            Setup setup;
            setup.payees = LoadGridConfig(PayeeGridName, 1);
            if (lines)
                setup.lines = LoadGridConfig(LineGridName, 1);
            LoadTableData(setup.remarks, 0, QStringLiteral("aa_remark a"), QStringLiteral("name"),
                          QStringLiteral("defaultflag desc,name asc"), 1, QStringLiteral("useflag=0 and typeflag=0"));
            LoadTableData(setup.templates, 0, QStringLiteral("aa_chargemodal a"), QStringLiteral("name,chargemodalid"),
                          QStringLiteral("defaultflag desc,name asc"), 1, QStringLiteral("useflag=0"));
            return setup;
        },
        [this, lines](Setup setup) {
            // Clearing an editable combo box also empties its text, so the typed remark is taken
            // out first and put back after the refill, even if it is not among the listed remarks.
            const QString remark = Edit2->currentText();
            Edit2->clear();
            Edit2->addItems(ColumnValues(setup.remarks, 0));
            Edit2->setEditText(remark);
            Box_ChargeModal->clear();
            for (int row = 0; row < setup.templates.rowCount(); ++row)
                Box_ChargeModal->addItem(setup.templates.value(row, 0).toString(), setup.templates.value(row, 1));
            // The query sorts by defaultflag first, so index 0 is a default template if one is
            // marked, otherwise the first by name. Without templates the index is -1 and
            // TemplateId is 0.
            Box_ChargeModal->setCurrentIndex(Box_ChargeModal->count() > 0 ? 0 : -1);
            TemplateId = Box_ChargeModal->count() > 0 ? Box_ChargeModal->currentData().toInt() : 0;
            BuildGridColumns(cxGrid1, setup.payees.rows, &FDM_Master1);
            if (lines) {
                GridBuildOptions options;
                options.customizeColumn = [](grid::GridColumn &column, const db::MemTable &gridCfg) {
                    // Items, units and payment ways come from the template: no lookups in the cells.
                    if (column.editor == grid::EditorKind::Popup)
                        column.editor = grid::EditorKind::Default;
                    if (gridCfg.fieldValue(QStringLiteral("d_colproperties")).toInt() == 7)
                        column.displayFormat = ColumnDisplayFormat(gridCfg);
                };
                BuildGridColumns(cxGrid2, setup.lines.rows, &FDM_Detail1, options);
            }
            // The signals raised during the refill were held back, so the loads are started by
            // hand, once the columns they fill exist.
            ListsReady = true;
            LoadPayeeList();
            if (lines)
                LoadTemplateLines();
        });
}

void TFrm_SS_SaleInfo3::LoadPayeeList()
{
    // Until a category is picked the list stays empty; then the payees in use of the node and of
    // every category below it ("全部": all of them).
    QString condition = m_payeesListed ? QStringLiteral("a.useflag=0") : QStringLiteral("a.companyid<0");
    QVariantList params;
    QTreeWidgetItem *node = TreeView1->currentItem();
    // The first top-level node stands for all categories and adds no restriction, and neither does
    // a tree without a current node.
    if (m_payeesListed && node && node != TreeView1->topLevelItem(0)) {
        // Matches by prefix: for a node with levelcode 0102, the codes 0102 and 010203 pass and
        // 0103 does not. The code is bound twice because the statement has two placeholders.
        condition += QStringLiteral(" and substr(b.levelcode,1,length(?))=?");
        const QString levelcode = TypeNodeOf(node).levelcode;
        params << levelcode << levelcode;
    }
    JobOptions options{{}, QStringLiteral("T_12802"), {}, cxGrid1};
    options.indicator = AID_Master1;
    options.sequence = &m_payeeLoads;
    RunJob(
        this, options,
        [condition, params] {
            db::MemTable rows;
            LoadTableData(rows, 0, PayeeListFrom, PayeeListFields, QStringLiteral("a.companyid asc"), 1, condition, params);
            return rows;
        },
        [this](const db::MemTable &rows) {
            FDM_Master1 = rows;
            // The new rows arrive in companyid order, so the sort chosen for the previous list is
            // cleared.
            ClearGridSort(cxGrid1);
        });
}

// Runs when the window is shown and from the tree's menu. It refills only the tree; the payee list
// waits for a click on a node.
void TFrm_SS_SaleInfo3::LoadPayeeTypeTree()
{
    JobOptions options{{}, QStringLiteral("T_12803")};
    options.indicator = AID_Tree1;
    RunJob(
        this, options,
        [] {
            db::MemTable categories;
            LoadTableData(categories, 0, QStringLiteral("aa_companytype"), QStringLiteral("*"),
                          QStringLiteral("tablecode asc"), 1, {});
            return categories;
        },
        [this](const db::MemTable &categories) { FillTypeTree(categories, 1, TreeView1, QStringLiteral("companytypeid")); });
}

// Replaces the whole line table with the lines of the chosen template, so changes made by hand to
// the previous lines are gone.
void TFrm_SS_SaleInfo3::LoadTemplateLines()
{
    TemplateId = Box_ChargeModal->currentIndex() < 0 ? 0 : Box_ChargeModal->currentData().toInt();
    // The job captures this local copy and not the member, which another choice can change while
    // the query is running.
    const int templateId = TemplateId;
    struct Lines {
        db::MemTable empty;
        db::MemTable templateLines;
    };
    JobOptions options{{}, QStringLiteral("T_12804"), {}, cxGrid2};
    options.indicator = AID_Detail1;
    options.sequence = &m_lineLoads;
    RunJob(
        this, options,
        [templateId] {
            Lines lines;
            // Supplies the columns of ss_saledetail, so the template rows end up in a table laid
            // out like the lines of a slip.
            LoadTableData(lines.empty, 0, QStringLiteral("ss_saledetail a"), QStringLiteral("*"),
                          QStringLiteral("tablecode asc"), 1, QStringLiteral("saleid=0"));
            LoadTableData(lines.templateLines, 0, QStringLiteral("aa_chargemodaldetail a"), QStringLiteral("*"),
                          QStringLiteral("tablecode asc"), 1, QStringLiteral("chargemodalid=?"), {templateId});
            return lines;
        },
        [this](const Lines &lines) {
            // Every line stays an inserted row of the change log, so each payee's request carries
            // all of them.
            FDM_Detail1 = lines.empty;
            AppendCopiedRows(FDM_Detail1, lines.templateLines,
                             {QStringLiteral("saleid"), QStringLiteral("saledetailid"), QStringLiteral("chargemodalid"),
                              QStringLiteral("chargemodaldetailid")});
        });
}

// After a full success this is the way on: the reset enables BitBtn1 again, which SaveBatch had
// disabled.
void TFrm_SS_SaleInfo3::BitBtn4Click()
{
    if (AskYesNo(QStringLiteral("是否重新开单？")))
        ResetBatchSlip();
}

// The right is checked first and the question asked next, so a yes can still be followed by a
// refusal from ValidateBatchSlip; nothing is saved in that case.
void TFrm_SS_SaleInfo3::BitBtn1Click()
{
    if (!CheckRight(QStringLiteral("0101003"), RightRefusalText(RefusalPathStaff, QStringLiteral("付款开单"), QStringLiteral("新增"))))
        return;
    if (!AskYesNo(QStringLiteral("是否确定批量保存当前已勾选收款单位列表的付款单？")))
        return;
    SlipSnapshot slip;
    if (ValidateBatchSlip(slip))
        SaveBatch(slip);
}

// Fills slip with what all payees share and returns true only if it may be saved. On false the
// reason has been shown and slip may be only partly filled, so it must not be used.
bool TFrm_SS_SaleInfo3::ValidateBatchSlip(SlipSnapshot &slip)
{
    // A cell editor that loses the focus commits its value. Without this step a quantity still
    // being typed would be missing from the post below and from the total.
    if (QWidget *editor = cxGrid2->view()->indexWidget(cxGrid2->view()->currentIndex()))
        editor->clearFocus();
    if (FDM_Detail1.isEditing())
        FDM_Detail1.post();
    QString failure;
    bool ticked = false;
    // Ticked payees that already have their slip do not count, so ticking only those gives the
    // same message as ticking none.
    for (int row : cxGrid1->tickedRows())
        ticked = ticked || !m_saved.contains(FDM_Master1.value(row, QStringLiteral("companyid")).toLongLong());
    if (FDM_Master1.rowCount() == 0)
        failure = QStringLiteral("收款单位列表不能为空，请查询！");
    else if (!ticked)
        failure = QStringLiteral("请先勾选收款单位列表！");
    else if (FDM_Detail1.rowCount() == 0)
        failure = QStringLiteral("付款明细不能为空，请选择付款模板！");
    if (failure.isEmpty()) {
        slip.billType = 0;
        slip.editMode = 0;
        slip.billDate = DateTimePicker1->date();
        // Entries are addressed by position. The first four belong to the payee and are replaced
        // in SaveBatchSlips; the dash only fills the payee's name for the check below.
        slip.boxTexts = {QStringLiteral("-"), {}, {}, {}, Box_ZG->text(), Box_KJ->text(), Box_SKR->text(),
                         Box_YWY->text(), Box_Department->text(), Box_SKFS->text(), Edit2->currentText()};
        slip.lines = FDM_Detail1;
        // The total is that of one slip and is not divided among the payees: lines of 300 and 200
        // with three payees give three slips of 500 each.
        SumSlipLines(FDM_Detail1, slip.totalQty, slip.totalAmt);
        slip.capitals = AmountToCapitals(slip.totalAmt);
        // The checks every slip passes, with the payee standing in: empty item codes, a negative
        // total, a total beyond the digit columns.
        failure = ValidateSlip(slip, QString(), QString());
    }
    if (failure.isEmpty())
        return true;
    ShowInfoBox(failure);
    return false;
}

// Collects the ticked payees as plain values before the job starts, so the job does not have to
// read the grid or its table. Payees in m_saved are passed over, which keeps a repeated save from
// creating a second slip for them.
void TFrm_SS_SaleInfo3::SaveBatch(const SlipSnapshot &slip)
{
    QList<BatchPayee> payees;
    for (int row : cxGrid1->tickedRows()) {
        const qint64 id = FDM_Master1.value(row, QStringLiteral("companyid")).toLongLong();
        if (m_saved.contains(id))
            continue;
        BatchPayee payee;
        // The number is the position as displayed, so failure messages match a sorted list: a row
        // shown third has view row 2 and is reported as 3.
        payee.rowNumber = cxGrid1->viewRowOfSourceRow(row) + 1;
        payee.id = id;
        for (const char *field : {"name", "bank_name", "bank_no", "tax_no"})
            payee.boxTexts << FDM_Master1.value(row, QLatin1String(field)).toString();
        payees << payee;
    }
    const int count = int(payees.size());
    RunJob(
        this, {WaitSavingText, QStringLiteral("B_12801"), QStringLiteral("保存失败！")},
        [this, slip, payees, count](const JobProgress &progress) {
            return SaveBatchSlips(slip, payees, [this, count, &progress](int done) {
                // SaveBatchSlips itself only reports a number; the label is touched solely inside
                // the function given to progress.show, which carries its own copies of count and
                // done.
                progress.show([this, count, done] {
                    Lb_ShowInfo->setText(QStringLiteral("正在保存第【%1/%2】份付款单，请稍候......").arg(done).arg(count));
                    Lb_ShowInfo->show();
                });
            });
        },
        [this](const BatchResult &result) {
            Lb_ShowInfo->hide();
            for (qint64 id : result.saved) {
                // Recorded even if other payees failed, because these slips exist. This also greys
                // the payee in the grid.
                m_saved.insert(id);
                // Looked up by id because row positions are not kept. A payee no longer in the
                // list still counts as saved; there is just no tick to remove.
                const int row = FDM_Master1.find(QStringLiteral("companyid"), id);
                if (row >= 0)
                    cxGrid1->setRowTicked(row, false);
            }
            if (!result.failures.isEmpty()) {
                // BitBtn1 stays enabled on this path. If two of five payees failed, those two keep
                // their ticks, and after the cause is removed another save takes only them.
                ShowFailedRecords(this, result.failures);
                return;
            }
            ShowInfoBox(QStringLiteral("保存成功！请在单据查询中查看！"));
            // With everything saved the button stays off until a new batch is started through
            // BitBtn4, so a second press cannot repeat the batch.
            BitBtn1->setEnabled(false);
        });
}

// Must run before the window is requested under this name. Each call of the factory creates a new
// window with owner as its parent.
void RegisterBatchSlip()
{
    RegisterFormFactory(QStringLiteral("TFrm_SS_SaleInfo3"),
                        [](QWidget *owner) -> QWidget * { return new TFrm_SS_SaleInfo3(owner); });
}
