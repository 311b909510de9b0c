#include "ekpolygondrawable.h"

#include <cmath>

#include "ekdefaultstyles.h"
#include "ekdrawcontext.h"
#include "ekextrudestyle.h"
#include "ekgeopolygon3d.h"
#include "ekgraphicsdevice.h"
#include "ekgreatcircle.h"
#include "eklinedrawable.h"
#include "ekpolygonstyle3d.h"
#include "ekpolygontriangulator.h"

namespace EKC {

namespace {

const EKColor3 kWater(0.1f, 0.35f, 0.8f, 0.6f);

} // namespace

EKTexture* EKPolygonDrawable::Textured(const EKDrawContext& context, const Face& face, const EKStyle* style)
{
    const auto* simple = dynamic_cast<const EKSimplePolygonStyle3D*>(style);
    EKTextureParam* param = simple ? simple->GetTextureParam() : nullptr;
    EKGraphicsDevice* device = context.GetDevice();
    EKTexture* texture = face.picture.Get(device ? device->GetTextureManager() : nullptr, param);
    if (texture)
        face.placement.Apply(face.mesh, *param);
    return texture;
}

void EKPolygonDrawable::DrawFace(const EKDrawContext& context, const Face& face, EKLineStrips& outline,
                                 const EKStyle* style, bool textured, float opacity, bool highlight)
{
    const auto* polygonStyle = dynamic_cast<const EKPolygonStyle3D*>(style);
    if (!polygonStyle)
        polygonStyle = EKDefaultStyles::Builtin().GetPolygonStyle();
    const auto* simple = dynamic_cast<const EKSimplePolygonStyle3D*>(polygonStyle);
    if (polygonStyle->IsFill())
        face.mesh.Draw(context, simple ? simple->GetFillColor() : EKColor3(1.0f, 1.0f, 1.0f, 1.0f), opacity,
                       Textured(context, face, textured ? simple : nullptr));
    if (polygonStyle->IsOutlineVisible() || highlight)
        EKLineDrawable::DrawStyled(context, outline, polygonStyle->GetOutlineStyle(), opacity, highlight);
}

void EKPolygonDrawable::DrawWalls(const EKDrawContext& context, EKTriangleMesh& walls,
                                  const EKSimplePolygonStyle3D* body, float opacity)
{
    walls.Draw(context, body ? body->GetFillColor() : EKColor3(1.0f, 1.0f, 1.0f, 1.0f), opacity,
               Textured(context, {walls, m_wallPlacement, m_wallPicture}, body));
}

void EKPolygonDrawable::Build(const EKGeometry& geometry, const EKDrawContext& context)
{
    m_fill.Clear();
    m_outline.Clear();
    m_walls.Clear();
    m_tailFill.Clear();
    m_tailOutline.Clear();
    m_fillPlacement.Clear();
    m_wallPlacement.Clear();
    m_tailPlacement.Clear();
    PlaceLabel(context, geometry);
    const auto* polygon = dynamic_cast<const EKGeoPolygon3D*>(&geometry);
    if (!polygon || polygon->GetSubCount() == 0)
        return;
    m_bWater = geometry.GetType() == EKGeometry::GEO_WATER;
    const int mode = m_bWater ? 2 : geometry.GetAltitudeMode();
    m_bDraped = IsDraped(mode);
    const EKExtrudeStyle* extrude = !m_bWater && HasExtrusion(geometry) ? geometry.GetExtrudeStyle() : nullptr;

    std::vector<std::vector<EKPoint2d>> rings;
    std::vector<EKPoint3d> allGeo;
    // The fill's vertices are the rings' own, placed once.
    std::vector<EKVec3d> allWorld;
    std::vector<EKPoint3d> geo;
    std::vector<EKVec3d> wallPoints;
    std::vector<uint32_t> wallTriangles;
    double firstLon = 0.0;
    for (int ring = 0; ring < polygon->GetSubCount(); ++ring) {
        geo.clear();
        EKGreatCircle::Densify(polygon->GetPoints(ring), polygon->GetSubPntCount(ring), 0.25, geo);
        if (geo.empty())
            continue;
        if (ring == 0)
            firstLon = geo.front().x;
        // Holes on the same side of the date line as the outer ring.
        const double shift = std::round((firstLon - geo.front().x) / 360.0) * 360.0;
        std::vector<EKPoint2d> flat;
        flat.reserve(geo.size());
        for (EKPoint3d& p : geo) {
            p.x += shift;
            if (m_bWater)
                p.z = geometry.GetAltitude();
            flat.emplace_back(p.x, p.y);
        }
        rings.push_back(std::move(flat));
        allGeo.insert(allGeo.end(), geo.begin(), geo.end());
        std::vector<EKVec3d> world = Place(context, geo, mode);
        allWorld.insert(allWorld.end(), world.begin(), world.end());
        if (extrude) {
            const int type = extrude->GetExtrudeType();
            std::vector<EKVec3d> end = PlaceExtruded(context, geo, mode, type, extrude->GetExtrudeValue());
            AppendWalls(world, end, wallPoints, wallTriangles);
            m_wallPlacement.AddWall(world, end);
            m_tailOutline.AddStrip(std::move(end));
        }
        m_outline.AddStrip(std::move(world));
    }
    std::vector<uint32_t> triangles;
    if (EKPolygonTriangulator::Triangulate(rings, triangles)) {
        if (extrude) {
            m_tailFill.Set(PlaceExtruded(context, allGeo, mode, extrude->GetExtrudeType(), extrude->GetExtrudeValue()),
                           triangles);
            m_tailPlacement.AddFace(allGeo);
        }
        m_fill.Set(std::move(allWorld), std::move(triangles));
        m_fillPlacement.AddFace(allGeo);
    }
    m_walls.Set(std::move(wallPoints), std::move(wallTriangles));
}

void EKPolygonDrawable::Draw(const EKDrawContext& context, const EKGeometry& geometry, float opacity, bool highlight)
{
    if (m_bWater) {
        m_fill.Draw(context, kWater, opacity);
        if (highlight)
            EKLineDrawable::DrawStyled(context, m_outline, nullptr, opacity, true);
        return;
    }
    const EKExtrudeStyle* extrude = geometry.GetExtrudeStyle();
    // Only a tail style of its own of the simple kind textures the other end.
    const bool tailTextured = extrude && extrude->GetTailStyle() &&
                              extrude->GetTailStyle()->GetType() == EKStyle::STYLE_SIMPLE_POLYGON;
    DrawParts(
        context, geometry, opacity, m_bDraped, m_walls,
        [&](const EKStyle* style) {
            DrawFace(context, {m_fill, m_fillPlacement, m_fillPicture}, m_outline, style, true, opacity, highlight);
        },
        [&](const EKStyle* style) {
            DrawFace(context, {m_tailFill, m_tailPlacement, m_tailPicture}, m_tailOutline, style, tailTextured,
                     opacity, false);
        });
}

bool EKPolygonDrawable::PickRay(const EKVec3d& origin, const EKVec3d& direction, double& t) const
{
    bool found = false;
    for (const EKTriangleMesh* mesh : {&m_fill, &m_walls, &m_tailFill}) {
        double d = 0.0;
        if (mesh->PickRay(origin, direction, d) && (!found || d < t)) {
            t = d;
            found = true;
        }
    }
    return found;
}

} // namespace EKC
