// EKViewEnvelopeAnalysis: the space an observer (a ground radar) reaches above the terrain
// (mouse action 14).
#pragma once

#include "ekviewshedanalysis.h"

namespace EKC {

// The viewshed's clicks, rays and wedges, and over them a translucent dome of the radius: a dome
// point is reachable (green) when it rises above the highest terrain its ray passes on the
// way out to it, blind (red) otherwise.
class EKViewEnvelopeAnalysis : public EKViewshedAnalysis
{
public:
    enum { DOME_RINGS = 18 };

    using EKViewshedAnalysis::EKViewshedAnalysis;

    // Whether the dome point on ray 0–71 at elevation angle degrees (0–90) is reachable.
    bool IsDomePointVisible(int ray, double elevation) const;

protected:
    void AddShapes(const EKDrawContext& context, EKMeasureShapes& shapes) const override;
};

} // namespace EKC
