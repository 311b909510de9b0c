#pragma once

#include <QString>
#include <QtGlobal>

namespace KVR {

// Texts shared by the terrain and transfer progress displays.
class KVRTerrainTool
{
public:
    // A duration as days, hours, minutes and seconds, leaving out zero parts ("1小时 1秒");
    // zero or less is "0秒".
    static QString TimeToText(qint64 seconds);
};

} // namespace KVR
