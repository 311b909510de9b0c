#pragma once

#include <QDialog>

#include "ekglobe3dscene.h"
#include "ekrenderargs.h"
#include "ekrenderselection.h"
#include "engine/kvrengine.h"

namespace KVR {

// Closing or rejecting an analysis result dialog ends its operation: the engine leaves the
// analysis mode and the operation state, and the interface is enabled again. The dialog needs
// GetEngine() and the signal SignalSetGUIEnabled(bool).
// What closing a dialog that worked on a tracked rectangle leaves: no render selection, no
// rectangle, and the engine out of the analysis mode and the operation state.
inline void ClearRectangleOperation(KVREngine* pEngine)
{
    if (!pEngine)
        return;
    if (pEngine->scene) {
        pEngine->scene->GetRenderArgs()->GetRenderSelection()->Clear();
        pEngine->scene->ClearLastTrackRect();
    }
    pEngine->pendingDrawKind = 0;
    pEngine->toolMode = 0;
}

template <class Dialog>
void EndOperationWhenFinished(Dialog* pDialog)
{
    QObject::connect(pDialog, &QDialog::finished, pDialog, [pDialog] {
        if (KVREngine* pEngine = pDialog->GetEngine()) {
            pEngine->pendingDrawKind = 0;
            pEngine->toolMode = 0;
        }
        emit pDialog->SignalSetGUIEnabled(true);
    });
}

} // namespace KVR
