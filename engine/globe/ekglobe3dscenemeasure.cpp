// EKGlobe3DScene's rulers and analyses: which action they serve, clearing and drawing.
#include "ekglobe3dscene.h"

#include "ekdrawcontext.h"
#include "ekframecontext.h"
#include "ekglobetiles.h"
#include "eklineofsightanalysis.h"
#include "ekviewenvelopeanalysis.h"

namespace EKC {

// The scene keeps ownership of the tool; callers must not delete the result and must expect null
// for actions that measure nothing.
EKMeasureTool* EKGlobe3DScene::GetMeasureTool(EKEAction action) const
{
    switch (action) {
    case EKEA_MEASURE_DISTANCE: return m_pRulerDistance.get();
    case EKEA_MEASURE_AREA: return m_pRulerArea.get();
    case EKEA_MEASURE_HEIGHT: return m_pRulerHeight.get();
    case EKEA_VIEWSHED: return m_pViewshed.get();
    case EKEA_VIEW_ENVELOPE: return m_pViewEnvelope.get();
    case EKEA_LINE_OF_SIGHT: return m_pLineOfSight.get();
    default: return nullptr;
    }
}

void EKGlobe3DScene::ClearAnalysis()
{
    m_pViewshed->Clear();
    m_pViewEnvelope->Clear();
    m_pLineOfSight->Clear();
    Refresh();
}

void EKGlobe3DScene::DrawMeasureTools(EKFrameContext& frame)
{
    // Ground-placed lines and wedges follow terrain that arrived or left.
    const uint64_t version = m_pTiles->GetTerrainVersion();
    // The stored version starts at 0 and is set before the tools are placed again, so each change
    // is handled once. If the terrain went from 3 to 6 between two frames, the tools are placed
    // anew a single time.
    if (version != m_nMeasureTerrainVersion) {
        m_nMeasureTerrainVersion = version;
        m_pViewshed->Replace();
        m_pViewEnvelope->Replace();
        m_pLineOfSight->Replace();
        m_pRulerDistance->Replace();
        m_pRulerArea->Replace();
        m_pRulerHeight->Replace();
    }
    // Built after the placing above and shared by all six tools, so they draw with one camera and
    // one terrain exaggeration. Analyses go first, rulers after them.
    const EKDrawContext context(frame.device, frame.camera, m_RenderArgs.GetGGrid(),
                                m_RenderArgs.GetTerrainExaggerate());
    m_pViewshed->Draw(context);
    m_pViewEnvelope->Draw(context);
    m_pLineOfSight->Draw(context);
    m_pRulerDistance->Draw(context);
    m_pRulerArea->Draw(context);
    m_pRulerHeight->Draw(context);
}

} // namespace EKC
