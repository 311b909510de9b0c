#pragma once

#include "tool/kvrwebtool.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace KVR {

struct KVRUpdateInfo;

// Reads the update server's version files, compares them with the running viewer and the local
// updater, replaces the updater by a newer signed one and starts it. Every read waits on the GUI
// thread.
//
// The updater is the program at the configured updater path; its version is the first line of
// "<updater path>.version". A downloaded updater replaces the old one only when the Ed25519
// signature at "<updater address>.sig" (64 bytes, raw or as Base64 text) checks against the
// public key built in (ORV_UPDATER_PUBKEY); without a key no updater is ever replaced.
class KVRUpdateTool : public KVRWebTool
{
    Q_OBJECT

public:
    KVRUpdateTool();

    // Fills fields 0-8 from the viewer version file; always false.
    bool GetUpdateInfo(KVRUpdateInfo& info);
    // Fills fields 0-7; when the server's viewer is newer also 8 and 9, and true.
    bool HasNewVersion(KVRUpdateInfo& info);
    // The update log; left as it was on failure.
    void GetUpdateLog(QString& strLog);
    // True when the local updater has no version or the server's is newer; sets the address
    // DownloadUpdateExe uses.
    bool HasUpdateEXENewVersion();
    // Downloads, verifies and puts the updater in place; the old one stays on every failure.
    bool DownloadUpdateExe();
    // Starts the updater with the package at path below the server address. Modes 0 and 2 end
    // the viewer through the exit hook once the updater runs; when it does not start the user is
    // sent to the download page.
    void StartUpdateExe(const QString& strPath, const QString& strMode, bool bFlag);
    // True on time-out.
    bool WaitForReply(int msec);

    // What ends the viewer after the updater started; an empty function restores the default,
    // which leaves at once without close handling.
    static void SetExitHook(std::function<void(int)> hook);
    // Replaces the built-in public key (32 raw bytes; empty: none).
    static void SetUpdaterPublicKeyForTest(const QByteArray& key);

    // Parsers of the version files.
    static void ParseViewerVersionInfo(const QByteArray& body, KVRUpdateInfo& info);
    // Version and path of the updater; reading stops once both are found.
    static void ParseUpdaterVersionInfo(const QByteArray& body, QString& strVersion, QString& strPath);

private:
    // The reply of a GET below the update server, or null (logging strTimeOutLog on a time-out).
    QNetworkReply* Read(const QString& strUrl, const QString& strTimeOutLog);
    bool ReadViewerVersionInfo(KVRUpdateInfo& info);
    bool Download(const QString& strUrl, QByteArray& body);
    static QString LocalUpdaterVersion();

    QString m_strUpdateExeUrl;
    QString m_strUpdateExeVersion;
    QString m_strSoftVersion;
};

} // namespace KVR
