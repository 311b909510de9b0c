#pragma once

namespace EKC {
class EKGeometry;
}

namespace KVR {

class KVREngine;

// What the range and line pickers do with the 3D view: its mouse action and the selection.
class KVRDrawActionTool
{
public:
    KVRDrawActionTool() = delete;

    // Sets the pending draw kind, the draw mode (left as it is when negative) and the action.
    static void SetMouseAction(KVREngine* pEngine, int nDrawKind, int nAction, int nDrawMode);
    // The geometry of the selected feature when it is of that type; null otherwise.
    static EKC::EKGeometry* GetSelectedGeometry(KVREngine* pEngine, int nGeometryType);
};

} // namespace KVR
