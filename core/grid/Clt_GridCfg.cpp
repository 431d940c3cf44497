/*
 * Lets the operator edit one grid's column layout as table rows and store it as an own layout, or
 * drop that layout again. Showing the dialog starts a load job whose result is copied into
 * FDM_Master1, the table the grid shows and edits. Saving posts an open edit, checks the rows and
 * hands a copy of them to a job; restoring deletes the operator's stored rows. Both end in a fresh
 * load when they succeed, so rows and title then show what is stored.
 */
#include "core/grid/Clt_GridCfg.h"

#include "core/data/DataHelpers.h"
#include "core/shell/FormHelpers.h"
#include "core/session/Globals.h"
#include "core/grid/FixedColumn.h"
#include "core/grid/GridConfig.h"
#include "core/grid/GridKit.h"
#include "core/kit/RunJob.h"
#include "core/common/TextHelpers.h"
#include "platform/grid/DataGrid.h"
#include "platform/sys/Colors.h"
#include "platform/ui/MessageBoxes.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPalette>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Compares the whole field name, case included; the paint hook styles just the cells this accepts.
bool IsDefaultCaptionField(const QString &field)
{
    return field == QLatin1String("d_colcaption") || field == QLatin1String("b_colcaption")
           || field == QLatin1String("e_colcaption");
}

} // namespace

TFrm_Clt_GridCfg::TFrm_Clt_GridCfg(QWidget *owner)
    : QDialog(owner)
{
    setWindowTitle(QStringLiteral("表格列配置"));

    cxGrid1 = new grid::DataGrid(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    InitGridView(cxGrid1);
    // The grid works on the member itself, so the load job's callback only has to copy new rows
    // into FDM_Master1.
    cxGrid1->setTable(&FDM_Master1);
    cxGrid1->setColumns({
        FixedColumn(QStringLiteral("d_colcaption"), QStringLiteral("系统列名"), 120, grid::EditorKind::Text, true),
        FixedColumn(QStringLiteral("m_colcaption"), QStringLiteral("自定义列名"), 120),
        FixedColumn(QStringLiteral("m_colwidth"), QStringLiteral("自定义列宽"), 90, grid::EditorKind::Default),
        FixedColumn(QStringLiteral("m_colno"), QStringLiteral("自定义顺序"), 90, grid::EditorKind::Default),
        FixedColumn(QStringLiteral("m_showflag"), QStringLiteral("显示列"), 70, grid::EditorKind::CheckBox),
    });
    cxGrid1->setEditable(true);
    cxGrid1->setSortingEnabled(false);
    cxGrid1->setFooterVisible(false);
    // The early return leaves the cells of the other columns as they are. The palette is read at
    // each call, so the background follows a change of the application palette.
    cxGrid1->setCellPaintHook([](grid::CellAppearance &cell) {
        if (!IsDefaultCaptionField(cell.field))
            return;
        cell.textColor = ColorFromBgr(RedBgr);
        cell.font.setBold(true);
        cell.background = QApplication::palette().color(QPalette::Button);
    });

    SpeedButton7 = new QToolButton(this);
    SpeedButton7->setObjectName(QStringLiteral("SpeedButton7"));
    SpeedButton7->setText(QStringLiteral("恢复默认列配置"));
    SpeedButton7->setAutoRaise(true);
    BitBtn1 = new QPushButton(QStringLiteral("保存(&S)"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn3 = new QPushButton(QStringLiteral("退出(&C)"), this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    // Enter belongs to the grid (next cell), never to a default button.
    BitBtn1->setAutoDefault(false);
    BitBtn3->setAutoDefault(false);

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(SpeedButton7);
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn3);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(cxGrid1, 1);
    layout->addLayout(buttons);

    connect(BitBtn1, &QPushButton::clicked, this, &TFrm_Clt_GridCfg::BitBtn1Click);
    connect(BitBtn3, &QPushButton::clicked, this, &QDialog::close);
    connect(SpeedButton7, &QToolButton::clicked, this, &TFrm_Clt_GridCfg::SpeedButton7Click);

    SetupGridDialog(this);
    // The load waits for the show because GridCfgGridName is set between construction and exec();
    // a load started in the constructor would ask for an empty name.
    OnFormShow(this, [this] { FormShow(); });
}

TFrm_Clt_GridCfg::~TFrm_Clt_GridCfg() = default;

void TFrm_Clt_GridCfg::FormShow()
{
    StartLoadWorker();
}

void TFrm_Clt_GridCfg::StartLoadWorker()
{
    // The name is copied so that the job does not reach into the dialog. Mode 0 fetches the hidden
    // rows too; without them a hidden column could not be switched on again here.
    const QString gridName = GridCfgGridName;
    RunJob(
        this, {WaitLoadingText, QStringLiteral("T_12101"), {}, cxGrid1, true}, [gridName] { return LoadGridConfig(gridName, 0); },
        [this](GridLayout layout) {
            GridCfgKindText = layout.kindText;
            // Replaces all rows, so edits that were not saved are gone after a load.
            FDM_Master1.copyFrom(layout.rows);
            setWindowTitle(QStringLiteral("表格列配置(当前：") + GridCfgKindText + u')');
        });
}

// Both buttons call this first, so that the check and the saved copy work on posted rows and no
// edit is open when a reload replaces them.
void TFrm_Clt_GridCfg::PostPendingEdit()
{
    if (FDM_Master1.isEditing())
        FDM_Master1.post();
}

// Goes row by row, width before order, and stops at the first value whose text is no whole number:
// "80" passes, an empty cell or "12.5" does not, while 0 and negative numbers are let through.
// SaveGridConfig applies the same test again before it inserts a row.
bool TFrm_Clt_GridCfg::CheckRowsComplete()
{
    const struct {
        const char *field;
        const char *message;
    } required[] = {
        {"m_colwidth", "自定义列宽不能为空！"},
        {"m_colno", "自定义顺序不能为空！"},
    };
    for (int row = 0; row < FDM_Master1.rowCount(); ++row) {
        for (const auto &check : required) {
            bool ok = false;
            FDM_Master1.value(row, QLatin1String(check.field)).toString().toInt(&ok);
            if (ok)
                continue;
            ShowInfoBox(QString::fromUtf8(check.message));
            // The row index counts rows of the table, while the grid is addressed by its own row
            // positions, hence the translation.
            cxGrid1->setCurrentCell(cxGrid1->viewRowOfSourceRow(row), cxGrid1->columnOfField(QLatin1String(check.field)));
            cxGrid1->view()->setFocus();
            return false;
        }
    }
    return true;
}

void TFrm_Clt_GridCfg::BitBtn1Click()
{
    PostPendingEdit();
    if (!CheckRowsComplete())
        return;
    // The worker saves a copy: the table the grid shows stays with the GUI thread.
    const db::MemTable rows = FDM_Master1;
    const QString gridName = GridCfgGridName;
    // Read before the job starts, so the worker needs neither the dialog nor the session.
    const int staffId = CurrentSession().OperatorStaffId;
    RunJob(
        this, {WaitSavingText, QStringLiteral("T_12102"), QStringLiteral("保存失败！"), cxGrid1, true},
        [rows, gridName, staffId] { return SaveGridConfig(rows, gridName, staffId); },
        [this](const QString &failure) {
            // After a failure nothing is reloaded: the edits stay in the table and the operator
            // can save again.
            if (!failure.isEmpty()) {
                ShowInfoBox(failure);
                return;
            }
            GridCfgChanged = 1;
            ShowInfoBox(QStringLiteral("保存成功！"));
            // Rows that came from the default layout are own rows now; the reload fetches them as
            // such and brings the title up to date.
            StartLoadWorker();
        });
}

void TFrm_Clt_GridCfg::SpeedButton7Click()
{
    if (!AskYesNo(QStringLiteral("是否确定恢复默认列配置？")))
        return;
    PostPendingEdit();
    GridCfgChanged = 1;
    // The condition travels as SQL text, so the name is escaped and quoted. Staff id 7 and grid
    // name Grid1 give " staffid=7 and gridname='Grid1'", which limits the delete to this
    // operator's rows of this grid.
    const QString condition = QStringLiteral(" staffid=") + QString::number(CurrentSession().OperatorStaffId)
                              + QStringLiteral(" and gridname='") + EscapeSqlText(GridCfgGridName) + u'\'';
    RunJob(
        this, {QStringLiteral("正在恢复默认列配置，请稍候......"), QStringLiteral("T_12103"), QStringLiteral("删除失败！"),
                cxGrid1, true},
        [condition] { return DeleteRecords(QStringLiteral("aa_stafflvcfg"), condition); },
        [this](const QString &failure) {
            if (!failure.isEmpty()) {
                ShowInfoBox(failure);
                return;
            }
            // With the own rows deleted, LoadGridConfig finds none and returns the default layout.
            StartLoadWorker();
        });
}
