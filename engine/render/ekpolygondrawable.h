// EKPolygonDrawable: the drawn form of a polygon or a water surface.
#pragma once

#include <cstdint>
#include <vector>

#include "ekfeaturedrawable.h"
#include "eklinestrips.h"
#include "ekstyletexture.h"
#include "ektextureplacement.h"
#include "ektrianglemesh.h"

namespace EKC {

class EKGeoPolygon3D;

// Ring 0 minus the holes, edges densified along great circles, triangulated in longitude and
// latitude; fill and outline by the polygon style, an extrusion adds walls (body) and the face
// at their other end (tail). A simple polygon style's picture is drawn on the fill, the walls
// (body style) and the other end (only a tail style of the simple kind), modulated by the
// style's fill colour; an unreadable picture leaves the plain fill. Water is a translucent blue surface at the geometry's altitude.
// When a build finds only a few vertices of an unextruded polygon moved (a vertex drag), it moves
// them and their densified edges in place and keeps the triangles while none turns over; such a
// build is provisional, and the next one triangulates again.
class EKPolygonDrawable : public EKFeatureDrawable
{
public:
    void Build(const EKGeometry& geometry, const EKDrawContext& context) override;
    bool IsProvisional() const override { return m_bProvisional; }
    void Draw(const EKDrawContext& context, const EKGeometry& geometry, float opacity, bool highlight) override;
    PickKind GetPickKind() const override { return PICK_POLYGON; }
    bool PickRay(const EKVec3d& origin, const EKVec3d& direction, double& t) const override;

protected:
    void DrawWalls(const EKDrawContext& context, EKTriangleMesh& walls, const EKSimplePolygonStyle3D* body,
                   float opacity) override;

private:
    // A ring as the fill and outline were built from it.
    struct Ring
    {
        std::vector<EKPoint3d> source;
        // Where each source point lies among the fill's vertices (densified, numbered through the rings).
        std::vector<uint32_t> at;
        // The ring's first fill vertex.
        uint32_t base = 0;
        double shift = 0.0;
    };

    void BuildAll(const EKGeoPolygon3D& polygon, const EKDrawContext& context);
    // Moves the few vertices that differ from what was built; false when a full build is needed.
    bool MoveInPlace(const EKGeoPolygon3D& polygon, const EKDrawContext& context);
    // Every triangle of a moved fill vertex still counter-clockwise.
    bool KeepsTriangles(const std::vector<uint32_t>& moved);
    // The ground under the outer ring's sample vertex (0 for absolute heights).
    double SampleGround(const EKDrawContext& context) const;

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

    // What a build in place needs: the rings (empty when it cannot be used), the fill's points
    // (geographic, shifted) and, made on first need, the triangles of each fill vertex.
    std::vector<Ring> m_rings;
    std::vector<EKPoint3d> m_fillGeo;
    int m_nMode = 0;
    double m_dAltitude = 0.0;
    double m_dExaggeration = 0.0;
    int m_nGroundSample = 0;
    double m_dGroundSample = 0.0;
    std::vector<uint32_t> m_cornerStart;
    std::vector<uint32_t> m_corners;
    bool m_bProvisional = false;
};

} // namespace EKC
