/*
 * Loads the latest login from the user configuration database and writes it back after a login.
 * Construction checks for the enciphered table; if it is absent, the legacy row is read, the table
 * is created and a first row inserted. Names pass through the cipher on their way to and from the
 * table, while passwords go to the secret store under the plain account name. RecordUser is static
 * and leaves the members of existing objects as they were, so a new object or another read is
 * needed to see its result.
 */
#include "tool/kvrrememberedlogin.h"

#include "tool/kvronlinesettings.h"
#include "tool/kvrrc4cipher.h"
#include "tool/kvrsecretstore.h"
#include "tool/kvruserconfigdbtool.h"

#include <QDebug>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace KVR {

// Reading, writing and removing a password share this name; a changed value would no longer find
// the entries already stored.
const char* const KVRRememberedLogin::kSecretService = "OrvantaViewer/login";

namespace {

// The column order matters: ReadLatest reads columns 0 to 3 by position, from the legacy table
// too, and the inserts give their values without column names.
const char* const kCreateStatement = "create table encrypteduserinfo (name varchar(500), password varchar(500), "
                                     "rememberpwd varchar(500), autologin varchar(500), latestuser varchar(500))";

// An empty text bypasses the cipher and stays empty.
QString Encipher(const QString& strText)
{
    return strText.isEmpty() ? QString() : EncryptRC4ToHex(strText, KVROnlineSettings::LoginRowKey());
}

QString Decipher(const QString& strHex)
{
    return DecryptRC4FromHex(strHex, KVROnlineSettings::LoginRowKey());
}

// ReadLatest turns this text back through QVariant, for which "0", "false" and an empty string are
// false and other strings true.
QString Flag(bool bValue)
{
    return bValue ? QStringLiteral("1") : QStringLiteral("0");
}

// The open connection, or an invalid one when the table cannot be read.
bool OpenWithTable(const QString& strTable, QSqlDatabase& db)
{
    db = KVRUserConfigDBTool::OpenDataBase();
    if (!db.isValid() || !db.isOpen())
        return false;
    QSqlQuery probe(db);
    return probe.exec(QStringLiteral("select *  from ") + strTable);
}

} // namespace

// May block: with a remembered password the keychain store can wait for its probe and then for the
// read, up to 5 s each.
KVRRememberedLogin::KVRRememberedLogin()
{
    MigrateLegacyTable();
}

void KVRRememberedLogin::MigrateLegacyTable()
{
    QSqlDatabase db = KVRUserConfigDBTool::OpenDataBase();
    if (!db.isValid() || !db.isOpen())
        return;
    // A successful select is the test for the table's existence. The temporary query is gone
    // before the branch runs, so no open result set remains on the table.
    if (QSqlQuery(db).exec(QStringLiteral("select *  from encrypteduserinfo"))) {
        ReadLatestUser();
        return;
    }
    // Must come before the insert, which copies the members. Without a readable legacy table they
    // keep their defaults, so the first row gets an empty name and both flags "1".
    ReadLegacyLatestUser();

    QSqlQuery create(db);
    if (!create.exec(QString::fromLatin1(kCreateStatement))) {
        qDebug() << "Cannot create the remembered logins table";
        return;
    }
    // The legacy password moves into the secret store; the new row never holds it.
    bool bRemember = m_bRememberPassword;
    // The flag written to the row follows what the store really kept; the members still hold the
    // legacy password for this run.
    if (bRemember && !m_strUserName.isEmpty() && !m_strPassword.isEmpty())
        bRemember = KeepPassword(m_strUserName, m_strPassword);
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral("insert into encrypteduserinfo values (?, ?, ?, ?, ?)"));
    insert.addBindValue(Encipher(m_strUserName));
    insert.addBindValue(QString(""));
    insert.addBindValue(Flag(bRemember));
    insert.addBindValue(Flag(m_bAutoLogin));
    insert.addBindValue(QStringLiteral("1"));
    if (insert.exec())
        KVRUserConfigDBTool::FlushDataBase();
    else
        qDebug() << QStringLiteral("写入默认配置失败");
}

void KVRRememberedLogin::ReadLatestUser()
{
    ReadLatest(QStringLiteral("encrypteduserinfo"), true);
}

void KVRRememberedLogin::ReadLegacyLatestUser()
{
    ReadLatest(QStringLiteral("userinformation"), false);
}

bool KVRRememberedLogin::ReadLatest(const QString& strTable, bool bEnciphered)
{
    QSqlDatabase db;
    if (!OpenWithTable(strTable, db))
        return false;
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT * FROM %1 WHERE latestuser = 1").arg(strTable)))
        return false;
    QString strName;
    QString strPassword;
    // Should several rows be marked latest, the last one returned wins; with no such row the two
    // flags keep their earlier values.
    while (query.next()) {
        strName = query.value(0).toString();
        strPassword = query.value(1).toString();
        m_bRememberPassword = QVariant(query.value(2).toString()).toBool();
        m_bAutoLogin = QVariant(query.value(3).toString()).toBool();
    }
    if (!bEnciphered) {
        m_strUserName = strName;
        m_strPassword = strPassword;
        return true;
    }
    m_strUserName = Decipher(strName);
    // A password column is only ever filled by older versions.
    m_strPassword = Decipher(strPassword);
    // A password found in the row takes precedence. The store is asked only when the row says
    // remembered and the name could be deciphered, since the plain name is the key.
    if (m_strPassword.isEmpty() && m_bRememberPassword && !m_strUserName.isEmpty()) {
        KVRSecretStore* pStore = KVRSecretStore::Instance();
        QString strSecret;
        if (pStore->IsAvailable() && pStore->Read(QString::fromLatin1(kSecretService), m_strUserName, strSecret))
            m_strPassword = strSecret;
    }
    return true;
}

bool KVRRememberedLogin::KeepPassword(const QString& strAccount, const QString& strPassword)
{
    KVRSecretStore* pStore = KVRSecretStore::Instance();
    if (pStore->IsAvailable() && pStore->Write(QString::fromLatin1(kSecretService), strAccount, strPassword))
        return true;
    qDebug() << "The secret store did not keep the password: it is not remembered";
    return false;
}

void KVRRememberedLogin::RecordUser(const QString& strAccount, const QString& strPassword, int nRememberPassword,
                                    int nAutoLogin)
{
    // The row is looked up by its enciphered name, which works because the same name under the
    // same key gives the same text.
    const QString strName = Encipher(strAccount);
    QSqlDatabase db;
    if (!OpenWithTable(QStringLiteral("encrypteduserinfo"), db))
        return;
    // An enciphered password that an older version left in the row must not survive in freed space.
    QSqlQuery(db).exec(QStringLiteral("PRAGMA secure_delete = ON"));
    // Clearing the mark on every row first leaves the row written below as the single latest user.
    if (!QSqlQuery(db).exec(QStringLiteral("UPDATE encrypteduserinfo SET latestuser = '0'"))) {
        qDebug() << QStringLiteral("写入默认配置失败");
        return;
    }
    QSqlQuery names(db);
    if (!names.exec(QStringLiteral("select name from encrypteduserinfo"))) {
        // The marks are already cleared at this point, so that change is flushed although no row
        // can be chosen.
        KVRUserConfigDBTool::FlushDataBase();
        return;
    }
    bool bFound = false;
    while (!bFound && names.next())
        bFound = names.value(0).toString() == strName;
    // The loop stops at a match, possibly with rows still unread; finishing releases the select
    // before the same table is written.
    names.finish();

    // The store is dealt with before the row, so that rememberpwd can record "0" when the password
    // was not kept.
    bool bRemember = nRememberPassword == 1;
    if (bRemember)
        bRemember = KeepPassword(strAccount, strPassword);
    else if (KVRSecretStore::Instance()->IsAvailable())
        KVRSecretStore::Instance()->Remove(QString::fromLatin1(kSecretService), strAccount);

    QSqlQuery write(db);
    if (bFound) {
        write.prepare(QStringLiteral("UPDATE encrypteduserinfo SET password = ?, rememberpwd = ?, autologin = ?, "
                                     "latestuser = ? WHERE name = ?"));
    } else {
        write.prepare(QStringLiteral("insert into encrypteduserinfo values (?, ?, ?, ?, ?)"));
        write.addBindValue(strName);
    }
    // Overwrites a password left by an older row. QString("") is empty but not null; a null string
    // would be bound as NULL.
    write.addBindValue(QString(""));
    write.addBindValue(Flag(bRemember));
    write.addBindValue(Flag(nAutoLogin == 1));
    write.addBindValue(QStringLiteral("1"));
    // Placeholders are filled in order: the name comes first in the insert but last in the update,
    // where it belongs to the WHERE clause.
    if (bFound)
        write.addBindValue(strName);
    if (write.exec())
        KVRUserConfigDBTool::FlushDataBase();
    else
        qDebug() << QStringLiteral("写入默认配置失败");
}

} // namespace KVR
