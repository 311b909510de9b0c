// Fuzzes the readers of the update server's viewer and updater version files.
#include <QByteArray>
#include <QString>

#include "tool/kvrupdatetool.h"
#include "window/kvrupdateinfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char*>(data), int(size));
    KVR::KVRUpdateInfo info;
    KVR::KVRUpdateTool::ParseViewerVersionInfo(body, info);
    QString version;
    QString path;
    KVR::KVRUpdateTool::ParseUpdaterVersionInfo(body, version, path);
    return 0;
}
