#pragma once

#include "dialog/kvrbasedialog.h"
#include "widget/kvrpolygondatasource.h"

#include <QPointer>

namespace EKC {
class EKGeoPolygon3D;
}

namespace KVR {

class KVRDownloadTaskSettingDialog;
class KVREngine;
class KVRMainWindow;
class KVRRenderWidget;
class KVRSceneDataTreeWidget;
class KVRSelectPolygonWidget;

// Where an imagery download is picked: the area drawn or chosen in the 3D view. A picked area
// opens the task settings and closes this dialog. While it is open the drawings and selections
// of the 3D view reach only its picker.
class KVRDownloadAreaSettingDialog : public KVRBaseDialog
{
    Q_OBJECT

public:
    KVRDownloadAreaSettingDialog(KVREngine* pEngine, QWidget* parent);

    void SetRenderWidget(KVRRenderWidget* pRenderWidget);
    // 0 imagery, 1 history imagery.
    void SetDownloadType(int nType) { m_nDownloadType = nType; }
    void SetSceneDataTreeWidget(KVRSceneDataTreeWidget* pTree) { m_pSceneDataTreeWidget = pTree; }
    bool BeforeClose() override;

    KVREngine* GetEngine() const { return m_pEngine; }
    KVRRenderWidget* GetRenderWidget() const { return m_pRenderWidget; }
    int GetDownloadType() const { return m_nDownloadType; }
    KVRSceneDataTreeWidget* GetSceneDataTreeWidget() const { return m_pSceneDataTreeWidget; }
    KVRSelectPolygonWidget* GetSelectPolygonWidget() const { return m_pSelectPolygonWidget; }
    // The task settings opened for the picked area; null before and once they are gone.
    KVRDownloadTaskSettingDialog* GetTaskSettingDialog() const;

signals:
    void SignalGUIEnabled(bool bEnabled);

private slots:
    void SlotPolygonResult(EKC::EKGeoPolygon3D* pPolygon, KVR::PolygonDataSource euSource);

private:
    KVREngine* m_pEngine;
    QWidget* m_pParent;
    KVRMainWindow* m_pMainWindow;
    KVRRenderWidget* m_pRenderWidget = nullptr;
    KVRSceneDataTreeWidget* m_pSceneDataTreeWidget = nullptr;
    int m_nDownloadType = 0;
    KVRSelectPolygonWidget* m_pSelectPolygonWidget;
    QPointer<KVRDownloadTaskSettingDialog> m_pTaskSettingDialog;
    bool m_bHandedOver = false;
};

} // namespace KVR
