// EKMultiDrawable: the drawn form of a multi-geometry, part by part.
#pragma once

#include <memory>
#include <vector>

#include "ekfeaturedrawable.h"

namespace EKC {

// Each part is drawn by the drawable of its own kind, with the multi-geometry's style where the
// part has none, and picked as the one feature. The label sits at the centre of the largest
// part (by the area of its bounds; the first part when none has an area).
class EKMultiDrawable : public EKFeatureDrawable
{
public:
    void Build(const EKGeometry& geometry, const EKDrawContext& context) override;
    void Draw(const EKDrawContext& context, const EKGeometry& geometry, float opacity, bool highlight) override;
    void GetScreenItems(const EKGeometry& geometry, std::vector<ScreenItem>& items) const override;
    // The first part's kind that picking tries first; HasPickKind answers for every part.
    PickKind GetPickKind() const override;
    bool HasPickKind(PickKind kind) const override;
    bool PickRay(const EKVec3d& origin, const EKVec3d& direction, double& t) const override;
    bool PickScreen(const EKDrawContext& context, const EKPoint2d& pixel, double tolerance, EKVec3d& hit,
                    double& distance) const override;

private:
    // Calls f(part drawable, part geometry) for every part still present in geometry.
    template <class F>
    void ForParts(const EKGeometry& geometry, F f) const;

    // Indexed as the geometry's parts; null where a part draws nothing.
    std::vector<std::unique_ptr<EKFeatureDrawable>> m_parts;
};

} // namespace EKC
