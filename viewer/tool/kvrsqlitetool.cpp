/*
 * Opens, closes and changes SQLite databases through Qt connections that are looked up by name on
 * each call, so no handle is kept here. The one state of its own is the set of names with a
 * transaction begun by this tool, guarded by a mutex; commit and rollback consult it and do
 * nothing for a name not in it. Schema statements need an open connection and run through one
 * helper that logs failures. Errors come back as false or only reach the log.
 */
#include "kvrsqlitetool.h"

#include <QDebug>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace KVR {

namespace {

// Connections whose transaction the tool began; shared by every thread.
QMutex g_transactionMutex;
QSet<QString> g_openTransactions;

void SetTransactionOpen(const QString& name, bool open)
{
    QMutexLocker lock(&g_transactionMutex);
    if (open)
        g_openTransactions.insert(name);
    else
        g_openTransactions.remove(name);
}

bool IsTransactionOpen(const QString& name)
{
    QMutexLocker lock(&g_transactionMutex);
    return g_openTransactions.contains(name);
}

// Runs one statement without bound values; a failure is logged.
bool Execute(const QSqlDatabase& db, const QString& statement)
{
    QSqlQuery query(db);
    if (!query.prepare(statement) || !query.exec()) {
        qDebug() << query.lastError().text();
        return false;
    }
    return true;
}

} // namespace

void KVRSqliteTool::OpenDataBase(const QString& name, const QString& path)
{
    // Clears an older connection of this name together with its transaction flag before the name
    // is used again.
    CloseDataBase(name);
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
    db.setDatabaseName(path);
    // After a failed open the name stays registered: HasConnection is then true and
    // HasOpenConnection false.
    if (!db.open())
        qDebug() << db.lastError().text();
}

void KVRSqliteTool::CloseDataBase(const QString& name)
{
    if (name.isEmpty() || !QSqlDatabase::contains(name))
        return;
    {
        // The handle must be gone before removeDatabase, or Qt warns that the connection is still
        // in use; hence the inner block.
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isValid() && db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(name);
    // The transaction ends with its connection; a later commit must not see it as open.
    SetTransactionOpen(name, false);
}

void KVRSqliteTool::BeginTransaction(const QString& name)
{
    if (!HasOpenConnection(name))
        return;
    SetTransactionOpen(name, QSqlDatabase::database(name, false).transaction());
}

bool KVRSqliteTool::CommitTransaction(const QString& name)
{
    // Nothing to commit counts as success, so callers need not track whether a begin took place.
    if (!IsTransactionOpen(name) || !HasOpenConnection(name))
        return true;
    QSqlDatabase db = QSqlDatabase::database(name, false);
    const bool committed = db.commit();
    if (!committed)
        qDebug() << db.lastError().text();
    SetTransactionOpen(name, false);
    return committed;
}

void KVRSqliteTool::RollbackTransaction(const QString& name)
{
    if (!IsTransactionOpen(name) || !HasOpenConnection(name))
        return;
    QSqlDatabase db = QSqlDatabase::database(name, false);
    if (!db.rollback())
        qDebug() << db.lastError().text();
    SetTransactionOpen(name, false);
}

bool KVRSqliteTool::CreateTable(const QString& name, const QString& table, const QString& columns)
{
    if (!HasOpenConnection(name)) {
        qWarning() << "SQLite tool: no open connection to create table" << table;
        return false;
    }
    QSqlDatabase db = QSqlDatabase::database(name, false);
    QSqlQuery count(db);
    if (!count.prepare("select count(*) from sqlite_master where type='table' and name=?")) {
        qDebug() << count.lastError().text();
        return false;
    }
    count.addBindValue(table);
    if (!count.exec() || !count.next()) {
        qDebug() << count.lastError().text();
        return false;
    }
    // An existing table is taken as it is; its columns are not compared with the requested ones.
    if (count.value(0).toInt() != 0)
        return true;

    // Names and column lists cannot be bound like values, so they enter as SQL text and must be
    // valid as given.
    return Execute(db, QString("create table %1 (%2)").arg(table, columns));
}

bool KVRSqliteTool::CreateIndex(const QString& name, const QString& index, const QString& table,
                                const QString& columns, bool unique)
{
    if (!HasOpenConnection(name)) {
        qWarning() << "SQLite tool: no open connection to create index" << index;
        return false;
    }
    const QString text = unique ? QString("create unique index %1 on %2 (%3)")
                                : QString("create index %1 on %2 (%3)");
    // No look-up comes first: an index name already in use makes the statement fail and gives
    // false.
    return Execute(QSqlDatabase::database(name, false), text.arg(index, table, columns));
}

bool KVRSqliteTool::DeleteTable(const QString& name, const QString& table)
{
    if (!HasOpenConnection(name)) {
        qWarning() << "SQLite tool: no open connection to drop table" << table;
        return false;
    }
    return Execute(QSqlDatabase::database(name, false), QString("drop table %1").arg(table));
}

bool KVRSqliteTool::HasConnection(const QString& name)
{
    return !name.isEmpty() && QSqlDatabase::contains(name);
}

bool KVRSqliteTool::HasOpenConnection(const QString& name)
{
    if (!HasConnection(name))
        return false;
    // The false keeps Qt from opening a closed connection just because it was asked about.
    const QSqlDatabase db = QSqlDatabase::database(name, false);
    return db.isValid() && db.isOpen();
}

} // namespace KVR
