#pragma once

#include "core/grid/GridKit.h"
#include "core/kit/RunJob.h"
#include "core/lookup/FillTypeTree.h"
#include "platform/db/MemTable.h"
#include "platform/grid/GridTypes.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class Pager;
class QAction;
class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QMenu;
class QRadioButton;
class QToolButton;
class RecordDialog;
class QTreeWidget;
namespace grid {
class DataGrid;
}

// What a list reads and deletes.
struct ListQuery {
    QString from{};         // table expression, may carry an alias and joins
    QString fields{};
    QString order{};
    QString keyField{};     // field of the grid's rows that holds the key
    QString deleteTable{};  // table a delete removes rows from ...
    QString deleteKey{};    // ... by this integer key column
    // A delete that is more than removing the row (a check, other tables in the same transaction):
    // called on the worker with the row's key instead; the empty text or why the row stays.
    std::function<QString(qint64 key)> deleteRow{};
};

// The category tree at a list's left (payee and item catalogs, batch slips, item selection).
struct CategoryTree {
    QString typeTable{};  // "aa_companytype"
    QString typeKey{};    // "companytypeid"
    QString rowField{};   // the list row's category column, with its alias: "a.companytypeid"
};

// A flat tree at a list's left: "全部" over the names of a table; picking a name lists the rows whose
// field holds that name as text (the staff list's departments).
struct NameTree {
    QString table{};      // "aa_department"
    QString keyField{};   // "departmentid"
    QString condition{};  // the names offered: "useflag=0"
    QString rowField{};   // the list row's name column, with its alias: "a.department_name"
};

// The record commands of a base-data list: "新增", "修改" (also a double click in the grid) and
// "删除", each under its right, and "退出". The list says how its editor opens.
struct RecordCommands {
    QString addRight{};
    QString editRight{};
    QString deleteRight{};
    // The right of "导出数据"; empty: the export is not checked.
    QString exportRight{};
    // The refusal shown for an operation ("新增", "修改", "删除", "导出") without its right.
    std::function<QString(const QString &operation)> refusal{};
    // Opens the list's editor: 0 for a new record, 1 for the focused row.
    std::function<void(int editFlag)> openEditor{};
};

// The search conditions of a list: "column like ?1 escape '\'", and the same for any of columns
// in brackets; ?1 is the typed text's pattern that the list binds. The values a load binds: ?1 the
// search text's pattern, ?2 the tree node's level code or name, ?3, ?4, ... the list's own values
// (ListValues).
QString ContainsSearchText(const QString &column);
QString AnyContainsSearchText(const QStringList &columns);

// The list behaviour every list window and list dialog shares (catalogs, queries, logs): a grid over
// its own table FDM_Master1 with the operator's column layout (or fixed columns), the paging buttons
// and panels, a search box with its field choice, the grid's popup menu "刷新" (F5), "导出数据",
// "表格列配置", check-box multi-select, an optional category tree at the left whose node narrows
// the list to the node and its sub-categories (or a flat tree of names, or of fixed entries), the
// state buttons, the record commands with their rights, and a delete of the ticked rows that lists
// the rows it could not delete. Windows derive from ListWindow (an MDI child) or ListDialog (modal);
// see there.
class ListPanel : public QWidget
{
    Q_OBJECT
public:
    // searchChoices fill ComboBox1; the last one is "显示全部" when the list offers it.
    ListPanel(const QString &caption, const QString &gridName, const QStringList &searchChoices,
              QWidget *parent = nullptr);
    ~ListPanel() override;

    // The rows the grid shows; the list's jobs replace them on the GUI thread.
    db::MemTable FDM_Master1;
    grid::DataGrid *cxGrid1;
    Pager *pager;
    QComboBox *ComboBox1;
    QLineEdit *Edit1;
    QToolButton *SpeedButton3;  // "查询"
    // The row above the grid, where a derived list puts its own buttons (before the search).
    QHBoxLayout *ToolBar;
    // The row holding the grid; the category tree goes at its left.
    QHBoxLayout *Body;
    QMenu *AutoResfreshPop1;
    // Its commands "刷新" (F5), "导出数据" and "表格列配置"; a list whose menu has no such command
    // hides it.
    QAction *RefreshAction;
    QAction *ExportAction;
    QAction *ConfigureAction;
    // The category, name or entry tree, nullptr until UseCategoryTree, UseNameTree or UseEntryTree,
    // and the popup "刷新", "展开", "收拢" of a category or name tree.
    QTreeWidget *TreeView1 = nullptr;
    QMenu *TreePop1 = nullptr;
    // The command buttons of the row above the grid, nullptr until UseRecordCommands. A list with
    // commands of its own may put them here under the same names (the operation log's "导出").
    QToolButton *SpBtAdd = nullptr;
    QToolButton *SpBtEdit = nullptr;
    QToolButton *SpBtDelete = nullptr;
    QToolButton *SpBtClose = nullptr;
    // The state buttons, nullptr until UseStateFilter: "全部", the rows in use, the stopped ones.
    QRadioButton *RadioButton1 = nullptr;
    QRadioButton *RadioButton2 = nullptr;
    QRadioButton *RadioButton3 = nullptr;

    // The search condition of the last search, "1=1" when none.
    QString searchCondition() const { return m_searchCondition; }

    // Columns given by code instead of the operator's layout: no "表格列配置" (the logs). Called in
    // the derived constructor.
    void UseFixedColumns(const QList<grid::GridColumn> &columns);
    // Every row in one load, without the paging buttons and panels (the short lists of the
    // dictionary and the departments). Called in the derived constructor.
    void UseAllRows();
    // A category tree at the left, loaded with the layout; picking a node reloads the list with the
    // node and its sub-categories ("全部" lists every row). Called in the derived constructor.
    void UseCategoryTree(const CategoryTree &tree);
    // A flat name tree at the left, loaded with the layout; picking a name reloads the list with the
    // rows of that name ("全部" lists every row). Called in the derived constructor.
    void UseNameTree(const NameTree &tree);
    // A tree of fixed entries at the left (the dictionary's kinds, the print styles' slip kinds), the
    // first picked at each show: a pick calls picked with the entry's index, then reloads the list,
    // which reads its choice in Query or ListCondition. Called in the derived constructor.
    void UseEntryTree(const QStringList &entries, std::function<void(int entry)> picked);
    // The index of the picked entry, -1 without an entry tree.
    int CurrentEntry() const;
    // The picked node (id -1 for "全部" or no tree): the default category of a new record; in a name
    // tree its name is the default department.
    TypeNodeData CurrentCategory() const;
    // The tree popup's "刷新": loads the tree again; the list stays as it is.
    void StartTreeLoad();
    // "新增", "修改", "删除" before the search and "退出" at the right, with their right checks; a
    // double click in the grid is "修改". "删除" is DeleteSelectedRows. Called in the derived
    // constructor.
    void UseRecordCommands(const RecordCommands &commands);
    // The record commands' refusal of operation; the empty text without record commands.
    QString CommandRefusal(const QString &operation) const;
    // Opens a record's editor as the lists' commands do: EditFlag, the grid as CallerView, and for a
    // new record the picked category (DefaultTypeId/DefaultTypeName) or name
    // (DefaultDepartmentName) of the tree.
    void PrepareEditor(RecordDialog &editor, int editFlag) const;
    // The three state buttons with captions (the second checked at start): the second lists the rows
    // whose stateField is 0, the third those where it is 1, "全部" both; each click reloads from page
    // 1. Returns their row, which the list places. Called in the derived constructor.
    QHBoxLayout *UseStateFilter(const QStringList &captions, const QString &stateField);
    // Hides the search box, its field choice and "查询" (lists without a search).
    void HideSearch();
    // No popup menu on the grid and no F5 (the operation log).
    void DropGridMenu();
    // A flat command button named objectName for the row above the grid; the caller places it.
    QToolButton *CommandButton(const char *objectName, const QString &text);

    // Loads the layout (and the tree), builds the columns, then loads the page.
    void StartGridSetup();
    // Loads the page the pager names, everything else unchanged ("刷新", F5).
    void StartPageLoad();
    // A new filter: the search dropped, paged mode from page 1, then a load.
    void ResetAndReload();
    // "查询": the search condition of the chosen field and the typed text, then a load from page 1.
    void RunSearch();
    // "删除": asks, then deletes the ticked rows (the focused one without check boxes) from the
    // last to the first; the rows it could not delete are shown in the failure list.
    void DeleteSelectedRows();
    // "导出数据" and "表格列配置" of the popup menu.
    void ExportRows();
    void ConfigureGrid();

protected:
    virtual ListQuery Query() const = 0;
    // The condition of the search choice, where ?1 stands for the LIKE pattern of the typed text
    // (bound, never pasted in; see ContainsSearchText); nullopt: the choice does nothing with a text.
    virtual std::optional<QString> SearchCondition(int choice) const;
    // The full condition of the next load, built on the GUI thread: the search condition plus the
    // list's own filters (the tree's node is added to it).
    virtual QString ListCondition() const { return m_searchCondition; }
    // The list's own values of ListCondition, bound as ?3, ?4, ... in this order (the price history's
    // payee and item). Only values the condition names: a value past the highest ?N of the
    // condition is refused by the database.
    virtual QVariantList ListValues() const { return {}; }
    // The right checks of "删除" and "导出数据": a refused command shows the refusal and returns false.
    // With record commands, their rights.
    virtual bool MayDelete();
    // How the grid's columns are built from the layout (summaries, per-column additions).
    virtual GridBuildOptions ColumnOptions() const { return {}; }
    virtual bool MayExport();

private:
    // The search dropped, paged mode from page 1, without a load.
    void DropSearch();
    void CreateTree();
    void AddTreePopup();
    // The entry index picked quietly and handed to the list.
    void PickEntry(int entry);
    // The tree refilled from the loaded categories or names with "全部" picked, quietly.
    void FillTree(const db::MemTable &rows);
    void EditRecord();

    QString m_gridName;
    QString m_searchCondition;
    QString m_searchPattern;
    std::optional<QList<grid::GridColumn>> m_fixedColumns;
    std::optional<CategoryTree> m_tree;
    std::optional<NameTree> m_nameTree;
    std::optional<RecordCommands> m_commands;
    std::function<void(int entry)> m_entryPicked;
    QString m_stateField;
    bool m_allRows = false;
    // A page load overtaken by a newer one drops its rows, so a slow old search never replaces the
    // list of a newer one.
    JobSequence m_loads;
    // Rows added to or removed from the loaded list (a saved new record, a delete) count in the
    // pager's "总记录".
    class RowCounter;
    std::unique_ptr<RowCounter> m_rowCounter;
    db::ObserverHandle m_rowCounting;
};
