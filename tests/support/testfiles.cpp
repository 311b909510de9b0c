/*
 * Small wrappers over QFile and QDir that report failure through the return value; MakeTree builds
 * its files with WriteFile.
 */
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace TestSupport {

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // write() may just fill a buffer, so the flush brings a disk error out while it can still be
    // returned.
    return file.write(bytes) == bytes.size() && file.flush();
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

bool MakeTree(const QString& root, const QList<TreeEntry>& entries)
{
    bool ok = true;
    for (const TreeEntry& entry : entries) {
        const QStringList parts = entry.path.split(QLatin1Char('/'));
        // Whole path parts are compared: "a/../b" is refused, while "a..b/c" is allowed.
        if (entry.path.isEmpty() || QDir::isAbsolutePath(entry.path) || parts.contains(QStringLiteral(".."))) {
            ok = false;
            continue;
        }
        const QString target = root + QLatin1Char('/') + entry.path;
        // The call stands left of &&, so an entry is still created after an earlier one failed.
        if (entry.path.endsWith(QLatin1Char('/')))
            ok = QDir().mkpath(target) && ok;
        else
            ok = WriteFile(target, entry.contents) && ok;
    }
    return ok;
}

} // namespace TestSupport
