/*
 * Drives a slip with one payment item and one amount beneath the shared header of SlipFrame. The
 * amount lives as text in Edit6: each change of that text recomputes the capitals, and focus
 * changes switch it between plain and formatted form. FDM_Detail1 holds the line of the item;
 * loading fills it, SetItem overwrites its first row, and CompleteSnapshot writes the amount into
 * it as the price. FDM_Master1 holds the stored header, against which ShowsStoredAmount decides
 * whether an edited slip goes back with its stored amount and capitals or with freshly rounded
 * ones.
 */
#include "slips/SS_SaleInfo2.h"

#include "slips/Clt_HistoryPrice1.h"
#include "slips/PaymentText.h"
#include "core/common/TextHelpers.h"
#include "core/data/AmountText.h"
#include "core/data/DataHelpers.h"
#include "core/grid/GridKit.h"
#include "core/lookup/AA_TwoQuery.h"
#include "core/shell/FormHelpers.h"
#include "core/session/Globals.h"
#include "platform/grid/DisplayFormat.h"
#include "platform/sys/FloatFormat.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/PopupEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpressionValidator>

TFrm_SS_SaleInfo2::TFrm_SS_SaleInfo2(QWidget *host)
    : SlipFrame(1, host)
{
    auto *panel = new QWidget(this);
    auto *grid = new QGridLayout(panel);
    LB_GoodsItem = NewLabel(panel, QStringLiteral("LB_GoodsItem"), QStringLiteral("付款项目："));
    LB_GoodsItem->setStyleSheet(QStringLiteral("color: red;"));
    Box_Goods = new PopupEdit(panel);
    Box_Goods->setObjectName(QStringLiteral("Box_Goods"));
    Box_Goods->setReadOnly(true);
    Box_Goods->setDownKeyOpensPopup(true);
    Box_Goods->setStyleSheet(QStringLiteral("color: red;"));
    Label11 = NewLabel(panel, QStringLiteral("Label11"), QStringLiteral("总金额："));
    Edit6 = new QLineEdit(panel);
    Edit6->setObjectName(QStringLiteral("Edit6"));
    // Lets through an optional minus, digits and commas, then an optional point with digits, so
    // 1,234.50 and -5 pass and letters do not. Commas must stay allowed because FormatAmountBox
    // can write them into the box.
    Edit6->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9,]*\\.?[0-9]*")), Edit6));
    QFont bold = Edit6->font();
    bold.setBold(true);
    Edit6->setFont(bold);
    Edit6->setStyleSheet(QStringLiteral("color: red;"));
    Label12 = NewLabel(panel, QStringLiteral("Label12"), QStringLiteral("大写金额："));
    Edit_CnAmt = new QLineEdit(panel);
    Edit_CnAmt->setObjectName(QStringLiteral("Edit_CnAmt"));
    Edit_CnAmt->setReadOnly(true);
    Edit_CnAmt->setMaxLength(50);
    LB_RightMsg = new QLabel(QStringLiteral("①\r\n存\r\n根\r\n︵\r\n白\r\n︶\r\n\r\n②\r\n收\r\n款\r\n单\r\n位\r\n︵\r\n红\r\n︶"
                                            "\r\n\r\n③\r\n财\r\n务\r\n︵\r\n黄\r\n︶\r\n"),
                             panel);
    LB_RightMsg->setObjectName(QStringLiteral("LB_RightMsg"));
    grid->addWidget(LB_GoodsItem, 0, 0);
    grid->addWidget(Box_Goods, 0, 1);
    grid->addWidget(Label11, 1, 0);
    grid->addWidget(Edit6, 1, 1);
    grid->addWidget(Label12, 2, 0);
    grid->addWidget(Edit_CnAmt, 2, 1);
    grid->addWidget(LB_RightMsg, 0, 2, 4, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(3, 1);
    middleLayout()->addWidget(panel, 1);
    setTabOrder(Edit2, Box_Goods);
    setTabOrder(Box_Goods, Edit6);
    setTabOrder(Edit6, Edit_CnAmt);

    DetailPop1 = new QMenu(this);
    DetailPop1->setObjectName(QStringLiteral("DetailPop1"));
    N12 = DetailPop1->addAction(QStringLiteral("项目历史价格"), this,
                                [this] { ShowPriceHistory(this, FDM_Detail1, Box_Company->text()); });
    DetailPop1->addSeparator();
    N8 = DetailPop1->addAction(QStringLiteral("导出付款信息到粘贴板"), this, &TFrm_SS_SaleInfo2::CopyPaymentNotice);
    // An item's history needs the line of a picked item.
    connect(DetailPop1, &QMenu::aboutToShow, this, [this] { N12->setEnabled(!FDM_Detail1.isEmpty()); });
    AttachGridPopupMenu(panel, DetailPop1);

    // A picked item fills the slip's one line and puts its price into the amount box.
    SetPriceEdit(Frm_AA_TwoQuery1, Edit6);
    Box_Goods->setPopupPanel(PL_TwoQuery);
    connect(Box_Goods, &PopupEdit::initPopup, this, [this] {
        SetupTwoQuery(Frm_AA_TwoQuery1, 0, &FDM_Detail1, nullptr, QString(), PL_TwoQuery, Box_Goods, nullptr, nullptr,
                      nullptr, nullptr, QStringLiteral("aa_goods"), QStringLiteral("goodsid"), QStringLiteral("*"),
                      QStringLiteral("goodsid"), QString());
    });
    // textChanged also fires for text set by code, so a loaded slip or a picked price refreshes
    // the capitals just as typing does.
    connect(Edit6, &QLineEdit::textChanged, this, &TFrm_SS_SaleInfo2::Edit6PropertiesChange);
    Edit6->installEventFilter(this);
    // Enter leads from the item to the amount, the capitals and then a button; EnterAfterHeader
    // starts this walk at the item box.
    connect(Box_Goods, &QLineEdit::returnPressed, this, [this] { Edit6->setFocus(); });
    connect(Edit6, &QLineEdit::returnPressed, this, [this] { Edit_CnAmt->setFocus(); });
    // A disabled button cannot take the focus, so BitBtn3 takes it while BitBtn1 is disabled.
    connect(Edit_CnAmt, &QLineEdit::returnPressed, this,
            [this] { (BitBtn1->isEnabled() ? BitBtn1 : BitBtn3)->setFocus(); });
}

// The number is rounded as text and read back, so the result is the double that belongs to the
// decimal text. With two amount decimals, 1,234.567 becomes 1234.57.
double TFrm_SS_SaleInfo2::AmountValue() const
{
    return RoundToText(LineNumber(Edit6->text())).toDouble();
}

// FormatAmountBox can set the text and so enter this handler again through textChanged. That ends
// by itself: the second pass finds the formatted text already in the box and writes nothing.
void TFrm_SS_SaleInfo2::Edit6PropertiesChange()
{
    // The capitals of the amount as it will be stored, so the box shows what is saved and printed.
    Edit_CnAmt->setText(AmountToCapitals(AmountValue()));
    // An amount put in from elsewhere (a picked item's price) shows formatted as well; what the
    // operator is typing is left as typed.
    if (!Edit6->hasFocus() && !Edit6->isModified())
        FormatAmountBox();
}

// At FocusIn the box already counts as focused, so the change handler leaves the plain text set
// here unformatted. With the format #,##0.00, 1,234.56 turns into 1234.56 on entry and back on
// leaving. The event is passed on in both cases, since the box needs it for its own focus
// handling.
bool TFrm_SS_SaleInfo2::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Edit6 && event->type() == QEvent::FocusIn)
        Edit6->setText(PlainNumberText(LineNumber(Edit6->text())));
    else if (watched == Edit6 && event->type() == QEvent::FocusOut)
        FormatAmountBox();
    return SlipFrame::eventFilter(watched, event);
}

// setText clears the modified flag of the box, and that flag is what the change handler tests, so
// an earlier typed amount does not stop the new one from being formatted.
void TFrm_SS_SaleInfo2::ShowAmount(double amount)
{
    // Formatted by the change handler unless the box is being typed in.
    Edit6->setText(PlainNumberText(amount));
}

void TFrm_SS_SaleInfo2::FormatAmountBox()
{
    // The box shows the amount as it is saved, printed and put into capitals, in the amounts'
    // display format; a stored amount finer than today's amount decimals keeps its digits.
    const double amount = ShowsStoredAmount() ? LineNumber(Edit6->text()) : AmountValue();
    const QString format = NumberDisplayFormat(2);
    QString formatted = grid::FormatDisplayValue(amount, format);
    // The format may drop digits the amount has, which shows when the text is read back. With
    // #,##0.00 a stored 1234.567 gives 1,234.57, so a second try with up to six decimals gives
    // 1,234.567; the separators follow the configured format.
    if (LineNumber(formatted) != amount)
        formatted = grid::FormatDisplayValue(amount, format.contains(QLatin1Char(',')) ? QStringLiteral("#,##0.######")
                                                                                     : QStringLiteral("0.######"));
    // Text that does not read back as exactly this amount is never written, so formatting cannot
    // change the value. Skipping equal text also ends the round trip through the change handler.
    if (LineNumber(formatted) == amount && formatted != Edit6->text())
        Edit6->setText(formatted);
}

void TFrm_SS_SaleInfo2::ClearOwnPart()
{
    FDM_Detail1.clear();
    Box_Goods->clear();
    Box_Goods->setToolTip(QString());
    ShowAmount(0);
    // textChanged stays silent when the box already holds the same text, so the handler is called
    // directly; otherwise capitals put there by FillOwnHeader could remain.
    Edit6PropertiesChange();
}

void TFrm_SS_SaleInfo2::FillOwnHeader(const db::MemTable &master)
{
    ShowAmount(master.value(0, QStringLiteral("totalamt")).toDouble());
    // Must follow ShowAmount, whose change handler writes computed capitals; the stored ones then
    // replace them.
    Edit_CnAmt->setText(master.value(0, QStringLiteral("cnamt")).toString());
}

void TFrm_SS_SaleInfo2::CopyOwnHeader(const db::MemTable &copy)
{
    FillOwnHeader(copy);
}

void TFrm_SS_SaleInfo2::LoadSlipDetails(qint64 slipId, qint64 copySourceId)
{
    RunJob(
        this, LinesLoad(QStringLiteral("T_21015"), WaitLoadingText),
        [slipId, copySourceId] {
            return std::pair(LoadSlipLines(slipId), copySourceId > 0 ? LoadSlipLines(copySourceId) : db::MemTable());
        },
        [this](const std::pair<db::MemTable, db::MemTable> &loaded) {
            FDM_Detail1 = loaded.first;
            // Comes after the assignment, which replaces the whole table and would otherwise
            // discard the copied lines.
            AppendCopiedLines(loaded.second);
            if (FDM_Detail1.rowCount() > 0) {
                Box_Goods->setText(FDM_Detail1.value(0, QStringLiteral("name")).toString());
                Box_Goods->setToolTip(FDM_Detail1.value(0, QStringLiteral("tablecode")).toString());
            }
            FinishLoad();
        });
}

void TFrm_SS_SaleInfo2::SetItem(const QString &code, const QString &name, const QString &model, const QString &unit,
                                double price)
{
    // A table without fields cannot take a line, so the pick is ignored as a whole and the boxes
    // keep their contents.
    if (FDM_Detail1.fieldCount() == 0)
        return;
    // A row is appended only to an empty table; a later pick overwrites the first row, which keeps
    // the slip at one line.
    if (FDM_Detail1.rowCount() == 0)
        FDM_Detail1.append();
    else
        FDM_Detail1.setCurrentRow(0);
    FDM_Detail1.setFieldValue(QStringLiteral("tablecode"), code);
    FDM_Detail1.setFieldValue(QStringLiteral("name"), name);
    FDM_Detail1.setFieldValue(QStringLiteral("goodsmodal"), model);
    FDM_Detail1.setFieldValue(QStringLiteral("unit_name"), unit);
    FDM_Detail1.setFieldValue(QStringLiteral("qty"), 1.0);
    FDM_Detail1.setFieldValue(QStringLiteral("price"), price);
    FDM_Detail1.setFieldValue(QStringLiteral("d_skfs_name"), CurrentBillDefaults().DefaultPayMethod);
    FDM_Detail1.post();
    Box_Goods->setText(name);
    Box_Goods->setToolTip(code);
    ShowAmount(price);
}

// Compares numbers, not texts, so 1,234.50 and 1234.5 both match a stored 1234.5. An amount that
// was changed and then typed back counts as stored again.
bool TFrm_SS_SaleInfo2::ShowsStoredAmount() const
{
    return EditMode == 1 && FDM_Master1.rowCount() > 0
           && LineNumber(Edit6->text()) == LineNumber(FDM_Master1.value(0, QStringLiteral("totalamt")));
}

bool TFrm_SS_SaleInfo2::CompleteSnapshot(SlipSnapshot &slip)
{
    slip.totalQty = 1;
    // A stored amount the box still shows goes back as stored, with its capitals: read through
    // today's amount decimals it could lose digits its capitals still name.
    const bool keepStored = ShowsStoredAmount();
    if (keepStored) {
        slip.totalAmt = LineNumber(FDM_Master1.value(0, QStringLiteral("totalamt")));
        slip.capitals = FDM_Master1.value(0, QStringLiteral("cnamt")).toString();
    } else {
        slip.totalAmt = AmountValue();
        slip.capitals = AmountToCapitals(slip.totalAmt);
    }
    // The one line carries the amount as its price; an untouched stored line stays as it is.
    if (!Box_Goods->text().isEmpty() && FDM_Detail1.rowCount() > 0 && (!keepStored || FDM_Detail1.changeCount() > 0)) {
        // Example: picking another item whose price equals the stored total leaves the amount as
        // stored, yet the line has changes, so quantity and price are written. If the operator
        // types 100 over a picked price of 80, the line is saved with quantity 1 and price 100.
        FDM_Detail1.setCurrentRow(0);
        FDM_Detail1.setFieldValue(QStringLiteral("qty"), 1.0);
        FDM_Detail1.setFieldValue(QStringLiteral("price"), slip.totalAmt);
        FDM_Detail1.post();
    }
    slip.lines = FDM_Detail1;
    // With an empty item box the slip goes out without a line, while its amount and capitals are
    // still passed on.
    if (Box_Goods->text().isEmpty())
        slip.lines.emptyRows();
    return true;
}

void TFrm_SS_SaleInfo2::EnterAfterHeader()
{
    Box_Goods->setFocus();
}

QStringList TFrm_SS_SaleInfo2::OwnPartTexts() const
{
    // The amount as a number: the box shows it formatted or plain as the focus comes and goes.
    return {Box_Goods->text(), PlainNumberText(LineNumber(Edit6->text()))};
}

// Cuts the closing colon off the label, 付款项目： giving 付款项目. The label text must therefore end in
// one character that can go.
QString TFrm_SS_SaleInfo2::ItemCaption() const
{
    return DropLastChar(LB_GoodsItem->text());
}

// Amount and item are read from the boxes as they stand, so the notice can be copied before the
// slip is saved.
void TFrm_SS_SaleInfo2::CopyPaymentNotice()
{
    PaymentNotice notice = NoticeOfHeader();
    notice.totalAmt = AmountValue();
    QApplication::clipboard()->setText(BuildPaymentText(notice, Box_Goods->text()));
    ShowInfoBox(QStringLiteral("导出成功！"));
}
