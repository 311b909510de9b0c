// The user configuration database opens once per process, so ctest runs each case alone.
#include "tool/kvrlastopenfilepath.h"
#include "tool/kvrsqlitetool.h"
#include "tool/kvruserconfigdbtool.h"

#include "tempappdata.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVariant>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace KVR;

namespace {

// Runs a statement on a connection of its own, opened and removed around it.
QVariant ReadOneValue(const QString& file, const QString& statement)
{
    // The prefix keeps this name apart from the tool's connection, which is named by the bare
    // path; adding the same name again would replace that one.
    const QString name = "verify-" + file;
    // Stays invalid when opening, the statement or the first row fails, and then reads as an empty
    // string or 0.
    QVariant value;
    {
        // The handle and the query must be gone before removeDatabase, which would otherwise find
        // the connection still in use; hence the inner scope.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(statement) && query.next())
                value = query.value(0);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return value;
}

} // namespace

TEST(UserConfigDataBase, OpensBelowAppDataOnceAndSharesTheConnection)
{
    // Has to stand before the first OpenDataBase, which derives its path from the application data
    // folder.
    TestSupport::TempAppData appData;
    const QString expected = appData.Path() + "/Orvanta/UserData/UserConfig.kvrc";

    QSqlDatabase first = KVRUserConfigDBTool::OpenDataBase();
    ASSERT_TRUE(first.isOpen());
    EXPECT_EQ(expected, KVRUserConfigDBTool::GetDataBasePath());
    // The file path serves as the connection name too.
    EXPECT_EQ(expected, first.connectionName());
    EXPECT_EQ(expected, first.databaseName());
    EXPECT_TRUE(QFileInfo(expected).isFile());

    // A temporary table lives in one connection only: the second handle must see it.
    ASSERT_TRUE(QSqlQuery(first).exec("create temp table probe (x int)"));
    QSqlDatabase second = KVRUserConfigDBTool::OpenDataBase();
    EXPECT_TRUE(second.isOpen());
    EXPECT_EQ(expected, second.connectionName());
    // Success of the statement is the proof, since a separate connection would not know the table.
    EXPECT_TRUE(QSqlQuery(second).exec("select count(*) from temp.probe"));
}

TEST(UserConfigDataBase, WithoutAppDataLiesBelowTheGenericDataFolder)
{
    const QByteArray oldAppData = qgetenv("APPDATA");
    const QByteArray oldXdg = qgetenv("XDG_DATA_HOME");
    QTemporaryDir xdg;
    ASSERT_TRUE(xdg.isValid());
    // With APPDATA gone the tool has to ask Qt for the generic data folder, which XDG_DATA_HOME
    // moves into the temporary one.
    qunsetenv("APPDATA");
    qputenv("XDG_DATA_HOME", QFile::encodeName(xdg.path()));

    QSqlDatabase db = KVRUserConfigDBTool::OpenDataBase();
    // Asked while the changed variable is in force, as Qt reads it on each call.
    const QString generic = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);

    // The earlier values go back before the checks, so a failing check cannot leave the changed
    // ones behind.
    qputenv("APPDATA", oldAppData);
    qputenv("XDG_DATA_HOME", oldXdg);
    EXPECT_EQ(xdg.path(), generic);
    EXPECT_TRUE(db.isOpen());
    EXPECT_EQ(generic + "/Orvanta/UserData/UserConfig.kvrc", db.databaseName());
    EXPECT_TRUE(QFileInfo(db.databaseName()).isFile());
}

TEST(UserConfigDataBase, StatementsFailAfterClose)
{
    TestSupport::TempAppData appData;
    QSqlDatabase db = KVRUserConfigDBTool::OpenDataBase();
    ASSERT_TRUE(QSqlQuery(db).exec("select 1"));

    KVRUserConfigDBTool::CloseDataBase();
    // The copy shares the closed connection, so handles taken earlier stop working too.
    EXPECT_FALSE(QSqlQuery(db).exec("select 1"));
    // The process-wide handle stays valid, so it is not opened again.
    QSqlDatabase again = KVRUserConfigDBTool::OpenDataBase();
    // Callers get a closed handle here, so after CloseDataBase they cannot count on OpenDataBase
    // to bring the database back.
    EXPECT_FALSE(again.isOpen());
    EXPECT_FALSE(QSqlQuery(again).exec("select 1"));
}

TEST(LastOpenFilePath, RemembersFoldersAndFallsBackToTheDesktop)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString folder = root.path() + "/maps";
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile file(folder + "/roads.shp");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    struct Case
    {
        QString given;
        QString remembered;
    };
    // The last row shows that the parent is taken without a look at the disk, since the folder
    // gone does not exist.
    const Case cases[] = {
        {folder + "/roads.shp", folder},        // an existing file: its parent
        {folder, folder},                       // a folder: as given
        {folder + "/missing.kml", folder},      // nothing there: its parent
        {folder + "/gone/more.kml", folder + "/gone"},
    };
    for (const Case& c : cases) {
        // The first three rows expect the same folder, so without this marker a call that did
        // nothing could pass on the value left by the row before.
        g_strLastOpenFilePath = "unchanged";
        SetLastOpenFilePath(c.given);
        EXPECT_EQ(c.remembered, g_strLastOpenFilePath) << c.given.toStdString();
    }

    g_strLastOpenFilePath = folder;
    EXPECT_EQ(folder, GetLastOpenFilePath());
    // The remembered folder vanishes between two calls, so the getter has to check the disk each
    // time.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    EXPECT_EQ(desktop, GetLastOpenFilePath());
    // The getter stores the fallback as well as returning it.
    EXPECT_EQ(desktop, g_strLastOpenFilePath);
}

TEST(LastOpenFilePath, FolderWithQuoteIsSavedToTheFile)
{
    TestSupport::TempAppData appData;
    // The apostrophe would end an SQL text literal, so the name survives only if it is bound or
    // escaped.
    const QString folder = appData.Path() + "/it's mine";
    ASSERT_TRUE(QDir().mkpath(folder));

    // Loading comes first, because run after SetLastOpenFilePath it could replace the new folder
    // with a stored one.
    InitLastOpenFilePath();
    SetLastOpenFilePath(folder);
    SaveLastOpenFilePath();

    const QString file = KVRUserConfigDBTool::GetDataBasePath();
    // Read over a connection of its own, so the value must have reached the file.
    EXPECT_EQ(folder, ReadOneValue(file, "select filepath from lastopenfilepath").toString());
    EXPECT_EQ(1, ReadOneValue(file, "select count(*) from lastopenfilepath").toInt());
}

TEST(LastOpenFilePath, FolderWithQuoteIsReadFromTheFile)
{
    TestSupport::TempAppData appData;
    const QString folder = appData.Path() + "/it's mine";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = KVRUserConfigDBTool::GetDataBasePath();
    // The folder is made by hand because SQLite creates a missing file but not the folders above
    // it.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
    {
        // The row is written and the connection removed before the tool opens the file, so
        // InitLastOpenFilePath meets it as saved data.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "prepare");
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec("create table lastopenfilepath (filepath varchar(100))"));
        ASSERT_TRUE(query.prepare("insert into lastopenfilepath values (?)"));
        query.addBindValue(folder);
        ASSERT_TRUE(query.exec());
        db.close();
    }
    QSqlDatabase::removeDatabase("prepare");

    InitLastOpenFilePath();
    // The folder exists on disk, which keeps the getter from falling back to the desktop.
    EXPECT_EQ(folder, GetLastOpenFilePath());
}

// Opens a new database file through KVRSqliteTool for each case. The cases call the tool for what
// they test and use Db() for plain SQL on the same connection.
class SqliteToolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, though TearDown still runs.
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.path() + "/tasks.db";
        KVRSqliteTool::OpenDataBase(kName, m_path);
    }
    // One case closes the connection itself, so CloseDataBase must also accept a name that is
    // already gone.
    void TearDown() override { KVRSqliteTool::CloseDataBase(kName); }

    // The false stops Qt from opening a closed connection on lookup, so the handle shows the state
    // the tool left.
    QSqlDatabase Db() const { return QSqlDatabase::database(kName, false); }

    // Joins the x values with commas. An empty table gives null and so an empty string, which the
    // word failed keeps apart from an SQL error.
    static QString GroupConcat(const QSqlDatabase& db)
    {
        QSqlQuery query(db);
        if (!query.exec("select group_concat(x) from tiles") || !query.next())
            return "failed";
        return query.value(0).toString();
    }

    const QString kName = "sqlite-tool-test";
    // Deleted with the fixture, after TearDown has closed the database inside it.
    QTemporaryDir m_dir;
    QString m_path;
};

TEST_F(SqliteToolTest, CreatesATableOnlyOnce)
{
    EXPECT_TRUE(KVRSqliteTool::HasConnection(kName));
    EXPECT_TRUE(KVRSqliteTool::HasOpenConnection(kName));
    EXPECT_EQ(m_path, Db().databaseName());
    EXPECT_TRUE(KVRSqliteTool::CreateTable(kName, "tiles", "x int, y int"));
    // An existing table counts as success and keeps its columns, as the stored statement below
    // shows.
    EXPECT_TRUE(KVRSqliteTool::CreateTable(kName, "tiles", "other text"));

    QSqlQuery query(Db());
    ASSERT_TRUE(query.exec("select sql from sqlite_master where name='tiles'"));
    ASSERT_TRUE(query.next());
    EXPECT_EQ("CREATE TABLE tiles (x int, y int)", query.value(0).toString());
}

TEST_F(SqliteToolTest, IndexesAndDrops)
{
    ASSERT_TRUE(KVRSqliteTool::CreateTable(kName, "tiles", "x int, y int"));
    EXPECT_TRUE(KVRSqliteTool::CreateIndex(kName, "tiles_xy", "tiles", "x, y", true));
    // A repeated index name is a failure, unlike a repeated table name.
    EXPECT_FALSE(KVRSqliteTool::CreateIndex(kName, "tiles_xy", "tiles", "x, y", true));
    QSqlQuery query(Db());
    ASSERT_TRUE(query.exec("insert into tiles values (1, 2)"));
    // Refused because the true passed to CreateIndex makes the index unique.
    EXPECT_FALSE(query.exec("insert into tiles values (1, 2)"));

    EXPECT_TRUE(KVRSqliteTool::DeleteTable(kName, "tiles"));
    // Dropping a table that is gone reports failure.
    EXPECT_FALSE(KVRSqliteTool::DeleteTable(kName, "tiles"));
}

TEST_F(SqliteToolTest, FailsWithoutConnection)
{
    // Removes the name itself, so the calls below must return false without any database behind
    // them.
    KVRSqliteTool::CloseDataBase(kName);
    EXPECT_FALSE(KVRSqliteTool::HasConnection(kName));
    EXPECT_FALSE(KVRSqliteTool::CreateTable(kName, "tiles", "x int"));
    EXPECT_FALSE(KVRSqliteTool::CreateIndex(kName, "tiles_x", "tiles", "x", false));
    EXPECT_FALSE(KVRSqliteTool::DeleteTable(kName, "tiles"));
    EXPECT_FALSE(KVRSqliteTool::HasConnection(""));
}

TEST_F(SqliteToolTest, CommitsOnlyItsOwnTransaction)
{
    ASSERT_TRUE(KVRSqliteTool::CreateTable(kName, "tiles", "x int"));
    QSqlDatabase db = Db();

    // Not begun through the tool: its commit must leave this transaction alone.
    ASSERT_TRUE(db.transaction());
    ASSERT_TRUE(QSqlQuery(db).exec("insert into tiles values (1)"));
    KVRSqliteTool::CommitTransaction(kName);
    // SQLite rolls back only an open transaction, so success here proves that the tool's commit
    // did nothing. It also discards the 1.
    ASSERT_TRUE(db.rollback());

    KVRSqliteTool::BeginTransaction(kName);
    ASSERT_TRUE(QSqlQuery(db).exec("insert into tiles values (2)"));
    KVRSqliteTool::CommitTransaction(kName);
    // Fails because the tool has committed and no transaction is left open.
    EXPECT_FALSE(db.rollback());
    EXPECT_EQ("2", GroupConcat(db));
}

TEST_F(SqliteToolTest, RollsBackOnlyItsOwnTransaction)
{
    ASSERT_TRUE(KVRSqliteTool::CreateTable(kName, "tiles", "x int"));
    QSqlDatabase db = Db();

    KVRSqliteTool::BeginTransaction(kName);
    ASSERT_TRUE(QSqlQuery(db).exec("insert into tiles values (1)"));
    KVRSqliteTool::RollbackTransaction(kName);
    // Empty and not failed: the table outlives the rollback because it was created before the
    // transaction began.
    EXPECT_EQ("", GroupConcat(db));
    // The flag is cleared: a second rollback or a commit does nothing.
    KVRSqliteTool::RollbackTransaction(kName);
    KVRSqliteTool::CommitTransaction(kName);

    ASSERT_TRUE(db.transaction());
    ASSERT_TRUE(QSqlQuery(db).exec("insert into tiles values (3)"));
    KVRSqliteTool::RollbackTransaction(kName);
    // Succeeds only if the tool's rollback left this transaction open; the 3 then stays.
    ASSERT_TRUE(db.commit());
    EXPECT_EQ("3", GroupConcat(db));
}

TEST_F(SqliteToolTest, KeepsConnectionsApartByName)
{
    const QString other = "sqlite-tool-other";
    KVRSqliteTool::OpenDataBase(other, m_dir.path() + "/other.db");
    ASSERT_TRUE(KVRSqliteTool::CreateTable(kName, "tiles", "x int"));
    // Both files hold a table of the same name, so work sent to the wrong connection would show up
    // in the values.
    ASSERT_TRUE(KVRSqliteTool::CreateTable(other, "tiles", "x int"));

    KVRSqliteTool::BeginTransaction(kName);
    // Two transactions are open at once, so the tool has to remember for each name whether it
    // began one.
    KVRSqliteTool::BeginTransaction(other);
    ASSERT_TRUE(QSqlQuery(Db()).exec("insert into tiles values (1)"));
    ASSERT_TRUE(QSqlQuery(QSqlDatabase::database(other, false)).exec("insert into tiles values (2)"));
    // Committing one connection leaves the other's transaction open until it is rolled back.
    KVRSqliteTool::CommitTransaction(kName);
    KVRSqliteTool::RollbackTransaction(other);
    EXPECT_EQ("1", GroupConcat(Db()));
    EXPECT_EQ("", GroupConcat(QSqlDatabase::database(other, false)));

    // TearDown closes only kName, so the second connection is closed here, and the first must stay
    // open.
    KVRSqliteTool::CloseDataBase(other);
    EXPECT_FALSE(KVRSqliteTool::HasConnection(other));
    EXPECT_TRUE(KVRSqliteTool::HasOpenConnection(kName));
}
