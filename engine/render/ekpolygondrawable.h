// EKPolygonDrawable: the drawn form of a polygon or a water surface.
#pragma once

#include "ekfeaturedrawable.h"
#include "eklinestrips.h"
#include "ekstyletexture.h"
#include "ektextureplacement.h"
#include "ektrianglemesh.h"

namespace EKC {

// Ring 0 minus the holes, edges densified along great circles, triangulated in longitude and
// latitude; fill and outline by the polygon style, an extrusion adds walls (body) and the face
// at their other end (tail). A simple polygon style's picture is drawn on the fill, the walls
// (body style) and the other end (only a tail style of the simple kind), modulated by the
// style's fill colour; an unreadable picture leaves the plain fill. Water is a translucent blue surface at the geometry's altitude.
class EKPolygonDrawable : public EKFeatureDrawable
{
public:
    void Build(const EKGeometry& geometry, const EKDrawContext& context) override;
    void Draw(const EKDrawContext& context, const EKGeometry& geometry, float opacity, bool highlight) override;
    PickKind GetPickKind() const override { return PICK_POLYGON; }
    bool PickRay(const EKVec3d& origin, const EKVec3d& direction, double& t) const override;

protected:
    void DrawWalls(const EKDrawContext& context, EKTriangleMesh& walls, const EKSimplePolygonStyle3D* body,
                   float opacity) override;

private:
    // A face with the picture and placement it may be drawn with.
    struct Face
    {
        EKTriangleMesh& mesh;
        EKTexturePlacement& placement;
        EKStyleTexture& picture;
    };
    // The picture of the style's texture parameter, placed on the face; null when none shows.
    static EKTexture* Textured(const EKDrawContext& context, const Face& face, const EKStyle* style);
    void DrawFace(const EKDrawContext& context, const Face& face, EKLineStrips& outline, const EKStyle* style,
                  bool textured, float opacity, bool highlight);

    EKTriangleMesh m_fill;
    EKLineStrips m_outline;
    EKTriangleMesh m_walls;
    EKTriangleMesh m_tailFill;
    EKLineStrips m_tailOutline;
    EKTexturePlacement m_fillPlacement;
    EKTexturePlacement m_wallPlacement;
    EKTexturePlacement m_tailPlacement;
    EKStyleTexture m_fillPicture;
    EKStyleTexture m_wallPicture;
    EKStyleTexture m_tailPicture;
    bool m_bDraped = false;
    bool m_bWater = false;
};

} // namespace EKC
