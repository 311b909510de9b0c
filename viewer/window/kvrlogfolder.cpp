/*
 * Finds the log folder by really trying to write, keeps the answer for the process and lets an
 * override, guarded by a mutex, go before it on each call.
 */
#include "window/kvrlogfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include "ekfile.h"

namespace KVR {
namespace {

QMutex g_overrideMutex;
QString g_override;

} // namespace

QString KVRChooseLogFolder(const QString& programFolder, const QString& appDataFolder)
{
    const QString folder = QDir::cleanPath(programFolder) + QStringLiteral("/LogFile/");
    // The process id in the name keeps two viewers starting together from deleting each other's
    // probe.
    const QString probePath = folder + QStringLiteral(".write-probe-%1").arg(QCoreApplication::applicationPid());
    QFile probe(probePath);
    if (QDir().mkpath(folder) && probe.open(QIODevice::WriteOnly)) {
        probe.close();
        probe.remove();
        return folder;
    }
    // This folder is only named here, not created; the message handler creates it before writing.
    return QDir::cleanPath(appDataFolder) + QStringLiteral("/Orvanta/LogFile/");
}

QString KVRLogFolder()
{
    {
        QMutexLocker lock(&g_overrideMutex);
        if (!g_override.isEmpty())
            return g_override;
    }
    // The static is initialised once, even when several threads call first. applicationDirPath
    // needs the application object, so without an override the first call must come after that
    // object is created.
    static const QString folder = KVRChooseLogFolder(
        QCoreApplication::applicationDirPath(), QString::fromUtf8(EKC::EKFile::GetSystemAppDataPath().Cstr()));
    return folder;
}

void KVRSetLogFolderOverride(const QString& folder)
{
    QMutexLocker lock(&g_overrideMutex);
    g_override = folder;
    if (!g_override.isEmpty() && !g_override.endsWith('/'))
        g_override += '/';
}

} // namespace KVR
