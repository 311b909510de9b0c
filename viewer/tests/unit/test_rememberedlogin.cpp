// The user configuration database opens once per process, so ctest runs each case alone.
#include "tool/kvronlinesettings.h"
#include "tool/kvrrc4cipher.h"
#include "tool/kvrrememberedlogin.h"
#include "tool/kvruserconfigdbtool.h"

#include "kvrmemorysecretstore.h"
#include "tempappdata.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>
#include <gtest/gtest.h>

using namespace KVR;

namespace {

// The name under which the login keeps its passwords in the secret store, with the account as the
// second part of the key. It has to equal the one the login code uses, or the store checks below
// look in the wrong place.
const QString kLogin = "OrvantaViewer/login";

// The same text and key give the same digits each time, so expected rows can be compared as plain
// strings.
QString Hex(const QString& text)
{
    return EncryptRC4ToHex(text, KVROnlineSettings::LoginRowKey());
}

// Values are bound to the question marks in order, so a quote in a value such as pw'1 needs no
// escaping. The returned query stands before its first row; call next() before reading.
QSqlQuery Exec(const QString& statement, const QVariantList& values = QVariantList())
{
    QSqlQuery query(KVRUserConfigDBTool::OpenDataBase());
    query.prepare(statement);
    for (const QVariant& value : values)
        query.addBindValue(value);
    EXPECT_TRUE(query.exec()) << statement.toStdString();
    return query;
}

// Every row of a table, columns joined by "|", in row order.
QStringList Rows(const QString& table)
{
    // Row ids follow the order of insertion here, which lets the tests find a row by its place, as
    // with last() or at(1).
    QSqlQuery query = Exec("select * from " + table + " order by rowid");
    QStringList rows;
    while (query.next()) {
        QStringList columns;
        for (int i = 0; i < query.record().count(); ++i)
            columns << query.value(i).toString();
        rows << columns.join('|');
    }
    return rows;
}

// The columns must stand in the order of the table, since Rows() joins them as "select *" delivers
// them.
QString Row(const QString& name, const QString& password, const char* remember, const char* autoLogin,
            const char* latest)
{
    return QStringList{name, password, remember, autoLogin, latest}.join('|');
}

// The older table holds names and passwords as plain text. The latest user is the second row, so
// code that simply took the first would be caught.
void MakeLegacyTable()
{
    Exec("create table userinformation (name varchar(500), password varchar(500), rememberpwd varchar(500), "
        "autologin varchar(500), latestuser varchar(500))");
    Exec("insert into userinformation values (?, ?, ?, ?, ?)", {"13900000000", "old", "1", "1", "0"});
    Exec("insert into userinformation values (?, ?, ?, ?, ?)", {"13900000001", "pw'1", "1", "0", "1"});
}

// Reads the raw file rather than querying it, because SQLite can leave old text in pages that no
// query shows any more.
QByteArray DataBaseBytes()
{
    QFile file(KVRUserConfigDBTool::GetDataBasePath());
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

} // namespace

TEST(RememberedLogin, FirstStartCreatesTheTableWithAnEmptyLatestRow)
{
    TestSupport::TempAppData appData;
    KVRScopedMemorySecretStore store;
    // Building the object is what creates the table; other tests build one and drop it at once for
    // this effect alone.
    KVRRememberedLogin login;
    EXPECT_TRUE(login.GetUserName().isEmpty());
    EXPECT_TRUE(login.GetPassword().isEmpty());
    EXPECT_TRUE(login.IsRememberPassword());
    EXPECT_TRUE(login.IsAutoLogin());

    QSqlQuery sql = Exec("select sql from sqlite_master where name = 'encrypteduserinfo'");
    ASSERT_TRUE(sql.next());
    // SQLite keeps the statement as written except for its leading keywords, which it writes upper case.
    EXPECT_EQ("CREATE TABLE encrypteduserinfo (name varchar(500), password varchar(500), rememberpwd varchar(500), "
              "autologin varchar(500), latestuser varchar(500))",
              sql.value(0).toString());
    EXPECT_EQ(QStringList{Row("", "", "1", "1", "1")}, Rows("encrypteduserinfo"));
    // There is no password yet, so the store must not be touched.
    EXPECT_EQ(0, store.WriteCalls());

    // A second start reads the table and adds nothing.
    KVRRememberedLogin again;
    EXPECT_EQ(1, Rows("encrypteduserinfo").size());
}

TEST(RememberedLogin, LegacyLastUserMovesItsPasswordIntoTheStoreOrDropsIt)
{
    TestSupport::TempAppData appData;
    MakeLegacyTable();
    // Compared again after each case: taking over the user must leave the old table as it was.
    const QStringList legacy = Rows("userinformation");

    struct Case
    {
        const char* what;
        bool available;
        bool writesFail;
        const char* remember;
        bool stored;
    };
    const Case cases[] = {
        {"store keeps it", true, false, "1", true},
        {"store unavailable", false, false, "0", false},
        {"store writes fail", true, true, "0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without the new table the next login object takes the user from the old one again;
        // otherwise the later cases would just read the row made by the first.
        Exec("drop table if exists encrypteduserinfo");
        KVRScopedMemorySecretStore store;
        store.SetAvailable(c.available);
        store.SetWritesFail(c.writesFail);
        KVRRememberedLogin login;
        EXPECT_EQ("13900000001", login.GetUserName());
        // The login object has the password in all three cases, even where the store could not
        // take it. Only the saved row changes: its remember column falls to 0, so the next start
        // will not expect a password.
        EXPECT_EQ("pw'1", login.GetPassword());
        EXPECT_TRUE(login.IsRememberPassword());
        EXPECT_FALSE(login.IsAutoLogin());
        EXPECT_EQ(QStringList{Row(Hex("13900000001"), "", c.remember, "0", "1")}, Rows("encrypteduserinfo"));
        QString secret;
        EXPECT_EQ(c.stored, store.Read(kLogin, "13900000001", secret));
        if (c.stored)
            EXPECT_EQ("pw'1", secret);
        EXPECT_EQ(legacy, Rows("userinformation"));
    }
}

TEST(RememberedLogin, RecordsOneRowPerAccountAndMovesTheLatestUser)
{
    TestSupport::TempAppData appData;
    KVRScopedMemorySecretStore store;
    { KVRRememberedLogin first; }

    KVRRememberedLogin::RecordUser("13800000000", "a", 1, 1);
    // The second call for the same account updates its row and replaces the stored password,
    // instead of adding a row.
    KVRRememberedLogin::RecordUser("13800000000", "b", 1, 0);
    // The empty row of the first start remains, but its latest mark is cleared, so just one row
    // carries it.
    EXPECT_EQ((QStringList{Row("", "", "1", "1", "0"), Row(Hex("13800000000"), "", "1", "0", "1")}),
              Rows("encrypteduserinfo"));
    {
        KVRRememberedLogin login;
        EXPECT_EQ("13800000000", login.GetUserName());
        EXPECT_EQ("b", login.GetPassword());
        EXPECT_FALSE(login.IsAutoLogin());
    }

    // The quotes would end a text in a statement put together by hand. Recording the name twice
    // takes it through both the insert and the update.
    const QString quoted = "o'brien\"; drop table encrypteduserinfo; --";
    KVRRememberedLogin::RecordUser(quoted, "c", 1, 1);
    KVRRememberedLogin::RecordUser(quoted, "d", 1, 1);
    EXPECT_EQ((QStringList{Row("", "", "1", "1", "0"), Row(Hex("13800000000"), "", "1", "0", "0"),
                           Row(Hex(quoted), "", "1", "1", "1")}),
              Rows("encrypteduserinfo"));
    {
        KVRRememberedLogin login;
        EXPECT_EQ(quoted, login.GetUserName());
        EXPECT_EQ("d", login.GetPassword());
    }

    // Remember off forgets the stored password; the next start has the account only.
    KVRRememberedLogin::RecordUser("13800000000", "e", 0, 1);
    // Only the password of this account goes; that of the other one stays in the store.
    EXPECT_FALSE(store.Contains(kLogin, "13800000000"));
    EXPECT_TRUE(store.Contains(kLogin, quoted));
    KVRRememberedLogin login;
    EXPECT_EQ("13800000000", login.GetUserName());
    EXPECT_TRUE(login.GetPassword().isEmpty());
    EXPECT_FALSE(login.IsRememberPassword());
    // The account keeps its old place in the table, index 1, and gets the latest mark back. Auto
    // login is saved as given, even with remember off.
    EXPECT_EQ(Row(Hex("13800000000"), "", "0", "1", "1"), Rows("encrypteduserinfo").at(1));
}

TEST(RememberedLogin, APasswordTheStoreCannotKeepIsNotRemembered)
{
    TestSupport::TempAppData appData;
    struct Case
    {
        const char* what;
        bool available;
        bool writesFail;
        QString account;
    };
    // The accounts differ because the table lives on through both cases: each adds its own row,
    // which last() then finds.
    const Case cases[] = {
        {"store unavailable", false, false, "13700000001"},
        {"store writes fail", true, true, "13700000002"},
    };
    const QString password = "Secret-Pass-4711";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KVRScopedMemorySecretStore store;
        store.SetAvailable(c.available);
        store.SetWritesFail(c.writesFail);
        { KVRRememberedLogin first; }
        KVRRememberedLogin::RecordUser(c.account, password, 1, 1);

        const QByteArray bytes = DataBaseBytes();
        // Looked for both as plain text and in the enciphered form that older rows hold.
        EXPECT_FALSE(bytes.contains(password.toUtf8()));
        EXPECT_FALSE(bytes.contains(Hex(password).toLatin1()));
        // Remember was asked for with 1 but is saved as 0, since no password could be kept; auto
        // login stays 1.
        EXPECT_EQ(Row(Hex(c.account), "", "0", "1", "1"), Rows("encrypteduserinfo").last());
        KVRRememberedLogin login;
        EXPECT_EQ(c.account, login.GetUserName());
        EXPECT_TRUE(login.GetPassword().isEmpty());
        EXPECT_EQ(0, store.Count(kLogin));
    }
}

TEST(RememberedLogin, AnEncipheredPasswordOfAnOlderRowIsReadThenMovedToTheStore)
{
    TestSupport::TempAppData appData;
    KVRScopedMemorySecretStore store;
    { KVRRememberedLogin first; }
    // Clears the mark of the first row, so that the row inserted next is the only latest one.
    Exec("UPDATE encrypteduserinfo SET latestuser = '0'");
    Exec("insert into encrypteduserinfo values (?, ?, ?, ?, ?)", {Hex("13600000000"), Hex("legacy-pw"), "1", "1", "1"});

    {
        KVRRememberedLogin login;
        EXPECT_EQ("13600000000", login.GetUserName());
        // The store is still empty, so this password can only come from the enciphered column.
        EXPECT_EQ("legacy-pw", login.GetPassword());
    }
    // Recording the user again puts the password into the store and empties its column.
    KVRRememberedLogin::RecordUser("13600000000", "legacy-pw", 1, 1);
    EXPECT_EQ(Row(Hex("13600000000"), "", "1", "1", "1"), Rows("encrypteduserinfo").last());
    QString secret;
    ASSERT_TRUE(store.Read(kLogin, "13600000000", secret));
    EXPECT_EQ("legacy-pw", secret);
    // An emptied column alone would not prove this, as the old digits could still lie in the file.
    EXPECT_FALSE(DataBaseBytes().contains(Hex("legacy-pw").toLatin1()));
}
