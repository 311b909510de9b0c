// EKFeaturePass: draws a scene's feature layers and keeps what it drew for picking.
#pragma once

#include <vector>

#include "ekscreenitems.h"

namespace EKC {

class EKDrawContext;
class EKFeatureLayer;
class EKFeatureList;
class EKFeatureRenderer;
class EKLayers;
class EKModelFileLoader;
class EKRendererList;

// A feature is drawn when it, every folder above it and its layer are visible, the eye altitude
// lies within the layer's visible altitudes and the object within its object distances (0: no
// limit). World geometry is drawn as layers are walked; icons and labels are collected and drawn
// later, over everything, by DrawScreenItems.
class EKFeaturePass
{
public:
    // What was drawn: the renderer and whether its layer is selectable.
    struct Shown
    {
        EKFeatureRenderer* renderer;
        bool selectable;
    };

    // Starts a frame (or a pick): forgets the shown features and the screen items.
    void Begin();
    // The layers from the list's tail to its head, so index 0 ends on top. With a null device
    // in the context nothing is drawn, only collected.
    void DrawLayers(const EKDrawContext& context, EKLayers* layers);
    // One feature layer (the memory layer, say).
    void DrawLayer(const EKDrawContext& context, EKFeatureLayer* layer);
    // Feature renderers of a renderer list (screen texts draw themselves in DrawScreenItems);
    // other renderers draw themselves (not when only collecting).
    void DrawRenderers(const EKDrawContext& context, EKRendererList* renderers);
    // Markers and labels, then screen texts.
    void DrawScreenItems(const EKDrawContext& context);

    // Models that only name a file are queued there as they are met (null: never).
    void SetModelFileLoader(EKModelFileLoader* loader) { m_pModelFiles = loader; }

    const std::vector<Shown>& GetShown() const { return m_shown; }
    EKScreenItems& GetScreenItems() { return m_items; }

private:
    void DrawList(const EKDrawContext& context, EKFeatureLayer* layer, const EKFeatureList* list, float opacity,
                  bool selectable);
    void DrawRenderer(const EKDrawContext& context, EKFeatureRenderer* renderer, float opacity, bool selectable);

    std::vector<Shown> m_shown;
    std::vector<EKFeatureRenderer*> m_screenTexts;
    EKScreenItems m_items;
    EKModelFileLoader* m_pModelFiles = nullptr;
    // Reused for every renderer's screen items.
    std::vector<EKFeatureDrawable::ScreenItem> m_itemScratch;
};

} // namespace EKC
