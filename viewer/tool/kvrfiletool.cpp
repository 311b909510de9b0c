/*
 * Works on path text, files and folders, and makes and unpacks zip archives of data sets. The
 * functions keep no state of their own: each call works from its arguments, the disk and the EKC
 * path settings. A backup goes from BackupDataFile through SiblingNames either to PackBackupFiles
 * or to a plain copy, while CompressDataFile picks the parts of a data set itself; both packing
 * routes end in WriteArchive, which builds the archive under a temporary name and renames it.
 * Unpacking resolves an entry's name first, then checks its folder on disk, and only then writes
 * the file.
 */
#include "kvrfiletool.h"

#include "model/kvrpicmodel.h"

#include "ekfile.h"
#include "ekutility.h"

#include <quazip.h>
#include <quazipfile.h>
#include <quazipfileinfo.h>

#include <QCollator>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace KVR {

namespace {

// Uses local time, so names built from it follow the machine's clock and can repeat when that
// clock is set back.
QString Stamp(const char* format)
{
    return QDateTime::currentDateTime().toString(QLatin1String(format));
}

// The bytes are taken as UTF-8, the same encoding in which GetKmzTempDir hands its path to an
// EKString.
QString FromEKString(const EKC::EKString& text)
{
    return QString::fromUtf8(text.Cstr());
}

// An ending is compared as bare text with case ignored; a caller that wants the dot matched passes
// it too, as the ".bak" filter does.
bool EndsWithAny(const QString& text, std::initializer_list<const char*> endings)
{
    for (const char* ending : endings)
        if (text.endsWith(QLatin1String(ending), Qt::CaseInsensitive))
            return true;
    return false;
}

// Visits every file below the folder, sub-folders included; hidden entries and links are skipped.
void ForEachFileRecursively(const QString& dir, const std::function<void(const QFileInfo&)>& visit)
{
    // Leaving out links keeps the recursion from circling through a link to a parent folder. The
    // list is complete before the first visit, so a visitor that changes files does not disturb
    // it.
    const QFileInfoList entries =
        QDir(dir).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QFileInfo& entry : entries) {
        if (entry.isDir())
            ForEachFileRecursively(entry.filePath(), visit);
        else
            visit(entry);
    }
}

// Files of the folder whose name prefix is the base name exactly: the parts of one data set.
QStringList SiblingNames(const QString& dir, const QString& baseName)
{
    QStringList names;
    const QFileInfoList files = QDir(dir).entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    // The prefix ends at the first dot, so "roads.shp.xml" belongs to "roads". A base name that
    // itself holds a dot, such as "roads.old", equals no prefix and gives an empty list.
    for (const QFileInfo& file : files)
        if (KVRFileTool::GetFileNamePrefix(file.fileName()) == baseName)
            names << file.fileName();
    return names;
}

// Deflates the files, each under its own name at the archive's root.
bool PackFiles(const QString& archivePath, const QStringList& files, int level)
{
    QuaZip zip(archivePath);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    bool ok = true;
    std::vector<char> buffer(1 << 16);
    for (const QString& file : files) {
        QFile in(file);
        QuaZipFile out(&zip);
        // The zip entry is opened only after the source could be opened; if either fails, ok is
        // false and the copy loop is skipped. The stored name comes from the first argument of
        // QuaZipNewInfo, the entry's date from the file named by the second.
        ok = in.open(QIODevice::ReadOnly) &&
             out.open(QIODevice::WriteOnly, QuaZipNewInfo(QFileInfo(file).fileName(), file), nullptr, 0, Z_DEFLATED,
                      level);
        while (ok) {
            const qint64 n = in.read(buffer.data(), qint64(buffer.size()));
            // Zero bytes read means the end of the file and leaves ok true; a negative count or a
            // short write fails the entry. A file of 150000 bytes passes as 65536, 65536 and 18928
            // bytes, followed by a read of 0.
            ok = n >= 0 && (n == 0 || out.write(buffer.data(), n) == n);
            if (n == 0)
                break;
        }
        if (out.isOpen())
            out.close();
        // Asked after the close, because closing flushes the last compressed data and can fail
        // itself.
        ok = ok && out.getZipError() == UNZ_OK;
        if (!ok)
            break;
    }
    // Closing writes the archive's central directory, without which the entries cannot be found,
    // so the zip error has to be read once more after it.
    zip.close();
    return ok && zip.getZipError() == UNZ_OK;
}

// Packs the files at the archive's root. The archive is written under a temporary name in
// its own folder and renamed into place, so a failure never leaves a broken archive there.
bool WriteArchive(const QString& archivePath, const QStringList& files, int level = Z_DEFAULT_COMPRESSION)
{
    // Refused here so that a successful result stands for an archive with at least one file in it.
    if (files.isEmpty()) {
        qWarning() << "No files to pack into" << archivePath;
        return false;
    }
    const QFileInfo target(archivePath);
    // The temporary file has to be in the target's folder because a rename works only within one
    // file system.
    QTemporaryFile temp(target.absolutePath() + "/" + target.fileName() + ".XXXXXX");
    if (!temp.open()) {
        qWarning() << "Cannot create an archive in" << target.absolutePath() << temp.errorString();
        return false;
    }
    // QTemporaryFile creates its file for the owner alone; without this the finished archive would
    // keep that restriction after the rename.
    temp.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                        QFileDevice::ReadOther);
    // Closing keeps the file on disk under its unique name, so PackFiles can open it by path. On
    // the failure returns below, temp's destructor removes it.
    temp.close();
    const QString tempPath = temp.fileName();
    if (!PackFiles(tempPath, files, level)) {
        qWarning() << "Packing failed:" << archivePath;
        return false;
    }
    // On Unix std::rename replaces an older archive of the same name in one step, whereas
    // QFile::rename refuses when the target exists.
    if (std::rename(QFile::encodeName(tempPath).constData(), QFile::encodeName(archivePath).constData()) != 0) {
        qWarning() << "Cannot move the archive into place:" << archivePath;
        return false;
    }
    // The file now belongs to the archive's name, so temp must no longer remove anything under its
    // old one.
    temp.setAutoRemove(false);
    return true;
}

// The reader's name() leaves out a namespace prefix, so both "trkpt" and "gpx:trkpt" match
// "trkpt".
bool IsElement(const QXmlStreamReader& reader, const char* name)
{
    return reader.name().compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// "2019-05-01T08:30:15Z" gives "2019:05:01 16:30:15": the photo clock runs eight hours ahead.
QString GpxTimeKey(const QString& time)
{
    const int t = time.lastIndexOf(QLatin1Char('T'));
    if (t < 0)
        return QString();
    QString date = time.left(t);
    date.replace(QLatin1Char('-'), QLatin1Char(':'));
    // Eight characters after the "T" are the hours, minutes and seconds; a fraction or zone mark
    // behind them is cut off, so "08:30:15.250Z" counts as "08:30:15". The shift is 8 * 3600 =
    // 28800 seconds.
    return AddSecondsToExifTime(date + QLatin1Char(' ') + time.mid(t + 1, 8), 28800);
}

// The path below root that a zip entry names, or empty when the name is absolute, leaves root or
// holds a NUL (the file system would cut the name there).
QString EntryTarget(const QString& root, const QString& entryName)
{
    // Names written on another system: a backslash may be its separator, "C:" its drive.
    if (entryName.contains(QLatin1Char('\\')) ||
        (entryName.size() >= 2 && entryName[1] == QLatin1Char(':') && entryName[0].isLetter()))
        return QString();
    // Cleaning folds inner ".." steps first, so looking at the start of the name is enough:
    // "a/../b" becomes "b" and is accepted, "a/../../b" becomes "../b" and is refused.
    const QString name = QDir::cleanPath(entryName);
    if (name.isEmpty() || name.contains(QChar(0)) || name == QLatin1String(".") || QDir::isAbsolutePath(name) || name == QLatin1String("..") ||
        name.startsWith(QLatin1String("../")))
        return QString();
    const QString target = QDir::cleanPath(root + QLatin1Char('/') + name);
    // The slash is part of the comparison so that "/data/out2" does not pass as lying below
    // "/data/out". This relies on root being absolute, clean and without a trailing slash.
    return target.startsWith(root + QLatin1Char('/')) ? target : QString();
}

// A symbolic link stored by a Unix zip: the file type in the upper half of the attributes.
bool IsSymbolicLinkEntry(QuaZip& zip)
{
    QuaZipFileInfo64 info;
    // Mode 0120777 masked with 0170000 leaves 0120000, the Unix type of a symbolic link; a regular
    // file leaves 0100000. When the entry's information cannot be read the answer is false.
    return zip.getCurrentFileInfo(&info) && ((info.externalAttr >> 16) & 0170000) == 0120000;
}

// The entry's folder, once made, must still lie inside the root on disk: a link already
// standing in the folder must not lead the entry elsewhere.
bool LiesInside(const QString& canonicalRoot, const QString& target)
{
    // A link at the target itself is refused as well, since writing to it could change the file it
    // points to.
    if (QFileInfo(target).isSymLink())
        return false;
    // canonicalFilePath resolves the links on the way and is empty for a folder that does not
    // exist, so the folder must be created before this is called. The root has to be canonical
    // too, or the comparison would fail wherever a link leads to it.
    const QString folder = QFileInfo(QFileInfo(target).path()).canonicalFilePath();
    return !folder.isEmpty() && (folder == canonicalRoot || folder.startsWith(canonicalRoot + QLatin1Char('/')));
}

// Copies the open entry over target through a temporary file: a short read or write leaves
// target as it was (an earlier entry of the same name stays whole).
bool WriteEntry(QuaZipFile& entry, const QString& target)
{
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    char buffer[64 * 1024];
    bool ok = true;
    for (;;) {
        const qint64 n = entry.read(buffer, sizeof buffer);
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0)
            break;
        if (out.write(buffer, n) != n) {
            ok = false;
            break;
        }
    }
    // A damaged entry fails its check only at the close.
    entry.close();
    // Uncommitted, the temporary file goes with out.
    return ok && entry.getZipError() == UNZ_OK && out.commit();
}

} // namespace

// Works on the text alone, without touching the disk. A bare file name such as "roads.shp" gives
// ".", not an empty string.
QString KVRFileTool::GetFileDir(const QString& path)
{
    return path.isEmpty() ? QString() : QFileInfo(path).path();
}

QString KVRFileTool::GetBaseName(const QString& path)
{
    return path.isEmpty() ? QString() : QFileInfo(path).completeBaseName();
}

QString KVRFileTool::GetFileName(const QString& path)
{
    return path.isEmpty() ? QString() : QFileInfo(path).fileName();
}

QString KVRFileTool::GetSuffix(const QString& path)
{
    return QFileInfo(path).suffix();
}

// A path without a suffix gives a lone ".".
QString KVRFileTool::GetDotSuffix(const QString& path)
{
    return QLatin1Char('.') + GetSuffix(path);
}

// Cuts at the first dot where GetBaseName cuts at the last: "roads.shp.xml" gives "roads" here and
// "roads.shp" there. A name that begins with a dot gives an empty prefix.
QString KVRFileTool::GetFileNamePrefix(const QString& name)
{
    const int dot = name.indexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

// Drops only the last suffix and always puts a folder in front: "/data/roads.old.shp" gives
// "/data/roads.old", while "roads.shp" gives "./roads".
QString KVRFileTool::RemoveSuffix(const QString& path)
{
    const QFileInfo info(path);
    return info.path() + QLatin1Char('/') + info.completeBaseName();
}

QString KVRFileTool::GetPathWithoutSuffix(const QString& path)
{
    return RemoveSuffix(path);
}

// The result has no suffix; the caller appends one. Without keepName the name is the current time
// down to the millisecond, 17 digits. Nothing is created, nor is it checked whether such a file
// exists.
QString KVRFileTool::GetNewFilePath(const QString& path, bool keepName)
{
    const QFileInfo info(path);
    return info.path() + QLatin1Char('/') + (keepName ? info.completeBaseName() : Stamp("yyyyMMddhhmmsszzz"));
}

QString KVRFileTool::GetEKStringFileDir(const EKC::EKString& path)
{
    return GetFileDir(FromEKString(path));
}

bool KVRFileTool::IsFileExist(const EKC::EKString& path)
{
    return QFile::exists(FromEKString(path));
}

bool KVRFileTool::IsNetworkPath(const EKC::EKString& path)
{
    const QString text = FromEKString(path);
    if (text.isEmpty())
        return false;
    // Only the text before the first colon is compared: "C:/data" gives "C" and a path without a
    // colon an empty scheme, and neither matches. No connection is tried.
    const int colon = text.indexOf(QLatin1Char(':'));
    const QString scheme = colon < 0 ? QString() : text.left(colon);
    for (const char* known : {"http", "fttp", "https"})
        if (scheme.compare(QLatin1String(known), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool KVRFileTool::IsVectorFile(const QString& path)
{
    return EndsWithAny(path, {"kml", "shp", "zgd", "gpx", "kmz", "dxf", "dwg"});
}

// Looks in the folder itself, not below it, and compares with case. Only the last suffix is
// dropped, so "roads.shp.xml" does not count as "roads".
bool KVRFileTool::HasFileWithBaseName(const QString& dir, const QStringList& nameFilters, const QString& name)
{
    const QFileInfoList files = QDir(dir).entryInfoList(nameFilters, QDir::Files | QDir::NoSymLinks);
    return std::any_of(files.begin(), files.end(),
                       [&name](const QFileInfo& file) { return file.completeBaseName() == name; });
}

void KVRFileTool::GetZrcFileType(const QString& path, int& isTerrain)
{
    if (GetDotSuffix(path).compare(QLatin1String(".zrc"), Qt::CaseInsensitive) != 0)
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        isTerrain = 0;
        return;
    }
    QXmlStreamReader reader(file.readAll());
    QString fileExt;
    // An XML error also makes atEnd() true, so a malformed file ends the loop and is judged by
    // what was read until then. With several FileExt elements the last one counts.
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && IsElement(reader, "FileExt"))
            fileExt = reader.readElementText(QXmlStreamReader::SkipChildElements);
    }
    isTerrain = (fileExt.compare(QLatin1String("gttz"), Qt::CaseInsensitive) == 0 ||
                 fileExt.compare(QLatin1String("gett"), Qt::CaseInsensitive) == 0)
                    ? 1
                    : 0;
}

// Parts are compared as numbers from the left, so "1.10" is newer than "1.9". Equal versions, an
// empty text or a different number of parts give false; a part that is not a number counts as 0.
bool KVRFileTool::IsNewerVersion(const QString& current, const QString& candidate)
{
    if (current.isEmpty() || candidate.isEmpty())
        return false;
    const QStringList now = current.split(QLatin1Char('.'));
    const QStringList next = candidate.split(QLatin1Char('.'));
    if (now.size() != next.size())
        return false;
    for (int i = 0; i < now.size(); ++i) {
        const qlonglong a = now.at(i).toLongLong();
        const qlonglong b = next.at(i).toLongLong();
        if (a != b)
            return a < b;
    }
    return false;
}

// When the file is missing or cannot be opened, data keeps its old contents, so a caller must
// clear it first to notice the failure.
void KVRFileTool::ReadFileData(const QString& path, QByteArray& data)
{
    QFile file(path);
    if (file.exists() && file.open(QIODevice::ReadOnly))
        data = file.readAll();
}

QString KVRFileTool::GetFileMd5(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Md5);
    // The hash reads the open file piece by piece up to its end, so a large file is not held in
    // memory. A read that fails gives an empty string, not the hash of a part.
    if (!hash.addData(&file))
        return QString();
    return QString::fromLatin1(hash.result().toHex().toUpper());
}

// The file is opened so that an unreadable one gives -1, distinct from the 0 of an empty file.
qint64 KVRFileTool::GetFileSize(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return file.size();
}

bool KVRFileTool::CopyFile(const QString& source, const QString& target, bool replace)
{
    // Equal paths must return before the replace step, which would otherwise remove the source.
    if (source == target)
        return true;
    if (!QFile::exists(source))
        return false;
    // QFile::copy never overwrites: the old target has to go first, and without replace an
    // existing target makes the copy fail. The source was checked above so that a missing one does
    // not cost the target.
    if (replace && QFile::exists(target))
        QFile::remove(target);
    return QFile::copy(source, target);
}

bool KVRFileTool::MakePath(const QString& dir)
{
    return !dir.isEmpty() && QDir().mkpath(dir);
}

void KVRFileTool::RemoveDir(const QString& dir)
{
    // QDir takes an empty path as the current folder, and a relative one depends on it, so either
    // could delete the wrong tree.
    if (dir.isEmpty() || QDir::isRelativePath(dir))
        return;
    QDir(dir).removeRecursively();
}

void KVRFileTool::ResetDir(const QString& dir, bool makeWritable)
{
    // Done before the removal because some systems refuse to delete read-only files.
    if (makeWritable)
        MakeFilesWritable(dir);
    RemoveDir(dir);
    // mkdir creates one level only, so the parent folder must exist. A folder that could not be
    // removed, or whose relative path RemoveDir declines, stays with what it still holds.
    if (!dir.isEmpty() && !QFileInfo::exists(dir))
        QDir().mkdir(dir);
}

// Changes files only; the folders themselves keep their permissions.
void KVRFileTool::SetPermissionsRecursively(const QString& dir, QFileDevice::Permissions permissions)
{
    if (dir.isEmpty() || !QFileInfo(dir).isDir())
        return;
    ForEachFileRecursively(dir, [permissions](const QFileInfo& file) {
        QFile::setPermissions(file.filePath(), permissions);
    });
}

void KVRFileTool::MakeFilesWritable(const QString& dir)
{
    if (dir.isEmpty() || !QFileInfo(dir).isDir())
        return;
    ForEachFileRecursively(dir, [](const QFileInfo& file) {
        // On Unix the "user" flags map to the owner bits as well; leave them out so that only
        // the owner bits read here are written back.
        QFileDevice::Permissions permissions = file.permissions();
        permissions &= ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
        permissions |= QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        QFile::setPermissions(file.filePath(), permissions);
    });
}

void KVRFileTool::RemoveCADCacheFiles(const QString& cadPath)
{
    // Cached files are found by base name alone, so drawings of the same name in different folders
    // share them. The name follows the cache path directly, with no separator added.
    const QString cached = FromEKString(EKC::EKFile::m_strAppCachePath) + GetBaseName(cadPath);
    for (const char* suffix : {".dxf", ".prj"}) {
        const QString path = cached + QLatin1String(suffix);
        if (QFile::exists(path))
            QFile::remove(path);
    }
}

// The key is made from the whole path, to keep apart archives of one name from different folders.
// RemoveKmzTempDir depends on this layout, with the key folder directly above the last level.
// Nothing is created here.
QString KVRFileTool::GetKmzTempDir(const QString& kmzPath)
{
    const EKC::EKString key = EKC::EKUtility::GetValidHashKey(EKC::EKString(kmzPath.toUtf8().constData()));
    return QDir::toNativeSeparators(FromEKString(EKC::EKFile::GetSystemAppDataPath()) +
                                    QLatin1String("/Orvanta/Temp/KMZ/") + FromEKString(key) + QLatin1Char('/') +
                                    GetBaseName(kmzPath));
}

void KVRFileTool::RemoveKmzTempDir(const QString& kmzPath)
{
    // Goes one level up so that the key folder is removed along with the folder inside it. The
    // separators are turned back first because QFileInfo splits at "/".
    RemoveDir(QFileInfo(QDir::fromNativeSeparators(GetKmzTempDir(kmzPath))).path());
}

// Appends to list without clearing it, sorted by name within this folder only.
void KVRFileTool::GetFileList(const QString& dir, const QStringList& nameFilters, QStringList& list)
{
    const QFileInfoList files =
        QDir(dir).entryInfoList(nameFilters, QDir::Files | QDir::NoSymLinks, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& file : files)
        list << file.absoluteFilePath();
}

bool KVRFileTool::GetAllFileList(const QString& dir, const QStringList& nameFilters, QStringList& list)
{
    // An iterator over a missing folder would just find nothing; the check lets the caller tell a
    // missing folder from one without matches. Files are appended in the order the file system
    // gives them.
    if (!QDir(dir).exists())
        return false;
    QDirIterator it(dir, nameFilters, QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        list << it.fileInfo().absoluteFilePath();
    }
    return true;
}

bool KVRFileTool::GetSubDirMap(const QString& dir, QMap<QString, QString>& map)
{
    const QDir folder(dir);
    if (!folder.exists())
        return false;
    // Names and paths are joined as they are, so dir has to end with a separator: "/data/" and "a"
    // give "/data/a". Entries already in the map stay unless a folder has the same name.
    for (const QString& name : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        map[name] = dir + name;
    return true;
}

void KVRFileTool::SortByLocale(QStringList& list)
{
    const QCollator collator{QLocale(QLocale::Chinese)};
    // The collator itself serves as the less-than test, so the list is ordered by Chinese
    // collation rules rather than by character codes.
    std::sort(list.begin(), list.end(), collator);
}

QString KVRFileTool::BackupFile(const QString& path, const QString& dir)
{
    if (path.isEmpty())
        return QString();
    // The stamp goes down to the minute, so a second backup of the same file within one minute has
    // the same name and replaces the first.
    const QString backup = dir + QLatin1Char('/') + GetFileName(path) + QLatin1Char('-') + Stamp("yyMMddhhmm") +
                           QLatin1String(".bak");
    if (!CopyFile(path, backup, true)) {
        qWarning() << "Backup copy failed:" << path << "to" << backup;
        return QString();
    }
    return backup;
}

bool KVRFileTool::BackupDataFile(const QString& path)
{
    const QString dir = GetFileDir(path);
    const QString baseName = GetBaseName(path);
    if (path.isEmpty() || dir.isEmpty() || baseName.isEmpty())
        return false;

    // Earlier backups start with the same prefix, as in "roads.shp-" or "roads.zip-" plus stamp
    // and ".bak". Unless they are dropped, each new archive would contain all the older ones.
    QStringList siblings = SiblingNames(dir, baseName);
    siblings.erase(std::remove_if(siblings.begin(), siblings.end(),
                                  [](const QString& name) { return EndsWithAny(name, {".bak"}); }),
                   siblings.end());
    if (siblings.size() >= 2)
        return !PackBackupFiles(dir, baseName, siblings).isEmpty();

    // Reached with one sibling or none, the latter also for a base name with a dot: the file is
    // then copied alone.
    if (!QFile::exists(path))
        return false;
    return !BackupFile(path, dir).isEmpty();
}

QString KVRFileTool::PackBackupFiles(const QString& dir, const QString& baseName, const QStringList& names)
{
    QStringList files;
    // Names are relative to dir, and those that are no longer files are dropped. If none is left,
    // WriteArchive refuses the empty list and the result is empty.
    for (const QString& name : names) {
        const QString file = dir + QLatin1Char('/') + name;
        if (QFileInfo(file).isFile())
            files << file;
    }
    const QString archive = dir + QLatin1Char('/') + baseName + QLatin1String(".zip-") + Stamp("yyMMddhhmm") +
                            QLatin1String(".bak");
    // Made on every load of a data set and rarely opened: packed for speed rather than size.
    return WriteArchive(archive, files, Z_BEST_SPEED) ? archive : QString();
}

void KVRFileTool::CompressDataFile(const QString& path, QString& zipPath)
{
    CompressDataFileInto(path, GetFileDir(path), zipPath);
}

void KVRFileTool::CompressDataFile(const QString& dataFile, QString& zipPath, const QString& targetFolder)
{
    // With an empty folder the archive path would begin with "/" and point to the root of the file
    // system.
    if (targetFolder.isEmpty()) {
        zipPath.clear();
        return;
    }
    CompressDataFileInto(dataFile, targetFolder, zipPath);
}

void KVRFileTool::CompressDataFileInto(const QString& path, const QString& archiveDir, QString& zipPath)
{
    const QString dir = GetFileDir(path);
    const QString baseName = GetBaseName(path);
    if (path.isEmpty() || dir.isEmpty() || baseName.isEmpty())
        return;

    // The data file's suffix stays in the name, "roads.shp.zip", so that "roads.dxf" in the same
    // folder gets an archive of its own.
    const QString archive = archiveDir + QLatin1Char('/') + baseName + GetDotSuffix(path) + QLatin1String(".zip");
    QStringList files;
    const QString suffix = GetSuffix(path).toLower();
    if (suffix == "shp" || suffix == "zgd" || suffix == "dxf" || suffix == "dwg") {
        // A base name with a dot has no siblings by name prefix; its parts share the whole base name.
        const bool dottedBase = baseName.contains(QLatin1Char('.'));
        const QFileInfoList entries = QDir(dir).entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase);
        for (const QFileInfo& entry : entries) {
            const QString name = entry.fileName();
            // For "roads.shp" the prefix test also takes "roads.shp.xml"; for "roads.old.shp" the
            // other test takes "roads.old.dbf" but not "roads.dbf".
            const bool part = dottedBase ? entry.completeBaseName() == baseName : GetFileNamePrefix(name) == baseName;
            // An earlier "roads.shp.zip" matches the prefix too and would otherwise be packed into
            // its successor.
            if (part && !EndsWithAny(name, {".zip", ".rar", ".bak"}))
                files << entry.filePath();
        }
        // The listing leaves out hidden files, so a data file such as ".roads.shp" has to be added
        // by hand. Comparing names is enough because the listed files are in the same folder.
        const bool dataFileListed = std::any_of(files.begin(), files.end(), [&path](const QString& file) {
            return QFileInfo(file).fileName() == QFileInfo(path).fileName();
        });
        if (!dataFileListed && QFileInfo(path).isFile())
            files << path;
    } else {
        // Not checked here: a missing file fails to open in PackFiles, and zipPath ends up empty.
        files << path;
    }
    zipPath = WriteArchive(archive, files) ? archive : QString();
}

bool KVRFileTool::ModifyHostsFile()
{
    qWarning() << "The system hosts file is not edited; add the imagery server's address to it by hand.";
    return false;
}

bool KVRFileTool::ReadGpxTrackPoints(const QString& path, QMap<QString, QString>& points)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;

    QXmlStreamReader reader(&file);
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement() || !IsElement(reader, "trkpt"))
            continue;

        // Taken before the inner loop, since the reader holds the attributes of its current
        // element only.
        const QXmlStreamAttributes attributes = reader.attributes();
        QString value = attributes.value(QLatin1String("lon")).trimmed().toString() + QLatin1Char(';') +
                        attributes.value(QLatin1String("lat")).trimmed().toString();
        QString elevation;
        QString time;
        // "ele" and "time" come first in a track point; the first other child ends the point.
        while (!reader.atEnd()) {
            // readElementText consumes the closing tag of "ele" or "time", so the next end element
            // met here is that of the track point itself.
            reader.readNext();
            if (reader.isEndElement())
                break;
            if (!reader.isStartElement())
                continue;
            if (IsElement(reader, "ele"))
                elevation = reader.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
            else if (IsElement(reader, "time"))
                time = reader.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
            else
                break;
        }
        // The point being read is dropped, while those stored before the error stay in the map and
        // the result is still true.
        if (reader.hasError())
            break;
        value += QLatin1Char(';') + elevation;
        // A longitude of 116.5, latitude of 39.9 and elevation of 50 are stored as
        // "116.5;39.9;50". A later point with the same time replaces the earlier one, and points
        // without a time share the empty key.
        points.insert(GpxTimeKey(time), value);
    }
    file.close();
    return true;
}

QStringList KVRFileTool::ExtractZipSafely(const QString& zipPath, const QString& dir, QStringList* refused)
{
    QStringList written;
    if (dir.isEmpty() || !QDir().mkpath(dir))
        return written;
    const QString root = QDir::cleanPath(QDir(dir).absolutePath());
    // Two forms of the root are kept: root for building the returned paths, the link-free one for
    // the checks on disk. It is read after mkpath because a missing folder has no canonical path.
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    QuaZip zip(zipPath);
    if (canonicalRoot.isEmpty() || !zip.open(QuaZip::mdUnzip)) {
        qWarning() << "Cannot open the archive" << zipPath;
        return written;
    }
    if (refused) {
        // The caller refuses the archive whole: look at every name before writing anything.
        refused->clear();
        for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
            const QString name = zip.getCurrentFileName();
            if (EntryTarget(root, name).isEmpty() || IsSymbolicLinkEntry(zip))
                refused->append(name);
        }
        if (!refused->isEmpty()) {
            qWarning() << "Archive refused, entries leave the folder or are links:" << zipPath << *refused;
            zip.close();
            return written;
        }
    }
    // Starts again from the first entry, as the check above has moved the archive's position to
    // the end.
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        const QString name = zip.getCurrentFileName();
        const QString target = EntryTarget(root, name);
        if (target.isEmpty() || IsSymbolicLinkEntry(zip)) {
            qWarning() << "Archive entry skipped, it leaves the folder, is misnamed or is a link:" << name;
            continue;
        }
        if (name.endsWith(QLatin1Char('/'))) {
            QDir().mkpath(target);
            continue;
        }
        // Reads whichever entry the archive is positioned at, so it must be opened before the loop
        // moves on.
        QuaZipFile entry(&zip);
        if (!QDir().mkpath(QFileInfo(target).path()) || !LiesInside(canonicalRoot, target)) {
            qWarning() << "Archive entry skipped, its folder leads out:" << name;
            continue;
        }
        if (!entry.open(QIODevice::ReadOnly) || !WriteEntry(entry, target)) {
            qWarning() << "Archive entry not unpacked:" << name;
            continue;
        }
        // Of two entries with the same target the later one replaces the file, and its path is
        // listed once.
        if (!written.contains(target))
            written << target;
    }
    zip.close();
    return written;
}

} // namespace KVR
