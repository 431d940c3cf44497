#pragma once

#include "platform/db/MemTable.h"

#include <QString>
#include <QTableWidget>

#include <array>
#include <functional>

class QAction;
class QMenu;

// The rights of one staff member on the staff editor's tab "权限设置": a grid of the 21 modules
// (rows 1 to 21, numbered in column 0, named in column 1) and the 8 operations (columns 2 to 9,
// headed in row 0), one check mark "√" per granted right. A left press on an operation cell toggles
// it; the popup menu marks or clears everything, the selected row or the selected column.
//
// Three marks per cell: GrantedMarks (what the cell shows), LoadedMarks (as loaded or as last
// moved into FDM_Right) and ChangedMarks (the two differ). FDM_Right holds the staff member's
// xt_authoritydetail rows; at save time ApplyRightChanges moves the changed marks into it as
// appended or deleted rows, and its change log becomes the save request's rights part.
class StaffRightsGrid : public QTableWidget
{
    Q_OBJECT
public:
    static constexpr int ModuleRows = 21;
    static constexpr int FirstOperationColumn = 2;
    static constexpr int LastOperationColumn = 9;

    explicit StaffRightsGrid(QWidget *parent = nullptr);

    // The cell the operator picked last, with the mouse or the keyboard (0 until one is).
    int GridRow = 0;
    int GridCol = 0;
    std::array<std::array<QString, LastOperationColumn + 1>, ModuleRows + 1> GrantedMarks{};
    std::array<std::array<QString, LastOperationColumn + 1>, ModuleRows + 1> LoadedMarks{};
    std::array<std::array<int, LastOperationColumn + 1>, ModuleRows + 1> ChangedMarks{};

    db::MemTable FDM_Right;

    QMenu *PopupMenu2;
    QAction *N4;   // "添加所有权限"
    QAction *N5;   // "清除所有权限"
    QAction *N7;   // "添加本行所有权限"
    QAction *N8;   // "清除本行所有权限"
    QAction *N10;  // "添加本列所有权限"
    QAction *N11;  // "清除本列所有权限"

    // Which codes the operator may grant (every one unless set): an administrator grants any right,
    // anyone else only the rights he holds himself.
    void setGrantable(std::function<bool(const QString &code)> grantable);

    // Headers, numbers and module names; every mark cleared.
    void PrepareRightsGrid();
    // On a worker: the rights rows of staff member staffId (none for 0) in code order into rows;
    // false when they could not be read.
    static bool LoadStaffRights(int staffId, db::MemTable &rows);
    // Takes rows as FDM_Right and shows their marks (codes outside the grid are kept, not shown).
    void ShowRightsGrid(const db::MemTable &rows);

    // The code of an operation cell.
    static QString CellCode(int row, int column);

    // Toggles the operation cell (refusing a right the operator may not grant).
    void ToggleCell(int row, int column);
    void MarkAllRights(bool grant);
    void MarkRowRights(bool grant);
    void MarkColumnRights(bool grant);

    // The operation cells whose mark differs from the loaded one.
    int CountRightChanges() const;
    // Moves every changed mark into FDM_Right: a granted code appended unless a row holds it, a
    // cleared one's row deleted; the marks then count as loaded.
    void ApplyRightChanges();
    // After a save that leaves the editor on a blank new staff member: FDM_Right becomes the rights
    // the grid shows, all of them to be added to that new staff member.
    void KeepMarksForNewStaff();

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    bool IsOperationCell(int row, int column) const;
    void SetMark(int row, int column, const QString &mark);

    std::function<bool(const QString &code)> m_grantable;
};
