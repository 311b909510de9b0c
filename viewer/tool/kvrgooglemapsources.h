#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace KVR {

// The built-in Google map sources of the "谷歌地图" folder: three definitions kept as program
// resources without a server, written out with the server addresses of the current settings.
class KVRGoogleMapSources
{
public:
    KVRGoogleMapSources() = delete;

    // Base names of the definitions: "谷歌影像", "谷歌卫星", "谷歌地形".
    static QStringList Names();
    // The tile address the settings give the definition of that name; empty while unset.
    static QString NetPath(const QString& strName);
    // The definition's document (GB18030 bytes) with that address; empty for an unknown name.
    static QByteArray Document(const QString& strName);
    // The NetPath text of a definition file; empty when it has none or cannot be read.
    static QString ReadNetPath(const QString& strPath);

    // Writes the definitions into the folder, and the source's icon as strIconPath. With bAll
    // every file is replaced; otherwise only a missing icon and definitions that are missing or
    // point at another server than the settings. False when a write failed.
    static bool Restore(const QString& strFolder, const QString& strIconPath, bool bAll);
};

} // namespace KVR
