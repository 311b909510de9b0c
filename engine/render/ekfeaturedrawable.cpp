/*
 * Holds what the drawable kinds share: the factory, the style fallback, label placing, the
 * conversion to world points and the building of extrusion walls. PlaceLabel stores a world point
 * and a flag that GetScreenItem reads later, while the label's text and style are read afresh on
 * each call. DrawParts sets the order of head, walls and tail and leaves the drawing of both ends
 * to callbacks.
 */
#include "ekfeaturedrawable.h"

#include <algorithm>

#include "ekdrawcontext.h"
#include "ekextrudestyle.h"
#include "ekgeometry.h"
#include "ekgraphicsdevice.h"
#include "eklabel.h"
#include "eklabelstyle.h"
#include "ekgroundoverlaydrawable.h"
#include "eklinedrawable.h"
#include "ekmarkerdrawable.h"
#include "ekmath.h"
#include "ekmodeldrawable.h"
#include "ekmultidrawable.h"
#include "ekpolygondrawable.h"
#include "ekpolygonstyle3d.h"
#include "ekspherecamera.h"
#include "ektrianglemesh.h"

namespace EKC {

EKFeatureDrawable::~EKFeatureDrawable() = default;

std::unique_ptr<EKFeatureDrawable> EKFeatureDrawable::Create(int geometryType)
{
    switch (geometryType) {
    case EKGeometry::GEO_POINT:
    case EKGeometry::GEO_MARKER: return std::make_unique<EKMarkerDrawable>();
    case EKGeometry::GEO_POLYLINE: return std::make_unique<EKLineDrawable>();
    case EKGeometry::GEO_POLYGON:
    case EKGeometry::GEO_WATER: return std::make_unique<EKPolygonDrawable>();
    case EKGeometry::GEO_MODEL:
    case EKGeometry::GEO_INSTANCE_MODEL: return std::make_unique<EKModelDrawable>();
    case EKGeometry::GEO_GROUND_OVERLAY: return std::make_unique<EKGroundOverlayDrawable>();
    case EKGeometry::GEO_MULTI: return std::make_unique<EKMultiDrawable>();
    // Callers must check for null before using the result.
    default: return nullptr;
    }
}

bool EKFeatureDrawable::GetScreenItem(const EKGeometry& geometry, ScreenItem& item) const
{
    // Lines and polygons show their label at the centre of their bounds.
    const EKLabel* label = geometry.GetLabel();
    // A text set after PlaceLabel saw an empty one stays hidden until PlaceLabel runs again, as
    // the flag is still false.
    if (!label || label->GetText().IsEmpty() || !m_bLabelPlaced)
        return false;
    item = ScreenItem();
    item.world = m_vLabelWorld;
    // The item borrows this pointer and the style pointers, so it must be used before the label or
    // its text changes.
    item.text = label->GetText().Cstr();
    if (const EKLabelStyle* style = label->GetStyle()) {
        item.labelStyle = style;
        item.textStyle = style->GetTextStyle();
        item.maxDistance = style->GetMaxVisibleDistance();
    }
    return true;
}

void EKFeatureDrawable::GetScreenItems(const EKGeometry& geometry, std::vector<ScreenItem>& items) const
{
    // The virtual call lets a subclass that overrides only GetScreenItem appear in this list too.
    ScreenItem item;
    if (GetScreenItem(geometry, item))
        items.push_back(item);
}

void EKFeatureDrawable::PlaceLabel(const EKDrawContext& context, const EKGeometry& geometry, const EKGeometry* where)
{
    // Cleared first, so a label that was removed or emptied does not keep its old place.
    m_bLabelPlaced = false;
    const EKLabel* label = geometry.GetLabel();
    if (!label || label->GetText().IsEmpty())
        return;
    if (!where)
        where = &geometry;
    const EKRect2d bounds = where->GetGeoBounds();
    const EKPoint2d centre = bounds.CenterPoint();
    // Uses the top of the bounding box so the label is not buried in the shape. Under modes 0 and
    // 3 that height is ignored and the label sits 0.5 m above the ground. The altitude mode comes
    // from where, not from geometry.
    m_vLabelWorld = context.ToWorld(centre.x, centre.y, where->GetGeoBBox().GetMaxZ(), where->GetAltitudeMode());
    m_bLabelPlaced = true;
}

const EKStyle* EKFeatureDrawable::StyleOf(const EKGeometry& geometry) const
{
    // The geometry's own style replaces the inherited one as a whole; the two are not merged.
    return geometry.GetStyle() ? geometry.GetStyle() : m_pInheritedStyle;
}

bool EKFeatureDrawable::PickRay(const EKVec3d&, const EKVec3d&, double&) const
{
    return false;
}

bool EKFeatureDrawable::PickScreen(const EKDrawContext&, const EKPoint2d&, double, EKVec3d&, double&) const
{
    return false;
}

void EKFeatureDrawable::DrawParts(const EKDrawContext& context, const EKGeometry& geometry, float opacity,
                                  bool draped, EKTriangleMesh& walls,
                                  const std::function<void(const EKStyle*)>& drawHead,
                                  const std::function<void(const EKStyle*)>& drawTail)
{
    // An extrude style whose type is out of range counts as no extrusion, so its visibility
    // switches are ignored and the head is drawn.
    const EKExtrudeStyle* extrude = HasExtrusion(geometry) ? geometry.GetExtrudeStyle() : nullptr;
    BeginDraped(context, draped);
    if (!extrude || extrude->IsHeadPartVisible())
        drawHead(StyleOf(geometry));
    // Must come before the walls and tail, which would otherwise also be pulled in front of the
    // ground.
    EndDraped(context, draped);
    if (!extrude)
        return;
    if (extrude->IsBodyPartVisible())
        DrawWalls(context, walls, extrude->GetBodyStyle(), opacity);
    if (extrude->IsTailPartVisible())
        drawTail(extrude->GetTailStyle() ? extrude->GetTailStyle() : StyleOf(geometry));
}

void EKFeatureDrawable::DrawWalls(const EKDrawContext& context, EKTriangleMesh& walls,
                                  const EKSimplePolygonStyle3D* body, float opacity)
{
    walls.Draw(context, body ? body->GetFillColor() : EKColor3(1.0f, 1.0f, 1.0f, 1.0f), opacity);
}

void EKFeatureDrawable::BeginDraped(const EKDrawContext& context, bool draped)
{
    EKGraphicsDevice* device = context.GetDevice();
    if (!draped || !device)
        return;
    // Faces by polygon offset; lines (which polygon offset leaves alone) by a nearer depth range.
    device->SetDepthBias(2);
    // Squeezes all depths slightly towards the eye: 0.5 is written as 0.499995, which beats ground
    // drawn at the same spot with the full range.
    device->SetDeptBufferRangle(0.0, 0.99999);
}

void EKFeatureDrawable::EndDraped(const EKDrawContext& context, bool draped)
{
    EKGraphicsDevice* device = context.GetDevice();
    // The same test as in BeginDraped, so both calls need the same draped value. Fixed defaults
    // are set rather than the previous state, so the pair cannot be nested.
    if (!draped || !device)
        return;
    device->SetDepthBias(0);
    device->SetDeptBufferRangle(0.0, 1.0);
}

std::vector<EKVec3d> EKFeatureDrawable::Place(const EKDrawContext& context, const std::vector<EKPoint3d>& geo,
                                              int altitudeMode)
{
    std::vector<EKVec3d> world;
    world.reserve(geo.size());
    for (const EKPoint3d& p : geo)
        world.push_back(context.ToWorld(p.x, p.y, p.z, altitudeMode));
    return world;
}

std::vector<EKVec3d> EKFeatureDrawable::PlaceExtruded(const EKDrawContext& context, const std::vector<EKPoint3d>& geo,
                                                      int altitudeMode, int extrudeType, double extrudeValue)
{
    std::vector<EKVec3d> world;
    world.reserve(geo.size());
    for (const EKPoint3d& p : geo) {
        // The height of the head end, to which only the by-value type adds. With ground 15 and z =
        // 5 under mode 1, h is 20; a value of 30 then gives 50 by value, 30 as an altitude, and
        // the ground type gives 15.
        double h = context.PlaceHeight(p.x, p.y, p.z, altitudeMode);
        if (extrudeType == EKExtrudeStyle::EXTRUDE_BY_VALUE)
            h += extrudeValue;
        else if (extrudeType == EKExtrudeStyle::EXTRUDE_TO_ALTITUDE)
            h = extrudeValue;
        else
            h = context.GetGroundHeight(p.x, p.y);
        world.push_back(EKMath::SphericalToCartesianD(p.x, p.y, EKSphereCamera::EARTH_RADIUS + h));
    }
    return world;
}

void EKFeatureDrawable::AppendWalls(const std::vector<EKVec3d>& bottom, const std::vector<EKVec3d>& top,
                                    std::vector<EKVec3d>& world, std::vector<uint32_t>& triangles)
{
    // Surplus points of the longer strip are ignored, and fewer than two pairs make no wall.
    const size_t n = std::min(bottom.size(), top.size());
    if (n < 2)
        return;
    // Offsets the indices, so walls can be appended to a list that already holds vertices.
    const uint32_t base = (uint32_t)world.size();
    for (size_t i = 0; i < n; ++i) {
        world.push_back(bottom[i]);
        world.push_back(top[i]);
    }
    for (uint32_t i = 0; i + 1 < n; ++i) {
        // Bottom and top vertices alternate. With base 10 and i = 1 the quad is 12, 13, 14, 15,
        // giving triangles 12-14-15 and 12-15-13. The strip is left open, so a closed ring must
        // repeat its first point at the end.
        const uint32_t b0 = base + 2 * i, t0 = b0 + 1, b1 = b0 + 2, t1 = b0 + 3;
        triangles.insert(triangles.end(), {b0, b1, t1, b0, t1, t0});
    }
}

bool EKFeatureDrawable::HasExtrusion(const EKGeometry& geometry)
{
    const EKExtrudeStyle* style = geometry.GetExtrudeStyle();
    if (!style)
        return false;
    const int type = style->GetExtrudeType();
    // The range test relies on the three extrusion types having consecutive values.
    return type >= EKExtrudeStyle::EXTRUDE_BY_VALUE && type <= EKExtrudeStyle::EXTRUDE_TO_GROUND;
}

} // namespace EKC
