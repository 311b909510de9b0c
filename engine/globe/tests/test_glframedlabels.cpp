// Labels whose style sets a background are drawn as framed pictures above their marker.
#include <gtest/gtest.h>

#include "ekgeopoint3d.h"
#include "ekiconpointstyle3d.h"
#include "eklabel.h"
#include "eklabelstyle.h"
#include "globefeaturesgl.h"

using namespace EKC;
using namespace GlobeTest;

namespace {

// Puts one red-icon marker with a green-backed label at the view's centre, renders a frame and
// reads pixels back to learn where the picture landed. AddMarker builds the feature, and GreenBox
// measures the green area in the strip above the marker's projected pixel. The tests first call
// Start, then add the marker, render, and project its position, since the measurements are
// relative to that pixel. They cover the picture's place and width, the line joining it to the
// marker, and the plain text drawn when the style has no background.
class FramedLabelsGl : public GlobeFeaturesGl
{
protected:
    // A red-icon marker at the view's centre whose label has a green gradient background.
    EKGeoMarker* AddMarker(const char* text, bool tractionLine)
    {
        auto* marker = new EKGeoMarker;
        marker->SetPosition(116.3, 39.9, 0.0);
        auto* style = new EKMarkerStyle3D;
        style->SetIconPath(WriteImage("red.png", 16, 16, qRgba(255, 0, 0, 255)));
        marker->SetStyleDirectly(style);
        EKLabelStyle labelStyle;
        labelStyle.SetBkEffect(1);
        // The gradient stops share one green, so the picture is a flat colour and its measured
        // edges do not depend on where a blend would pass the green test.
        for (auto set : {&EKLabelStyle::SetBkBeginColor, &EKLabelStyle::SetBkMiddleColor, &EKLabelStyle::SetBkEndColor})
            (labelStyle.*set)(EKColor3(0.0f, 0.8f, 0.0f, 1.0f));
        labelStyle.SetOutlineWidth(2.0f);
        labelStyle.SetOutlineColor(EKColor3(0.0f, 0.0f, 0.0f, 1.0f));
        labelStyle.GetTextStyle()->SetFontSize(14);
        if (tractionLine) {
            labelStyle.SetHasTracktionLine(true);
            labelStyle.SetTractionLineColor(EKColor3(0.0f, 0.0f, 1.0f, 1.0f));
            labelStyle.SetTracktionLineWidth(3.0f);
            // The traction line test expects the picture at least 8 + 35 px above the marker
            // because of this 40 px offset; change the two together.
            labelStyle.SetTractionLineEndPos(EKPoint2i(0, 40));
        }
        auto* label = new EKLabel(text);
        label->SetStyleCopy(&labelStyle);
        marker->SetLabelDirectly(label);
        Add(marker);
        return marker;
    }

    // Green pixel columns in the strip above the marker (up to 120 px).
    EKRect2i GreenBox(int mx, int my) const
    {
        // The box starts inside out, so the first green pixel sets all four sides. With no green
        // pixel, right stays -1 and left stays huge, which callers use to detect that nothing was
        // drawn.
        EKRect2i box(1 << 30, 1 << 30, -1, -1);
        for (int y = std::max(0, my - 120); y < my; ++y)
            for (int x = 0; x < m_nWidth; ++x)
                if (IsGreen(Pixel(x, y))) {
                    box.left = std::min(box.left, x);
                    box.top = std::min(box.top, y);
                    // Right and bottom are exclusive: a lone green pixel at x = 10 gives left 10
                    // and right 11, a width of 1.
                    box.right = std::max(box.right, x + 1);
                    box.bottom = std::max(box.bottom, y + 1);
                }
        return box;
    }
};

TEST_F(FramedLabelsGl, ABackgroundStandsAboveTheIconAndFollowsTheText)
{
    ASSERT_TRUE(Start(20000.0));
    EKGeoMarker* marker = AddMarker("北京", false);
    RenderFrame();
    int mx = 0, my = 0;
    ASSERT_TRUE(ProjectToWidget(116.3, 39.9, 0.0, mx, my));
    EXPECT_TRUE(IsRed(Pixel(mx, my)));
    const EKRect2i before = GreenBox(mx, my);
    ASSERT_GT(before.right, before.left);
    // A 16 px icon centred on the marker reaches 8 px up, so a limit of 7 leaves one pixel for
    // rounding.
    EXPECT_LE(before.bottom, my - 7);
    EXPECT_LT(before.left, mx);
    EXPECT_GT(before.right, mx);

    marker->GetLabel()->SetText("北京市海淀区中关村");
    Scene()->Refresh();
    RenderFrame();
    const EKRect2i after = GreenBox(mx, my);
    // Nine characters replace two at the same font size. A picture kept from the old text would
    // have the old width and fail here.
    EXPECT_GT(after.right - after.left, before.right - before.left + 20);
}

TEST_F(FramedLabelsGl, ATractionLineJoinsTheMarkerToThePicture)
{
    ASSERT_TRUE(Start(20000.0));
    AddMarker("北京", true);
    RenderFrame();
    int mx = 0, my = 0;
    ASSERT_TRUE(ProjectToWidget(116.3, 39.9, 0.0, mx, my));
    const EKRect2i picture = GreenBox(mx, my);
    ASSERT_GT(picture.right, picture.left);
    EXPECT_LE(picture.bottom, my - 8 - 35);
    // The counted strip starts 2 px below the picture and ends 10 px above the marker, which keeps
    // the picture's edge and the icon out of it. Given the limit above, it is at least 31 rows
    // high, so a 3 px line easily passes 10.
    EXPECT_GT(CountIf(mx - 3, picture.bottom + 2, mx + 4, my - 10, IsBlue), 10);
}

TEST_F(FramedLabelsGl, TheDefaultShapefileLabelStaysPlainText)
{
    ASSERT_TRUE(Start(20000.0));
    EKGeoMarker* marker = AddMarker("北京", false);
    // A default style replaces the green one from AddMarker, so the same marker now shows what a
    // label without a background looks like.
    EKLabelStyle plain;
    marker->GetLabel()->SetStyleCopy(&plain);
    marker->SetText("北京");
    Scene()->Refresh();
    RenderFrame();
    int mx = 0, my = 0;
    ASSERT_TRUE(ProjectToWidget(116.3, 39.9, 0.0, mx, my));
    EXPECT_LT(GreenBox(mx, my).right, 0);
    // The glyph path puts the text right of the icon.
    EXPECT_GT(ChangedBox(m_Ground, mx + 9, my - 12, mx + 80, my + 12).right, mx + 9);
}

} // namespace
