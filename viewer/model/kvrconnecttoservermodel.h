#pragma once

#include <QJsonArray>
#include <QObject>
#include <QSqlDatabase>
#include <QString>

namespace KVR {

// The user's engine data servers: rows (serveraddress, port, username, password) of the table
// "connectserverrecord" in the user configuration database, read and replaced as a JSON array of
// objects with those four keys. A password column holding exactly "kvr-keyring:v1" means the
// password is in the secret store under the service "OrvantaViewer/dataserver" and the key
// ["<address>",<port>,"<user>"] (compact JSON); any other text is a password kept in clear by an
// earlier copy, read as it is and moved into the store at the next write. Failures are logged,
// never reported: a failed read gives an empty array.
class KVRConnectToServerModel : public QObject
{
    Q_OBJECT

public:
    explicit KVRConnectToServerModel(QObject* parent = nullptr);
    // A model on a given connection instead of the process-wide one.
    explicit KVRConnectToServerModel(const QSqlDatabase& db, QObject* parent = nullptr);

    // Creates the table when it is missing, with one row for the configured data server (none
    // when no host is configured).
    void InitConnectServerRecord();
    QJsonArray GetConnectServerRecord();
    // Replaces every row by the array's complete records, in order.
    void WriteConnectServerInfo(const QJsonArray& records);

    static QString ProtectedMarker();
    static QString SecretService();
    static QString SecretKey(const QString& strAddress, int nPort, const QString& strUser);

private:
    enum class TableState { QueryFailed, NoAnswer, Missing, Present };

    TableState CheckTable();
    bool InsertRecord(const QString& strAddress, int nPort, const QString& strUser, const QString& strPassword,
                      QStringList& storedKeys);
    // Store keys of the rows whose password is in the store now.
    QStringList StoredKeys();

    QSqlDatabase m_db;
};

} // namespace KVR
