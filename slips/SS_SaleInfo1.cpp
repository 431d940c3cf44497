#include "slips/SS_SaleInfo1.h"

#include "slips/AmountStrip.h"
#include "slips/PaymentText.h"
#include "core/data/AmountText.h"
#include "core/data/DataHelpers.h"
#include "core/grid/GridConfig.h"
#include "core/grid/GridExport.h"
#include "core/grid/GridKit.h"
#include "core/lookup/AA_OneQuery.h"
#include "core/lookup/AA_TwoQuery.h"
#include "core/shell/FormHelpers.h"
#include "core/shell/ModuleRegistry.h"
#include "core/start/Globals.h"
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
const QString LineGridName = QStringLiteral("单据查询明细1");
} // namespace

// Keeps the totals under the grid in step with every change of the lines.
class TFrm_SS_SaleInfo1::TotalsObserver : public db::MemTableObserver
{
public:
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

    cxGrid2 = new grid::DataGrid(this);
    cxGrid2->setObjectName(QStringLiteral("cxGrid2"));
    InitGridView(cxGrid2);
    cxGrid2->setEditable(true);
    cxGrid2->setSortingEnabled(false);
    cxGrid2->setFooterVisible(true);
    cxGrid2->setCellPaintHook(HighlightNumericCell);
    cxGrid2->setTable(&FDM_Detail1);
    waitGrid = cxGrid2;
    middleLayout()->addWidget(cxGrid2, 1);
    LB_FixedAmountStrip = new AmountStrip(this);
    middleLayout()->addWidget(LB_FixedAmountStrip);

    DetailPop1 = new QMenu(this);
    DetailPop1->setObjectName(QStringLiteral("DetailPop1"));
    N1 = DetailPop1->addAction(QStringLiteral("表格列配置"), this, &TFrm_SS_SaleInfo1::ConfigureColumns);
    N12 = DetailPop1->addAction(QStringLiteral("项目历史价格"));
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
    N11 = DetailPop1->addAction(QStringLiteral("批量选择付款项目"), QKeySequence(Qt::Key_F2));
    DetailPop1->addSeparator();
    N7 = DetailPop1->addAction(QStringLiteral("导出明细到文件"), this, [this] { ExportGridToFile(hostWindow(), cxGrid2); });
    N8 = DetailPop1->addAction(QStringLiteral("导出付款信息到粘贴板"), this, &TFrm_SS_SaleInfo1::CopyPaymentNotice);
    for (QAction *action : DetailPop1->actions())
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addActions(DetailPop1->actions());
    // The item picker and the price history are windows of their own; without them the commands
    // have nothing to open.
    N11->setEnabled(HasFormFactory(QStringLiteral("TFrm_Clt_GoodsSel1")));
    N12->setEnabled(HasFormFactory(QStringLiteral("TFrm_Clt_HistoryPrice1")));
    AttachGridPopupMenu(cxGrid2->view(), DetailPop1);

    connect(SpBtAdd, &QToolButton::clicked, this, [this] { AddLine(false); });
    // Enter or Tab past the last cell goes on into a new line, unless lines may not be added (a
    // voided slip). Queued: the grid is still moving its cursor when it tells.
    connect(cxGrid2, &grid::DataGrid::passedLastCell, this, [this] {
        if (SpBtAdd->isEnabled())
            AddLine(false);
    }, Qt::QueuedConnection);
    connect(SpBtDelete, &QToolButton::clicked, this, &TFrm_SS_SaleInfo1::DeleteLine);
    connect(SpdOperator, &QToolButton::clicked, this, [this] { PopupBelow(SpdOperator, DetailPop1); });
    connect(Box_ChargeModal, &QComboBox::currentIndexChanged, this, [this] {
        if (ListsReady)
            LoadTemplateLines();
    });
    m_totals = std::make_unique<TotalsObserver>(this);
}

TFrm_SS_SaleInfo1::~TFrm_SS_SaleInfo1()
{
    cxGrid2->setTable(nullptr);
    m_totals.reset();
}

void TFrm_SS_SaleInfo1::ClearOwnPart()
{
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
    const bool newSlip = EditMode == 0;
    RunJob(
        this, LinesLoad(QStringLiteral("T_21016"), WaitGridCfgText),
        [slipId, copySourceId, newSlip] {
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
            BuildLineGrid(loaded.layout.rows, loaded.lineRemarks);
            FDM_Detail1 = loaded.lines;
            AppendCopiedLines(loaded.copy);
            ShowTotals();
            ListsReady = true;
            FinishLoad();
        });
}

void TFrm_SS_SaleInfo1::FillTemplateBox(const db::MemTable &templates)
{
    Box_ChargeModal->clear();
    Box_ChargeModal->addItem(QString(), 0);
    for (int row = 0; row < templates.rowCount(); ++row)
        Box_ChargeModal->addItem(templates.value(row, QStringLiteral("name")).toString(),
                                 templates.value(row, QStringLiteral("chargemodalid")));
    Box_ChargeModal->setCurrentIndex(0);
    TemplateId = 0;
}

void TFrm_SS_SaleInfo1::BuildLineGrid(db::MemTable layout, const QStringList &lineRemarks)
{
    GridBuildOptions options;
    options.countRow = 0;
    options.customizeColumn = [this, lineRemarks](grid::GridColumn &column, const db::MemTable &gridCfg) {
        switch (gridCfg.fieldValue(QStringLiteral("d_colproperties")).toInt()) {
        case 5:
            column.popupHandler = LineCellLookup(column.field);
            break;
        case 7:
            column.displayFormat = ColumnDisplayFormat(gridCfg);
            break;
        case 8:
            column.comboItems = column.field == u"d_remark" ? lineRemarks : QStringList();
            break;
        default:
            break;
        }
    };
    BuildGridColumns(cxGrid2, layout, &FDM_Detail1, options);
}

std::function<void(QLineEdit *, int)> TFrm_SS_SaleInfo1::LineCellLookup(const QString &field)
{
    if (field == u"tablecode") {
        return [this](QLineEdit *cellEditor, int sourceRow) {
            FDM_Detail1.setCurrentRow(sourceRow);
            SetupTwoQuery(Frm_AA_TwoQuery1, 1, &FDM_Detail1, cxGrid2, QStringLiteral("tablecode"), PL_TwoQuery, nullptr,
                          nullptr, nullptr, nullptr, nullptr, QStringLiteral("aa_goods"), QStringLiteral("goodsid"),
                          QStringLiteral("*"), QStringLiteral("goodsid"), QString());
            ShowPopupPanel(PL_TwoQuery, cellEditor);
        };
    }
    QString table;
    if (field == u"unit_name")
        table = QStringLiteral("aa_unit");
    else if (field == u"d_skfs_name")
        table = QStringLiteral("aa_chargetype");
    else
        return {};
    return [this, field, table](QLineEdit *cellEditor, int sourceRow) {
        FDM_Detail1.setCurrentRow(sourceRow);
        const QString key = table.mid(3) + QStringLiteral("id");
        SetupOneQuery(Frm_AA_OneQuery1, 1, &FDM_Detail1, cxGrid2, field, PL_OneQuery, nullptr, table, key,
                      QStringLiteral("*"), key, QString());
        ShowPopupPanel(PL_OneQuery, cellEditor);
    };
}

void TFrm_SS_SaleInfo1::ShowTotals()
{
    SumSlipLines(FDM_Detail1, TotalQty, TotalAmt);
    LB_FixedAmountStrip->setAmount(TotalAmt);
}

void TFrm_SS_SaleInfo1::PostPendingLine()
{
    if (QWidget *editor = cxGrid2->view()->indexWidget(cxGrid2->view()->currentIndex()))
        editor->clearFocus();
    cxGrid2->view()->setFocus();
    if (FDM_Detail1.isEditing())
        FDM_Detail1.post();
}

void TFrm_SS_SaleInfo1::AddLine(bool insertBefore)
{
    if (FDM_Detail1.fieldCount() == 0)
        return;
    PostPendingLine();
    const int before = FDM_Detail1.currentRow();
    FDM_Detail1.append();
    FDM_Detail1.setFieldValue(QStringLiteral("qty"), 1.0);
    FDM_Detail1.setFieldValue(QStringLiteral("price"), 0.0);
    FDM_Detail1.post();
    if (insertBefore && before >= 0) {
        // Lines keep no order column of their own: the new line takes the place of the current one
        // and the lines from there move down by one.
        const int last = FDM_Detail1.rowCount() - 1;
        for (int row = last; row > before; --row) {
            const QVariantList moved = FDM_Detail1.rowValues(row - 1);
            for (int field = 0; field < FDM_Detail1.fieldCount(); ++field) {
                if (!LineKeys.contains(FDM_Detail1.fieldName(field), Qt::CaseInsensitive))
                    FDM_Detail1.setValue(row, field, moved.value(field));
            }
        }
        for (int field = 0; field < FDM_Detail1.fieldCount(); ++field) {
            const QString name = FDM_Detail1.fieldName(field);
            if (LineKeys.contains(name, Qt::CaseInsensitive))
                continue;
            QVariant value;
            if (name == u"qty")
                value = 1.0;
            else if (name == u"price" || name == u"amt")
                value = 0.0;
            FDM_Detail1.setValue(before, field, value);
        }
        FDM_Detail1.setCurrentRow(before);
        FDM_Detail1.edit();
        FDM_Detail1.post();
    }
    if (cxGrid2->columnCount() > 0) {
        const QList<int> visible = cxGrid2->visibleColumns();
        cxGrid2->setFocus();
        cxGrid2->setCurrentCell(cxGrid2->viewRowOfSourceRow(FDM_Detail1.currentRow()),
                                visible.isEmpty() ? 0 : visible.first());
        cxGrid2->view()->edit(cxGrid2->view()->currentIndex());
    }
}

void TFrm_SS_SaleInfo1::DeleteLine()
{
    if (FDM_Detail1.rowCount() == 0 || !AskYesNo(QStringLiteral("是否确定删除数据？")))
        return;
    if (FDM_Detail1.isEditing())
        FDM_Detail1.cancel();
    if (FDM_Detail1.currentRow() >= 0)
        FDM_Detail1.deleteCurrent();
}

void TFrm_SS_SaleInfo1::DeleteAllLines()
{
    if (FDM_Detail1.rowCount() == 0 || !AskYesNo(QStringLiteral("是否确定删除数据？")))
        return;
    if (FDM_Detail1.isEditing())
        FDM_Detail1.cancel();
    cxGrid2->setUpdatesEnabled(false);
    while (FDM_Detail1.rowCount() > 0)
        FDM_Detail1.deleteRow(0);
    cxGrid2->setUpdatesEnabled(true);
}

void TFrm_SS_SaleInfo1::ConfigureColumns()
{
    if (OpenGridConfig(LineGridName) != 1)
        return;
    // A new layout changes the columns only: the lines typed so far stay, with their change log.
    const db::MemTable kept = FDM_Detail1;
    BuildLineGrid(LoadGridConfig(LineGridName, 1).rows, LoadRemarkNames(1));
    FDM_Detail1 = kept;
}

void TFrm_SS_SaleInfo1::LoadTemplateLines()
{
    TemplateId = Box_ChargeModal->currentIndex() < 0 ? 0 : Box_ChargeModal->currentData().toInt();
    const int templateId = TemplateId;
    // "新单" or the reset after a save starts a new round: the template was for the slip before.
    RunJob(
        this, HeaderLoad(QStringLiteral("T_21017")),
        [templateId] {
            db::MemTable templateLines;
            LoadTableData(templateLines, 0, QStringLiteral("aa_chargemodaldetail a"), QStringLiteral("*"),
                          QStringLiteral("tablecode asc"), 1, QStringLiteral("chargemodalid=?"), {templateId});
            return std::pair(LoadSlipLines(0), templateLines);
        },
        [this](const std::pair<db::MemTable, db::MemTable> &loaded) {
            const auto &[empty, templateLines] = loaded;
            if (empty.fieldCount() == 0)
                return;
            // A template replaces whatever lines were there; lines loaded from a stored slip are
            // deleted, so the save removes them.
            while (FDM_Detail1.rowCount() > 0)
                FDM_Detail1.deleteRow(0);
            if (FDM_Detail1.fieldCount() == 0)
                FDM_Detail1 = empty;
            AppendCopiedLines(templateLines, {QStringLiteral("chargemodalid"), QStringLiteral("chargemodaldetailid")});
            cxGrid2->setFocus();
        });
}

void TFrm_SS_SaleInfo1::CopyPaymentNotice()
{
    PostPendingLine();
    QApplication::clipboard()->setText(BuildPaymentText(NoticeOfHeader(), FDM_Detail1));
    ShowInfoBox(QStringLiteral("导出成功！"));
}

void TFrm_SS_SaleInfo1::LockOwnPart()
{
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
    PostPendingLine();
    slip.lines = FDM_Detail1;
    SumSlipLines(FDM_Detail1, slip.totalQty, slip.totalAmt);
    slip.capitals = AmountToCapitals(slip.totalAmt);
    return true;
}
