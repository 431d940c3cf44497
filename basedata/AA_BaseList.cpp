/*
 * Shows five kinds of dictionary entry in one list by swapping the table, key field and condition
 * behind it. A pick in the tree runs TreeView1Click, which copies one row of Kinds into the Dict
 * members. Query, ListCondition and OpenEditor then read those members, so a kind has to be picked
 * before they describe a real table.
 */
#include "basedata/AA_BaseList.h"

#include "basedata/AA_BaseEdit1.h"
#include "basedata/UsedRowDelete.h"
#include "core/grid/FixedColumn.h"
#include "core/shell/Rights.h"
#include "platform/grid/DataGrid.h"

#include <QTreeWidget>

namespace {

struct DictionaryKind {
    const char *kind;
    const char *table;
    const char *keyField;
    const char *label;
    const char *condition;
};

// A row's position is also its entry number in the tree, since the constructor adds the names in
// this order and TreeView1Click indexes with CurrentEntry(). The last two rows share aa_remark and
// its key, so typeflag alone separates them.
const DictionaryKind Kinds[] = {
    {"计量单位", "aa_unit", "unitid", "单位", ""},
    {"付款模板", "aa_chargemodal", "chargemodalid", "模板", ""},
    {"付款方式", "aa_chargetype", "chargetypeid", "方式", ""},
    {"付款备注", "aa_remark", "remarkid", "备注", "typeflag=0"},
    {"付款说明", "aa_remark", "remarkid", "说明", "typeflag=1"},
};

} // namespace

TFrm_AA_BaseList::TFrm_AA_BaseList(QWidget *owner)
    : ListDialog(QStringLiteral("系统字典"), QString(), {}, owner)
{
    UseAllRows();
    UseFixedColumns({FixedColumn(QStringLiteral("name"), QStringLiteral("名称"), 168),
                     ReadOnlyColumn(QStringLiteral("namecode"), QStringLiteral("助记码"), 120),
                     FixedColumn(QStringLiteral("defaultflag"), QStringLiteral("默认标志"), 90, grid::EditorKind::CheckBox),
                     ReadOnlyColumn(QStringLiteral("useflag"), QStringLiteral("停用标志"), 90, grid::EditorKind::CheckBox)});
    HideSearch();
    UseRecordCommands({QStringLiteral("0100103"), QStringLiteral("0100104"), QStringLiteral("0100105"),
                       QStringLiteral("0100106"), ModuleRefusal(RefusalPathBaseData, QStringLiteral("系统字典")),
                       [this](int editFlag) { OpenEditor(editFlag); }});

    QStringList kinds;
    for (const DictionaryKind &kind : Kinds)
        kinds << QString::fromUtf8(kind.kind);
    UseEntryTree(kinds, [this](int) { TreeView1Click(); });
    TreeView1->setMaximumWidth(160);
    resize(598, 544);
}

void TFrm_AA_BaseList::TreeView1Click()
{
    const int entry = CurrentEntry();
    // A negative number means no entry is chosen: the previous kind stays, and Kinds is not read
    // out of bounds.
    if (entry < 0)
        return;
    const DictionaryKind &kind = Kinds[entry];
    DictKind = QString::fromUtf8(kind.kind);
    DictTable = QString::fromUtf8(kind.table);
    DictKeyField = QString::fromUtf8(kind.keyField);
    DictLabel = QString::fromUtf8(kind.label);
    DictCondition = QString::fromUtf8(kind.condition);
    DictNameField = QStringLiteral("name");
}

ListQuery TFrm_AA_BaseList::Query() const
{
    return {.from = DictTable,
            .fields = QStringLiteral("*"),
            .order = QStringLiteral("defaultflag asc,name asc"),
            .keyField = DictKeyField,
            .deleteTable = DictTable,
            .deleteKey = DictKeyField,
            .deleteRow = DeleteRowUnlessUsed(DictTable, DictKeyField)};
}

QString TFrm_AA_BaseList::ListCondition() const
{
    // A kind's own condition replaces the inherited one instead of being joined to it: "付款备注"
    // lists by typeflag=0 alone, while "计量单位" has no condition and falls back to the base class.
    return DictCondition.isEmpty() ? ListDialog::ListCondition() : DictCondition;
}

void TFrm_AA_BaseList::OpenEditor(int editFlag)
{
    TFrm_AA_BaseEdit1 editor(this);
    editor.DictKind = DictKind;
    editor.DictLabel = DictLabel;
    editor.DictTable = DictTable;
    editor.DictNameField = DictNameField;
    // The dialog gets copies of the kind, set before exec() shows it.
    editor.DictKeyField = DictKeyField;
    PrepareEditor(editor, editFlag);
    editor.exec();
}
