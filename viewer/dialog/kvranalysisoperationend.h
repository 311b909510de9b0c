#pragma once

#include <QDialog>

#include "engine/kvrengine.h"

namespace KVR {

// Closing or rejecting an analysis result dialog ends its operation: the engine leaves the
// analysis mode and the operation state, and the interface is enabled again. The dialog needs
// GetEngine() and the signal SignalSetGUIEnabled(bool).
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
