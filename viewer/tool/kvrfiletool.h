#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QMap>
#include <QString>
#include <QStringList>

#include "ekstring.h"

namespace KVR {

// The viewer's stateless file, folder and path helpers: path parts, data-set siblings, backups and archives.
class KVRFileTool
{
public:
    // Path parts ("/data/roads.old.shp": folder /data, base roads.old, suffix shp, name prefix roads).
    static QString GetFileDir(const QString& path);
    static QString GetBaseName(const QString& path);
    static QString GetFileName(const QString& path);
    static QString GetSuffix(const QString& path);
    static QString GetDotSuffix(const QString& path);
    static QString GetFileNamePrefix(const QString& name);
    static QString RemoveSuffix(const QString& path);
    static QString GetPathWithoutSuffix(const QString& path);
    static QString GetNewFilePath(const QString& path, bool keepName);
    static QString GetEKStringFileDir(const EKC::EKString& path);

    // Tests.
    static bool IsFileExist(const EKC::EKString& path);
    static bool IsNetworkPath(const EKC::EKString& path);
    static bool IsVectorFile(const QString& path);
    static bool HasFileWithBaseName(const QString& dir, const QStringList& nameFilters, const QString& name);
    static void GetZrcFileType(const QString& path, int& isTerrain);
    static bool IsNewerVersion(const QString& current, const QString& candidate);

    // Content.
    static void ReadFileData(const QString& path, QByteArray& data);
    static QString GetFileMd5(const QString& path);
    static qint64 GetFileSize(const QString& path);

    // Copying, creating and removing; nothing is removed through an empty or relative path.
    static bool CopyFile(const QString& source, const QString& target, bool replace);
    static bool MakePath(const QString& dir);
    static void RemoveDir(const QString& dir);
    static void ResetDir(const QString& dir, bool makeWritable);
    static void SetPermissionsRecursively(const QString& dir, QFileDevice::Permissions permissions);
    // Adds owner read and write to every file below the folder, keeping the other bits.
    static void MakeFilesWritable(const QString& dir);
    static void RemoveCADCacheFiles(const QString& cadPath);
    static QString GetKmzTempDir(const QString& kmzPath);
    static void RemoveKmzTempDir(const QString& kmzPath);

    // Listing and sorting.
    static void GetFileList(const QString& dir, const QStringList& nameFilters, QStringList& list);
    static bool GetAllFileList(const QString& dir, const QStringList& nameFilters, QStringList& list);
    static bool GetSubDirMap(const QString& dir, QMap<QString, QString>& map);
    static void SortByLocale(QStringList& list);

    // Backups and archives; an empty result means nothing was written.
    static QString BackupFile(const QString& path, const QString& dir);
    static bool BackupDataFile(const QString& path);
    static QString PackBackupFiles(const QString& dir, const QString& baseName, const QStringList& names);
    // Packs a data file (shp, zgd, dxf and dwg with their companion files) into "<name>.zip"
    // beside it; zipPath becomes empty when packing failed.
    static void CompressDataFile(const QString& path, QString& zipPath);
    // The same archive written into targetFolder instead of beside the data.
    static void CompressDataFile(const QString& dataFile, QString& zipPath, const QString& targetFolder);
    // Unpacks the zip archive entry by entry below dir (created when missing). An entry whose
    // name is absolute, names a drive, holds a backslash or leaves dir, a symbolic link, or one
    // whose folder on disk leads out of dir is skipped and logged, as is one that cannot be read
    // or written whole. With refused given, the names of such entries are put there first and
    // an archive holding any is not unpacked at all. Returns the absolute paths of the files
    // written; empty for an archive that cannot be opened.
    static QStringList ExtractZipSafely(const QString& zipPath, const QString& dir, QStringList* refused = nullptr);

    // System files are never edited: always false.
    static bool ModifyHostsFile();

    // Track points of a GPX file by their time, "yyyy:MM:dd HH:mm:ss" eight hours after UTC,
    // as "lon;lat;ele". False when the file cannot be opened.
    static bool ReadGpxTrackPoints(const QString& path, QMap<QString, QString>& points);

private:
    static void CompressDataFileInto(const QString& path, const QString& archiveDir, QString& zipPath);
};

} // namespace KVR
