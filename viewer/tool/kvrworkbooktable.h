#pragma once

#include <QString>

class QLineEdit;
class QTableWidget;
class QWidget;

namespace KVR {

class KVRExcelEngine;
class KVRProgressBar;

// Whether the workbook stays open after reading (for a later write into it) or is closed.
enum class WorkbookAfterRead { Close, KeepOpen };

// Sheet 1 of the workbook at strPath into the table through the engine; false, with a debug line
// for a thrown exception, when it cannot be read.
bool ReadWorkbookToTable(KVRExcelEngine& engine, const QString& strPath, QTableWidget* pTable,
                         WorkbookAfterRead after = WorkbookAfterRead::Close);

// Asks for a spreadsheet file ("打开", in the last-open folder); a chosen path goes into the path
// field, its folder is remembered and the bar shows the reading text. Empty when none was chosen.
QString ChooseWorkbookFile(QWidget* parent, QLineEdit* pPathEdit, KVRProgressBar* pProgressBar);

} // namespace KVR
