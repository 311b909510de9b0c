// EKGeoBuffer: the area within a distance of a point, line or polygon.
#pragma once

namespace EKC {

class EKGeometry;
class EKGeoPolygon3D;

// Buffers in metres on the engine's sphere: the geometry is projected to an azimuthal
// equidistant plane centred on it, buffered by GEOS and projected back. For use inside the
// Feature library only.
class EKGeoBuffer
{
public:
    struct Options
    {
        double distance = 0.0;
        bool roundJoins = true;
        bool roundCaps = true;
        // Degrees spanned by each segment of a round join, cap or circle.
        double arcAngle = 5.0;
        // The result takes the source's mean height and altitude mode instead of 0 and 0.
        bool keepHeights = false;
    };

    // A new polygon (the largest when the buffer falls apart), or null for an invalid
    // distance or angle, a geometry without usable coordinates or a failed projection.
    static EKGeoPolygon3D* Create(const EKGeometry& source, const Options& options);
};

} // namespace EKC
