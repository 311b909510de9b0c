// Multi-part download: ranges, the shared file, and exactly one end signal for every outcome.
#include "control/kvrdownloadcontrol.h"
#include "tool/kvronlinesettings.h"

#include "loopbackhttpserver.h"
#include "tempappdata.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>
#include <gtest/gtest.h>

using namespace KVR;
using TestSupport::HttpRequest;
using TestSupport::HttpResponse;
using TestSupport::HttpRouteOptions;
using TestSupport::LoopbackHttpServer;

namespace {

// Builds a body whose bytes depend on their position, so a part written at the wrong offset shows.
// i * 31 alone repeats every 256 bytes; the i / 97 term breaks that, making byte 256 a 2 where
// byte 0 is a 0.
QByteArray Resource(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i * 31 + i / 97);
    return bytes;
}

// An absent or unreadable file gives an empty array, which differs from the non-empty bodies
// compared with it.
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class DownloadControlTest : public ::testing::Test
{
protected:
    // The spies are connected in the initializer list, which works because control is declared
    // before them. The head timeout of 200 is well below the 2000 ms delay of the silent route, so
    // that case ends by timeout. Eight parts is the count the expected ranges are worked out from.
    DownloadControlTest()
        : finished(&control, &KVRDownloadControl::SignalDownloadFinished)
        , failed(&control, &KVRDownloadControl::SignalDownloadError)
        , progress(&control, &KVRDownloadControl::SignalSendDownloadProcess)
    {
        KVROnlineSettings::Reload();
        KVROnlineSettings::SetValueForTest("TimeOuts/DownloadHead", 200);
        control.SetPartCount(8);
        target = QDir(appData.Path()).filePath("J50.zip");
    }

    // Reloads while appData still exists, since members are destroyed after this body, and keeps
    // the test's timeout from lasting into later tests.
    ~DownloadControlTest() override { KVROnlineSettings::Reload(); }

    void Serve(const QByteArray& path, const QByteArray& body, const HttpRouteOptions& options = HttpRouteOptions())
    {
        server.AddRoute("GET", path, HttpResponse{200, {}, body}, options);
    }

    QString Url(const char* path) const { return server.BaseUrl() + path; }

    // Waits for the first end signal, then lets queued events run so a second one would show.
    bool WaitForEnd(int timeoutMs = 10000)
    {
        // StartDownload can fail before it returns, for instance when the HEAD gets no answer. The
        // signal is then already in the spy, and a loop started now would run until the timeout.
        if (finished.isEmpty() && failed.isEmpty()) {
            QEventLoop loop;
            QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
            QObject::connect(&control, &KVRDownloadControl::SignalDownloadFinished, &loop, &QEventLoop::quit);
            QObject::connect(&control, &KVRDownloadControl::SignalDownloadError, &loop, &QEventLoop::quit);
            loop.exec();
        }
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        // False means no end signal came in time, which is what the abort test expects.
        return !finished.isEmpty() || !failed.isEmpty();
    }

    // Collects the Range headers of the GET requests only, leaving the HEAD out. Parts may arrive
    // in any order, so the list is sorted, as text and not by number.
    QStringList Ranges() const
    {
        QStringList ranges;
        for (const HttpRequest& request : server.Requests())
            if (request.method == "GET")
                ranges << QString::fromLatin1(request.Header("Range"));
        ranges.sort();
        return ranges;
    }

    // The data is gathered in a ".part" file beside the target, so a failure must leave neither of
    // the two behind.
    void ExpectOneErrorAndNoFiles()
    {
        EXPECT_EQ(1, failed.size());
        EXPECT_EQ(0, finished.size());
        EXPECT_FALSE(QFile::exists(target));
        EXPECT_FALSE(QFile::exists(target + ".part"));
    }

    TestSupport::TempAppData appData;
    LoopbackHttpServer server;
    KVRDownloadControl control;
    QString target;
    QSignalSpy finished;
    QSignalSpy failed;
    QSignalSpy progress;
};

} // namespace

TEST_F(DownloadControlTest, EightPartsCoverTheFileAndItArrivesWhole)
{
    // 1000 bytes split evenly into eight parts of 125. With 1003 the first seven parts stay at 125
    // and the last takes the remainder, 875 to 1002, which is 128 bytes.
    const struct
    {
        int size;
        const char* last;
    } cases[] = {{1000, "bytes=875-999"}, {1003, "bytes=875-1002"}};
    for (const auto& c : cases) {
        const QByteArray body = Resource(c.size);
        // Ranges() reads every recorded request, so those of the round before must go.
        server.ClearRequests();
        Serve("/file.bin", body);
        finished.clear();
        progress.clear();
        // In the second round the first round's file is already at the target and has to be
        // replaced.
        control.StartDownload(Url("/file.bin"), target);
        ASSERT_TRUE(WaitForEnd()) << c.size;
        ASSERT_EQ(1, finished.size()) << c.size;
        EXPECT_EQ(0, failed.size());
        EXPECT_TRUE(ReadFile(target) == body) << c.size;
        EXPECT_FALSE(QFile::exists(target + ".part"));

        const QStringList ranges = Ranges();
        ASSERT_EQ(8, ranges.size());
        for (int i = 0; i < 7; ++i)
            EXPECT_TRUE(ranges.contains(QString("bytes=%1-%2").arg(125 * i).arg(125 * i + 124))) << i;
        EXPECT_TRUE(ranges.contains(c.last));

        // Reports add up the bytes of all parts: each must be higher than the one before, and the
        // last must reach the full size.
        qint64 received = 0;
        for (const QList<QVariant>& report : progress) {
            const DownLoadParam param = report.at(0).value<DownLoadParam>();
            EXPECT_EQ(c.size, param.nBytesTotal);
            EXPECT_GT(param.nBytesReceived, received);
            received = param.nBytesReceived;
        }
        EXPECT_EQ(c.size, received);
    }
}

TEST_F(DownloadControlTest, AFileShorterThanThePartCountGoesInOneBytePerPart)
{
    // Five bytes cannot fill eight parts, so five requests of one byte each are expected and no
    // empty range.
    Serve("/tiny.bin", "abcde");
    control.StartDownload(Url("/tiny.bin"), target);
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(1, finished.size());
    EXPECT_EQ(0, failed.size());
    EXPECT_EQ(QByteArray("abcde"), ReadFile(target));
    EXPECT_EQ((QStringList{"bytes=0-0", "bytes=1-1", "bytes=2-2", "bytes=3-3", "bytes=4-4"}), Ranges());
}

TEST_F(DownloadControlTest, EveryFailureEndsInOneErrorAndLeavesNoFile)
{
    const QByteArray body = Resource(1000);
    Serve("/file.bin", body);
    // The fourth part's range gets a 500; the server cuts the other ranges from the whole body.
    server.AddHandler("GET", "/halfbroken.bin", [body](const HttpRequest& request) {
        // Part index 3 starts at 3 * 125 = 375. The other seven parts succeed, so one bad part has
        // to fail the whole download.
        if (request.Header("Range") == "bytes=375-499")
            return HttpResponse{500, {}, "no"};
        return HttpResponse{200, {}, body};
    });
    HttpRouteOptions ignore;
    ignore.range = HttpRouteOptions::RangeMode::Ignore;
    Serve("/norange.bin", body, ignore);
    HttpRouteOptions silent;
    silent.delayMs = 2000;
    Serve("/silent.bin", body, silent);
    // Each range declared whole but only its first half sent; or a total one byte longer than
    // the HEAD said, as parts of another version of the file would be.
    const auto ranges = [body](int sentPercent, int total) {
        return [body, sentPercent, total](const HttpRequest& request) {
            // Skips "bytes=". A request without a Range header, such as the HEAD, leaves this
            // empty and gets the whole body, so the length learned there is 1000.
            const QByteArray range = request.Header("Range").mid(6);
            if (range.isEmpty())
                return HttpResponse{200, {}, body};
            const int first = range.left(range.indexOf('-')).toInt();
            const int last = range.mid(range.indexOf('-') + 1).toInt();
            // For "bytes=125-249" at 50 percent the header claims all 125 bytes while 125 * 50 /
            // 100 = 62 are sent.
            return HttpResponse{206, {{"Content-Range", "bytes " + range + "/" + QByteArray::number(total)}},
                                body.mid(first, (last - first + 1) * sentPercent / 100)};
        };
    };
    // Here the total is right and only the body is short; the next route sends full bodies with a
    // total of 1001.
    server.AddHandler("GET", "/short.bin", ranges(50, 1000));
    server.AddHandler("GET", "/changed.bin", ranges(100, 1001));
    server.AddRoute("GET", "/empty.bin", HttpResponse{200, {}, QByteArray()});

    const struct
    {
        const char* name;
        const char* path;
    } cases[] = {
        {"one part gets a 500", "/halfbroken.bin"},
        {"the server ignores Range", "/norange.bin"},
        {"HEAD never answers", "/silent.bin"},
        {"a 206 cut short", "/short.bin"},
        {"a total other than the HEAD length", "/changed.bin"},
        {"no such file", "/missing.bin"},
        {"an empty file", "/empty.bin"},
    };
    for (const auto& c : cases) {
        finished.clear();
        failed.clear();
        // One control runs all the cases in turn, so a failed download must also leave it able to
        // start the next.
        control.StartDownload(Url(c.path), target);
        ASSERT_TRUE(WaitForEnd()) << c.name;
        ExpectOneErrorAndNoFiles();
        // The helper does not know which case it checks, so the name is added here, and FAIL
        // leaves the test at the first bad case.
        if (HasFailure())
            FAIL() << c.name;
    }
}

TEST_F(DownloadControlTest, AFailedDownloadLeavesAnEarlierFileAsItWas)
{
    {
        // The inner scope closes the file before the download starts.
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("older archive");
    }
    HttpRouteOptions ignore;
    ignore.range = HttpRouteOptions::RangeMode::Ignore;
    Serve("/norange.bin", Resource(1000), ignore);
    control.StartDownload(Url("/norange.bin"), target);
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(1, failed.size());
    EXPECT_EQ(QByteArray("older archive"), ReadFile(target));
    EXPECT_FALSE(QFile::exists(target + ".part"));
}

TEST_F(DownloadControlTest, AbortStopsThePartsAndRemovesTheFile)
{
    HttpRouteOptions slow;
    slow.pieces = 10;
    slow.pieceDelayMs = 50;
    Serve("/slow.bin", Resource(100000), slow);
    control.StartDownload(Url("/slow.bin"), target);
    // No events have run since StartDownload returned, so it must already have the HEAD answer,
    // opened the ".part" file and started all eight parts.
    EXPECT_EQ(8, control.OutstandingPartCount());
    EXPECT_TRUE(QFile::exists(target + ".part"));
    QTimer::singleShot(100, [this] { control.AbortDownload(); });
    // Ten pieces 50 ms apart take about half a second, so without the abort at 100 ms an end
    // signal would come well within 1500 ms. An abort is expected to send neither signal.
    EXPECT_FALSE(WaitForEnd(1500));
    EXPECT_EQ(0, control.OutstandingPartCount());
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_FALSE(QFile::exists(target + ".part"));
}

TEST_F(DownloadControlTest, DeletingTheControlMidDownloadIsClean)
{
    HttpRouteOptions slow;
    slow.pieces = 10;
    slow.pieceDelayMs = 50;
    Serve("/slow.bin", Resource(100000), slow);
    // A separate control on the heap, since the fixture's own is a member and cannot be deleted
    // here.
    QPointer<KVRDownloadControl> doomed = new KVRDownloadControl;
    doomed->SetPartCount(8);
    doomed->StartDownload(Url("/slow.bin"), target);
    QEventLoop loop;
    // At 150 ms the parts are still receiving their pieces.
    QTimer::singleShot(150, &loop, &QEventLoop::quit);
    loop.exec();
    delete doomed.data();
    // Whatever the parts still had queued must not reach the file that went with the control.
    QTimer::singleShot(300, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_FALSE(QFile::exists(target + ".part"));
    EXPECT_FALSE(QFile::exists(target));
}
