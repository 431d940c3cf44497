#pragma once

#include "platform/sheet/WorkbookReader.h"

namespace sheet {

// Collects the cells a reader finds, in any order, within the reader's limits: a sheet that names
// a far row or column costs no more than the cells it would make the rows hold.
class SheetCellsBuilder
{
public:
    // False when the cell lies beyond the limits; an empty cell is not stored.
    bool put(qint64 row, qint64 column, SheetCell &&cell)
    {
        if (row < 0 || row >= ReadMaxRows || column < 0 || column >= ReadMaxColumns)
            return false;
        if (cell.kind == SheetCell::Kind::Empty || (cell.kind == SheetCell::Kind::Text && cell.text.isEmpty()))
            return true;
        if (row >= m_sheet.rows.size())
            grow(m_sheet.rows, row + 1);
        QList<SheetCell> &cells = m_sheet.rows[qsizetype(row)];
        if (column >= cells.size()) {
            m_slots += column + 1 - cells.size();
            if (m_slots > ReadMaxCells)
                return false;
            // A row is mostly as wide as the rows before it.
            if (cells.isEmpty())
                cells.reserve(qMax<qsizetype>(column + 1, m_sheet.columnCount));
            grow(cells, column + 1);
        }
        cells[qsizetype(column)] = std::move(cell);
        m_sheet.columnCount = qMax(m_sheet.columnCount, int(column + 1));
        return true;
    }

    // Rows after the last one with a value are no part of what the sheet shows.
    SheetCells take()
    {
        while (!m_sheet.rows.isEmpty() && m_sheet.rows.constLast().isEmpty())
            m_sheet.rows.removeLast();
        return std::move(m_sheet);
    }

    static QString tooLarge()
    {
        return QStringLiteral("工作表过大：最多%1行、%2列、%3个单元格").arg(ReadMaxRows).arg(ReadMaxColumns).arg(ReadMaxCells);
    }

private:
    // Lists grow one row or cell at a time: the room for them doubles, so that a sheet is not
    // copied once per row.
    template<typename List>
    static void grow(List &list, qint64 size)
    {
        if (list.capacity() < size)
            list.reserve(qsizetype(qMax<qint64>(size, list.capacity() * 2)));
        list.resize(qsizetype(size));
    }

    SheetCells m_sheet;
    qint64 m_slots = 0;
};

} // namespace sheet
