#include "tool/kvrxlssheetfile.h"

#include "tool/kvrsheetcells.h"

#include <freexl.h>

namespace KVR {

namespace {

// Closes a freexl handle, which must happen after a failed open too.
struct FreexlHandle
{
    const void* handle = nullptr;
    ~FreexlHandle()
    {
        if (handle)
            freexl_close(handle);
    }
};

} // namespace

bool KVRXlsSheetFile::CreateEmpty(const QString&, QString& error)
{
    error = QStringLiteral("xls文件只能读取，无法新建");
    return false;
}

KVRSheetFile::OpenResult KVRXlsSheetFile::Open(const QString& path, unsigned sheet, KVRSheetCells& cells, QString& error)
{
    cells.Clear();
    FreexlHandle xls;
    const int opened = freexl_open(path.toUtf8().constData(), &xls.handle);
    if (opened != FREEXL_OK) {
        error = QStringLiteral("xls文件无法读取（freexl错误%1）").arg(opened);
        return OpenResult::BadFile;
    }
    unsigned int sheets = 0;
    if (freexl_get_info(xls.handle, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK) {
        error = QStringLiteral("xls文件的工作表数无法读取");
        return OpenResult::BadFile;
    }
    if (sheet < 1 || sheet > sheets || sheet > 0xFFFF)
        return OpenResult::NoSheet;
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_select_active_worksheet(xls.handle, static_cast<unsigned short>(sheet - 1)) != FREEXL_OK ||
        freexl_worksheet_dimensions(xls.handle, &rows, &columns) != FREEXL_OK) {
        error = QStringLiteral("xls工作表无法读取");
        return OpenResult::BadFile;
    }
    for (unsigned int row = 0; row < rows; ++row) {
        for (unsigned short column = 0; column < columns; ++column) {
            FreeXL_CellValue cell;
            if (freexl_get_cell_value(xls.handle, row, column, &cell) != FREEXL_OK)
                continue;
            QVariant value;
            switch (cell.type) {
            case FREEXL_CELL_INT:
                value = double(cell.value.int_value);
                break;
            case FREEXL_CELL_DOUBLE:
                value = cell.value.double_value;
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                value = QString::fromUtf8(cell.value.text_value);
                break;
            default:
                continue;
            }
            cells.Add(int(row) + 1, int(column) + 1, value);
        }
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
