#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>

#include "tool/kvrsheetcells.h"

class QTableWidget;

namespace KVR {

class KVRSheetFile;

// Reads a worksheet of a spreadsheet file (".csv", ".xlsx", or ".xls" read only) into a table
// and writes cells back into the file. Used by the spreadsheet dialogs, on the GUI thread:
// OpenFile -> ReadDataToTable -> optionally SetCellData ... Save -> Close. Failures are false
// results and debug log lines; the engine shows no message.
class KVRExcelEngine : public QObject
{
    Q_OBJECT

public:
    KVRExcelEngine();
    // Closes an open workbook, saving its written cells.
    ~KVRExcelEngine() override;

    // Stores path, sheet number (from 1) and visible flag, then Open.
    bool OpenFile(const QString& filePath, unsigned int sheetNumber = 1, bool visible = false);
    // Opens the stored file's sheet and measures its used range. An open workbook is closed
    // first (its written cells saved); a missing ".csv" or ".xlsx" is created empty first.
    bool Open(unsigned int sheetNumber = 1, bool visible = false);
    bool IsOpen() const { return m_bIsOpen; }
    // Replaces the table's content with the used range: one centred item per cell, rows up to
    // the first row whose cells are all empty. Table cell (j, k) is sheet cell
    // (start row + j, start column + k). False for a null table.
    bool ReadDataToTable(QTableWidget* tableWidget);
    // The same rows without a table; they stay in Rows() until the next read.
    bool ReadRows();
    const QList<QVariantList>& Rows() const { return m_rowsList; }
    // Writes value.toString() into the 1-based sheet cell; false when no workbook is open or the
    // cell lies outside the sheet.
    bool SetCellData(unsigned int row, unsigned int column, QVariant value);
    // Writes the cells set since the open or the last save into the file; nothing when none were.
    // False when the file could not be written.
    bool Save();
    // Closes the open workbook, saving its written cells first; nothing without one.
    void Close();

    QString GetFilePath() const { return m_strFilePath; }
    int GetRowCount() const { return m_nRowCount; }
    int GetColumnCount() const { return m_nColumnCount; }
    int GetStartRow() const { return m_nStartRow; }
    int GetStartColumn() const { return m_nStartColumn; }

private:
    // Creates an empty workbook at path when nothing is there.
    bool CreateExcelFile(const QString& filePath);
    QVariant ReadUsedRangeValue() const;
    static void CastVariantToRows(const QVariant& value, QList<QVariantList>& rows);

    std::unique_ptr<KVRSheetFile> m_pWorkbook; // the open workbook's format; null when none
    KVRSheetCells m_cells;                     // the open sheet's cells
    QString m_strFilePath;
    unsigned int m_nSheetNumber = 0;
    bool m_bVisible = false;
    int m_nRowCount = 0;
    int m_nColumnCount = 0;
    int m_nStartRow = 0;
    int m_nStartColumn = 0;
    bool m_bIsOpen = false;
    bool m_bIsValid = false; // "started": set by the first open, cleared by a close
    QList<QVariantList> m_rowsList;
};

} // namespace KVR
