/*
 * Lists payment items by category and keyword and turns the ticked ones into lines of the caller's
 * table. The constructor reshapes the toolbar and menus of ListDialog; Query, SearchCondition and
 * ListCondition describe what is listed. ToolButton1Click hands the ticked rows one by one to
 * TakeItem, which writes into TargetLines, so the caller sets that pointer first and keeps the
 * table alive. Adding and modifying items check a right and then open the registered item editor.
 */
#include "slips/Clt_GoodsSel1.h"

#include "core/common/ErrorLog.h"
#include "core/data/SlipLineAmounts.h"
#include "core/grid/GridKit.h"
#include "core/shell/FlatButton.h"
#include "core/shell/ModuleRegistry.h"
#include "core/shell/Rights.h"
#include "core/session/Globals.h"
#include "platform/grid/DataGrid.h"
#include "platform/ui/MessageBoxes.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>

#include <exception>
#include <memory>

namespace {

QString Refusal(const QString &operation)
{
    return RightRefusalText(RefusalPathBaseData, QStringLiteral("付款项目目录"), operation);
}

// Copied as text into the field of the same name of a new line. The price is not among them,
// because TakeItem passes it through LineNumber.
const QStringList CopiedTexts = {QStringLiteral("tablecode"), QStringLiteral("name"),      QStringLiteral("goodsmodal"),
                                 QStringLiteral("unit_name"), QStringLiteral("suserdef1"), QStringLiteral("suserdef2"),
                                 QStringLiteral("suserdef3"), QStringLiteral("suserdef4"), QStringLiteral("suserdef5"),
                                 QStringLiteral("suserdef6")};

} // namespace

TFrm_Clt_GoodsSel1::TFrm_Clt_GoodsSel1(QWidget *owner)
    : ListDialog(QStringLiteral("批量选择付款项目"), QStringLiteral("选择付款项目主项"), {QStringLiteral("模糊查询")}, owner)
{
    UseCategoryTree({QStringLiteral("aa_goodstype"), QStringLiteral("goodstypeid"), QStringLiteral("a.goodstypeid")});
    TreeView1->setToolTip(QStringLiteral("单击右键更多操作......"));
    cxGrid1->setCellPaintHook(HighlightNumericCell);

    // The tree's own menu: reload it, open or close every branch.
    auto *treePop = new QMenu(this);
    treePop->setObjectName(QStringLiteral("TreePop1"));
    treePop->addAction(QStringLiteral("刷新"), this, &ListPanel::StartGridSetup);
    treePop->addSeparator();
    treePop->addAction(QStringLiteral("展开"), TreeView1, &QTreeWidget::expandAll);
    treePop->addAction(QStringLiteral("收拢"), TreeView1, &QTreeWidget::collapseAll);
    TreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scrolling view the requested position is in the coordinates of its viewport, so it is
    // mapped from there; mapping from the tree itself would shift the menu by the frame and
    // header.
    connect(TreeView1, &QWidget::customContextMenuRequested, treePop,
            [this, treePop](const QPoint &position) { treePop->popup(TreeView1->viewport()->mapToGlobal(position)); });

    ToolButton7 = FlatButton(QStringLiteral("新增"), this);
    ToolButton8 = FlatButton(QStringLiteral("修改"), this);
    ToolButton1 = FlatButton(QStringLiteral("选择"), this);
    ToolButton4 = FlatButton(QStringLiteral("    退出    "), this);
    // Both commands stay reachable through N3 and N4 in the list's menu, which call the same
    // methods.
    ToolButton7->hide();
    ToolButton8->hide();
    int place = 0;
    // The rising index puts the four in this order in front of what the toolbar already holds.
    for (QPushButton *button : {ToolButton7, ToolButton8, ToolButton1, ToolButton4})
        ToolBar->insertWidget(place++, button);
    // One keyword searches every column, so there is no field to choose.
    ComboBox1->hide();
    Label1 = new QLabel(QStringLiteral("请输入查询关键词："), this);
    ToolBar->insertWidget(ToolBar->indexOf(Edit1), Label1);
    CheckBox1 = new QCheckBox(QStringLiteral("连续选择"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    ToolBar->addWidget(CheckBox1);

    // The list's menu: "刷新", then "新增" and "修改" of the item editor where the export would be,
    // then "表格列配置"; items are picked here, not exported.
    QAction *exportAction = nullptr;
    // The inherited action is found by its caption. If none matches, exportAction stays null and
    // insertActions appends the two entries at the end of the menu.
    for (QAction *action : AutoResfreshPop1->actions())
        if (action->text() == u"导出数据")
            exportAction = action;
    auto *N3 = new QAction(QStringLiteral("新增"), this);
    auto *N4 = new QAction(QStringLiteral("修改"), this);
    AutoResfreshPop1->insertActions(exportAction, {N3, N4});
    // Hidden rather than removed.
    if (exportAction)
        exportAction->setVisible(false);

    connect(ToolButton1, &QPushButton::clicked, this, &TFrm_Clt_GoodsSel1::ToolButton1Click);
    connect(ToolButton4, &QPushButton::clicked, this, &QWidget::close);
    connect(ToolButton7, &QPushButton::clicked, this, &TFrm_Clt_GoodsSel1::ToolButton7Click);
    connect(ToolButton8, &QPushButton::clicked, this, &TFrm_Clt_GoodsSel1::ToolButton8Click);
    connect(N3, &QAction::triggered, this, &TFrm_Clt_GoodsSel1::ToolButton7Click);
    connect(N4, &QAction::triggered, this, &TFrm_Clt_GoodsSel1::ToolButton8Click);
}

ListQuery TFrm_Clt_GoodsSel1::Query() const
{
    return {.from = ItemListFrom,
            .fields = ItemListFields,
            .order = QStringLiteral("goodsid asc"),
            .keyField = QStringLiteral("goodsid")};
}

// The choice is ignored, as the box that would make it is hidden.
std::optional<QString> TFrm_Clt_GoodsSel1::SearchCondition(int) const
{
    return AnyContainsSearchText({QStringLiteral("a.tablecode"), QStringLiteral("a.name"), QStringLiteral("a.namecode"),
                                  QStringLiteral("a.goodsmodal"), QStringLiteral("a.remark")});
}

QString TFrm_Clt_GoodsSel1::ListCondition() const
{
    // Stopped items are never offered, whatever the keyword or the category.
    return ListDialog::ListCondition() + QStringLiteral(" and a.useflag=0");
}

// The item's code decides between two ways. A line that has the code already only gains quantity,
// 2 becoming 3, and keeps its own price and texts; otherwise a new line is filled from the list
// row. An exception leaves the method with the line possibly still in editing, and
// ToolButton1Click cancels it.
void TFrm_Clt_GoodsSel1::TakeItem(int row, const QString &payMethod)
{
    db::MemTable &lines = *TargetLines;
    const QString code = FDM_Master1.value(row, QStringLiteral("tablecode")).toString();
    const int line = lines.find(QStringLiteral("tablecode"), code, true);
    if (line >= 0) {
        // edit() works on the current row, so the found line must become current first.
        lines.setCurrentRow(line);
        lines.edit();
        lines.setFieldValue(QStringLiteral("qty"), LineNumber(lines.fieldValue(QStringLiteral("qty"))) + 1);
        lines.post();
        return;
    }
    lines.append();
    // A field the caller's table lacks is skipped, so optional columns do not stop the copy.
    auto set = [&lines](const QString &field, const QVariant &value) {
        if (lines.hasField(field))
            lines.setFieldValue(field, value);
    };
    for (const QString &field : CopiedTexts)
        set(field, FDM_Master1.value(row, field).toString());
    set(QStringLiteral("qty"), 1.0);
    set(QStringLiteral("price"), LineNumber(FDM_Master1.value(row, QStringLiteral("price"))));
    set(QStringLiteral("d_skfs_name"), payMethod);
    lines.post();
}

void TFrm_Clt_GoodsSel1::ToolButton1Click()
{
    const QList<int> ticked = cxGrid1->tickedRows();
    if (ticked.isEmpty()) {
        ShowInfoBox(QStringLiteral("请先勾选！"));
        return;
    }
    // Without a table to fill, the window stays open and the ticks remain.
    if (!TargetLines)
        return;
    // Read once, so all new lines of one click get the same payment way.
    const QString payMethod = CurrentBillDefaults().DefaultPayMethod;
    QStringList notTaken;
    // Holds back repainting while ticks are removed one by one. The catch below leaves the loop
    // with break and not return, so updates are switched on again.
    cxGrid1->setUpdatesEnabled(false);
    // With rows 2, 5 and 7 ticked and 5 refused, 7 is taken and loses its tick, then 5 and 2 are
    // reported; 2 is not tried.
    for (int i = int(ticked.size()) - 1; i >= 0; --i) {
        const int row = ticked.at(i);
        try {
            TakeItem(row, payMethod);
        } catch (const std::exception &failure) {
            // The line refused stays out of the table; it and the items after it stay ticked, and
            // the operator is told which they are rather than finding half of them missing.
            if (TargetLines->isEditing())
                TargetLines->cancel();
            WriteErrorLog(0, -1, 0, QStringLiteral("T_21121"), QString::fromUtf8(failure.what()));
            for (int j = i; j >= 0; --j)
                notTaken << FDM_Master1.value(ticked.at(j), QStringLiteral("tablecode")).toString() + u' '
                                + FDM_Master1.value(ticked.at(j), QStringLiteral("name")).toString();
            break;
        }
        // Unticked only after its line is in. A tick left behind would make the next click add one
        // more of the same item.
        cxGrid1->setRowTicked(row, false);
    }
    cxGrid1->setUpdatesEnabled(true);
    // The window stays open here even without "连续选择", so the remaining ticks can be seen and tried
    // again.
    if (!notTaken.isEmpty()) {
        ShowInfoBox(QStringLiteral("以下付款项目未能选入：\r\n") + notTaken.join(QStringLiteral("\r\n")));
        return;
    }
    if (!CheckBox1->isChecked())
        close();
}

// editFlag is 0 for a new item and 1 for changing one. The editor is created by its registered
// name and gets its input through properties, so nothing here depends on its class.
void TFrm_Clt_GoodsSel1::OpenItemEditor(int editFlag)
{
    std::unique_ptr<QWidget> editor(CreateRegisteredForm(QStringLiteral("TFrm_AA_GoodsEdit1"), this));
    // Covers both a name that yields no form and a form that is not a dialog; the unique_ptr frees
    // the latter.
    auto *dialog = qobject_cast<QDialog *>(editor.get());
    if (!dialog)
        return;
    dialog->setProperty("EditFlag", editFlag);
    // No item id is passed along, only the grid.
    dialog->setProperty("CallerView", QVariant::fromValue<QObject *>(cxGrid1));
    if (editFlag == 0) {
        // A new item is offered the category selected in the tree. A node without a positive id
        // gives type 0 and an empty name.
        const TypeNodeData node = CurrentCategory();
        dialog->setProperty("DefaultTypeId", node.id > 0 ? node.id : 0);
        dialog->setProperty("DefaultTypeName", node.id > 0 ? node.name : QString());
    } else if (auto *saveNew = dialog->findChild<QPushButton *>(QStringLiteral("BitBtn1"))) {
        // Looked up by object name, and hidden only when an existing item is changed; an editor
        // without that button is opened as it is.
        saveNew->hide();
    }
    dialog->exec();
}

void TFrm_Clt_GoodsSel1::ToolButton7Click()
{
    if (CheckRight(QStringLiteral("0100803"), Refusal(QStringLiteral("新增"))))
        OpenItemEditor(0);
}

void TFrm_Clt_GoodsSel1::ToolButton8Click()
{
    // The right is checked first, even when the list is empty; with the right granted, an empty
    // list opens nothing.
    if (CheckRight(QStringLiteral("0100804"), Refusal(QStringLiteral("修改"))) && !FDM_Master1.isEmpty())
        OpenItemEditor(1);
}
