#pragma once

#include "dialog/kvrbasedialog.h"

namespace KVR {

class KVREngine;
class KVRRenderWidget;
class KVRSceneDataTreeWidget;

// Where an imagery download is picked: the area drawn or chosen in the 3D view.
class KVRDownloadAreaSettingDialog : public KVRBaseDialog
{
    Q_OBJECT

public:
    KVRDownloadAreaSettingDialog(KVREngine* pEngine, QWidget* parent);

    void SetRenderWidget(KVRRenderWidget* pRenderWidget) { m_pRenderWidget = pRenderWidget; }
    // 0 imagery, 1 history imagery.
    void SetDownloadType(int nType);
    void SetSceneDataTreeWidget(KVRSceneDataTreeWidget* pTree) { m_pSceneDataTreeWidget = pTree; }
    bool BeforeClose() override { return true; }

    KVREngine* GetEngine() const { return m_pEngine; }
    KVRRenderWidget* GetRenderWidget() const { return m_pRenderWidget; }
    int GetDownloadType() const { return m_nDownloadType; }
    KVRSceneDataTreeWidget* GetSceneDataTreeWidget() const { return m_pSceneDataTreeWidget; }

private:
    KVREngine* m_pEngine;
    KVRRenderWidget* m_pRenderWidget = nullptr;
    KVRSceneDataTreeWidget* m_pSceneDataTreeWidget = nullptr;
    int m_nDownloadType = 0;
};

} // namespace KVR
