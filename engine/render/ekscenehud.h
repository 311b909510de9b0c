// The scene's built-in HUD controls: control panel, overview map, scale bar and status bar.
#pragma once

#include "ekhudcontrol.h"

namespace EKC {

// The navigation control panel.
class EKControlPanel : public EKHudControl
{
};

// The small world map in a corner.
class EKOverviewControl : public EKHudControl
{
};

// The scale bar.
class EKScalerControl : public EKHudControl
{
};

// The status bar; its longitude/latitude mode picks how the mouse position is written (0–3).
class EKStatusBar : public EKHudControl
{
public:
    int GetLonLatShowMode() const { return m_nLonLatShowMode; }
    // Values outside 0–3 are ignored.
    void SetLonLatShowMode(int mode)
    {
        if (mode >= 0 && mode <= 3)
            m_nLonLatShowMode = mode;
    }

private:
    int m_nLonLatShowMode = 2;
};

} // namespace EKC
