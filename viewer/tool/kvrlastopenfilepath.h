#pragma once

#include <QSqlDatabase>
#include <QString>

namespace KVR {

// The folder last used in a file dialog, kept in the table "lastopenfilepath" of the user configuration database.
extern QString g_strLastOpenFilePath;
extern QSqlDatabase g_lastOpenFilePathDataBase;

// The start folder for a file dialog; the desktop when the remembered one is gone.
QString GetLastOpenFilePath();
// Remembers a folder, or the parent folder of a file or of a path where nothing exists.
void SetLastOpenFilePath(const QString& path);
// Opens the user configuration database and reads the remembered folder (creating the table when absent).
void InitLastOpenFilePath();
// Writes the remembered folder, then flushes and closes the user configuration database.
void SaveLastOpenFilePath();

} // namespace KVR
