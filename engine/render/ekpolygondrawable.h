// EKPolygonDrawable: the drawn form of a polygon or a water surface.
#pragma once

#include "ekfeaturedrawable.h"
#include "eklinestrips.h"
#include "ektrianglemesh.h"

namespace EKC {

// Ring 0 minus the holes, edges densified along great circles, triangulated in longitude and
// latitude; fill and outline by the polygon style, an extrusion adds walls (body) and the face
// at their other end (tail). Water is a translucent blue surface at the geometry's altitude.
class EKPolygonDrawable : public EKFeatureDrawable
{
public:
    void Build(const EKGeometry& geometry, const EKDrawContext& context) override;
    void Draw(const EKDrawContext& context, const EKGeometry& geometry, float opacity, bool highlight) override;
    PickKind GetPickKind() const override { return PICK_POLYGON; }
    bool PickRay(const EKVec3d& origin, const EKVec3d& direction, double& t) const override;

private:
    EKTriangleMesh m_fill;
    EKLineStrips m_outline;
    EKTriangleMesh m_walls;
    EKTriangleMesh m_tailFill;
    EKLineStrips m_tailOutline;
    bool m_bDraped = false;
    bool m_bWater = false;
};

} // namespace EKC
