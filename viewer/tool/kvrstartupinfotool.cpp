/*
 * Gathers facts about the machine, from network adapters to graphics texts, and hands them out as
 * one record or singly. The probing goes through the replaceable sources in KVRSystemSources, held
 * with the cached results in one static Caches object; new sources must therefore empty the
 * caches. GetStartupInfo fills only the network, system, graphics and memory fields and leaves the
 * others at their defaults. The shared state has no lock, so calls must not overlap across
 * threads. File versions are looked up apart from all this and are not cached.
 */
#include "tool/kvrstartupinfotool.h"

#include "kvrversion.h"

#include "ekstring.h"
#include "eksupportglinfo.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkInterface>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTextStream>

#include <sys/sysinfo.h>

#include <memory>

namespace KVR {

namespace {

QList<KVRNetworkAdapter> SystemAdapters()
{
    QList<KVRNetworkAdapter> result;
    for (const QNetworkInterface& nic : QNetworkInterface::allInterfaces()) {
        const auto flags = nic.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) || flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        KVRNetworkAdapter adapter;
        // Types other than these two stay Other, which GetNetworkAdapterInfo passes over.
        if (nic.type() == QNetworkInterface::Ethernet)
            adapter.kind = KVRNetworkAdapter::Wired;
        else if (nic.type() == QNetworkInterface::Wifi)
            adapter.kind = KVRNetworkAdapter::Wireless;
        for (const QNetworkAddressEntry& entry : nic.addressEntries()) {
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol) {
                adapter.ip = entry.ip().toString();
                break;
            }
        }
        if (adapter.ip.isEmpty())
            continue;
        // Colon-separated hex text becomes raw bytes, the form FormatMac expects.
        adapter.mac = QByteArray::fromHex(nic.hardwareAddress().remove(':').toLatin1());
        result.append(adapter);
    }
    return result;
}

quint64 SystemMemoryBytes()
{
    struct sysinfo info = {};
    if (sysinfo(&info) != 0)
        return 0;
    // totalram counts units of mem_unit bytes; widening both first keeps the product from
    // overflowing where they are 32 bits wide.
    return (quint64)info.totalram * (quint64)info.mem_unit;
}

QPair<QString, QString> ProbeGlTexts()
{
    EKC::EKString version;
    EKC::EKString card;
    EKC::EKSupportGLInfo::GetGLVersion(version, card);
    return {QString::fromLocal8Bit(version.Cstr()), QString::fromLocal8Bit(card.Cstr())};
}

struct Caches
{
    KVRSystemSources sources = KVRSystemSources::Defaults();
    std::unique_ptr<KVRStartupInfo> record;
    QString memory;
    // -1 means not counted yet, so that a result of 0 cards is cached as well.
    int videoCards = -1;
    QPair<QString, QString> glTexts;
};

Caches& State()
{
    static Caches caches;
    return caches;
}

} // namespace

KVRSystemSources KVRSystemSources::Defaults()
{
    // Stores the functions without calling them; nothing is probed until a value is asked for.
    KVRSystemSources sources;
    sources.adapters = &SystemAdapters;
    sources.memoryBytes = &SystemMemoryBytes;
    sources.drmFolder = "/sys/class/drm";
    sources.glTexts = &ProbeGlTexts;
    sources.osName = [] { return QSysInfo::prettyProductName(); };
    return sources;
}

void KVRStartupInfoTool::SetSources(const KVRSystemSources& sources)
{
    // Starts from the defaults, not from the sources in use, so replacements of an earlier call do
    // not survive.
    KVRSystemSources merged = KVRSystemSources::Defaults();
    if (sources.adapters)
        merged.adapters = sources.adapters;
    if (sources.memoryBytes)
        merged.memoryBytes = sources.memoryBytes;
    if (!sources.drmFolder.isEmpty())
        merged.drmFolder = sources.drmFolder;
    if (sources.glTexts)
        merged.glTexts = sources.glTexts;
    if (sources.osName)
        merged.osName = sources.osName;
    State().sources = merged;
    ResetCaches();
}

void KVRStartupInfoTool::ResetCaches()
{
    Caches& state = State();
    // Frees the record: pointers handed out by GetStartupInfo are invalid from here on.
    state.record.reset();
    state.memory.clear();
    state.videoCards = -1;
    state.glTexts = {};
}

QString KVRStartupInfoTool::FormatMac(const QByteArray& mac)
{
    QStringList bytes;
    // The bytes 0x00 and 0x1A give " 0" and "1A"; missing bytes count as 0 and those past the
    // sixth are ignored. The unsigned char step keeps 0xFF from turning into FFFFFFFF.
    for (int i = 0; i < 6; ++i)
        bytes << QString::asprintf("%2X", i < mac.size() ? (unsigned)(unsigned char)mac[i] : 0u);
    return bytes.join('-');
}

QString KVRStartupInfoTool::MemoryText(quint64 bytes)
{
    const quint64 gib = quint64(1) << 30;
    // Exactly 16 GiB gives "16GB", one byte more gives "17GB", and the 0 of a failed query gives
    // "0GB".
    return QString::number(bytes / gib + (bytes % gib ? 1 : 0)) + "GB";
}

void KVRStartupInfoTool::GetNetworkAdapterInfo(QString& wirelessIp, QString& wirelessMac, QString& wiredIp,
                                               QString& wiredMac)
{
    for (const KVRNetworkAdapter& adapter : State().sources.adapters()) {
        if (adapter.ip == "0.0.0.0")
            continue;
        if (adapter.kind == KVRNetworkAdapter::Wired) {
            wiredIp = adapter.ip;
            wiredMac = FormatMac(adapter.mac);
        } else if (adapter.kind == KVRNetworkAdapter::Wireless) {
            wirelessIp = adapter.ip;
            wirelessMac = FormatMac(adapter.mac);
        }
    }
}

void KVRStartupInfoTool::GetOperatingSystem(QString& name, QString& bits)
{
    name = State().sources.osName();
    bits = "64位";
    qDebug() << "当前操作系统：" + name + " " + bits;
}

KVRStartupInfo* KVRStartupInfoTool::GetStartupInfo()
{
    Caches& state = State();
    // The record stays owned by the cache; callers share the one object and must not delete it.
    if (state.record)
        return state.record.get();
    state.record.reset(new KVRStartupInfo);
    KVRStartupInfo& record = *state.record;

    QString wirelessIp, wirelessMac, wiredIp, wiredMac;
    GetNetworkAdapterInfo(wirelessIp, wirelessMac, wiredIp, wiredMac);
    // A wired adapter wins over a wireless one, and address and MAC are taken from the same
    // adapter; with neither, both stay empty.
    if (!wiredIp.isEmpty()) {
        record.mac = wiredMac;
        record.ip = wiredIp;
    } else if (!wirelessIp.isEmpty()) {
        record.mac = wirelessMac;
        record.ip = wirelessIp;
    }

    QString name, bits;
    GetOperatingSystem(name, bits);
    record.os = name + " " + bits;

    const QPair<QString, QString> gl = GetOpenGLVersion();
    record.gpuVersion = gl.first;
    record.glVersion = gl.first;
    record.gpuModel = gl.second;

    if (state.memory.isEmpty())
        state.memory = MemoryText(state.sources.memoryBytes());
    record.memory = state.memory;
    record.browser.clear();
    return state.record.get();
}

int GetVideoCardInfo()
{
    Caches& state = State();
    if (state.videoCards >= 0)
        return state.videoCards;
    // card0, card1 …; connector entries such as card0-HDMI-A-1 do not count.
    static const QRegularExpression cardName("^card[0-9]+$");
    const QDir folder(state.sources.drmFolder);
    int count = 0;
    for (const QString& name : folder.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        // Asks for the device entry too, so a matching name alone is not counted; a missing folder
        // lists nothing and gives 0.
        if (cardName.match(name).hasMatch() && QFileInfo::exists(folder.filePath(name) + "/device"))
            ++count;
    }
    state.videoCards = count;
    return count;
}

QPair<QString, QString> GetOpenGLVersion()
{
    Caches& state = State();
    if (state.glTexts.first.isEmpty() || state.glTexts.second.isEmpty())
        state.glTexts = state.sources.glTexts();
    return state.glTexts;
}

QString GetAppFileVersion(const QString& fileName)
{
    return GetFileVersion(QCoreApplication::applicationDirPath() + "/" + fileName);
}

QString GetFileVersion(const QString& filePath)
{
    const QString name = QFileInfo(filePath).fileName();
    // Only the file name is compared, so the built-in version is given whatever the folder and
    // without the file being opened.
    if (name == "OrvantaViewer" || name == "OrvantaViewer.exe")
        return QString::fromLatin1(KVR_FILE_VERSION);
    QFile sidecar(filePath + ".version");
    if (!sidecar.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    // A version line is short; a larger sidecar is not ours.
    const QByteArray line = sidecar.readLine(256);
    return QString::fromUtf8(line).trimmed();
}

} // namespace KVR
