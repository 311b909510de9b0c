#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

class QTextCodec;

namespace KVR {

class KVRBiffRecords;
class KVRSheetCells;

// The cells of a BIFF8 workbook stream (the "Workbook" stream of a 97-2003 ".xls"): the global
// part gives the worksheets' offsets (BOUNDSHEET), the shared strings (SST and its CONTINUE
// records) and the code page of 8-bit strings; each worksheet gives texts (LABELSST, LABEL),
// numbers (NUMBER, RK, MULRK), booleans and errors (BOOLERR) and the cached results of
// formulas (FORMULA, with STRING for a text). Cell formats are not read: a date cell reads as
// its serial number, as in the xlsx reader.
class KVRBiffWorkbook
{
public:
    // Reads the global part of stream (kept, shared); false with a reason when it is no BIFF8
    // workbook or is damaged.
    bool Open(const QByteArray& stream, QString& error);
    // Worksheets in the workbook's order; chart, macro and module sheets do not count.
    int WorksheetCount() const { return int(m_sheets.size()); }
    // Adds the cells of worksheet index (from 0) to cells, 1-based.
    bool ReadWorksheet(int index, KVRSheetCells& cells, QString& error) const;

private:
    bool ReadStrings(KVRBiffRecords& records, QString& error);

    QByteArray m_stream;
    std::vector<uint32_t> m_sheets;
    std::vector<QString> m_strings;
    QTextCodec* m_codec = nullptr;
};

} // namespace KVR
