/*
 * Keeps the geometries that mouse interaction shows over the scene, each wrapped in a feature and
 * renderer of its own, and draws them with the edit handles last. Clearing a slot destroys its
 * wrappers, so pointers from Get or Set should not be kept past that.
 */
#include "ekinteractionoverlay.h"

#include "ekfeature.h"
#include "ekfeaturerenderer.h"
#include "ekgeometry.h"
#include "ekrenderlists.h"

namespace EKC {

EKInteractionOverlay::Item::Item(EKGeometry* geometry)
    : feature(new EKFeature)
{
    feature->SetGeometryDirectly(geometry);
    renderer = std::make_unique<EKFeatureRenderer>(feature, nullptr);
}

EKInteractionOverlay::Item::~Item()
{
    // The renderer's reference goes first, then the one the item was made with.
    renderer.reset();
    feature->DecRef();
}

EKInteractionOverlay::EKInteractionOverlay() = default;
EKInteractionOverlay::~EKInteractionOverlay() = default;

// The slot is cleared before the new geometry goes in, so the argument must not be one the slot
// already holds. Null just empties the slot.
EKGeometry* EKInteractionOverlay::Set(Slot slot, EKGeometry* geometry)
{
    Clear(slot);
    Add(slot, geometry);
    return geometry;
}

void EKInteractionOverlay::Add(Slot slot, EKGeometry* geometry)
{
    if (geometry)
        m_Slots[slot].push_back(std::make_unique<Item>(geometry));
}

void EKInteractionOverlay::Clear(Slot slot)
{
    m_Slots[slot].clear();
}

EKGeometry* EKInteractionOverlay::Get(Slot slot) const
{
    return m_Slots[slot].empty() ? nullptr : m_Slots[slot].front()->feature->GetGeometry();
}

void EKInteractionOverlay::Draw(const EKDrawContext& context)
{
    // The list is built anew for each draw; the slots go on owning the renderers.
    EKRendererList list;
    for (const auto& slot : m_Slots)
        for (const auto& item : slot)
            list.Append(item->renderer.get(), false);
    m_Pass.Begin();
    m_Pass.DrawRenderers(context, &list);
    m_Pass.DrawScreenItems(context);
    m_Handles.Draw(context);
}

} // namespace EKC
