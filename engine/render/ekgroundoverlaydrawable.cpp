/*
 * Turns a rotated geographic rectangle into a textured grid of triangles, draws it and tests rays
 * against it. Build computes the vertices once and stores them twice: as world positions for
 * picking, and relative to the middle vertex in the render element. Draw only sets flags, colour
 * and opacity on that element, and does nothing until a Build has succeeded.
 */
#include "ekgroundoverlaydrawable.h"

#include <cmath>

#include "ekdrawcontext.h"
#include "ekgeogroundoverlay.h"
#include "ekgraphicsdevice.h"
#include "ekrayhit.h"
#include "ekrenderelement.h"
#include "ektexture.h"
#include "ektexturemanager.h"

namespace EKC {

namespace {

// Vertices per side, giving 8 by 8 cells. Keep it odd, so that a vertex falls on the centre of the
// rectangle, and above 1, since Build divides by kGrid - 1.
constexpr int kGrid = 9;
constexpr double kDeg = 3.14159265358979323846 / 180.0;

} // namespace

EKGroundOverlayDrawable::EKGroundOverlayDrawable() = default;
EKGroundOverlayDrawable::~EKGroundOverlayDrawable() = default;

void EKGroundOverlayDrawable::Build(const EKGeometry& geometry, const EKDrawContext& context)
{
    // Cleared before the checks, so that a wrong geometry type or an empty rectangle leaves
    // nothing of the previous shape to draw or pick.
    m_pElement.reset();
    m_world.clear();
    m_triangles.clear();
    const auto* overlay = dynamic_cast<const EKGeoGroundOverlay*>(&geometry);
    if (!overlay || overlay->GetDataRect().IsEmpty())
        return;
    const EKRect2d& rect = overlay->GetDataRect();
    const int mode = overlay->GetAltitudeMode();
    m_bDraped = IsDraped(mode);
    const EKPoint2d centre = rect.CenterPoint();
    const double angle = overlay->GetRotationValue() * kDeg;
    const double c = std::cos(angle), s = std::sin(angle);
    // Rotation in a plane where a degree of longitude is shortened by the latitude.
    const double squeeze = std::max(std::cos(centre.y * kDeg), 1e-6);

    auto element = std::make_unique<EKRenderElement>();
    element->m_nPrimitiveType = 4;
    element->m_nFrontFace = 1;
    element->SetVertexNum(kGrid * kGrid);
    auto* coords = new float[2 * kGrid * kGrid];
    for (int j = 0; j < kGrid; ++j) {
        for (int i = 0; i < kGrid; ++i) {
            const double u = (double)i / (kGrid - 1), v = (double)j / (kGrid - 1);
            const double dx = (rect.left + u * rect.Width() - centre.x) * squeeze;
            const double dy = rect.bottom + v * rect.Height() - centre.y;
            // Dividing by squeeze returns to degrees of longitude; its lower bound keeps this
            // finite at a pole. At latitude 60 a point 2 degrees east has dx = 1, and a turn of 90
            // degrees puts it 1 degree north.
            const double lon = centre.x + (dx * c - dy * s) / squeeze;
            const double lat = centre.y + dx * s + dy * c;
            m_world.push_back(context.ToWorld(lon, lat, overlay->GetAltitude(), mode));
            coords[2 * (j * kGrid + i)] = (float)u;
            coords[2 * (j * kGrid + i) + 1] = (float)v;
        }
    }
    // Index 40, the middle of the 81 vertices. Draw has to set this same origin, or the relative
    // positions land elsewhere.
    m_vOrigin = m_world[kGrid * kGrid / 2];
    for (int k = 0; k < kGrid * kGrid; ++k)
        element->SetVertexValue((unsigned)k, m_world[(size_t)k] - m_vOrigin);
    for (uint32_t j = 0; j + 1 < kGrid; ++j)
        for (uint32_t i = 0; i + 1 < kGrid; ++i) {
            // The first cell gives 0, 1, 10 and 0, 10, 9, both counter-clockwise with u to the
            // east and v to the north.
            const uint32_t a = j * kGrid + i, b = a + 1, d = a + kGrid, e = d + 1;
            m_triangles.insert(m_triangles.end(), {a, b, e, a, e, d});
        }
    element->m_bIndexed = 1;
    element->SetBigIndexNum((unsigned)m_triangles.size());
    for (size_t k = 0; k < m_triangles.size(); ++k)
        element->SetBigIndexValue((unsigned)k, m_triangles[k]);
    element->AddTexCoordUnit(coords, kGrid * kGrid, 1, 0, 2);
    EKTextureManager* textures = context.GetDevice() ? context.GetDevice()->GetTextureManager() : nullptr;
    const EKString& path = overlay->GetImagePath();
    if (textures && !path.IsEmpty()) {
        EKTexture* texture = textures->GetTexture(path);
        // A texture that is already loaded is not read again. If loading fails no unit is added,
        // and Draw then leaves out RF_TEXTURED.
        if (texture && (texture->IsLoaded() || texture->LoadImageData(path)))
            element->AddTextureUnit(texture, 0, EKVec3d(1, 1, 1), EKVec3d::ZERO, EKVec3d::ZERO, 1.0f, 0);
    }
    element->m_vOrigin = m_vOrigin;
    m_pElement = std::move(element);
}

void EKGroundOverlayDrawable::Draw(const EKDrawContext& context, const EKGeometry& geometry, float opacity, bool)
{
    EKGraphicsDevice* device = context.GetDevice();
    const auto* overlay = dynamic_cast<const EKGeoGroundOverlay*>(&geometry);
    if (!device || !m_pElement || !overlay)
        return;
    EKRenderElement& e = *m_pElement;
    e.m_nRenderFlags = EKRenderElement::RF_CONSTANT_COLOR;
    if (e.GetTextureUnitNum() > 0)
        e.m_nRenderFlags |= EKRenderElement::RF_TEXTURED;
    e.m_Color = EKColor3(1.0f, 1.0f, 1.0f, 1.0f);
    // Read from the overlay at each draw, so a new opacity needs no Build.
    e.m_fOpacity = opacity * overlay->GetOpaque();
    BeginDraped(context, m_bDraped);
    const EKDrawContext::OriginScope scope(context, m_vOrigin);
    device->Render(e);
    EndDraped(context, m_bDraped);
}

// Uses the world positions, so the ray must be in world coordinates too. The size passed counts
// indices, three per triangle.
bool EKGroundOverlayDrawable::PickRay(const EKVec3d& origin, const EKVec3d& direction, double& t) const
{
    return EKRayHit::NearestTriangle(m_world.data(), m_triangles.data(), m_triangles.size(), origin, direction, t);
}

} // namespace EKC
