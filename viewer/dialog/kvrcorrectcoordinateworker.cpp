#include "dialog/kvrcorrectcoordinateworker.h"

#include "ekmath.h"

namespace KVR {

namespace {

using Offset = void (*)(double, double, double&, double&);

Offset OffsetOf(int type)
{
    static const Offset offsets[] = {
        &EKC::EKMath::WGS84ToGCJ02, &EKC::EKMath::GCJ02ToWGS84Exact, &EKC::EKMath::WGS84ToBD09,
        &EKC::EKMath::BD09ToWGS84Exact, &EKC::EKMath::GCJ02ToBD09, &EKC::EKMath::BD09ToGCJ02,
    };
    return type >= 0 && type < int(sizeof(offsets) / sizeof(offsets[0])) ? offsets[type] : nullptr;
}

} // namespace

KVRCorrectCoordinateWorker::KVRCorrectCoordinateWorker()
{
    qRegisterMetaType<QList<QPointF>>("QList<QPointF>");
}

void KVRCorrectCoordinateWorker::CorrectCoordinates(const QList<QPointF>& points, int type)
{
    const Offset offset = OffsetOf(type);
    const qint64 count = points.size();
    QList<QPointF> result;
    result.reserve(points.size());
    // A signal per point would cost more than the conversion itself; the bar only shows whole
    // percent steps, so progress goes out when that share changes. The last point always
    // changes it, to 100.
    qint64 lastPercent = 0;
    for (qint64 i = 0; i < count; ++i) {
        if (IsStopped())
            return;
        const QPointF& point = points.at(int(i));
        double lon = 0.0;
        double lat = 0.0;
        if (offset)
            offset(point.x(), point.y(), lon, lat);
        result.append(QPointF(lon, lat));
        const qint64 percent = (i + 1) * 100 / count;
        if (percent != lastPercent)
            emit SignalCorrectProgress(int(i + 1));
        lastPercent = percent;
    }
    emit SignalCorrectResult(result);
}

} // namespace KVR
