// The about box's version text and content, the QR-code box and the splash picture.
#include "dialog/kvraboutdialog.h"
#include "dialog/kvrsplashscreen.h"
#include "dialog/kvrwechatdialog.h"
#include "window/kvrglobals.h"

#include "dialogprobe.h"
#include "kvrversion.h"

#include <QPointer>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace KVR;

TEST(AboutVersionText, BuildNumberIsReplacedByTheBuildDate)
{
    struct Case
    {
        const char* version;
        const char* stamp;
        const char* text;
    };
    // A one-digit day comes both with the padding blank that __DATE__ writes and with a single
    // blank, and has to end as 09 either way. Without a dot the whole version is replaced; an
    // empty last part, as in "1.2.", simply receives the date.
    const Case cases[] = {
        {"2.1.5.7", "Mar  9 2019", "2.1.5.20190309"},
        {"2.1.5.7", "Dec 19 2019", "2.1.5.20191219"},
        {"2.1.5.7", "Mar 9 2019", "2.1.5.20190309"},
        {"3.0", "Jan  1 2024", "3.20240101"},
        {"7", "Feb 29 2024", "20240229"},
        {"", "Oct 31 2023", "20231031"},
        {"1.2.", "Jun 30 2022", "1.2.20220630"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " / " + c.stamp);
        EXPECT_EQ(KVRAboutDialog::VersionText(c.version, c.stamp), QString(c.text));
    }
}

TEST(AboutDialog, ShowsVersionsNoticesAndLogo)
{
    // The global has to be filled before the dialog is built, as a label is expected to show this
    // value. It is cleared at the end so that later tests in the process do not inherit it.
    g_strEngineVersion = "5.1.0.3";
    QPointer<KVRAboutDialog> dialog = new KVRAboutDialog(nullptr);
    const QStringList texts = LabelTexts(dialog);
    const QString version = KVRAboutDialog::VersionText(KVR_FILE_VERSION, __DATE__);
    EXPECT_EQ(version.count('.'), 3) << version.toStdString();
    // The dialog's library may have been compiled on another day than this test: the date stamp
    // is compared by form only.
    const QStringList versionLabels = texts.filter(QRegularExpression(QString::fromUtf8("^版本  .*\\d{8}$")));
    ASSERT_EQ(versionLabels.size(), 1) << texts.join('|').toStdString();
    // Cutting eight characters off both sides removes the two date stamps and leaves the label and
    // the leading version parts to compare.
    EXPECT_EQ(versionLabels[0].chopped(8), (QString::fromUtf8("版本  ") + version).chopped(8));
    EXPECT_TRUE(texts.contains(QString::fromUtf8("引擎版本 5.1.0.3"))) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains("zozo4"));
    EXPECT_TRUE(texts.contains(QString::fromUtf8("      关于OrvantaViewer")));

    // Each heading is followed by its body text, which starts with four blanks.
    for (const char* heading : {"    版权声明", "    免责申明", "    业务联系", "    警告声明"}) {
        SCOPED_TRACE(heading);
        // The entry right after a heading is taken as its body, so a heading at the very end of
        // the list fails the second assertion.
        const int at = texts.indexOf(QString::fromUtf8(heading));
        ASSERT_GE(at, 0);
        ASSERT_LT(at + 1, texts.size());
        EXPECT_TRUE(texts[at + 1].startsWith("    ")) << texts[at + 1].toStdString();
        EXPECT_GT(texts[at + 1].trimmed().size(), 0);
    }
    EXPECT_TRUE(ShowsPicture(dialog));
    EXPECT_EQ(dialog->size(), QSize(560, 500));
    g_strEngineVersion.clear();
    delete dialog.data();
}

TEST(InfoPictures, QrCodeAndSplashShowTheirPictures)
{
    QPointer<KVRWeChatDialog> wechat = new KVRWeChatDialog(nullptr);
    EXPECT_TRUE(ShowsPicture(wechat));
    EXPECT_TRUE(LabelTexts(wechat).contains(QString::fromUtf8("扫一扫 关注我们的微信公众平台")));
    EXPECT_EQ(wechat->size(), QSize(394, 272));
    delete wechat.data();

    KVRSplashScreen splash;
    EXPECT_FALSE(splash.pixmap().isNull());
}
