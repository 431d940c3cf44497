/*
 * Edits a slip that has lines: a toolbar and popup menu act on a grid whose rows live in
 * FDM_Detail1, and an amount strip below shows the total. Stored lines, copies, templates, picked
 * items and typed rows all end up in that one table, and an observer on it recalculates the
 * totals. Database reads run as jobs that return their tables first and touch the widgets only in
 * the second function. ListsReady keeps the template box from acting while a slip is being loaded.
 * Code that hands the lines on posts the row being edited first.
 */
#include "slips/SS_SaleInfo1.h"

#include "slips/AmountStrip.h"
#include "slips/Clt_GoodsSel1.h"
#include "slips/Clt_HistoryPrice1.h"
#include "slips/PaymentText.h"
#include "core/data/AmountText.h"
#include "core/data/DataHelpers.h"
#include "core/grid/GridConfig.h"
#include "core/grid/GridExport.h"
#include "core/grid/GridKit.h"
#include "core/kit/LineGrid.h"
#include "core/shell/FormHelpers.h"
#include "core/session/Globals.h"
#include "platform/grid/DataGrid.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/PopupEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Loading the layout and opening its configuration must use this same name, or a changed layout
// would not be the one the grid reads back.
const QString LineGridName = QStringLiteral("单据查询明细1");
} // namespace

// Keeps the totals under the grid in step with every change of the lines.
class TFrm_SS_SaleInfo1::TotalsObserver : public db::MemTableObserver
{
public:
    // The handle is kept as a member so that the registration belongs to this object. The frame is
    // held as a plain pointer and must outlive the observer, which it does by owning it.
    explicit TotalsObserver(TFrm_SS_SaleInfo1 *frame)
        : m_frame(frame)
        , m_handle(frame->FDM_Detail1.addObserver(this))
    {
    }
    void tableReset() override { m_frame->ShowTotals(); }
    void rowsInserted() override { m_frame->ShowTotals(); }
    void rowsRemoved() override { m_frame->ShowTotals(); }
    void rowChanged(int) override { m_frame->ShowTotals(); }

private:
    TFrm_SS_SaleInfo1 *m_frame;
    db::ObserverHandle m_handle;
};

TFrm_SS_SaleInfo1::TFrm_SS_SaleInfo1(QWidget *host)
    : SlipFrame(0, host)
{
    auto *toolbar = new QHBoxLayout;
    auto newTool = [this](const QString &name, const QString &text) {
        auto *button = new QToolButton(this);
        button->setObjectName(name);
        button->setText(text);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        return button;
    };
    SpBtAdd = newTool(QStringLiteral("SpBtAdd"), QStringLiteral("添加(&A)"));
    SpBtDelete = newTool(QStringLiteral("SpBtDelete"), QStringLiteral("删除(&D)"));
    SpdOperator = newTool(QStringLiteral("SpdOperator"), QStringLiteral("其它操作"));
    Label10 = new QLabel(QStringLiteral("付款模板："), this);
    Label10->setObjectName(QStringLiteral("Label10"));
    Box_ChargeModal = new QComboBox(this);
    Box_ChargeModal->setObjectName(QStringLiteral("Box_ChargeModal"));
    Box_ChargeModal->setMinimumWidth(160);
    toolbar->addWidget(SpBtAdd);
    toolbar->addWidget(SpBtDelete);
    toolbar->addWidget(SpdOperator);
    toolbar->addStretch(1);
    toolbar->addWidget(Label10);
    toolbar->addWidget(Box_ChargeModal);
    middleLayout()->addLayout(toolbar);

    // The grid is given the address of FDM_Detail1, so new contents are always assigned into that
    // table; a different table object would leave the grid showing the old one.
    cxGrid2 = NewLineGrid(this, &FDM_Detail1);
    waitGrid = cxGrid2;
    middleLayout()->addWidget(cxGrid2, 1);
    LB_FixedAmountStrip = new AmountStrip(this);
    middleLayout()->addWidget(LB_FixedAmountStrip);

    DetailPop1 = new QMenu(this);
    DetailPop1->setObjectName(QStringLiteral("DetailPop1"));
    N1 = DetailPop1->addAction(QStringLiteral("表格列配置"), this, &TFrm_SS_SaleInfo1::ConfigureColumns);
    // The line being edited is posted first, so the history is asked for the item as typed, not as
    // it was before the edit.
    N12 = DetailPop1->addAction(QStringLiteral("项目历史价格"), this, [this] {
        PostPendingLine();
        ShowPriceHistory(this, FDM_Detail1, Box_Company->text());
    });
    DetailPop1->addSeparator();
    N3 = DetailPop1->addAction(QStringLiteral("新增一行"), QKeySequence(QStringLiteral("Ctrl+A")), this,
                               [this] { AddLine(false); });
    N4 = DetailPop1->addAction(QStringLiteral("插入一行"), QKeySequence(QStringLiteral("Ctrl+I")), this,
                               [this] { AddLine(true); });
    N5 = DetailPop1->addAction(QStringLiteral("删除一行"), QKeySequence(QStringLiteral("Ctrl+D")), this,
                               &TFrm_SS_SaleInfo1::DeleteLine);
    N13 = DetailPop1->addAction(QStringLiteral("删除全部行"), QKeySequence(QStringLiteral("Ctrl+Alt+D")), this,
                                &TFrm_SS_SaleInfo1::DeleteAllLines);
    DetailPop1->addSeparator();
    N11 = DetailPop1->addAction(QStringLiteral("批量选择付款项目"), QKeySequence(Qt::Key_F2), this,
                                &TFrm_SS_SaleInfo1::SelectItems);
    DetailPop1->addSeparator();
    N7 = DetailPop1->addAction(QStringLiteral("导出明细到文件"), this, [this] { ExportGridToFile(hostWindow(), cxGrid2); });
    N8 = DetailPop1->addAction(QStringLiteral("导出付款信息到粘贴板"), this, &TFrm_SS_SaleInfo1::CopyPaymentNotice);
    // The keys work only while the focus is in this frame or one of its children, so Ctrl+A or
    // Ctrl+D pressed elsewhere in the window does not change the lines.
    for (QAction *action : DetailPop1->actions())
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // The actions must also belong to the frame itself: the shortcut context is judged by the
    // widgets an action is added to, and the menu is hidden most of the time.
    addActions(DetailPop1->actions());
    // An item's history needs a line to ask about.
    connect(DetailPop1, &QMenu::aboutToShow, this, [this] { N12->setEnabled(!FDM_Detail1.isEmpty()); });
    AttachGridPopupMenu(cxGrid2->view(), DetailPop1);

    connect(SpBtAdd, &QToolButton::clicked, this, [this] { AddLine(false); });
    // Enter or Tab past the last cell goes on into a new line, unless lines may not be added (a
    // voided slip). Queued: the grid is still moving its cursor when it tells.
    connect(cxGrid2, &grid::DataGrid::passedLastCell, this, [this] {
        // LockOwnPart disables the add button, so the button's state also serves as the permission
        // for this route.
        if (SpBtAdd->isEnabled())
            AddLine(false);
    }, Qt::QueuedConnection);
    connect(SpBtDelete, &QToolButton::clicked, this, &TFrm_SS_SaleInfo1::DeleteLine);
    connect(SpdOperator, &QToolButton::clicked, this, [this] { PopupBelow(SpdOperator, DetailPop1); });
    connect(Box_ChargeModal, &QComboBox::currentIndexChanged, this, [this] {
        if (ListsReady)
            LoadTemplateLines();
    });
    // Created last, because every notice ends in ShowTotals, which needs the amount strip to
    // exist.
    m_totals = std::make_unique<TotalsObserver>(this);
}

// Defined here and not in the header, because the unique_ptr can delete a TotalsObserver only
// where that class is complete.
TFrm_SS_SaleInfo1::~TFrm_SS_SaleInfo1() = default;

void TFrm_SS_SaleInfo1::ClearOwnPart()
{
    // From here until LoadSlipDetails has delivered its tables, changes of the template box are
    // ignored.
    ListsReady = false;
}

void TFrm_SS_SaleInfo1::LoadSlipDetails(qint64 slipId, qint64 copySourceId)
{
    struct StoredLines {
        GridLayout layout;
        QStringList lineRemarks;
        db::MemTable templates;
        db::MemTable lines;
        db::MemTable copy;
    };
    // EditMode is read before the job starts and passed by value, so both functions decide by the
    // same mode even if the frame changes meanwhile.
    const bool newSlip = EditMode == 0;
    RunJob(
        this, LinesLoad(QStringLiteral("T_21016"), WaitGridCfgText),
        [slipId, copySourceId, newSlip] {
            // The values follow the member order of StoredLines. The two empty ones, templates and
            // copy, are filled below only for a new slip and for a given copy source.
            StoredLines loaded{LoadGridConfig(LineGridName, 1), LoadRemarkNames(1), {}, LoadSlipLines(slipId), {}};
            if (newSlip)
                LoadTableData(loaded.templates, 0, QStringLiteral("aa_chargemodal a"), QStringLiteral("name,chargemodalid"),
                              QStringLiteral("defaultflag desc,name asc"), 1, QStringLiteral("useflag=0"));
            if (copySourceId > 0)
                loaded.copy = LoadSlipLines(copySourceId);
            return loaded;
        },
        [this, newSlip](const StoredLines &loaded) {
            // The reset left ListsReady off, so filling the template box loads no template.
            if (newSlip)
                FillTemplateBox(loaded.templates);
            // The columns come first because building them also works on FDM_Detail1; the stored
            // lines are assigned afterwards and the copied ones are appended behind them.
            BuildLineGrid(loaded.layout.rows, loaded.lineRemarks);
            FDM_Detail1 = loaded.lines;
            AppendCopiedLines(loaded.copy);
            ShowTotals();
            // Switched on only after the box and the lines are in place; any earlier, filling the
            // box could start a template load that replaces the lines just delivered.
            ListsReady = true;
            FinishLoad();
        });
}

void TFrm_SS_SaleInfo1::FillTemplateBox(const db::MemTable &templates)
{
    Box_ChargeModal->clear();
    // The blank first entry carries id 0 and stands for no template, so a new slip starts without
    // one.
    Box_ChargeModal->addItem(QString(), 0);
    for (int row = 0; row < templates.rowCount(); ++row)
        Box_ChargeModal->addItem(templates.value(row, QStringLiteral("name")).toString(),
                                 templates.value(row, QStringLiteral("chargemodalid")));
    Box_ChargeModal->setCurrentIndex(0);
    // Set by hand, since the handler that normally takes over the box's id is held back by
    // ListsReady here.
    TemplateId = 0;
}

void TFrm_SS_SaleInfo1::BuildLineGrid(db::MemTable layout, const QStringList &lineRemarks)
{
    BuildLineGridColumns(cxGrid2, FDM_Detail1, layout, lineRemarks,
                         {Frm_AA_OneQuery1, PL_OneQuery, Frm_AA_TwoQuery1, PL_TwoQuery});
}

void TFrm_SS_SaleInfo1::ShowTotals()
{
    // Sums the whole table afresh instead of adding a difference, so the result is right after any
    // kind of change and repeated calls do no harm.
    SumSlipLines(FDM_Detail1, TotalQty, TotalAmt);
    LB_FixedAmountStrip->setAmount(TotalAmt);
}

void TFrm_SS_SaleInfo1::PostPendingLine()
{
    PostPendingGridLine(cxGrid2, FDM_Detail1);
}

// True puts the new line before an existing one, as the insert command does; false is used by the
// button, the add command and the step past the last cell.
void TFrm_SS_SaleInfo1::AddLine(bool insertBefore)
{
    AddGridLine(cxGrid2, FDM_Detail1, insertBefore, LineKeys);
}

void TFrm_SS_SaleInfo1::DeleteLine()
{
    DeleteGridLines(cxGrid2, FDM_Detail1, false);
}

void TFrm_SS_SaleInfo1::DeleteAllLines()
{
    // The flag is the only difference from DeleteLine: true takes every line.
    DeleteGridLines(cxGrid2, FDM_Detail1, true);
}

void TFrm_SS_SaleInfo1::ConfigureColumns()
{
    // Any result other than 1 leaves the columns and lines untouched.
    if (OpenGridConfig(LineGridName) != 1)
        return;
    // A new layout changes the columns only: the lines typed so far stay, with their change log.
    const db::MemTable kept = FDM_Detail1;
    BuildLineGrid(LoadGridConfig(LineGridName, 1).rows, LoadRemarkNames(1));
    // Assigned back only after the columns are built, for the same reason as in LoadSlipDetails.
    FDM_Detail1 = kept;
}

void TFrm_SS_SaleInfo1::LoadTemplateLines()
{
    // A box with no selection (index -1) counts as template 0, the same as the blank entry. That
    // entry is not skipped: its load runs with id 0 and still clears the lines already there.
    TemplateId = Box_ChargeModal->currentIndex() < 0 ? 0 : Box_ChargeModal->currentData().toInt();
    const int templateId = TemplateId;
    // "新单" or the reset after a save starts a new round: the template was for the slip before.
    RunJob(
        this, HeaderLoad(QStringLiteral("T_21017")),
        [templateId] {
            db::MemTable templateLines;
            LoadTableData(templateLines, 0, QStringLiteral("aa_chargemodaldetail a"), QStringLiteral("*"),
                          QStringLiteral("tablecode asc"), 1, QStringLiteral("chargemodalid=?"), {templateId});
            // Asking for the lines of slip 0 supplies a table with the slip line fields, for use
            // when the frame has no table yet.
            return std::pair(LoadSlipLines(0), templateLines);
        },
        [this](const std::pair<db::MemTable, db::MemTable> &loaded) {
            const auto &[empty, templateLines] = loaded;
            // No fields means the load failed, so this returns before the deletion below and the
            // present lines survive.
            if (empty.fieldCount() == 0)
                return;
            // A template replaces whatever lines were there; lines loaded from a stored slip are
            // deleted, so the save removes them.
            while (FDM_Detail1.rowCount() > 0)
                FDM_Detail1.deleteRow(0);
            // An existing table is kept, because replacing it would lose the record of the rows
            // just deleted and the save would leave them stored.
            if (FDM_Detail1.fieldCount() == 0)
                FDM_Detail1 = empty;
            AppendCopiedLines(templateLines, {QStringLiteral("chargemodalid"), QStringLiteral("chargemodaldetailid")});
            cxGrid2->setFocus();
        });
}

void TFrm_SS_SaleInfo1::SelectItems()
{
    // Before the lines are loaded there is no table to take the items.
    if (FDM_Detail1.fieldCount() == 0)
        return;
    PostPendingLine();
    TFrm_Clt_GoodsSel1 selection(this);
    // The window works directly on the frame's table. The pointer stays valid because exec returns
    // only when the window is closed, and the frame outlives that call.
    selection.TargetLines = &FDM_Detail1;
    selection.exec();
}

void TFrm_SS_SaleInfo1::CopyPaymentNotice()
{
    PostPendingLine();
    // Takes the lines as they are on the screen, saved or not; the text adds up its own total from
    // them.
    QApplication::clipboard()->setText(BuildPaymentText(NoticeOfHeader(), FDM_Detail1));
    ShowInfoBox(QStringLiteral("导出成功！"));
}

void TFrm_SS_SaleInfo1::LockOwnPart()
{
    // Disabling an action also turns off its shortcut, so the keys cannot get round the lock. The
    // history, export and copy commands stay usable because they leave the lines unchanged.
    for (QAction *action : {N1, N3, N4, N5, N11, N13})
        action->setEnabled(false);
    SpBtAdd->setEnabled(false);
    SpBtDelete->setEnabled(false);
    cxGrid2->setEditable(false);
}

void TFrm_SS_SaleInfo1::HideNewSlipControls()
{
    Label10->hide();
    Box_ChargeModal->hide();
}

bool TFrm_SS_SaleInfo1::CompleteSnapshot(SlipSnapshot &slip)
{
    // Must come before the copy and the sum, or the snapshot would miss what was typed in the
    // current line.
    PostPendingLine();
    slip.lines = FDM_Detail1;
    // Summed from the table again instead of taken from TotalQty and TotalAmt, and the capitals
    // are made from that same sum, so lines, figures and capitals in one snapshot agree. Nothing
    // here refuses the slip, hence the constant true.
    SumSlipLines(FDM_Detail1, slip.totalQty, slip.totalAmt);
    slip.capitals = AmountToCapitals(slip.totalAmt);
    return true;
}
