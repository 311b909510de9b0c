// Data-server records on real SQLite files, with the secret store kept in memory.
#include "model/kvrconnecttoservermodel.h"
#include "tool/kvronlinesettings.h"
#include "tool/kvruserconfigdbtool.h"

#include "kvrmemorysecretstore.h"
#include "qtmessagerecorder.h"
#include "tempappdata.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>
#include <gtest/gtest.h>

#include <memory>

using namespace KVR;

namespace {

// Seeds a file whose table must exist before the model is used. The first-use test also compares
// the schema SQLite stored with this text from its 13th character on, so spacing and case after
// "create table" matter, even the missing space in "int,username".
const char* const kCreate =
    "create table connectserverrecord (serveraddress varchar(100), port int,username varchar(500),password varchar(500))";

// The port is a QJsonValue so that a test can also pass a text or null and see how the model
// converts it.
QJsonObject Record(const QString& address, const QJsonValue& port, const QString& user, const QString& password)
{
    return QJsonObject{{"serveraddress", address}, {"port", port}, {"username", user}, {"password", password}};
}

// One SQLite file of the test's own, on a connection named after it.
class RecordFile
{
public:
    // The path doubles as the connection name, so files open at the same time keep separate
    // connections. Opening one path twice would make Qt replace the first connection.
    explicit RecordFile(const QString& path)
        : m_path(path)
    {
        m_db = QSqlDatabase::addDatabase("QSQLITE", path);
        m_db.setDatabaseName(path);
        m_db.open();
    }

    // Qt wants no handle left when a connection is removed, so the member is reset between close
    // and removeDatabase. The tests declare each model after its file, which destroys the model
    // first.
    ~RecordFile()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_path);
    }

    QSqlDatabase Db() const { return m_db; }

    // Binds the values by position. A failed ASSERT only leaves this helper, not the calling test,
    // so the statement text goes into the failure message.
    void Exec(const QString& statement, const QVariantList& values = {})
    {
        QSqlQuery query(m_db);
        ASSERT_TRUE(query.prepare(statement)) << statement.toStdString();
        for (const QVariant& value : values)
            query.addBindValue(value);
        ASSERT_TRUE(query.exec()) << statement.toStdString();
    }

    // Every row as "address|port|user|password" of the stored columns.
    QStringList Rows() const
    {
        QStringList rows;
        // There is no "order by": SQLite walks the table by rowid, which here is the order of
        // insertion, and the expected lists rely on that. A null column would look like an empty
        // one in the joined text.
        QSqlQuery query("select serveraddress, port, username, password from connectserverrecord", m_db);
        while (query.next())
            rows << QString("%1|%2|%3|%4").arg(query.value(0).toString(), query.value(1).toString(),
                                               query.value(2).toString(), query.value(3).toString());
        return rows;
    }

    // An empty string means that the table does not exist.
    QString CreateStatement() const
    {
        QSqlQuery query("select sql from sqlite_master where type='table' and name='connectserverrecord'", m_db);
        return query.next() ? query.value(0).toString() : QString();
    }

    // Reads the raw file instead of querying it, because SQLite can leave the text of deleted or
    // replaced rows in unused page space, where Rows() would not show it.
    QByteArray Bytes() const
    {
        QFile file(m_path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QString m_path;
    QSqlDatabase m_db;
};

// Gives each test its own application data folder and an in-memory store. Tests that loop over
// cases declare another store inside the loop, so entries of one case are not counted in the next.
class ConnectServerRecords : public ::testing::Test
{
protected:
    // ConfigureServer changes settings through static calls, outside the fixture. Reloading them
    // keeps one test's server from reaching the next test.
    void TearDown() override { KVROnlineSettings::Reload(); }

    std::unique_ptr<RecordFile> NewFile(const QString& name)
    {
        // The name goes into the path as it is. Names must differ within a test, since all its
        // files share one folder and a repeated name would open a file that already has its table.
        return std::make_unique<RecordFile>(m_appData.Path() + "/" + name + ".kvrc");
    }

    static void ConfigureServer(const QString& host, const QString& user, const QString& password)
    {
        KVROnlineSettings::SetValueForTest("DataServer/Host", host);
        KVROnlineSettings::SetValueForTest("DataServer/User", user);
        KVROnlineSettings::SetValueForTest("DataServer/Password", password);
    }

    // Uses the model's own key function, so the tests do not depend on how a key is laid out.
    static QString Key(const char* address, int port, const char* user)
    {
        return KVRConnectToServerModel::SecretKey(address, port, user);
    }

    TestSupport::TempAppData m_appData;
    KVRScopedMemorySecretStore m_store;
};

} // namespace

// Each case starts from a file without the table and checks three places: the stored columns, the
// records the model returns and the number of store entries. With a working store the column holds
// only the marker kvr-keyring:v1, and reading swaps it for s3cret again. Without one the column is
// empty, so nothing secret falls back into the file.
TEST_F(ConnectServerRecords, FirstUseCreatesTheTableWithTheConfiguredServer)
{
    struct Case
    {
        const char* name;
        const char* host;
        bool storeAvailable;
        QStringList rows;
        QJsonArray read;
        int storeEntries;
    };
    // No case sets a port, so the expected 1500 has to come from the model or its settings.
    const Case cases[] = {
        {"host configured", "ds.example", true, {"ds.example|1500|guest|kvr-keyring:v1"},
         {Record("ds.example", 1500, "guest", "s3cret")}, 1},
        {"no store: the password is not kept", "ds.example", false, {"ds.example|1500|guest|"},
         {Record("ds.example", 1500, "guest", "")}, 0},
        {"no host: empty table", "", true, {}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KVRScopedMemorySecretStore store;
        store.SetAvailable(c.storeAvailable);
        ConfigureServer(c.host, "guest", "s3cret");
        auto file = NewFile(c.name);
        KVRConnectToServerModel model(file->Db());
        model.InitConnectServerRecord();
        // SQLite keeps the statement as given, with its first two words in capitals.
        EXPECT_EQ(file->CreateStatement(), "CREATE TABLE" + QString(kCreate).mid(12));
        EXPECT_EQ(file->Rows(), c.rows);
        EXPECT_EQ(model.GetConnectServerRecord(), c.read);
        // Switched on again before counting, so that a count of 0 in the case without a store
        // means that nothing was written, not that the store could not be reached.
        store.SetAvailable(true);
        EXPECT_EQ(store.Count(KVRConnectToServerModel::SecretService()), c.storeEntries);
        EXPECT_FALSE(file->Bytes().contains("s3cret"));

        // The table exists now: a host configured later, or a second start, adds nothing.
        ConfigureServer("later.example", "x", "y");
        model.InitConnectServerRecord();
        EXPECT_EQ(file->Rows(), c.rows);
    }
}

// Without an argument the model works on the user configuration database instead of a file handed
// in by the test.
TEST_F(ConnectServerRecords, FirstUseOnTheUserConfigDataBase)
{
    ConfigureServer("ds.example", "guest", "s3cret");
    KVRConnectToServerModel model;
    model.InitConnectServerRecord();
    EXPECT_EQ(model.GetConnectServerRecord(), QJsonArray{Record("ds.example", 1500, "guest", "s3cret")});
    // The connection is closed before the file is read directly.
    KVRUserConfigDBTool::CloseDataBase();
    QFile file(KVRUserConfigDBTool::GetDataBasePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Finding the marker proves that the right file was read and the row is in it. Without this,
    // the check for the missing password would also pass on an unrelated or empty file.
    EXPECT_TRUE(bytes.contains("kvr-keyring:v1"));
    EXPECT_FALSE(bytes.contains("s3cret"));
}

TEST_F(ConnectServerRecords, WritingReplacesTheListWithItsCompleteRecords)
{
    struct Case
    {
        const char* name;
        QJsonArray written;
        QStringList rows;
    };
    // A record is complete when all four keys are present, whatever their values. A null port is
    // therefore kept and stored as 0, like the text "abc", while "8080" becomes 8080. The object
    // without a password key, the bare text and the bare number are skipped, and the record after
    // them is still written.
    const Case cases[] = {
        {"empty array empties the table", {}, {}},
        {"order kept, ports as integers",
         {Record("b.example", 2, "u2", ""), Record("a.example", 1, "u1", ""), Record("c", "abc", "u3", ""),
          Record("d", "8080", "u4", ""), Record("e", QJsonValue(), "u5", "")},
         {"b.example|2|u2|", "a.example|1|u1|", "c|0|u3|", "d|8080|u4|", "e|0|u5|"}},
        {"incomplete records skipped",
         {QJsonObject{{"serveraddress", "x"}, {"port", 1}, {"username", "u"}}, QJsonValue("text"), QJsonValue(7),
          Record("kept", 3, "u", "")},
         {"kept|3|u|"}},
        {"values are bound, never pasted",
         {Record("a'); drop table connectserverrecord; --", 4, "o'hara \"q\"", "")},
         {"a'); drop table connectserverrecord; --|4|o'hara \"q\"|"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConfigureServer("ds.example", "guest", "pw");
        auto file = NewFile(c.name);
        KVRConnectToServerModel model(file->Db());
        // Puts the ds.example row into the table, so that even the empty array has something to
        // remove.
        model.InitConnectServerRecord();
        model.WriteConnectServerInfo(c.written);
        EXPECT_EQ(file->Rows(), c.rows);
        // Matters most after the empty array: the existing table, not the presence of rows, must
        // keep the default record out.
        model.InitConnectServerRecord();
        EXPECT_EQ(file->Rows(), c.rows) << "the default record must not come back";
    }
}

TEST_F(ConnectServerRecords, PasswordsGoToTheStoreAndLeaveItWithTheirRows)
{
    auto file = NewFile("store");
    file->Exec(kCreate);
    KVRConnectToServerModel model(file->Db());
    model.WriteConnectServerInfo({Record("a", 1, "u", "pw-alpha"), Record("b", 2, "u", "pw-bravo"), Record("c", 3, "u", "")});
    // Three rows but two store entries: an empty password gets neither a marker nor an entry.
    EXPECT_EQ(file->Rows(), QStringList({"a|1|u|kvr-keyring:v1", "b|2|u|kvr-keyring:v1", "c|3|u|"}));
    EXPECT_EQ(m_store.Count(KVRConnectToServerModel::SecretService()), 2);
    EXPECT_FALSE(file->Bytes().contains("pw-alpha"));

    // Row b goes, row a loses its password: both entries leave the store.
    model.WriteConnectServerInfo({Record("a", 1, "u", ""), Record("c", 3, "u", "pw-charlie")});
    EXPECT_EQ(file->Rows(), QStringList({"a|1|u|", "c|3|u|kvr-keyring:v1"}));
    // Asked by key, because after this write the store also holds the new entry of row c, and a
    // count would not tell which ones left.
    EXPECT_FALSE(m_store.Contains(KVRConnectToServerModel::SecretService(), Key("a", 1, "u")));
    EXPECT_FALSE(m_store.Contains(KVRConnectToServerModel::SecretService(), Key("b", 2, "u")));
    EXPECT_EQ(model.GetConnectServerRecord(), QJsonArray({Record("a", 1, "u", ""), Record("c", 3, "u", "pw-charlie")}));

    // Two rows of one server and account share the entry; the later password wins.
    model.WriteConnectServerInfo({Record("c", 3, "u", "first"), Record("c", 3, "u", "second")});
    EXPECT_EQ(model.GetConnectServerRecord(),
              QJsonArray({Record("c", 3, "u", "second"), Record("c", 3, "u", "second")}));
    EXPECT_EQ(m_store.Count(KVRConnectToServerModel::SecretService()), 1);

    // Keys whose fields run into each other stay apart.
    model.WriteConnectServerInfo({Record("h\",1,\"", 1, "u", "p1"), Record("h", 1, "\",1,\"u", "p2")});
    // Quoted and joined by commas without escaping, both records would give the key
    // "h",1,"",1,"u". They would then share one entry, and both rows would read p2.
    EXPECT_EQ(model.GetConnectServerRecord(),
              QJsonArray({Record("h\",1,\"", 1, "u", "p1"), Record("h", 1, "\",1,\"u", "p2")}));
}

// The row is inserted directly with its password in clear. Reading returns that password whatever
// the store's state; only writing the list back changes the column. If the store takes the
// password, the marker replaces it, otherwise the column becomes empty and the password is lost
// rather than kept in clear.
TEST_F(ConnectServerRecords, ClearTextPasswordsMoveIntoTheStoreOrAreDropped)
{
    struct Case
    {
        const char* name;
        bool available;
        bool writesFail;
        const char* columnAfter;
        const char* readAfter;
    };
    const Case cases[] = {
        {"store", true, false, "kvr-keyring:v1", "plain"},
        {"no store", false, false, "", ""},
        {"writes fail", true, true, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KVRScopedMemorySecretStore store;
        auto file = NewFile(c.name);
        file->Exec(kCreate);
        file->Exec("insert into connectserverrecord values (?, ?, ?, ?)", {"srv", 9, "u", "plain"});
        KVRConnectToServerModel model(file->Db());
        store.SetAvailable(c.available);
        store.SetWritesFail(c.writesFail);
        const QJsonArray read = model.GetConnectServerRecord();
        EXPECT_EQ(read, QJsonArray{Record("srv", 9, "u", "plain")});

        // Recording starts before the write, so messages of both the write and the read after it
        // are searched for the password.
        TestSupport::QtMessageRecorder log;
        model.WriteConnectServerInfo(read);
        EXPECT_EQ(file->Rows(), QStringList{QString("srv|9|u|") + c.columnAfter});
        EXPECT_EQ(model.GetConnectServerRecord(), QJsonArray{Record("srv", 9, "u", c.readAfter)});
        // Covers the whole file: deleting the old row is not enough if its text stays behind in
        // the freed part of a page.
        EXPECT_FALSE(file->Bytes().contains("plain"));
        EXPECT_EQ(log.CountContaining("plain"), 0) << log.Text().toStdString();
    }
}

// The marker itself must never come back as a password. One model reads the same row three times
// while only the store changes, which also shows that the store is asked on each read and no
// earlier answer is reused.
TEST_F(ConnectServerRecords, AMarkerWithoutItsEntryReadsAsNoPassword)
{
    auto file = NewFile("marker");
    file->Exec(kCreate);
    file->Exec("insert into connectserverrecord values (?, ?, ?, ?)", {"srv", 9, "u", "kvr-keyring:v1"});
    KVRConnectToServerModel model(file->Db());
    EXPECT_EQ(model.GetConnectServerRecord(), QJsonArray{Record("srv", 9, "u", "")});
    m_store.Write(KVRConnectToServerModel::SecretService(), Key("srv", 9, "u"), "kept");
    EXPECT_EQ(model.GetConnectServerRecord(), QJsonArray{Record("srv", 9, "u", "kept")});
    m_store.SetAvailable(false);
    EXPECT_EQ(model.GetConnectServerRecord(), QJsonArray{Record("srv", 9, "u", "")});
}

// Reading and writing without the table each log one message, and writing does not create the
// table; only InitConnectServerRecord does that.
TEST_F(ConnectServerRecords, WithoutTheTableOrAConnectionNothingHappens)
{
    auto file = NewFile("missing");
    KVRConnectToServerModel model(file->Db());
    TestSupport::QtMessageRecorder log;
    EXPECT_TRUE(model.GetConnectServerRecord().isEmpty());
    EXPECT_EQ(log.CountContaining("数据库中无记录"), 1);
    model.WriteConnectServerInfo({Record("a", 1, "u", "pw")});
    EXPECT_EQ(log.CountContaining("OrvantaViewer配置信息丢失！"), 1);
    EXPECT_TRUE(file->CreateStatement().isEmpty());
    // Counts calls, not entries: the store must not even be tried, or a password could be left
    // there without a row that refers to it.
    EXPECT_EQ(m_store.WriteCalls(), 0);

    // An invalid connection, unlike the constructor without an argument, must not lead to the user
    // configuration database. The braces are needed, since parentheses would declare a function
    // here.
    KVRConnectToServerModel detached{QSqlDatabase()};
    detached.InitConnectServerRecord();
    detached.WriteConnectServerInfo({Record("a", 1, "u", "pw")});
    EXPECT_TRUE(detached.GetConnectServerRecord().isEmpty());
    EXPECT_EQ(m_store.WriteCalls(), 0);
}
