// Fuzzes the reading of a route line ("lon,lat;...;") from the Tianditu drive answer.
#include <QString>

#include "tool/kvrroutelinepoints.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString line = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    KVR::ReadRouteLinePoints(line);
    return 0;
}
