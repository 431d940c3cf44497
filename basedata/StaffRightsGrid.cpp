/*
 * Shows one staff member's rights as a grid of check marks and turns the edits into row changes of
 * FDM_Right. PrepareRightsGrid blanks the grid, ShowRightsGrid fills it from stored rows, and
 * clicks and menu commands then change marks through SetMark, which keeps the change flags
 * current. FDM_Right is not touched while the operator edits; ApplyRightChanges moves the changed
 * marks into it before a save. Mouse and keyboard both steer the commands through GridRow and
 * GridCol, which follow the table's current cell.
 */
#include "basedata/StaffRightsGrid.h"

#include "basedata/StaffSave.h"
#include "core/data/DataHelpers.h"
#include "core/grid/StringGridCell.h"
#include "core/shell/Rights.h"
#include "platform/ui/MessageBoxes.h"

#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>

namespace {

// This text is both what a cell shows and the value the mark arrays are compared with, so a
// granted mark must be exactly this string.
const QString Granted = QStringLiteral("√");

} // namespace

// Sets up the look, the popup menu and an empty FDM_Right, and ends with a blank grid, so the
// widget can be used before any rights are loaded.
StaffRightsGrid::StaffRightsGrid(QWidget *parent)
    : QTableWidget(parent)
{
    setObjectName(QStringLiteral("StringGrid1"));
    setToolTip(QStringLiteral("单击右键批量处理"));
    // Row 0 and column 0 are the grid's own fixed cells, painted as headers by the cell painter.
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(20);
    // Without this a double click or a key press could open an editor and change a cell's text
    // behind the mark arrays.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setItemDelegate(new StringGridCellDelegate(this));
    // The row and column commands act on the cell picked last, by the mouse or by the keyboard.
    connect(this, &QTableWidget::currentCellChanged, this, [this](int row, int column) {
        // Qt reports -1 when no cell is current. The last pick is then kept, so GridRow and
        // GridCol never go negative and can index the grid directly.
        if (row < 0 || column < 0)
            return;
        GridRow = row;
        GridCol = column;
    });

    PopupMenu2 = new QMenu(this);
    N4 = PopupMenu2->addAction(QStringLiteral("添加所有权限"), this, [this] { MarkAllRights(true); });
    N5 = PopupMenu2->addAction(QStringLiteral("清除所有权限"), this, [this] { MarkAllRights(false); });
    PopupMenu2->addSeparator();
    N7 = PopupMenu2->addAction(QStringLiteral("添加本行所有权限"), this, [this] { MarkRowRights(true); });
    N8 = PopupMenu2->addAction(QStringLiteral("清除本行所有权限"), this, [this] { MarkRowRights(false); });
    PopupMenu2->addSeparator();
    N10 = PopupMenu2->addAction(QStringLiteral("添加本列所有权限"), this, [this] { MarkColumnRights(true); });
    N11 = PopupMenu2->addAction(QStringLiteral("清除本列所有权限"), this, [this] { MarkColumnRights(false); });
    setContextMenuPolicy(Qt::CustomContextMenu);
    // The position arrives in the viewport's coordinates, so it is mapped from the viewport and
    // not from the table itself.
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu2->popup(viewport()->mapToGlobal(at)); });

    // The rights table's own fields until the stored rows arrive; the key comes first.
    FDM_Right.addField(QStringLiteral("authoritydetailid"), db::FieldType::Integer);
    FDM_Right.addField(QStringLiteral("staffid"), db::FieldType::Integer);
    FDM_Right.addField(QStringLiteral("tablecode"));
    PrepareRightsGrid();
}

void StaffRightsGrid::setGrantable(std::function<bool(const QString &code)> grantable)
{
    m_grantable = std::move(grantable);
}

// Has to run before ShowRightsGrid when another staff member is shown, because ShowRightsGrid only
// adds marks and would leave the previous ones standing. FDM_Right is left as it is.
void StaffRightsGrid::PrepareRightsGrid()
{
    // The counts include the fixed row and column 0. The mark arrays have the same extra row and
    // columns, so a grid position indexes them without any shift.
    setColumnCount(LastOperationColumn + 1);
    setRowCount(ModuleRows + 1);
    setColumnWidth(0, 25);
    setColumnWidth(1, 160);
    for (int column = FirstOperationColumn; column <= LastOperationColumn; ++column)
        setColumnWidth(column, 80);
    const auto put = [this](int row, int column, const QString &text) {
        auto *cell = new QTableWidgetItem(text);
        // The flags leave out editing and the tick box. The table owns the item, and setItem
        // deletes the one it replaces, so a repeated call leaks nothing.
        cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        setItem(row, column, cell);
    };
    put(0, 0, QStringLiteral("序"));
    put(0, 1, QStringLiteral("模块名称"));
    // The name lists count from 0: column 2 takes operation name 0 and column 9 takes name 7,
    // while row 1 takes module name 0 and row 21 takes name 20. Shorter lists would break at().
    for (int column = FirstOperationColumn; column <= LastOperationColumn; ++column)
        put(0, column, RightOperationNames().at(column - FirstOperationColumn));
    for (int row = 1; row <= ModuleRows; ++row) {
        put(row, 0, QString::number(row));
        put(row, 1, RightModuleNames().at(row - 1));
        for (int column = FirstOperationColumn; column <= LastOperationColumn; ++column) {
            put(row, column, QString());
            GrantedMarks[row][column].clear();
            LoadedMarks[row][column].clear();
            ChangedMarks[row][column] = 0;
        }
    }
}

// Static and without access to any widget, so it can run off the GUI thread; the result is shown
// later by ShowRightsGrid.
bool StaffRightsGrid::LoadStaffRights(int staffId, db::MemTable &rows)
{
    return LoadTableData(rows, 0, QStringLiteral("xt_authoritydetail"),
                         QStringLiteral("authoritydetailid,staffid,tablecode"), QStringLiteral("tablecode asc"), 1,
                         QStringLiteral("staffid=?1"), {staffId})
        .ok;
}

// Writes the marks directly and not through SetMark, so stored rights appear even if the operator
// could not grant them, and none of them counts as a change.
void StaffRightsGrid::ShowRightsGrid(const db::MemTable &rows)
{
    FDM_Right = rows;
    const int code = FDM_Right.fieldIndex(QStringLiteral("tablecode"));
    for (int i = 0; code >= 0 && i < FDM_Right.rowCount(); ++i) {
        // Codes of another group, module or column, or with other characters than digits, have no
        // cell: they stay stored as they are.
        const QString text = FDM_Right.value(i, code).toString();
        bool groupOk = false;
        bool rowOk = false;
        bool columnOk = false;
        // A code is two digits of group, three of row and two of column. "0100304" gives group 1,
        // row 3 and column 4, which is the third module and the third operation. A text that is
        // too short leaves an empty part, for which toInt reports failure.
        const int group = text.mid(0, 2).toInt(&groupOk);
        const int row = text.mid(2, 3).toInt(&rowOk);
        const int column = text.mid(5, 2).toInt(&columnOk);
        if (text.size() != 7 || !groupOk || !rowOk || !columnOk || group != 1 || !IsOperationCell(row, column))
            continue;
        GrantedMarks[row][column] = Granted;
        LoadedMarks[row][column] = Granted;
        ChangedMarks[row][column] = 0;
        item(row, column)->setText(Granted);
    }
}

// ApplyRightChanges looks rows up by this text, so it has to be the same text that tablecode
// stores.
QString StaffRightsGrid::CellCode(int row, int column)
{
    return RightCode(row, column);
}

bool StaffRightsGrid::IsOperationCell(int row, int column) const
{
    return row >= 1 && row <= ModuleRows && column >= FirstOperationColumn && column <= LastOperationColumn;
}

// The one place where an edit changes a mark. Expects an operation cell, since item() and the
// arrays are used unchecked.
void StaffRightsGrid::SetMark(int row, int column, const QString &mark)
{
    // Only a step from unmarked to granted asks m_grantable; clearing is always allowed. The
    // refusal is silent, so the bulk commands skip such cells and go on with the rest.
    if (mark == Granted && GrantedMarks[row][column] != Granted && m_grantable && !m_grantable(CellCode(row, column)))
        return;
    item(row, column)->setText(mark);
    GrantedMarks[row][column] = mark;
    // Compared with the loaded mark, not the previous one: granting a cell and clearing it again
    // brings the flag back to 0.
    ChangedMarks[row][column] = mark != LoadedMarks[row][column] ? 1 : 0;
}

void StaffRightsGrid::ToggleCell(int row, int column)
{
    if (!IsOperationCell(row, column))
        return;
    const bool grant = GrantedMarks[row][column] != Granted;
    // Asked here ahead of SetMark, which would refuse without a word, so that a single click gets
    // an explanation.
    if (grant && m_grantable && !m_grantable(CellCode(row, column))) {
        ShowInfoBox(GrantRightText);
        return;
    }
    SetMark(row, column, grant ? Granted : QString());
}

void StaffRightsGrid::MarkAllRights(bool grant)
{
    for (int row = 1; row <= ModuleRows; ++row)
        for (int column = FirstOperationColumn; column <= LastOperationColumn; ++column)
            SetMark(row, column, grant ? Granted : QString());
}

void StaffRightsGrid::MarkRowRights(bool grant)
{
    // GridRow is 0 until a cell is picked and also when the header row is, and then nothing
    // happens.
    if (GridRow < 1 || GridRow > ModuleRows)
        return;
    for (int column = FirstOperationColumn; column <= LastOperationColumn; ++column)
        SetMark(GridRow, column, grant ? Granted : QString());
}

void StaffRightsGrid::MarkColumnRights(bool grant)
{
    // Columns 0 and 1 hold the number and the module name, so a pick there changes nothing.
    if (GridCol < FirstOperationColumn || GridCol > LastOperationColumn)
        return;
    for (int row = 1; row <= ModuleRows; ++row)
        SetMark(row, GridCol, grant ? Granted : QString());
}

// The flags are 0 or 1, so their sum is the number of changed cells.
int StaffRightsGrid::CountRightChanges() const
{
    int count = 0;
    for (int row = 1; row <= ModuleRows; ++row)
        for (int column = FirstOperationColumn; column <= LastOperationColumn; ++column)
            count += ChangedMarks[row][column];
    return count;
}

// A second call without new edits does nothing, because each moved mark becomes the loaded one.
// Rows whose codes have no cell are never looked up and stay in FDM_Right.
void StaffRightsGrid::ApplyRightChanges()
{
    if (CountRightChanges() == 0)
        return;
    for (int row = 1; row <= ModuleRows; ++row) {
        for (int column = FirstOperationColumn; column <= LastOperationColumn; ++column) {
            if (ChangedMarks[row][column] == 0)
                continue;
            const QString code = CellCode(row, column);
            const int found = FDM_Right.find(QStringLiteral("tablecode"), code, true);
            if (GrantedMarks[row][column] == Granted) {
                // Appending only when no row holds the code keeps a right from being listed twice.
                // The new row gets just its tablecode here; the key and staffid are not set.
                if (found < 0) {
                    FDM_Right.append();
                    FDM_Right.setFieldValue(QStringLiteral("tablecode"), code);
                    FDM_Right.post();
                }
            } else if (found >= 0) {
                FDM_Right.deleteRow(found);
            }
            LoadedMarks[row][column] = GrantedMarks[row][column];
            ChangedMarks[row][column] = 0;
        }
    }
}

// Builds a fresh table in which each shown right is an appended row, so none is taken for a row
// already stored. Codes without a cell are not carried over. CountRightChanges gives 0 afterwards
// although these rows are still to be saved.
void StaffRightsGrid::KeepMarksForNewStaff()
{
    db::MemTable rights;
    rights.copyStructure(FDM_Right);
    for (int row = 1; row <= ModuleRows; ++row) {
        for (int column = FirstOperationColumn; column <= LastOperationColumn; ++column) {
            // Counting the mark as loaded lets a later clearing show up as a change, and
            // ApplyRightChanges then deletes the row appended here.
            LoadedMarks[row][column] = GrantedMarks[row][column];
            ChangedMarks[row][column] = 0;
            if (GrantedMarks[row][column] != Granted)
                continue;
            rights.append();
            rights.setFieldValue(QStringLiteral("tablecode"), CellCode(row, column));
            rights.post();
        }
    }
    FDM_Right = rights;
}

// Replaces the base class handling, which is not called. setCurrentCell emits currentCellChanged
// before it returns, so GridRow and GridCol already name the pressed cell below and when the popup
// menu opens.
void StaffRightsGrid::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex cell = indexAt(event->position().toPoint());
    if (cell.isValid())
        setCurrentCell(cell.row(), cell.column());
    // Only a left press on an operation cell toggles it; a right press just picks the row and the
    // column its menu works on.
    if (event->button() == Qt::LeftButton && cell.isValid() && !item(GridRow, 1)->text().isEmpty()
        && !item(0, GridCol)->text().isEmpty())
        ToggleCell(GridRow, GridCol);
    event->accept();
}
