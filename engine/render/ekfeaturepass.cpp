/*
 * Walks a scene's layers or a renderer list, draws world geometry on the way and gathers the
 * screen items and texts that DrawScreenItems puts out afterwards. Both walks meet in
 * DrawRenderer, which prepares, draws and records one renderer. Begin has to come first, or the
 * shown renderers, texts and items of the last frame carry over. The lists hold bare pointers, so
 * the renderers must live until the next Begin.
 */
#include "ekfeaturepass.h"

#include "ekdrawcontext.h"
#include "ekfeature.h"
#include "ekfeaturedataset.h"
#include "ekfeaturedrawable.h"
#include "ekfeaturefolder.h"
#include "ekfeaturelayer.h"
#include "ekfeaturelist.h"
#include "ekfeaturerenderer.h"
#include "eklayers.h"
#include "ekmodelfileloader.h"
#include "ekrenderlists.h"
#include "ekscreentextfeaturerenderer.h"

namespace EKC {

void EKFeaturePass::Begin()
{
    m_shown.clear();
    m_screenTexts.clear();
    m_items.Clear();
}

void EKFeaturePass::DrawLayers(const EKDrawContext& context, EKLayers* layers)
{
    if (!layers)
        return;
    for (int i = layers->GetLayerCount() - 1; i >= 0; --i)
        if (auto* layer = dynamic_cast<EKFeatureLayer*>(layers->GetLayer(i)))
            DrawLayer(context, layer);
}

void EKFeaturePass::DrawLayer(const EKDrawContext& context, EKFeatureLayer* layer)
{
    if (!layer || !layer->IsVisible() || layer->GetOpaque() <= 0.0f)
        return;
    const double altitude = context.GetEyeAltitude();
    // The minimum is tested as it stands, while a maximum of 0 or less sets no limit: with 100 and
    // 0, an eye at 5000 passes and one at 50 does not.
    if (altitude < layer->GetMinVisibleAltitude() ||
        (layer->GetMaxVisibleAltitude() > 0.0 && altitude > layer->GetMaxVisibleAltitude()))
        return;
    if (EKFeatureDataset* dataset = layer->GetFeatureDataset())
        DrawList(context, layer, dataset->GetAllFeature(), layer->GetOpaque(), layer->IsSelectable());
}

void EKFeaturePass::DrawList(const EKDrawContext& context, EKFeatureLayer* layer, const EKFeatureList* list,
                             float opacity, bool selectable)
{
    if (!list)
        return;
    for (EKFeatureList::POSITION pos = list->GetHeadPosition(); !list->IsEOF(pos);) {
        EKFeature* feature = list->GetNext(pos);
        if (!feature || !feature->IsVisible())
            continue;
        // A hidden folder was skipped above together with everything under it. Visible ones pass
        // the layer's opacity and selectability down unchanged.
        if (feature->GetType() == EKFeature::TYPE_FOLDER) {
            DrawList(context, layer, static_cast<EKFeatureFolder*>(feature)->GetFeatureList(), opacity, selectable);
            continue;
        }
        // The distance test comes before DrawRenderer, so a feature out of range neither requests
        // its model file nor builds a drawable.
        EKFeatureRenderer* renderer = layer->FindRenderer(feature);
        if (renderer &&
            renderer->IsWithinDistance(context, layer->GetObjectMinVisibleDistance(), layer->GetObjectMaxVisibleDistance()))
            DrawRenderer(context, renderer, opacity, selectable);
    }
}

void EKFeaturePass::DrawRenderer(const EKDrawContext& context, EKFeatureRenderer* renderer, float opacity,
                                 bool selectable)
{
    if (!renderer->IsVisible())
        return;
    // Has to come before Prepare: a null drawable ends the method, and a renderer without one
    // would then never be queued.
    if (m_pModelFiles)
        m_pModelFiles->Request(renderer);
    EKFeatureDrawable* drawable = renderer->Prepare(context);
    // A drawable also vouches for the geometry, since Prepare drops it when GetGeometry gives
    // null; the dereferences below rely on that.
    if (!drawable)
        return;
    const bool highlight = renderer->IsHighlighted(context);
    if (context.GetDevice() && !context.IsCollectOnly())
        drawable->Draw(context, *renderer->GetGeometry(), opacity, highlight);
    // A collect-only pass skips just the Draw call; the renderer is still recorded and its screen
    // items gathered.
    m_shown.push_back({renderer, selectable});
    m_itemScratch.clear();
    drawable->GetScreenItems(*renderer->GetGeometry(), m_itemScratch);
    for (const EKFeatureDrawable::ScreenItem& item : m_itemScratch)
        m_items.Add(context, renderer, item, opacity, highlight);
}

void EKFeaturePass::DrawRenderers(const EKDrawContext& context, EKRendererList* renderers)
{
    if (!renderers)
        return;
    for (int i = 0; i < renderers->GetCount(); ++i) {
        EKRenderer* renderer = renderers->GetAt(i);
        if (!renderer || !renderer->IsVisible())
            continue;
        if (!renderer->IsFeatureRenderer()) {
            if (!context.IsCollectOnly() && context.GetDevice())
                renderer->Draw(context);
            continue;
        }
        auto* feature = static_cast<EKFeatureRenderer*>(renderer);
        // What comes from this list has no layer behind it, so features are drawn at full opacity,
        // selectable and without altitude or distance limits.
        if (dynamic_cast<EKScreenTextFeatureRenderer*>(feature))
            m_screenTexts.push_back(feature);
        else if (feature->GetFeature()->IsVisible())
            DrawRenderer(context, feature, 1.0f, true);
    }
}

void EKFeaturePass::DrawScreenItems(const EKDrawContext& context)
{
    m_items.Resolve();
    m_items.Draw(context);
    // Drawn last, so texts end up over the markers. The cast holds because DrawRenderers stores
    // only what passed its dynamic_cast.
    for (EKFeatureRenderer* text : m_screenTexts)
        static_cast<EKScreenTextFeatureRenderer*>(text)->DrawScreenText(context);
}

} // namespace EKC
