#pragma once

#include <QString>

namespace KVR {

// What the update server says of the newest viewer, plus the running version and how to update.
struct KVRUpdateInfo
{
    QString NowVersion;
    QString Path;
    QString CanJump;
    QString NowEngineVersion;
    QString NowExeHash;
    QString NowVersionHash;
    QString ExePath;
    QString MinVersion;
    QString CurrentVersion;
    QString UpdateLog;
    QString UpdateMode;
    QString PackageType;
};

} // namespace KVR
