// Fuzzes the 97-2003 workbook readers without a file: an input with the compound file's
// signature is read as a whole workbook, any other as the BIFF8 workbook stream inside one, so
// mutations reach the cell records directly.
#include <QByteArray>

#include <cstring>

#include "tool/kvrbiffworkbook.h"
#include "tool/kvrsheetcells.h"
#include "tool/kvrxlssheetfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    KVR::KVRSheetCells cells;
    QString error;
    if (size >= 4 && std::memcmp(data, "\xD0\xCF\x11\xE0", 4) == 0) {
        KVR::KVRXlsSheetFile::Read(data, qint64(size), 1, cells, error);
        return 0;
    }
    KVR::KVRBiffWorkbook workbook;
    if (!workbook.Open(QByteArray::fromRawData(reinterpret_cast<const char*>(data), int(size)), error))
        return 0;
    for (int sheet = 0; sheet < workbook.WorksheetCount() && sheet < 4; ++sheet) {
        cells.Clear();
        if (workbook.ReadWorksheet(sheet, cells, error))
            cells.Finish();
    }
    return 0;
}
