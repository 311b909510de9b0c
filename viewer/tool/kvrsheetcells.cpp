/*
 * Holds the cells of a sheet sparsely and yields the used range as one value or a list of rows.
 * Cells read from a source go through Add and then Finish, which orders them and computes the
 * bounding box. Later edits go through Set into a separate map, and Value lays them over the cells
 * read. Finish rebuilds the box from the read cells alone, so it has to run before the first Set.
 */
#include "tool/kvrsheetcells.h"

#include <algorithm>

namespace KVR {

namespace {

// Zero and false are values; only invalid or null variants and empty strings count as empty.
bool IsEmptyValue(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return true;
    return value.type() == QVariant::String && value.toString().isEmpty();
}

} // namespace

void KVRSheetCells::Add(int row, int column, QVariant value)
{
    if (IsEmptyValue(value))
        return;
    m_cells.push_back(Cell{row, column, std::move(value)});
}

void KVRSheetCells::Finish()
{
    const auto before = [](const Cell& a, const Cell& b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    };
    // The sort is stable so that cells at one place keep their reading order, on which the next
    // step depends.
    if (!std::is_sorted(m_cells.begin(), m_cells.end(), before))
        std::stable_sort(m_cells.begin(), m_cells.end(), before);
    // Of cells at one place the last read wins.
    size_t kept = 0;
    // Compacts in place: for (1,1)=a, (1,1)=b, (1,2)=c, kept goes 1, back to 0, 1, 2, leaving b
    // and c.
    for (size_t i = 0; i < m_cells.size(); ++i) {
        if (kept > 0 && m_cells[kept - 1].row == m_cells[i].row && m_cells[kept - 1].column == m_cells[i].column)
            --kept;
        // Skips moving a cell onto itself.
        if (kept != i)
            m_cells[kept] = std::move(m_cells[i]);
        ++kept;
    }
    m_cells.resize(kept);
    m_hasBox = false;
    for (const Cell& cell : m_cells)
        Extend(cell.row, cell.column);
}

void KVRSheetCells::Clear()
{
    m_cells.clear();
    m_changes.clear();
    m_pending = false;
    m_hasBox = false;
}

void KVRSheetCells::Set(int row, int column, const QVariant& value)
{
    const bool empty = IsEmptyValue(value);
    // An emptied cell is recorded as an invalid value so that it hides the cell read there. It
    // neither enlarges nor shrinks the box.
    m_changes[{row, column}] = empty ? QVariant() : value;
    m_pending = true;
    if (!empty)
        Extend(row, column);
}

qint64 KVRSheetCells::UsedRangeSizeWith(int row, int column) const
{
    if (!m_hasBox)
        return 1;
    // Widened before subtracting, so extreme indexes cannot overflow int. A box of rows 1 to 3 and
    // columns 1 to 2 asked about (5, 4) gives 5 * 4 = 20.
    const qint64 rows = qint64(std::max(m_bottom, row)) - std::min(m_top, row) + 1;
    const qint64 columns = qint64(std::max(m_right, column)) - std::min(m_left, column) + 1;
    return rows * columns;
}

void KVRSheetCells::Extend(int row, int column)
{
    if (!m_hasBox) {
        m_top = m_bottom = row;
        m_left = m_right = column;
        m_hasBox = true;
        return;
    }
    m_top = std::min(m_top, row);
    m_bottom = std::max(m_bottom, row);
    m_left = std::min(m_left, column);
    m_right = std::max(m_right, column);
}

QVariant KVRSheetCells::Value() const
{
    const int top = StartRow();
    const int left = StartColumn();
    const int rows = RowCount();
    const int columns = ColumnCount();
    const auto changeAt = [this](int row, int column, const QVariant*& value) {
        const auto found = m_changes.find({row, column});
        if (found == m_changes.end())
            return false;
        value = &found->second;
        return true;
    };
    // A range of one cell gives the bare value, not a list within a list.
    if (rows == 1 && columns == 1) {
        const QVariant* changed = nullptr;
        if (changeAt(top, left, changed))
            return *changed;
        const auto found = std::find_if(m_cells.begin(), m_cells.end(), [top, left](const Cell& cell) {
            return cell.row == top && cell.column == left;
        });
        return found == m_cells.end() ? QVariant() : found->value;
    }

    QVariantList list;
    list.reserve(rows);
    auto cell = m_cells.begin();
    for (int row = top; row < top + rows; ++row) {
        QVariantList values;
        values.reserve(columns);
        // One pass over the cells serves all rows, which needs the order made by Finish. With left
        // 2, a cell in column 5 is preceded by three invalid values.
        for (; cell != m_cells.end() && cell->row == row; ++cell) {
            while (values.size() < cell->column - left)
                values.append(QVariant());
            values.append(cell->value);
        }
        while (values.size() < columns)
            values.append(QVariant());
        // The QVariant wrapper keeps the row nested; appending the list itself would add its
        // elements one by one.
        list.append(QVariant(values));
    }
    for (const auto& change : m_changes) {
        const int row = change.first.first - top;
        const int column = change.first.second - left;
        // Emptying a cell outside the box does not extend it, so such changes are passed over.
        if (row < 0 || row >= rows || column < 0 || column >= columns)
            continue;
        // toList returns a copy, so the changed row has to be stored back.
        QVariantList values = list[row].toList();
        values[column] = change.second;
        list[row] = values;
    }
    return list;
}

} // namespace KVR
