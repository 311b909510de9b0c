// EKFeatureRenderer: the renderer of one feature of a layer.
#pragma once

#include <memory>

#include "ekrenderer.h"

namespace EKC {

class EKFeature;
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

protected:
    // A renderer of a feature of its own (no layer), for screen objects the viewer makes.
    EKFeatureRenderer();

private:
    EKFeature* m_pFeature;
    std::unique_ptr<EKGeometry> m_pGeometry;
};

} // namespace EKC
