// The built program starts, logs, reaches the running engine and quits through its test hook.
// Every run writes the one log beside the program, so the runs share a single case.
#include "viewerrun.h"

#include "loopbackhttpserver.h"
#include "tempappdata.h"
#include "testfiles.h"

#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <locale.h>

using namespace ViewerRunTest;

namespace {

const int kRunTimeoutMs = 120000;

// Builds de_DE.UTF-8 into folder; true when the C library can then load it from there.
bool BuildGermanLocale(const QString& folder)
{
    const std::string command = "localedef -i de_DE -f UTF-8 '" + folder.toStdString() + "/de_DE.UTF-8' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        return false;
    setenv("LOCPATH", folder.toLocal8Bit().constData(), 1);
    locale_t german = newlocale(LC_NUMERIC_MASK, "de_DE.UTF-8", nullptr);
    unsetenv("LOCPATH");
    if (!german)
        return false;
    freelocale(german);
    return true;
}

void ExpectCleanRun(const ViewerRun& run, const QString& logText)
{
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.standardError.constData();
    EXPECT_FALSE(run.standardError.contains("AA_ShareOpenGLContexts")) << run.standardError.constData();
    EXPECT_FALSE(logText.contains("AA_ShareOpenGLContexts")) << logText.toStdString();
    const StartLine start = FindStartLine(logText);
    EXPECT_EQ(start.numericLocale.toStdString(), "C") << logText.toStdString();
    EXPECT_GT(start.milliseconds, 0);
}

} // namespace

TEST(ProgramStart, StartsLogsAndQuitsOnceTheEngineRuns)
{
    TestSupport::TempAppData appData;
    TestSupport::LoopbackHttpServer server;
    PointAllServicesAt(server.BaseUrl());
    const QString logPath = ViewerLogPath(appData.Path());
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();

    const ViewerRun first = RunViewerUntilStarted(env, kRunTimeoutMs);
    const QString firstLog = QString::fromUtf8(TestSupport::ReadFile(logPath));
    {
        SCOPED_TRACE("first run");
        ExpectCleanRun(first, firstLog);
        const QRegularExpression versionLine(
            QStringLiteral(R"(^\[ Debug \] \[ \d{4}-\d\d-\d\d \d\d:\d\d:\d\d:\d{3} \] \[ [^:]+:\d+ ThreadID=\d+ \] - 程序版本:)"),
            QRegularExpression::MultilineOption);
        EXPECT_TRUE(versionLine.match(firstLog).hasMatch()) << firstLog.toStdString();
        EXPECT_TRUE(firstLog.contains(QStringLiteral("] - 引擎版本:"))) << firstLog.toStdString();
    }

    // A second run empties the log first, and keeps numbers in the C locale under a German one.
    QFile log(logPath);
    ASSERT_TRUE(log.open(QIODevice::Append));
    log.write("marker line between two runs\n");
    log.close();
    QTemporaryDir locales;
    ASSERT_TRUE(locales.isValid());
    const bool german = BuildGermanLocale(locales.path());
    QProcessEnvironment germanEnv = env;
    if (german) {
        germanEnv.insert("LOCPATH", locales.path());
        germanEnv.insert("LC_ALL", "de_DE.UTF-8");
    }
    const ViewerRun second = RunViewerUntilStarted(germanEnv, kRunTimeoutMs);
    const QString secondLog = QString::fromUtf8(TestSupport::ReadFile(logPath));
    {
        SCOPED_TRACE("second run");
        ExpectCleanRun(second, secondLog);
        EXPECT_FALSE(secondLog.contains("marker line between two runs"));
        EXPECT_TRUE(secondLog.contains(QStringLiteral("] - 程序版本:")));
    }
    if (!german)
        GTEST_SKIP() << "localedef could not build de_DE.UTF-8: the second run kept the test's locale";
}
