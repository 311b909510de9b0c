/*
 * Turns a polygon into a filled mesh, outline strips and, when extruded, walls and a second face,
 * then draws and picks them. Build first tries to move a few changed vertices in place and
 * otherwise clears and rebuilds everything. A full build leaves behind the rings, fill points and
 * triangles that the next move works on. The move relies on one numbering: the rings lie end to
 * end, in the same order, in the fill mesh, in m_fillGeo and in the outline strips.
 */
#include "ekpolygondrawable.h"

#include <algorithm>
#include <cmath>
#include <utility>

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
    // The cast gives null for a missing style as well as for one of another kind, and both fall
    // back to the built-in polygon style.
    const auto* polygonStyle = dynamic_cast<const EKPolygonStyle3D*>(style);
    if (!polygonStyle)
        polygonStyle = EKDefaultStyles::Builtin().GetPolygonStyle();
    const auto* simple = dynamic_cast<const EKSimplePolygonStyle3D*>(polygonStyle);
    if (polygonStyle->IsFill())
        face.mesh.Draw(context, simple ? simple->GetFillColor() : EKColor3(1.0f, 1.0f, 1.0f, 1.0f), opacity,
                       Textured(context, face, textured ? simple : nullptr));
    // A highlighted polygon gets its outline even when the style hides it.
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
    const auto* polygon = dynamic_cast<const EKGeoPolygon3D*>(&geometry);
    // Water does not follow the geometry's own altitude mode: it uses a fixed one, and its points
    // take their height from GetAltitude.
    const bool water = geometry.GetType() == EKGeometry::GEO_WATER;
    const int mode = water ? 2 : geometry.GetAltitudeMode();
    // A change in any of these would displace vertices whose source points are unchanged, which
    // the point comparison in MoveInPlace cannot see. The altitude counts for water alone, since
    // only water overwrites the height of its points with it.
    const bool same = polygon && water == m_bWater && mode == m_nMode && (!water || geometry.GetAltitude() == m_dAltitude) &&
                      context.GetExaggeration() == m_dExaggeration && !HasExtrusion(geometry);
    if (same && MoveInPlace(*polygon, context)) {
        PlaceLabel(context, geometry);
        m_bProvisional = true;
        return;
    }
    m_bProvisional = false;
    // A refused move may already have written into m_fillGeo, so nothing of the earlier build is
    // kept from here on.
    m_fill.Clear();
    m_outline.Clear();
    m_walls.Clear();
    m_tailFill.Clear();
    m_tailOutline.Clear();
    m_fillPlacement.Clear();
    m_wallPlacement.Clear();
    m_tailPlacement.Clear();
    m_rings.clear();
    m_fillGeo.clear();
    // KeepsTriangles remakes its index only when this table has the wrong size, so it must be
    // emptied even if the new fill has as many vertices as the old one.
    m_cornerStart.clear();
    m_corners.clear();
    PlaceLabel(context, geometry);
    if (!polygon || polygon->GetSubCount() == 0)
        return;
    m_bWater = water;
    m_nMode = mode;
    m_dAltitude = geometry.GetAltitude();
    m_dExaggeration = context.GetExaggeration();
    m_bDraped = IsDraped(mode);
    const EKExtrudeStyle* extrude = !m_bWater && HasExtrusion(geometry) ? geometry.GetExtrudeStyle() : nullptr;

    std::vector<std::vector<EKPoint2d>> rings;
    std::vector<EKPoint3d> allGeo;
    // The fill's vertices are the rings' own, placed once.
    std::vector<EKVec3d> allWorld;
    std::vector<EKPoint3d> geo;
    std::vector<uint32_t> kept;
    std::vector<EKVec3d> wallPoints;
    std::vector<uint32_t> wallTriangles;
    double firstLon = 0.0;
    // Moving vertices in place needs every ring drawn as it was given.
    bool movable = !extrude;
    for (int ring = 0; ring < polygon->GetSubCount(); ++ring) {
        geo.clear();
        kept.clear();
        EKGreatCircle::Densify(polygon->GetPoints(ring), polygon->GetSubPntCount(ring), 0.25, geo, &kept);
        if (geo.size() < 2) {
            movable = false;
            if (geo.empty())
                continue;
        }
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
        if (movable) {
            Ring built;
            built.source.assign(polygon->GetPoints(ring), polygon->GetPoints(ring) + polygon->GetSubPntCount(ring));
            built.at = kept;
            // Makes the positions count through all rings: source points at 0, 4 and 9 of a ring
            // become 12, 16 and 21 when 12 fill vertices come before it.
            for (uint32_t& k : built.at)
                k += (uint32_t)allGeo.size();
            built.base = (uint32_t)allGeo.size();
            built.shift = shift;
            m_rings.push_back(std::move(built));
        }
        rings.push_back(std::move(flat));
        allGeo.insert(allGeo.end(), geo.begin(), geo.end());
        std::vector<EKVec3d> world = Place(context, geo, mode);
        allWorld.insert(allWorld.end(), world.begin(), world.end());
        if (extrude) {
            const int type = extrude->GetExtrudeType();
            std::vector<EKVec3d> end = PlaceExtruded(context, geo, mode, type, extrude->GetExtrudeValue());
            // The walls and their placement read both edges before the edges are moved into the
            // outline strips below.
            AppendWalls(world, end, wallPoints, wallTriangles);
            m_wallPlacement.AddWall(world, end);
            m_tailOutline.AddStrip(std::move(end));
        }
        m_outline.AddStrip(std::move(world));
    }
    std::vector<uint32_t> triangles;
    // When triangulation fails the fill stays empty, but the outline and walls gathered so far are
    // still shown.
    if (EKPolygonTriangulator::Triangulate(rings, triangles)) {
        if (extrude) {
            // The other end has the same vertex numbering and so shares the triangles; it must
            // take them before the fill moves them away.
            m_tailFill.Set(PlaceExtruded(context, allGeo, mode, extrude->GetExtrudeType(), extrude->GetExtrudeValue()),
                           triangles);
            m_tailPlacement.AddFace(allGeo);
        }
        m_fill.Set(std::move(allWorld), std::move(triangles));
        m_fillPlacement.AddFace(allGeo);
    }
    m_walls.Set(std::move(wallPoints), std::move(wallTriangles));
    // An incomplete ring list would point a later move at the wrong vertices, so it is dropped
    // whole. MoveInPlace refuses when m_rings is empty, which forces a full build.
    if (!movable || m_fill.IsEmpty() || m_rings.size() != (size_t)polygon->GetSubCount()) {
        m_rings.clear();
        return;
    }
    m_fillGeo = std::move(allGeo);
    // Terrain arriving changes the ground under vertices that did not move: a sample of it tells.
    const Ring& outer = m_rings.front();
    // The middle source point of the outer ring: index 2 of five points.
    m_nGroundSample = (int)outer.source.size() / 2;
    m_dGroundSample = SampleGround(context);
}

double EKPolygonDrawable::SampleGround(const EKDrawContext& context) const
{
    // Absolute heights do not depend on the ground, and a constant keeps the comparison in
    // MoveInPlace from refusing on its account.
    if (m_nMode == EKGeometry::ALTITUDE_ABSOLUTE || m_rings.empty())
        return 0.0;
    const EKPoint3d& p = m_rings.front().source[(size_t)m_nGroundSample];
    return context.GetGroundHeight(p.x, p.y);
}

// Finds the source points that differ, densifies only the edges next to them, and writes the new
// positions over the old ones. This works only while every vertex keeps its number. The mesh and
// outline are touched after the last check, so a refusal leaves just m_fillGeo half changed, which
// the full build then replaces.
bool EKPolygonDrawable::MoveInPlace(const EKGeoPolygon3D& polygon, const EKDrawContext& context)
{
    // More moved vertices than a drag gives are not worth the bookkeeping.
    constexpr size_t kMaxMoved = 8;
    if (m_rings.empty() || (int)m_rings.size() != polygon.GetSubCount())
        return false;
    std::vector<std::pair<size_t, int>> moved;
    for (size_t r = 0; r < m_rings.size(); ++r) {
        const std::vector<EKPoint3d>& source = m_rings[r].source;
        if ((size_t)polygon.GetSubPntCount((int)r) != source.size())
            return false;
        const EKPoint3d* points = polygon.GetPoints((int)r);
        for (size_t i = 0; i < source.size(); ++i)
            if (points[i] != source[i]) {
                // Eight changed points are accepted; the ninth ends the attempt.
                if (moved.size() == kMaxMoved)
                    return false;
                moved.emplace_back(r, (int)i);
            }
    }
    auto isMoved = [&](size_t r, int i) { return std::find(moved.begin(), moved.end(), std::make_pair(r, i)) != moved.end(); };
    // With nothing changed the answer is also false, so the build after a drag has ended
    // triangulates afresh. A moved sample vertex refuses too, because its old ground height can no
    // longer be compared.
    if (moved.empty() || isMoved(0, m_nGroundSample) || SampleGround(context) != m_dGroundSample)
        return false;
    // The holes' shift follows the outer ring's first longitude.
    if (isMoved(0, 0))
        for (size_t r = 1; r < m_rings.size(); ++r) {
            const double shift =
                std::round((polygon.GetPoints(0)[0].x - polygon.GetPoints((int)r)[0].x) / 360.0) * 360.0;
            if (shift != m_rings[r].shift)
                return false;
        }

    std::vector<EKPoint3d> local;
    std::vector<uint32_t> movedFill;
    for (const auto& [r, i] : moved) {
        const Ring& ring = m_rings[r];
        const EKPoint3d* points = polygon.GetPoints((int)r);
        // The moved point with its neighbours, cut off at the ends of the ring: for point 0 the
        // run is points 0 and 1.
        const int lo = std::max(i - 1, 0), hi = std::min(i + 1, (int)ring.source.size() - 1);
        local.clear();
        EKGreatCircle::Densify(points + lo, hi - lo + 1, 0.25, local);
        const uint32_t first = ring.at[(size_t)lo], last = ring.at[(size_t)hi];
        // A longer or shorter edge may densify into another number of points, which would renumber
        // all vertices after it. Between positions 4 and 13 exactly 10 points are needed.
        if (local.size() != last - first + 1)
            return false;
        for (EKPoint3d& p : local) {
            p.x += ring.shift;
            if (m_bWater)
                p.z = m_dAltitude;
        }
        // A neighbour that stays must be met where it is: otherwise a longitude unwrapped across
        // the date line moves the rest of the ring.
        const auto meets = [&](const EKPoint3d& p, uint32_t k) {
            return std::fabs(p.x - m_fillGeo[k].x) <= 1e-9 && std::fabs(p.y - m_fillGeo[k].y) <= 1e-9;
        };
        const bool keepFirst = lo != i && !isMoved(r, lo), keepLast = hi != i && !isMoved(r, hi);
        if ((keepFirst && !meets(local.front(), first)) || (keepLast && !meets(local.back(), last)))
            return false;
        // Neighbours that stay are left out: with first 4, last 13 and both ends kept, vertices 5
        // to 12 are written.
        for (uint32_t k = first + (keepFirst ? 1 : 0); k + (keepLast ? 1 : 0) <= last; ++k) {
            m_fillGeo[k] = local[k - first];
            movedFill.push_back(k);
        }
    }
    std::sort(movedFill.begin(), movedFill.end());
    // Two adjacent moved points both cover the edge between them, so its vertices are listed
    // twice.
    movedFill.erase(std::unique(movedFill.begin(), movedFill.end()), movedFill.end());
    if (!KeepsTriangles(movedFill))
        return false;
    for (uint32_t k : movedFill) {
        const EKPoint3d& p = m_fillGeo[k];
        const EKVec3d world = context.ToWorld(p.x, p.y, p.z, m_nMode);
        m_fill.MoveVertex(k, world);
        // Each ring is one outline strip, numbered from the ring's first fill vertex.
        size_t r = m_rings.size() - 1;
        // Ring 0 has base 0, so the search always ends. With bases 0 and 12, vertex 15 is point 3
        // of strip 1.
        while (m_rings[r].base > k)
            --r;
        m_outline.MovePoint(r, k - m_rings[r].base, world);
    }
    // The next Build compares against these points, so they must match what is now drawn.
    for (const auto& [r, i] : moved)
        m_rings[r].source[(size_t)i] = polygon.GetPoints((int)r)[i];
    m_fillPlacement.Clear();
    m_fillPlacement.AddFace(m_fillGeo);
    return true;
}

// Looks only at triangles that touch a moved vertex, since the others cannot have changed. The
// lookup from vertex to triangles is made on the first call after a full build and stays valid
// during a drag, because moves keep the triangles. It reads the new positions from m_fillGeo,
// which must be written beforehand.
bool EKPolygonDrawable::KeepsTriangles(const std::vector<uint32_t>& moved)
{
    const std::vector<uint32_t>& triangles = m_fill.GetTriangles();
    const size_t n = m_fillGeo.size();
    if (m_cornerStart.size() != n + 1) {
        m_cornerStart.assign(n + 1, 0);
        for (uint32_t v : triangles)
            ++m_cornerStart[v + 1];
        for (size_t i = 0; i < n; ++i)
            m_cornerStart[i + 1] += m_cornerStart[i];
        // A separate write position per vertex, so that filling the list leaves the start table
        // intact.
        std::vector<uint32_t> next(m_cornerStart.begin(), m_cornerStart.end() - 1);
        m_corners.resize(triangles.size());
        for (size_t t = 0; t < triangles.size(); ++t)
            m_corners[next[triangles[t]]++] = (uint32_t)(t / 3);
    }
    for (uint32_t v : moved)
        for (uint32_t c = m_cornerStart[v]; c < m_cornerStart[v + 1]; ++c) {
            const uint32_t* t = &triangles[3 * (size_t)m_corners[c]];
            const EKPoint3d &a = m_fillGeo[t[0]], &b = m_fillGeo[t[1]], &d = m_fillGeo[t[2]];
            // Twice the signed area in longitude and latitude, where a flat triangle fails as
            // well. Corners (0,0), (1,0), (0,1) give 1; moving the last to (0,-1) gives -1 and
            // refuses the move.
            if ((b.x - a.x) * (d.y - a.y) - (b.y - a.y) * (d.x - a.x) <= 0.0)
                return false;
        }
    return true;
}

void EKPolygonDrawable::Draw(const EKDrawContext& context, const EKGeometry& geometry, float opacity, bool highlight)
{
    // Water is drawn without consulting any style: a fixed colour, and an outline only when
    // highlighted.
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
            // The highlight stays on the base outline; passed on here it would force the other
            // end's outline to show as well.
            DrawFace(context, {m_tailFill, m_tailPlacement, m_tailPicture}, m_tailOutline, style, tailTextured,
                     opacity, false);
        });
}

bool EKPolygonDrawable::PickRay(const EKVec3d& origin, const EKVec3d& direction, double& t) const
{
    bool found = false;
    for (const EKTriangleMesh* mesh : {&m_fill, &m_walls, &m_tailFill}) {
        double d = 0.0;
        // Keeps the nearest hit of the three meshes. The caller's value in t is not used as a
        // limit, and it stays untouched when nothing is hit.
        if (mesh->PickRay(origin, direction, d) && (!found || d < t)) {
            t = d;
            found = true;
        }
    }
    return found;
}

} // namespace EKC
