/*
 * Swaps a folder for an unpacked package by renaming, so that a half-unpacked state never stands
 * under the final name. The package is unpacked beside the folder and checked, the current folder
 * is moved aside, the new one takes its name, and the old one is deleted last.
 */
#include "tool/kvrmapsourcepackage.h"

#include "tool/kvrfiletool.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

namespace KVR {

namespace {

bool HoldsSource(const QString& strFolder)
{
    // Only subfolders are searched, at any depth; a definition lying directly in the top folder
    // does not count.
    for (const QFileInfo& source : QDir(strFolder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
        QDirIterator it(source.filePath(), {QStringLiteral("*.zrc"), QStringLiteral("*.zfp")}, QDir::Files,
                        QDirIterator::Subdirectories);
        if (it.hasNext())
            return true;
    }
    return false;
}

bool Rename(const QString& strFrom, const QString& strTo)
{
    // A folder moves in one step; Qt's rename may copy.
    return std::rename(QFile::encodeName(strFrom).constData(), QFile::encodeName(strTo).constData()) == 0;
}

// A name beside the folder that nothing uses yet.
QString FreeName(const QString& strFolder, const QString& strTag)
{
    // If the stamped name is taken, "-1", "-2" and so on are tried until one is free.
    const QString stamp = QString::number(QDateTime::currentMSecsSinceEpoch());
    QString name = strFolder + strTag + stamp;
    for (int i = 1; QFileInfo::exists(name); ++i)
        name = strFolder + strTag + stamp + QLatin1Char('-') + QString::number(i);
    return name;
}

} // namespace

bool InstallMapSourcePackage(const QString& strPackage, const QString& strLayerFolder)
{
    // cleanPath drops a trailing "/". Without that, the suffixes added below would name entries
    // inside the folder instead of beside it.
    const QString folder = QDir::cleanPath(QDir(strLayerFolder).absolutePath());
    // Until auto-removal is switched off, each early return deletes the unpacked files through
    // this object.
    QTemporaryDir staging(folder + QStringLiteral(".update-XXXXXX"));
    if (!staging.isValid()) {
        qWarning() << "Cannot unpack the map-source package beside" << folder;
        return false;
    }
    KVRFileTool::ExtractZipSafely(strPackage, staging.path());
    if (!HoldsSource(staging.path())) {
        qWarning() << "The map-source package holds no source:" << strPackage;
        return false;
    }

    const QString old = FreeName(folder, QStringLiteral(".old-"));
    const bool hadFolder = QFileInfo(folder).isDir();
    if (hadFolder && !Rename(folder, old)) {
        qWarning() << "Cannot move the map-source folder aside:" << folder;
        return false;
    }
    if (!Rename(staging.path(), folder)) {
        qWarning() << "Cannot put the new map sources in place:" << folder;
        // Puts the previous folder back under its name, since the new one could not take it.
        if (hadFolder)
            Rename(old, folder);
        return false;
    }
    // The directory now lives under the final name, so the temporary object must no longer clean
    // up.
    staging.setAutoRemove(false);
    // The unpacking folder was private to this process.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                      QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                      QFileDevice::ExeOther);
    if (hadFolder) {
        // Read-only files can refuse deletion on some platforms, so they are made writable first.
        KVRFileTool::MakeFilesWritable(old);
        KVRFileTool::RemoveDir(old);
    }
    return true;
}

} // namespace KVR
