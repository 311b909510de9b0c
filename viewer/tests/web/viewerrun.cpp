/*
 * Helpers for tests that start the viewer as a child process: one points its settings at a test
 * server, one runs it to the end and collects the outcome, and two find and read its log. The
 * settings have to be written before the run, and the log is read after it.
 */
#include "viewerrun.h"

#include "servicesini.h"
#include "tool/kvronlinesettings.h"
#include "window/kvrlogfolder.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>

namespace ViewerRunTest {

void PointAllServicesAt(const QString& base)
{
    WriteServicesIni(base);
    {
        // The inner scope matters: QSettings writes its changes to disk when destroyed, so
        // Reload() finds them in the file.
        QSettings settings(KVR::KVROnlineSettings::FilePath(), QSettings::IniFormat);
        settings.setIniCodec("UTF-8");
        settings.setValue("Servers/WebServer", base + "/web/");
        settings.setValue("AMap/BaseUrl", base + "/amap/");
        settings.setValue("Tianditu/BaseUrl", base + "/tianditu/");
    }
    KVR::KVROnlineSettings::Reload();
}

ViewerRun RunViewerUntilStarted(QProcessEnvironment env, int timeoutMs)
{
    env.insert("ORVANTA_QUIT_AFTER_FIRST_FRAME", "1");
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(QCoreApplication::applicationDirPath() + "/OrvantaViewer", QStringList());
    ViewerRun run;
    // A program that cannot be started returns the defaults, finished false and exit code -1.
    if (!process.waitForStarted(timeoutMs))
        return run;
    run.finished = process.waitForFinished(timeoutMs);
    if (!run.finished) {
        process.kill();
        process.waitForFinished(5000);
    }
    // A crash also gives -1, so finished tells it from a run that was killed.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.standardError = process.readAllStandardError();
    return run;
}

QString ViewerLogPath(const QString& appDataFolder)
{
    return KVR::KVRChooseLogFolder(QCoreApplication::applicationDirPath(), appDataFolder) + "OrvantaViewer.log";
}

StartLine FindStartLine(const QString& logText)
{
    // A line ending in "] - LC_NUMERIC=C, 812 ms since start" gives "C" and 812; the multiline
    // option lets $ match at each line end.
    static const QRegularExpression pattern(QStringLiteral(R"(\] - LC_NUMERIC=(\S*), (\d+) ms since start$)"),
                                            QRegularExpression::MultilineOption);
    StartLine line;
    const QRegularExpressionMatch match = pattern.match(logText);
    if (match.hasMatch()) {
        line.numericLocale = match.captured(1);
        line.milliseconds = match.captured(2).toLongLong();
    }
    return line;
}

} // namespace ViewerRunTest
