#pragma once

#include "widget/kvrpolygondatasource.h"

#include "ekgeopolygon3d.h"
#include "ekpoint.h"

#include <QWidget>

namespace KVR {

class KVREngine;
class KVRPushButton;
class KVRRenderWidget;
class KVRTextEdit;

// The picker of a range polygon on the globe: drawn as a polygon or a rectangle, or selected
// among the scene's polygon features. Hosts decide what the range is for.
class KVRSelectPolygonWidget : public QWidget
{
    Q_OBJECT

public:
    KVRSelectPolygonWidget(KVREngine* pEngine, QWidget* parent);

    // Not owned; its drawings and selections reach the picker from now on.
    void SetRenderWidget(KVRRenderWidget* pRenderWidget);
    KVRRenderWidget* GetRenderWidget() const { return m_pRenderWidget; }
    // 0 a download range, 1 a capture range, anything else a plain range.
    void SetRangePurpose(int nPurpose);
    int GetRangePurpose() const { return m_nPurpose; }
    QString GetPromptText() const;

    KVRPushButton* GetDrawPolygonButton() const { return m_pDrawPolygonButton; }
    KVRPushButton* GetDrawRectButton() const { return m_pDrawRectButton; }
    KVRPushButton* GetSelectButton() const { return m_pSelectButton; }

signals:
    // The polygon stays the sender's (a drawn track or a scene feature's geometry).
    void SignalPolygonResult(EKC::EKGeoPolygon3D* pPolygon3D, KVR::PolygonDataSource euPolygonDataSource);

private slots:
    void SlotDrawPolygon();
    void SlotDrawRect();
    void SlotSelectPolygon();
    void SlotPolygonDrawn(EKC::EKGeoPolygon3D* pPolygon);
    void SlotObjectSelected(EKC::EKPoint2i pntTmp);

private:
    KVREngine* m_pEngine;
    KVRRenderWidget* m_pRenderWidget = nullptr;
    int m_nPurpose = -1;
    KVRTextEdit* m_pPrompt;
    KVRPushButton* m_pDrawPolygonButton;
    KVRPushButton* m_pDrawRectButton;
    KVRPushButton* m_pSelectButton;
};

} // namespace KVR
