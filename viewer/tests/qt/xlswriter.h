// A small writer of 97-2003 workbooks for the xls reader's tests: BIFF8 records, a workbook
// stream around worksheets, and the OLE2 compound file that holds the streams.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace XlsWriter {

QByteArray U16(uint16_t value);
QByteArray U32(uint32_t value);
QByteArray F64(double value);

// One record: type, length, data.
QByteArray Record(uint16_t type, const QByteArray& data);

// Cell records; rows and columns from 0.
QByteArray LabelSst(int row, int column, uint32_t string);
QByteArray Label(int row, int column, const QString& text);
QByteArray Number(int row, int column, double value);
QByteArray Rk(int row, int column, uint32_t rk);
QByteArray MulRk(int row, int firstColumn, const QList<uint32_t>& rks);
QByteArray BoolErr(int row, int column, uint8_t value, bool isError);
// A formula with a cached number, or (text) a cached text in a following STRING record.
QByteArray Formula(int row, int column, double value);
QByteArray FormulaText(int row, int column, const QString& text);
QByteArray CodePage(uint16_t page);
// An XLUnicodeString: 16-bit count, option byte, characters (16-bit when any is above 0xFF,
// else 8-bit, or the given 8-bit bytes when raw8 is not null).
QByteArray UnicodeString(const QString& text, const QByteArray& raw8 = QByteArray());

// The shared string table as an SST record and as many CONTINUE records as needed to keep each
// record's data within maxData bytes; characters that cross a record start it with an option
// byte, 8-bit where the piece allows. richRuns formatting runs follow every string.
QByteArray SharedStrings(const QStringList& strings, int maxData = 8224, int richRuns = 0);

// A sheet of the workbook: its name, its records between BOF and EOF, and its type
// (0 worksheet, 2 chart).
struct Sheet
{
    QString name;
    QByteArray records;
    uint8_t type = 0;
};
// The workbook stream: globals (BOF, globals, one BOUNDSHEET per sheet, EOF) then each sheet.
QByteArray WorkbookStream(const QList<Sheet>& sheets, const QByteArray& globals = QByteArray(),
                          uint16_t version = 0x0600);

// A compound file holding the named streams below its root; streams shorter than 4096 bytes go
// to the mini stream. version 3 has 512-byte sectors, version 4 4096-byte ones.
QByteArray CompoundFile(const QList<QPair<QString, QByteArray>>& streams, int version = 3);

// A workbook of one worksheet holding grid (texts as shared strings, numbers as NUMBER)
// with its top-left cell at (firstRow, firstColumn), 1-based; empty texts are no cells.
QByteArray GridWorkbook(const QList<QStringList>& grid, int firstRow, int firstColumn);

} // namespace XlsWriter
