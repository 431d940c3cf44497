#include "admin/Clt_SysLog.h"

#include "admin/LogColumns.h"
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

const QStringList DateNodes = {QStringLiteral("今日"), QStringLiteral("昨日"), QStringLiteral("本周"),
                               QStringLiteral("上周"), QStringLiteral("本月"), QStringLiteral("上月"),
                               QStringLiteral("今年"), QStringLiteral("去年")};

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

    // The date tree is fixed: "全部" with its eight periods, "今日" picked.
    DateTree->setObjectName(QStringLiteral("TreeView1"));
    DateTree->setHeaderHidden(true);
    auto *all = new QTreeWidgetItem(DateTree, {QStringLiteral("全部")});
    for (const QString &node : DateNodes)
        new QTreeWidgetItem(all, {node});
    DateTree->expandAll();
    DateTree->setCurrentItem(all->child(0));
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->addTab(DateTree, QStringLiteral("日期"));
    PageControl1->setFixedWidth(160);
    Body->insertWidget(0, PageControl1);
    connect(DateTree, &QTreeWidget::itemClicked, this, [this] { ResetAndReload(); });

    // One keyword box: "请输入查询关键词：" before it, "删除" and "退出" at the right.
    ComboBox1->hide();
    delete ToolBar->takeAt(0);  // the stretch before the search
    ToolBar->insertWidget(0, new QLabel(QStringLiteral("请输入查询关键词："), this));
    Edit1->setPlaceholderText(QStringLiteral("操作员/单据编号/事件等"));
    ToolBar->addStretch(1);
    ToolBar->addWidget(SpBtDel);
    ToolBar->addWidget(SpBtClose);
    connect(SpBtDel, &QToolButton::clicked, this, &ListWindow::DeleteSelectedRows);
    connect(SpBtClose, &QToolButton::clicked, this, &QWidget::close);
}

ListQuery TFrm_Clt_SysLog::Query() const
{
    return {QStringLiteral("xt_log a"), QStringLiteral("*"), QStringLiteral("logid desc"), QStringLiteral("logid"),
            QStringLiteral("xt_log"), QStringLiteral("logid")};
}

std::optional<QString> TFrm_Clt_SysLog::SearchCondition(int) const
{
    return AnyContainsSearchText({QStringLiteral("billcode"), QStringLiteral("opdate"), QStringLiteral("opcontent"),
                                  QStringLiteral("op_name")});
}

QString TFrm_Clt_SysLog::ListCondition() const
{
    QString condition = searchCondition();
    const QTreeWidgetItem *node = DateTree->currentItem();
    if (node && node->parent())
        condition += QStringLiteral(" and ") + BuildQuickFilterCondition(node->text(0), QStringLiteral("opdate"));
    return condition;
}

void RegisterSysLogForm()
{
    RegisterFormFactory(QStringLiteral("TFrm_Clt_SysLog"), [](QWidget *owner) -> QWidget * { return new TFrm_Clt_SysLog(owner); });
}
