#include "kvrsqlitetool.h"

#include <QDebug>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace KVR {

QString KVRSqliteTool::m_strConnectionName;
bool KVRSqliteTool::m_bTransactionOpen = false;

namespace {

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

void KVRSqliteTool::OpenDataBase(const QString& path)
{
    m_strConnectionName = path;
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", path);
    db.setDatabaseName(path);
    if (!db.open())
        qDebug() << db.lastError().text();
}

void KVRSqliteTool::CloseDataBase()
{
    if (!QSqlDatabase::contains(m_strConnectionName))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_strConnectionName);
        if (db.isValid() && db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_strConnectionName);
    m_strConnectionName.clear();
    // The transaction ends with its connection; a later commit must not see it as open.
    m_bTransactionOpen = false;
}

void KVRSqliteTool::BeginTransaction()
{
    if (!HasOpenConnection())
        return;
    m_bTransactionOpen = QSqlDatabase::database(m_strConnectionName, false).transaction();
}

void KVRSqliteTool::CommitTransaction()
{
    if (!m_bTransactionOpen || !HasOpenConnection())
        return;
    QSqlDatabase db = QSqlDatabase::database(m_strConnectionName, false);
    if (!db.commit())
        qDebug() << db.lastError().text();
    m_bTransactionOpen = false;
}

bool KVRSqliteTool::CreateTable(const QString& table, const QString& columns)
{
    if (!HasOpenConnection()) {
        qWarning() << "SQLite tool: no open connection to create table" << table;
        return false;
    }
    QSqlDatabase db = QSqlDatabase::database(m_strConnectionName, false);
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
    if (count.value(0).toInt() != 0)
        return true;

    return Execute(db, QString("create table %1 (%2)").arg(table, columns));
}

bool KVRSqliteTool::CreateIndex(const QString& index, const QString& table, const QString& columns, bool unique)
{
    if (!HasOpenConnection()) {
        qWarning() << "SQLite tool: no open connection to create index" << index;
        return false;
    }
    const QString text = unique ? QString("create unique index %1 on %2 (%3)")
                                : QString("create index %1 on %2 (%3)");
    return Execute(QSqlDatabase::database(m_strConnectionName, false), text.arg(index, table, columns));
}

bool KVRSqliteTool::DeleteTable(const QString& table)
{
    if (!HasOpenConnection()) {
        qWarning() << "SQLite tool: no open connection to drop table" << table;
        return false;
    }
    return Execute(QSqlDatabase::database(m_strConnectionName, false), QString("drop table %1").arg(table));
}

QString KVRSqliteTool::GetConnectionName()
{
    return m_strConnectionName;
}

bool KVRSqliteTool::HasConnection()
{
    return !m_strConnectionName.isEmpty() && QSqlDatabase::contains(m_strConnectionName);
}

bool KVRSqliteTool::HasOpenConnection()
{
    if (!HasConnection())
        return false;
    const QSqlDatabase db = QSqlDatabase::database(m_strConnectionName, false);
    return db.isValid() && db.isOpen();
}

} // namespace KVR
