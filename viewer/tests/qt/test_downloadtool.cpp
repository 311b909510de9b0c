/*
 * Checks how KVRDownloadTool fetches a whole resource or a byte range over HTTP into a file that
 * the caller has opened. Each transfer test fills the target with dots, starts the tool, waits
 * through Watched for an end signal and compares the file with what the loopback server sent. Dots
 * that remain prove which bytes the tool left alone. A transfer must end in one signal, finished
 * or error, while an aborted or refused start must give none. The tool works from the event loop,
 * so nothing arrives until a test waits.
 */
#include "tool/kvrdownloadtool.h"

#include "loopbackhttpserver.h"

#include <QEventLoop>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace KVR;
using TestSupport::HttpRequest;
using TestSupport::HttpResponse;
using TestSupport::HttpRouteOptions;
using TestSupport::LoopbackHttpServer;

namespace {

// Plain i * 7 would repeat every 26 bytes and hide a block written 26 bytes off. The i / 251 term
// shifts the pattern as it goes: index 0 gives 'a', 1 gives 'h' and 251 gives 'q'. The bytes are
// lower-case letters, so they never match the dots of a target file.
QByteArray Resource(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char('a' + (i * 7 + i / 251) % 26);
    return bytes;
}

// A tool with spies on its end signals.
struct Watched
{
    Watched()
        : finished(&tool, &KVRDownloadTool::SignalDownloadFinished)
        , failed(&tool, &KVRDownloadTool::SignalDownloadError)
    {
    }

    // Waits for the first end signal, then lets pending events run so a second one would show.
    bool WaitForEnd(int timeoutMs = 10000)
    {
        // The signal may already have come while another tool was being waited for. Entering the
        // loop then would just run into the timeout.
        if (finished.isEmpty() && failed.isEmpty()) {
            QEventLoop loop;
            QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
            QObject::connect(&tool, &KVRDownloadTool::SignalDownloadFinished, &loop, &QEventLoop::quit);
            QObject::connect(&tool, &KVRDownloadTool::SignalDownloadError, &loop, &QEventLoop::quit);
            loop.exec();
        }
        QCoreApplication::processEvents();
        return !finished.isEmpty() || !failed.isEmpty();
    }

    // The tool must be declared before the spies, which attach to it while being constructed.
    KVRDownloadTool tool;
    QSignalSpy finished;
    QSignalSpy failed;
};

class DownloadToolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_resource = Resource(300000);
        m_server.AddRoute("GET", "/data.bin", HttpResponse{200, {}, m_resource});
        HttpRouteOptions ignore;
        // Makes this route answer a range request with 200 and the whole resource.
        ignore.range = HttpRouteOptions::RangeMode::Ignore;
        m_server.AddRoute("GET", "/norange.bin", HttpResponse{200, {}, m_resource}, ignore);
    }

    QUrl Url(const char* path) const { return QUrl(m_server.BaseUrl() + path); }

    // A file of the given size filled with '.', opened for writing without truncation.
    bool OpenTarget(QFile& file, int size, QIODevice::OpenMode mode = QIODevice::ReadWrite)
    {
        // Opening with WriteOnly truncates, so the file is filled first and then reopened.
        // ReadWrite and ReadOnly keep the dots in place.
        file.setFileName(m_dir.path() + "/target.bin");
        if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(size, '.')) != size)
            return false;
        file.close();
        return file.open(mode);
    }

    QByteArray Contents(QFile& file)
    {
        // Flushes what QFile still buffers, then reads through a second handle so that the
        // position of the tool's file doesn't move.
        file.flush();
        QFile reader(file.fileName());
        return reader.open(QIODevice::ReadOnly) ? reader.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
    LoopbackHttpServer m_server;
    QByteArray m_resource;
};

} // namespace

TEST_F(DownloadToolTest, RangeIsAskedForAndWrittenInPlace)
{
    QFile file;
    ASSERT_TRUE(OpenTarget(file, 200));
    Watched w;
    // Both ends of a range are inclusive: 0 to 99 asks for 100 bytes and leaves the other 100
    // dots.
    w.tool.StartRangeDownload(Url("/data.bin"), &file, 0, 99);
    ASSERT_TRUE(w.WaitForEnd());
    EXPECT_EQ(1, w.finished.size());
    EXPECT_EQ(0, w.failed.size());

    const QList<HttpRequest> requests = m_server.Requests();
    ASSERT_EQ(1, requests.size());
    EXPECT_EQ("bytes=0-99", requests.at(0).Header("Range"));
    EXPECT_EQ(m_resource.left(100) + QByteArray(100, '.'), Contents(file));
}

TEST_F(DownloadToolTest, EachBlockGoesAfterTheLastWhereverTheFileStands)
{
    const int from = 1000;
    const int to = 250999;
    QFile file;
    ASSERT_TRUE(OpenTarget(file, 260000));
    Watched w;
    // Another writer of the shared file moves its position between the blocks.
    int reports = 0;
    // Moving to offset 5 after each report means the tool must seek to its own offset before each
    // write. A block written wherever the file stands would damage the dots at the start.
    QObject::connect(&w.tool, &KVRDownloadTool::SignalDownloadProcess, [&file, &reports] {
        ++reports;
        file.seek(5);
    });
    w.tool.StartRangeDownload(Url("/data.bin"), &file, from, to);
    ASSERT_TRUE(w.WaitForEnd());
    ASSERT_EQ(1, w.finished.size());
    // Without at least one report the position would never have been moved and the test would
    // prove nothing.
    EXPECT_GE(reports, 1);

    const QByteArray contents = Contents(file);
    EXPECT_EQ(QByteArray(from, '.'), contents.left(from));
    // 1000 to 250999 is 250,000 bytes, with 1,000 dots before them and 9,000 after.
    EXPECT_TRUE(contents.mid(from, to - from + 1) == m_resource.mid(from, to - from + 1));
    EXPECT_EQ(QByteArray(260000 - to - 1, '.'), contents.mid(to + 1));
}

TEST_F(DownloadToolTest, TwoRangesFillOneSharedFile)
{
    QFile file;
    ASSERT_TRUE(OpenTarget(file, m_resource.size()));
    Watched low;
    Watched high;
    const int middle = m_resource.size() / 2;
    // The halves are 0 to 149999 and 150000 to 299999. Both tools write through the same QFile,
    // and waiting for one also runs the other.
    low.tool.StartRangeDownload(Url("/data.bin"), &file, 0, middle - 1);
    high.tool.StartRangeDownload(Url("/data.bin"), &file, middle, m_resource.size() - 1);
    ASSERT_TRUE(low.WaitForEnd());
    ASSERT_TRUE(high.WaitForEnd());
    EXPECT_EQ(1, low.finished.size());
    EXPECT_EQ(1, high.finished.size());
    EXPECT_TRUE(Contents(file) == m_resource);
}

TEST_F(DownloadToolTest, PlainDownloadTakesTheWholeResource)
{
    QFile file;
    ASSERT_TRUE(OpenTarget(file, 0));
    Watched w;
    QSignalSpy progress(&w.tool, &KVRDownloadTool::SignalDownloadProcess);
    w.tool.StartDownload(Url("/data.bin"), &file);
    ASSERT_TRUE(w.WaitForEnd());
    EXPECT_EQ(1, w.finished.size());
    EXPECT_TRUE(Contents(file) == m_resource);
    EXPECT_TRUE(m_server.Requests().at(0).Header("Range").isEmpty());

    // Reports carry increments, so they must add up to the resource's size.
    qint64 sum = 0;
    for (const QList<QVariant>& report : progress)
        sum += report.at(0).toLongLong();
    EXPECT_EQ(m_resource.size(), sum);
}

TEST_F(DownloadToolTest, ProgressReportsIncrementsOnly)
{
    KVRDownloadTool tool;
    QSignalSpy progress(&tool, &KVRDownloadTool::SignalDownloadProcess);
    // The slot takes running totals: 100 reports 100, a repeated 100 reports nothing and 250
    // reports 150. An unknown total of -1 is passed on as it is.
    tool.SlotDownloadProgress(100, 1000);
    tool.SlotDownloadProgress(100, 1000);
    tool.SlotDownloadProgress(250, -1);
    ASSERT_EQ(2, progress.size());
    EXPECT_EQ((QList<QVariant>{qint64(100), qint64(1000)}), progress.at(0));
    EXPECT_EQ((QList<QVariant>{qint64(150), qint64(-1)}), progress.at(1));
}

TEST_F(DownloadToolTest, NullFileStartsNothing)
{
    Watched w;
    w.tool.StartDownload(Url("/data.bin"), nullptr);
    w.tool.StartRangeDownload(Url("/data.bin"), nullptr, 0, 9);
    // Here the timeout is the expected result, since neither start may emit a signal or reach the
    // server.
    EXPECT_FALSE(w.WaitForEnd(200));
    EXPECT_EQ(0, m_server.RequestCount());
}

TEST_F(DownloadToolTest, AbortEmitsNothing)
{
    HttpRouteOptions slow;
    slow.delayMs = 500;
    m_server.AddRoute("GET", "/slow.bin", HttpResponse{200, {}, "late"}, slow);
    QFile file;
    ASSERT_TRUE(OpenTarget(file, 10));
    Watched w;
    w.tool.StartRangeDownload(Url("/slow.bin"), &file, 0, 3);
    // The abort fires at 50 ms, inside the wait and before the answer due at 500 ms. Waiting 800
    // ms leaves time for a late answer to show.
    QTimer::singleShot(50, [&w] { w.tool.AbortDownload(); });
    EXPECT_FALSE(w.WaitForEnd(800));
    EXPECT_EQ(QByteArray(10, '.'), Contents(file));
}

TEST_F(DownloadToolTest, WrongAnswersEndInOneErrorAndWriteNothing)
{
    // A 206 that starts somewhere else than asked.
    m_server.AddHandler("GET", "/shifted.bin", [](const HttpRequest&) {
        return HttpResponse{206, {{"Content-Range", "bytes 0-99/1000"}}, QByteArray(100, 'x')};
    });
    // Closed port: the connection is refused.
    quint16 closedPort = 0;
    {
        // The server takes a free port and gives it up at the end of the scope, leaving a port
        // number on which nothing listens.
        LoopbackHttpServer gone;
        closedPort = gone.Port();
    }

    struct Case
    {
        const char* name;
        QUrl url;
        bool range;
        QIODevice::OpenMode mode;
    };
    const Case cases[] = {
        {"200 to a range", Url("/norange.bin"), true, QIODevice::ReadWrite},
        {"206 at another start", Url("/shifted.bin"), true, QIODevice::ReadWrite},
        {"404", Url("/missing.bin"), true, QIODevice::ReadWrite},
        {"404 plain", Url("/missing.bin"), false, QIODevice::ReadWrite},
        {"read-only file", Url("/data.bin"), true, QIODevice::ReadOnly},
        {"refused", QUrl(QString("http://127.0.0.1:%1/x").arg(closedPort)), true, QIODevice::ReadWrite},
    };
    for (const Case& c : cases) {
        QFile file;
        ASSERT_TRUE(OpenTarget(file, 2000, c.mode)) << c.name;
        Watched w;
        if (c.range)
            w.tool.StartRangeDownload(c.url, &file, 1000, 1099);
        else
            w.tool.StartDownload(c.url, &file);
        ASSERT_TRUE(w.WaitForEnd()) << c.name;
        EXPECT_EQ(1, w.failed.size()) << c.name;
        EXPECT_EQ(0, w.finished.size()) << c.name;
        EXPECT_EQ(QByteArray(2000, '.'), Contents(file)) << c.name;
    }
}

TEST_F(DownloadToolTest, BytesBeyondTheRangeAreNotWritten)
{
    m_server.AddHandler("GET", "/generous.bin", [](const HttpRequest&) {
        // The answer starts where asked but runs to 1999. Only the 100 bytes up to 1099 may be
        // written, and the download still counts as finished.
        return HttpResponse{206, {{"Content-Range", "bytes 1000-1999/5000"}}, QByteArray(1000, 'x')};
    });
    QFile file;
    ASSERT_TRUE(OpenTarget(file, 2000));
    Watched w;
    w.tool.StartRangeDownload(Url("/generous.bin"), &file, 1000, 1099);
    ASSERT_TRUE(w.WaitForEnd());
    EXPECT_EQ(1, w.finished.size());
    EXPECT_EQ(QByteArray(1000, '.') + QByteArray(100, 'x') + QByteArray(900, '.'), Contents(file));
}

TEST_F(DownloadToolTest, ARangeCutShortOrOfAnotherSizeIsAnError)
{
    // Declares the whole range but sends only half of it.
    m_server.AddHandler("GET", "/short.bin", [](const HttpRequest&) {
        return HttpResponse{206, {{"Content-Range", "bytes 1000-1099/5000"}}, QByteArray(50, 'x')};
    });
    m_server.AddHandler("GET", "/sized.bin", [](const HttpRequest&) {
        return HttpResponse{206, {{"Content-Range", "bytes 1000-1099/5000"}}, QByteArray(100, 'x')};
    });
    const struct
    {
        const char* name;
        const char* path;
        // The total size the caller expects, compared with the 5000 in Content-Range; -1 turns the
        // comparison off. With 5001 a complete range is still an error, as the resource isn't the
        // one expected.
        qint64 total;
        bool ok;
    } cases[] = {
        {"cut short", "/short.bin", -1, false},
        {"total as expected", "/sized.bin", 5000, true},
        {"total not checked", "/sized.bin", -1, true},
        {"another total", "/sized.bin", 5001, false},
    };
    for (const auto& c : cases) {
        QFile file;
        ASSERT_TRUE(OpenTarget(file, 2000)) << c.name;
        Watched w;
        w.tool.StartRangeDownload(Url(c.path), &file, 1000, 1099, c.total);
        ASSERT_TRUE(w.WaitForEnd()) << c.name;
        EXPECT_EQ(c.ok ? 1 : 0, w.finished.size()) << c.name;
        EXPECT_EQ(c.ok ? 0 : 1, w.failed.size()) << c.name;
    }
}
