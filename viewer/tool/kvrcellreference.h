#pragma once

#include <QString>
#include <QStringRef>

namespace KVR {

// Largest sheet of the spreadsheet formats: 1,048,576 rows by 16,384 columns (A to XFD).
constexpr int kMaxSheetRow = 1048576;
constexpr int kMaxSheetColumn = 16384;

// Splits an A1-style reference ("C5") into its 1-based row and column; false for any other
// text or a place outside the largest sheet. A reference of letters only sets the column
// and leaves row at 0.
bool ParseCellReference(const QStringRef& text, int& row, int& column);
// "C5" for row 5, column 3.
QString CellReference(int row, int column);

} // namespace KVR
