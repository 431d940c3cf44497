/*
 * Shows a statistics window: a pane of conditions on the left, the grid of totals on the right.
 * Showing the window or pressing the statistics button stores a condition in LastCondition;
 * StartLayout then loads the column layout, builds the columns and goes on to StartLoad, which
 * asks the subclass for its statement and fills FDM_Master1. Refreshing, the switch and a changed
 * column layout reuse LastCondition, so edits in the pane have no effect on the condition until
 * the button is pressed. Columns have to exist before rows arrive, which is why a load that
 * changes them starts at StartLayout.
 */
#include "slips/SaleStatsWindow.h"

#include "slips/SlipFormParts.h"

#include "core/grid/GridConfig.h"
#include "core/grid/GridExport.h"
#include "core/data/DataHelpers.h"
#include "core/kit/RunJob.h"
#include "core/lookup/AA_OneQuery.h"
#include "core/lookup/AA_TwoQuery.h"
#include "core/lookup/LookupBoxes.h"
#include "core/shell/FormHelpers.h"
#include "core/shell/Rights.h"
#include "core/session/Globals.h"
#include "platform/grid/DataGrid.h"
#include "platform/sys/Clock.h"
#include "platform/sys/DateTexts.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/PopupEdit.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QCheckBox *NewCondition(QWidget *page, const QString &name, const QString &caption)
{
    auto *box = new QCheckBox(caption, page);
    box->setObjectName(name);
    return box;
}

// A maxLength of 0 keeps the default limit of QLineEdit.
QLineEdit *NewConditionEdit(QWidget *page, const QString &name, int maxLength)
{
    auto *edit = new QLineEdit(page);
    edit->setObjectName(name);
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    return edit;
}

// Shows dates in the same DateFormat that the condition binds them in.
QDateEdit *NewDatePicker(QWidget *page, const QString &name)
{
    auto *picker = new DateEdit(page);
    picker->setObjectName(name);
    picker->setDisplayFormat(DateFormat);
    return picker;
}

// Rows of one condition tab: the check box, then its editor across the row, or two dates with
// "至" between them.
class ConditionRows
{
public:
    // The grid layout belongs to the page, so this helper can go out of scope once the rows are
    // placed. Columns 1 and 3 stretch equally for the two dates, with the narrow label in column
    // 2.
    explicit ConditionRows(QWidget *page)
        : m_page(page)
        , m_grid(new QGridLayout(page))
    {
        m_grid->setColumnStretch(1, 1);
        m_grid->setColumnStretch(3, 1);
    }
    void add(QCheckBox *box, QWidget *editor)
    {
        m_grid->addWidget(box, m_row, 0);
        // The row number moves on only with the last widget of a row, so the box and its editor
        // share one row; the editor spans columns 1 to 3.
        m_grid->addWidget(editor, m_row++, 1, 1, 3);
    }
    void addRange(QCheckBox *box, QDateEdit *from, QDateEdit *to)
    {
        m_grid->addWidget(box, m_row, 0);
        m_grid->addWidget(from, m_row, 1);
        m_grid->addWidget(new QLabel(QStringLiteral("至"), m_page), m_row, 2);
        m_grid->addWidget(to, m_row++, 3);
    }
    // Gives the spare height to the empty row after the last one, which keeps the conditions at
    // the top. Call it after all rows are added.
    void finish() { m_grid->setRowStretch(m_row, 1); }

private:
    QWidget *m_page;
    QGridLayout *m_grid;
    // Next free row of the grid.
    int m_row = 0;
};

} // namespace

// Puts the window together without loading anything; the first load waits for the show handler at
// the end. m_setup is filled in the initializer list because BuildConditionPane already reads the
// kinds and a caption from it.
SaleStatsWindow::SaleStatsWindow(const Setup &setup, QWidget *parent)
    : ModuleWindow(setup.caption, parent)
    , m_setup(setup)
{
    auto *layout = new QHBoxLayout(this);
    // The pane comes first because BuildLookups and the connections below use the widgets it
    // creates.
    layout->addWidget(BuildConditionPane());

    auto *right = new QVBoxLayout;
    auto *bar = new QHBoxLayout;
    CheckBox23 = new QCheckBox(setup.switchCaption, this);
    CheckBox23->setObjectName(QStringLiteral("CheckBox23"));
    CheckBox23->setChecked(setup.switchOn);
    LB_Msg = new QLabel(this);
    LB_Msg->setObjectName(QStringLiteral("LB_Msg"));
    LB_Msg->setAlignment(Qt::AlignCenter);
    QFont messageFont = LB_Msg->font();
    messageFont.setBold(true);
    LB_Msg->setFont(messageFont);
    LB_Msg->setStyleSheet(QStringLiteral("color: red"));
    auto button = [this](const QString &name, const QString &text) {
        auto *b = new QToolButton(this);
        b->setObjectName(name);
        b->setText(text);
        b->setAutoRaise(true);
        return b;
    };
    SpeedButton2 = button(QStringLiteral("SpeedButton2"), QStringLiteral("导出"));
    SpBtClose = button(QStringLiteral("SpBtClose"), QStringLiteral("退出"));
    bar->addWidget(CheckBox23);
    bar->addWidget(LB_Msg, 1);
    bar->addWidget(SpeedButton2);
    bar->addWidget(SpBtClose);
    right->addLayout(bar);

    FDM_Master1.setLogChanges(false);
    cxGrid1 = new grid::DataGrid(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    InitGridView(cxGrid1);
    // The grid is given the address of the member table, so later loads replace the contents of
    // FDM_Master1 and never the object itself.
    cxGrid1->setTable(&FDM_Master1);
    cxGrid1->setFooterVisible(true);
    if (setup.highlightNumbers)
        cxGrid1->setCellPaintHook(HighlightNumericCell);
    cxGrid1->setToolTip(QStringLiteral("单击右键更多操作......"));
    right->addWidget(cxGrid1, 1);
    layout->addLayout(right, 1);

    PopupMenu1 = new QMenu(this);
    QAction *refresh = PopupMenu1->addAction(QStringLiteral("刷新"), this, &SaleStatsWindow::StartLoad);
    refresh->setShortcut(QKeySequence(Qt::Key_F5));
    refresh->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // The action is added to the window as well as the menu, so that F5 works while the window or
    // one of its children has the focus, without the menu being open.
    addAction(refresh);
    PopupMenu1->addSeparator();
    if (setup.groupCommands) {
        PopupMenu1->addAction(QStringLiteral("收拢"), this, [this] { ExpandGroups(false); });
        PopupMenu1->addAction(QStringLiteral("展开"), this, [this] { ExpandGroups(true); });
        PopupMenu1->addSeparator();
    }
    PopupMenu1->addAction(QStringLiteral("表格列配置"), this, &SaleStatsWindow::ConfigureGrid);
    // The menu is complete by now, with the two group commands only where the setup asks for them.
    AttachGridPopupMenu(cxGrid1, PopupMenu1);

    BuildLookups();

    // The one command that reads the condition pane; the others that load work on LastCondition.
    connect(SpeedButton3, &QPushButton::clicked, this, &SaleStatsWindow::RunStatistics);
    // Ticks the boxes of both condition tabs, whichever is in front. The kinds and the switch lie
    // outside the tabs and keep their state.
    connect(SpeedButton26, &QPushButton::clicked, this, [this] {
        SetPanelCheckBoxes(TabSheet1, true);
        SetPanelCheckBoxes(TabSheet2, true);
    });
    connect(SpeedButton27, &QPushButton::clicked, this, [this] {
        SetPanelCheckBoxes(TabSheet1, false);
        SetPanelCheckBoxes(TabSheet2, false);
    });
    // Uses clicked, which setChecked does not emit, so only the operator starts a load here. The
    // switch can change the columns, as it does in TFrm_SS_SaleTotal1, so the layout is rebuilt
    // and not just the rows.
    connect(CheckBox23, &QCheckBox::clicked, this, &SaleStatsWindow::StartLayout);
    connect(SpeedButton2, &QToolButton::clicked, this, &SaleStatsWindow::ExportGrid);
    connect(SpBtClose, &QToolButton::clicked, this, &QWidget::close);

    // Sets both date ranges to the current month up to today; on 17 May they read 1 May to 17 May.
    // The first run uses OpeningStatsCondition and not the pane, so the boxes ticked in
    // BuildConditionPane (bill date and bill state, with the second state chosen) have to stay in
    // step with that function, or the pane would show something other than what was counted.
    OnFormShow(this, [this] {
        const QDate today = Today();
        const QDate first(today.year(), today.month(), 1);
        DateTimePicker1->setDate(first);
        DateTimePicker3->setDate(first);
        DateTimePicker2->setDate(today);
        DateTimePicker4->setDate(today);
        LastCondition = OpeningStatsCondition(today);
        StartLayout();
    });
}

SaleStatsWindow::~SaleStatsWindow() = default;

// Creates the two condition tabs, the statistics kinds and the buttons, and stores each control in
// its member. The numbers in the control names do not follow the order of the rows, so match a row
// with its column through TickedFilters.
QWidget *SaleStatsWindow::BuildConditionPane()
{
    auto *pane = new QWidget(this);
    pane->setObjectName(QStringLiteral("Panel1"));
    pane->setFixedWidth(340);
    auto *column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 0, 0, 0);

    PageControl1 = new QTabWidget(pane);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // Created without a parent; addTab further down hands both pages to the tab widget.
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));

    QWidget *page = TabSheet1;
    ConditionRows first(page);
    CheckBox1 = NewCondition(page, QStringLiteral("CheckBox1"), QStringLiteral("开单日期："));
    CheckBox1->setChecked(true);
    DateTimePicker1 = NewDatePicker(page, QStringLiteral("DateTimePicker1"));
    DateTimePicker2 = NewDatePicker(page, QStringLiteral("DateTimePicker2"));
    first.addRange(CheckBox1, DateTimePicker1, DateTimePicker2);
    CheckBox9 = NewCondition(page, QStringLiteral("CheckBox9"), QStringLiteral("作废日期："));
    DateTimePicker3 = NewDatePicker(page, QStringLiteral("DateTimePicker3"));
    DateTimePicker4 = NewDatePicker(page, QStringLiteral("DateTimePicker4"));
    first.addRange(CheckBox9, DateTimePicker3, DateTimePicker4);
    CheckBox4 = NewCondition(page, QStringLiteral("CheckBox4"), QStringLiteral("单据编号："));
    Edit2 = NewConditionEdit(page, QStringLiteral("Edit2"), 0);
    first.add(CheckBox4, Edit2);
    CheckBox5 = NewCondition(page, QStringLiteral("CheckBox5"), QStringLiteral("开单人："));
    Box_KDR = NewLookupBox(page, QStringLiteral("Box_KDR"));
    first.add(CheckBox5, Box_KDR);
    CheckBox3 = NewCondition(page, QStringLiteral("CheckBox3"), QStringLiteral("收款单位："));
    Box_Company = NewLookupBox(page, QStringLiteral("Box_Company"));
    first.add(CheckBox3, Box_Company);
    CheckBox8 = NewCondition(page, QStringLiteral("CheckBox8"), QStringLiteral("开户银行："));
    Edit5 = NewConditionEdit(page, QStringLiteral("Edit5"), 0);
    first.add(CheckBox8, Edit5);
    CheckBox10 = NewCondition(page, QStringLiteral("CheckBox10"), QStringLiteral("开户账号："));
    Edit3 = NewConditionEdit(page, QStringLiteral("Edit3"), 0);
    first.add(CheckBox10, Edit3);
    CheckBox13 = NewCondition(page, QStringLiteral("CheckBox13"), QStringLiteral("税号："));
    Edit4 = NewConditionEdit(page, QStringLiteral("Edit4"), 0);
    first.add(CheckBox13, Edit4);
    CheckBox14 = NewCondition(page, QStringLiteral("CheckBox14"), QStringLiteral("单据状态："));
    CheckBox14->setChecked(true);
    Box_BillState = new QComboBox(page);
    Box_BillState->setObjectName(QStringLiteral("Box_BillState"));
    // The position of an entry is the state that TickedFilters passes on, so this order has to
    // match StatsFilter::state. Entry 0 adds no condition even when the box is ticked.
    Box_BillState->addItems({QStringLiteral("全部"), QStringLiteral("未作废"), QStringLiteral("已作废")});
    Box_BillState->setCurrentIndex(1);
    first.add(CheckBox14, Box_BillState);
    first.finish();

    page = TabSheet2;
    ConditionRows second(page);
    // Takes the member pointers by reference, so one call creates the box and the editor, stores
    // both and places them in the next row.
    auto lookupRow = [&](QCheckBox *&box, PopupEdit *&editor, const char *boxName, const char *editorName,
                         const QString &caption) {
        box = NewCondition(page, QLatin1String(boxName), caption);
        editor = NewLookupBox(page, QLatin1String(editorName));
        second.add(box, editor);
    };
    auto textRow = [&](QCheckBox *&box, QLineEdit *&editor, const char *boxName, const char *editorName,
                       const QString &caption) {
        box = NewCondition(page, QLatin1String(boxName), caption);
        // The text conditions of this tab take at most 100 characters.
        editor = NewConditionEdit(page, QLatin1String(editorName), 100);
        second.add(box, editor);
    };
    lookupRow(CheckBox6, Box_ZG, "CheckBox6", "Box_ZG", QStringLiteral("主管："));
    lookupRow(CheckBox11, Box_KJ, "CheckBox11", "Box_KJ", QStringLiteral("会计："));
    lookupRow(CheckBox12, Box_SKR, "CheckBox12", "Box_SKR", QStringLiteral("付款人："));
    lookupRow(CheckBox2, Box_YWY, "CheckBox2", "Box_YWY", QStringLiteral("业务员："));
    lookupRow(CheckBox7, Box_Department, "CheckBox7", "Box_Department", QStringLiteral("业务部门："));
    lookupRow(CheckBox15, Box_SKFS, "CheckBox15", "Box_SKFS", QStringLiteral("付款方式："));
    textRow(CheckBox16, Edit1, "CheckBox16", "Edit1", QStringLiteral("付款备注："));
    textRow(CheckBox17, Edit7, "CheckBox17", "Edit7", QStringLiteral("项目编号："));
    textRow(CheckBox18, Edit8, "CheckBox18", "Edit8", QStringLiteral("项目名称："));
    // The caption comes from the setup because each statistics window may name the line remark
    // differently.
    textRow(CheckBox19, Edit6, "CheckBox19", "Edit6", m_setup.lineRemarkCaption);
    second.finish();

    PageControl1->addTab(TabSheet1, QStringLiteral("统计条件1"));
    PageControl1->addTab(TabSheet2, QStringLiteral("统计条件2"));
    column->addWidget(PageControl1, 1);

    RadioGroup1 = new QGroupBox(QStringLiteral("统计类型"), pane);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioButtons = new QButtonGroup(RadioGroup1);
    auto *kinds = new QGridLayout(RadioGroup1);
    for (int i = 0; i < m_setup.kinds.size(); ++i) {
        auto *item = new QRadioButton(m_setup.kinds.at(i), RadioGroup1);
        // The button id is the index in the list of kinds, which StatsKind returns and
        // TFrm_SS_SaleTotal1 uses to look up its dimension; both lists need the same order. Two
        // buttons go in a row: kind 5 sits in row 2, column 1.
        RadioButtons->addButton(item, i);
        kinds->addWidget(item, i / 2, i % 2);
    }
    // The setup has to name at least one kind, since button 0 is used without a check.
    RadioButtons->button(0)->setChecked(true);
    column->addWidget(RadioGroup1);

    auto *buttons = new QHBoxLayout;
    SpeedButton26 = new QPushButton(QStringLiteral("全勾"), pane);
    SpeedButton26->setObjectName(QStringLiteral("SpeedButton26"));
    SpeedButton27 = new QPushButton(QStringLiteral("全清"), pane);
    SpeedButton27->setObjectName(QStringLiteral("SpeedButton27"));
    SpeedButton3 = new QPushButton(QStringLiteral("统计"), pane);
    SpeedButton3->setObjectName(QStringLiteral("SpeedButton3"));
    buttons->addWidget(SpeedButton26);
    buttons->addWidget(SpeedButton27);
    buttons->addWidget(SpeedButton3);
    column->addLayout(buttons);
    return pane;
}

// Links the lookup editors of the pane to the two lookup panels. The panels are created first
// because ConnectSlipLookups takes them, and the editors must already exist.
void SaleStatsWindow::BuildLookups()
{
    PL_OneQuery = NewLookupPanel(this, QStringLiteral("PL_OneQuery"), Frm_AA_OneQuery1);
    PL_TwoQuery = NewLookupPanel(this, QStringLiteral("PL_TwoQuery"), Frm_AA_TwoQuery1);
    // A payee pick fills the bank editors.
    ConnectSlipLookups({.payee = Box_Company, .bankName = Edit5, .bankNo = Edit3, .taxNo = Edit4, .op = Box_KDR,
                        .supervisor = Box_ZG, .accountant = Box_KJ, .payer = Box_SKR, .salesman = Box_YWY,
                        .department = Box_Department, .payWay = Box_SKFS},
                       PL_OneQuery, Frm_AA_OneQuery1, PL_TwoQuery, Frm_AA_TwoQuery1);
}

// checkedId gives -1 when no button is checked; the first kind then applies.
int SaleStatsWindow::StatsKind() const
{
    return qMax(0, RadioButtons->checkedId());
}

// Returns one filter for each condition row, ticked or not, with the tick recorded in it;
// BuildStatsCondition drops the unticked ones. Fields with a lookup compare the whole text, plain
// text fields search within it. The alias in the column name matters: b marks the header and a the
// line. A ticked item code, for example, sets onLines, and TFrm_SS_SaleTotal1 then has to add up
// the lines themselves and not the sums kept per slip.
QList<StatsFilter> SaleStatsWindow::TickedFilters() const
{
    auto range = [](QCheckBox *box, const QString &column, QDateEdit *from, QDateEdit *to) {
        StatsFilter filter{StatsFilter::DateRange, column, box->isChecked()};
        filter.from = from->date();
        filter.to = to->date();
        return filter;
    };
    auto text = [](StatsFilter::Kind kind, QCheckBox *box, const QString &column, const QString &value) {
        StatsFilter filter{kind, column, box->isChecked()};
        filter.text = value;
        return filter;
    };
    StatsFilter state{StatsFilter::BillState, QStringLiteral("b.billstate"), CheckBox14->isChecked()};
    // The index of the combo box serves directly as the state.
    state.state = Box_BillState->currentIndex();
    const auto C = StatsFilter::Contains;
    const auto E = StatsFilter::Equals;
    return {
        range(CheckBox1, QStringLiteral("b.billdate"), DateTimePicker1, DateTimePicker2),
        range(CheckBox9, QStringLiteral("b.zfdate"), DateTimePicker3, DateTimePicker4),
        text(C, CheckBox4, QStringLiteral("b.billcode"), Edit2->text()),
        text(E, CheckBox5, QStringLiteral("b.op_name"), Box_KDR->text()),
        text(E, CheckBox3, QStringLiteral("b.kh_name"), Box_Company->text()),
        text(C, CheckBox8, QStringLiteral("b.bank_name"), Edit5->text()),
        text(C, CheckBox10, QStringLiteral("b.bank_no"), Edit3->text()),
        text(C, CheckBox13, QStringLiteral("b.tax_no"), Edit4->text()),
        state,
        text(E, CheckBox6, QStringLiteral("b.zg_name"), Box_ZG->text()),
        text(E, CheckBox11, QStringLiteral("b.kj_name"), Box_KJ->text()),
        text(E, CheckBox12, QStringLiteral("b.skr_name"), Box_SKR->text()),
        text(E, CheckBox2, QStringLiteral("b.ywy_name"), Box_YWY->text()),
        text(E, CheckBox7, QStringLiteral("b.department_name"), Box_Department->text()),
        text(E, CheckBox15, QStringLiteral("b.skfs_name"), Box_SKFS->text()),
        text(C, CheckBox16, QStringLiteral("b.m_remark"), Edit1->text()),
        text(C, CheckBox17, QStringLiteral("a.tablecode"), Edit7->text()),
        text(C, CheckBox18, QStringLiteral("a.name"), Edit8->text()),
        text(C, CheckBox19, QStringLiteral("a.d_remark"), Edit6->text()),
    };
}

// Takes a fresh copy of the pane into LastCondition, which then stays as it is until the next
// press or show.
void SaleStatsWindow::RunStatistics()
{
    LastCondition = BuildStatsCondition(TickedFilters());
    StartLayout();
}

// Loads the saved column layout, rebuilds the columns and then starts the row load from the
// completion step, so the rows never start loading ahead of their columns.
void SaleStatsWindow::StartLayout()
{
    // Copied so that the job does not have to reach into the window.
    const QString gridName = m_setup.gridName;
    RunJob(
        this, {WaitGridCfgText, QStringLiteral("T_22101"), {}, cxGrid1}, [gridName] { return LoadGridConfig(gridName, 1); },
        [this](GridLayout layout) {
            // ColumnOptions is asked when the layout has arrived, so it sees the switch as it
            // stands at that moment.
            BuildGridColumns(cxGrid1, layout.rows, &FDM_Master1, ColumnOptions());
            StartLoad();
        });
}

// Loads the rows for LastCondition into the existing columns. The subclass builds the statement
// before the job starts, because it may read widgets, as TFrm_SS_SaleTotal1 does with the kind and
// the switch; the job gets its own copy.
void SaleStatsWindow::StartLoad()
{
    const StatsStatement statement = Statement(LastCondition);
    LB_Msg->setText(statement.message);
    RunJob(
        this, {WaitLoadingText, QStringLiteral("T_22102"), {}, cxGrid1, true},
        [statement] {
            db::MemTable rows;
            // The question marks in the source text are filled from params by position, so a
            // subclass has to append its values in the order in which its text uses them.
            LoadTableData(rows, 0, statement.from, statement.fields, statement.order, 1, statement.where,
                          statement.params);
            return rows;
        },
        [this](const db::MemTable &rows) {
            // The old rows stay in the table until the new ones are complete.
            FDM_Master1 = rows;
            // Drops a sort left on the grid, so that the new rows appear in the order the
            // statement asks for.
            ClearGridSort(cxGrid1);
            ExpandGroups(true);
        });
}

// Touches only groups that are not yet in the wanted state; without groups it does nothing.
void SaleStatsWindow::ExpandGroups(bool expanded)
{
    for (int group = 0; group < cxGrid1->groupCount(); ++group) {
        if (cxGrid1->isGroupExpanded(group) != expanded)
            cxGrid1->setGroupExpanded(group, expanded);
    }
}

void SaleStatsWindow::ExportGrid()
{
    // The right comes from the setup, so each statistics window has its own. Without it nothing is
    // exported.
    if (CheckRight(m_setup.exportRight, RightRefusalText(RefusalPathStaff, m_setup.caption, QStringLiteral("导出"))))
        ExportGridToFile(this, cxGrid1);
}

// Only a result of 1 rebuilds the columns. That path also reads the rows again, still under
// LastCondition.
void SaleStatsWindow::ConfigureGrid()
{
    if (OpenGridConfig(m_setup.gridName) == 1)
        StartLayout();
}
