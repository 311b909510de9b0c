/*
 * Checks the files behind the bubble's web page: the page and two scripts, written below a
 * temporary application data directory. One case writes twice into the same folder and compares
 * the bytes with the page text and the bundled resources. The other blocks the page's path and
 * checks the result, the path and the log. Each case creates its TempAppData before asking for the
 * folder, whose path depends on it.
 */
#include "widget/kvrbubblepage.h"

#include "ekfile.h"
#include "qtmessagerecorder.h"
#include "tempappdata.h"
#include "testfiles.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace KVR;
using TestSupport::ReadFile;

namespace {

const QString kWriteFailed = QStringLiteral("气泡弹框的临时html文件打开失败，请检查文件是否只读");

} // namespace

TEST(BubblePageFile, WritesPageAndScriptsBelowAppTemp)
{
    TestSupport::TempAppData appData;
    const QString folder = KVRBubblePage::Folder();
    EXPECT_EQ(folder, appData.Path() + "/Orvanta/Temp/webengine");
    const QString html = QStringLiteral("<p>描述 <img src=\"file:///d/a.jpg\"></p>");

    // A stale script is replaced; a folder that is missing is made.
    ASSERT_TRUE(TestSupport::WriteFile(folder + "/imageload.js", "old"));
    QString path;
    ASSERT_TRUE(KVRBubblePage::WritePage(html, folder, path));
    EXPECT_EQ(path, folder + "/temp.html");
    EXPECT_EQ(ReadFile(path), KVRBubblePage::PageText(html).toUtf8());
    const QByteArray channel = ReadFile(":/qtwebchannel/qwebchannel.js");
    const QByteArray imageload = ReadFile(":/webengine/imageload.js");
    // Without these two checks a missing resource and a missing copy could both read as empty and
    // compare equal.
    ASSERT_FALSE(channel.isEmpty());
    ASSERT_FALSE(imageload.isEmpty());
    EXPECT_EQ(ReadFile(folder + "/qwebchannel.js"), channel);
    EXPECT_EQ(ReadFile(folder + "/imageload.js"), imageload);

    // A second, shorter page leaves nothing of the first.
    ASSERT_TRUE(KVRBubblePage::WritePage("<p/>", folder, path));
    EXPECT_EQ(ReadFile(path), KVRBubblePage::PageText("<p/>").toUtf8());
    EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name),
              QStringList({"imageload.js", "qwebchannel.js", "temp.html"}));
}

TEST(BubblePageFile, UnwritablePageIsLoggedAndNotLoaded)
{
    TestSupport::TempAppData appData;
    const QString folder = KVRBubblePage::Folder();
    // A directory in the place of the page makes opening it for writing fail whatever the user's
    // rights.
    ASSERT_TRUE(QDir().mkpath(folder + "/temp.html"));
    TestSupport::QtMessageRecorder messages;
    // Starts filled, so the check below proves that a failure empties it.
    QString path = "stale";
    EXPECT_FALSE(KVRBubblePage::WritePage("<p>x</p>", folder, path));
    EXPECT_TRUE(path.isEmpty());
    EXPECT_EQ(messages.CountContaining(kWriteFailed), 1) << messages.Text().toStdString();
    EXPECT_TRUE(QFileInfo(folder + "/temp.html").isDir());
}
