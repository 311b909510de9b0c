#pragma once

#include <QString>

namespace KVR {

// Static helper over one named SQLite connection: tables and indexes created once, one transaction at a time.
class KVRSqliteTool
{
public:
    static void OpenDataBase(const QString& path);
    static void CloseDataBase();
    static void BeginTransaction();
    static void CommitTransaction();
    static bool CreateTable(const QString& table, const QString& columns);
    static bool CreateIndex(const QString& index, const QString& table, const QString& columns, bool unique);
    static bool DeleteTable(const QString& table);
    static QString GetConnectionName();
    static bool HasConnection();

private:
    static bool HasOpenConnection();

    static QString m_strConnectionName;
    static bool m_bTransactionOpen;
};

} // namespace KVR
