/*
 * Turns the general list window into a log viewer by giving it a query, a keyword condition and a
 * date condition. The constructor fits the inherited tool bar and body to this use, and the base
 * class calls on the overrides for what to load and delete. A click in the date tree resets and
 * reloads the list, and ListCondition reads the tree's choice when the condition is built.
 */
#include "admin/Clt_SysLog.h"

#include "admin/LogColumns.h"
#include "core/grid/DateTree.h"
#include "core/grid/GridKit.h"
#include "core/shell/ModuleRegistry.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QComboBox>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

namespace {

QToolButton *FlatButton(QWidget *parent, const char *name, const QString &text)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(text);
    button->setAutoRaise(true);
    return button;
}

} // namespace

TFrm_Clt_SysLog::TFrm_Clt_SysLog(QWidget *parent)
    : ListWindow(QStringLiteral("系统日志"), QString(), {QStringLiteral("关键词")}, parent)
    , PageControl1(new QTabWidget(this))
    , SpBtDel(FlatButton(this, "SpBtDel", QStringLiteral("删除")))
    , SpBtClose(FlatButton(this, "SpBtClose", QStringLiteral("退出")))
    , DateTree(new QTreeWidget(this))
{
    setObjectName(QStringLiteral("Frm_Clt_SysLog"));
    UseFixedColumns(LogColumns());

    DateTree->setObjectName(QStringLiteral("TreeView1"));
    DateTree->setHeaderHidden(true);
    // The reload below hangs on itemClicked, which answers to the user's clicks, so filling the
    // tree doesn't start a query.
    FillDateTree(DateTree);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->addTab(DateTree, QStringLiteral("日期"));
    PageControl1->setFixedWidth(160);
    Body->insertWidget(0, PageControl1);
    connect(DateTree, &QTreeWidget::itemClicked, this, [this] { ResetAndReload(); });

    // One keyword box: "请输入查询关键词：" before it, "删除" and "退出" at the right.
    ComboBox1->hide();
    // takeAt hands the layout item over to the caller, hence the delete. It relies on the stretch
    // being the first item of the inherited bar; with another order this would take out something
    // else.
    delete ToolBar->takeAt(0);  // the stretch before the search
    ToolBar->insertWidget(0, new QLabel(QStringLiteral("请输入查询关键词："), this));
    Edit1->setPlaceholderText(QStringLiteral("操作员/单据编号/事件等"));
    ToolBar->addStretch(1);
    ToolBar->addWidget(SpBtDel);
    ToolBar->addWidget(SpBtClose);
    // The inherited deletion is used as it is; the table and key it needs come from deleteTable
    // and deleteKey in Query.
    connect(SpBtDel, &QToolButton::clicked, this, &ListWindow::DeleteSelectedRows);
    connect(SpBtClose, &QToolButton::clicked, this, &QWidget::close);
}

ListQuery TFrm_Clt_SysLog::Query() const
{
    // Newest first means the highest logid first; the time column plays no part in the order.
    return {.from = QStringLiteral("xt_log a"),
            .fields = QStringLiteral("*"),
            .order = QStringLiteral("logid desc"),
            .keyField = QStringLiteral("logid"),
            .deleteTable = QStringLiteral("xt_log"),
            .deleteKey = QStringLiteral("logid")};
}

std::optional<QString> TFrm_Clt_SysLog::SearchCondition(int) const
{
    // The choice number is ignored because there is a single search choice, which covers four
    // columns at once.
    return AnyContainsSearchText({QStringLiteral("billcode"), QStringLiteral("opdate"), QStringLiteral("opcontent"),
                                  QStringLiteral("op_name")});
}

QString TFrm_Clt_SysLog::ListCondition() const
{
    // Nothing is put between the two parts, so each must fit behind the other as it comes, even
    // when one is empty.
    return searchCondition() + DateTreeCondition(DateTree, QStringLiteral("opdate"));
}

void RegisterSysLogForm()
{
    RegisterFormFactory(QStringLiteral("TFrm_Clt_SysLog"), [](QWidget *owner) -> QWidget * { return new TFrm_Clt_SysLog(owner); });
}
