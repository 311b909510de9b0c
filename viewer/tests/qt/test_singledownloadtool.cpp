// One file downloaded into one local file: only a successful answer's bytes reach it.
#include "tool/kvrsingledownloadtool.h"

#include "dialogprobe.h"
#include "loopbackhttpserver.h"
#include "testfiles.h"

#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using KVR::KVRSingleDownloadTool;
using KVR::SignalDownLoadParam;
using TestSupport::HttpRouteOptions;

namespace {

// Downloads from a loopback server into a temporary directory and compares the local file with the
// served bytes. The fixture sets up routes that answer in pieces, break off, ignore the range
// request or fail. Its Run helper starts a tool and waits for one closing signal, finished or
// error. The tests cover fresh and resumed downloads, failures and a stopped transfer, and the
// last one checks the progress texts without a network.
const int kPiece = 64 * 1024;

// Builds 196608 bytes that depend on their position, so a piece put in its neighbour's place shows
// up. Byte 0 is 0x00, while byte 65536, the start of the second piece, is 0x80.
QByteArray Served()
{
    QByteArray bytes(3 * kPiece, Qt::Uninitialized);
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 31) ^ (i >> 9));
    return bytes;
}

class SingleDownloadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        HttpRouteOptions slow;
        slow.pieces = 3;
        slow.pieceDelayMs = 30;
        server.AddRoute("GET", "/data.zip", {200, {}, Served()}, slow);
        HttpRouteOptions cut = slow;
        // The copy keeps the three slow pieces but breaks off after 65536 bytes, so the client has
        // received real data before the failure.
        cut.abortAfterBytes = kPiece;
        server.AddRoute("GET", "/cut.zip", {200, {}, Served()}, cut);
        HttpRouteOptions ignore;
        ignore.range = HttpRouteOptions::RangeMode::Ignore;
        server.AddRoute("GET", "/whole.zip", {200, {}, Served()}, ignore);
        // The answer claims to be partial content but starts at byte 0, while the test asks to go
        // on from byte 1000.
        server.AddRoute("GET", "/wrongstart.zip",
                        {206, {{"Content-Range", "bytes 0-99/196608"}}, Served().left(100)}, ignore);
        server.AddRoute("GET", "/missing.zip", {404, {}, "<html>not here</html>"});
    }

    QString Url(const char* path) const { return server.BaseUrl() + path; }

    // Runs one download to its end; true when it finished, false on error or time-out.
    bool Run(KVRSingleDownloadTool& tool, const char* path, const QString& local, qint64 resumeFrom = 0)
    {
        tool.SetNetworkAccessManager(&manager);
        // The spies must be connected before the download starts, or an early signal would be
        // missed.
        QSignalSpy finished(&tool, &KVRSingleDownloadTool::SignalDownloadFinished);
        QSignalSpy error(&tool, &KVRSingleDownloadTool::SignalDownloadError);
        tool.StartDownload(Url(path), local, resumeFrom);
        EXPECT_TRUE(WaitUntil([&] { return finished.size() + error.size() > 0; }, 10000));
        // Waits another 50 ms after the first closing signal, so that a second one, such as an
        // error after finished, would be counted by the check below.
        WaitUntil([] { return false; }, 50);
        EXPECT_EQ(1, finished.size() + error.size());
        return finished.size() == 1 && error.isEmpty();
    }

    QTemporaryDir dir;
    TestSupport::LoopbackHttpServer server;
    QNetworkAccessManager manager;
};

} // namespace

// The old file's text is shorter than the download, so a tool that appended would leave it in
// front and the comparison would fail. The last progress report must show 196608 bytes both
// received and expected.
TEST_F(SingleDownloadTest, APiecedDownloadReportsProgressAndReplacesAnOldFile)
{
    const QString local = dir.path() + "/data.zip";
    ASSERT_TRUE(TestSupport::WriteFile(local, "an older file that must not stay in front"));
    KVRSingleDownloadTool tool;
    QSignalSpy progress(&tool, &KVRSingleDownloadTool::SignalDownloadProcess);
    ASSERT_TRUE(Run(tool, "/data.zip", local));
    EXPECT_EQ(Served(), TestSupport::ReadFile(local));
    ASSERT_FALSE(progress.isEmpty());
    const SignalDownLoadParam last = progress.last().first().value<SignalDownLoadParam>();
    EXPECT_EQ(Served().size(), last.bytesReceived);
    EXPECT_EQ(Served().size(), last.bytesTotal);
    EXPECT_TRUE(last.strSpeed.endsWith("/S")) << last.strSpeed.toStdString();
}

// What remains on disk depends on the failure. A 404 leaves no file, so its HTML page is not saved
// as data; the broken transfer keeps the 65536 bytes that arrived; the wrong range answer leaves
// the 1000 bytes already there unchanged.
TEST_F(SingleDownloadTest, FailedAnswersEndInTheErrorSignal)
{
    const struct
    {
        const char* path;
        qint64 resumeFrom;
        qint64 keptBytes; // -1: no file
    } cases[] = {
        {"/missing.zip", 0, -1},
        {"/cut.zip", 0, kPiece},
        // A range answer that does not continue the file is not appended to it.
        {"/wrongstart.zip", 1000, 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const QString local = dir.path() + c.path;
        if (c.resumeFrom > 0) {
            ASSERT_TRUE(TestSupport::WriteFile(local, Served().left(int(c.resumeFrom))));
        }
        KVRSingleDownloadTool tool;
        EXPECT_FALSE(Run(tool, c.path, local, c.resumeFrom));
        if (c.keptBytes < 0) {
            EXPECT_FALSE(QFileInfo::exists(local));
        } else {
            EXPECT_EQ(Served().left(int(c.keptBytes)), TestSupport::ReadFile(local));
        }
    }
}

TEST_F(SingleDownloadTest, AResumedDownloadContinuesOrStartsAgain)
{
    const struct
    {
        const char* path;
        const char* name;
    } cases[] = {
        {"/data.zip", "206 from the asked byte is appended"},
        {"/whole.zip", "200 rewrites the file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases share the server, so old requests are dropped before the Range header of the
        // last one is read.
        server.ClearRequests();
        const QString local = dir.path() + "/resumed.zip";
        // Writes the first piece afresh, because the previous case left a complete file under the
        // same name.
        ASSERT_TRUE(TestSupport::WriteFile(local, Served().left(kPiece)));
        KVRSingleDownloadTool tool;
        QSignalSpy progress(&tool, &KVRSingleDownloadTool::SignalDownloadProcess);
        ASSERT_TRUE(Run(tool, c.path, local, kPiece));
        EXPECT_EQ(Served(), TestSupport::ReadFile(local));
        EXPECT_EQ("bytes=65536-", server.Requests().last().Header("Range"));
        ASSERT_FALSE(progress.isEmpty());
        // Progress counts the bytes kept from before: 65536 on disk plus 131072 from the 206
        // answer make 196608. The 200 answer sends the full 196608 itself.
        EXPECT_EQ(Served().size(), progress.last().first().value<SignalDownLoadParam>().bytesReceived);
    }
}

TEST_F(SingleDownloadTest, StoppingADownloadEmitsNothing)
{
    HttpRouteOptions slow;
    slow.pieces = 3;
    slow.pieceDelayMs = 300;
    server.AddRoute("GET", "/slow.zip", {200, {}, Served()}, slow);
    KVRSingleDownloadTool tool;
    tool.SetNetworkAccessManager(&manager);
    QSignalSpy finished(&tool, &KVRSingleDownloadTool::SignalDownloadFinished);
    QSignalSpy error(&tool, &KVRSingleDownloadTool::SignalDownloadError);
    QSignalSpy progress(&tool, &KVRSingleDownloadTool::SignalDownloadProcess);
    tool.StartDownload(Url("/slow.zip"), dir.path() + "/slow.zip");
    // Stops only after the first progress report, so the transfer is really under way and not
    // merely requested.
    ASSERT_TRUE(WaitUntil([&] { return !progress.isEmpty(); }, 5000));
    tool.StopDownload();
    // At most two pieces 300 ms apart are still to come, so 800 ms outlasts the rest of the
    // transfer, and a tool that went on would have reported its end by then.
    WaitUntil([] { return false; }, 800);
    EXPECT_EQ(0, finished.size());
    EXPECT_EQ(0, error.size());
}

// A total of -1 is how Qt reports an unknown size; it is passed on unchanged and gives no time
// left. Zero elapsed time must not be divided by. In the last case 1024000 / 1000 * 1024 gives the
// rate 1048576, and the 2097152 bytes left take 2 seconds.
TEST(SingleDownloadProgress, SpeedAndTimeLeftTexts)
{
    const struct
    {
        const char* name;
        qint64 received, total, receivedNow, elapsedMs;
        const char* remaining;
    } cases[] = {
        {"no total from the server", 4096, -1, 4096, 100, "0秒"},
        {"nothing yet: no speed, no division", 0, 1000, 0, 0, "0秒"},
        // 1024000 bytes in 1000 ms: 1048576 per second, 2 s for the rest
        {"half way", 1024000, 1024000 + 2 * 1048576, 1024000, 1000, "2秒"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SignalDownLoadParam param = KVRSingleDownloadTool::MakeProgress(c.received, c.total, c.receivedNow, c.elapsedMs);
        EXPECT_EQ(QString::fromUtf8(c.remaining), param.strRemainTime);
        EXPECT_EQ(c.received, param.bytesReceived);
        EXPECT_EQ(c.total, param.bytesTotal);
        EXPECT_TRUE(param.strSpeed.endsWith("/S"));
    }
}
