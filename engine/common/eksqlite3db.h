// EKSQLite3DB, EKSQLite3Statement and EKSQLite3Query: a thin SQLite wrapper that logs errors
// and reports them as false results instead of throwing.
#pragma once

#include <cstdint>

#include "ekstring.h"

struct sqlite3;
struct sqlite3_stmt;

namespace EKC {

// A prepared statement with bound parameters, reused by execDML for many rows.
class EKSQLite3Statement
{
public:
    EKSQLite3Statement() = default;
    ~EKSQLite3Statement();

    EKSQLite3Statement(EKSQLite3Statement&& other) noexcept;
    EKSQLite3Statement& operator=(EKSQLite3Statement&& other) noexcept;
    EKSQLite3Statement(const EKSQLite3Statement&) = delete;
    EKSQLite3Statement& operator=(const EKSQLite3Statement&) = delete;

    // True while a compiled statement is held.
    bool isValid() const { return m_pStmt != nullptr; }

    // Parameters count from 1; text is UTF-8 and copied, as are blob bytes.
    bool bind(int nParam, int value);
    bool bind(int nParam, int64_t value);
    bool bind(int nParam, double value);
    bool bind(int nParam, const char* text);
    bool bind(int nParam, const EKString& text);
    bool bind(int nParam, const unsigned char* pBlob, int nLength);

    // Runs the statement to its end and resets it; the bindings stay for the next run.
    bool execDML();
    // Rewinds the statement; the bindings stay.
    bool reset();
    // Releases the compiled statement; the object is empty afterwards.
    void finalize();

private:
    friend class EKSQLite3DB;
    EKSQLite3Statement(sqlite3* pDB, sqlite3_stmt* pStmt) : m_pDB(pDB), m_pStmt(pStmt) {}
    bool CheckBind(int rc, int nParam);

    sqlite3* m_pDB = nullptr;
    sqlite3_stmt* m_pStmt = nullptr;
};

// The rows of a query, read forward one at a time; columns count from 0.
class EKSQLite3Query
{
public:
    EKSQLite3Query() = default;
    ~EKSQLite3Query();

    EKSQLite3Query(EKSQLite3Query&& other) noexcept;
    EKSQLite3Query& operator=(EKSQLite3Query&& other) noexcept;
    EKSQLite3Query(const EKSQLite3Query&) = delete;
    EKSQLite3Query& operator=(const EKSQLite3Query&) = delete;

    // False when the query could not be compiled or failed while stepping.
    bool isValid() const { return m_bValid; }
    // True when no current row is left.
    bool eof() const { return m_bEof; }
    // Moves to the next row; false at the end or on an error.
    bool nextRow();

    int numFields() const;
    bool fieldIsNull(int nField) const;
    int getIntField(int nField, int nNullValue = 0) const;
    int64_t getInt64Field(int nField, int64_t nNullValue = 0) const;
    double getFloatField(int nField, double dNullValue = 0.0) const;
    EKString getStringField(int nField, const char* szNullValue = "") const;
    // Bytes stay valid until the next nextRow or finalize; null for an empty or null value.
    const unsigned char* getBlobField(int nField, int& nLength) const;

    void finalize();

private:
    friend class EKSQLite3DB;
    EKSQLite3Query(sqlite3* pDB, sqlite3_stmt* pStmt);
    bool HasField(int nField) const;
    bool Step();

    sqlite3* m_pDB = nullptr;
    sqlite3_stmt* m_pStmt = nullptr;
    bool m_bEof = true;
    bool m_bValid = false;
};

// One SQLite connection, used by one thread at a time.
class EKSQLite3DB
{
public:
    EKSQLite3DB() = default;
    ~EKSQLite3DB();

    EKSQLite3DB(const EKSQLite3DB&) = delete;
    EKSQLite3DB& operator=(const EKSQLite3DB&) = delete;

    // flags are SQLite open flags (6 = read-write and create); vfs "" = the default one.
    bool open(const EKString& path, int flags, const EKString& vfs);
    // Statements still alive keep the connection until they are finalized.
    void close();

    // Runs one or more statements that return no rows.
    bool execDML(const EKString& sql);
    // An invalid query (isValid false) when the text does not compile or the first step fails.
    EKSQLite3Query execQuery(const EKString& sql);
    // An empty statement (isValid false) when the text does not compile.
    EKSQLite3Statement compileStatement(const EKString& sql);

private:
    sqlite3_stmt* Prepare(const EKString& sql);

    sqlite3* m_pDB = nullptr;
};

} // namespace EKC
