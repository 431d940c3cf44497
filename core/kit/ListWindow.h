#pragma once

#include "core/grid/GridKit.h"
#include "core/kit/ModuleWindow.h"
#include "platform/db/MemTable.h"

#include <QString>
#include <QStringList>
#include <optional>

class Pager;
class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QMenu;
class QToolButton;
namespace grid {
class DataGrid;
}

// What a list window reads and deletes.
struct ListQuery {
    QString from{};         // table expression, may carry an alias and joins
    QString fields{};
    QString order{};
    QString keyField{};     // field of the grid's rows that holds the key
    QString deleteTable{};  // table a delete removes rows from ...
    QString deleteKey{};    // ... by this integer key column
};

// The base of the list windows (catalogs, queries, logs): a grid over its own table FDM_Master1 with
// the operator's column layout, the paging buttons and panels, a search box with its field choice,
// the grid's popup menu "刷新" (F5), "导出数据", "表格列配置", check-box multi-select, and a delete of
// the ticked rows that lists the rows it could not delete. A derived window names its query, its
// search conditions and its own filters, and adds its commands.
//
//   class TFrm_AA_DepartmentList : public ListWindow {
//   public:
//       TFrm_AA_DepartmentList(QWidget *parent)
//           : ListWindow(QStringLiteral("部门目录"), QStringLiteral("部门目录主项"),
//                        {QStringLiteral("模糊查询"), QStringLiteral("显示全部")}, parent) {}
//   protected:
//       ListQuery Query() const override { return {"aa_department a", "a.*", "departmentid asc",
//                                                  "departmentid", "aa_department", "departmentid"}; }
//       std::optional<QString> SearchCondition(int choice, const QString &t) const override
//       { return choice == 0 ? std::optional(" a.name like '%" + t + "%'") : std::nullopt; }
//   };
class ListWindow : public ModuleWindow
{
    Q_OBJECT
public:
    // searchChoices fill ComboBox1; the last one is "显示全部" when the window offers it.
    ListWindow(const QString &caption, const QString &gridName, const QStringList &searchChoices,
               QWidget *parent = nullptr);
    ~ListWindow() override;

    // The rows the grid shows; the window's jobs replace them on the GUI thread.
    db::MemTable FDM_Master1;
    grid::DataGrid *cxGrid1;
    Pager *pager;
    QComboBox *ComboBox1;
    QLineEdit *Edit1;
    QToolButton *SpeedButton3;  // "查询"
    // The row above the grid, where a derived window puts its own buttons (before the search).
    QHBoxLayout *ToolBar;
    // The row holding the grid, where a derived window may put a tree at its left.
    QHBoxLayout *Body;
    QMenu *AutoResfreshPop1;

    // The search condition of the last search, "1=1" when none.
    QString searchCondition() const { return m_searchCondition; }

    // Loads the layout, builds the columns, then loads the page.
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
    // The condition of the search choice for the escaped text t (never empty here); nullopt: the
    // choice does nothing with a text.
    virtual std::optional<QString> SearchCondition(int choice, const QString &t) const;
    // The full condition of the next load, built on the GUI thread: the search condition plus the
    // window's own filters.
    virtual QString ListCondition() const { return m_searchCondition; }
    // The right checks of "删除" and "导出数据": a refused command shows the window's refusal and
    // returns false.
    virtual bool MayDelete() { return true; }
    // How the grid's columns are built from the layout (summaries, per-column additions).
    virtual GridBuildOptions ColumnOptions() const { return {}; }
    virtual bool MayExport() { return true; }

private:
    // The search dropped, paged mode from page 1, without a load.
    void DropSearch();

    QString m_gridName;
    QString m_searchCondition;
    // Each page load carries a number; a load overtaken by a newer one drops its rows, so a slow
    // old search never replaces the list of a newer one.
    quint64 m_loadRequest = 0;
};
