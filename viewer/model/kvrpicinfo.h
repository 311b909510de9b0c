#pragma once

#include <QString>

namespace KVR {

// One photo: its file name, EXIF time, absolute path and decimal GPS position (metres for the
// altitude); any text may be empty, and a photo counts as placed when both degrees are set.
struct KVRPicInfo
{
    QString strName;
    QString strTime;
    QString strPath;
    QString strLongitude;
    QString strLatitude;
    QString strAltitude;
};

} // namespace KVR
