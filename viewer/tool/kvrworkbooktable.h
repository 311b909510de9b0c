#pragma once

#include <QString>

class QTableWidget;

namespace KVR {

class KVRExcelEngine;

// Sheet 1 of the workbook at strPath into the table through the engine, the workbook closed
// again afterwards; false, with a debug line for a thrown exception, when it cannot be read.
bool ReadWorkbookToTable(KVRExcelEngine& engine, const QString& strPath, QTableWidget* pTable);

} // namespace KVR
