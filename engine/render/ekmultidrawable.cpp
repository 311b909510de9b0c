/*
 * Draws and picks a geometry of several parts by forwarding each call to one drawable per part.
 * Build fills m_parts in the order of the geometry's parts and places the common label. Drawing
 * and collecting screen items pair the two lists again by index through ForParts, while picking
 * works on m_parts alone and keeps the nearest hit.
 */
#include "ekmultidrawable.h"

#include <algorithm>
#include <cmath>

#include "ekgeometry.h"
#include "ekgeomultigeometry.h"

namespace EKC {

template <class F>
void EKMultiDrawable::ForParts(const EKGeometry& geometry, F f) const
{
    const auto* multi = dynamic_cast<const EKGeoMultiGeometry*>(&geometry);
    if (!multi)
        return;
    // The shorter list sets the limit: with three drawables and two parts left, only indexes 0 and
    // 1 are visited.
    const size_t count = std::min(m_parts.size(), (size_t)multi->GetCount());
    for (size_t i = 0; i < count; ++i) {
        const EKGeometry* part = multi->GetGeometry((int)i);
        if (m_parts[i] && part) {
            // Set again on each call, so the parts follow a style changed since Build.
            m_parts[i]->SetInheritedStyle(geometry.GetStyle());
            f(*m_parts[i], *part);
        }
    }
}

void EKMultiDrawable::Build(const EKGeometry& geometry, const EKDrawContext& context)
{
    m_parts.clear();
    const auto* multi = dynamic_cast<const EKGeoMultiGeometry*>(&geometry);
    if (!multi)
        return;
    const EKGeometry* largest = nullptr;
    // Starting below zero lets the first drawable part win even with area 0. Equal areas keep the
    // earlier part: 0, 4, 4 picks index 1.
    double largestArea = -1.0;
    for (int i = 0; i < multi->GetCount(); ++i) {
        const EKGeometry* part = multi->GetGeometry(i);
        std::unique_ptr<EKFeatureDrawable> drawable = part ? Create(part->GetType()) : nullptr;
        if (drawable) {
            drawable->Build(*part, context);
            const EKRect2d bounds = part->GetGeoBounds();
            const double area = std::fabs((bounds.right - bounds.left) * (bounds.top - bounds.bottom));
            if (area > largestArea) {
                largest = part;
                largestArea = area;
            }
        }
        // Null is stored too, otherwise later drawables would be paired with the wrong parts.
        m_parts.push_back(std::move(drawable));
    }
    PlaceLabel(context, geometry, largest);
}

void EKMultiDrawable::Draw(const EKDrawContext& context, const EKGeometry& geometry, float opacity, bool highlight)
{
    ForParts(geometry, [&](EKFeatureDrawable& drawable, const EKGeometry& part) {
        drawable.Draw(context, part, opacity, highlight);
    });
}

void EKMultiDrawable::GetScreenItems(const EKGeometry& geometry, std::vector<ScreenItem>& items) const
{
    ForParts(geometry, [&](EKFeatureDrawable& drawable, const EKGeometry& part) {
        drawable.GetScreenItems(part, items);
    });
    // The common label comes after the items of the parts.
    ScreenItem label;
    if (GetScreenItem(geometry, label))
        items.push_back(label);
}

EKFeatureDrawable::PickKind EKMultiDrawable::GetPickKind() const
{
    for (const auto& part : m_parts)
        if (part && part->GetPickKind() != PICK_NONE)
            return part->GetPickKind();
    return PICK_NONE;
}

bool EKMultiDrawable::HasPickKind(PickKind kind) const
{
    for (const auto& part : m_parts)
        if (part && part->HasPickKind(kind))
            return true;
    return false;
}

bool EKMultiDrawable::PickRay(const EKVec3d& origin, const EKVec3d& direction, double& t) const
{
    bool found = false;
    for (const auto& part : m_parts) {
        double d = 0.0;
        // The caller's t is not read before the first hit, so it needs no start value. Hits at 5,
        // 3 and 4 leave 3.
        if (part && part->PickRay(origin, direction, d) && (!found || d < t)) {
            t = d;
            found = true;
        }
    }
    return found;
}

bool EKMultiDrawable::PickScreen(const EKDrawContext& context, const EKPoint2d& pixel, double tolerance, EKVec3d& hit,
                                 double& distance) const
{
    bool found = false;
    for (const auto& part : m_parts) {
        EKVec3d partHit;
        double d = 0.0;
        // The point and distance change together, and only for a nearer hit; without a hit both
        // keep the caller's values.
        if (part && part->PickScreen(context, pixel, tolerance, partHit, d) && (!found || d < distance)) {
            hit = partHit;
            distance = d;
            found = true;
        }
    }
    return found;
}

} // namespace EKC
