#pragma once

#include <QDialog>

namespace KVR {

class KVREngine;
class KVRRenderWidget;
class KVRSceneDataTreeWidget;

// Moves, rotates and scales a hand-made model; works beside the 3D view, so it is not modal.
class KVREditModelDialog : public QDialog
{
    Q_OBJECT

public:
    KVREditModelDialog(KVREngine* pEngine, QWidget* parent);

    void SetRenderWidget(KVRRenderWidget* pRenderWidget) { m_pRenderWidget = pRenderWidget; }
    void SetSceneDataTree(KVRSceneDataTreeWidget* pTree) { m_pSceneDataTree = pTree; }
    KVREngine* GetEngine() const { return m_pEngine; }
    KVRRenderWidget* GetRenderWidget() const { return m_pRenderWidget; }
    KVRSceneDataTreeWidget* GetSceneDataTree() const { return m_pSceneDataTree; }

signals:
    void SignalSetGUIEnabled(bool bEnabled);

private:
    KVREngine* m_pEngine;
    KVRRenderWidget* m_pRenderWidget = nullptr;
    KVRSceneDataTreeWidget* m_pSceneDataTree = nullptr;
};

} // namespace KVR
