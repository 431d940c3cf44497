/*
 * Makes the header, lookup panels and buttons that slip windows have in common, and fills, locks
 * and walks them. BuildHeaderParts has to run first, because the lookups, label captions, defaults
 * and Enter handling all use widgets it creates. BuildHeaderLookups then makes the two shared
 * drop-down panels and passes them with the boxes to ConnectSlipLookups, which skips the lookup
 * boxes that are null. WatchEnterOrder stores the editors in m_enterOrder, and WalkOnEnter later
 * finds the next one there.
 */
#include "slips/SlipFormParts.h"

#include "core/grid/GridConfig.h"
#include "core/kit/RunJob.h"
#include "core/lookup/AA_OneQuery.h"
#include "core/lookup/AA_TwoQuery.h"
#include "core/lookup/LookupBoxes.h"
#include "core/session/Globals.h"
#include "platform/sys/Clock.h"
#include "platform/sys/DateTexts.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/PopupEdit.h"

#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// Sets two palette roles because labels draw their text with WindowText and line edits with Text,
// so one call serves both. The widget's own palette is changed and set back, which keeps its other
// colours.
void SetTextColor(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

void ConnectSlipLookups(const SlipLookupBoxes &boxes, QWidget *onePanel, TFrm_AA_OneQuery *oneFrame,
                        QWidget *twoPanel, TFrm_AA_TwoQuery *twoFrame)
{
    // Only the lookup box itself is tested; the bank, tax and department boxes are passed on as
    // they are, null or not.
    if (boxes.payee)
        ConnectPayeeLookup(boxes.payee, twoPanel, twoFrame, boxes.bankName, boxes.bankNo, boxes.taxNo, boxes.department);
    // The staff boxes share one frame and differ only in their condition, so a new kind of staff
    // needs a box in SlipLookupBoxes and a pair here.
    const QPair<PopupEdit *, QString> staff[] = {{boxes.op, QStringLiteral("loginflag=1")},
                                                 {boxes.supervisor, QStringLiteral("zg_flag=1")},
                                                 {boxes.accountant, QStringLiteral("kj_flag=1")},
                                                 {boxes.payer, QStringLiteral("sk_flag=1")},
                                                 {boxes.salesman, QStringLiteral("ywy_flag=1")}};
    for (const auto &[box, condition] : staff)
        if (box)
            ConnectStaffLookup(box, twoPanel, twoFrame, condition, boxes.bankName, boxes.bankNo, boxes.taxNo,
                               boxes.department);
    if (boxes.department)
        ConnectDictionaryLookup(boxes.department, onePanel, oneFrame, QStringLiteral("aa_department"));
    if (boxes.payWay)
        ConnectDictionaryLookup(boxes.payWay, onePanel, oneFrame, QStringLiteral("aa_chargetype"));
}

QLabel *SlipFormParts::NewLabel(QWidget *parent, const QString &name, const QString &caption)
{
    auto *label = new QLabel(caption, parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

void SlipFormParts::BuildHeaderParts(QWidget *window)
{
    QWidget *panel = GridPanel1 = new QWidget(window);
    panel->setObjectName(QStringLiteral("GridPanel1"));
    LB_BillTitle = new QLabel(QStringLiteral("付款单"), panel);
    LB_BillTitle->setObjectName(QStringLiteral("LB_BillTitle"));
    QFont titleFont(QStringLiteral("楷体"));
    titleFont.setPixelSize(35);
    titleFont.setBold(true);
    titleFont.setUnderline(true);
    LB_BillTitle->setFont(titleFont);
    LB_BillTitle->setAlignment(Qt::AlignCenter);
    AID_Label = new ActivityIndicator(panel);
    AID_Label->setObjectName(QStringLiteral("AID_Label"));
    AID_Label->hide();

    Label23 = NewLabel(panel, QStringLiteral("Label23"), QStringLiteral("开单日期："));
    DateTimePicker1 = new DateEdit(panel);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setDisplayFormat(DateFormat);
    Label31 = NewLabel(panel, QStringLiteral("Label31"), QStringLiteral("开单人："));
    EditOP = new QLineEdit(panel);
    EditOP->setObjectName(QStringLiteral("EditOP"));
    EditOP->setReadOnly(true);
    // The entries hold references to the member pointers, so assigning through lookup.label and
    // lookup.box in the loop sets Label3, Box_ZG and the others. With plain pointers the members
    // would stay unset.
    const struct {
        QLabel *&label;
        PopupEdit *&box;
        const char *labelName;
        const char *boxName;
        const char *caption;
    } lookups[] = {{Label3, Box_ZG, "Label3", "Box_ZG", "主管："},
                   {Label6, Box_KJ, "Label6", "Box_KJ", "会计："},
                   {Label7, Box_SKR, "Label7", "Box_SKR", "付款人："},
                   {Label19, Box_YWY, "Label19", "Box_YWY", "业务员："},
                   {Label18, Box_Department, "Label18", "Box_Department", "业务部门："},
                   {Label8, Box_SKFS, "Label8", "Box_SKFS", "付款方式："}};
    for (const auto &lookup : lookups) {
        // The captions are UTF-8 bytes and would be garbled if read as Latin-1; the object names
        // are plain ASCII.
        lookup.label = NewLabel(panel, QLatin1String(lookup.labelName), QString::fromUtf8(lookup.caption));
        lookup.box = NewLookupBox(panel, QLatin1String(lookup.boxName));
    }
    Label9 = NewLabel(panel, QStringLiteral("Label9"), QStringLiteral("备注："));
    Edit2 = new QComboBox(panel);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    // Has to come before lineEdit(), which returns null for a combo box that is not editable.
    Edit2->setEditable(true);
    Edit2->lineEdit()->setMaxLength(255);
}

void SlipFormParts::BuildHeaderLookups(QWidget *window, PopupEdit *payee, QWidget *bankName, QWidget *bankNo,
                                       QWidget *taxNo)
{
    // Both panels and their frames must exist before the connection at the end, which takes all
    // four.
    PL_OneQuery = NewLookupPanel(window, QStringLiteral("PL_OneQuery"), Frm_AA_OneQuery1);
    PL_TwoQuery = NewLookupPanel(window, QStringLiteral("PL_TwoQuery"), Frm_AA_TwoQuery1);
    // op is not named, so it stays null and gets no lookup: the operator is shown in the read-only
    // EditOP.
    const SlipLookupBoxes boxes{.payee = payee, .bankName = bankName, .bankNo = bankNo, .taxNo = taxNo,
                                .supervisor = Box_ZG, .accountant = Box_KJ, .payer = Box_SKR,
                                .salesman = Box_YWY, .department = Box_Department, .payWay = Box_SKFS};
    ConnectSlipLookups(boxes, PL_OneQuery, Frm_AA_OneQuery1, PL_TwoQuery, Frm_AA_TwoQuery1);
}

void SlipFormParts::BuildSlipButtons(QWidget *window)
{
    const auto button = [window](const char *name, const QString &caption) {
        auto *made = new QPushButton(caption, window);
        made->setObjectName(QLatin1String(name));
        return made;
    };
    BitBtn4 = button("BitBtn4", QStringLiteral("新单(&N)"));
    BitBtn1 = button("BitBtn1", QStringLiteral("保存(&S)"));
    BitBtn3 = button("BitBtn3", QStringLiteral("退出(&C)"));
}

void SlipFormParts::LoadHeaderLabels(QWidget *window, const QString &siteCode)
{
    JobOptions options{{}, siteCode};
    options.indicator = AID_Label;
    // The first step only loads and touches no widget; the second receives the result and writes
    // it to the panel, which it holds by pointer.
    RunJob(window, options, [] { return LoadLabelConfig(QStringLiteral("单据查询主项")); },
           [panel = GridPanel1](const LabelLayout &labels) { ApplyLabelConfig(panel, labels); });
}

void SlipFormParts::ShowBillDateEditable(bool editable)
{
    DateTimePicker1->setEnabled(editable);
    // The normal colour is read from the panel, not from the label, whose own palette may still
    // hold the grey of an earlier lock.
    SetTextColor(Label23, editable ? GridPanel1->palette().color(QPalette::WindowText) : SlipGreyText);
}

// Covers only the boxes every slip window has; payee, bank, number and remark are left to the
// caller. The salesman and the department come from the session, the supervisor, accountant, payer
// and payment way from the slip defaults.
void SlipFormParts::ShowNewSlipDefaults()
{
    const SessionInfo session = CurrentSession();
    const BillDefaults defaults = CurrentBillDefaults();
    DateTimePicker1->setDate(Today());
    EditOP->setText(session.OperatorName);
    Box_ZG->setText(defaults.DefaultSupervisor);
    Box_KJ->setText(defaults.DefaultAccountant);
    Box_SKR->setText(defaults.DefaultPayer);
    Box_YWY->setText(session.OperatorName);
    Box_Department->setText(session.OperatorDepartment);
    Box_SKFS->setText(defaults.DefaultPayMethod);
}

// A disabled button does not take the focus, so Exit gets it while Save is disabled.
void SlipFormParts::FocusSaveOrExit()
{
    (BitBtn1->isEnabled() ? BitBtn1 : BitBtn3)->setFocus();
}

void SlipFormParts::WatchEnterOrder(const QList<QWidget *> &order, QObject *filter)
{
    m_enterOrder = order;
    for (QWidget *editor : order)
        editor->installEventFilter(filter);
    // The line edit inside the editable combo box is an object of its own, so it is watched as
    // well; WalkOnEnter maps it back to Edit2.
    Edit2->lineEdit()->installEventFilter(filter);
}

bool SlipFormParts::WalkOnEnter(QObject *watched, QEvent *event, const std::function<void()> &atEnd)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    // Qt reports the main key as Key_Return and the one on the number pad as Key_Enter.
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    QWidget *editor = watched == Edit2->lineEdit() ? Edit2 : qobject_cast<QWidget *>(watched);
    const int at = m_enterOrder.indexOf(editor);
    // A watched object that is not in the list gives -1, and its Enter stays unhandled for the
    // caller.
    if (at < 0)
        return false;
    // With 14 editors, Enter at index 12 moves the focus to index 13; at index 13 the test 14 < 14
    // fails and atEnd runs.
    if (at + 1 < m_enterOrder.size())
        m_enterOrder.at(at + 1)->setFocus();
    else
        atEnd();
    // Tells the event filter to stop here, so the editor does not handle the same Enter again.
    return true;
}
