// EKGroundOverlayDrawable: a picture draped over a rectangle of the ground.
#pragma once

#include <memory>

#include "ekfeaturedrawable.h"

namespace EKC {

class EKRenderElement;
class EKTexture;

// A 9 × 9 vertex grid over the (rotated) data rectangle, following the ground, textured with
// the overlay's image from the device's texture manager.
class EKGroundOverlayDrawable : public EKFeatureDrawable
{
public:
    EKGroundOverlayDrawable();
    ~EKGroundOverlayDrawable() override;

    void Build(const EKGeometry& geometry, const EKDrawContext& context) override;
    void Draw(const EKDrawContext& context, const EKGeometry& geometry, float opacity, bool highlight) override;
    PickKind GetPickKind() const override { return PICK_POLYGON; }
    bool PickRay(const EKVec3d& origin, const EKVec3d& direction, double& t) const override;

private:
    std::unique_ptr<EKRenderElement> m_pElement;
    std::vector<EKVec3d> m_world;
    std::vector<uint32_t> m_triangles;
    EKVec3d m_vOrigin;
    bool m_bDraped = false;
};

} // namespace EKC
