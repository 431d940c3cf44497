/*
 * Shows the payee catalog as a list with a category tree, a state filter, search modes and batch
 * changes. The constructor hands these parts to ListWindow; after that, Query supplies the tables
 * and fields, and SearchCondition turns the chosen mode into a condition on the a. columns. Adding
 * or changing a row goes through OpenEditor, which runs TFrm_AA_CompanyEdit1 modally. Both batch
 * commands start from BatchTarget and share the Batch member, so they work on one pending change.
 */
#include "basedata/AA_CompanyList.h"

#include "basedata/AA_CompanyEdit1.h"
#include "basedata/CatalogBatch.h"
#include "basedata/PayeeSave.h"
#include "core/shell/Rights.h"
#include "core/session/Globals.h"
#include "platform/grid/DataGrid.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The position of a text is the choice number that SearchCondition switches on: 按地址查询 is the sixth
// entry, so it arrives as 5 and searches a.adr. Moving or inserting an entry means renumbering the
// cases.
const QStringList SearchChoices = {
    QStringLiteral("模糊查询"),     QStringLiteral("按单位编号查询"), QStringLiteral("按单位名称查询"),
    QStringLiteral("按联系人查询"), QStringLiteral("按联系电话查询"), QStringLiteral("按地址查询"),
    QStringLiteral("按开户银行查询"), QStringLiteral("按开户账号查询"), QStringLiteral("按税号查询"),
    QStringLiteral("按备注查询"),   QStringLiteral("显示全部")};

} // namespace

TFrm_AA_CompanyList::TFrm_AA_CompanyList(QWidget *parent)
    : ListWindow(QStringLiteral("收款单位目录"), QStringLiteral("收款单位目录主项"), SearchChoices, parent)
{
    UseCategoryTree({QStringLiteral("aa_companytype"), QStringLiteral("companytypeid"), QStringLiteral("a.companytypeid")});

    // The state filter sits under the category tree.
    QHBoxLayout *states = UseStateFilter({QStringLiteral("全部"), QStringLiteral("正常"), QStringLiteral("停用")},
                                         QStringLiteral("a.useflag"));
    // The tree already sits in Body, so it is taken out before it joins the new column. The column
    // returns at position 0, where stretch 1 gives the tree the spare height above the state
    // buttons.
    Body->removeWidget(TreeView1);
    auto *left = new QVBoxLayout;
    left->addWidget(TreeView1, 1);
    left->addLayout(states);
    Body->insertLayout(0, left);

    // The second code, 0100504, is also the one BatchTarget passes on; change both together.
    UseRecordCommands({QStringLiteral("0100503"), QStringLiteral("0100504"), QStringLiteral("0100505"),
                       QStringLiteral("0100506"), ModuleRefusal(RefusalPathBaseData, QStringLiteral("收款单位目录")),
                       [this](int editFlag) { OpenEditor(editFlag); }});

    // The two batch changes follow "刷新" in the grid's menu.
    QAction *after = AutoResfreshPop1->actions().value(1);
    N20 = new QAction(QStringLiteral("更新单位类别"), this);
    N2 = new QAction(QStringLiteral("更新单位标志"), this);
    // Everything is inserted before the same action, so the order of these calls is the order in
    // the menu: separator, N20, N2, then the action held in after. If the menu had fewer than two
    // actions, value(1) would be null and Qt would append at the end.
    AutoResfreshPop1->insertSeparator(after);
    AutoResfreshPop1->insertAction(after, N20);
    AutoResfreshPop1->insertAction(after, N2);
    connect(N20, &QAction::triggered, this, &TFrm_AA_CompanyList::N20Click);
    connect(N2, &QAction::triggered, this, &TFrm_AA_CompanyList::N2Click);
    ComboBox1->installEventFilter(this);
}

bool TFrm_AA_CompanyList::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true stops Enter here, so neither the combo box nor the base class acts on it as
    // well.
    if (watched == ComboBox1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Edit1->setFocus();
            return true;
        }
    }
    return ListWindow::eventFilter(watched, event);
}

ListQuery TFrm_AA_CompanyList::Query() const
{
    // The state, category and search conditions use the prefix a., so PayeeListFrom has to give
    // the payee table that alias.
    return {.from = PayeeListFrom,
            .fields = PayeeListFields,
            .order = QStringLiteral("companyid asc"),
            .keyField = QStringLiteral("companyid"),
            .deleteTable = QStringLiteral("aa_company"),
            .deleteKey = QStringLiteral("companyid"),
            .deleteRow = &DeletePayee};
}

std::optional<QString> TFrm_AA_CompanyList::SearchCondition(int choice) const
{
    switch (choice) {
    case 0:
        return AnyContainsSearchText({QStringLiteral("a.name"), QStringLiteral("a.namecode"), QStringLiteral("a.tablecode"),
                                      QStringLiteral("a.linkman"), QStringLiteral("a.phone"), QStringLiteral("a.adr"),
                                      QStringLiteral("a.bank_name"), QStringLiteral("a.bank_no"),
                                      QStringLiteral("a.tax_no"), QStringLiteral("a.remark")});
    case 1:
        return QStringLiteral(" ") + ContainsSearchText(QStringLiteral("a.tablecode"));
    case 2:
        return AnyContainsSearchText({QStringLiteral("a.name"), QStringLiteral("a.namecode")});
    case 3:
        return AnyContainsSearchText({QStringLiteral("a.linkman")});
    case 4:
        return AnyContainsSearchText({QStringLiteral("a.phone")});
    case 5:
        return QStringLiteral(" ") + ContainsSearchText(QStringLiteral("a.adr"));
    case 6:
        return AnyContainsSearchText({QStringLiteral("a.bank_name")});
    case 7:
        return AnyContainsSearchText({QStringLiteral("a.bank_no")});
    case 8:
        return QStringLiteral(" ") + ContainsSearchText(QStringLiteral("a.tax_no"));
    case 9:
        return QStringLiteral(" ") + ContainsSearchText(QStringLiteral("a.remark"));
    // 显示全部 is choice 10 and ends here: it yields no condition at all, not an empty one.
    default:
        return std::nullopt;
    }
}

void TFrm_AA_CompanyList::OpenEditor(int editFlag)
{
    // The editor can live on the stack because exec() returns only after it has closed.
    TFrm_AA_CompanyEdit1 editor(this);
    PrepareEditor(editor, editFlag);
    editor.exec();
}

CatalogBatch TFrm_AA_CompanyList::BatchTarget()
{
    // The pointer leads to a member, so the pending change outlives the click that started it.
    return {this, QStringLiteral("aa_company"), QStringLiteral("companyid"), QStringLiteral("0100504"),
            CommandRefusal(QStringLiteral("修改")), &Batch};
}

void TFrm_AA_CompanyList::N20Click()
{
    RunCategoryBatch(BatchTarget(), {QStringLiteral("aa_companytype"), QStringLiteral("companytypeid"),
                                     QStringLiteral("收款单位分类"), QStringLiteral("companytypeid"),
                                     QStringLiteral("by_companytype")});
}

void TFrm_AA_CompanyList::N2Click()
{
    RunPatchBatch(BatchTarget(), -11, QStringLiteral("useflag"));
}
