#include "basedata/Clt_StaffList.h"

#include "basedata/AA_StaffEdit1.h"
#include "basedata/ListCommands.h"
#include "basedata/StaffSave.h"
#include "core/common/TextHelpers.h"
#include "core/data/DataHelpers.h"
#include "core/kit/RunJob.h"
#include "core/shell/Clt_UserChangePWD.h"
#include "core/shell/FormHelpers.h"
#include "core/shell/Rights.h"
#include "core/start/Globals.h"
#include "platform/grid/DataGrid.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/MessageBoxes.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QStringList SearchChoices = {QStringLiteral("模糊查询"),     QStringLiteral("按员工编号查询"),
                                   QStringLiteral("按员工姓名查询"), QStringLiteral("按联系电话查询"),
                                   QStringLiteral("按地址查询"),     QStringLiteral("按备注查询"),
                                   QStringLiteral("显示全部")};

QString Refusal(const QString &operation)
{
    return RightRefusalText(RefusalPathBaseData, QStringLiteral("员工目录"), operation);
}

} // namespace

TFrm_Clt_StaffList::TFrm_Clt_StaffList(QWidget *parent)
    : ListWindow(QStringLiteral("员工目录"), QStringLiteral("员工目录主项"), SearchChoices, parent)
{
    PageControl1 = new QTabWidget(this);
    PageControl1->setMaximumWidth(220);
    auto *page = new QWidget(PageControl1);
    PageControl1->addTab(page, QStringLiteral("部门"));
    DepartmentTree = new QTreeWidget(page);
    DepartmentTree->setObjectName(QStringLiteral("TreeView1"));
    DepartmentTree->setHeaderHidden(true);
    AID_Tree = new ActivityIndicator(page);
    AID_Tree->setColor(Qt::darkGray);
    RadioButton1 = new QRadioButton(QStringLiteral("全部"), page);
    RadioButton2 = new QRadioButton(QStringLiteral("在职"), page);
    RadioButton3 = new QRadioButton(QStringLiteral("离职"), page);
    RadioButton2->setChecked(true);
    auto *states = new QHBoxLayout;
    for (QRadioButton *state : {RadioButton1, RadioButton2, RadioButton3}) {
        states->addWidget(state);
        connect(state, &QRadioButton::clicked, this, &ListWindow::ResetAndReload);
    }
    auto *left = new QVBoxLayout(page);
    left->addWidget(AID_Tree, 0, Qt::AlignHCenter);
    left->addWidget(DepartmentTree, 1);
    left->addLayout(states);
    Body->insertWidget(0, PageControl1);
    connect(DepartmentTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *node) {
        if (node)
            ResetAndReload();
    });

    PopupMenu1 = new QMenu(this);
    PopupMenu1->addAction(QStringLiteral("刷新"), this, &TFrm_Clt_StaffList::StartTreeLoad);
    PopupMenu1->addAction(QStringLiteral("展开"), DepartmentTree, &QTreeWidget::expandAll);
    PopupMenu1->addAction(QStringLiteral("收拢"), DepartmentTree, &QTreeWidget::collapseAll);
    AttachGridPopupMenu(DepartmentTree, PopupMenu1);

    const ListCommands commands = AddListCommands(ToolBar, this);
    SpBtAdd = commands.SpBtAdd;
    SpBtEdit = commands.SpBtEdit;
    SpBtDelete = commands.SpBtDelete;
    SpBtClose = commands.SpBtClose;
    connect(SpBtAdd, &QToolButton::clicked, this, &TFrm_Clt_StaffList::SpBtAddClick);
    connect(SpBtEdit, &QToolButton::clicked, this, &TFrm_Clt_StaffList::SpBtEditClick);
    connect(SpBtDelete, &QToolButton::clicked, this, &TFrm_Clt_StaffList::SpBtDeleteClick);
    connect(cxGrid1, &grid::DataGrid::cellDoubleClicked, this, [this] { SpBtEditClick(); });

    // "重置密码" follows "刷新" in the grid's menu.
    QAction *after = AutoResfreshPop1->actions().value(1);
    N3 = new QAction(QStringLiteral("重置密码"), this);
    AutoResfreshPop1->insertSeparator(after);
    AutoResfreshPop1->insertAction(after, N3);
    connect(N3, &QAction::triggered, this, &TFrm_Clt_StaffList::N3Click);

    OnFormShow(this, [this] { StartTreeLoad(); });
}

void TFrm_Clt_StaffList::StartTreeLoad()
{
    JobOptions options;
    options.siteCode = QStringLiteral("T_31080");
    options.indicator = AID_Tree;
    RunJob(
        this, options,
        [] {
            db::MemTable rows;
            LoadTableData(rows, 0, QStringLiteral("aa_department"), QStringLiteral("departmentid,name"),
                          QStringLiteral("name asc"), 1, QStringLiteral("useflag=0"));
            return rows;
        },
        [this](const db::MemTable &rows) {
            // Refilling the tree drops the picked department without a reload of its own.
            const QSignalBlocker quiet(DepartmentTree);
            DepartmentTree->clear();
            auto *root = new QTreeWidgetItem(DepartmentTree, {QStringLiteral("全部")});
            for (int row = 0; row < rows.rowCount(); ++row) {
                auto *node = new QTreeWidgetItem(root, {rows.value(row, QStringLiteral("name")).toString()});
                node->setData(0, Qt::UserRole, rows.value(row, QStringLiteral("departmentid")));
            }
            DepartmentTree->expandAll();
        });
}

QString TFrm_Clt_StaffList::CurrentDepartment() const
{
    const QTreeWidgetItem *node = DepartmentTree->currentItem();
    return node && node->parent() ? node->text(0) : QString();
}

ListQuery TFrm_Clt_StaffList::Query() const
{
    const StaffGrantor grantor = CurrentGrantor();
    return {QStringLiteral("aa_staff a"),
            StaffFields,
            QStringLiteral("staffid asc"),
            QStringLiteral("staffid"),
            QStringLiteral("aa_staff"),
            QStringLiteral("staffid"),
            [grantor](qint64 key) { return DeleteStaff(key, grantor); }};
}

std::optional<QString> TFrm_Clt_StaffList::SearchCondition(int choice) const
{
    switch (choice) {
    case 0:
        return AnyContainsSearchText({QStringLiteral("a.name"), QStringLiteral("a.namecode"), QStringLiteral("a.tablecode"),
                                      QStringLiteral("a.phone"), QStringLiteral("a.adr"), QStringLiteral("a.remark")});
    case 1:
        return QStringLiteral(" ") + ContainsSearchText(QStringLiteral("a.tablecode"));
    case 2:
        return AnyContainsSearchText({QStringLiteral("a.name"), QStringLiteral("a.namecode")});
    case 3:
        return AnyContainsSearchText({QStringLiteral("a.phone")});
    case 4:
        return AnyContainsSearchText({QStringLiteral("a.adr")});
    case 5:
        return QStringLiteral(" ") + ContainsSearchText(QStringLiteral("a.remark"));
    default:
        return std::nullopt;
    }
}

QString TFrm_Clt_StaffList::ListCondition() const
{
    QString condition = searchCondition();
    if (RadioButton2->isChecked())
        condition += QStringLiteral(" and a.useflag=0");
    else if (RadioButton3->isChecked())
        condition += QStringLiteral(" and a.useflag=1");
    const QString department = CurrentDepartment();
    if (!department.isEmpty())
        condition += QStringLiteral(" and a.department_name='") + EscapeSqlText(department) + u'\'';
    return condition;
}

bool TFrm_Clt_StaffList::MayDelete()
{
    return CheckRight(QStringLiteral("0100305"), Refusal(QStringLiteral("删除")));
}

bool TFrm_Clt_StaffList::MayExport()
{
    return CheckRight(QStringLiteral("0100306"), Refusal(QStringLiteral("导出")));
}

void TFrm_Clt_StaffList::OpenEditor(int editFlag)
{
    TFrm_AA_StaffEdit1 editor(this);
    editor.EditFlag = editFlag;
    editor.setCallerView(cxGrid1);
    if (editFlag == 0)
        editor.DefaultDepartmentName = CurrentDepartment();
    else
        editor.BitBtn1->hide();
    editor.exec();
    if (editor.OperatorChangedFlag)
        ShowInfoBox(OwnChangeNextLoginText);
}

void TFrm_Clt_StaffList::SpBtAddClick()
{
    if (CheckRight(QStringLiteral("0100303"), Refusal(QStringLiteral("新增"))))
        OpenEditor(0);
}

void TFrm_Clt_StaffList::SpBtEditClick()
{
    if (CheckRight(QStringLiteral("0100304"), Refusal(QStringLiteral("修改"))) && !FDM_Master1.isEmpty())
        OpenEditor(1);
}

void TFrm_Clt_StaffList::SpBtDeleteClick()
{
    DeleteSelectedRows();
}

void TFrm_Clt_StaffList::N3Click()
{
    // The role itself decides, not a right: only administrators reset passwords.
    if (!IsAdministrator()) {
        ShowInfoBox(PasswordResetRefusalText());
        return;
    }
    if (FDM_Master1.isEmpty() || !AskYesNo(QStringLiteral("是否确定重置登陆密码为空？")))
        return;
    StartPasswordReset(FDM_Master1.fieldValue(QStringLiteral("staffid")).toInt());
}

void TFrm_Clt_StaffList::StartPasswordReset(int staffId)
{
    RunJob(this, {WaitSavingText, QStringLiteral("T_31081"), QStringLiteral("保存失败！")},
           [staffId] { return ChangeLoginPassword(1, QString(), QString(), staffId); },
           [](const QString &failure) { ShowInfoBox(failure.isEmpty() ? QStringLiteral("重置密码成功！") : failure); });
}
