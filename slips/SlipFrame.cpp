/*
 * Shows one slip, lets the operator edit it and saves it. ResetSlip is the starting point: it
 * clears the frame and starts two loads, one for the header and one for the lines, and FinishLoad
 * records a fingerprint of the content once both have reported. HasUnsavedChanges compares the
 * screen with that fingerprint. Saving copies the screen into a SlipSnapshot, validates it and
 * hands it to SaveSlipWorker; AfterSave then closes the host of a stored slip or resets the frame
 * for the next new one. EditMode 1 stands for a stored slip, other values for a new one.
 */
#include "slips/SlipFrame.h"

#include "slips/PrintBill.h"
#include "slips/SlipLineCopy.h"
#include "core/common/TextHelpers.h"
#include "core/data/BillCode.h"
#include "core/data/CodeText.h"
#include "core/data/DataHelpers.h"
#include "core/grid/GridConfig.h"
#include "core/grid/GridKit.h"
#include "core/kit/LineGrid.h"
#include "core/lookup/LookupBoxes.h"
#include "core/shell/Rights.h"
#include "core/session/Globals.h"
#include "core/work/WaitLoading1.h"
#include "platform/sys/Clock.h"
#include "platform/sys/DateTexts.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/PopupEdit.h"
#include "platform/ui/WholeTexts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLineEdit *NewEdit(QWidget *parent, const QString &name, int maxLength)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    // With 0 or less the edit keeps Qt's own default limit.
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    return edit;
}

} // namespace

SlipFrame::SlipFrame(int billType, QWidget *host)
    : QWidget(host)
    , m_billType(billType)
    , m_host(host)
{
    setObjectName(billType == 0 ? QStringLiteral("Frm_SS_SaleInfo1") : QStringLiteral("Frm_SS_SaleInfo2"));
    auto *layout = new QVBoxLayout(this);
    // The order matters: this creates GridPanel1, which carries the grid layout, and BuildHeader
    // then creates the payee and bank boxes that BuildHeaderLookups connects.
    BuildHeaderParts(this);
    auto *grid = new QGridLayout(GridPanel1);
    grid->setContentsMargins(0, 0, 0, 0);
    BuildHeader(grid);
    BuildHeaderLookups(this, Box_Company, Edit5, Edit3, Edit4);
    layout->addWidget(GridPanel1);
    // Takes all the spare height through its stretch of 1, so header and bottom bar keep their
    // size.
    m_middle = new QVBoxLayout;
    layout->addLayout(m_middle, 1);
    BuildBottomBar(layout);

    // Hooked to the table instead of to an editor, so the amount is worked out when a line is
    // posted, whichever code changed it.
    FDM_Detail1.beforePost = [](db::MemTable &line) { ComputeLineAmount(line); };

    LoadHeaderLabels(this, QStringLiteral("T_21011"));
}

SlipFrame::~SlipFrame() = default;

void SlipFrame::BuildHeader(QGridLayout *grid)
{
    QWidget *panel = GridPanel1;
    grid->addWidget(LB_BillTitle, 0, 0, 1, 9);

    AID_Cmmon = new ActivityIndicator(panel);
    AID_Cmmon->setObjectName(QStringLiteral("AID_Cmmon"));
    AID_Cmmon->hide();
    grid->addWidget(AID_Label, 1, 0);
    grid->addWidget(AID_Cmmon, 1, 1);

    Label30 = NewLabel(panel, QStringLiteral("Label30"), QStringLiteral("单据编号："));
    Edit1 = NewEdit(panel, QStringLiteral("Edit1"), 50);
    SetTextColor(EditOP, SlipGreyText);
    grid->addWidget(Label23, 1, 3);
    grid->addWidget(DateTimePicker1, 1, 4);
    grid->addWidget(Label30, 1, 5);
    grid->addWidget(Edit1, 1, 6);
    grid->addWidget(Label31, 1, 7);
    grid->addWidget(EditOP, 1, 8);

    Label1 = NewLabel(panel, QStringLiteral("Label1"), QStringLiteral("收款单位："));
    SetTextColor(Label1, Qt::red);
    Box_Company = NewLookupBox(panel, QStringLiteral("Box_Company"));
    SetTextColor(Box_Company, Qt::red);
    Label4 = NewLabel(panel, QStringLiteral("Label4"), QStringLiteral("开户银行："));
    Edit5 = NewEdit(panel, QStringLiteral("Edit5"), 50);
    Label5 = NewLabel(panel, QStringLiteral("Label5"), QStringLiteral("开户账号："));
    Edit3 = NewEdit(panel, QStringLiteral("Edit3"), 100);
    Label2 = NewLabel(panel, QStringLiteral("Label2"), QStringLiteral("税号："));
    Edit4 = NewEdit(panel, QStringLiteral("Edit4"), 100);

    // Each pair takes a label column and the editor column to its right. Box_KJ, at r = 1 and c =
    // 1, lands in row 3 with its label in column 3 and the box in column 4.
    const QList<QPair<QLabel *, QWidget *>> rows[] = {
        {{Label1, Box_Company}, {Label4, Edit5}, {Label5, Edit3}, {Label2, Edit4}},
        {{Label3, Box_ZG}, {Label6, Box_KJ}, {Label7, Box_SKR}, {Label19, Box_YWY}},
        {{Label18, Box_Department}, {Label8, Box_SKFS}, {Label9, Edit2}},
    };
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < rows[r].size(); ++c) {
            grid->addWidget(rows[r].at(c).first, r + 2, 1 + 2 * c);
            // The last row has only three pairs, so the remark starts in column 6 and spans 3
            // columns to end at column 8 like the rows above.
            const bool remark = rows[r].at(c).second == Edit2;
            grid->addWidget(rows[r].at(c).second, r + 2, 2 + 2 * c, 1, remark ? 3 : 1);
        }
    }
    // The editors sit in the even columns, which share the spare width; the label columns stay as
    // narrow as their captions.
    for (int c = 2; c <= 8; c += 2)
        grid->setColumnStretch(c, 1);

    // Enter walks the header in reading order and ends on the save button (or exit when saving is
    // not possible).
    const QList<QWidget *> order = {DateTimePicker1, Edit1, EditOP, Box_Company, Edit5, Edit3, Edit4,
                                    Box_ZG, Box_KJ, Box_SKR, Box_YWY, Box_Department, Box_SKFS, Edit2};
    // Tab follows the same list as Enter. The last editor has no successor, so 14 editors give 13
    // links.
    for (int i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order.at(i), order.at(i + 1));
    WatchEnterOrder(order, this);
}

bool SlipFrame::eventFilter(QObject *watched, QEvent *event)
{
    // An Enter that was walked on ends here; everything else goes to the base class.
    return WalkOnEnter(watched, event, [this] { EnterAfterHeader(); }) || QWidget::eventFilter(watched, event);
}

void SlipFrame::EnterAfterHeader()
{
    FocusSaveOrExit();
}

// Reads no member of the frame and returns the lines by value in ascending saledetailid; an id
// without lines gives a table without rows.
db::MemTable SlipFrame::LoadSlipLines(qint64 slipId)
{
    db::MemTable lines;
    LoadTableData(lines, 0, QStringLiteral("ss_saledetail a"), QStringLiteral("*"), QStringLiteral("saledetailid asc"),
                  1, QStringLiteral("saleid=?"), {slipId});
    return lines;
}

// Adding items to an empty combo box selects the first one and puts it into the edit field, so
// callers must set the remark text after this call, as FillNewSlipDefaults and
// SetHeaderTextsFromRow do.
void SlipFrame::FillRemarkBox(const QStringList &remarks)
{
    Edit2->clear();
    Edit2->addItems(remarks);
}

// Reads the boxes as they stand, so edits that are not yet saved are included.
PaymentNotice SlipFrame::NoticeOfHeader() const
{
    PaymentNotice notice;
    notice.payee = Box_Company->text();
    notice.bankName = Edit5->text();
    notice.bankNo = Edit3->text();
    notice.taxNo = Edit4->text();
    notice.payer = Box_SKR->text();
    notice.remark = Edit2->currentText();
    return notice;
}

void SlipFrame::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Follows the payee box but never goes below 180: a payee box of 150 gives 180, one of 240
    // gives 240.
    BoxPrintStyle->setFixedWidth(std::max(180, Box_Company->width()));
}

void SlipFrame::BuildBottomBar(QVBoxLayout *layout)
{
    auto *bar = new QHBoxLayout;
    Label29 = new QLabel(QStringLiteral("打印样式："), this);
    Label29->setObjectName(QStringLiteral("Label29"));
    BoxPrintStyle = new QComboBox(this);
    BoxPrintStyle->setObjectName(QStringLiteral("BoxPrintStyle"));
    BoxPrintStyle->setMaxVisibleItems(50);
    BoxPrintStyle->setMinimumWidth(180);
    CheckBox1 = new QCheckBox(QStringLiteral("打印单据"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    // Creates the three buttons, so it has to precede both the layout and the connections below.
    BuildSlipButtons(this);
    bar->addWidget(Label29);
    bar->addWidget(BoxPrintStyle);
    bar->addWidget(CheckBox1);
    bar->addStretch(1);
    bar->addWidget(BitBtn4);
    bar->addWidget(BitBtn1);
    bar->addWidget(BitBtn3);
    layout->addLayout(bar);
    connect(BitBtn1, &QPushButton::clicked, this, &SlipFrame::BitBtn1Click);
    connect(BitBtn3, &QPushButton::clicked, this, &SlipFrame::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &SlipFrame::BitBtn4Click);
}

int SlipFrame::ChosenStyleId() const
{
    // An empty box has index -1 and gives 0, which AfterSave takes as no style to print with.
    return BoxPrintStyle->currentIndex() < 0 ? 0 : BoxPrintStyle->currentData().toInt();
}

QStringList SlipFrame::BoxTexts() const
{
    return {Box_Company->text(), Edit5->text(),  Edit3->text(),   Edit4->text(),
            Box_ZG->text(),      Box_KJ->text(), Box_SKR->text(), Box_YWY->text(),
            Box_Department->text(), Box_SKFS->text(), Edit2->currentText()};
}

void SlipFrame::ResetSlip()
{
    const SystemSettings settings = CurrentSettings();
    const SessionInfo session = CurrentSession();
    // A freely typed payee has no list to drop down.
    Box_Company->setPopupPanel(settings.FreePayeeNameFlag ? nullptr : PL_TwoQuery);
    // With free names the payee is typed in, and the hint is built from the caption without its
    // colon: "收款单位：" gives "请输入收款单位". Otherwise the box is read-only and has the lookup panel to
    // fill it. Both branches set everything, because the setting may have changed since the last
    // reset.
    if (settings.FreePayeeNameFlag) {
        Box_Company->setReadOnly(false);
        Box_Company->setPlaceholderText(QStringLiteral("请输入") + DropLastChar(Label1->text()));
    } else {
        Box_Company->setReadOnly(true);
        Box_Company->setPlaceholderText(QString());
    }
    const bool mayPrint = HasRight(QStringLiteral("0101007"));
    CheckBox1->setEnabled(mayPrint);
    // Without the right the box is also unchecked, since a disabled but checked box would still
    // count as a wish to print in BitBtn1Click.
    CheckBox1->setChecked(mayPrint && session.PrintAfterSaveFlag);
    ShowBillDateEditable(settings.EditBillDateFlag);
    Edit1->setReadOnly(!settings.EditBillCodeFlag);
    const QColor numberColor = settings.EditBillCodeFlag ? palette().color(QPalette::WindowText) : SlipGreyText;
    SetTextColor(Edit1, numberColor);
    SetTextColor(Label30, numberColor);

    // The copy ids belong to the first reset of a new slip after they were set, whatever its loads
    // find; a stored slip is never filled from another one.
    const bool newSlip = EditMode != 1;
    // exchange(0) returns the id and leaves 0 behind, so the reset that follows a save starts with
    // an empty slip. For a stored slip the ids are not touched and stay there for the next new
    // one.
    const qint64 copyMaster = newSlip ? CopySourceMasterId.exchange(0) : 0;
    const qint64 copyDetail = newSlip ? CopySourceDetailId.exchange(0) : 0;
    // Has to happen before the loads start, because HeaderLoad and LinesLoad join the round that
    // is current; loads of an earlier reset then belong to an older round.
    m_headerLoads.newRound();
    m_lineLoads.newRound();
    // One for the header and one for the lines, set before either load can report to FinishLoad.
    m_pendingLoads = 2;
    ClearOwnPart();
    if (EditMode == 1) {
        // Nothing may be saved before the stored slip is on the screen.
        BitBtn1->setEnabled(false);
        LoadSlipHeader(SlipId);
    } else {
        // AfterSave leaves the id of the slip just saved here; it must not be carried into the
        // next new slip.
        SlipId = 0;
        PrepareNewSlip(copyMaster);
    }
    // At most one of the two ids is set: a stored slip has no copy source, and a new slip passes 0
    // as its own id.
    LoadSlipDetails(EditMode == 1 ? SlipId : 0, copyDetail);
}

void SlipFrame::FinishLoad()
{
    // The count goes from 2 to 1 without effect, and from 1 to 0 the content is recorded. At 0
    // already, as after a slip that was not found, the call does nothing.
    if (m_pendingLoads > 0 && --m_pendingLoads == 0)
        m_loadedContent = ContentFingerprint();
}

// Whatever the operator can change must be part of this text, or its change would be lost without
// a question on closing.
QString SlipFrame::ContentFingerprint() const
{
    QStringList parts = BoxTexts();
    parts << DateTimePicker1->date().toString(Qt::ISODate) << Edit1->text() << OwnPartTexts();
    for (int row = 0; row < FDM_Detail1.rowCount(); ++row) {
        for (int field = 0; field < FDM_Detail1.fieldCount(); ++field)
            parts << FDM_Detail1.value(row, field).toString();
    }
    // The separator keeps neighbouring fields apart: "ab" and "c" would otherwise give the same
    // text as "a" and "bc".
    return parts.join(QChar(0x1f));
}

bool SlipFrame::HasUnsavedChanges() const
{
    // During a reset the screen differs from the recorded content without any edit, so it does not
    // count as changed. m_closeConfirmed is set where the frame closes itself, after a saved edit
    // or a missing slip.
    return !m_closeConfirmed && !IsResetting() && ContentFingerprint() != m_loadedContent;
}

bool SlipFrame::MayClose()
{
    if (!HasUnsavedChanges())
        return true;
    return AskYesNo(QStringLiteral("资料已修改，是否放弃修改并退出？"));
}

JobOptions SlipFrame::HeaderLoad(const QString &siteCode)
{
    JobOptions options{{}, siteCode};
    options.indicator = AID_Cmmon;
    options.sequence = &m_headerLoads;
    options.joinRound = true;
    return options;
}

JobOptions SlipFrame::LinesLoad(const QString &siteCode, const QString &waitText)
{
    JobOptions options{{}, siteCode};
    // The text is captured by copy because the callback runs after this method has returned.
    options.ownWait = [this, waitText](bool on) { ToggleSlipWait(on, on ? waitText : QString()); };
    options.sequence = &m_lineLoads;
    options.joinRound = true;
    return options;
}

void SlipFrame::PrepareNewSlip(qint64 copySourceId)
{
    struct NewSlipStart {
        QString billCode;
        db::MemTable styles;
        QStringList remarks;
        db::MemTable copy;
    };
    // The number rule depends on the slip kind: 4 for kind 0, 5 for the other.
    const int rule = m_billType == 0 ? 4 : 5;
    // A local copy, so that the work step captures plain values and not the frame.
    const int kind = m_billType;
    RunJob(
        this, HeaderLoad(QStringLiteral("T_21012")),
        [copySourceId, rule, kind] {
            NewSlipStart start{BuildBillCodeOnNewConnection(rule), LoadPrintStyles(kind), LoadRemarkNames(0), {}};
            // Without a source id, or when no such slip is found, copy stays without rows and the
            // last step leaves the defaults as they are.
            if (copySourceId > 0)
                LoadTableData(start.copy, 0, QStringLiteral("ss_sale a"), QStringLiteral("*"),
                              QStringLiteral("saleid asc"), 1, QStringLiteral("saleid=?"), {copySourceId});
            return start;
        },
        [this](const NewSlipStart &start) {
            // A copied value longer than its box allows comes over whole.
            FillWithoutCutting(GridPanel1, [this, &start] {
                // The defaults go first because they clear the payee, bank and remark boxes; after
                // the copy they would wipe it out.
                FillNewSlipDefaults(start.billCode, start.styles, start.remarks);
                if (start.copy.rowCount() > 0)
                    CopySlipHeader(start.copy);
            });
            // Only after the boxes are filled, or the filling itself would look like a change by
            // the operator.
            FinishLoad();
        });
}

void SlipFrame::FillNewSlipDefaults(const QString &billCode, const db::MemTable &styles, const QStringList &remarks)
{
    ShowNewSlipDefaults();
    Box_Company->clear();
    Box_Company->setTag(0);
    Edit5->clear();
    Edit3->clear();
    Edit4->clear();
    FillRemarkBox(remarks);
    Edit2->setEditText(QString());
    Edit1->setText(billCode);
    // Kept so that BitBtn1Click can tell a number left as proposed from one typed by the operator.
    m_proposedBillCode = billCode;
    FillStyleBox(BoxPrintStyle, styles);
}

void SlipFrame::SetHeaderTextsFromRow(const db::MemTable &row, bool withNumberAndDate)
{
    // Reads row 0, so the table must have a row; both paths that lead here check that before.
    auto text = [&row](const char *column) { return row.value(0, QLatin1String(column)).toString(); };
    if (withNumberAndDate) {
        // Only the first ten characters are parsed, so a time behind the date does not spoil the
        // conversion.
        DateTimePicker1->setDate(QDate::fromString(text("billdate").left(10), DateFormat));
        Edit1->setText(text("billcode"));
        EditOP->setText(text("op_name"));
    }
    Box_Company->setText(text("kh_name"));
    Edit5->setText(text("bank_name"));
    Edit3->setText(text("bank_no"));
    Edit4->setText(text("tax_no"));
    Box_ZG->setText(text("zg_name"));
    Box_KJ->setText(text("kj_name"));
    Box_SKR->setText(text("skr_name"));
    Box_YWY->setText(text("ywy_name"));
    Box_Department->setText(text("department_name"));
    Box_SKFS->setText(text("skfs_name"));
    Edit2->setEditText(text("m_remark"));
}

void SlipFrame::CopySlipHeader(const db::MemTable &copy)
{
    // Date, number and operator stay those of the new slip.
    SetHeaderTextsFromRow(copy, false);
    CopyOwnHeader(copy);
}

void SlipFrame::LoadSlipHeader(qint64 slipId)
{
    struct StoredHeader {
        db::MemTable master;
        QStringList remarks;
        bool found = false;
    };
    RunJob(
        this, HeaderLoad(QStringLiteral("T_21013")),
        [slipId] {
            StoredHeader header;
            const TableLoad load = LoadTableData(header.master, 0, QStringLiteral("ss_sale a"), QStringLiteral("*"),
                                                 QStringLiteral("saleid asc"), 1, QStringLiteral("saleid=?"), {slipId});
            header.remarks = LoadRemarkNames(0);
            // A failed query and an empty result both count as not found.
            header.found = load.ok && header.master.rowCount() > 0;
            return header;
        },
        [this](const StoredHeader &header) {
            if (!header.found) {
                // A blank pane in the edit window could be saved as a new slip: it closes instead.
                m_pendingLoads = 0;
                // The count is 0 by now, so a lines load that reports while this box is open
                // records nothing.
                ShowInfoBox(QStringLiteral("单据不存在或已被删除！"));
                // Set before the close, so that HasUnsavedChanges answers false and MayClose asks
                // nothing.
                m_closeConfirmed = true;
                CloseSlipHost();
                return;
            }
            FillRemarkBox(header.remarks);
            // A stored value longer than its box allows (an imported number, a long bank name) is
            // shown whole, so a save of other changes keeps it.
            FillWithoutCutting(GridPanel1, [this, &header] { FillSlipHeader(header.master); });
            FinishLoad();
        });
}

void SlipFrame::FillSlipHeader(const db::MemTable &master)
{
    // Kept for saving: BitBtn1Click takes the stored number from it and puts the whole row into
    // the snapshot.
    FDM_Master1 = master;
    SetHeaderTextsFromRow(master, true);
    FillOwnHeader(master);
    // Print choice and "新单" belong to new slips. Hiding CheckBox1 also turns printing off, because
    // BitBtn1Click asks for its visibility.
    for (QWidget *hidden : {static_cast<QWidget *>(Label29), static_cast<QWidget *>(BoxPrintStyle),
                            static_cast<QWidget *>(CheckBox1), static_cast<QWidget *>(BitBtn4)})
        hidden->hide();
    HideNewSlipControls();
    // Only state 0 can be edited. In any other state the save button, disabled by ResetSlip, stays
    // so and the frame's own part is locked too.
    const bool open = master.value(0, QStringLiteral("billstate")).toInt() == 0;
    BitBtn1->setEnabled(open);
    if (!open)
        LockOwnPart();
}

void SlipFrame::ToggleSlipWait(bool on, const QString &text)
{
    ShowFrameWaitWindow(this, waitGrid, on, text, 2, Box_Company);
}

void SlipFrame::AppendCopiedLines(const db::MemTable &source, const QStringList &skip)
{
    AppendCopiedRows(FDM_Detail1, source, LineKeys + skip);
}

void SlipFrame::BitBtn1Click()
{
    // Changing a stored slip and adding a new one need different rights.
    const bool editing = EditMode == 1;
    if (!CheckRight(editing ? QStringLiteral("0101004") : QStringLiteral("0101003"),
                    RightRefusalText(RefusalPathStaff, QStringLiteral("付款开单"),
                                     editing ? QStringLiteral("修改") : QStringLiteral("新增"))))
        return;
    // Everything the save needs is copied here, so the work step in SaveSlipWorker reads no
    // widget.
    SlipSnapshot slip;
    slip.billType = m_billType;
    slip.editMode = EditMode;
    slip.slipId = SlipId;
    slip.billDate = DateTimePicker1->date();
    // A typed number is taken in plain form; the stored number of an edited slip, left alone, stays
    // as it is.
    slip.billCode = TypedCode(Edit1->text(), EditMode == 1 && FDM_Master1.rowCount() > 0
                                                 ? FDM_Master1.value(0, QStringLiteral("billcode")).toString()
                                                 : QString());
    // True only for a new slip whose number is filled in and still equals the proposal; a typed
    // number that differs, or an empty one, gives false.
    slip.billCodeProposed = EditMode != 1 && !slip.billCode.isEmpty() && slip.billCode == m_proposedBillCode;
    slip.boxTexts = BoxTexts();
    slip.master = FDM_Master1;
    slip.printAfterSave = CheckBox1->isChecked() && CheckBox1->isVisible() && BoxPrintStyle->count() > 0;
    slip.styleId = ChosenStyleId();
    // Comes before the totals are read and the slip is validated, since both work on the completed
    // snapshot; false ends the save here.
    if (!CompleteSnapshot(slip))
        return;
    TotalQty = slip.totalQty;
    TotalAmt = slip.totalAmt;
    // An empty text means the slip may be saved; otherwise it is the message for the operator. The
    // captions are passed in so that the message can use the names shown on the screen.
    const QString refusal = ValidateSlip(slip, DropLastChar(Label1->text()), ItemCaption());
    if (!refusal.isEmpty()) {
        ShowInfoBox(refusal);
        return;
    }
    SaveSlipWorker(slip);
}

void SlipFrame::SaveSlipWorker(const SlipSnapshot &slip)
{
    struct Saved {
        QString result;
        qint64 newSlipId = 0;
        QString storedCode;
    };
    JobOptions options{{}, QStringLiteral("T_21014"), QStringLiteral("保存失败！")};
    options.ownWait = [this](bool on) { ToggleSlipWait(on, on ? WaitSavingText : QString()); };
    RunJob(
        this, options,
        [slip] {
            // Works on its own copy of the slip. The new id and the number stored come back
            // through the arguments, the outcome as the returned text.
            Saved saved;
            saved.result = SaveSlip(slip, saved.newSlipId, &saved.storedCode);
            return saved;
        },
        [this, shownCode = slip.billCode, print = slip.printAfterSave, styleId = slip.styleId](const Saved &saved) {
            AfterSave(saved.result, saved.newSlipId, shownCode, saved.storedCode, print, styleId);
        });
}

void SlipFrame::AfterSave(const QString &result, qint64 newSlipId, const QString &shownCode,
                          const QString &storedCode, bool print, int styleId)
{
    // An empty result is a completed save. "no" also passes, but without the number check below;
    // any other text is shown and the slip stays on the screen for another try.
    if (!result.isEmpty() && result != u"no") {
        ShowInfoBox(result);
        return;
    }
    if (EditMode != 1 && result.isEmpty() && !shownCode.isEmpty() && storedCode != shownCode) {
        // Another save took the proposed number meanwhile: the operator files the slip by the
        // number it was stored under.
        Edit1->setText(storedCode);
        ShowInfoBox(QStringLiteral("单据编号【%1】已被其它单据使用，本单已保存为【%2】！").arg(shownCode, storedCode));
    }
    if (EditMode == 1) {
        // Both flags are set before the close, so the host can already see that the slip was saved
        // and no question about changes comes up.
        SlipSaved = true;
        m_closeConfirmed = true;
        CloseSlipHost();
        return;
    }
    SlipId = int(newSlipId);
    // Printing needs SlipId, so it comes before ResetSlip, which sets the id back to 0.
    if (print && styleId > 0)
        PrintBill(SlipId, nullptr, 0, styleId, this);
    ResetSlip();
}

void SlipFrame::BitBtn3Click()
{
    // m_closeConfirmed is not set here, so MayClose still asks about unsaved changes.
    CloseSlipHost();
}

void SlipFrame::BitBtn4Click()
{
    // Asks each time, changed or not, because the reset replaces the whole content and fetches a
    // new number.
    if (AskYesNo(QStringLiteral("是否重新开单？")))
        ResetSlip();
}

// Without a host this does nothing. close() sends the host a close event, which it may still
// refuse.
void SlipFrame::CloseSlipHost()
{
    // Asked from a worker's last step, the host holds the close back until that worker has left.
    if (m_host)
        m_host->close();
}
