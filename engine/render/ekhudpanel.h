// EKHudPanel: a HUD control with a background image that holds child controls.
#pragma once

#include <memory>
#include <vector>

#include "ekhudcontrol.h"

namespace EKC {

// A panel of the HUD. Its children are laid out against the viewport by their own alignment and
// offset, like any control; the panel owns them.
class EKHudPanel : public EKHudControl
{
public:
    enum { CONTROL_IMAGE_COUNT = 12 };

    EKHudPanel() = default;

    void SetCloseButtonVisible(bool visible) { m_bCloseButtonVisible = visible; }
    bool IsCloseButtonVisible() const { return m_bCloseButtonVisible; }
    // Twelve image paths, the first the background.
    void SetControlImage(const EKString& p0, const EKString& p1 = "", const EKString& p2 = "",
                         const EKString& p3 = "", const EKString& p4 = "", const EKString& p5 = "",
                         const EKString& p6 = "", const EKString& p7 = "", const EKString& p8 = "",
                         const EKString& p9 = "", const EKString& p10 = "", const EKString& p11 = "");
    const EKString& GetControlImage(int index) const;

    // Adopts the control; null is ignored.
    void AddControl(EKHudControl* control);
    int GetControlCount() const { return (int)m_aControls.size(); }
    EKHudControl* GetControl(int index) const;

private:
    bool m_bCloseButtonVisible = true;
    EKString m_aImages[CONTROL_IMAGE_COUNT];
    std::vector<std::unique_ptr<EKHudControl>> m_aControls;
};

} // namespace EKC
