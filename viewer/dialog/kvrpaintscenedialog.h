#pragma once

#include "dialog/kvrbasedialog.h"

namespace KVR {

class KVREngine;
class KVRRenderWidget;
class KVRSceneDataTreeWidget;

// Draws textured roads, ground, facades and buildings in the 3D view.
class KVRPaintSceneDialog : public KVRBaseDialog
{
    Q_OBJECT

public:
    KVRPaintSceneDialog(KVREngine* pEngine, QWidget* parent);

    void SetRenderWidget(KVRRenderWidget* pRenderWidget) { m_pRenderWidget = pRenderWidget; }
    void SetSceneDataTree(KVRSceneDataTreeWidget* pTree) { m_pSceneDataTree = pTree; }
    KVREngine* GetEngine() const { return m_pEngine; }
    KVRRenderWidget* GetRenderWidget() const { return m_pRenderWidget; }
    KVRSceneDataTreeWidget* GetSceneDataTree() const { return m_pSceneDataTree; }
    bool BeforeClose() override;

private:
    KVREngine* m_pEngine;
    KVRRenderWidget* m_pRenderWidget = nullptr;
    KVRSceneDataTreeWidget* m_pSceneDataTree = nullptr;
};

} // namespace KVR
