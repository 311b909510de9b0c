/*
 * Keeps one SQLite connection for the process and hands it out as QSqlDatabase copies, which all
 * refer to that same connection. OpenDataBase sets the static handle up on first use; flushing and
 * closing act on it only while it is valid and open. Failures are logged, not passed on.
 */
#include "kvruserconfigdbtool.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QProcessEnvironment>
#include <QSqlError>
#include <QStandardPaths>

#include <exception>

namespace KVR {

QSqlDatabase& KVRUserConfigDBTool::Handle()
{
    static QSqlDatabase handle;
    return handle;
}

QString KVRUserConfigDBTool::GetDataBasePath()
{
    // An unset or empty variable falls back to the generic data folder.
    QString appData = QProcessEnvironment::systemEnvironment().value("APPDATA");
    if (appData.isEmpty())
        appData = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir::fromNativeSeparators(appData) + "/Orvanta/UserData/UserConfig.kvrc";
}

QSqlDatabase KVRUserConfigDBTool::OpenDataBase()
{
    QSqlDatabase& handle = Handle();
    try {
        if (!handle.isValid() && !handle.isOpen()) {
            const QString path = GetDataBasePath();
            // SQLite creates a missing database file but not its folder.
            if (!QFile::exists(path))
                QDir().mkpath(QFileInfo(path).path());

            static QMutex mutex;
            QMutexLocker lock(&mutex);
            // The path doubles as the connection name, which keeps this connection apart from Qt's
            // default one.
            handle = QSqlDatabase::addDatabase("QSQLITE", path);
            handle.setDatabaseName(path);
            // A failed open still returns the handle, so callers learn of it from isOpen().
            if (!handle.open())
                qDebug() << "UserConfig数据库打开失败" << handle.lastError().text();
        }
    } catch (const std::exception& e) {
        qDebug() << "UserConfig数据库打开异常" << e.what();
    } catch (...) {
        qDebug() << "UserConfig数据库打开异常";
    }
    return handle;
}

void KVRUserConfigDBTool::FlushDataBase()
{
    QSqlDatabase& handle = Handle();
    try {
        if (handle.isValid() && handle.isOpen()) {
            handle.transaction();
            if (!handle.commit()) {
                qDebug() << handle.lastError().text();
                // Ends the transaction that the failed commit left open.
                handle.rollback();
            }
        }
    } catch (...) {
        qDebug() << "UserConfig数据库刷新异常";
    }
}

void KVRUserConfigDBTool::CloseDataBase()
{
    QSqlDatabase& handle = Handle();
    try {
        if (handle.isValid() && handle.isOpen()) {
            handle.commit();
            handle.close();
        }
    } catch (...) {
        qDebug() << "UserConfig数据库链接关闭异常";
    }
}

} // namespace KVR
