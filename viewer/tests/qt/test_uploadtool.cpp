// The multipart layer upload: its bytes on the wire, its result codes, progress and failures.
#include "tool/kvrclock.h"
#include "tool/kvruploadtool.h"

#include "cloudfixture.h"
#include "dialogprobe.h"
#include "testfiles.h"

#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrlQuery>

using KVR::KVRUploadTool;
using TestSupport::FakeCloud;
using TestSupport::FakeCloudScript;

namespace {

// Adds a scratch directory for archives and a builder for upload addresses. The members cloud,
// tool and root used throughout come from CloudFixture.
class UploadToolTest : public CloudFixture
{
protected:
    void SetUp() override
    {
        // The base goes first, because the tests rely on its cloud and logged-in tool. A failed
        // ASSERT in SetUp makes gtest skip the test body, so no test runs without a scratch
        // directory.
        CloudFixture::SetUp();
        ASSERT_TRUE(dir.isValid());
    }

    // Writes the bytes under the scratch directory and returns the full path. A failed write is
    // reported with EXPECT, since ASSERT cannot be used in a function that returns a value.
    QString Archive(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.path() + "/" + name;
        EXPECT_TRUE(TestSupport::WriteFile(path, bytes));
        return path;
    }

    // Builds the request address with its query. The size is taken from the caller, not from the
    // file, so a test must pass the same count it gave to ArchiveBytes.
    QUrl UploadUrl(const QString& name, qint64 size) const
    {
        QUrl url(cloud.BaseUrl() + FakeCloud::kUpload);
        QUrlQuery query;
        query.addQueryItem("parentGuid", root);
        query.addQueryItem("nodeName", name);
        query.addQueryItem("nodeType", "2");
        query.addQueryItem("filesize", QString::number(size));
        url.setQuery(query);
        return url;
    }

    // Removes its directory when the fixture is destroyed, so paths returned by Archive must not
    // be used after the test.
    QTemporaryDir dir;
};

// Gives the same bytes on each run. The step 7 is odd, so 256 bytes in a row hold each byte value
// once: index 1 gives LF (10), index 6 gives '-' (45), index 38 gives CR (13) and index 41 gives a
// double quote (34). A body that is escaped or treated as text would therefore differ.
QByteArray ArchiveBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i * 7 + 3); // CR, LF and quotes among them
    return bytes;
}

} // namespace

TEST_F(UploadToolTest, TheBodyIsTheArchiveFramedByTheBoundary)
{
    const QByteArray archive = ArchiveBytes(1000);
    // Pairs a file name with the bytes expected inside the quoted filename. Non-ASCII names go out
    // as raw UTF-8. In the last case the quote becomes %22 and CR LF is dropped; otherwise the
    // name could end the quoted value early or begin a header line of its own.
    const struct
    {
        QString fileName;
        QByteArray inHeader;
    } cases[] = {
        {"roads.shp.zip", "roads.shp.zip"},
        {QString::fromUtf8("道路.shp.zip"), QString::fromUtf8("道路.shp.zip").toUtf8()},
        {"a\"b\r\nX-Evil: 1.zip", "a%22bX-Evil: 1.zip"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileName.toStdString());
        // The recorded requests outlive a pass of the loop, so they are emptied to let the count
        // of one below hold for each name.
        cloud.Server().ClearRequests();
        KVRUploadTool upload;
        // Shares the manager of the logged-in tool, and with it the session cookie that is checked
        // at the end of the pass.
        upload.SetNetworkManager(tool.GetNetworkManager());
        QSignalSpy finished(&upload, &KVRUploadTool::SignalUploadFinished);
        upload.UploadFile(UploadUrl(c.fileName, archive.size()), Archive(c.fileName, archive));
        ASSERT_TRUE(finished.wait(5000));
        EXPECT_EQ("1", finished.first().first().toString());

        const QList<TestSupport::HttpRequest> requests = cloud.RequestsOf(FakeCloud::kUpload);
        ASSERT_EQ(1, requests.size());
        const TestSupport::HttpRequest& request = requests.first();
        const QByteArray type = request.Header("Content-Type");
        ASSERT_TRUE(type.startsWith("multipart/form-data; boundary=")) << type.constData();
        // Reads the boundary back from the header, so the body is checked against what was really
        // announced and not against a value fixed here.
        const QByteArray boundary = type.mid(type.indexOf('=') + 1);
        EXPECT_TRUE(boundary.startsWith(QByteArray(27, '-')));
        // Spells out the whole body. The delimiter on the wire is the boundary with two more
        // dashes in front, and the closing one has two behind it as well. The CR LF after the
        // archive belongs to the delimiter, so the archive itself must arrive with no byte added.
        const QByteArray expected = "--" + boundary + "\r\nContent-Disposition: form-data;name=\"file\";filename=\"" + c.inHeader
                                    + "\"\r\nContent-Type: application/zip\r\n\r\n" + archive + "\r\n--" + boundary + "--\r\n";
        EXPECT_EQ(expected, request.body);
        EXPECT_EQ(QByteArray::number(request.body.size()), request.Header("Content-Length"));
        EXPECT_TRUE(request.Header("Cookie").contains("KVRSESSION=")) << "the login session goes along";
    }
    // Each of the three names leaves a node of its own under root.
    EXPECT_EQ(3, cloud.Children(root).size());
}

TEST_F(UploadToolTest, UploadsStartedInOneSecondShareTheirBoundary)
{
    // The boundary is worked out from a time in whole seconds: the same second gives the same
    // text, and one second more gives another.
    const QDateTime fixed(QDate(2026, 12, 18), QTime(15, 30, 12));
    KVR::SetDateTimeSource([fixed] { return fixed; });
    const QByteArray first = KVRUploadTool::Boundary(fixed.toSecsSinceEpoch());
    EXPECT_EQ(first, KVRUploadTool::Boundary(fixed.toSecsSinceEpoch()));
    EXPECT_NE(first, KVRUploadTool::Boundary(fixed.toSecsSinceEpoch() + 1));
    // The time source is global, so it is put back before other tests run. The checks above are
    // EXPECTs, so this line is reached even when one of them fails.
    KVR::SetDateTimeSource(nullptr);
}

TEST_F(UploadToolTest, TheServersResultCodeReachesTheFinishedSignal)
{
    const QString path = Archive("r.kml.zip", ArchiveBytes(100));
    const struct
    {
        const char* name;
        FakeCloudScript script;
        // When false, the script field is ignored and the fake cloud answers by its own rules.
        bool scripted;
        QString code;
    } cases[] = {
        {"accepted", FakeCloudScript::Status(200), false, "1"},
        {"refused", FakeCloudScript::Body(R"({"resultCode":0,"resultMsg":"no"})"), true, "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.scripted)
            cloud.SetScript(FakeCloud::kUpload, c.script);
        KVRUploadTool upload;
        upload.SetNetworkManager(tool.GetNetworkManager());
        QSignalSpy finished(&upload, &KVRUploadTool::SignalUploadFinished);
        QSignalSpy error(&upload, &KVRUploadTool::SignalUploadError);
        upload.UploadFile(UploadUrl("r.kml.zip", 100), path);
        ASSERT_TRUE(finished.wait(5000));
        // A refusal with code 0 is still a completed request: it comes through the finished signal
        // with its code, and the error signal stays silent.
        EXPECT_EQ(c.code, finished.first().first().toString());
        EXPECT_EQ(0, error.size());
        cloud.ClearScript(FakeCloud::kUpload);
    }
}

TEST_F(UploadToolTest, FailuresGiveOnlyTheErrorSignal)
{
    const QString path = Archive("r.kml.zip", ArchiveBytes(100));
    // Answers with a head and then hangs up before the body.
    TestSupport::LoopbackHttpServer dropping;
    // Makes the loopback server close the connection after zero body bytes, although the head
    // already said 200.
    TestSupport::HttpRouteOptions cut;
    cut.abortAfterBytes = 0;
    dropping.AddRoute("POST", "/uploadFileData", {200, {}, R"({"resultCode":1})"}, cut);
    const struct
    {
        const char* name;
        // Starts the upload in the way that has to fail. The manager is set in here and not in the
        // loop, so that the last case can leave it out.
        std::function<void(KVRUploadTool&, const QUrl&)> start;
    } cases[] = {
        {"dropped connection",
         [&](KVRUploadTool& upload, const QUrl&) {
             upload.SetNetworkManager(tool.GetNetworkManager());
             upload.UploadFile(QUrl(dropping.BaseUrl() + "/uploadFileData"), path);
         }},
        {"server error status",
         [&](KVRUploadTool& upload, const QUrl& url) {
             cloud.SetScript(FakeCloud::kUpload, FakeCloudScript::Status(500));
             upload.SetNetworkManager(tool.GetNetworkManager());
             upload.UploadFile(url, path);
         }},
        {"no manager", [&](KVRUploadTool& upload, const QUrl& url) { upload.UploadFile(url, path); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KVRUploadTool upload;
        QSignalSpy finished(&upload, &KVRUploadTool::SignalUploadFinished);
        c.start(upload, UploadUrl("r.kml.zip", 100));
        // Connected after the call, as the layer page does: the error still arrives.
        QSignalSpy error(&upload, &KVRUploadTool::SignalUploadError);
        ASSERT_TRUE(error.wait(5000));
        // The condition cannot become true, so this simply lets 100 ms pass in which a second
        // error or a late finished signal would show up.
        WaitUntil([] { return false; }, 100);
        EXPECT_EQ(1, error.size());
        EXPECT_EQ(0, finished.size());
        cloud.ClearScript(FakeCloud::kUpload);
    }
}

TEST_F(UploadToolTest, TheCompleteProgressReportIsForwardedOnce)
{
    // Two totals: an empty 0 of 0, and 500 of 500 that is preceded by a report of 250.
    for (const auto& report : {QPair<qlonglong, qlonglong>(0, 0), QPair<qlonglong, qlonglong>(500, 500)}) {
        KVRUploadTool upload;
        QSignalSpy progress(&upload, &KVRUploadTool::SignalUploadProcess);
        // Calls the slot by name, with no network involved. The call returns false if the name or
        // the argument types stop matching the slot.
        ASSERT_TRUE(QMetaObject::invokeMethod(&upload, "SlotUploadProgress", Q_ARG(qlonglong, report.first / 2),
                                              Q_ARG(qlonglong, report.second)));
        for (int i = 0; i < 2; ++i)
            ASSERT_TRUE(QMetaObject::invokeMethod(&upload, "SlotUploadProgress", Q_ARG(qlonglong, report.first),
                                                  Q_ARG(qlonglong, report.second)));
        // With 500, the report of 250 and the first complete one are forwarded and the repeat is
        // dropped, which makes 2. With 0, the halved report is already 0 of 0, so both later ones
        // are repeats, which leaves 1.
        const int expected = report.second == 0 ? 1 : 2; // 0 of 0 is complete at once
        ASSERT_EQ(expected, progress.size());
        EXPECT_EQ(report.first, progress.last().at(0).toLongLong());
    }

    // A real upload: its last forwarded report is the complete one.
    const QByteArray archive = ArchiveBytes(300000);
    KVRUploadTool upload;
    upload.SetNetworkManager(tool.GetNetworkManager());
    QSignalSpy progress(&upload, &KVRUploadTool::SignalUploadProcess);
    QSignalSpy finished(&upload, &KVRUploadTool::SignalUploadFinished);
    upload.UploadFile(UploadUrl("big.zip", archive.size()), Archive("big.zip", archive));
    ASSERT_TRUE(finished.wait(5000));
    ASSERT_FALSE(progress.isEmpty());
    int complete = 0;
    // Adds 1 for each report whose sent count equals its total. How many partial reports come
    // before is left open.
    for (const QList<QVariant>& report : progress)
        complete += report.at(0).toLongLong() == report.at(1).toLongLong();
    EXPECT_EQ(1, complete);
    EXPECT_EQ(progress.last().at(0).toLongLong(), progress.last().at(1).toLongLong());
}

TEST_F(UploadToolTest, AbortingAnUploadSilencesBothSignals)
{
    // Holds the answer back for 500 ms, so the upload is still waiting when it is aborted.
    cloud.SetScript(FakeCloud::kUpload, FakeCloudScript::Delay(500));
    KVRUploadTool upload;
    upload.SetNetworkManager(tool.GetNetworkManager());
    QSignalSpy finished(&upload, &KVRUploadTool::SignalUploadFinished);
    QSignalSpy error(&upload, &KVRUploadTool::SignalUploadError);
    upload.UploadFile(UploadUrl("r.kml.zip", 100), Archive("r.kml.zip", ArchiveBytes(100)));
    // Waits until the server has seen the request, so the abort hits an upload in flight and not
    // one that has yet to start.
    ASSERT_TRUE(WaitUntil([&] { return cloud.RequestsOf(FakeCloud::kUpload).size() == 1; }, 5000));
    upload.AbortUpload();
    // Outlasts the 500 ms delay, so an answer that got through in spite of the abort would be
    // noticed.
    WaitUntil([] { return false; }, 800);
    EXPECT_EQ(0, finished.size());
    EXPECT_EQ(0, error.size());
}
