/*
 * Loads one sheet into memory, hands it out as rows or table items, and writes changed cells back.
 * The path selects a KVRSheetFile, which does the file work, while m_cells holds the content;
 * reads and SetCellData touch only m_cells, and the file changes on Save or Close. Open publishes
 * the workbook only after its checks have passed, so m_pWorkbook and m_bIsOpen are set together.
 * Reading and setting cells therefore need a successful open first.
 */
#include "tool/kvrexcelengine.h"

#include "tool/kvrcellreference.h"
#include "tool/kvrsheetfile.h"

#include <QDebug>
#include <QFileInfo>
#include <QTableWidget>

#include <new>

namespace KVR {

namespace {

const char* const kWorkbookOpenFailed = "打开xls对应的工作簿失败";

// The used range is read as one value per cell, so a range that is huge, or large and almost
// all empty, is refused rather than allocated.
bool UsedRangeTooLarge(qint64 cells, qint64 filled)
{
    // Above 16,777,216 cells a range is refused outright; above 262,144 it is refused when fewer
    // than one cell in 64 is filled. With 1,000,000 cells, 10,000 filled ones are too few
    // (640,000), while 20,000 pass (1,280,000).
    return cells > (qint64(1) << 24) || (cells > (qint64(1) << 18) && cells > 64 * filled);
}

} // namespace

KVRExcelEngine::KVRExcelEngine() = default;

KVRExcelEngine::~KVRExcelEngine()
{
    if (m_bIsOpen)
        Close();
}

bool KVRExcelEngine::OpenFile(const QString& filePath, unsigned int sheetNumber, bool visible)
{
    // The open workbook is saved under its own path before the new one is stored.
    if (m_bIsOpen)
        Close();
    // Stored before the open is known to succeed, so after a failure Open() can be called again
    // for the same path.
    m_strFilePath = filePath;
    m_nSheetNumber = sheetNumber;
    m_bVisible = visible;
    return Open(sheetNumber, visible);
}

bool KVRExcelEngine::Open(unsigned int sheetNumber, bool visible)
{
    try {
        if (m_bIsOpen)
            Close();
        m_bIsValid = true;
        m_bIsOpen = false;
        if (m_strFilePath.isEmpty())
            return false;
        // Also refuses paths without a supported format, which is why ForPath below can be used
        // without a null check.
        if (!CreateExcelFile(m_strFilePath))
            return false;
        m_nSheetNumber = sheetNumber;
        m_bVisible = visible;

        // Held locally until every check has passed. An early return drops it and leaves
        // m_pWorkbook null, so a later Save or Close has nothing to write.
        std::unique_ptr<KVRSheetFile> workbook = KVRSheetFile::ForPath(m_strFilePath);
        QString error;
        const KVRSheetFile::OpenResult opened = workbook->Open(m_strFilePath, sheetNumber, m_cells, error);
        // A failed open may already have put cells into m_cells.
        if (opened != KVRSheetFile::OpenResult::Opened)
            m_cells.Clear();
        if (opened == KVRSheetFile::OpenResult::NoSheet) {
            qDebug().noquote() << QStringLiteral("打开第一个sheet失败");
            return false;
        }
        if (opened != KVRSheetFile::OpenResult::Opened) {
            qDebug().noquote() << m_strFilePath + QStringLiteral("：") + error;
            qDebug().noquote() << QString::fromUtf8(kWorkbookOpenFailed);
            return false;
        }
        if (UsedRangeTooLarge(m_cells.UsedRangeSize(), m_cells.ReadCellCount())) {
            m_cells.Clear();
            qDebug().noquote() << m_strFilePath + QStringLiteral("：工作表的使用范围过大");
            qDebug().noquote() << QString::fromUtf8(kWorkbookOpenFailed);
            return false;
        }
        m_pWorkbook = std::move(workbook);
        // The getters answer from these copies. Close() does not reset them, so they describe the
        // sheet only while IsOpen() is true.
        m_nStartRow = m_cells.StartRow();
        m_nStartColumn = m_cells.StartColumn();
        m_nRowCount = m_cells.RowCount();
        m_nColumnCount = m_cells.ColumnCount();
        m_bIsOpen = true;
        return true;
    } catch (const std::exception&) {
        m_pWorkbook.reset();
        m_cells.Clear();
        m_bIsOpen = false;
        qDebug().noquote() << QStringLiteral("打开excel失败");
        return false;
    }
}

bool KVRExcelEngine::CreateExcelFile(const QString& filePath)
{
    // The format is checked before the file's existence, so an existing file of an unsupported
    // kind is refused as well.
    std::unique_ptr<KVRSheetFile> format = KVRSheetFile::ForPath(filePath);
    if (!format) {
        qDebug().noquote() << filePath + QStringLiteral("：不支持的电子表格格式");
        qDebug().noquote() << QString::fromUtf8(kWorkbookOpenFailed);
        return false;
    }
    if (QFileInfo::exists(filePath))
        return true;
    QString error;
    if (!format->CreateEmpty(filePath, error)) {
        qDebug().noquote() << filePath + QStringLiteral("：") + error;
        qDebug().noquote() << QString::fromUtf8(kWorkbookOpenFailed);
        return false;
    }
    return QFileInfo::exists(filePath);
}

bool KVRExcelEngine::ReadRows()
{
    try {
        m_rowsList.clear();
        // Without an open workbook the value is an invalid QVariant, which adds no rows; the
        // result is then true with an empty list.
        CastVariantToRows(ReadUsedRangeValue(), m_rowsList);
        return true;
    } catch (const std::exception&) {
        // Drops rows gathered before the exception, so Rows() never shows a partial read.
        m_rowsList.clear();
        qDebug().noquote() << QStringLiteral("将excel文件中的内容显示在界面上出现异常");
        return false;
    }
}

bool KVRExcelEngine::ReadDataToTable(QTableWidget* tableWidget)
{
    if (!tableWidget)
        return false;
    tableWidget->clearContents();
    tableWidget->setRowCount(0);
    tableWidget->setColumnCount(0);
    tableWidget->setColumnCount(m_nColumnCount);
    if (!ReadRows())
        return false;
    try {
        tableWidget->setRowCount(m_rowsList.size());
        for (int j = 0; j < m_rowsList.size(); ++j) {
            const QVariantList& cells = m_rowsList[j];
            for (int k = 0; k < m_nColumnCount; ++k) {
                // Rows shorter than the column count are padded with empty items, so every table
                // cell has one. The table takes ownership in setItem.
                auto* item = new QTableWidgetItem(k < cells.size() ? cells[k].toString() : QString());
                item->setTextAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
                tableWidget->setItem(j, k, item);
            }
        }
        return true;
    } catch (const std::exception&) {
        qDebug().noquote() << QStringLiteral("将excel文件中的内容显示在界面上出现异常");
        return false;
    }
}

QVariant KVRExcelEngine::ReadUsedRangeValue() const
{
    if (!m_bIsOpen)
        return QVariant();
    return m_cells.Value();
}

void KVRExcelEngine::CastVariantToRows(const QVariant& value, QList<QVariantList>& rows)
{
    if (value.type() != QVariant::List)
        return;
    const QVariantList list = value.toList();
    rows.reserve(list.size());
    for (const QVariant& row : list) {
        QVariantList cells = row.toList();
        bool empty = true;
        for (const QVariant& cell : cells) {
            // Emptiness is judged by text: a cell holding 0 reads "0" and keeps its row.
            if (!cell.toString().isEmpty()) {
                empty = false;
                break;
            }
        }
        // The first row without any text ends the data.
        if (empty)
            break;
        rows.append(std::move(cells));
    }
}

bool KVRExcelEngine::SetCellData(unsigned int row, unsigned int column, QVariant value)
{
    // The limits are tested while the values are still unsigned; the casts to int below depend on
    // it.
    if (!m_bIsOpen || row < 1 || row > unsigned(kMaxSheetRow) || column < 1 || column > unsigned(kMaxSheetColumn))
        return false;
    // The value is reduced to its text first, and the open format decides which type that text
    // becomes.
    const QVariant typed = m_pWorkbook->TypedValue(value.toString());
    // Tests the range as it would be with this cell, before anything changes. The new cell is
    // counted as filled even when it overwrites one. A lone distant cell that stretches a nearly
    // empty sheet to 300,000 cells is refused.
    if (UsedRangeTooLarge(m_cells.UsedRangeSizeWith(int(row), int(column)),
                          m_cells.ReadCellCount() + qint64(m_cells.Written().size()) + 1)) {
        qDebug().noquote() << QStringLiteral("单元格%1超出可用范围").arg(CellReference(int(row), int(column)));
        return false;
    }
    m_cells.Set(int(row), int(column), typed);
    // The new cell may lie above or left of the old range. The start then moves, and the positions
    // of a table filled earlier no longer match the sheet until it is read again.
    m_nStartRow = m_cells.StartRow();
    m_nStartColumn = m_cells.StartColumn();
    m_nRowCount = m_cells.RowCount();
    m_nColumnCount = m_cells.ColumnCount();
    return true;
}

bool KVRExcelEngine::Save()
{
    // Nothing to write counts as success, also when no workbook is open.
    if (!m_pWorkbook || !m_cells.HasPending())
        return true;
    QString error;
    if (!m_pWorkbook->Save(m_strFilePath, m_cells, error)) {
        qDebug().noquote() << m_strFilePath + QStringLiteral("：保存失败，") + error;
        return false;
    }
    // Reached only after a successful write; after a failure the cells stay pending and the next
    // Save tries them again.
    m_cells.MarkSaved();
    return true;
}

void KVRExcelEngine::Close()
{
    if (!m_bIsValid || !m_pWorkbook)
        return;
    // Must come before the reset and Clear, since it needs both the workbook and the cells. Its
    // result is not passed on, so a caller who must know whether the file was written calls Save()
    // first.
    Save();
    m_pWorkbook.reset();
    m_cells.Clear();
    m_bIsOpen = false;
    m_bIsValid = false;
}

} // namespace KVR
