#pragma once

#include "tool/kvrwebtool.h"

#include <QByteArray>
#include <QList>
#include <QString>

class QJsonObject;

namespace KVR {

// One entry of a web address list: its key, the page address and a code carried along.
struct KVRWebUrlItem
{
    QString Name;
    QString URL;
    QString Code;
};

// A ribbon button published by the configuration server; LoginInfoType says how its address is
// completed (0 unchanged, 1 with the login token, 2 with the enciphered account).
struct KVRCustomButtonItem
{
    QString Name;
    QString Group;
    QString Tab;
    QString Icon;
    QString URL;
    QString Tip;
    QString StatisticCode;
    int LoginInfoType = 1;
};

// Reads the remote configuration files: the viewer's switches, the address, help, net-disk and
// button lists, the cached ribbon icons and the advertisement time. Every fetch waits on the GUI
// thread; a failure leaves the caller's values as they were.
class KVROptionsConfigTool : public KVRWebTool
{
    Q_OBJECT

public:
    explicit KVROptionsConfigTool(QObject* parent = nullptr);

    // Emits the signals the switches file asks for; a file the server cannot give switches data
    // download off.
    void RequestOptionsConfig();
    // Append the file's entries; the lists are never cleared.
    void GetWebUrlConfig(QList<KVRWebUrlItem>& list);
    void GetHelpUrlConfig(QList<KVRWebUrlItem>& list);
    void GetBaiduNetdiskConfig(QList<KVRWebUrlItem>& list);
    void GetCustomButtonConfig(QList<KVRCustomButtonItem>& list);
    // Time of the last change of the advertisement panel, local time "yyyy-MM-dd hh:mm:ss".
    void GetAdvertisementUpdateTime(int& code, QString& time);
    // The icon at the address as a file of the icon cache, fetched once. The path is empty when
    // the address names no file that may be stored there.
    void GetIconData(const QString& strUrl, QString& strLocalPath);

    // Parsers of the list files; a body of another shape appends nothing.
    static void ParseWebUrlList(const QByteArray& body, QList<KVRWebUrlItem>& list);
    static void ParseCustomButtonList(const QByteArray& body, QList<KVRCustomButtonItem>& list);

signals:
    void SignalDataDownloadConfig();
    void SignalConnectToServerConfig();

private:
    // The finished reply of a GET, or null when none came in time.
    QNetworkReply* Fetch(const QString& strUrl);
    void GetUrlList(const QString& strFile, QList<KVRWebUrlItem>& list);
    static bool ReadObject(const QByteArray& body, QJsonObject& object);
};

// The help page of a tool; the help list is fetched once per run (again after a failed fetch).
// An unknown module leaves the address as it was.
void GetModuleHelpUrl(const QString& strModule, QString& strUrl);

} // namespace KVR
