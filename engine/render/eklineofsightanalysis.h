// EKLineOfSightAnalysis: whether one point sees another over the terrain (mouse action 15).
#pragma once

#include <memory>

#include "ekmeasuretool.h"
#include "ekpoint.h"

namespace EKC {

class EK3DAnalysis;
class EKDrawContext;
class EKMeasureShapes;

// The first click places the observer, the second the target, both 1.5 m above the terrain
// (eye height) so a sight along flat ground is not cut by the ground itself. The line is drawn
// green up to the obstruction and red after it (all green when the target is seen) until Clear.
class EKLineOfSightAnalysis : public EKMeasureTool
{
public:
    explicit EKLineOfSightAnalysis(EK3DAnalysis* analysis);
    ~EKLineOfSightAnalysis() override;

    void OnClick(const EKPoint2i& pixel, const EKPoint3d& geo) override;
    void OnDoubleClick(const EKPoint2i&, const EKPoint3d&) override {}
    void OnMove(const EKPoint2i& pixel, const EKPoint3d& geo) override;
    void Cancel() override;

    void Clear();
    bool HasResult() const { return m_bHasResult; }
    bool IsVisible() const { return m_bVisible; }
    const EKPoint3d& GetFrom() const { return m_From; }
    const EKPoint3d& GetTo() const { return m_To; }
    const EKPoint3d& GetObstruction() const { return m_Obstruction; }

    void Draw(const EKDrawContext& context);
    // Places the drawing again at the next Draw (the ground under it changed).
    void Replace();

private:
    EK3DAnalysis* m_pAnalysis;
    bool m_bPlacing = false;
    bool m_bHasResult = false;
    bool m_bVisible = false;
    bool m_bHasMouse = false;
    EKPoint3d m_From;
    EKPoint3d m_To;
    EKPoint3d m_Mouse;
    EKPoint3d m_Obstruction;
    std::unique_ptr<EKMeasureShapes> m_pShapes;
};

} // namespace EKC
