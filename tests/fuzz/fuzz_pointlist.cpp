// Fuzzes the text point-list reader of the show-points dialog: header, splitting and lines.
#include <QByteArray>

#include "tool/kvrpointlist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), int(size));
    const KVR::KVRPointList list = KVR::ReadPointList(bytes);
    std::vector<EKC::EKPoint3d> points;
    for (const KVR::KVRPointListLine& line : list.points)
        points.emplace_back(line.longitude, line.latitude, line.elevation);
    KVR::PointsLonLatBox(points, 0.0, 1.0);
    return 0;
}
