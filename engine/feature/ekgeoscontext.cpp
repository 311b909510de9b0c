/*
 * Turns engine geometries into GEOS geometries with the calling thread's handle. FromGeometry
 * picks a builder by type code; coordinates go through the caller's transform, so altitude is
 * dropped and the result is planar. Ownership moves upward: a coordinate sequence goes into a line
 * or ring, those go into a polygon or collection, and the finished object leaves in a GeometryPtr.
 * Null stands for nothing usable, while GEOS errors reach the log through the handler set on each
 * thread's handle.
 */
#include "ekgeoscontext.h"

#include <vector>

#include "ekfile.h"
#include "ekgeomultigeometry.h"
#include "ekgeopoint3d.h"
#include "ekgeopolygon3d.h"
#include "ekgeopolyline3d.h"

namespace EKC {

namespace {

// GEOS passes the text already formatted, so it goes in as an argument and a percent sign in it is
// not read as a format.
void ReportGeosError(const char* message, void*)
{
    EKFile::WriteLogInfo("GEOS: %s", message);
}

class ThreadGeosHandle
{
public:
    ~ThreadGeosHandle()
    {
        if (m_handle != nullptr) {
            GEOS_finish_r(m_handle);
        }
    }
    GEOSContextHandle_t Get()
    {
        if (m_handle == nullptr) {
            m_handle = GEOS_init_r();
            // A fresh handle has no error handler, so without this a failed GEOS call would leave
            // no trace in the log.
            GEOSContext_setErrorMessageHandler_r(m_handle, ReportGeosError, nullptr);
        }
        return m_handle;
    }

private:
    GEOSContextHandle_t m_handle = nullptr;
};

thread_local ThreadGeosHandle t_geosHandle;

using GeometryPtr = EKGeosContext::GeometryPtr;

// Builds a two-dimensional sequence that the caller owns, or null as soon as one point fails to
// transform; the partly filled sequence is freed here since no geometry holds it yet.
GEOSCoordSequence* MakeSequence(GEOSContextHandle_t h, const EKPoint3d* points, int count,
                                const EKGeosContext::Transform& transform)
{
    GEOSCoordSequence* sequence = GEOSCoordSeq_create_r(h, static_cast<unsigned>(count), 2);
    if (sequence == nullptr) {
        return nullptr;
    }
    for (int i = 0; i < count; ++i) {
        EKPoint2d plane;
        if (!transform(points[i], plane)) {
            GEOSCoordSeq_destroy_r(h, sequence);
            return nullptr;
        }
        GEOSCoordSeq_setXY_r(h, sequence, static_cast<unsigned>(i), plane.x, plane.y);
    }
    return sequence;
}

// Parts with fewer than two points are skipped: parts of 5, 1 and 3 points give a multi-line of
// two lines, parts of 5 and 1 a plain line string. Any other part that fails makes the whole
// polyline null, after the lines already made are freed by hand.
GeometryPtr FromPolyline(GEOSContextHandle_t h, const EKGeoPolyline3D& line, const EKGeosContext::Transform& transform)
{
    std::vector<GEOSGeometry*> lines;
    for (int part = 0; part < line.GetSubCount(); ++part) {
        if (line.GetSubPntCount(part) < 2) {
            continue;
        }
        GEOSCoordSequence* sequence = MakeSequence(h, line.GetPoints(part), line.GetSubPntCount(part), transform);
        GEOSGeometry* member = sequence ? GEOSGeom_createLineString_r(h, sequence) : nullptr;
        if (member == nullptr) {
            for (GEOSGeometry* made : lines) {
                GEOSGeom_destroy_r(h, made);
            }
            return nullptr;
        }
        lines.push_back(member);
    }
    if (lines.empty()) {
        return nullptr;
    }
    if (lines.size() == 1) {
        return GeometryPtr(lines.front());
    }
    return GeometryPtr(GEOSGeom_createCollection_r(h, GEOS_MULTILINESTRING, lines.data(), unsigned(lines.size())));
}

GEOSGeometry* MakeRing(GEOSContextHandle_t h, const EKPoint3d* points, int count,
                       const EKGeosContext::Transform& transform)
{
    // A closed ring repeats its first point at the end, so a triangle needs four; GEOS refuses an
    // unclosed ring and returns null.
    if (count < 4) {
        return nullptr;
    }
    GEOSCoordSequence* sequence = MakeSequence(h, points, count, transform);
    return sequence ? GEOSGeom_createLinearRing_r(h, sequence) : nullptr;
}

GeometryPtr FromPolygon(GEOSContextHandle_t h, const EKGeoPolygon3D& polygon,
                        const EKGeosContext::Transform& transform)
{
    GEOSGeometry* shell = MakeRing(h, polygon.GetPoints(0), polygon.GetSubPntCount(0), transform);
    if (shell == nullptr) {
        return nullptr;
    }
    std::vector<GEOSGeometry*> holes;
    for (int ring = 1; ring < polygon.GetSubCount(); ++ring) {
        // Holes too small to be rings are left out rather than failing the polygon.
        if (GEOSGeometry* hole = MakeRing(h, polygon.GetPoints(ring), polygon.GetSubPntCount(ring), transform)) {
            holes.push_back(hole);
        }
    }
    // GEOS takes over the shell and the holes here, but not the pointer array, which stays the
    // vector's.
    return GeometryPtr(GEOSGeom_createPolygon_r(h, shell, holes.data(), unsigned(holes.size())));
}

// Models, animations and overlays by the rectangle they cover (a point when it has no size).
GeometryPtr FromBounds(GEOSContextHandle_t h, const EKRect2d& bounds, const EKGeosContext::Transform& transform)
{
    // The negated tests also send a NaN width or height to the point branch. One flat side is
    // enough: a 10 by 0 rectangle becomes its left bottom corner.
    if (!(bounds.Width() > 0.0) || !(bounds.Height() > 0.0)) {
        EKPoint2d plane;
        if (!transform(EKPoint3d(bounds.left, bounds.bottom, 0.0), plane)) {
            return nullptr;
        }
        return GeometryPtr(GEOSGeom_createPointFromXY_r(h, plane.x, plane.y));
    }
    const EKPoint3d corners[5] = {{bounds.left, bounds.bottom, 0.0},
                                  {bounds.right, bounds.bottom, 0.0},
                                  {bounds.right, bounds.top, 0.0},
                                  {bounds.left, bounds.top, 0.0},
                                  {bounds.left, bounds.bottom, 0.0}};
    GEOSGeometry* shell = MakeRing(h, corners, 5, transform);
    return shell ? GeometryPtr(GEOSGeom_createPolygon_r(h, shell, nullptr, 0)) : nullptr;
}

} // namespace

void EKGeosContext::Deleter::operator()(GEOSGeometry* geometry) const
{
    if (geometry != nullptr) {
        GEOSGeom_destroy_r(Get(), geometry);
    }
}

GEOSContextHandle_t EKGeosContext::Get()
{
    return t_geosHandle.Get();
}

// Calls itself for the members of a multi-geometry, so a nested one becomes a nested collection;
// members that yield null are left out. The casts rely on GetType matching the real class.
GeometryPtr EKGeosContext::FromGeometry(const EKGeometry& geometry, const Transform& transform)
{
    GEOSContextHandle_t h = Get();
    switch (geometry.GetType()) {
    case EKGeometry::GEO_POINT:
    case EKGeometry::GEO_MARKER: {
        EKPoint2d plane;
        if (!transform(geometry.GetPosition(), plane)) {
            return nullptr;
        }
        return GeometryPtr(GEOSGeom_createPointFromXY_r(h, plane.x, plane.y));
    }
    case EKGeometry::GEO_POLYLINE:
        return FromPolyline(h, static_cast<const EKGeoPolyline3D&>(geometry), transform);
    case EKGeometry::GEO_POLYGON:
    case EKGeometry::GEO_WATER:
        return FromPolygon(h, static_cast<const EKGeoPolygon3D&>(geometry), transform);
    case EKGeometry::GEO_MULTI: {
        const EKGeoMultiGeometry& multi = static_cast<const EKGeoMultiGeometry&>(geometry);
        std::vector<GEOSGeometry*> members;
        for (int i = 0; i < multi.GetCount(); ++i) {
            if (GeometryPtr member = FromGeometry(*multi.GetGeometry(i), transform)) {
                // The collection will own the member, so release keeps the smart pointer from
                // freeing it.
                members.push_back(member.release());
            }
        }
        if (members.empty()) {
            return nullptr;
        }
        return GeometryPtr(
            GEOSGeom_createCollection_r(h, GEOS_GEOMETRYCOLLECTION, members.data(), unsigned(members.size())));
    }
    case EKGeometry::GEO_MODEL:
    case EKGeometry::GEO_INSTANCE_MODEL:
    case EKGeometry::GEO_MODEL_LOD:
    case EKGeometry::GEO_FRAME_ANIMATION:
    case EKGeometry::GEO_GROUND_OVERLAY:
        return FromBounds(h, geometry.GetGeoBounds(), transform);
    default:
        return nullptr;
    }
}

} // namespace EKC
