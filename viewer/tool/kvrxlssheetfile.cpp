/*
 * Reads one worksheet of an xls file into a cell store and refuses to create or save such files.
 * Open supplies the file's bytes; Read takes the workbook stream out of the compound file and has
 * the workbook reader fill the cells.
 */
#include "tool/kvrxlssheetfile.h"

#include "tool/kvrbiffworkbook.h"
#include "tool/kvrcompoundfile.h"
#include "tool/kvrsheetcells.h"

#include <QFile>

namespace KVR {

bool KVRXlsSheetFile::CreateEmpty(const QString&, QString& error)
{
    error = QStringLiteral("xls文件只能读取，无法新建");
    return false;
}

KVRSheetFile::OpenResult KVRXlsSheetFile::Open(const QString& path, unsigned sheet, KVRSheetCells& cells, QString& error)
{
    cells.Clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("xls文件无法打开：") + file.errorString();
        return OpenResult::BadFile;
    }
    // Mapped rather than read: the reader picks its sectors out of the whole file.
    const qint64 size = file.size();
    // An empty file or a failed mapping falls back to reading the bytes. The mapping lasts while
    // the file object lives, and Read is done before that ends.
    if (const uchar* mapped = size > 0 ? file.map(0, size) : nullptr)
        return Read(mapped, size, sheet, cells, error);
    const QByteArray bytes = file.readAll();
    return Read(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size(), sheet, cells, error);
}

KVRSheetFile::OpenResult KVRXlsSheetFile::Read(const uchar* data, qint64 size, unsigned sheet, KVRSheetCells& cells,
                                               QString& error)
{
    cells.Clear();
    KVRCompoundFile compound;
    if (!compound.Open(data, size, error))
        return OpenResult::BadFile;
    QByteArray stream;
    // The second name is tried only to choose a clearer message; the result is a bad file either
    // way.
    if (!compound.ReadStream(QStringLiteral("Workbook"), stream, error)) {
        QString ignored;
        if (compound.ReadStream(QStringLiteral("Book"), stream, ignored))
            error = QStringLiteral("只支持Excel 97-2003（BIFF8）格式的xls文件");
        return OpenResult::BadFile;
    }
    KVRBiffWorkbook workbook;
    if (!workbook.Open(stream, error))
        return OpenResult::BadFile;
    // Sheets count from 1: with three worksheets, 3 reads index 2, while 0 and 4 give NoSheet.
    if (sheet < 1 || sheet > unsigned(workbook.WorksheetCount()))
        return OpenResult::NoSheet;
    if (!workbook.ReadWorksheet(int(sheet - 1), cells, error)) {
        // Drops the cells read before the failure, so callers do not see half a sheet.
        cells.Clear();
        return OpenResult::BadFile;
    }
    cells.Finish();
    return OpenResult::Opened;
}

bool KVRXlsSheetFile::Save(const QString&, const KVRSheetCells&, QString& error)
{
    error = QStringLiteral("xls文件只能读取，修改未保存");
    return false;
}

} // namespace KVR
