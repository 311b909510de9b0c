/*
 * Wraps SQLite connections, prepared statements and running queries in objects that release their
 * handles when destroyed. The database object compiles SQL text and hands the result either to a
 * statement, which is bound and run by its caller, or to a query, which is already on its first
 * row when returned. Statements and queries own their compiled handle and merely borrow the
 * connection, which they use for error texts. Failures are written to the log and reported through
 * return values or an empty object.
 */
#include "eksqlite3db.h"

#include <sqlite3.h>

#include <utility>

#include "ekfile.h"

namespace EKC {

namespace {

// Statement texts are logged shortened: values are bound, so the text itself is safe.
EKString ShortSql(const EKString& sql)
{
    const EKint nMax = 200;
    return sql.GetLength() > nMax ? sql.Left(nMax) + "..." : sql;
}

// The connection's message names the actual cause, such as a missing table. Without a connection
// just the general text for the code is available.
const char* ErrorText(sqlite3* pDB, int rc)
{
    return pDB ? sqlite3_errmsg(pDB) : sqlite3_errstr(rc);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// EKSQLite3Statement

EKSQLite3Statement::~EKSQLite3Statement()
{
    finalize();
}

// The source is left with null handles, so its destructor finalizes nothing and the handle has one
// owner.
EKSQLite3Statement::EKSQLite3Statement(EKSQLite3Statement&& other) noexcept
    : m_pDB(std::exchange(other.m_pDB, nullptr)), m_pStmt(std::exchange(other.m_pStmt, nullptr))
{
}

EKSQLite3Statement& EKSQLite3Statement::operator=(EKSQLite3Statement&& other) noexcept
{
    // Without this test, assigning an object to itself would finalize the very handle it is meant
    // to keep.
    if (this != &other)
    {
        finalize();
        m_pDB = std::exchange(other.m_pDB, nullptr);
        m_pStmt = std::exchange(other.m_pStmt, nullptr);
    }
    return *this;
}

// Shared end of the bind overloads: logs a failure with its parameter number. SQLite counts
// parameters from 1, so 0 ends up here as an error.
bool EKSQLite3Statement::CheckBind(int rc, int nParam)
{
    if (rc == SQLITE_OK)
        return true;
    EKFile::WriteLogInfo("SQLite: binding parameter %d failed: %s", nParam, ErrorText(m_pDB, rc));
    return false;
}

bool EKSQLite3Statement::bind(int nParam, int value)
{
    if (!m_pStmt)
        return false;
    return CheckBind(sqlite3_bind_int(m_pStmt, nParam, value), nParam);
}

bool EKSQLite3Statement::bind(int nParam, int64_t value)
{
    if (!m_pStmt)
        return false;
    return CheckBind(sqlite3_bind_int64(m_pStmt, nParam, (sqlite3_int64)value), nParam);
}

bool EKSQLite3Statement::bind(int nParam, double value)
{
    if (!m_pStmt)
        return false;
    return CheckBind(sqlite3_bind_double(m_pStmt, nParam, value), nParam);
}

bool EKSQLite3Statement::bind(int nParam, const char* text)
{
    if (!m_pStmt)
        return false;
    // A null pointer is bound as empty text, not as SQL NULL. SQLITE_TRANSIENT makes SQLite copy
    // the text, so the caller may free it straight after the call.
    return CheckBind(sqlite3_bind_text(m_pStmt, nParam, text ? text : "", -1, SQLITE_TRANSIENT), nParam);
}

bool EKSQLite3Statement::bind(int nParam, const EKString& text)
{
    if (!m_pStmt)
        return false;
    return CheckBind(sqlite3_bind_text(m_pStmt, nParam, text.Cstr(), text.GetLength(), SQLITE_TRANSIENT), nParam);
}

bool EKSQLite3Statement::bind(int nParam, const unsigned char* pBlob, int nLength)
{
    if (!m_pStmt)
        return false;
    // A null pointer is accepted for length 0 alone, where there is nothing to read from it.
    if (nLength < 0 || (!pBlob && nLength > 0))
    {
        EKFile::WriteLogInfo("SQLite: binding parameter %d failed: bad blob of %d bytes", nParam, nLength);
        return false;
    }
    // A zero-length blob is still a blob, not NULL.
    const int rc = pBlob ? sqlite3_bind_blob(m_pStmt, nParam, pBlob, nLength, SQLITE_TRANSIENT)
                         : sqlite3_bind_zeroblob(m_pStmt, nParam, 0);
    return CheckBind(rc, nParam);
}

// Runs the statement to its end and discards rows it may return.
bool EKSQLite3Statement::execDML()
{
    if (!m_pStmt)
    {
        EKFile::WriteLogInfo("SQLite: execDML on a statement that is not compiled");
        return false;
    }
    int rc = sqlite3_step(m_pStmt);
    while (rc == SQLITE_ROW)
        rc = sqlite3_step(m_pStmt);
    const bool bOk = rc == SQLITE_DONE;
    // The message is fetched before the reset, while the connection still describes the failed
    // step. The reset then makes the statement ready to be bound and run again; bound values stay
    // until they are replaced.
    if (!bOk)
        EKFile::WriteLogInfo("SQLite: statement failed: %s", ErrorText(m_pDB, rc));
    sqlite3_reset(m_pStmt);
    return bOk;
}

bool EKSQLite3Statement::reset()
{
    if (!m_pStmt)
        return false;
    // sqlite3_reset repeats the last step's error; the statement is rewound either way.
    sqlite3_reset(m_pStmt);
    return true;
}

// May be called repeatedly, as the handle is null after the first time. The connection is
// forgotten but not closed, since it belongs to the database object.
void EKSQLite3Statement::finalize()
{
    if (m_pStmt)
        sqlite3_finalize(m_pStmt);
    m_pStmt = nullptr;
    m_pDB = nullptr;
}

// ---------------------------------------------------------------------------------------------
// EKSQLite3Query

EKSQLite3Query::EKSQLite3Query(sqlite3* pDB, sqlite3_stmt* pStmt) : m_pDB(pDB), m_pStmt(pStmt)
{
    // The first step is taken here, so a caller reads the current row first and calls nextRow
    // afterwards; calling it beforehand would skip a row.
    m_bValid = m_pStmt != nullptr;
    if (m_bValid)
        Step();
}

EKSQLite3Query::~EKSQLite3Query()
{
    finalize();
}

EKSQLite3Query::EKSQLite3Query(EKSQLite3Query&& other) noexcept
    : m_pDB(std::exchange(other.m_pDB, nullptr)),
      m_pStmt(std::exchange(other.m_pStmt, nullptr)),
      m_bEof(std::exchange(other.m_bEof, true)),
      m_bValid(std::exchange(other.m_bValid, false))
{
}

EKSQLite3Query& EKSQLite3Query::operator=(EKSQLite3Query&& other) noexcept
{
    if (this != &other)
    {
        finalize();
        m_pDB = std::exchange(other.m_pDB, nullptr);
        m_pStmt = std::exchange(other.m_pStmt, nullptr);
        m_bEof = std::exchange(other.m_bEof, true);
        m_bValid = std::exchange(other.m_bValid, false);
    }
    return *this;
}

// Both the end and an error set m_bEof, which ends a reading loop. Just the error clears m_bValid,
// so the two can be told apart afterwards.
bool EKSQLite3Query::Step()
{
    const int rc = sqlite3_step(m_pStmt);
    if (rc == SQLITE_ROW)
    {
        m_bEof = false;
        return true;
    }
    m_bEof = true;
    if (rc != SQLITE_DONE)
    {
        m_bValid = false;
        EKFile::WriteLogInfo("SQLite: query failed: %s", ErrorText(m_pDB, rc));
    }
    return false;
}

bool EKSQLite3Query::nextRow()
{
    // Stepping a finished statement again would make SQLite restart it and deliver the first row
    // once more, so the end is remembered and checked here.
    if (!m_pStmt || m_bEof)
        return false;
    return Step();
}

int EKSQLite3Query::numFields() const
{
    return m_pStmt ? sqlite3_column_count(m_pStmt) : 0;
}

// Column values may be read just while a row is current and for indexes from 0 to the column count
// minus 1; SQLite leaves other reads undefined.
bool EKSQLite3Query::HasField(int nField) const
{
    return m_pStmt && !m_bEof && nField >= 0 && nField < sqlite3_column_count(m_pStmt);
}

// A column that does not exist, or a query without a row, counts as null, which is how the getters
// come to return their fallback value.
bool EKSQLite3Query::fieldIsNull(int nField) const
{
    return !HasField(nField) || sqlite3_column_type(m_pStmt, nField) == SQLITE_NULL;
}

int EKSQLite3Query::getIntField(int nField, int nNullValue) const
{
    // SQLite cuts a larger integer down to its lower 32 bits here; getInt64Field keeps the full
    // value.
    return fieldIsNull(nField) ? nNullValue : sqlite3_column_int(m_pStmt, nField);
}

int64_t EKSQLite3Query::getInt64Field(int nField, int64_t nNullValue) const
{
    return fieldIsNull(nField) ? nNullValue : (int64_t)sqlite3_column_int64(m_pStmt, nField);
}

double EKSQLite3Query::getFloatField(int nField, double dNullValue) const
{
    return fieldIsNull(nField) ? dNullValue : sqlite3_column_double(m_pStmt, nField);
}

EKString EKSQLite3Query::getStringField(int nField, const char* szNullValue) const
{
    if (fieldIsNull(nField))
        return EKString(szNullValue);
    // The text is fetched before its length, because fetching may convert the value to UTF-8 and
    // so change the byte count.
    const unsigned char* text = sqlite3_column_text(m_pStmt, nField);
    const int nBytes = sqlite3_column_bytes(m_pStmt, nField);
    return text ? EKString((const char*)text, nBytes) : EKString(szNullValue);
}

// The memory belongs to SQLite and stays valid until the query moves on or is finalized, so longer
// use needs a copy. An empty blob also gives a null pointer and length 0; fieldIsNull tells it
// from NULL.
const unsigned char* EKSQLite3Query::getBlobField(int nField, int& nLength) const
{
    nLength = 0;
    if (fieldIsNull(nField))
        return nullptr;
    const void* pBlob = sqlite3_column_blob(m_pStmt, nField);
    nLength = pBlob ? sqlite3_column_bytes(m_pStmt, nField) : 0;
    return (const unsigned char*)pBlob;
}

// m_bValid is left as it was, so it still tells whether the query had run without error.
void EKSQLite3Query::finalize()
{
    if (m_pStmt)
        sqlite3_finalize(m_pStmt);
    m_pStmt = nullptr;
    m_pDB = nullptr;
    m_bEof = true;
}

// ---------------------------------------------------------------------------------------------
// EKSQLite3DB

EKSQLite3DB::~EKSQLite3DB()
{
    close();
}

// A connection already open is closed first, even if opening the new one then fails.
bool EKSQLite3DB::open(const EKString& path, int flags, const EKString& vfs)
{
    close();
    sqlite3* pDB = nullptr;
    const int rc = sqlite3_open_v2(path.Cstr(), &pDB, flags, vfs.IsEmpty() ? nullptr : vfs.Cstr());
    if (rc != SQLITE_OK)
    {
        // SQLite usually hands out a connection even when opening fails. It carries the error
        // message, so it is logged first and closed after that.
        EKFile::WriteLogInfo("SQLite: cannot open %s: %s", path.Cstr(), ErrorText(pDB, rc));
        sqlite3_close_v2(pDB);
        return false;
    }
    sqlite3_extended_result_codes(pDB, 1);
    m_pDB = pDB;
    return true;
}

void EKSQLite3DB::close()
{
    // sqlite3_close_v2 puts off the real closing until the remaining statements are finalized, so
    // queries and statements may outlive this object.
    if (m_pDB)
        sqlite3_close_v2(m_pDB);
    m_pDB = nullptr;
}

// The text may hold several statements separated by semicolons. They run in order up to the first
// that fails, and the effects of earlier ones stay unless a transaction is rolled back.
bool EKSQLite3DB::execDML(const EKString& sql)
{
    if (!m_pDB)
    {
        EKFile::WriteLogInfo("SQLite: no open database for: %s", ShortSql(sql).Cstr());
        return false;
    }
    char* szError = nullptr;
    const int rc = sqlite3_exec(m_pDB, sql.Cstr(), nullptr, nullptr, &szError);
    if (rc != SQLITE_OK)
    {
        EKFile::WriteLogInfo("SQLite: %s failed: %s", ShortSql(sql).Cstr(), szError ? szError : sqlite3_errstr(rc));
        sqlite3_free(szError);
        return false;
    }
    return true;
}

// Compiles the first statement of the text and ignores what follows it. The caller owns the
// returned handle.
sqlite3_stmt* EKSQLite3DB::Prepare(const EKString& sql)
{
    if (!m_pDB)
    {
        EKFile::WriteLogInfo("SQLite: no open database for: %s", ShortSql(sql).Cstr());
        return nullptr;
    }
    sqlite3_stmt* pStmt = nullptr;
    const int rc = sqlite3_prepare_v2(m_pDB, sql.Cstr(), sql.GetLength(), &pStmt, nullptr);
    // Text that is empty or just a comment compiles without an error but yields no statement, so
    // the null handle is tested as well.
    if (rc != SQLITE_OK || !pStmt)
    {
        EKFile::WriteLogInfo("SQLite: cannot compile %s: %s", ShortSql(sql).Cstr(),
                             rc != SQLITE_OK ? sqlite3_errmsg(m_pDB) : "no statement in the text");
        sqlite3_finalize(pStmt);
        return nullptr;
    }
    return pStmt;
}

EKSQLite3Query EKSQLite3DB::execQuery(const EKString& sql)
{
    sqlite3_stmt* pStmt = Prepare(sql);
    if (!pStmt)
        return EKSQLite3Query();
    return EKSQLite3Query(m_pDB, pStmt);
}

// The statement is compiled but not yet stepped, so parameters can be bound before execDML. On
// failure the caller gets an object without a handle, whose bind calls return false.
EKSQLite3Statement EKSQLite3DB::compileStatement(const EKString& sql)
{
    sqlite3_stmt* pStmt = Prepare(sql);
    if (!pStmt)
        return EKSQLite3Statement();
    return EKSQLite3Statement(m_pDB, pStmt);
}

} // namespace EKC
