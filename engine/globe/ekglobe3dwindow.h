// EKGlobe3DWindow: the 3D window that shows the globe scene.
#pragma once

#include "ek3dwindow.h"

namespace EKC {

class EKGlobe3DScene;

// A 3D window with an EKGlobe3DScene; GetGlobe3DScene is null when the device or the render
// window could not be made.
class EKGlobe3DWindow : public EK3DWindow
{
public:
    explicit EKGlobe3DWindow(HWND window);
    ~EKGlobe3DWindow() override;

    EKGlobe3DScene* GetGlobe3DScene() const;
    void ContinueDraw() override;

protected:
    void OnHudMouseMove(const EKPoint2i& point) override;
    bool OnHudLButtonDown(const EKPoint2i& point) override;
    void OnLeftClick(const EKPoint2i& point) override;
    int AdjustCursorKind(int kind, const EKPoint2i& point) override;
    bool HandleActionEvent(const EKActionInput& input) override;
    void OnActionChanging(EKEAction from, EKEAction to) override;
};

} // namespace EKC
