// Fuzzes opening a spreadsheet (xlsx, xls or csv, chosen by the input's first bytes) and reading
// its used range into rows.
#include <QString>

#include <cstring>

#include "fuzztempfile.h"
#include "tool/kvrexcelengine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const FuzzTempFile xlsx("sheet.xlsx");
    static const FuzzTempFile xls("sheet.xls");
    static const FuzzTempFile csv("sheet.csv");
    const FuzzTempFile* file = &csv;
    if (size >= 2 && std::memcmp(data, "PK", 2) == 0)
        file = &xlsx;
    else if (size >= 4 && std::memcmp(data, "\xD0\xCF\x11\xE0", 4) == 0)
        file = &xls;
    if (!file->Write(data, size))
        return 0;
    KVR::KVRExcelEngine engine;
    if (engine.OpenFile(QString::fromStdString(file->Path()), 1, false))
        engine.ReadRows();
    return 0;
}
