/*
 * Lists the rows of xt_baklog beside a date tree and deletes ticked rows together with the
 * archives they name. Query gives the table, order and key, and ListCondition adds the date range
 * of the tree, so a click on a tree node only has to reset and reload the list. A delete runs row
 * by row in a fixed order: the database record first, then its file, and at the end the finished
 * keys leave the grid.
 */
#include "admin/Clt_BakLog.h"

#include "core/data/DataHelpers.h"
#include "core/grid/DateTree.h"
#include "core/grid/FixedColumn.h"
#include "core/grid/GridKit.h"
#include "core/kit/RowAction.h"
#include "core/session/Globals.h"
#include "platform/grid/DataGrid.h"
#include "platform/ui/MessageBoxes.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// The archive of a deleted row goes with it, when it is one: a zip file itself, never a link.
void RemoveArchive(const QString &path)
{
    // A path that is empty or names a folder, a link or a file that no longer exists is passed
    // over silently. suffix() reads what follows the last dot, so "a.ZIP" is removed while
    // "a.zip.txt" stays.
    const QFileInfo file(path);
    if (!path.isEmpty() && file.isFile() && !file.isSymLink() && file.suffix().compare(QLatin1String("zip"), Qt::CaseInsensitive) == 0)
        QFile::remove(path);
}

} // namespace

TFrm_Clt_BakLog::TFrm_Clt_BakLog(QWidget *owner)
    : ListDialog(QStringLiteral("备份日志"), QString(), {}, owner)
{
    // The key is hidden from the operator but belongs to the columns, and the delete identifies
    // its rows by the same field.
    grid::GridColumn key = ReadOnlyColumn(QStringLiteral("baklogid"), QStringLiteral("ID"), 60);
    key.visible = false;
    UseFixedColumns({key, ReadOnlyColumn(QStringLiteral("bakdate"), QStringLiteral("备份时间"), 140),
                     ReadOnlyColumn(QStringLiteral("accountname"), QStringLiteral("类型"), 90),
                     ReadOnlyColumn(QStringLiteral("operator"), QStringLiteral("操作员"), 90),
                     ReadOnlyColumn(QStringLiteral("bakfile"), QStringLiteral("备份文件"), 460)});
    // Nothing to sum: no footer row under the list.
    cxGrid1->setFooterVisible(false);
    for (QWidget *search : {static_cast<QWidget *>(ComboBox1), static_cast<QWidget *>(Edit1), static_cast<QWidget *>(SpeedButton3)})
        search->hide();

    SpBtDel = new QToolButton(this);
    SpBtDel->setText(QStringLiteral("删除"));
    SpBtClose = new QToolButton(this);
    SpBtClose->setText(QStringLiteral("退出"));
    ToolBar->insertWidget(0, SpBtDel);
    ToolBar->insertWidget(1, SpBtClose);

    DateTree = new QTreeWidget(this);
    DateTree->setHeaderLabel(QStringLiteral("日期"));
    DateTree->setMaximumWidth(160);
    FillDateTree(DateTree);
    Body->insertWidget(0, DateTree);

    connect(DateTree, &QTreeWidget::itemClicked, this, [this] { ResetAndReload(); });
    connect(SpBtDel, &QToolButton::clicked, this, &TFrm_Clt_BakLog::SpBtDelClick);
    connect(SpBtClose, &QToolButton::clicked, this, &QWidget::close);
}

ListQuery TFrm_Clt_BakLog::Query() const
{
    return {.from = QStringLiteral("xt_baklog"),
            .fields = QStringLiteral("*"),
            .order = QStringLiteral("baklogid desc"),
            .keyField = QStringLiteral("baklogid")};
}

QString TFrm_Clt_BakLog::ListCondition() const
{
    // Nothing is put between the two texts, so a joining word has to come from one of them.
    return ListDialog::ListCondition() + DateTreeCondition(DateTree, QStringLiteral("bakdate"));
}

void TFrm_Clt_BakLog::SpBtDelClick()
{
    const QList<int> rows = ChosenRowsOrTell(cxGrid1, QStringLiteral("请先勾选！"));
    if (rows.isEmpty() || !AskYesNo(QStringLiteral("是否确定删除？备份文件将同时被删除，请慎重！")))
        return;
    RunRowAction(this, {WaitDeletingText, QStringLiteral("C_10400"), QStringLiteral("删除失败！"), cxGrid1}, cxGrid1,
                 FDM_Master1, rows,
                 {QStringLiteral("baklogid"),
                  [](const RowValues &row) {
                      // The key passes through a number, so only digits reach the SQL text; a null
                      // key would read as 0.
                      const QString reply = DeleteRecords(
                          QStringLiteral("xt_baklog"), QStringLiteral("baklogid=") + QString::number(row.value(QStringLiteral("baklogid")).toLongLong()));
                      // An empty reply means the record is gone. A row that could not be deleted
                      // keeps its archive, so the log never loses the file of a row it still
                      // lists.
                      if (reply.isEmpty())
                          RemoveArchive(row.value(QStringLiteral("bakfile")).toString());
                      return reply;
                  }},
                 [this](const RowActionResult &result) {
                     // Rows leave by key, not by position, and only those reported as done; a row
                     // that failed remains in the list.
                     RemoveRowsByKey(cxGrid1, FDM_Master1, QStringLiteral("baklogid"), result.doneKeys);
                 });
}
