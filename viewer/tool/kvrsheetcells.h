#pragma once

#include <QVariant>

#include <map>
#include <utility>
#include <vector>

namespace KVR {

// The cells of one worksheet: those read from its file plus the values written since. Rows and
// columns count from 1; empty cells are not held. The used range is the box around the
// non-empty cells (A1 for a sheet without any), and writing a value outside it extends it.
class KVRSheetCells
{
public:
    // A written value by (row, column); an invalid value is an emptied cell.
    using Changes = std::map<std::pair<int, int>, QVariant>;

    // Reader side: cells may come in any order, a later one at the same place wins; empty
    // values are dropped. Finish once after the last Add.
    void Add(int row, int column, QVariant value);
    void Finish();
    void Clear();

    // Writes value into the cell (an invalid value or empty text empties it).
    void Set(int row, int column, const QVariant& value);
    const Changes& Written() const { return m_changes; }
    // Whether a value was written since the last MarkSaved (or the read).
    bool HasPending() const { return m_pending; }
    void MarkSaved() { m_pending = false; }

    int StartRow() const { return m_hasBox ? m_top : 1; }
    int StartColumn() const { return m_hasBox ? m_left : 1; }
    int RowCount() const { return m_hasBox ? m_bottom - m_top + 1 : 1; }
    int ColumnCount() const { return m_hasBox ? m_right - m_left + 1 : 1; }
    // Cells of the used range, and how many of them hold a value as read.
    qint64 UsedRangeSize() const { return qint64(RowCount()) * ColumnCount(); }
    qint64 ReadCellCount() const { return qint64(m_cells.size()); }
    // The used range's size once (row, column) holds a value.
    qint64 UsedRangeSizeWith(int row, int column) const;

    // The used range's values as the spreadsheet application gives them: a list of rows, each a
    // list of cells (invalid where empty); a single-cell range gives its plain value.
    QVariant Value() const;

private:
    struct Cell
    {
        int row;
        int column;
        QVariant value;
    };

    void Extend(int row, int column);

    std::vector<Cell> m_cells;
    Changes m_changes;
    bool m_pending = false;
    bool m_hasBox = false;
    int m_top = 0;
    int m_left = 0;
    int m_bottom = 0;
    int m_right = 0;
};

} // namespace KVR
