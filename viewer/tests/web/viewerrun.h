// Runs of the built program (build/bin/OrvantaViewer) that quit once the engine has started.
#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>

namespace ViewerRunTest {

// How one run ended.
struct ViewerRun
{
    bool finished = false; // exited by itself within the time allowed
    int exitCode = -1;
    QByteArray standardError;
};

// Writes Services.ini into the current app-data folder with every web address of the program
// on base (a loopback test server), so no run reaches beyond the machine.
void PointAllServicesAt(const QString& base);

// Starts the program beside this binary with ORVANTA_QUIT_AFTER_FIRST_FRAME=1 added to env and
// waits for it; a run still going after timeoutMs is killed.
ViewerRun RunViewerUntilStarted(QProcessEnvironment env, int timeoutMs);

// The program's log for the app-data folder it runs with (the folder rule of the program).
QString ViewerLogPath(const QString& appDataFolder);

// The milliseconds from process start to the engine's start that the quit hook logged, and the
// LC_NUMERIC it saw; -1 and empty when the log has no such line.
struct StartLine
{
    qint64 milliseconds = -1;
    QString numericLocale;
};
StartLine FindStartLine(const QString& logText);

} // namespace ViewerRunTest
