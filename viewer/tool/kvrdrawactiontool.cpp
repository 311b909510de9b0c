/*
 * Sets the engine's draw state and looks up the selected geometry, doing nothing or returning null
 * when the engine, window or scene they need is absent.
 */
#include "tool/kvrdrawactiontool.h"

#include "ekgeopolygon3d.h"
#include "ekeaction.h"
#include "ekfeature.h"
#include "ekfeaturerenderer.h"
#include "ekglobe3dscene.h"
#include "ekglobe3dwindow.h"
#include "engine/kvrengine.h"

namespace KVR {

void KVRDrawActionTool::SetMouseAction(KVREngine* pEngine, int nDrawKind, int nAction, int nDrawMode)
{
    if (!pEngine)
        return;
    pEngine->pendingDrawKind = nDrawKind;
    if (nDrawMode >= 0)
        pEngine->toolMode = nDrawMode;
    // The draw kind and mode above are kept even without a window; only the action is skipped
    // then.
    if (pEngine->window)
        pEngine->window->SetAction(EKC::EKEAction(nAction));
}

EKC::EKGeometry* KVRDrawActionTool::GetSelectedGeometry(KVREngine* pEngine, int nGeometryType)
{
    if (!pEngine || !pEngine->scene)
        return nullptr;
    EKC::EKRenderer* selected = pEngine->scene->GetSelectedObject();
    if (!selected || !selected->IsFeatureRenderer())
        return nullptr;
    // This cast is valid only after the IsFeatureRenderer() test above.
    EKC::EKFeature* feature = static_cast<EKC::EKFeatureRenderer*>(selected)->GetFeature();
    EKC::EKGeometry* geometry = feature ? feature->GetGeometry() : nullptr;
    return geometry && geometry->GetType() == nGeometryType ? geometry : nullptr;
}

} // namespace KVR
