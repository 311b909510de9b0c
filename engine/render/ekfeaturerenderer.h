// EKFeatureRenderer: the renderer of one feature of a layer.
#pragma once

#include <cstdint>
#include <memory>

#include "ekrenderer.h"

namespace EKC {

class EKDrawContext;
class EKFeature;
class EKFeatureDrawable;
class EKGeometry;

// Draws one feature. It holds a reference on the feature for its whole life and, while the
// feature has no renderer yet, registers itself as the feature's renderer.
class EKFeatureRenderer : public EKRenderer
{
public:
    // feature must not be null; layer may be (a renderer of the scene's own lists).
    EKFeatureRenderer(EKFeature* feature, EKLayer* layer);
    ~EKFeatureRenderer() override;

    bool IsFeatureRenderer() const override { return true; }
    EKFeature* GetFeature() const { return m_pFeature; }

    // Keeps its own copy of geometry (null drops it) to draw in place of the feature's geometry;
    // the argument stays the caller's.
    void SetGeometryCopy(const EKGeometry* geometry);
    // The copy when one was set, else the feature's geometry (may be null).
    EKGeometry* GetGeometry() const;

    // The drawn form, built again first when IsNeedRebuildRenderer is set, the exaggeration
    // changed, terrain arrived under a feature that follows the ground, the geometry pointer,
    // altitude mode, point count, a checksum of the coordinates or the extrusion differ from
    // what it was built from, or the last build was provisional. Null when the geometry draws
    // nothing.
    EKFeatureDrawable* Prepare(const EKDrawContext& context);
    // The drawable as last prepared (for picking); may be null.
    EKFeatureDrawable* GetDrawable() const { return m_pDrawable.get(); }
    // Within the object distance range of its layer (0: no limit) seen from the context's eye.
    bool IsWithinDistance(const EKDrawContext& context, double minDistance, double maxDistance) const;
    // Highlighted by SetHighlight of feature or geometry, or hovered when hovering highlights.
    bool IsHighlighted(const EKDrawContext& context) const;

protected:
    // A renderer of a feature of its own (no layer), for screen objects the viewer makes.
    EKFeatureRenderer();

private:
    // What the drawable was built from.
    struct BuildKey
    {
        const EKGeometry* geometry = nullptr;
        int type = 0;
        int altitudeMode = 0;
        int pointCount = 0;
        uint64_t checksum = 0;
        double exaggeration = 0.0;
        bool operator==(const BuildKey& o) const
        {
            return geometry == o.geometry && type == o.type && altitudeMode == o.altitudeMode &&
                   pointCount == o.pointCount && checksum == o.checksum && exaggeration == o.exaggeration;
        }
    };
    static BuildKey MakeKey(const EKGeometry* geometry, const EKDrawContext& context);

    EKFeature* m_pFeature;
    std::unique_ptr<EKGeometry> m_pGeometry;
    std::unique_ptr<EKFeatureDrawable> m_pDrawable;
    BuildKey m_BuiltKey;
    int m_nDrawableType = 0;
};

} // namespace EKC
