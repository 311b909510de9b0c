// The SRTM3 block download from the grid cell's settings dialog to the merged GeoTIFF.
#include "dialog/kvrsrtm3configdialog.h"
#include "dialog/kvrsrtm3downloaddialog.h"
#include "tool/kvrgdaltool.h"
#include "tool/kvronlinesettings.h"
#include "tool/kvrzipparts.h"

#include "ekgdalenv.h"
#include "loopbackhttpserver.h"
#include "scriptedprompts.h"
#include "srtmtiles.h"
#include "tempappdata.h"
#include "urlopenrecorder.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <quazip.h>

#include <functional>

using namespace KVR;
using TestSupport::HttpResponse;
using TestSupport::HttpRouteOptions;
using TestSupport::LoopbackHttpServer;

namespace {

// These texts are compared with what the dialogs show, character for character, so a change of
// wording there has to be made here too.
const QString kFailed = QString::fromUtf8("地形数据下载失败, 请使用浏览器下载！");
const QString kRefused = QString::fromUtf8("该分块的下载信息有误，无法下载！");
const QString kQuestion = QString::fromUtf8("正在下载数据，确定退出吗?");

// Runs the event loop until the condition holds or the time is up, and returns the condition as it
// stands then. Tests use it to wait for network answers and for dialogs that delete themselves.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents alone does not carry out deleteLater for objects released outside a
        // running event loop. Without this line the QPointers that tests wait on might not become
        // null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return done();
}

using Entries = QList<QPair<QString, QByteArray>>;

// Builds the archive on disk and returns its bytes, or empty bytes when a step fails. Creating
// overwrites the previous fixture.zip, so a test may call it repeatedly.
QByteArray ZipBytes(const QString& scratch, const Entries& entries)
{
    const QString path = scratch + "/fixture.zip";
    {
        QuaZip zip(path);
        if (!zip.open(QuaZip::mdCreate))
            return QByteArray();
        for (const auto& entry : entries)
            if (!KVRZipParts::Write(zip, entry.first, entry.second))
                return QByteArray();
        // Closing writes the archive's directory, so it must come before the file is read back.
        zip.close();
    }
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class Srtm3DownloadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_scratch.isValid());
        m_output = m_appData.Path() + "/out";
        ASSERT_TRUE(QDir().mkpath(m_output));
        KVROnlineSettings::Reload();
        // A cell described as "J50.zip" is looked for below this base, which sends the download to
        // the loopback server.
        KVROnlineSettings::SetValueForTest("Srtm3/ArchiveBase", m_server.BaseUrl() + "/srtm");
        KVROnlineSettings::SetValueForTest("TimeOuts/DownloadHead", 2000);
        // Answers the prompts in place of a user: the folder prompt gets the output folder, and a
        // question goes to m_question if the test has set it. That function is looked up at each
        // prompt, so a test can change its answer between two closes.
        m_prompts.SetReply([this](const KVRPromptRequest& request) -> QVariant {
            if (request.kind == KVRPromptRequest::Folder)
                return m_output;
            if (request.kind == KVRPromptRequest::Question && m_question)
                return m_question();
            return QVariant();
        });
    }

    // The settings are reached through static functions and outlive the fixture, so the values set
    // for one test are dropped here.
    void TearDown() override { KVROnlineSettings::Reload(); }

    // Tile entries "J50/<tile>" for the given places (6 · row from the south + column).
    Entries Tiles(std::initializer_list<int> places)
    {
        Entries entries;
        for (int n : places) {
            // Six columns run from 114 east and the rows start at 36 north. Place 0 is N36E114, 5
            // is N36E119, 18 is N39E114 and 23 is N39E119.
            const QString name = KVRGDALTool::TileName(36 + n / 6, 114 + n % 6);
            const QString path = m_scratch.path() + '/' + name;
            // The height 100 + n differs from place to place, so a merged pixel tells which tile
            // it came from.
            EXPECT_TRUE(WriteSrtmTile(path, 36 + n / 6, 114 + n % 6, GInt16(100 + n)));
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            entries << qMakePair("J50/" + name, file.readAll());
        }
        return entries;
    }

    // A test that leaves this call out has no route for J50.zip, which is how the failed download
    // is produced.
    void ServeArchive(const Entries& entries, const HttpRouteOptions& options = HttpRouteOptions())
    {
        m_server.AddRoute("GET", "/srtm/J50.zip", HttpResponse{200, {}, ZipBytes(m_scratch.path(), entries)}, options);
    }

    // Brings the settings dialog to the point where the download can start: cell set, output
    // folder chosen and format picked. The dialog deletes itself later, so tests hold it in a
    // QPointer.
    KVRSRTM3ConfigDialog* OpenSettings(const QString& name, const QString& description, bool tif = true)
    {
        auto* dialog = new KVRSRTM3ConfigDialog(&m_window);
        dialog->SetTileInfo(name, description);
        dialog->show();
        dialog->SlotSelectSavePath();
        if (!tif)
            dialog->findChild<QComboBox*>()->setCurrentIndex(1);
        // Drops the folder prompt just answered, so that a test sees the prompts of its own steps
        // alone.
        m_prompts.Clear();
        return dialog;
    }

    // The download dialog is looked up among the children of the window. Null means that none was
    // opened or that it has been deleted.
    KVRSRTM3DownloadDialog* DownloadDialog() const { return m_window.findChild<KVRSRTM3DownloadDialog*>(); }

    // Lists the files directly in the folder, not those in subfolders. A folder that does not
    // exist gives an empty list, the same as an empty one.
    QStringList Files(const QString& folder) const
    {
        QStringList files = QDir(folder).entryList(QDir::Files);
        files.sort();
        return files;
    }

    TestSupport::TempAppData m_appData;
    QTemporaryDir m_scratch;
    QString m_output;
    LoopbackHttpServer m_server;
    QWidget m_window;
    ScriptedPrompts m_prompts;
    // While this is empty, a question gets an invalid QVariant as its reply.
    std::function<QVariant()> m_question;
    UrlOpenRecorder m_files{"file"};
    UrlOpenRecorder m_web{"http"};
};

} // namespace

TEST_F(Srtm3DownloadTest, TifMergesTheBlockBesideItsFolderAndCleansUp)
{
    // These are the four corners of a block of 4 rows and 6 columns, so the merge has to span the
    // gaps between them.
    ServeArchive(Tiles({0, 5, 18, 23}));
    QPointer<KVRSRTM3ConfigDialog> settings = OpenSettings("J50", "J50.zip");
    QSignalSpy records(settings.data(), &KVRSRTM3ConfigDialog::SignalRecordUserOperation);
    QSignalSpy enabled(settings.data(), &KVRSRTM3ConfigDialog::SignalSetGuiEnabled);
    settings->SlotDownloadSRTM3Data();
    EXPECT_FALSE(settings->isVisible());
    QPointer<KVRSRTM3DownloadDialog> download = DownloadDialog();
    ASSERT_FALSE(download.isNull());
    // The second progress bar appears for a tif and stays hidden for hgt, where nothing is merged.
    EXPECT_TRUE(download->findChildren<QProgressBar*>().at(1)->isVisibleTo(download));

    // Both dialogs delete themselves after a successful run, so waiting for the two pointers
    // covers the download, the unpacking and the merge.
    ASSERT_TRUE(WaitUntil([&] { return download.isNull() && settings.isNull(); }));
    EXPECT_EQ(QStringList(), m_prompts.Texts());
    // The downloaded J50.zip is gone from the output folder, while the unpacked tiles stay in its
    // J50 subfolder.
    EXPECT_EQ((QStringList{"J50.tif"}), Files(m_output));
    EXPECT_EQ(4, Files(m_output + "/J50").size());
    EXPECT_EQ(QList<QUrl>{QUrl::fromLocalFile(m_output)}, m_files.Opened());
    EXPECT_TRUE(m_web.Opened().isEmpty());
    ASSERT_EQ(1, records.size());
    EXPECT_EQ((QList<QVariant>{"0079", "01", "J50"}), records.at(0));
    ASSERT_EQ(1, enabled.size());
    EXPECT_TRUE(enabled.at(0).at(0).toBool());
    for (const auto& request : m_server.Requests())
        EXPECT_EQ(QByteArray("/srtm/J50.zip"), request.path);
    // One archive takes several requests, and the loop above checks that all of them ask for the
    // same path.
    EXPECT_GT(m_server.RequestCount(), 1);
}

TEST_F(Srtm3DownloadTest, HgtKeepsTheTilesWithoutMerging)
{
    ServeArchive(Tiles({0, 1}));
    QPointer<KVRSRTM3ConfigDialog> settings = OpenSettings("J50", "J50.zip", false);
    settings->SlotDownloadSRTM3Data();
    QPointer<KVRSRTM3DownloadDialog> download = DownloadDialog();
    ASSERT_FALSE(download.isNull());
    EXPECT_FALSE(download->findChildren<QProgressBar*>().at(1)->isVisibleTo(download));
    ASSERT_TRUE(WaitUntil([&] { return download.isNull() && settings.isNull(); }));
    // Neither a tif nor the archive is left beside the J50 folder.
    EXPECT_EQ(QStringList(), Files(m_output));
    EXPECT_EQ((QStringList{"N36E114.hgt", "N36E115.hgt"}), Files(m_output + "/J50"));
    EXPECT_EQ(QList<QUrl>{QUrl::fromLocalFile(m_output)}, m_files.Opened());
}

TEST_F(Srtm3DownloadTest, OnlyTheHgtEntriesReachTheMerge)
{
    // Were the text file handed over first, its folder would be searched for the tiles.
    ServeArchive(Entries{{"docs/readme.txt", "about"}} + Tiles({18}));
    QPointer<KVRSRTM3ConfigDialog> settings = OpenSettings("J50", "J50.zip");
    settings->SlotDownloadSRTM3Data();
    ASSERT_TRUE(WaitUntil([&] { return settings.isNull(); }));
    GDALDatasetH merged = EKC::EKGdalEnv::Open((m_output + "/J50.tif").toUtf8().constData(), GDAL_OF_READONLY);
    ASSERT_NE(nullptr, merged);
    GInt16 value = 0;
    // Pixel 5, 5 lies inside the one tile, written for place 18, so its height must be 100 + 18 =
    // 118.
    EXPECT_EQ(CE_None, GDALRasterIO(GDALGetRasterBand(merged, 1), GF_Read, 5, 5, 1, 1, &value, 1, 1, GDT_Int16, 0, 0));
    GDALClose(merged);
    EXPECT_EQ(118, value);
}

TEST_F(Srtm3DownloadTest, AnArchiveWithoutTilesOpensTheAddressAndStays)
{
    const struct
    {
        const char* name;
        Entries entries;
    } cases[] = {
        {"no tiles", {{"J50/readme.txt", "nothing here"}}},
        {"a tile outside the folder", {{"../x.hgt", "evil"}}},
    };
    for (const auto& c : cases) {
        m_server.ClearRequests();
        ServeArchive(c.entries);
        m_prompts.Clear();
        QPointer<KVRSRTM3ConfigDialog> settings = OpenSettings("J50", "J50.zip");
        settings->SlotDownloadSRTM3Data();
        QPointer<KVRSRTM3DownloadDialog> download = DownloadDialog();
        // The wait is for the message and not for the dialog's end, because here the dialog stays
        // open.
        ASSERT_TRUE(WaitUntil([&] { return m_prompts.Texts().contains(kFailed); })) << c.name;
        // One more round of events gives a dialog that was about to close the chance to do so
        // before it is checked.
        QCoreApplication::processEvents();
        ASSERT_FALSE(download.isNull()) << c.name;
        EXPECT_TRUE(download->isVisible()) << c.name;
        // The output folder is "out" below this path, so "../x.hgt" unpacked relative to it would
        // land here.
        EXPECT_FALSE(QFile::exists(m_appData.Path() + "/x.hgt")) << c.name;
        EXPECT_FALSE(QFile::exists(m_output + "/J50.tif")) << c.name;
        EXPECT_TRUE(m_files.Opened().isEmpty()) << c.name;
        // value(0) gives an empty address when nothing was opened, so the comparison fails instead
        // of reading past the list.
        EXPECT_EQ(m_web.Opened().value(0), QUrl(m_server.BaseUrl() + "/srtm/J50.zip")) << c.name;
        download->close();
        ASSERT_TRUE(WaitUntil([&] { return download.isNull() && settings.isNull(); })) << c.name;
        // An archive left in the output folder would otherwise still be there when the next case
        // starts.
        QFile::remove(m_output + "/J50.zip");
    }
}

TEST_F(Srtm3DownloadTest, ACellWithABadNameOrAddressStartsNothing)
{
    // This address lies outside "/srtm", so a request for it shows that the description was taken
    // as a whole address and not added to the base.
    const QString other = m_server.BaseUrl() + "/other/J50.zip";
    m_server.AddRoute("GET", "/other/J50.zip", HttpResponse{200, {}, ZipBytes(m_scratch.path(), Tiles({0}))});
    const struct
    {
        const char* name;
        QString tile;
        QString description;
        QString base;
        // Refused cases must stop before any request is sent. The last case has no archive base
        // either, yet it works because its description is complete in itself.
        bool refused;
    } cases[] = {
        {"a name leaving the folder", "../J50", "J50.zip", m_server.BaseUrl() + "/srtm", true},
        {"no archive base", "J50", "J50.zip", "", true},
        {"a local file", "J50", "file://" + m_scratch.path() + "/J50.zip", m_server.BaseUrl() + "/srtm", true},
        {"another scheme", "J50", "ftp://127.0.0.1/J50.zip", m_server.BaseUrl() + "/srtm", true},
        {"a whole web address", "J50", other, "", false},
    };
    for (const auto& c : cases) {
        m_server.ClearRequests();
        m_prompts.Clear();
        // The base is set before the dialog is opened, so that each case runs with its own value
        // from the start.
        KVROnlineSettings::SetValueForTest("Srtm3/ArchiveBase", c.base);
        QPointer<KVRSRTM3ConfigDialog> settings = OpenSettings(c.tile, c.description);
        QSignalSpy records(settings.data(), &KVRSRTM3ConfigDialog::SignalRecordUserOperation);
        settings->SlotDownloadSRTM3Data();
        if (c.refused) {
            EXPECT_EQ(QStringList{kRefused}, m_prompts.Texts()) << c.name;
            EXPECT_EQ(nullptr, DownloadDialog()) << c.name;
            // A refusal leaves the settings dialog open for another try, so the test closes it
            // itself.
            EXPECT_TRUE(settings->isVisible()) << c.name;
            EXPECT_EQ(0, records.size()) << c.name;
            EXPECT_EQ(0, m_server.RequestCount()) << c.name;
            settings->close();
        } else {
            ASSERT_TRUE(WaitUntil([&] { return settings.isNull(); })) << c.name;
            ASSERT_GT(m_server.RequestCount(), 0);
            for (const auto& request : m_server.Requests())
                EXPECT_EQ(QByteArray("/other/J50.zip"), request.path) << c.name;
            EXPECT_TRUE(QFile::exists(m_output + "/J50.tif")) << c.name;
        }
        // The dialog has to be gone before the next case puts a new one under the same window.
        ASSERT_TRUE(WaitUntil([&] { return settings.isNull(); })) << c.name;
    }
}

TEST_F(Srtm3DownloadTest, AFailedDownloadTellsOpensTheAddressAndCloses)
{
    // No route was added, so the server has no archive to give.
    QPointer<KVRSRTM3ConfigDialog> settings = OpenSettings("J50", "J50.zip");
    settings->SlotDownloadSRTM3Data();
    ASSERT_TRUE(WaitUntil([&] { return settings.isNull(); }));
    // The message comes once, the browser gets the same address, and both the settings and the
    // output folder are cleared without further input.
    EXPECT_EQ(QStringList{kFailed}, m_prompts.Texts());
    EXPECT_EQ(QList<QUrl>{QUrl(m_server.BaseUrl() + "/srtm/J50.zip")}, m_web.Opened());
    EXPECT_EQ(QStringList(), Files(m_output));
}

TEST_F(Srtm3DownloadTest, CancelRecordsTheOperationAndHandsBackTheWindow)
{
    QPointer<KVRSRTM3ConfigDialog> settings = OpenSettings("J50", "J50.zip");
    QSignalSpy records(settings.data(), &KVRSRTM3ConfigDialog::SignalRecordUserOperation);
    QSignalSpy enabled(settings.data(), &KVRSRTM3ConfigDialog::SignalSetGuiEnabled);
    settings->SlotCloseDialog();
    ASSERT_EQ(1, records.size());
    // Cancelling records "03" with an empty last field, although the dialog was set up for J50. A
    // started download records "01" and the cell's name.
    EXPECT_EQ((QList<QVariant>{"0079", "03", ""}), records.at(0));
    ASSERT_EQ(1, enabled.size());
    ASSERT_TRUE(WaitUntil([&] { return settings.isNull(); }));
}

TEST_F(Srtm3DownloadTest, ClosingWhilePartsRunAsksFirst)
{
    // Twenty pieces 100 ms apart stretch an answer to about two seconds, long enough to close the
    // dialog twice while parts are still running.
    HttpRouteOptions slow;
    slow.pieces = 20;
    slow.pieceDelayMs = 100;
    ServeArchive(Tiles({0, 1, 2}), slow);
    QPointer<KVRSRTM3ConfigDialog> settings = OpenSettings("J50", "J50.zip");
    settings->SlotDownloadSRTM3Data();
    QPointer<KVRSRTM3DownloadDialog> download = DownloadDialog();
    ASSERT_FALSE(download.isNull());
    // Without a running part the dialog would have no reason to ask, so this is checked before the
    // first close.
    ASSERT_GT(download->GetDownloadControl()->OutstandingPartCount(), 0);

    // "取消" is the cancel answer: the dialog stays visible and its parts go on.
    m_question = [] { return QString::fromUtf8("取消"); };
    download->close();
    EXPECT_EQ(QStringList{kQuestion}, m_prompts.Texts());
    QCoreApplication::processEvents();
    ASSERT_FALSE(download.isNull());
    EXPECT_TRUE(download->isVisible());
    EXPECT_GT(download->GetDownloadControl()->OutstandingPartCount(), 0);

    // "退出" is the exit answer: both dialogs go away, no partial file remains and the folder is not
    // opened.
    m_question = [] { return QString::fromUtf8("退出"); };
    download->close();
    ASSERT_TRUE(WaitUntil([&] { return download.isNull() && settings.isNull(); }));
    EXPECT_EQ(QStringList(), Files(m_output));
    EXPECT_TRUE(m_files.Opened().isEmpty());
}

TEST_F(Srtm3DownloadTest, ADownloadEndingDuringTheQuestionIsClean)
{
    HttpRouteOptions slow;
    // Four pieces 50 ms apart take about 200 ms: slow enough that the download is still running at
    // the close, short enough to end during the question.
    slow.pieces = 4;
    slow.pieceDelayMs = 50;
    ServeArchive(Tiles({0}), slow);
    QPointer<KVRSRTM3ConfigDialog> settings = OpenSettings("J50", "J50.zip");
    settings->SlotDownloadSRTM3Data();
    QPointer<KVRSRTM3DownloadDialog> download = DownloadDialog();
    ASSERT_FALSE(download.isNull());
    // The reply runs its own event loop inside close(), so the download finishes and the dialog
    // closes itself while the outer close() is still waiting. The answer to exit then arrives too
    // late to matter, and the finished tif has to remain.
    m_question = [&] {
        // The user reads the question while the download ends and the dialog closes itself.
        WaitUntil([&] { return !m_files.Opened().isEmpty(); });
        return QString::fromUtf8("退出");
    };
    download->close();
    ASSERT_TRUE(WaitUntil([&] { return download.isNull() && settings.isNull(); }));
    EXPECT_TRUE(QFile::exists(m_output + "/J50.tif"));
}

TEST_F(Srtm3DownloadTest, ClosingWhileTheLengthIsAskedForWaitsForTheStartToReturn)
{
    HttpRouteOptions late;
    // The first answer is held back for 500 ms, and the close comes after 100 ms, in the middle of
    // the wait.
    late.delayMs = 500;
    ServeArchive(Tiles({0}), late);
    auto* download = new KVRSRTM3DownloadDialog(&m_window);
    QPointer<KVRSRTM3DownloadDialog> watched = download;
    download->show();
    bool hiddenAtOnce = false;
    // The timer fires while StartSRTM3Download below is still waiting in its event loop. That
    // keeps the captured locals alive when the lambda runs.
    QTimer::singleShot(100, [&] {
        download->close();
        hiddenAtOnce = !download->isVisible();
    });
    download->StartSRTM3Download(m_server.BaseUrl() + "/srtm/J50.zip", m_output + "/J50.zip");
    EXPECT_TRUE(hiddenAtOnce);
    // Hiding happens at once, but the object must outlive the call still running on it. It is
    // deleted after StartSRTM3Download has returned.
    ASSERT_FALSE(watched.isNull());
    ASSERT_TRUE(WaitUntil([&] { return watched.isNull(); }));
    // The condition is never true, so this just runs events for another 300 ms. A late answer that
    // still wrote a file would show up in the check below.
    WaitUntil([] { return false; }, 300);
    EXPECT_EQ(QStringList(), Files(m_output));
}
