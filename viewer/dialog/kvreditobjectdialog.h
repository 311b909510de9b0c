#pragma once

#include <QDialog>

namespace KVR {

class KVREngine;
class KVRRenderWidget;
class KVRSceneDataTreeWidget;

// The palette of vector editing tools; works beside the 3D view, so it is not modal.
class KVREditObjectDialog : public QDialog
{
    Q_OBJECT

public:
    KVREditObjectDialog(KVREngine* pEngine, QWidget* parent);

    void SetRenderWidget(KVRRenderWidget* pRenderWidget) { m_pRenderWidget = pRenderWidget; }
    void SetSceneDataTree(KVRSceneDataTreeWidget* pTree) { m_pSceneDataTree = pTree; }
    KVREngine* GetEngine() const { return m_pEngine; }
    KVRRenderWidget* GetRenderWidget() const { return m_pRenderWidget; }
    KVRSceneDataTreeWidget* GetSceneDataTree() const { return m_pSceneDataTree; }

signals:
    void SignalSetGUIEnabled(bool bEnabled);
    void SignalRecordUserOperation(QString strOperation, QString strStatus, QString strTarget);

private:
    KVREngine* m_pEngine;
    KVRRenderWidget* m_pRenderWidget = nullptr;
    KVRSceneDataTreeWidget* m_pSceneDataTree = nullptr;
};

} // namespace KVR
