// Fuzzes the safe unpacking of downloaded zip packages: whatever the archive names, nothing may
// land outside the target folder.
#include <QDir>
#include <QDirIterator>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdlib>

#include "fuzztempfile.h"
#include "tool/kvrfiletool.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const FuzzTempFile archive(".zip");
    if (!archive.Write(data, size))
        return 0;
    QTemporaryDir root;
    if (!root.isValid())
        return 0;
    const QString target = root.path() + QStringLiteral("/a/b");
    // Every other input is unpacked the way the download list does, refusing the archive whole.
    QStringList refused;
    const bool refusing = size % 2 == 1;
    const QStringList written =
        KVR::KVRFileTool::ExtractZipSafely(QString::fromStdString(archive.Path()), target, refusing ? &refused : nullptr);
    if (!refused.isEmpty() && !written.isEmpty())
        abort();
    for (const QString& file : written)
        if (!file.startsWith(target + QLatin1Char('/')) || !QFileInfo(file).isFile() || QFileInfo(file).isSymLink())
            abort();
    // Below the root only the target folder and what it holds.
    QDirIterator it(root.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path != root.path() + QStringLiteral("/a") && path != target && !path.startsWith(target + QLatin1Char('/')))
            abort();
    }
    return 0;
}
