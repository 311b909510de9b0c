// Machine facts for the start-up record from injected sources: adapters, memory, cards, versions.
#include "tool/kvrstartupinfotool.h"

#include "kvrversion.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

using namespace KVR;

namespace {

// Lets the case tables list their adapters inline.
KVRNetworkAdapter Adapter(int kind, const QString& ip, const QByteArray& mac)
{
    KVRNetworkAdapter adapter;
    adapter.kind = kind;
    adapter.ip = ip;
    adapter.mac = mac;
    return adapter;
}

// The first two bytes lie below 0x10, which is what exercises the padding of single hex digits.
const QByteArray kMacA = QByteArray::fromHex("000A1B2C3D4E");
const QByteArray kMacB = QByteArray::fromHex("F0E1D2C3B4A5");
const QByteArray kMacC = QByteArray::fromHex("112233445566");

// Fixed sources for every case; each case swaps the parts it looks at.
class SystemInformation : public testing::Test
{
protected:
    // Starts each case without adapters; a case that needs some calls Use again.
    void SetUp() override { Use({}); }
    // Default-constructed sources go back in, so the fakes do not outlive the folder they name.
    void TearDown() override { KVRStartupInfoTool::SetSources(KVRSystemSources()); }

    // The lambdas capture by value because the tool keeps them after this call returns. Cases that
    // call this in a loop expect new facts each time, so installing sources must also drop the
    // record built before. The default memory is 8 GiB.
    void Use(const QList<KVRNetworkAdapter>& adapters, quint64 memory = quint64(8) << 30)
    {
        KVRSystemSources sources;
        sources.adapters = [adapters] { return adapters; };
        sources.memoryBytes = [memory] { return memory; };
        sources.drmFolder = m_drm.path();
        sources.glTexts = [] { return QPair<QString, QString>("4.5", "llvmpipe (LLVM 15.0.6, 256 bits)"); };
        sources.osName = [] { return QString("Debian GNU/Linux 12 (bookworm)"); };
        KVRStartupInfoTool::SetSources(sources);
    }

    // Fresh and empty for each case and deleted with the fixture; card entries exist only where a
    // case creates them.
    QTemporaryDir m_drm;
};

TEST_F(SystemInformation, MacBytesArePaddedWithSpacesNotZeros)
{
    // Each byte takes two characters: 0x00 becomes a space and 0, 0x0A a space and A, while 0x1B
    // stays 1B.
    EXPECT_EQ(KVRStartupInfoTool::FormatMac(kMacA), " 0- A-1B-2C-3D-4E");
    EXPECT_EQ(KVRStartupInfoTool::FormatMac(kMacB), "F0-E1-D2-C3-B4-A5");
}

TEST_F(SystemInformation, TheRecordTakesTheWiredPairFirstThenTheWirelessOne)
{
    struct Case
    {
        const char* name;
        QList<KVRNetworkAdapter> adapters;
        QString mac;
        QString ip;
    };
    const Case cases[] = {
        {"none", {}, "", ""},
        {"wireless only", {Adapter(KVRNetworkAdapter::Wireless, "192.168.1.5", kMacB)}, "F0-E1-D2-C3-B4-A5",
         "192.168.1.5"},
        {"wired beats wireless",
         {Adapter(KVRNetworkAdapter::Wired, "10.0.0.2", kMacA), Adapter(KVRNetworkAdapter::Wireless, "192.168.1.5", kMacB)},
         " 0- A-1B-2C-3D-4E", "10.0.0.2"},
        {"unset address skipped",
         {Adapter(KVRNetworkAdapter::Wired, "0.0.0.0", kMacA), Adapter(KVRNetworkAdapter::Wireless, "192.168.1.5", kMacB)},
         "F0-E1-D2-C3-B4-A5", "192.168.1.5"},
        {"later wired wins",
         {Adapter(KVRNetworkAdapter::Wired, "10.0.0.2", kMacA), Adapter(KVRNetworkAdapter::Wired, "10.0.0.3", kMacC)},
         "11-22-33-44-55-66", "10.0.0.3"},
        {"other kinds ignored", {Adapter(KVRNetworkAdapter::Other, "172.17.0.1", kMacC)}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Use(c.adapters);
        const KVRStartupInfo* record = KVRStartupInfoTool::GetStartupInfo();
        EXPECT_EQ(record->mac, c.mac);
        EXPECT_EQ(record->ip, c.ip);
    }
}

TEST_F(SystemInformation, AdapterOutputsOfAMissingKindStayAsTheCallerSetThem)
{
    Use({Adapter(KVRNetworkAdapter::Wired, "10.0.0.2", kMacA)});
    // The wireless outputs start with a marker because no such adapter is listed; an
    // implementation that cleared its outputs first would fail here.
    QString wirelessIp = "keep", wirelessMac = "keep", wiredIp, wiredMac;
    KVRStartupInfoTool::GetNetworkAdapterInfo(wirelessIp, wirelessMac, wiredIp, wiredMac);
    EXPECT_EQ(wirelessIp, "keep");
    EXPECT_EQ(wirelessMac, "keep");
    EXPECT_EQ(wiredIp, "10.0.0.2");
}

TEST_F(SystemInformation, MemoryIsWholeGibibytesRoundedUp)
{
    const quint64 gib = quint64(1) << 30;
    struct Case
    {
        quint64 bytes;
        const char* text;
    };
    // The first row multiplies before it divides, which gives just under 15.9 GiB in whole bytes
    // and rounds up to 16. One byte above 16 GiB already makes 17GB, a single byte makes 1GB, and
    // zero stays 0GB.
    const Case cases[] = {
        {gib * 159 / 10, "16GB"}, {gib * 16, "16GB"}, {gib * 16 + 1, "17GB"}, {1, "1GB"}, {0, "0GB"},
        {gib * 1024 * 3, "3072GB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Use({}, c.bytes);
        EXPECT_EQ(KVRStartupInfoTool::GetStartupInfo()->memory, c.text);
    }
}

TEST_F(SystemInformation, TheRecordIsBuiltOnceAndKeepsWhatCallersFilledIn)
{
    KVRStartupInfo* first = KVRStartupInfoTool::GetStartupInfo();
    // The injected name gets a space and the word-size suffix appended.
    EXPECT_EQ(first->os, "Debian GNU/Linux 12 (bookworm) 64位");
    // Both version fields take the first text of the glTexts pair and the model takes the second.
    // Browser, card number and product type are left empty or zero for callers to fill.
    EXPECT_EQ(first->gpuVersion, "4.5");
    EXPECT_EQ(first->glVersion, "4.5");
    EXPECT_EQ(first->gpuModel, "llvmpipe (LLVM 15.0.6, 256 bits)");
    EXPECT_EQ(first->browser, "");
    EXPECT_EQ(first->gpuNumber, 0);
    EXPECT_EQ(first->productType, 0);
    first->userId = "someone";
    first->gpuNumber = 2;
    KVRStartupInfo* second = KVRStartupInfoTool::GetStartupInfo();
    // The same address means that callers write into the shared record itself, so a rebuild would
    // lose userId and gpuNumber.
    EXPECT_EQ(second, first);
    EXPECT_EQ(second->userId, "someone");
    EXPECT_EQ(second->gpuNumber, 2);
}

TEST_F(SystemInformation, OpenGlTextsAreAskedAgainOnlyWhileOneIsEmpty)
{
    int calls = 0;
    QPair<QString, QString> answer("", "");
    KVRSystemSources sources;
    // Captures by reference so that the answer can change between calls. The locals end with the
    // test body, and TearDown then replaces this source.
    sources.glTexts = [&] {
        ++calls;
        return answer;
    };
    KVRStartupInfoTool::SetSources(sources);
    GetOpenGLVersion();
    GetOpenGLVersion();
    // A pair of empty texts is not kept, so both calls reached the source.
    EXPECT_EQ(calls, 2);
    answer = {"3.3", "card"};
    EXPECT_EQ(GetOpenGLVersion(), answer);
    EXPECT_EQ(GetOpenGLVersion(), answer);
    // The third call received two filled texts and kept them, so the fourth was answered without
    // the source.
    EXPECT_EQ(calls, 3);
}

TEST_F(SystemInformation, GraphicsCardsAreCardEntriesWithADevice)
{
    const QDir drm(m_drm.path());
    // The connector name, cardX and renderD128 must be refused by their names, since each of them
    // gets a device link below.
    for (const char* name : {"card0", "card1", "card0-HDMI-A-1", "card2", "cardX", "renderD128"})
        ASSERT_TRUE(drm.mkdir(name));
    // Real card entries link to their device; card2 has none.
    for (const char* name : {"card0", "card1", "card0-HDMI-A-1", "cardX", "renderD128"})
        ASSERT_EQ(symlink(m_drm.path().toUtf8().constData(), drm.filePath(QString(name) + "/device").toUtf8().constData()),
                  0);
    // Of the three well-named entries card2 drops out, which leaves 2.
    EXPECT_EQ(GetVideoCardInfo(), 2);
    // Cached: a new card appearing later is not counted.
    ASSERT_TRUE(drm.mkdir("card3"));
    // The link points at the temporary folder, a target that exists, so a check that follows the
    // link succeeds too.
    ASSERT_EQ(symlink(m_drm.path().toUtf8().constData(), drm.filePath("card3/device").toUtf8().constData()), 0);
    EXPECT_EQ(GetVideoCardInfo(), 2);
    // Drops the cached count but keeps the sources, so the next call scans the same folder and
    // finds card0, card1 and card3.
    KVRStartupInfoTool::ResetCaches();
    EXPECT_EQ(GetVideoCardInfo(), 3);
}

TEST_F(SystemInformation, NoDrmFolderMeansNoCards)
{
    KVRSystemSources sources;
    // A missing path below a private folder keeps the machine's own cards out of the result.
    sources.drmFolder = m_drm.path() + "/missing";
    KVRStartupInfoTool::SetSources(sources);
    EXPECT_EQ(GetVideoCardInfo(), 0);
}

TEST_F(SystemInformation, TheProgramsVersionIsTheProjectVersionPaddedToFourNumbers)
{
    QString padded = KVR_PROJECT_VERSION;
    // A version such as 1.2 has one dot, so two rounds turn it into 1.2.0.0.
    while (padded.count('.') < 3)
        padded += ".0";
    ASSERT_EQ(padded.split('.').size(), 4);
    // The program is recognised by file name, with or without .exe and whatever folder is given.
    EXPECT_EQ(GetAppFileVersion("OrvantaViewer.exe"), padded);
    EXPECT_EQ(GetAppFileVersion("OrvantaViewer"), padded);
    EXPECT_EQ(GetFileVersion("/elsewhere/OrvantaViewer"), padded);
}

TEST_F(SystemInformation, OtherFilesReadTheirVersionSidecar)
{
    QTemporaryDir dir;
    const QString withSidecar = dir.filePath("update.exe");
    const QString without = dir.filePath("plain.bin");
    // The unnamed QFile closes at the end of the statement and leaves an empty file, so a version
    // can only come from the sidecar.
    QFile(withSidecar).open(QIODevice::WriteOnly);
    QFile(without).open(QIODevice::WriteOnly);
    QFile sidecar(withSidecar + ".version");
    ASSERT_TRUE(sidecar.open(QIODevice::WriteOnly));
    // The CR LF and the second line check that only the first line counts and that its line ending
    // is cut off.
    sidecar.write("2.4.0.17\r\nsecond line\n");
    // Closing flushes the buffered text, so the reader finds it in the file.
    sidecar.close();
    EXPECT_EQ(GetFileVersion(withSidecar), "2.4.0.17");
    EXPECT_EQ(GetFileVersion(without), "");
    EXPECT_EQ(GetFileVersion(dir.filePath("missing.exe")), "");
    EXPECT_TRUE(GetAppFileVersion("no-such-file.exe").isEmpty());
}

} // namespace
