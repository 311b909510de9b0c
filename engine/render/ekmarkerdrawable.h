// EKMarkerDrawable: the world point of a marker, shown in screen space.
#pragma once

#include "ekfeaturedrawable.h"

namespace EKC {

// Markers (and points with a marker style) draw nothing in the world pass: their icon and
// caption are screen items placed at the projected position.
class EKMarkerDrawable : public EKFeatureDrawable
{
public:
    void Build(const EKGeometry& geometry, const EKDrawContext& context) override;
    void Draw(const EKDrawContext&, const EKGeometry&, float, bool) override {}
    bool GetScreenItem(const EKGeometry& geometry, ScreenItem& item) const override;
    PickKind GetPickKind() const override { return PICK_SCREEN; }

private:
    EKVec3d m_vWorld;
};

} // namespace EKC
