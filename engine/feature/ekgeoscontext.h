// EKGeosContext: the thread's GEOS handle and engine geometries in GEOS form.
#pragma once

#define GEOS_USE_ONLY_R_API
#include <geos_c.h>

#include <functional>
#include <memory>

#include "ekpoint.h"

namespace EKC {

class EKGeometry;

// GEOS through its re-entrant API: one handle per thread, made on first use and finished
// when the thread ends. For use inside the Feature library only.
class EKGeosContext
{
public:
    // Frees a GEOS geometry with the calling thread's handle.
    struct Deleter
    {
        void operator()(GEOSGeometry* geometry) const;
    };
    using GeometryPtr = std::unique_ptr<GEOSGeometry, Deleter>;
    // Turns a stored coordinate into the plane GEOS works in; false drops the conversion.
    using Transform = std::function<bool(const EKPoint3d&, EKPoint2d&)>;

    static GEOSContextHandle_t Get();

    // Points, markers, polylines, polygons and multi-geometries; models, animations and ground
    // overlays as the rectangle they cover. Null for screen objects, for geometries without
    // usable coordinates and when a coordinate fails to transform.
    static GeometryPtr FromGeometry(const EKGeometry& geometry, const Transform& transform);
};

} // namespace EKC
