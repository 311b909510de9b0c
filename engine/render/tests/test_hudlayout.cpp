// Where HUD controls land in a viewport, and what panels and buttons keep.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include "ekhudbutton.h"
#include "ekhudpanel.h"
#include "ekhudsliderbar.h"

using namespace EKC;

namespace {

// Alignments 0 to 8 count through a 3 × 3 grid row by row from the top left. On the right and at
// the bottom the offset is measured inwards from that edge. In the middle it is added to the
// viewport's centre without taking off half the control's size.
TEST(HudLayout, AlignmentAndOffsetPlaceTheControl)
{
    struct Case
    {
        const char* name;
        int align;
        double ox, oy;
        int width, height;
        int left, top;
    };
    // A 1280 × 800 viewport.
    const Case cases[] = {
        {"tool bar", 7, -162, 30, 324, 46, 478, 724},
        {"tool button", 7, -139, 42, 32, 32, 501, 726},
        {"Esc panel", 2, 10, 10, 150, 27, 1120, 10},
        {"history bar", 0, 30, 30, 200, 20, 30, 30},
        {"middle left", 3, 5, -10, 20, 20, 5, 390},
        {"centre", 4, -10, -10, 20, 20, 630, 390},
        {"middle right", 5, 5, 0, 20, 20, 1255, 400},
        {"bottom left", 6, 0, 0, 20, 20, 0, 780},
        {"bottom right", 8, 16, 25, 100, 30, 1164, 745},
        {"top centre", 1, 0, 0, 100, 30, 640, 0},
        {"alignment out of range", 12, 7, 9, 10, 10, 7, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EKHudControl control;
        control.SetWidth(c.width);
        control.SetHeight(c.height);
        control.SetAlign(c.align);
        control.SetOffset(EKPoint2d(c.ox, c.oy));
        // The tool bar, alignment 7: left is 1280 / 2 - 162 = 478, top is 800 - 30 - 46 = 724. Its
        // offset of -162 is half its width of 324, which is what centres it. Alignment 12 is
        // treated like 0.
        const EKRect2i rect = control.GetScreenRect(1280, 800);
        EXPECT_EQ(rect.left, c.left);
        EXPECT_EQ(rect.top, c.top);
        EXPECT_EQ(rect.right, c.left + c.width);
        EXPECT_EQ(rect.bottom, c.top + c.height);
    }
}

TEST(HudLayout, PanelKeepsTwelveImagesAndOwnsItsControls)
{
    EKHudPanel panel;
    panel.SetControlImage("back.png");
    EXPECT_STREQ(panel.GetControlImage(0).Cstr(), "back.png");
    for (int i = 1; i < EKHudPanel::CONTROL_IMAGE_COUNT; ++i)
        EXPECT_TRUE(panel.GetControlImage(i).IsEmpty()) << i;
    // Twelve images have the indices 0 to 11; an index past the end gives an empty string.
    EXPECT_TRUE(panel.GetControlImage(12).IsEmpty());
    panel.SetControlImage("a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l");
    EXPECT_STREQ(panel.GetControlImage(11).Cstr(), "l");

    // The panel takes ownership, so nothing here deletes the button.
    panel.AddControl(new EKHudButton);
    // A null control is ignored and takes no slot, so the count stays at 1.
    panel.AddControl(nullptr);
    EXPECT_EQ(panel.GetControlCount(), 1);
    EXPECT_NE(panel.GetControl(0), nullptr);
    EXPECT_EQ(panel.GetControl(1), nullptr);
}

TEST(HudLayout, ButtonTakesItsNormalImageSize)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("hand32.png");
    // The sides differ so that a swap of width and height would show. Only the size of the image
    // matters, not its pixels.
    ASSERT_TRUE(QImage(32, 24, QImage::Format_ARGB32).save(path));
    EKHudButton button;
    button.SetImage(path.toUtf8().constData());
    EXPECT_EQ(button.GetWidth(), 32);
    EXPECT_EQ(button.GetHeight(), 24);
    EXPECT_TRUE(button.GetImage(1).IsEmpty());

    // An unreadable image leaves the size as it was.
    button.SetImage(QDir(dir.path()).filePath("missing.png").toUtf8().constData(), "hover.png");
    // The failed load keeps the old size, yet the second image name is still taken over.
    EXPECT_EQ(button.GetWidth(), 32);
    EXPECT_STREQ(button.GetImage(1).Cstr(), "hover.png");
}

TEST(HudLayout, TextStyleIsCopied)
{
    EKHudControl control;
    {
        EKTextStyle style;
        style.SetForeColor(EKColor3(1.0f, 0.0f, 0.0f, 1.0f));
        control.SetTextStyle(&style);
    }
    EXPECT_FLOAT_EQ(control.GetTextStyle().GetForeColor().r, 1.0f);
    EXPECT_FLOAT_EQ(control.GetTextStyle().GetForeColor().g, 0.0f);
}

} // namespace
