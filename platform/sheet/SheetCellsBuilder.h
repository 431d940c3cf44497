#pragma once

#include "platform/sheet/WorkbookReader.h"

#include <vector>

namespace sheet {

// Collects the cells a reader finds, in any order, within the reader's limits. What it holds grows
// with the cells present: a row holds room up to its own last cell only, so a sheet that names a far
// row or column costs no more than the cells it makes the rows hold, and the cell limit counts that room.
class SheetCellsBuilder
{
public:
    // False when the cell lies beyond the limits. An empty cell, an empty text too, is not stored
    // and claims nothing, however far it lies: a formula filled down to the sheet's last row leaves
    // empty texts there.
    bool put(qint64 row, qint64 column, SheetCell &&cell)
    {
        if (cell.kind == SheetCell::Kind::Empty || (cell.kind == SheetCell::Kind::Text && cell.text.isEmpty()))
            return true;
        if (row < 0 || row >= ReadMaxRows || column < 0 || column >= ReadMaxColumns)
            return false;
        if (row >= m_sheet.rows.size()) {
            grow(m_sheet.rows, row + 1);
            m_left.resize(size_t(row + 1));
        }
        // A row the reader leaves is mostly done, whichever way the rows come: the first time it is
        // left it gives back the room it grew beyond its cells. Each row gives it back once, so cells
        // that hop between rows are not copied over and over.
        if (row != m_row) {
            if (m_row >= 0 && !m_left[size_t(m_row)]) {
                squeeze(m_sheet.rows[qsizetype(m_row)]);
                m_left[size_t(m_row)] = true;
            }
            m_row = row;
        }
        QList<SheetCell> &cells = m_sheet.rows[qsizetype(row)];
        if (column >= cells.size()) {
            const qsizetype before = cells.capacity();
            grow(cells, column + 1);
            m_held += cells.capacity() - before;
            if (m_held > ReadMaxCells)
                return false;
        }
        cells[qsizetype(column)] = std::move(cell);
        m_sheet.columnCount = qMax(m_sheet.columnCount, int(column + 1));
        return true;
    }

    // Rows after the last one with a value are no part of what the sheet shows.
    SheetCells take()
    {
        if (m_row >= 0)
            squeeze(m_sheet.rows[qsizetype(m_row)]);
        while (!m_sheet.rows.isEmpty() && m_sheet.rows.constLast().isEmpty())
            m_sheet.rows.removeLast();
        return std::move(m_sheet);
    }

    static QString tooLarge()
    {
        return QStringLiteral("工作表过大：最多%1行、%2列、%3个单元格").arg(ReadMaxRows).arg(ReadMaxColumns).arg(ReadMaxCells);
    }

    static QString tooMuchText()
    {
        return QStringLiteral("工作簿的文本过多：共享字符串与单元格中的文本合计最多%1个字符").arg(ReadMaxTextCharacters);
    }

    // The characters of a number's shown text that count with the texts the workbook holds: those
    // past what a number, date or time shows on its own. What its format adds beyond that (words and
    // signs, or the grouped digits of a huge number) is made anew for every cell it shows, so a short
    // file could otherwise make texts without end.
    static qint64 formatCharacters(const SheetCell &cell)
    {
        constexpr qsizetype PlainNumberCharacters = 32;
        return cell.kind == SheetCell::Kind::Text || cell.kind == SheetCell::Kind::Error
                   ? 0
                   : qMax<qsizetype>(0, cell.text.size() - PlainNumberCharacters);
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

    void squeeze(QList<SheetCell> &cells)
    {
        const qsizetype before = cells.capacity();
        cells.squeeze();
        m_held -= before - cells.capacity();
    }

    SheetCells m_sheet;
    qint64 m_held = 0;       // room for cells in all rows, filled or not
    qint64 m_row = -1;         // the row the last cell went into
    std::vector<bool> m_left;  // of each row: it has given back its spare room
};

} // namespace sheet
