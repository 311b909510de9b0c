// The map-source package download: complete file only under its final name, failures and closing
// leave nothing behind.
#include "dialog/kvrprompt.h"
#include "dialog/kvrupdatemapsourcedialog.h"
#include "tool/kvronlinesettings.h"

#include "dialogprobe.h"
#include "loopbackhttpserver.h"
#include "qtmessagerecorder.h"
#include "servicesini.h"
#include "tempappdata.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace KVR;
using TestSupport::HttpResponse;
using TestSupport::HttpRouteOptions;
using TestSupport::LoopbackHttpServer;

namespace {

// The pattern avoids a plain 256-byte repeat, so a lost, doubled or swapped block changes the
// content and not just the size. The multiplier alone would repeat after 256 bytes; the i / 97
// term shifts it. Byte 0 is 0, while byte 256 is (7936 + 2) & 0xff = 2.
QByteArray Package(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 31 + i / 97) & 0xff);
    return bytes;
}

class MapSourceUpdate : public ::testing::Test
{
protected:
    // The ini has to carry the loopback server's address before a test presses the update button.
    void SetUp() override
    {
        WriteServicesIni(m_server.BaseUrl());
        // Prompts are recorded and answered with Ok at once, so a failure message cannot block a
        // test waiting for a user. The lambda captures this, so it must not stay installed beyond
        // the fixture.
        KVRPrompt::SetAnswerer([this](const KVRPromptRequest& request) {
            m_prompts.append(request);
            return QVariant(int(QMessageBox::Ok));
        });
        m_dialog = new KVRUpdateMapSourceDialog(nullptr);
        m_dialog->show();
    }

    void TearDown() override
    {
        // After a finished or cancelled download the dialog is already gone and the pointer is
        // null, which delete accepts. The dialog goes before the answerer, so a prompt raised
        // while it is destroyed is still recorded.
        delete m_dialog.data();
        KVRPrompt::SetAnswerer({});
        // The online settings are static state shared by the tests, and one test overrides the
        // server entry.
        KVROnlineSettings::Reload();
    }

    QString Zip() const { return m_appData.Path() + "/Orvanta/Temp/BaseLayers.zip"; }
    QString Part() const { return Zip() + ".part"; }
    QPushButton* UpdateButton() const { return FindButton(m_dialog, QString::fromUtf8("更新")); }
    QPushButton* CancelButton() const { return FindButton(m_dialog, QString::fromUtf8("取消")); }

    TestSupport::TempAppData m_appData;
    LoopbackHttpServer m_server;
    QList<KVRPromptRequest> m_prompts;
    // Becomes null when the dialog is destroyed, which the tests use as the sign that it has
    // closed and deleted itself.
    QPointer<KVRUpdateMapSourceDialog> m_dialog;
};

} // namespace

TEST_F(MapSourceUpdate, FinishedDownloadIsTheServedPackageUnderItsFinalName)
{
    const QByteArray package = Package(256 * 1024);
    // Sending the body in four delayed pieces keeps the download running long enough for the
    // second press below to meet it.
    HttpRouteOptions slow;
    slow.pieces = 4;
    slow.pieceDelayMs = 30;
    m_server.AddRoute("GET", "/Layer/BaseLayers.zip", HttpResponse{200, {}, package}, slow);
    // An older package and a stale partial file are replaced.
    ASSERT_TRUE(QDir().mkpath(m_appData.Path() + "/Orvanta/Temp"));
    // Each QFile closes at the end of its pass, so no handle is open when the download replaces
    // the files.
    for (const QString& path : {Zip(), Part()}) {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old bytes");
    }

    int finished = 0;
    QByteArray seen;
    // Starts as true so that the check below fails if the signal never arrives.
    bool partSeen = true;
    bool hiddenAtSignal = false;
    // The disk is inspected inside the handler because the rule is about the moment of the signal:
    // the package must already have its final name, the partial file be gone and the dialog be
    // hidden.
    QObject::connect(m_dialog, &KVRUpdateMapSourceDialog::SignalDownloadFinished, [&] {
        ++finished;
        QFile zip(Zip());
        seen = zip.open(QIODevice::ReadOnly) ? zip.readAll() : QByteArray("<missing>");
        partSeen = QFile::exists(Part());
        hiddenAtSignal = m_dialog && !m_dialog->isVisible();
    });

    UpdateButton()->click();
    EXPECT_FALSE(UpdateButton()->isEnabled());
    // A second press while the download runs starts nothing.
    m_dialog->UpdateMapSource();
    ASSERT_TRUE(WaitUntil([this] { return m_dialog.isNull(); }));
    // One more round of events gives a surplus signal or prompt the chance to show up in the
    // counts.
    QCoreApplication::processEvents();

    EXPECT_EQ(finished, 1);
    // Compared as a bool so that a mismatch prints the size and not 256 KiB of bytes.
    EXPECT_TRUE(seen == package) << seen.size();
    EXPECT_FALSE(partSeen);
    EXPECT_TRUE(hiddenAtSignal);
    EXPECT_FALSE(QFile::exists(Part()));
    EXPECT_EQ(m_server.RequestCount(), 1);
    EXPECT_TRUE(m_prompts.isEmpty());
}

TEST_F(MapSourceUpdate, FailedDownloadLeavesNoFileAndTheDialogReady)
{
    // No route: the server answers 404.
    int finished = 0;
    QObject::connect(m_dialog, &KVRUpdateMapSourceDialog::SignalDownloadFinished, [&finished] { ++finished; });
    UpdateButton()->click();
    // The failure arrives asynchronously, and the extra event round afterwards would expose a
    // second prompt.
    ASSERT_TRUE(WaitUntil([this] { return !m_prompts.isEmpty(); }));
    QCoreApplication::processEvents();

    ASSERT_EQ(m_prompts.size(), 1);
    EXPECT_EQ(m_prompts[0].title, QString::fromUtf8("注意"));
    EXPECT_EQ(m_prompts[0].text, QString::fromUtf8("图源更新失败，请稍后再试。"));
    EXPECT_EQ(finished, 0);
    EXPECT_FALSE(QFile::exists(Zip()));
    EXPECT_FALSE(QFile::exists(Part()));
    // Fatal, because the lines below dereference the dialog.
    ASSERT_FALSE(m_dialog.isNull());
    EXPECT_TRUE(m_dialog->isVisible());
    EXPECT_TRUE(UpdateButton()->isEnabled());
    EXPECT_TRUE(CancelButton()->isEnabled());

    // After an error the user may try again.
    m_server.AddRoute("GET", "/Layer/BaseLayers.zip", HttpResponse{200, {}, "zip"});
    UpdateButton()->click();
    ASSERT_TRUE(WaitUntil([this] { return m_dialog.isNull(); }));
    // The connection from the first attempt is still in place, so a count of 1 covers both
    // attempts: none for the failure, one for the retry.
    EXPECT_EQ(finished, 1);
    QFile zip(Zip());
    ASSERT_TRUE(zip.open(QIODevice::ReadOnly));
    EXPECT_EQ(zip.readAll(), QByteArray("zip"));
}

TEST_F(MapSourceUpdate, ClosingDuringTheDownloadStopsItQuietly)
{
    HttpRouteOptions never;
    // Ten minutes, far longer than the test runs, so the reply is still pending when Cancel is
    // pressed.
    never.delayMs = 600000;
    m_server.AddRoute("GET", "/Layer/BaseLayers.zip", HttpResponse{200, {}, "late"}, never);
    int finished = 0;
    QObject::connect(m_dialog, &KVRUpdateMapSourceDialog::SignalDownloadFinished, [&finished] { ++finished; });
    UpdateButton()->click();
    // Waiting for the request makes sure a live transfer is cancelled. The partial file exists by
    // then although no body has been sent.
    ASSERT_TRUE(WaitUntil([this] { return m_server.RequestCount() == 1; }));
    EXPECT_TRUE(QFile::exists(Part()));

    CancelButton()->click();
    RunDeferredDeletes();
    EXPECT_TRUE(m_dialog.isNull());
    // Let anything the aborted request still posts arrive.
    WaitUntil([] { return false; }, 100);
    EXPECT_EQ(finished, 0);
    EXPECT_TRUE(m_prompts.isEmpty());
    EXPECT_FALSE(QFile::exists(Part()));
    EXPECT_FALSE(QFile::exists(Zip()));
}

TEST_F(MapSourceUpdate, UnwritableTemporaryFolderOnlyLogs)
{
    ASSERT_TRUE(QDir().mkpath(m_appData.Path() + "/Orvanta"));
    {
        // A regular file where the folder belongs: no write succeeds below it, even for root.
        QFile blocker(m_appData.Path() + "/Orvanta/Temp");
        // Opening for writing creates the file; the inner scope closes it before the download
        // tries the path.
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    m_server.AddRoute("GET", "/Layer/BaseLayers.zip", HttpResponse{200, {}, "zip"});
    TestSupport::QtMessageRecorder log;
    UpdateButton()->click();
    // The condition is never true, so this runs the event loop for the full 100 ms, time in which
    // an unwanted request would reach the server.
    WaitUntil([] { return false; }, 100);

    EXPECT_EQ(log.CountContaining(QString::fromUtf8("当前路径无法写入临时下载图源文件")), 1) << log.Text().toStdString();
    EXPECT_EQ(m_server.RequestCount(), 0);
    EXPECT_TRUE(m_prompts.isEmpty());
    EXPECT_TRUE(UpdateButton()->isEnabled());
    EXPECT_FALSE(m_dialog.isNull());
}

TEST_F(MapSourceUpdate, NoUpdateServerFailsAtOnce)
{
    KVROnlineSettings::SetValueForTest("Servers/UpdateServer", QString());
    UpdateButton()->click();

    // No waiting comes before this check: the prompt has to appear within click() itself, without
    // a network round trip.
    ASSERT_EQ(m_prompts.size(), 1);
    EXPECT_EQ(m_prompts[0].text, QString::fromUtf8("图源更新失败，请稍后再试。"));
    EXPECT_EQ(m_server.RequestCount(), 0);
    EXPECT_FALSE(QFile::exists(Part()));
    EXPECT_TRUE(UpdateButton()->isEnabled());
}
