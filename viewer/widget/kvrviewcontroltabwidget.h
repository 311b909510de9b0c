#pragma once

#include <functional>

#include "widget/kvrribbonbutton.h"
#include "widget/kvrribbontabwidget.h"

namespace EKC {
class EKCameraState;
}

namespace KVR {

class KVREngine;

// The ribbon's View tab: fixed camera views, the vertical-view lock, terrain exaggeration and the
// high-resolution picture. The view control wires its full-screen and side-bar buttons.
class KVRViewControlTabWidget : public KVRRibbonTabWidget
{
    Q_OBJECT

public:
    explicit KVRViewControlTabWidget(QWidget* pOwner);

    void SetEngine(KVREngine* pEngine) { m_pEngine = pEngine; }
    KVRRibbonButton* GetFullScreenButton() const { return m_pFullScreenButton; }
    KVRRibbonButton* GetSidebarButton() const { return m_pSidebarButton; }
    KVRRibbonButton* GetLockVerticalViewButton() const { return m_pLockVerticalViewButton; }

    // Inverts the facade's vertical-view lock and shows the new state on the lock button.
    void UpdateLockVerticalViewButton();

public slots:
    void SlotFullWorldView();
    void SlotNorthView();
    void SlotVerticalView();
    void SlotLockVerticalView();
    void SlotTerrainStretchDialog();
    void SlotShowOutputHighPicDialog();

private:
    // Reads the camera state, lets change alter it, jumps there and posts the record.
    void JumpCamera(const std::function<void(EKC::EKCameraState&)>& change, const char* record);

    KVRRibbonButton* m_pFullScreenButton;
    KVRRibbonButton* m_pSidebarButton;
    QWidget* m_pOwner;
    KVREngine* m_pEngine = nullptr;
    KVRRibbonButton* m_pLockVerticalViewButton;
};

} // namespace KVR
