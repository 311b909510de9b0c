// EKVertexHandles: the vertex handles of the line or polygon being edited, drawn in one batch.
#pragma once

#include <vector>

#include "ekpoint.h"
#include "ekscreenquad.h"
#include "ekvec.h"

namespace EKC {

class EKDrawContext;

// An 8-px white dot per handle over everything, but for those behind the horizon; the pixels the
// dots cover are drawn as rectangles of their runs, since a dense ring stacks thousands of dots
// on a narrow band. Places
// its points again when the exaggeration or the ground under the first one changes, as the
// outline they sit on does.
class EKVertexHandles
{
public:
    // Replaces the handles by the points (geographic) under the altitude mode.
    void Set(std::vector<EKPoint3d> points, int altitudeMode);
    void Clear();
    size_t GetCount() const { return m_points.size(); }
    const std::vector<EKPoint3d>& GetPoints() const { return m_points; }
    int GetAltitudeMode() const { return m_nAltitudeMode; }
    // Moves handle index to the point (ignored when there is no such handle).
    void Move(size_t index, const EKPoint3d& point);

    void Draw(const EKDrawContext& context);

private:
    void Place(const EKDrawContext& context);

    std::vector<EKPoint3d> m_points;
    int m_nAltitudeMode = 0;
    // World points as last placed, with what they were placed from.
    std::vector<EKVec3d> m_world;
    bool m_bPlaced = false;
    // Handles moved since they were placed.
    std::vector<size_t> m_moved;
    double m_dPlacedExaggeration = 0.0;
    double m_dPlacedGround = 0.0;
    // Reused every frame.
    std::vector<EKScreenQuad> m_quads;
    std::vector<unsigned char> m_covered;
    // Rectangles (of m_quads) that the row above ended with, left to right.
    std::vector<size_t> m_open;
};

} // namespace EKC
