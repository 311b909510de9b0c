/*
 * Keeps one folder in a global string and mirrors it in a one-column SQLite table. Init opens the
 * database and fills the string, the getter and setter touch only the string, and Save writes it
 * back and closes the database. Init has to run before Save, which does nothing without a valid
 * connection.
 */
#include "kvrlastopenfilepath.h"

#include "kvruserconfigdbtool.h"

#include <QDebug>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QVariant>

namespace KVR {

QString g_strLastOpenFilePath;
QSqlDatabase g_lastOpenFilePathDataBase;

namespace {

const char* const kCountTable = "select count(*) from sqlite_master where type='table' and name='lastopenfilepath'";
const char* const kCreateTable = "create table lastopenfilepath (filepath varchar(100))";
const char* const kSelectAll = "SELECT * FROM lastopenfilepath";

bool InsertPathRow(QSqlQuery& query)
{
    if (!query.prepare("insert into lastopenfilepath (filepath) values (?)"))
        return false;
    query.addBindValue(g_strLastOpenFilePath);
    return query.exec();
}

// Updates the table's row, or makes the table or the row when missing.
bool StorePathRow(QSqlQuery& query)
{
    if (!query.exec(kCountTable))
        return false;
    if (!query.next() || query.value(0).toInt() == 0)
        return query.exec(kCreateTable) && InsertPathRow(query);
    if (!query.exec(kSelectAll))
        return false;
    // An empty table would otherwise never keep the folder.
    if (!query.next())
        return InsertPathRow(query);
    // Without a where clause every row takes the path, so it does not matter which one Init reads
    // last.
    if (!query.prepare("update lastopenfilepath set filepath = ?"))
        return false;
    query.addBindValue(g_strLastOpenFilePath);
    return query.exec();
}

} // namespace

QString GetLastOpenFilePath()
{
    // The fallback also replaces the remembered folder, so once a folder is gone the desktop is
    // what Save stores.
    if (g_strLastOpenFilePath.isEmpty() || !QFileInfo::exists(g_strLastOpenFilePath))
        g_strLastOpenFilePath = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    return g_strLastOpenFilePath;
}

void SetLastOpenFilePath(const QString& path)
{
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    // A file yet to be written counts by its parent: "D:/a/new.kml" leaves "D:/a".
    if (info.isDir())
        g_strLastOpenFilePath = path;
    else if (info.isFile() || !info.exists())
        g_strLastOpenFilePath = info.absolutePath();
}

void InitLastOpenFilePath()
{
    g_lastOpenFilePathDataBase = KVRUserConfigDBTool::OpenDataBase();
    if (!g_lastOpenFilePathDataBase.isValid())
        return;

    QSqlQuery query(g_lastOpenFilePathDataBase);
    if (!query.exec(kCountTable) || !query.next()) {
        qDebug() << query.lastError().text();
        return;
    }
    if (query.value(0).toInt() > 0) {
        if (!query.exec(kSelectAll)) {
            qDebug() << query.lastError().text();
            return;
        }
        // With several rows the last one read wins; with none the string keeps its value.
        while (query.next())
            g_strLastOpenFilePath = query.value(0).toString();
        return;
    }
    if (!query.exec(kCreateTable) || !InsertPathRow(query))
        qDebug() << query.lastError().text();
}

void SaveLastOpenFilePath()
{
    if (!g_lastOpenFilePathDataBase.isValid())
        return;

    QSqlQuery query(g_lastOpenFilePathDataBase);
    if (!StorePathRow(query)) {
        qDebug() << query.lastError().text();
        return;
    }
    KVRUserConfigDBTool::FlushDataBase();
    KVRUserConfigDBTool::CloseDataBase();
}

} // namespace KVR
