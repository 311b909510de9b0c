#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace KVR {

// The one way the viewer starts another program: detached, with an argument list, never
// through a shell. Tests replace the starter to record what would be started.
class KVRProcessLauncher
{
public:
    typedef std::function<bool(const QString& program, const QStringList& arguments, const QString& workingFolder)> Starter;

    // True when the program was started.
    static bool StartDetached(const QString& strProgram, const QStringList& arguments, const QString& strWorkingFolder);
    // An empty starter restores the real one.
    static void SetStarter(Starter starter);
};

} // namespace KVR
