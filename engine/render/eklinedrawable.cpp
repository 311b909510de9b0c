/*
 * Turns a polyline into line strips and, for an extrusion, a wall mesh, then draws and picks them.
 * Build replaces the line, the tail and the walls together; Draw and the pick methods read what
 * the last Build left, so it has to run first and again when the geometry changes. Walls are
 * picked by ray, lines by their distance on screen.
 */
#include "eklinedrawable.h"

#include "ekdefaultstyles.h"
#include "ekdrawcontext.h"
#include "ekextrudestyle.h"
#include "ekgeopolyline3d.h"
#include "ekgreatcircle.h"
#include "ekpolygonstyle3d.h"
#include "eksimplelinestyle3d.h"

namespace EKC {

namespace {

const EKColor3 kHighlight(1.0f, 1.0f, 0.0f, 1.0f);

} // namespace

void EKLineDrawable::Build(const EKGeometry& geometry, const EKDrawContext& context)
{
    // Cleared before the type check, so a geometry that is not a polyline leaves nothing of the
    // previous shape behind. Its label is still placed.
    m_line.Clear();
    m_tail.Clear();
    m_walls.Clear();
    PlaceLabel(context, geometry);
    const auto* line = dynamic_cast<const EKGeoPolyline3D*>(&geometry);
    if (!line)
        return;
    const int mode = geometry.GetAltitudeMode();
    m_bDraped = IsDraped(mode);
    // Null stands for no extrusion; the tail and walls then stay empty.
    const EKExtrudeStyle* extrude = HasExtrusion(geometry) ? geometry.GetExtrudeStyle() : nullptr;
    // Shared by all parts, so their walls end up in one mesh.
    std::vector<EKVec3d> wallPoints;
    std::vector<uint32_t> wallTriangles;
    std::vector<EKPoint3d> geo;
    for (int part = 0; part < line->GetSubCount(); ++part) {
        geo.clear();
        // The step is in degrees: a 1° segment becomes at least four pieces, which keeps long
        // lines on the curve of the globe.
        EKGreatCircle::Densify(line->GetPoints(part), line->GetSubPntCount(part), 0.25, geo);
        std::vector<EKVec3d> world = Place(context, geo, mode);
        if (extrude) {
            std::vector<EKVec3d> end =
                PlaceExtruded(context, geo, mode, extrude->GetExtrudeType(), extrude->GetExtrudeValue());
            // Needs both point lists intact, so it comes before they are moved into the strips.
            AppendWalls(world, end, wallPoints, wallTriangles);
            m_tail.AddStrip(std::move(end));
        }
        m_line.AddStrip(std::move(world));
    }
    m_walls.Set(std::move(wallPoints), std::move(wallTriangles));
}

void EKLineDrawable::DrawStyled(const EKDrawContext& context, EKLineStrips& strips, const EKStyle* style,
                                float opacity, bool highlight)
{
    const auto* lineStyle = dynamic_cast<const EKSimpleLineStyle3D*>(style);
    if (!lineStyle)
        lineStyle = EKDefaultStyles::Builtin().GetLineStyle();
    const EKColor3& colour = lineStyle->GetLineColor();
    const float width = lineStyle->GetLineWidth();
    const int type = lineStyle->GetLineType();
    // Drawn first so the line covers its middle: a line of width 3 gets a yellow one of width 7
    // beneath it. It passes type 0 instead of the style's own type.
    if (highlight)
        strips.Draw(context, kHighlight, width + 4.0f, 0, opacity);
    strips.Draw(context, colour, width, type, opacity);
}

void EKLineDrawable::Draw(const EKDrawContext& context, const EKGeometry& geometry, float opacity, bool highlight)
{
    // The highlight goes to the main line; the tail is drawn without it.
    DrawParts(
        context, geometry, opacity, m_bDraped, m_walls,
        [&](const EKStyle* style) { DrawStyled(context, m_line, style, opacity, highlight); },
        [&](const EKStyle* style) { DrawStyled(context, m_tail, style, opacity, false); });
}

bool EKLineDrawable::PickRay(const EKVec3d& origin, const EKVec3d& direction, double& t) const
{
    return m_walls.PickRay(origin, direction, t);
}

bool EKLineDrawable::PickScreen(const EKDrawContext& context, const EKPoint2d& pixel, double tolerance, EKVec3d& hit,
                                double& distance) const
{
    // The tail reports into its own variables, so a farther tail hit cannot overwrite the line's
    // result.
    EKVec3d tailHit;
    double tailDistance = 0.0;
    const bool onLine = m_line.PickScreen(context, pixel, tolerance, hit, distance);
    // The nearer hit wins: line at 5 and tail at 3 gives the tail, while a tie stays with the
    // line.
    if (m_tail.PickScreen(context, pixel, tolerance, tailHit, tailDistance) && (!onLine || tailDistance < distance)) {
        hit = tailHit;
        distance = tailDistance;
        return true;
    }
    return onLine;
}

} // namespace EKC
