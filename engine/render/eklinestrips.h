// EKLineStrips: world polylines drawn as line strips relative to an origin.
#pragma once

#include <memory>
#include <vector>

#include "ekcolor3.h"
#include "ekpoint.h"
#include "ekvec.h"

namespace EKC {

class EKDrawContext;
class EKRenderElement;

// Strips of world points with one render element each; colour, width and line type are given
// at every draw. Picking measures screen distance to the projected segments.
class EKLineStrips
{
public:
    EKLineStrips();
    ~EKLineStrips();
    EKLineStrips(const EKLineStrips&) = delete;
    EKLineStrips& operator=(const EKLineStrips&) = delete;

    void Clear();
    // Takes a strip of two or more points (shorter ones are dropped).
    void AddStrip(std::vector<EKVec3d> world);
    bool IsEmpty() const { return m_strips.empty(); }
    // Moves point index of strip (ignored when there is none).
    void MovePoint(size_t strip, size_t index, const EKVec3d& world);
    const std::vector<std::vector<EKVec3d>>& GetStrips() const { return m_strips; }

    // Line types 0–4 are the device's stipples.
    void Draw(const EKDrawContext& context, const EKColor3& colour, float width, int lineType, float opacity);
    // The point of the strips nearest to the pixel within tolerance pixels, and its distance.
    bool PickScreen(const EKDrawContext& context, const EKPoint2d& pixel, double tolerance, EKVec3d& hit,
                    double& distance) const;

private:
    EKVec3d m_vOrigin;
    std::vector<std::vector<EKVec3d>> m_strips;
    std::vector<std::unique_ptr<EKRenderElement>> m_elements;
};

} // namespace EKC
