/*
 * Prepares the user's own map-source folder and returns its path with a trailing "/". The check
 * runs on each call, so a folder that has lost its last ".zrc" file is seeded again.
 */
#include "tool/kvrmapsourcefolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include "ekfile.h"

namespace KVR {

namespace {

bool HoldsZrc(const QString& strFolder)
{
    QDirIterator it(strFolder, {QStringLiteral("*.zrc")}, QDir::Files, QDirIterator::Subdirectories);
    return it.hasNext();
}

// Copies what the target lacks; existing files are kept.
void CopyFolder(const QString& strSource, const QString& strTarget)
{
    const QDir source(strSource);
    QDirIterator it(strSource, QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        // Plain concatenation, so strTarget must end in "/". A seed file sub/a.zrc lands in
        // sub/a.zrc below the target.
        const QString target = strTarget + source.relativeFilePath(it.filePath());
        QDir().mkpath(QFileInfo(target).path());
        // QFile::copy never overwrites; the test merely spares a copy bound to fail.
        if (!QFileInfo::exists(target))
            QFile::copy(it.filePath(), target);
    }
}

} // namespace

QString GetMapSourceFolder()
{
    const QString folder =
        QString::fromLocal8Bit((EKC::EKFile::GetSystemAppDataPath() + "/Orvanta/Resource/Layer/").Cstr());
    QDir().mkpath(folder);
    if (!HoldsZrc(folder)) {
        const QString seed = QString::fromLocal8Bit((EKC::EKFile::GetAppPath() + "Resource/Layer/").Cstr());
        if (QFileInfo(seed).isDir())
            CopyFolder(seed, folder);
    }
    return folder;
}

} // namespace KVR
