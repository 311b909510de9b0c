#pragma once

#include <QString>
#include <QVariant>

#include <memory>

namespace KVR {

class KVRSheetCells;

// A spreadsheet file format behind the spreadsheet engine: reads one worksheet's cells and
// writes the written cells back. Failures come back as false with a reason for the log.
class KVRSheetFile
{
public:
    enum class OpenResult { Opened, BadFile, NoSheet };

    virtual ~KVRSheetFile() = default;

    // The format named by path's extension, any case: ".csv", ".xlsx" or ".xls"; null for any other.
    static std::unique_ptr<KVRSheetFile> ForPath(const QString& path);

    // Creates an empty workbook of one empty sheet at path; false where the format cannot be
    // written.
    virtual bool CreateEmpty(const QString& path, QString& error) = 0;
    // Reads worksheet sheet (from 1) into cells (cleared first, finished on success).
    virtual OpenResult Open(const QString& path, unsigned sheet, KVRSheetCells& cells, QString& error) = 0;
    // Replaces the file at path by one holding cells.Written(); the old file stays whole on failure.
    virtual bool Save(const QString& path, const KVRSheetCells& cells, QString& error) = 0;
    // The value a cell holds after text was typed into it.
    virtual QVariant TypedValue(const QString& text) const { return text; }
};

} // namespace KVR
