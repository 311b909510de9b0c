#pragma once

#include "tool/kvrsheetfile.h"

namespace KVR {

// A 97-2003 binary workbook (".xls"), read through libfreexl. Read only: nothing creates or
// writes one, so a missing file cannot be opened and a save writes nothing.
class KVRXlsSheetFile : public KVRSheetFile
{
public:
    bool CreateEmpty(const QString& path, QString& error) override;
    OpenResult Open(const QString& path, unsigned sheet, KVRSheetCells& cells, QString& error) override;
    bool Save(const QString& path, const KVRSheetCells& cells, QString& error) override;
};

} // namespace KVR
