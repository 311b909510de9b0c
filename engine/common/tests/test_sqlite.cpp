/*
 * Exercises the SQLite wrapper on real database files in a temporary application folder. A
 * connection compiles statements and runs queries; values are bound to a statement, run, and read
 * back through a query that moves row by row. Failures come back as false or as invalid objects,
 * with the reason written to the engine log, which one test reads back. The last test closes a
 * connection while a statement made from it is still in use.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "enginelog.h"
#include "eksqlite3db.h"
#include "tempappdata.h"
#include "utf8string.h"

using EKC::EKSQLite3DB;
using EKC::EKSQLite3Query;
using EKC::EKSQLite3Statement;
using EKC::EKString;
using CommonTestSupport::Utf8;

namespace {

// SQLite's own open flags: read-write (2) plus create (4). Read-only below is 1.
const int kReadWriteCreate = 6;
const int kReadOnly = 1;

EKString DbPath(const TestSupport::TempAppData& appData)
{
    // The Chinese file name makes every test here depend on the path reaching SQLite as UTF-8.
    return Utf8(appData.Path()) + "/数据.db";
}

TEST(SQLite3Test, BoundValuesRoundTripThroughAReusedStatement)
{
    TestSupport::TempAppData appData;
    const EKString path = DbPath(appData);
    std::vector<unsigned char> blob(300);
    // The cast wraps at 256, so i = 37 gives 259 - 256 = 3. Bytes 0 and 256 are zero, which would
    // cut the blob short if it were handled as text.
    for (size_t i = 0; i < blob.size(); ++i)
        blob[i] = (unsigned char)(i * 7);
    // Bound text isn't parsed as SQL, so the doubled quotes must come back still doubled.
    const EKString chinese("北京市 'O''Neil' 测绘");
    // Too large for 32 bits, so a narrowing anywhere on the way would show.
    const int64_t big = 5000000000123LL;

    {
        // The inner scope ends this connection before the file is opened again, so the values
        // checked later come from the file.
        EKSQLite3DB db;
        ASSERT_TRUE(db.open(path, kReadWriteCreate, ""));
        ASSERT_TRUE(db.execDML("CREATE TABLE t (id INTEGER, name TEXT, big INTEGER, ratio REAL, data BLOB)"));
        EKSQLite3Statement insert = db.compileStatement("INSERT INTO t VALUES(?,?,?,?,?)");
        ASSERT_TRUE(insert.isValid());
        // Parameters are numbered from 1, while the query's fields below are numbered from 0.
        EXPECT_TRUE(insert.bind(1, 1));
        EXPECT_TRUE(insert.bind(2, chinese));
        EXPECT_TRUE(insert.bind(3, big));
        EXPECT_TRUE(insert.bind(4, 0.25));
        EXPECT_TRUE(insert.bind(5, blob.data(), (int)blob.size()));
        EXPECT_TRUE(insert.execDML());
        // Runs again without a reset; an empty blob stays a blob.
        EXPECT_TRUE(insert.bind(1, 2));
        EXPECT_TRUE(insert.bind(2, "second"));
        // Parameters 3 and 4 aren't bound again and keep their values from the first run, which is
        // why the second row also holds big.
        EXPECT_TRUE(insert.bind(5, nullptr, 0));
        EXPECT_TRUE(insert.execDML());
        insert.finalize();
        EXPECT_FALSE(insert.isValid());
    }

    EKSQLite3DB db;
    ASSERT_TRUE(db.open(path, kReadOnly, ""));
    // typeof() is needed to tell an empty blob from NULL, since both read back as a null pointer
    // with length 0.
    EKSQLite3Query query = db.execQuery("SELECT id, name, big, ratio, data, typeof(data) FROM t ORDER BY id");
    ASSERT_TRUE(query.isValid());
    // A new query already stands on its first row; nextRow() is only for the ones after it.
    ASSERT_FALSE(query.eof());
    EXPECT_EQ(query.numFields(), 6);
    EXPECT_EQ(query.getIntField(0), 1);
    EXPECT_EQ(query.getStringField(1), chinese);
    EXPECT_EQ(query.getInt64Field(2), big);
    EXPECT_EQ(query.getFloatField(3), 0.25);
    int nLength = 0;
    const unsigned char* pBlob = query.getBlobField(4, nLength);
    ASSERT_EQ(nLength, (int)blob.size());
    // Copied while the row is current, because SQLite's blob pointers don't survive a move to the
    // next row.
    EXPECT_EQ(std::vector<unsigned char>(pBlob, pBlob + nLength), blob);

    ASSERT_TRUE(query.nextRow());
    EXPECT_EQ(query.getIntField(0), 2);
    EXPECT_EQ(query.getStringField(1), "second");
    EXPECT_EQ(query.getInt64Field(2), big);
    EXPECT_EQ(query.getBlobField(4, nLength), nullptr);
    EXPECT_EQ(nLength, 0);
    EXPECT_EQ(query.getStringField(5), "blob");

    EXPECT_FALSE(query.nextRow());
    EXPECT_TRUE(query.eof());
    // Running out of rows doesn't invalidate the query: fields then read as null and the getters
    // return the caller's default, here -9.
    EXPECT_TRUE(query.isValid());
    EXPECT_TRUE(query.fieldIsNull(0));
    EXPECT_EQ(query.getIntField(0, -9), -9);
}

TEST(SQLite3Test, FailuresAnswerFalseAndAreLogged)
{
    TestSupport::TempAppData appData;
    EKSQLite3DB db;
    ASSERT_TRUE(db.open(DbPath(appData), kReadWriteCreate, ""));
    ASSERT_TRUE(db.execDML("CREATE TABLE u (k INTEGER UNIQUE)"));

    EXPECT_FALSE(db.execDML("CREAT TABLE x (a)"));
    EXPECT_FALSE(db.execQuery("SELECT * FROM missing_table").isValid());
    // Three values for a one-column table are refused when the statement is compiled, so there is
    // nothing to run.
    EKSQLite3Statement bad = db.compileStatement("INSERT INTO u VALUES(?,?,?)");
    EXPECT_FALSE(bad.isValid());
    EXPECT_FALSE(bad.execDML());

    EKSQLite3Statement insert = db.compileStatement("INSERT INTO u VALUES(?)");
    ASSERT_TRUE(insert.isValid());
    EXPECT_FALSE(insert.bind(2, 1));
    EXPECT_TRUE(insert.bind(1, 7));
    EXPECT_TRUE(insert.execDML());
    // The binding of 7 is still in place, so this run inserts the same key and breaks the UNIQUE
    // rule.
    EXPECT_FALSE(insert.execDML()); // the same key again
    // The failed run left the statement ready for the next row.
    EXPECT_TRUE(insert.bind(1, 8));
    EXPECT_TRUE(insert.execDML());
    // The rows are 7 and 8; the refused duplicate left nothing behind.
    EXPECT_EQ(db.execQuery("SELECT count(*) FROM u").getIntField(0), 2);

    EKSQLite3DB nowhere;
    // SQLite can create a file but not the folders leading to it.
    EXPECT_FALSE(nowhere.open(Utf8(appData.Path()) + "/no/such/folder/x.db", kReadWriteCreate, ""));
    EXPECT_FALSE(nowhere.execDML("CREATE TABLE v (a)"));

    const std::string log = TestSupport::EngineLogText();
    // Each text belongs to one of the failures provoked above, so a failure that returned false
    // without logging is caught here.
    for (const char* expected : {"syntax error", "no such table: missing_table", "1 columns but 3 values were supplied",
                                 "UNIQUE constraint failed", "column index out of range", "cannot open"})
        EXPECT_NE(log.find(expected), std::string::npos) << expected << " not in:\n" << log;
}

TEST(SQLite3Test, StatementsOutliveAClosedConnectionSafely)
{
    TestSupport::TempAppData appData;
    EKSQLite3DB db;
    ASSERT_TRUE(db.open(DbPath(appData), kReadWriteCreate, ""));
    ASSERT_TRUE(db.execDML("CREATE TABLE w (a)"));
    EKSQLite3Statement insert = db.compileStatement("INSERT INTO w VALUES(?)");
    ASSERT_TRUE(insert.isValid());
    db.close();
    // The connection lingers until its last statement is finalized.
    EXPECT_TRUE(insert.bind(1, 1));
    EXPECT_TRUE(insert.execDML());
    insert.finalize();
    // The closed connection object refuses new work at once, even though the older statement could
    // still run.
    EXPECT_FALSE(db.execDML("INSERT INTO w VALUES(2)"));
}

} // namespace
