/*
 * Draws the head-up display over a frame and finds the control under a pixel from the same
 * rectangles. DrawControls walks the list forwards and recurses into panels, so later controls
 * cover earlier ones; FindControl walks it backwards to reach the one seen on top. Pictures come
 * by path from the shared m_images cache. The compass, status bar and scale bar are placed by
 * rules of their own from the context's size, and each draws nothing when it is hidden or there is
 * no device.
 */
#include "ekhuddrawer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ekdrawcontext.h"
#include "ekfile.h"
#include "ekgraphicsdevice.h"
#include "ekhudbutton.h"
#include "ekhudpanel.h"
#include "ekhudsliderbar.h"
#include "ekmath.h"
#include "ekrenderlists.h"
#include "ekscenehud.h"
#include "ekspherecamera.h"
#include "eklonlatformat.h"
#include "ektextstyle.h"
#include "ekviewport.h"

namespace EKC {

namespace {

constexpr int kStatusBarHeight = 24;
constexpr int kStatusTextBaseline = 6;
constexpr int kCompassSize = 64;
constexpr int kScaleMaxPixels = 120;
const EKColor3 kWhite(1.0f, 1.0f, 1.0f, 1.0f);

EKViewport* ViewportOf(const EKDrawContext& context)
{
    return context.GetCamera() ? context.GetCamera()->GetViewport() : nullptr;
}

// Pulls an alignment outside 0–8 to the nearest end, so 12 becomes 8, whereas LayoutHudControl
// turns it into 0.
void DrawText(const EKDrawContext& context, const char* text, const EKRect2i& box, const EKTextStyle& style,
              int align, const EKPoint2i& offset, float opacity)
{
    float quads[12] = {};
    context.GetDevice()->RenderMultiLineTTFScreenText(quads, text, box, const_cast<EKTextStyle*>(&style),
                                                      (EKEnumAlign)std::clamp(align, 0, 8), opacity, offset,
                                                      EKPoint2d(1.0, 1.0), 0.0f, 0, 0, 1);
}

// Children are found first, the topmost (last) first.
EKHudControl* FindIn(EKHudControl* control, const EKPoint2i& pixel, int width, int height)
{
    // A hidden panel hides its children here too, matching DrawControl, so nothing undrawn can be
    // hit.
    if (!control || !control->IsVisible())
        return nullptr;
    // Children are placed against the viewport and may lie outside their panel, so they are
    // searched before the panel's own rectangle is tested.
    if (auto* panel = dynamic_cast<EKHudPanel*>(control))
        for (int i = panel->GetControlCount() - 1; i >= 0; --i)
            if (EKHudControl* child = FindIn(panel->GetControl(i), pixel, width, height))
                return child;
    // Right and bottom are exclusive: a control with left 10 and width 20 covers columns 10 to 29.
    // One without a size is never hit.
    const EKRect2i r = control->GetScreenRect(width, height);
    if (r.right > r.left && r.bottom > r.top && pixel.x >= r.left && pixel.x < r.right && pixel.y >= r.top &&
        pixel.y < r.bottom)
        return control;
    return nullptr;
}

// Compares addresses and never reads through control, and ignores visibility, so a hidden control
// still counts as present.
bool ContainsIn(EKHudControl* item, const EKHudControl* control)
{
    if (item == control)
        return true;
    if (auto* panel = dynamic_cast<EKHudPanel*>(item))
        for (int i = 0; i < panel->GetControlCount(); ++i)
            if (ContainsIn(panel->GetControl(i), control))
                return true;
    return false;
}

} // namespace

bool EKHudDrawer::Contains(EKHudControlList* controls, const EKHudControl* control)
{
    for (int i = 0; controls && control && i < controls->GetCount(); ++i)
        if (ContainsIn(controls->GetAt(i), control))
            return true;
    return false;
}

// Takes the largest of 5, 2 and 1 times a power of ten that fits. At 0.7 m per pixel and 120
// pixels the longest length is 84 m, the power is 10, 50 m fits, and the bar is lround(50 / 0.7) =
// 71 pixels.
EKHudDrawer::ScaleLength EKHudDrawer::RoundScaleLength(double metresPerPixel, int maxPixels)
{
    ScaleLength result;
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // values.
    if (!(metresPerPixel > 0.0) || maxPixels <= 0)
        return result;
    const double longest = metresPerPixel * maxPixels;
    double power = std::pow(10.0, std::floor(std::log10(longest)));
    // log10 may land a hair below an exact power of ten.
    if (power * 10.0 <= longest)
        power *= 10.0;
    // Largest step first, so the first that fits is the longest. The tiny tolerance keeps a length
    // that equals the limit except for rounding.
    for (double step : {5.0, 2.0, 1.0}) {
        if (step * power <= longest * (1.0 + 1e-12)) {
            result.metres = step * power;
            break;
        }
    }
    // Reached when rounding in log10 or pow left the power itself just above the limit; the pixel
    // cap below then holds the bar to maxPixels.
    if (result.metres <= 0.0)
        result.metres = power;
    result.pixels = std::min(maxPixels, (int)std::lround(result.metres / metresPerPixel));
    return result;
}

EKHudControl* EKHudDrawer::FindControl(EKHudControlList* controls, const EKPoint2i& pixel, int width, int height)
{
    if (!controls)
        return nullptr;
    for (int i = controls->GetCount() - 1; i >= 0; --i)
        if (EKHudControl* found = FindIn(controls->GetAt(i), pixel, width, height))
            return found;
    return nullptr;
}

// Ignores the panel's alignment and uses 2, the top right. Without a panel, or for a size or
// offset left at zero, defaults step in: in a viewport 800 wide that gives left 800 - 10 - 64 =
// 726 and top 10. An offset of exactly (0, 0) therefore cannot be asked for.
EKRect2i EKHudDrawer::GetCompassRect(const EKControlPanel* panel, int width, int height)
{
    const int w = panel && panel->GetWidth() > 0 ? panel->GetWidth() : kCompassSize;
    const int h = panel && panel->GetHeight() > 0 ? panel->GetHeight() : kCompassSize;
    const EKPoint2d offset = panel && (panel->GetOffset().x != 0.0 || panel->GetOffset().y != 0.0)
                                 ? panel->GetOffset()
                                 : EKPoint2d(10.0, 10.0);
    return LayoutHudControl(2, offset, w, h, width, height);
}

void EKHudDrawer::DrawControl(const EKDrawContext& context, EKHudControl* control, const EKHudControl* hovered)
{
    // Returning here also skips the children, so hiding a panel hides all it holds.
    if (!control || !control->IsVisible())
        return;
    EKGraphicsDevice* device = context.GetDevice();
    const EKRect2i r = control->GetScreenRect(context.GetWidth(), context.GetHeight());
    // Only the exact control counts as hovered; pointing at a child does not change its panel's
    // opacity.
    const bool hot = control == hovered;
    const float opacity = hot ? control->GetMaxOpaque() : control->GetMinOpaque();
    // Stays null for a control that is neither panel nor button; that one shows no picture but may
    // still have a slider and text. A button without a hover picture keeps its normal one.
    const char* image = nullptr;
    auto* panel = dynamic_cast<EKHudPanel*>(control);
    if (panel)
        image = panel->GetControlImage(0).Cstr();
    else if (auto* button = dynamic_cast<EKHudButton*>(control))
        image = hot && !button->GetImage(1).IsEmpty() ? button->GetImage(1).Cstr() : button->GetImage(0).Cstr();
    if (image && *image && r.right > r.left && r.bottom > r.top)
        if (EKTexture* texture = m_images.GetTexture(device, image))
            device->RenderHudImage(ViewportOf(context), texture, r.left, r.top, r.Width(), r.bottom - r.top, 0.0f,
                                   opacity, 1, 0, 1, 0, kWhite, kWhite, 0.0f, EKLT_SOLID, 0);
    // Comes before the text is read, because asking the bar for its dates may take up a finished
    // request and set the text to the newest date.
    if (auto* history = dynamic_cast<EKHudHistoryDataBar*>(control))
        DrawHistorySlider(context, history, opacity);
    if (!control->GetText().IsEmpty())
        DrawText(context, control->GetText().Cstr(), r, control->GetTextStyle(), control->GetTextAlign(),
                 control->GetTextOffset(), opacity);
    // Children come last so that they cover the panel's picture and text; each uses its own
    // opacities.
    if (panel)
        for (int i = 0; i < panel->GetControlCount(); ++i)
            DrawControl(context, panel->GetControl(i), hovered);
}

// Draws the line two pixels thick around the slider's row, then the knob. Not a pure drawing step:
// reading the dates can select the newest one and so set the layer's time.
void EKHudDrawer::DrawHistorySlider(const EKDrawContext& context, EKHudHistoryDataBar* bar, float opacity)
{
    const EKHudHistoryDataBar::Slider slider = bar->GetSlider(context.GetWidth(), context.GetHeight());
    if (slider.length <= 0)
        return;
    EKGraphicsDevice* device = context.GetDevice();
    device->RenderHudImage(ViewportOf(context), nullptr, slider.start, slider.row - 1, slider.length, 2, 0.0f, opacity,
                           1, 0, 1, 0, kWhite, kWhite, 0.0f, EKLT_SOLID, 0);
    // The knob stands at the chosen date; none while the dates have not arrived.
    const int count = (int)bar->GetDates().size();
    const int selected = bar->GetSelectedIndex();
    // The count was read before the index, so dates arriving between the two calls give an index
    // with a count of 0. The knob then waits for the next frame.
    if (selected < 0 || count <= 0)
        return;
    // The first and last dates sit at the ends of the line: with start 100, length 200 and five
    // dates, index 3 gives 100 + 3 * 200 / 4 = 250. A single date has no span to divide by and
    // stands in the middle.
    const int x = count > 1 ? slider.start + (int)std::lround((double)selected * slider.length / (count - 1))
                            : slider.start + slider.length / 2;
    device->RenderHudImage(ViewportOf(context), nullptr, x - 4, slider.row - 6, 8, 12, 0.0f, opacity, 1, 0, 1, 0,
                           kWhite, kWhite, 0.0f, EKLT_SOLID, 0);
}

void EKHudDrawer::DrawControls(const EKDrawContext& context, EKHudControlList* controls, const EKHudControl* hovered)
{
    if (!controls || !context.GetDevice())
        return;
    for (int i = 0; i < controls->GetCount(); ++i)
        DrawControl(context, controls->GetAt(i), hovered);
}

void EKHudDrawer::DrawControlPanel(const EKDrawContext& context, EKControlPanel* panel, double heading)
{
    EKGraphicsDevice* device = context.GetDevice();
    if (!device || !panel || !panel->IsVisible())
        return;
    const EKRect2i r = GetCompassRect(panel, context.GetWidth(), context.GetHeight());
    // The compass picture turns against the heading, so its N points north.
    static const EKString picture = EKFile::GetAppPath() + "Resource/image/Compass.png";
    // A null texture, as for a missing or unreadable file, falls through to the plain shapes
    // below.
    if (EKTexture* texture = m_images.GetTexture(device, picture.Cstr())) {
        device->RenderHudImage(ViewportOf(context), texture, r.left, r.top, r.Width(), r.bottom - r.top,
                               (float)heading, 1.0f, 1, 0, 1, 0, kWhite, kWhite, 0.0f, EKLT_SOLID, 0);
        return;
    }
    // Without the picture: a dark face and a red needle.
    const int size = std::min(r.Width(), r.bottom - r.top);
    const EKColor3 face(0.1f, 0.1f, 0.1f, 0.5f);
    device->RenderHudImage(ViewportOf(context), nullptr, r.left, r.top, r.Width(), r.bottom - r.top, 0.0f, 1.0f, 1, 0,
                           1, 1, face, kWhite, 1.0f, EKLT_SOLID, 0);
    // The needle scales with the shorter side: at 64 pixels it is 5 wide and 48 long.
    const int needleWidth = std::max(2, size / 12);
    const int needleLength = size * 3 / 4;
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    device->RenderHudImage(ViewportOf(context), nullptr, cx - needleWidth / 2, cy - needleLength / 2, needleWidth,
                           needleLength, (float)heading, 1.0f, 1, 0, 1, 0, EKColor3(0.9f, 0.15f, 0.1f, 1.0f), kWhite,
                           0.0f, EKLT_SOLID, 0);
}

void EKHudDrawer::DrawStatusBar(const EKDrawContext& context, EKStatusBar* bar, const EKPoint3d& mouse, bool hasPoint)
{
    EKGraphicsDevice* device = context.GetDevice();
    if (!device || !bar || !bar->IsVisible() || context.GetWidth() <= 0)
        return;
    // The strip spans the full width at the bottom whatever the bar's alignment; only its height
    // can be set.
    const int height = bar->GetHeight() > 0 ? bar->GetHeight() : kStatusBarHeight;
    const EKRect2i r(0, context.GetHeight() - height, context.GetWidth(), context.GetHeight());
    device->RenderHudImage(ViewportOf(context), nullptr, r.left, r.top, r.Width(), height, 0.0f, 1.0f, 1, 0, 1, 0,
                           EKColor3(0.0f, 0.0f, 0.0f, 0.5f), kWhite, 0.0f, EKLT_SOLID, 0);
    std::string text;
    if (hasPoint)
        text = EKLonLatFormat::Format(mouse.x, mouse.y, bar->GetLonLatShowMode()).Str() + "    ";
    text += "视点高度 " + EKLonLatFormat::FormatLength(context.GetEyeAltitude()).Str();
    // Glyphs stand on the bottom of their measured line box, which is taller than the ink (the
    // glyph cells' height), so the box is placed by its bottom: centring the box put the ink
    // half below the strip.
    EKTextStyle style = bar->GetTextStyle();
    int textWidth = 0, textHeight = 0;
    device->GetMultilineTTFTextSize(text.c_str(), &style, textWidth, textHeight);
    // In a window 600 high, text 30 high gets a box from 564 to 594. The box may start above the
    // strip, whose default top is 576.
    const int top = r.bottom - kStatusTextBaseline - textHeight;
    DrawText(context, text.c_str(), EKRect2i(8, top, 8 + textWidth, top + textHeight), style, EKALIGN_TOP_LEFT,
             EKPoint2i(0, 0), 1.0f);
}

// Intersects the rays of the centre pixel and its right neighbour with the globe; the distance
// between the two hits is the metres per pixel that RoundScaleLength turns into a bar.
void EKHudDrawer::DrawScaleBar(const EKDrawContext& context, EKScalerControl* scaler)
{
    EKGraphicsDevice* device = context.GetDevice();
    if (!device || !scaler || !scaler->IsVisible() || context.GetWidth() <= 0)
        return;
    // Metres of one pixel at the ground in the middle of the view.
    const EKPoint2i centre(context.GetWidth() / 2, context.GetHeight() / 2);
    EKVec3d origin, direction;
    if (!context.GetRay(centre, origin, direction))
        return;
    EKVec3d o2, d2;
    if (!context.GetRay(EKPoint2i(centre.x + 1, centre.y), o2, d2))
        return;
    // Measured on a plain sphere about the origin, so terrain height does not affect the scale.
    const double radius = EKSphereCamera::EARTH_RADIUS;
    // Solves |o + t * d| = radius for a direction of length 1. Looking straight down from 2 radii
    // out, b is -2r, disc is r * r and t comes to r.
    auto hitSphere = [radius](const EKVec3d& o, const EKVec3d& d, EKVec3d& hit) {
        const double b = o.DotProduct(d);
        const double disc = b * b - (o.DotProduct(o) - radius * radius);
        // A negative value means the ray passes the globe without touching it.
        if (disc < 0.0)
            return false;
        // The smaller root is the near side of the globe; a negative one lies behind the eye, or
        // the eye is inside the sphere.
        const double t = -b - std::sqrt(disc);
        if (t < 0.0)
            return false;
        hit = o + d * t;
        return true;
    };
    EKVec3d a, b;
    // When the view centre looks past the globe there is no scale to show, so no bar appears.
    if (!hitSphere(origin, direction, a) || !hitSphere(o2, d2, b))
        return;
    const ScaleLength length = RoundScaleLength((a - b).Length(), kScaleMaxPixels);
    if (length.pixels <= 0)
        return;
    // Clears the default strip height plus a gap, not the height set on the status bar.
    const int statusHeight = kStatusBarHeight + 6;
    const int left = 20;
    // Render2DScaler takes GL pixels (y up).
    const EKRect2i box(left, statusHeight + 10, left + length.pixels, statusHeight);
    EKColor3 colour = kWhite;
    device->Render2DScaler(ViewportOf(context), box, colour, 2.0f, 1.0f);
    // The %g format drops trailing zeros, so 2000 m reads "2 km" and half a metre "0.5 m".
    char text[64];
    if (length.metres >= 1000.0)
        std::snprintf(text, sizeof text, "%g km", length.metres / 1000.0);
    else
        std::snprintf(text, sizeof text, "%g m", length.metres);
    // Back in y-down pixels: the bar's top edge is 40 above the window's bottom, and the label box
    // runs from 60 to 42 above it, leaving a gap of two.
    const int top = context.GetHeight() - statusHeight - 10 - 20;
    DrawText(context, text, EKRect2i(left, top, left + 120, top + 18), scaler->GetTextStyle(), EKALIGN_BOTTOM_LEFT,
             EKPoint2i(0, 0), 1.0f);
}

} // namespace EKC
