// EKHudDrawer: the head-up display: HUD controls, control panel, status bar and scale bar.
#pragma once

#include "ekicontextures.h"
#include "ekpoint.h"
#include "ekrect.h"

namespace EKC {

class EKControlPanel;
class EKDrawContext;
class EKHudControl;
class EKHudControlList;
class EKHudHistoryDataBar;
class EKScalerControl;
class EKStatusBar;

// Everything is drawn in window pixels over the frame. Images go through RenderHudImage with the
// fill on (the device binds the image only then), a white fill, the top-origin flag and no
// border, at the control's max opacity while hovered and its min opacity otherwise; texts through
// RenderMultiLineTTFScreenText in the control's rectangle by its text alignment and offset.
class EKHudDrawer
{
public:
    // Round lengths 1, 2, 5 × 10^n metres.
    struct ScaleLength
    {
        double metres = 0.0;
        int pixels = 0;
    };

    // The controls of the list in order (a panel's children over the panel).
    void DrawControls(const EKDrawContext& context, EKHudControlList* controls, const EKHudControl* hovered);
    // The compass in the top right, turned by the heading.
    void DrawControlPanel(const EKDrawContext& context, EKControlPanel* panel, double heading);
    // The bottom strip: the ground point under the mouse in the bar's notation (hasPoint false:
    // no position) and the eye altitude.
    void DrawStatusBar(const EKDrawContext& context, EKStatusBar* bar, const EKPoint3d& mouse, bool hasPoint);
    // Bottom left: a bar of a round length no longer than 120 px at the view centre.
    void DrawScaleBar(const EKDrawContext& context, EKScalerControl* scaler);

    // The topmost visible control under the pixel (widget pixels, y down), panel children before
    // their panel; null when none.
    static EKHudControl* FindControl(EKHudControlList* controls, const EKPoint2i& pixel, int width, int height);
    // Whether the control is in the list (or a panel of it) still.
    static bool Contains(EKHudControlList* controls, const EKHudControl* control);
    // Where the compass lies (widget pixels, y down).
    static EKRect2i GetCompassRect(const EKControlPanel* panel, int width, int height);
    // The longest round length of at most maxPixels at metresPerPixel; zero when nothing fits.
    static ScaleLength RoundScaleLength(double metresPerPixel, int maxPixels);

    EKIconTextures& GetImages() { return m_images; }

private:
    void DrawControl(const EKDrawContext& context, EKHudControl* control, const EKHudControl* hovered);
    // The history bar's line and, once a date is chosen, its knob.
    void DrawHistorySlider(const EKDrawContext& context, EKHudHistoryDataBar* bar, float opacity);

    EKIconTextures m_images;
};

} // namespace EKC
