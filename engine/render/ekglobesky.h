// EKGlobeSky: what the globe frame draws around and over the bare globe: stars, atmosphere rim
// and the longitude/latitude grid.
#pragma once

#include <vector>

#include "ekrenderelement.h"

namespace EKC {

struct EKFrameContext;

// Meshes are made once (the grid once per spacing) and updated in place, so frames allocate
// nothing. Used on the GUI thread.
class EKGlobeSky
{
public:
    EKGlobeSky();

    // A fixed random star field in window pixels.
    void DrawStars(EKFrameContext& frame);
    // A blue rim around the globe's silhouette, fading outwards; depth off.
    void DrawAtmosphere(EKFrameContext& frame);
    // Lines every 10 degrees below 5,000 km eye altitude, else every 30 degrees.
    void DrawLatLonGrid(EKFrameContext& frame);

private:
    void BuildGrid(int step);

    std::vector<double> m_Stars;
    EKRenderElement m_Rim;
    EKRenderElement m_Grid;
    int m_nGridStep = 0;
};

} // namespace EKC
