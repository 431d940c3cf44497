/*
 * Shows the stored slip lines with one item's code, newest slip first, for one payee or for all.
 * ShowPriceHistory takes the code from the caller's current line and runs the dialog modally.
 * FormShow sets the check box from PayeeName, and each later toggle reloads the list.
 * ListCondition and ListValues both read that box, so condition and values have to change
 * together.
 */
#include "slips/Clt_HistoryPrice1.h"

#include "core/data/SlipLineAmounts.h"
#include "core/grid/GridKit.h"
#include "core/shell/FormHelpers.h"
#include "platform/grid/DataGrid.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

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
    // arg() replaces both marks at once: "f1" gives "b.f1 as m_f1". Without the new name the
    // slip's digits would clash with those of the line, which come with a.*.
    for (const QString &digit : SlipDigitColumns())
        fields << QStringLiteral("b.%1 as m_%1").arg(digit);
    return fields.join(u',');
}

} // namespace

TFrm_Clt_HistoryPrice1::TFrm_Clt_HistoryPrice1(QWidget *owner)
    : ListDialog(QStringLiteral("历史价格"), HistoryGridName, {}, owner)
{
    UseAllRows();
    HideSearch();
    // SpeedButton2 calls ExportRows itself and takes the place of this inherited action.
    ExportAction->setVisible(false);
    cxGrid1->setFooterVisible(true);
    cxGrid1->setCellPaintHook(HighlightNumericCell);

    CheckBox1 = new QCheckBox(this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    LB_Msg = new QLabel(this);
    LB_Msg->setObjectName(QStringLiteral("LB_Msg"));
    LB_Msg->setAlignment(Qt::AlignCenter);
    LB_Msg->setWordWrap(true);
    // The export goes without a right check.
    SpeedButton2 = CommandButton("SpeedButton2", QStringLiteral("导出"));
    SpBtClose = CommandButton("SpBtClose", QStringLiteral("退出"));
    ToolBar->insertWidget(0, CheckBox1);
    // The stretch gives the label the spare width, which keeps the two buttons at the right edge.
    ToolBar->insertWidget(1, LB_Msg, 1);
    ToolBar->addWidget(SpeedButton2);
    ToolBar->addWidget(SpBtClose);

    // toggled also fires when code sets the box, not just on a click; that is why FormShow blocks
    // the signal.
    connect(CheckBox1, &QCheckBox::toggled, this, &ListPanel::ResetAndReload);
    connect(SpeedButton2, &QToolButton::clicked, this, &ListPanel::ExportRows);
    connect(SpBtClose, &QToolButton::clicked, this, &QWidget::close);
    OnFormShow(this, [this] { FormShow(); });
}

void TFrm_Clt_HistoryPrice1::FormShow()
{
    {
        // The box is set before the first load: setting it loads nothing.
        const QSignalBlocker quiet(CheckBox1);
        // Without a payee the list starts with all of them, as the narrower condition would
        // otherwise look for slips with an empty kh_name.
        CheckBox1->setChecked(PayeeName.isEmpty());
    }
    CheckBox1->setText(QStringLiteral("显示全部收款单位"));
    // Without a current line the label stays empty.
    if (SourceLines && SourceLines->currentRow() >= 0)
        LB_Msg->setText(SourceLines->fieldValue(QStringLiteral("tablecode")).toString() + u' '
                        + SourceLines->fieldValue(QStringLiteral("name")).toString() + u' '
                        + SourceLines->fieldValue(QStringLiteral("goodsmodal")).toString());
}

ListQuery TFrm_Clt_HistoryPrice1::Query() const
{
    // The left join keeps a line whose slip is not found, with empty slip columns. Such a line
    // appears only under "显示全部收款单位", since the payee condition on b.kh_name drops it.
    return {.from = QStringLiteral("ss_saledetail a left join ss_sale b on a.saleid=b.saleid"),
            .fields = HistoryFields(),
            .order = QStringLiteral("b.billdate desc,a.tablecode asc"),
            .keyField = QStringLiteral("saledetailid")};
}

QString TFrm_Clt_HistoryPrice1::ListCondition() const
{
    // The values from ListValues fill ?3 and ?4 in that order: the item code first, then the
    // payee.
    return CheckBox1->isChecked() ? QStringLiteral(" 1=1 and a.tablecode=?3")
                                  : QStringLiteral(" 1=1 and a.tablecode=?3 and b.kh_name=?4");
}

QVariantList TFrm_Clt_HistoryPrice1::ListValues() const
{
    // One value for the condition with ?3 alone, two for the one that also has ?4.
    if (CheckBox1->isChecked())
        return {ItemCode};
    return {ItemCode, PayeeName};
}

GridBuildOptions TFrm_Clt_HistoryPrice1::ColumnOptions() const
{
    GridBuildOptions options;
    options.countRow = 0;
    // Only the voided state has a picture here; a print count is shown as it is.
    options.customizeColumn = [](grid::GridColumn &column, const db::MemTable &) {
        if (column.field == u"printqty")
            column.imageItems.clear();
    };
    return options;
}

// Does nothing without a current line, since the item code comes from it. Returns after the
// operator closed the window.
void ShowPriceHistory(QWidget *owner, db::MemTable &lines, const QString &payee)
{
    if (lines.isEmpty() || lines.currentRow() < 0)
        return;
    // The dialog lives on the stack and exec() blocks, so the pointer to the caller's table is not
    // used after this function ends.
    TFrm_Clt_HistoryPrice1 dialog(owner);
    dialog.SourceLines = &lines;
    dialog.PayeeName = payee;
    // The list is filtered by this copy, while FormShow reads the caption from SourceLines. All
    // three fields must be set before exec(), because showing the window already uses them.
    dialog.ItemCode = lines.fieldValue(QStringLiteral("tablecode")).toString();
    dialog.exec();
}
