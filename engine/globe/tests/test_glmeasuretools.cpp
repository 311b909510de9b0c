// Ruler and line-of-sight results drawn by the globe frame on the real OpenGL device.
#include <gtest/gtest.h>

#include <functional>

#include "ekggrid.h"
#include "ekglobe3dscene.h"
#include "ekglobe3dwindow.h"
#include "eklineofsightanalysis.h"
#include "ekrenderargs.h"
#include "globeglwindow.h"
#include "mousedriver.h"

using namespace EKC;

namespace {

// Makes measurements with mouse clicks, renders a frame and looks for the result's colours around
// known ground points. CountNear projects such a point and counts matching pixels in a small
// square, so small shifts of a thin line do not matter. The view must be idle before clicking,
// because clicks and samples both depend on where ground points fall in the window. Each test also
// clears its result and checks that the colour is gone.
class MeasureToolsGl : public GlobeTest::GlobeGlFixture
{
protected:
    // Pixels of the colour within 3 px of the ground point's pixel.
    int CountNear(double lon, double lat, double height, const std::function<bool(const EKColor3&)>& test) const
    {
        int x = 0, y = 0;
        // A point that cannot be projected counts as no match.
        if (!ProjectToWidget(lon, lat, height, x, y))
            return 0;
        int n = 0;
        // The square is 7 by 7, at most 49 pixels, and is clipped at the window's edges because
        // Pixel is read directly.
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx)
                if (x + dx >= 0 && x + dx < m_nWidth && y + dy >= 0 && y + dy < m_nHeight)
                    n += test(Pixel(x + dx, y + dy)) ? 1 : 0;
        return n;
    }
};

bool IsGreen(const EKColor3& c)
{
    return c.g > 0.7f && c.r < 0.3f && c.b < 0.3f;
}

bool IsRed(const EKColor3& c)
{
    return c.r > 0.7f && c.g < 0.3f && c.b < 0.3f;
}

bool IsYellow(const EKColor3& c)
{
    // Yellow needs green above 0.7 while red needs it below 0.3, so a pixel cannot pass both
    // tests.
    return c.r > 0.7f && c.g > 0.7f && c.b < 0.3f;
}

TEST_F(MeasureToolsGl, LineOfSightIsGreenToTheRidgeAndRedBehindIt)
{
    MakeWindow(400, 300);
    LookAt(116.3, 39.9, 3000.0);
    ASSERT_TRUE(RenderUntilIdle());
    // A 100 m ridge across the middle of the sight.
    Scene()->GetRenderArgs()->GetGGrid()->SetHeightProvider(
        [](double lon, double) { return lon > 116.299 && lon < 116.301 ? 100.0 : 0.0; });
    // The two clicks of action 15 through the window, on the ground either side of the ridge.
    MouseDriver mouse(*Window(), *Scene());
    Window()->SetAction(EKEA_LINE_OF_SIGHT);
    // The clicks lie 0.01 degrees either side of the ridge's centre, well outside its half width
    // of 0.001, so both ends stand on ground of height 0.
    mouse.Click(mouse.PixelOf(116.29, 39.9));
    mouse.Click(mouse.PixelOf(116.31, 39.9));
    ASSERT_TRUE(Scene()->GetLineOfSightAnalysis()->HasResult());
    // Having a result and having a clear view are separate answers: the analysis is complete, but
    // the ridge blocks the sight.
    ASSERT_FALSE(Scene()->GetLineOfSightAnalysis()->IsVisible());
    RenderFrame();
    // The samples lie half way between an end and the ridge's centre, 1.5 m above the ground, so
    // one falls before the ridge and the other behind it.
    EXPECT_GT(CountNear(116.295, 39.9, 1.5, IsGreen), 0);
    EXPECT_GT(CountNear(116.305, 39.9, 1.5, IsRed), 0);
    EXPECT_EQ(CountNear(116.295, 39.9, 1.5, IsRed), 0);

    Scene()->ClearAnalysis();
    RenderFrame();
    EXPECT_EQ(CountNear(116.295, 39.9, 1.5, IsGreen), 0);
    EXPECT_EQ(CountNear(116.305, 39.9, 1.5, IsRed), 0);
}

TEST_F(MeasureToolsGl, RulerResultStaysYellowUntilCleared)
{
    MakeWindow(400, 300);
    LookAt(116.3, 39.9, 3000.0);
    ASSERT_TRUE(RenderUntilIdle());
    // Without yellow here beforehand, any found later comes from the ruler.
    EXPECT_EQ(CountNear(116.3, 39.9, 0.0, IsYellow), 0);
    EKRulerDistance* ruler = Scene()->GetRulerDistance();
    ruler->SetMeasureMode(2);
    MouseDriver mouse(*Window(), *Scene());
    Window()->SetAction(EKEA_MEASURE_DISTANCE);
    mouse.Click(mouse.PixelOf(116.29, 39.9));
    // The double click ends the line. Its ends at 116.29 and 116.31 put the middle at 116.3, the
    // sampled point.
    mouse.DoubleClick(mouse.PixelOf(116.31, 39.9));
    ASSERT_EQ(ruler->GetResultCount(), 1);
    // Clearing the analysis must leave ruler results alone; the ruler's own Clear below is what
    // removes the line.
    Scene()->ClearAnalysis();
    RenderFrame();
    EXPECT_GT(CountNear(116.3, 39.9, 0.0, IsYellow), 0);
    ruler->Clear();
    RenderFrame();
    EXPECT_EQ(CountNear(116.3, 39.9, 0.0, IsYellow), 0);
}

} // namespace
