/*
 * Starts detached programs through Qt, or through a replaceable starter that a mutex guards.
 */
#include "tool/kvrprocesslauncher.h"

#include <QMutex>
#include <QMutexLocker>
#include <QProcess>

namespace KVR {
namespace {

QMutex g_mutex;
KVRProcessLauncher::Starter g_starter;

} // namespace

bool KVRProcessLauncher::StartDetached(const QString& strProgram, const QStringList& arguments, const QString& strWorkingFolder)
{
    Starter starter;
    {
        QMutexLocker lock(&g_mutex);
        // Copied so that the call runs outside the lock; a starter that itself called SetStarter
        // would otherwise deadlock.
        starter = g_starter;
    }
    if (starter)
        return starter(strProgram, arguments, strWorkingFolder);
    return QProcess::startDetached(strProgram, arguments, strWorkingFolder);
}

void KVRProcessLauncher::SetStarter(Starter starter)
{
    QMutexLocker lock(&g_mutex);
    g_starter = std::move(starter);
}

} // namespace KVR
