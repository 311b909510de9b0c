// EKLineDrawable: the drawn form of a polyline.
#pragma once

#include "ekfeaturedrawable.h"
#include "eklinestrips.h"
#include "ektrianglemesh.h"

namespace EKC {

class EKSimpleLineStyle3D;
class EKStyle;

// Parts densified along great circles (at most 0.25° a segment) and placed by the altitude
// mode; an extrusion adds walls (body) and the line at the walls' other end (tail).
class EKLineDrawable : public EKFeatureDrawable
{
public:
    void Build(const EKGeometry& geometry, const EKDrawContext& context) override;
    void Draw(const EKDrawContext& context, const EKGeometry& geometry, float opacity, bool highlight) override;
    PickKind GetPickKind() const override { return PICK_LINE; }
    bool PickRay(const EKVec3d& origin, const EKVec3d& direction, double& t) const override;
    bool PickScreen(const EKDrawContext& context, const EKPoint2d& pixel, double tolerance, EKVec3d& hit,
                    double& distance) const override;

    // Draws strips with a line style (null or another kind: the defaults), under a yellow outline when
    // highlighted. Polygons outline themselves with it too.
    static void DrawStyled(const EKDrawContext& context, EKLineStrips& strips, const EKStyle* style, float opacity,
                           bool highlight);

private:
    EKLineStrips m_line;
    EKLineStrips m_tail;
    EKTriangleMesh m_walls;
    bool m_bDraped = false;
};

} // namespace EKC
