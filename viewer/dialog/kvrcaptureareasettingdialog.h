#pragma once

#include "dialog/kvrbasedialog.h"
#include "widget/kvrpolygondatasource.h"

namespace EKC {
class EKGeoPolygon3D;
}

namespace KVR {

class KVREngine;
class KVRMainWindow;
class KVRRenderWidget;
class KVRSelectPolygonWidget;

// Where a POI capture is picked: the area drawn or chosen in the 3D view. A picked area opens
// the capture dialog and closes this one. While it is open the drawings and selections of the
// 3D view reach only its picker, and the ribbon stays disabled.
class KVRCaptureAreaSettingDialog : public KVRBaseDialog
{
    Q_OBJECT

public:
    KVRCaptureAreaSettingDialog(KVREngine* pEngine, QWidget* parent);

    void SetRenderWidget(KVRRenderWidget* pRenderWidget);
    void SetHelpUrl(const QString& strUrl) override { m_strHelpUrl = strUrl; }
    // Gives the user interface and the main window's draw handlers back.
    bool BeforeClose() override;

    KVREngine* GetEngine() const { return m_pEngine; }
    KVRRenderWidget* GetRenderWidget() const { return m_pRenderWidget; }
    QString GetHelpUrl() const { return m_strHelpUrl; }
    KVRSelectPolygonWidget* GetSelectPolygonWidget() const { return m_pSelectPolygonWidget; }

private slots:
    void SlotPolygonResult(EKC::EKGeoPolygon3D* pPolygon, KVR::PolygonDataSource euSource);

private:
    KVREngine* m_pEngine;
    QWidget* m_pParent;
    // The parent when it is the main window; its draw handlers and usage records are used.
    KVRMainWindow* m_pMainWindow;
    KVRSelectPolygonWidget* m_pSelectPolygonWidget;
    // Set once the picked area went to a capture dialog.
    bool m_bCaptureOpened = false;
    KVRRenderWidget* m_pRenderWidget = nullptr;
    QString m_strHelpUrl;
};

} // namespace KVR
