/*
 * Builds a polygon around a geometry at a given distance. Create projects the points to a plane
 * centred on the geometry's bounds, lets GEOS buffer them there, picks one polygon from the result
 * and takes its rings back to longitude and latitude. The same projection object must serve both
 * directions, or the result would be shifted.
 */
#include "ekgeobuffer.h"

#include <cmath>
#include <memory>
#include <vector>

#include "ekfile.h"
#include "ekgeopolygon3d.h"
#include "ekgeoscontext.h"
#include "eklocalprojection.h"

namespace EKC {

namespace {

// Segments per quarter circle for arcs of the given angle, within what GEOS handles cheaply.
int QuadrantSegments(double arcAngle)
{
    // An angle of 5 gives 18 segments, 200 gives 0 and is raised to 1, and 0.5 gives 180 and is
    // cut to 90. The limits are applied before the cast, since a tiny angle can give a value no
    // int can hold.
    const double segments = std::round(90.0 / arcAngle);
    return segments < 1.0 ? 1 : (segments > 90.0 ? 90 : static_cast<int>(segments));
}

// The polygon member of largest area of a buffer result; null when there is none.
const GEOSGeometry* LargestPolygon(GEOSContextHandle_t h, const GEOSGeometry* result)
{
    // The returned pointer is borrowed from result, also for a multipolygon member, so it must not
    // be destroyed and result must outlive it.
    const int type = GEOSGeomTypeId_r(h, result);
    if (type == GEOS_POLYGON) {
        return GEOSisEmpty_r(h, result) == 0 ? result : nullptr;
    }
    if (type != GEOS_MULTIPOLYGON) {
        return nullptr;
    }
    const GEOSGeometry* largest = nullptr;
    // Starting below zero lets a member of area 0 be chosen; among equal areas the first one
    // stays.
    double largestArea = -1.0;
    for (int i = 0; i < GEOSGetNumGeometries_r(h, result); ++i) {
        const GEOSGeometry* member = GEOSGetGeometryN_r(h, result, i);
        double area = 0.0;
        if (GEOSArea_r(h, member, &area) == 1 && area > largestArea) {
            largest = member;
            largestArea = area;
        }
    }
    return largest;
}

// Replaces out with the ring's points, including the closing one, all at the same height. On false
// out may hold part of the ring.
bool RingToLonLat(GEOSContextHandle_t h, const GEOSGeometry* ring, const EKLocalProjection& projection, double height,
                  std::vector<EKPoint3d>& out)
{
    const GEOSCoordSequence* sequence = GEOSGeom_getCoordSeq_r(h, ring);
    unsigned size = 0;
    if (sequence == nullptr || GEOSCoordSeq_getSize_r(h, sequence, &size) == 0) {
        return false;
    }
    out.clear();
    out.reserve(size);
    for (unsigned i = 0; i < size; ++i) {
        double x = 0.0;
        double y = 0.0;
        EKPoint2d lonLat;
        if (GEOSCoordSeq_getXY_r(h, sequence, i, &x, &y) == 0 || !projection.Inverse(EKPoint2d(x, y), lonLat)) {
            return false;
        }
        out.emplace_back(lonLat.x, lonLat.y, height);
    }
    return true;
}

} // namespace

EKGeoPolygon3D* EKGeoBuffer::Create(const EKGeometry& source, const Options& options)
{
    // The negated comparisons also refuse NaN, for which distance <= 0.0 would be false.
    if (!(options.distance > 0.0) || !std::isfinite(options.distance) || !(options.arcAngle > 0.0) ||
        !std::isfinite(options.arcAngle)) {
        EKFile::WriteLogInfo("EKGeoBuffer: distance %g or arc angle %g is not usable", options.distance,
                             options.arcAngle);
        return nullptr;
    }
    const EKPoint2d centre = source.GetGeoBounds().CenterPoint();
    const EKLocalProjection projection(EKLocalProjection::EQUIDISTANT, centre.x, centre.y);
    if (!projection.IsValid()) {
        return nullptr;
    }
    double heightSum = 0.0;
    size_t heightCount = 0;
    EKGeosContext::GeometryPtr input =
        EKGeosContext::FromGeometry(source, [&](const EKPoint3d& point, EKPoint2d& plane) {
            // The conversion gathers the heights as a side effect, so their mean is known only
            // after it: points at 10, 20 and 60 give 30.
            heightSum += point.z;
            ++heightCount;
            return projection.Forward(point, plane);
        });
    if (!input) {
        return nullptr;
    }

    GEOSContextHandle_t h = EKGeosContext::Get();
    GEOSBufferParams* params = GEOSBufferParams_create_r(h);
    GEOSBufferParams_setEndCapStyle_r(h, params, options.roundCaps ? GEOSBUF_CAP_ROUND : GEOSBUF_CAP_FLAT);
    GEOSBufferParams_setJoinStyle_r(h, params, options.roundJoins ? GEOSBUF_JOIN_ROUND : GEOSBUF_JOIN_MITRE);
    GEOSBufferParams_setQuadrantSegments_r(h, params, QuadrantSegments(options.arcAngle));
    EKGeosContext::GeometryPtr result(GEOSBufferWithParams_r(h, input.get(), params, options.distance));
    GEOSBufferParams_destroy_r(h, params);

    const GEOSGeometry* polygon = result ? LargestPolygon(h, result.get()) : nullptr;
    if (polygon == nullptr) {
        return nullptr;
    }
    // The count test avoids a division by zero.
    const double height = options.keepHeights && heightCount > 0 ? heightSum / double(heightCount) : 0.0;
    auto buffer = std::make_unique<EKGeoPolygon3D>();
    std::vector<EKPoint3d> ring;
    if (!RingToLonLat(h, GEOSGetExteriorRing_r(h, polygon), projection, height, ring)) {
        return nullptr;
    }
    // The exterior ring goes in first and the holes follow. The unique_ptr frees the unfinished
    // polygon if a later ring fails.
    buffer->AddSub(ring.data(), int(ring.size()));
    for (int i = 0; i < GEOSGetNumInteriorRings_r(h, polygon); ++i) {
        if (!RingToLonLat(h, GEOSGetInteriorRingN_r(h, polygon, i), projection, height, ring)) {
            return nullptr;
        }
        buffer->AddSub(ring.data(), int(ring.size()));
    }
    buffer->SetAltitudeMode(options.keepHeights ? source.GetAltitudeMode() : EKGeometry::ALTITUDE_CLAMP);
    return buffer.release();
}

} // namespace EKC
