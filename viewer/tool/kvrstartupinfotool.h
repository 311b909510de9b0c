#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>

namespace KVR {

// The process-wide start-up record: the machine, the program and the user of this run.
struct KVRStartupInfo
{
    QString userId;
    QString userName;
    QString mac;
    QString ip;
    QString loginTimeStamp;
    QString glVersion;
    QString os;
    QString gpuVersion;
    QString gpuModel;
    int gpuNumber = 0;
    QString engineVersion;
    QString softVersion;
    int productType = 0;
    QString browser;
    QString memory;
};

// One network adapter that is up: its kind, first IPv4 address and hardware address.
struct KVRNetworkAdapter
{
    enum Kind { Other = 0, Wired = 6, Wireless = 71 };
    int kind = Other;
    QString ip;
    QByteArray mac;
};

// Where the system facts come from. Every member has a working default; tests replace them.
struct KVRSystemSources
{
    // Adapters that are up and not loopback, in the system's order.
    std::function<QList<KVRNetworkAdapter>()> adapters;
    // Total physical memory in bytes.
    std::function<quint64()> memoryBytes;
    // The folder listing the graphics cards.
    QString drmFolder;
    // OpenGL version text and graphics-card type text.
    std::function<QPair<QString, QString>()> glTexts;
    // The operating system's product name.
    std::function<QString()> osName;

    static KVRSystemSources Defaults();
};

// Describes the machine for the start-up record, the usage records and the about box. Results
// are computed once per process and cached.
class KVRStartupInfoTool
{
public:
    // The one record, built on the first call.
    static KVRStartupInfo* GetStartupInfo();
    // The last wired and wireless adapters with an address other than "0.0.0.0"; outputs of a
    // kind without adapter are left unchanged.
    static void GetNetworkAdapterInfo(QString& wirelessIp, QString& wirelessMac, QString& wiredIp, QString& wiredMac);
    static void GetOperatingSystem(QString& name, QString& bits);
    // Six bytes as "%2X" (space padded) joined by "-".
    static QString FormatMac(const QByteArray& mac);
    // Physical memory as whole GiB rounded up followed by "GB".
    static QString MemoryText(quint64 bytes);

    // For tests: replaces the sources (members left empty keep their default) and empties
    // every cache (record, memory, adapter count, OpenGL texts).
    static void SetSources(const KVRSystemSources& sources);
    static void ResetCaches();
};

// Number of graphics cards (cached).
int GetVideoCardInfo();
// OpenGL version text and graphics-card type text, asked again while either is empty.
QPair<QString, QString> GetOpenGLVersion();
// The version of a file in the program's folder.
QString GetAppFileVersion(const QString& fileName);
// "a.b.c.d" for the program itself; for other files the first line of "<file>.version", else
// empty.
QString GetFileVersion(const QString& filePath);

} // namespace KVR
