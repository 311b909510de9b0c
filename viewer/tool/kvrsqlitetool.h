#pragma once

#include <QString>

namespace KVR {

// Static helper over named SQLite connections: tables and indexes created once, one transaction
// at a time per connection. A Qt SQL connection belongs to the thread that opened it, so each
// user keeps a name of its own and calls the tool only on that thread.
class KVRSqliteTool
{
public:
    static void OpenDataBase(const QString& name, const QString& path);
    static void CloseDataBase(const QString& name);
    static void BeginTransaction(const QString& name);
    // False only when a commit was tried and failed (the transaction flag is cleared either way).
    static bool CommitTransaction(const QString& name);
    // Undoes the transaction the tool began on this connection; a failure is logged.
    static void RollbackTransaction(const QString& name);
    static bool CreateTable(const QString& name, const QString& table, const QString& columns);
    static bool CreateIndex(const QString& name, const QString& index, const QString& table, const QString& columns,
                            bool unique);
    static bool DeleteTable(const QString& name, const QString& table);
    static bool HasConnection(const QString& name);
    // The connection exists and is open.
    static bool HasOpenConnection(const QString& name);
};

} // namespace KVR
