#pragma once

#include <QDialog>

namespace KVR {

class KVREngine;
class KVRSceneDataTreeWidget;

// Flies the camera to typed coordinates; not modal.
class KVRFlyToPointDialog : public QDialog
{
    Q_OBJECT

public:
    explicit KVRFlyToPointDialog(QWidget* parent);

    void SetEngine(KVREngine* pEngine) { m_pEngine = pEngine; }
    void SetSceneDataTree(KVRSceneDataTreeWidget* pTree) { m_pSceneDataTree = pTree; }
    KVREngine* GetEngine() const { return m_pEngine; }
    KVRSceneDataTreeWidget* GetSceneDataTree() const { return m_pSceneDataTree; }

signals:
    void SignalSetGUIEnabled(bool bEnabled);
    void SignalRecordUserOperation(QString strOperation, QString strStatus, QString strTarget);

private:
    KVREngine* m_pEngine = nullptr;
    KVRSceneDataTreeWidget* m_pSceneDataTree = nullptr;
};

} // namespace KVR
