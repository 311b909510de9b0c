/*
 * Runs a two-click sight test and draws its outcome. The first click stores the observer, mouse
 * moves update a preview line, and the second click stores the target and asks the analysis for
 * the result. Changes of state invalidate the shapes, which Draw then rebuilds from the stored
 * points.
 */
#include "eklineofsightanalysis.h"

#include "ek3danalysis.h"
#include "ekdrawcontext.h"
#include "ekmeasureshapes.h"

namespace EKC {

namespace {

const double kEyeHeight = 1.5;
const EKColor3 kSeen(0.0f, 1.0f, 0.0f, 1.0f);
const EKColor3 kHidden(1.0f, 0.0f, 0.0f, 1.0f);
const EKColor3 kYellow(1.0f, 1.0f, 0.0f, 1.0f);
const float kLineWidth = 3.0f;

} // namespace

EKLineOfSightAnalysis::EKLineOfSightAnalysis(EK3DAnalysis* analysis)
    : m_pAnalysis(analysis)
    , m_pShapes(new EKMeasureShapes)
{
}

EKLineOfSightAnalysis::~EKLineOfSightAnalysis() = default;

void EKLineOfSightAnalysis::OnClick(const EKPoint2i&, const EKPoint3d& geo)
{
    EKPoint3d raised = geo;
    // Ground at 100 m is stored as 101.5, so GetFrom and GetTo return raised points.
    raised.z += kEyeHeight;
    m_pShapes->Invalidate();
    // A click after a finished sight also lands here and discards the old result.
    if (!m_bPlacing) {
        Clear();
        m_From = raised;
        m_bPlacing = true;
        return;
    }
    m_To = raised;
    m_bPlacing = false;
    m_bHasMouse = false;
    // The obstruction is read by Draw when the target is hidden.
    m_bVisible = m_pAnalysis->LineOfSight(m_From, m_To, m_Obstruction);
    m_bHasResult = true;
}

void EKLineOfSightAnalysis::OnMove(const EKPoint2i&, const EKPoint3d& geo)
{
    if (!m_bPlacing)
        return;
    m_Mouse = geo;
    m_Mouse.z += kEyeHeight;
    m_bHasMouse = true;
    m_pShapes->Invalidate();
}

void EKLineOfSightAnalysis::Cancel()
{
    // A finished result stays drawn; Clear removes it too.
    m_bPlacing = false;
    m_bHasMouse = false;
    m_pShapes->Invalidate();
}

void EKLineOfSightAnalysis::Clear()
{
    m_bPlacing = false;
    m_bHasMouse = false;
    m_bHasResult = false;
    m_pShapes->Invalidate();
}

void EKLineOfSightAnalysis::Replace()
{
    m_pShapes->Invalidate();
}

void EKLineOfSightAnalysis::Draw(const EKDrawContext& context)
{
    if (m_pShapes->BeginBuild(context)) {
        auto world = [&context](const EKPoint3d& p) { return context.ToWorldAtRealHeight(p.x, p.y, p.z); };
        // A result takes precedence over the preview. Between the first click and the first move
        // neither applies, so no line is added.
        if (m_bHasResult && m_bVisible) {
            m_pShapes->AddLine({world(m_From), world(m_To)}, kSeen, kLineWidth);
        } else if (m_bHasResult) {
            m_pShapes->AddLine({world(m_From), world(m_Obstruction)}, kSeen, kLineWidth);
            m_pShapes->AddLine({world(m_Obstruction), world(m_To)}, kHidden, kLineWidth);
        } else if (m_bPlacing && m_bHasMouse) {
            m_pShapes->AddLine({world(m_From), world(m_Mouse)}, kYellow, kLineWidth);
        }
    }
    // Runs on each call, reusing the shapes of the last build when nothing was invalidated.
    m_pShapes->Draw(context);
}

} // namespace EKC
