#pragma once

#include "tool/kvrsheetfile.h"

namespace KVR {

// An Office Open XML workbook (".xlsx") read and written part by part with QuaZip and Qt's XML
// streams. Shared strings, inline strings, numbers and booleans are read; a formula cell reads
// its cached value; styles are not interpreted (a date reads as its serial number). A save
// rewrites only the opened sheet's part, with written texts as inline strings and decimal
// numbers as numbers, and copies every other entry as it is stored.
class KVRXlsxSheetFile : public KVRSheetFile
{
public:
    bool CreateEmpty(const QString& path, QString& error) override;
    OpenResult Open(const QString& path, unsigned sheet, KVRSheetCells& cells, QString& error) override;
    bool Save(const QString& path, const KVRSheetCells& cells, QString& error) override;
    // A text that is a complete decimal number becomes that number.
    QVariant TypedValue(const QString& text) const override;

private:
    QString m_sheetPart; // archive entry of the opened worksheet
};

} // namespace KVR
