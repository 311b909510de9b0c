#pragma once

#include "tool/kvrsheetfile.h"

namespace KVR {

// A 97-2003 binary workbook (".xls"): the BIFF8 "Workbook" stream of an OLE2 compound file,
// read by our own readers. Read only: nothing creates or writes one, so a missing file cannot
// be opened and a save writes nothing.
class KVRXlsSheetFile : public KVRSheetFile
{
public:
    bool CreateEmpty(const QString& path, QString& error) override;
    OpenResult Open(const QString& path, unsigned sheet, KVRSheetCells& cells, QString& error) override;
    bool Save(const QString& path, const KVRSheetCells& cells, QString& error) override;

    // Reads worksheet sheet (from 1) of the workbook file held in the size bytes at data.
    static OpenResult Read(const uchar* data, qint64 size, unsigned sheet, KVRSheetCells& cells, QString& error);
};

} // namespace KVR
