/*
 * Edits two settings tables in memory, one per tab, and sends their changed rows back in a single
 * save request. FormShow starts a job for each table and copies the result into the member that
 * the tab's widget was given at construction, so panel, grid and save all work on the same two
 * tables. The before-post hooks correct a row as it is posted. StartSettingsSave therefore ends
 * open edits first, builds the request next, and closes the window only when the save answers with
 * an empty message.
 */
#include "admin/Clt_SysCfg.h"

#include "admin/Clt_SysCfgRules.h"
#include "admin/Clt_SysCfgSwitches.h"
#include "core/data/DataHelpers.h"
#include "core/data/RunningNumberIndexes.h"
#include "core/data/SaveEngine.h"
#include "core/grid/GridKit.h"
#include "core/kit/RunJob.h"
#include "core/shell/FormHelpers.h"
#include "core/session/Globals.h"
#include "platform/grid/DataGrid.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/MessageBoxes.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// A failed load leaves its table empty (the failure is in the error log); the window stays usable.
db::MemTable LoadFunctionSettings()
{
    // The rows go into a local table that is returned, so the job doesn't touch the member the
    // window is showing while it runs.
    db::MemTable rows;
    LoadTableData(rows, 0, QStringLiteral("xt_accountset"), QStringLiteral("*"), QStringLiteral("remark asc,cfgkey asc"),
                  1, QStringLiteral("typeflag=0"));
    return rows;
}

db::MemTable LoadNumberingRules()
{
    db::MemTable rows;
    LoadTableData(rows, 0, QStringLiteral("xt_billconfig"), QStringLiteral("*"), QStringLiteral("billconfigid asc"), 1,
                  QString());
    return rows;
}

// The request that carries only the changed rows of both tables; no master row.
SaveRequest SettingsSaveRequest(const db::MemTable &settings, const db::MemTable &rules)
{
    // Only the two change sets at the end carry data. The master fields are still sent, with empty
    // texts and an id of 0, because this window has no head record to store.
    SaveRequest request;
    AddJsonPair(request, QStringLiteral("modalflag"), QStringLiteral("1"));
    AddJsonPair(request, QStringLiteral("billflag"), QStringLiteral("100"));
    AddJsonPair(request, QStringLiteral("updateflag"), QStringLiteral("0"));
    for (const char *key : {"m_tbname", "m_fldname", "m_content", "m_pkname"})
        AddJsonPair(request, QLatin1String(key), QString());
    request.insert(QStringLiteral("m_pkid"), 0);
    AddJsonPair(request, QStringLiteral("m_billcodde"), QString());
    AddJsonPair(request, QStringLiteral("m_billid"), QStringLiteral("0"));
    // This count has to agree with the change sets added below, which are numbered from 0: two
    // tables, numbers 0 and 1. Another table would need the next number, 2, and a count of 3.
    AddJsonPair(request, QStringLiteral("d_tbcnt"), QStringLiteral("2"));
    AddJsonPair(request, QStringLiteral("m_checkfld"), QString());
    BuildDetailChangeSet(settings, request, 0, QStringLiteral("xt_accountset"), QStringLiteral("accountsetid"));
    BuildDetailChangeSet(rules, request, 1, QStringLiteral("xt_billconfig"), QStringLiteral("billconfigid"));
    return request;
}

} // namespace

TFrm_Clt_SysCfg::TFrm_Clt_SysCfg(QWidget *owner)
    : QDialog(owner)
{
    setWindowTitle(QStringLiteral("系统设置"));
    FDM_Master1.beforePost = FDM_Master1BeforePost;
    FDM_Master2.beforePost = FDM_Master2BeforePost;

    // The panel keeps a reference to the table, which is still empty here, so at first it shows
    // only its headings. The lines appear when FormShow calls ShowRows after the load.
    cxGDBTV_M1 = new SysCfgSwitchPanel(FDM_Master1, this);
    cxGDBTV_M1->setObjectName(QStringLiteral("cxGDBTV_M1"));
    cxGrid2 = new grid::DataGrid(this);
    cxGrid2->setObjectName(QStringLiteral("cxGrid2"));
    InitGridView(cxGrid2);
    cxGrid2->setTable(&FDM_Master2);
    cxGrid2->setColumns(NumberingRuleColumns());
    cxGrid2->setEditable(true);
    cxGrid2->setSortingEnabled(false);
    cxGrid2->setFooterVisible(false);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->addTab(cxGDBTV_M1, QStringLiteral("功能设置"));
    PageControl1->addTab(cxGrid2, QStringLiteral("编号设置"));

    BitBtn4 = new QPushButton(QStringLiteral("保存(&S)"), this);
    BitBtn4->setObjectName(QStringLiteral("BitBtn4"));
    BitBtn1 = new QPushButton(QStringLiteral("退出(&C)"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    // Enter belongs to the editors and the grid (next cell), never to a default button.
    BitBtn4->setAutoDefault(false);
    BitBtn1->setAutoDefault(false);

    AID_Tree = new ActivityIndicator(this);
    AID_Tree->setObjectName(QStringLiteral("AID_Tree"));
    AID_Tree->setColor(palette().color(QPalette::Highlight));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(AID_Tree);
    buttons->addStretch();
    buttons->addWidget(BitBtn4);
    buttons->addWidget(BitBtn1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(buttons);

    connect(BitBtn4, &QPushButton::clicked, this, &TFrm_Clt_SysCfg::BitBtn4Click);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::close);

    SetupGridDialog(this);
    OnFormShow(this, [this] { FormShow(); });
}

TFrm_Clt_SysCfg::~TFrm_Clt_SysCfg() = default;

void TFrm_Clt_SysCfg::FormShow()
{
    // The two loads run side by side: the settings behind the wait window, the rules with the
    // indicator only.
    RunJob(this, {WaitLoadingText, QStringLiteral("S_10001")}, LoadFunctionSettings, [this](const db::MemTable &rows) {
        // The rows are assigned to the existing member because the panel refers to it. ShowRows
        // has to follow, since the old editors belong to the rows that were just replaced.
        FDM_Master1 = rows;
        cxGDBTV_M1->ShowRows();
    });
    JobOptions rules{{}, QStringLiteral("S_10002")};
    rules.indicator = AID_Tree;
    RunJob(this, rules, LoadNumberingRules, [this](const db::MemTable &rows) {
        // The examples are worked out from the loaded rules, so they are filled in after the
        // assignment.
        FDM_Master2 = rows;
        ShowRuleExamples(FDM_Master2);
        ClearGridSort(cxGrid2);
    });
}

void TFrm_Clt_SysCfg::BitBtn4Click()
{
    StartSettingsSave();
}

// Brings everything the operator typed into the tables before the request is built. A value still
// sitting in an editor at that moment would be missing from the save.
void TFrm_Clt_SysCfg::StartSettingsSave()
{
    // Taking the focus ends an editor still being typed in: its value is posted first.
    BitBtn4->setFocus();
    // The spin boxes are asked separately to read their text. A number that changes by this is
    // posted through the panel's own signal handler.
    cxGDBTV_M1->TakeTypedValues();
    // Posting here runs the before-post hooks, so a row still open for editing is corrected before
    // its values are collected. A table with no open edit is left alone.
    for (db::MemTable *table : {&FDM_Master1, &FDM_Master2}) {
        if (table->isEditing())
            table->post();
    }
    // The request is complete before the job starts, and the job takes a copy of it, so it doesn't
    // read the tables while the window is using them.
    const SaveRequest request = SettingsSaveRequest(FDM_Master1, FDM_Master2);
    RunJob(this, {WaitSavingText, QStringLiteral("S_10003"), QStringLiteral("保存失败！")},
           [request] {
               // The indexes a rule running on reads change with the rules, in the same transaction.
               const SaveCheck keepIndexes = [](db::Connection &connection, qint64) {
                   KeepRunningNumberIndexes(connection);
                   return QString();
               };
               // The answer's "msg" text decides the outcome below: empty means saved, anything
               // else is shown to the operator.
               return SaveBillData(request, keepIndexes).value(QStringLiteral("msg")).toString();
           },
           [this](const QString &message) {
               // After a refused save the window stays open with its tables untouched, so the
               // operator can correct the values and save again.
               if (!message.isEmpty()) {
                   ShowInfoBox(message);
                   return;
               }
               // The flag is set before accept, so savedFlag already answers true when the dialog
               // reports that it has finished.
               SettingsSavedFlag = 1;
               accept();
           });
}
