/*
 * Picks the spreadsheet format for a path from its last extension alone, so the file is neither
 * opened nor checked, and gives the caller ownership of a new format object.
 */
#include "tool/kvrsheetfile.h"

#include "tool/kvrcsvsheetfile.h"
#include "tool/kvrxlssheetfile.h"
#include "tool/kvrxlsxsheetfile.h"

#include <QFileInfo>

namespace KVR {

std::unique_ptr<KVRSheetFile> KVRSheetFile::ForPath(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("csv"))
        return std::make_unique<KVRCsvSheetFile>();
    if (suffix == QLatin1String("xlsx"))
        return std::make_unique<KVRXlsxSheetFile>();
    if (suffix == QLatin1String("xls"))
        return std::make_unique<KVRXlsSheetFile>();
    return nullptr;
}

} // namespace KVR
