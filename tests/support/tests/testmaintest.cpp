/*
 * Checks the process state that the test program's start-up must leave behind: locale, time zone,
 * text codec, private folders and Qt attributes. The tests only read this state.
 */
#include <QCoreApplication>
#include <QDir>
#include <QTextCodec>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <ctime>

TEST(TestMain, NumericLocaleIsC)
{
    // A null locale asks for the current setting without changing it.
    EXPECT_STREQ(setlocale(LC_NUMERIC, nullptr), "C");
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", 1.5);
    EXPECT_STREQ(text, "1.5");
    EXPECT_EQ(std::strtod("2.25", nullptr), 2.25);
}

TEST(TestMain, ProcessRunsInShanghaiTimeWithUtf8Text)
{
    const time_t epoch = 0;
    tm local{};
    ASSERT_NE(localtime_r(&epoch, &local), nullptr);
    // The epoch is 00:00 UTC, which is 08:00 in a zone eight hours ahead.
    EXPECT_EQ(local.tm_hour, 8);
    EXPECT_EQ(QTextCodec::codecForLocale()->name(), "UTF-8");
}

TEST(TestMain, HomeAndAppDataArePrivateTemporaryFolders)
{
    const QString home = qEnvironmentVariable("HOME");
    EXPECT_TRUE(home.startsWith("/tmp/orvanta-test-")) << home.toStdString();
    EXPECT_TRUE(QDir(home).exists());
    for (const char* name : {"APPDATA", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        const QString folder = qEnvironmentVariable(name);
        // The added slash keeps a sibling folder whose name merely begins with the home path from
        // matching.
        EXPECT_TRUE(folder.startsWith(home + "/")) << name << "=" << folder.toStdString();
        EXPECT_TRUE(QDir(folder).exists()) << name;
    }
}

TEST(TestMain, GuiMainSharesContextsAndAvoidsNativeDialogs)
{
    // Qt needs this attribute set before the application object is constructed, so it cannot be
    // switched on here.
    EXPECT_TRUE(QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts));
    EXPECT_TRUE(QCoreApplication::testAttribute(Qt::AA_DontUseNativeDialogs));
}
