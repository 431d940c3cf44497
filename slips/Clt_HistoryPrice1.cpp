#include "slips/Clt_HistoryPrice1.h"

#include "core/data/DataHelpers.h"
#include "core/data/SlipLineAmounts.h"
#include "core/grid/GridConfig.h"
#include "core/grid/GridExport.h"
#include "core/grid/GridKit.h"
#include "core/kit/RunJob.h"
#include "core/shell/FlatButton.h"
#include "core/shell/FormHelpers.h"
#include "core/start/Globals.h"
#include "platform/grid/DataGrid.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString HistoryGridName = QStringLiteral("历史价格主项");

// The slip's columns beside the line's. The line and the slip share saleid and the digit columns:
// the line keeps the plain names, the slip's digits come as m_f1 ... m_qy1.
QString HistoryFields()
{
    QStringList fields = {QStringLiteral("a.*")};
    for (const char *column : {"billcode", "billdate", "billtype", "billstate", "billsource", "op_name", "kh_name",
                               "bank_name", "bank_no", "tax_no", "zg_name", "kj_name", "skr_name", "ywy_name",
                               "department_name", "skfs_name", "m_remark", "totalqty", "totalamt", "cnamt", "zf_name",
                               "zfdate", "printqty"})
        fields << QStringLiteral("b.") + QLatin1String(column);
    for (const QString &digit : SlipDigitColumns())
        fields << QStringLiteral("b.%1 as m_%1").arg(digit);
    return fields.join(u',');
}

} // namespace

TFrm_Clt_HistoryPrice1::TFrm_Clt_HistoryPrice1(QWidget *owner)
    : QDialog(owner)
{
    setWindowTitle(QStringLiteral("历史价格"));
    CheckBox1 = new QCheckBox(this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    LB_Msg = new QLabel(this);
    LB_Msg->setObjectName(QStringLiteral("LB_Msg"));
    LB_Msg->setAlignment(Qt::AlignCenter);
    LB_Msg->setWordWrap(true);
    SpeedButton2 = FlatButton(QStringLiteral("导出"), this);
    SpBtClose = FlatButton(QStringLiteral("退出"), this);
    auto *topBar = new QHBoxLayout;
    topBar->addWidget(CheckBox1);
    topBar->addWidget(LB_Msg, 1);
    topBar->addWidget(SpeedButton2);
    topBar->addWidget(SpBtClose);

    cxGrid1 = new grid::DataGrid(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    InitGridView(cxGrid1);
    cxGrid1->setTable(&FDM_Master1);
    cxGrid1->setCheckBoxesVisible(true);
    cxGrid1->setFooterVisible(true);
    cxGrid1->setCellPaintHook(HighlightNumericCell);
    cxGrid1->setToolTip(QStringLiteral("单击右键更多操作......"));
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(topBar);
    layout->addWidget(cxGrid1, 1);

    AutoResfreshPop1 = new QMenu(this);
    Refresh1 = AutoResfreshPop1->addAction(QStringLiteral("刷新"), this, &TFrm_Clt_HistoryPrice1::LoadPriceHistory);
    Refresh1->setShortcut(QKeySequence(Qt::Key_F5));
    Refresh1->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(Refresh1);
    AutoResfreshPop1->addSeparator();
    N5 = AutoResfreshPop1->addAction(QStringLiteral("表格列配置"), this, [this] {
        if (OpenGridConfig(HistoryGridName) == 1)
            ConfigureHistoryGrid();
    });
    AttachGridPopupMenu(cxGrid1, AutoResfreshPop1);

    connect(CheckBox1, &QCheckBox::toggled, this, [this] {
        if (HistoryReady)
            LoadPriceHistory();
    });
    connect(SpeedButton2, &QPushButton::clicked, this, [this] { ExportGridToFile(this, cxGrid1); });
    connect(SpBtClose, &QPushButton::clicked, this, &QWidget::close);
    SetupGridDialog(this);
    OnFormShow(this, [this] { FormShow(); });
}

void TFrm_Clt_HistoryPrice1::FormShow()
{
    CheckBox1->setChecked(PayeeName.isEmpty());
    CheckBox1->setText(QStringLiteral("显示全部收款单位"));
    if (SourceLines && SourceLines->currentRow() >= 0)
        LB_Msg->setText(SourceLines->fieldValue(QStringLiteral("tablecode")).toString() + u' '
                        + SourceLines->fieldValue(QStringLiteral("name")).toString() + u' '
                        + SourceLines->fieldValue(QStringLiteral("goodsmodal")).toString());
    ConfigureHistoryGrid();
}

void TFrm_Clt_HistoryPrice1::ConfigureHistoryGrid()
{
    RunJob(
        this, {WaitGridCfgText, QStringLiteral("T_21131"), {}, cxGrid1}, [] { return LoadGridConfig(HistoryGridName, 1); },
        [this](GridLayout layout) {
            GridBuildOptions options;
            options.countRow = 0;
            // Only the voided state has a picture here; a print count is shown as it is.
            options.customizeColumn = [](grid::GridColumn &column, const db::MemTable &) {
                if (column.field == u"printqty")
                    column.imageItems.clear();
            };
            BuildGridColumns(cxGrid1, layout.rows, &FDM_Master1, options);
            LoadPriceHistory();
        });
}

void TFrm_Clt_HistoryPrice1::LoadPriceHistory()
{
    QString condition = QStringLiteral(" 1=1");
    QVariantList params = {ItemCode};
    if (CheckBox1->isChecked()) {
        condition += QStringLiteral(" and a.tablecode=?");
    } else {
        condition += QStringLiteral(" and b.kh_name=? and a.tablecode=?");
        params.prepend(PayeeName);
    }
    JobOptions options{WaitLoadingText, QStringLiteral("T_21132"), {}, cxGrid1, true};
    RunJob(
        this, options,
        [condition, params] {
            db::MemTable rows;
            LoadTableData(rows, 0, QStringLiteral("ss_saledetail a left join ss_sale b on a.saleid=b.saleid"),
                          HistoryFields(), QStringLiteral("b.billdate desc,a.tablecode asc"), 1, condition, params);
            return rows;
        },
        [this](const db::MemTable &rows) {
            FDM_Master1 = rows;
            ClearGridSort(cxGrid1);
            HistoryReady = true;
        });
}

void ShowPriceHistory(QWidget *owner, db::MemTable &lines, const QString &payee)
{
    if (lines.isEmpty() || lines.currentRow() < 0)
        return;
    TFrm_Clt_HistoryPrice1 dialog(owner);
    dialog.SourceLines = &lines;
    dialog.PayeeName = payee;
    dialog.ItemCode = lines.fieldValue(QStringLiteral("tablecode")).toString();
    dialog.exec();
}
