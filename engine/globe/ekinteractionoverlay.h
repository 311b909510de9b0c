// EKInteractionOverlay: what the mouse interaction draws over the scene.
#pragma once

#include <memory>
#include <vector>

#include "ekfeaturepass.h"
#include "ekvertexhandles.h"

namespace EKC {

class EKDrawContext;
class EKFeature;
class EKFeatureRenderer;
class EKGeometry;

// Finished tracks, the geometry being tracked and rubber bands, each in a slot of owned
// geometries, and the edit handles over them. Drawn through a pass of its own, so picking never
// finds them.
class EKInteractionOverlay
{
public:
    enum Slot { TRACK_POLYLINE, TRACK_POLYGON, TRACK_RECT, WORK, RUBBER, SLOT_COUNT };

    EKInteractionOverlay();
    ~EKInteractionOverlay();
    EKInteractionOverlay(const EKInteractionOverlay&) = delete;
    EKInteractionOverlay& operator=(const EKInteractionOverlay&) = delete;

    // Makes geometry (styled by the caller, adopted) the slot's only item; answers it.
    EKGeometry* Set(Slot slot, EKGeometry* geometry);
    // Adds geometry (adopted) to the slot's items.
    void Add(Slot slot, EKGeometry* geometry);
    // Deletes the slot's items.
    void Clear(Slot slot);
    // The slot's first geometry; null when it is empty.
    EKGeometry* Get(Slot slot) const;
    EKVertexHandles& GetHandles() { return m_Handles; }

    void Draw(const EKDrawContext& context);

private:
    struct Item
    {
        explicit Item(EKGeometry* geometry);
        ~Item();
        Item(const Item&) = delete;
        Item& operator=(const Item&) = delete;
        EKFeature* feature;
        std::unique_ptr<EKFeatureRenderer> renderer;
    };

    std::vector<std::unique_ptr<Item>> m_Slots[SLOT_COUNT];
    EKFeaturePass m_Pass;
    EKVertexHandles m_Handles;
};

} // namespace EKC
