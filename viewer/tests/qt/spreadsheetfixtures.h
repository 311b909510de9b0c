// Spreadsheet files made by the spreadsheet engine's tests: xlsx packages written part by part,
// xls workbooks written by Debian's python3-xlwt, and the engine's table read back.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QTableWidget;

namespace SpreadsheetFixtures {

// Inline XML of an .xlsx package: one worksheet per entry of sheetData (the content of its
// <sheetData>), and a shared string table of sharedStrings (one <si> each) when not empty.
// extraSheetXml goes after </sheetData> of every sheet; styles.xml is included.
bool WriteXlsx(const QString& path, const QStringList& sheetData, const QStringList& sharedStrings = {},
               const QString& extraSheetXml = QString());

// The same grid of texts and numbers in both formats: an xls written by xlwt and its xlsx twin
// (texts as shared strings), with the grid's top-left cell at (firstRow, firstColumn), 1-based.
// A cell text that parses as a number is written as a number.
bool WriteXlsWithXlwt(const QString& path, const QList<QStringList>& grid, int firstRow, int firstColumn);
bool WriteXlsxGrid(const QString& path, const QList<QStringList>& grid, int firstRow, int firstColumn);

// The table's texts, one list per row.
QList<QStringList> TableTexts(const QTableWidget& table);

} // namespace SpreadsheetFixtures
