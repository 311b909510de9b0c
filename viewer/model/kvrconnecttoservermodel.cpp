/*
 * Keeps a list of data servers in one SQLite table and their passwords in a secret store,
 * converting between rows and JSON objects. InitConnectServerRecord creates the table that reading
 * and writing need; both stop with a log message when it is missing. Rows are inserted through
 * InsertRecord, where ProtectPassword puts the password into the store and leaves only a marker or
 * an empty text for the column; reading goes back through UnprotectPassword. Both directions
 * rebuild the store key from address, port and user, so these three values tie a row to its
 * password.
 */
#include "model/kvrconnecttoservermodel.h"

#include "tool/kvronlinesettings.h"
#include "tool/kvrsecretstore.h"
#include "tool/kvruserconfigdbtool.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QVariant>

namespace KVR {

namespace {

// The values are positional, so InsertRecord must bind them in the column order of the create
// statement: address, port, user, password.
const char* const kInsert = "insert into connectserverrecord values (?, ?, ? ,?)";
constexpr int kDefaultPort = 1500;

// Looks at the keys only, not at their values: a record with an empty password or a port given as
// text is still complete.
bool IsCompleteRecord(const QJsonValue& value)
{
    if (!value.isObject())
        return false;
    const QJsonObject record = value.toObject();
    for (const char* key : {"serveraddress", "port", "username", "password"})
        if (!record.contains(QLatin1String(key)))
            return false;
    return true;
}

// Text that is no number reads as port 0.
int PortOf(const QJsonValue& value)
{
    // Through QVariant both the JSON number 1500 and the text "1500" give 1500; QJsonValue::toInt
    // would give 0 for the text.
    return value.toVariant().toInt();
}

// The column text for a password; the password itself goes into the store when there is one.
QString ProtectPassword(const QString& strKey, const QString& strPassword, QStringList& storedKeys)
{
    if (strPassword.isEmpty())
        return QString();
    KVRSecretStore* pStore = KVRSecretStore::Instance();
    // Without a store the column stays empty instead of receiving the password, so the row
    // survives but no clear text reaches the table.
    if (!pStore->IsAvailable()) {
        qDebug() << "系统密钥环不可用，数据服务器密码未保存";
        return QString();
    }
    if (!pStore->Write(KVRConnectToServerModel::SecretService(), strKey, strPassword)) {
        qDebug() << "数据服务器密码写入系统密钥环失败，未保存";
        return QString();
    }
    // Added only after a successful write: the keys in this list are the ones the cleanup in
    // WriteConnectServerInfo must leave alone.
    storedKeys << strKey;
    return KVRConnectToServerModel::ProtectedMarker();
}

// An unavailable store or a failed read gives an empty password, so the caller still gets the
// server's other fields.
QString UnprotectPassword(const QString& strKey, const QString& strColumn)
{
    // An empty column is not the marker either, so it comes back as an empty password without
    // asking the store.
    if (strColumn != KVRConnectToServerModel::ProtectedMarker())
        return strColumn;
    KVRSecretStore* pStore = KVRSecretStore::Instance();
    QString strPassword;
    if (!pStore->IsAvailable() || !pStore->Read(KVRConnectToServerModel::SecretService(), strKey, strPassword))
        return QString();
    return strPassword;
}

} // namespace

KVRConnectToServerModel::KVRConnectToServerModel(QObject* parent)
    : QObject(parent)
    , m_db(KVRUserConfigDBTool::OpenDataBase())
{
}

KVRConnectToServerModel::KVRConnectToServerModel(const QSqlDatabase& db, QObject* parent)
    : QObject(parent)
    , m_db(db)
{
}

// Rows already written carry this exact text. With another value here, their marker would be read
// back as if it were the password.
QString KVRConnectToServerModel::ProtectedMarker()
{
    return QStringLiteral("kvr-keyring:v1");
}

// Entries are looked up under the name they were written with, so a change here would cut marked
// rows off from their passwords.
QString KVRConnectToServerModel::SecretService()
{
    return QStringLiteral("OrvantaViewer/dataserver");
}

QString KVRConnectToServerModel::SecretKey(const QString& strAddress, int nPort, const QString& strUser)
{
    // JSON quoting keeps the parts apart whatever characters they hold: address "a", port 1500 and
    // user "b,c" give ["a",1500,"b,c"]. Two rows that agree in all three share one key.
    const QJsonArray key{strAddress, nPort, strUser};
    return QString::fromUtf8(QJsonDocument(key).toJson(QJsonDocument::Compact));
}

// Asks SQLite's catalogue, so that a missing table can be told from a failing query: the count is
// 0 for Missing and 1 for Present.
KVRConnectToServerModel::TableState KVRConnectToServerModel::CheckTable()
{
    QSqlQuery query(m_db);
    if (!query.prepare("select count(*) from sqlite_master where type='table' and name='connectserverrecord'")
        || !query.exec())
        return TableState::QueryFailed;
    if (!query.next())
        return TableState::NoAnswer;
    return query.value(0).toInt() > 0 ? TableState::Present : TableState::Missing;
}

bool KVRConnectToServerModel::InsertRecord(const QString& strAddress, int nPort, const QString& strUser,
                                           const QString& strPassword, QStringList& storedKeys)
{
    QSqlQuery insert(m_db);
    if (!insert.prepare(kInsert))
        return false;
    insert.addBindValue(strAddress);
    insert.addBindValue(nPort);
    insert.addBindValue(strUser);
    // Binding already writes the password into the store, so the entry exists before the row that
    // refers to it.
    insert.addBindValue(ProtectPassword(SecretKey(strAddress, nPort, strUser), strPassword, storedKeys));
    return insert.exec();
}

// Rebuilds the keys from the rows, as the table does not hold them. A failed query gives an empty
// list, and the cleanup then removes nothing.
QStringList KVRConnectToServerModel::StoredKeys()
{
    QStringList keys;
    QSqlQuery query(m_db);
    if (!query.prepare("select serveraddress, port, username, password from connectserverrecord") || !query.exec())
        return keys;
    while (query.next())
        if (query.value(3).toString() == ProtectedMarker())
            keys << SecretKey(query.value(0).toString(), query.value(1).toInt(), query.value(2).toString());
    return keys;
}

void KVRConnectToServerModel::InitConnectServerRecord()
{
    if (!m_db.isValid())
        return;
    const TableState state = CheckTable();
    if (state == TableState::QueryFailed || state == TableState::NoAnswer) {
        qDebug() << "connectserverrecord 查询语句错误";
        return;
    }
    // An existing table is left alone even when it has no rows, so a list the user has emptied
    // does not get the configured server back.
    if (state == TableState::Present)
        return;
    QSqlQuery create(m_db);
    if (!create.prepare("create table connectserverrecord (serveraddress varchar(100), port int,username "
                        "varchar(500),password varchar(500))")
        || !create.exec()) {
        qDebug() << "创建默认服务器连接信息失败";
        return;
    }
    // No server is built in: without a configured host the list starts empty.
    const QString strHost = KVROnlineSettings::DataServerHost();
    if (strHost.isEmpty())
        return;
    QStringList storedKeys;
    if (InsertRecord(strHost, kDefaultPort, KVROnlineSettings::DataServerUser(),
                     KVROnlineSettings::DataServerPassword(), storedKeys))
        KVRUserConfigDBTool::FlushDataBase();
    else
        qDebug() << "写入默认服务器连接信息失败";
}

QJsonArray KVRConnectToServerModel::GetConnectServerRecord()
{
    QJsonArray records;
    if (!m_db.isValid())
        return records;
    const TableState state = CheckTable();
    if (state == TableState::QueryFailed || state == TableState::NoAnswer) {
        qDebug() << "connectserverrecord查询语句错误！";
        return records;
    }
    if (state == TableState::Missing) {
        qDebug() << "数据库中无记录";
        return records;
    }
    QSqlQuery query(m_db);
    if (!query.prepare("select *  from connectserverrecord") || !query.exec())
        return records;
    // Columns are read by position, in the order of the create statement.
    while (query.next()) {
        const QString strAddress = query.value(0).toString();
        const int nPort = query.value(1).toInt();
        const QString strUser = query.value(2).toString();
        QJsonObject record;
        record.insert("serveraddress", strAddress);
        record.insert("port", nPort);
        record.insert("username", strUser);
        record.insert("password", UnprotectPassword(SecretKey(strAddress, nPort, strUser), query.value(3).toString()));
        records.append(record);
    }
    return records;
}

void KVRConnectToServerModel::WriteConnectServerInfo(const QJsonArray& records)
{
    if (!m_db.isValid())
        return;
    const TableState state = CheckTable();
    if (state == TableState::QueryFailed) {
        qDebug() << "connectserverrecord查询语句错误！";
        KVRUserConfigDBTool::FlushDataBase();
        return;
    }
    if (state == TableState::NoAnswer) {
        KVRUserConfigDBTool::FlushDataBase();
        return;
    }
    if (state == TableState::Missing) {
        qDebug() << "OrvantaViewer配置信息丢失！";
        return;
    }
    // Must be read before the delete, because afterwards nothing tells which store entries
    // belonged to the old rows.
    const QStringList oldKeys = StoredKeys();
    // Passwords leaving their rows must not stay readable in the file's freed pages.
    QSqlQuery secureDelete(m_db);
    // The setting applies to the connection and has to be on before the delete runs; if it fails,
    // the records are still replaced.
    if (!secureDelete.prepare("PRAGMA secure_delete = ON") || !secureDelete.exec())
        qDebug() << "connectserverrecord secure_delete 设置失败";
    QSqlQuery remove(m_db);
    if (!remove.prepare("delete from connectserverrecord") || !remove.exec()) {
        qDebug() << "OrvantaViewer修改配置信息失败！";
        KVRUserConfigDBTool::FlushDataBase();
        return;
    }
    QStringList storedKeys;
    for (const QJsonValue& value : records) {
        if (!IsCompleteRecord(value))
            continue;
        const QJsonObject record = value.toObject();
        if (!InsertRecord(record.value("serveraddress").toString(), PortOf(record.value("port")),
                          record.value("username").toString(), record.value("password").toString(), storedKeys)) {
            qDebug() << "更新默认服务器连接信息失败！";
            return;
        }
    }
    // Entries of rows that are gone, or whose password is no longer kept, leave the store too.
    KVRSecretStore* pStore = KVRSecretStore::Instance();
    // Runs after the inserts, when storedKeys is complete. With old keys A and B and only A stored
    // again, B is removed.
    for (const QString& strKey : oldKeys)
        if (!storedKeys.contains(strKey) && pStore->IsAvailable())
            pStore->Remove(SecretService(), strKey);
    KVRUserConfigDBTool::FlushDataBase();
}

} // namespace KVR
