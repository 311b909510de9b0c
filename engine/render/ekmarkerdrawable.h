// EKMarkerDrawable: the world point of a marker, shown in screen space.
#pragma once

#include "ekfeaturedrawable.h"

namespace EKC {

// Markers and points draw nothing in the world pass: their icon and caption are screen items
// placed at the projected position. A visible icon without a path shows the program's default
// icon; a point without a style shows the default dot.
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
