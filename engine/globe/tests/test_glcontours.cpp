// Live contour lines of the globe grid drawn over a terrain cone on the real OpenGL device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ekggrid.h"
#include "ekglobe3dscene.h"
#include "ekrenderargs.h"
#include "ekterrains.h"
#include "globeglwindow.h"

using namespace EKC;

namespace GlobeTest {

namespace {

const double kCentreLon = 117.0, kCentreLat = 40.0;
const double kConeRadius = 0.2;

// A cone from 150 m at the centre down to a 50 m plain at 0.2 degrees: the 100 m level is the
// ring at 0.1 degrees.
double Cone(double lon, double lat)
{
    const double dx = (lon - kCentreLon) * std::cos(kCentreLat * 3.14159265358979323846 / 180.0);
    const double dy = lat - kCentreLat;
    return 50.0 + 100.0 * std::max(0.0, 1.0 - std::sqrt(dx * dx + dy * dy) / kConeRadius);
}

// A wavy slope rising to the north (and a little to the east) around the point where tile
// seams of every level from 4 on cross: its contours run roughly east–west, so one crosses a
// north–south seam in a run no longer than its width, while its curvature parts tiles of
// different levels along those seams.
const double kSeamLon = 112.5, kSeamLat = 45.0;

double SeamRamp(double lon, double lat)
{
    const double dy = lat - kSeamLat;
    return 500.0 + 1000.0 * dy + 10.0 * std::sin(dy * 60.0) + 300.0 * (lon - kSeamLon);
}

bool IsMagenta(const EKColor3& c)
{
    return c.r > 0.85f && c.g < 0.15f && c.b > 0.85f;
}

class GlobeContours : public GlobeGlFixture
{
protected:
    void TearDown() override
    {
        if (Hook())
            Hook()->setHeightFunction(nullptr);
        GlobeGlFixture::TearDown();
    }

    int MagentaPixels() const
    {
        int count = 0;
        for (int y = 0; y < m_nHeight; ++y)
            for (int x = 0; x < m_nWidth; ++x)
                count += IsMagenta(Pixel(x, y)) ? 1 : 0;
        return count;
    }

    // Points of the 100 m ring whose pixel or a neighbour is magenta, of the 16 looked at.
    int MagentaRingPoints() const
    {
        int found = 0;
        for (int k = 0; k < 16; ++k) {
            const double angle = k * 3.14159265358979323846 / 8.0;
            const double lon =
                kCentreLon + 0.1 * std::cos(angle) / std::cos(kCentreLat * 3.14159265358979323846 / 180.0);
            const double lat = kCentreLat + 0.1 * std::sin(angle);
            int x = 0, y = 0;
            if (!ProjectToWidget(lon, lat, 100.0, x, y))
                continue;
            bool hit = false;
            for (int dy = -1; dy <= 1 && !hit; ++dy)
                for (int dx = -1; dx <= 1 && !hit; ++dx)
                    hit = x + dx >= 0 && y + dy >= 0 && x + dx < m_nWidth && y + dy < m_nHeight &&
                          IsMagenta(Pixel(x + dx, y + dy));
            found += hit ? 1 : 0;
        }
        return found;
    }
};

TEST_F(GlobeContours, IndexLinesFollowTheTerrainOnlyWhileSwitchedOnAndVisible)
{
    MakeWindow(320, 240);
    const EKString demPath = WriteTileSource("cone.tiledem", 116.0, 39.0, 118.0, 41.0);
    ASSERT_NE(Scene()->GetTerrains()->AddTerrain(demPath), nullptr);
    ASSERT_NE(Hook(), nullptr);
    Hook()->setHeightFunction(&Cone);
    LookAt(kCentreLon, kCentreLat, 60000.0);

    EKGGrid* grid = Scene()->GetRenderArgs()->GetGGrid();
    EXPECT_FALSE(grid->IsContourVisible());
    grid->m_fContourInterval = 20.0f;
    grid->SetIndexContourColor(EKColor3(1.0f, 0.0f, 1.0f, 1.0f));
    grid->SetIndexContourWidth(3.0f);

    struct Case
    {
        const char* name;
        bool visible;
        float indexAlpha;
        bool magenta;
    };
    const Case cases[] = {
        {"off by default", false, 1.0f, false},
        {"switched on", true, 1.0f, true},
        {"index colour hidden", true, 0.0f, false},
        {"switched off again", false, 1.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid->SetContourVisible(c.visible);
        grid->SetIndexContourColor(EKColor3(1.0f, 0.0f, 1.0f, c.indexAlpha));
        ASSERT_TRUE(RenderUntilIdle());
        if (c.magenta) {
            EXPECT_GE(MagentaRingPoints(), 14);
            // Only the ring is at an index level (the 50 m plain and the 150 m top are not
            // multiples of 100): at most a band of twice the line width along it.
            int cx = 0, cy = 0, ex = 0, ey = 0;
            ASSERT_TRUE(ProjectToWidget(kCentreLon, kCentreLat, 150.0, cx, cy));
            ASSERT_TRUE(ProjectToWidget(kCentreLon, kCentreLat + 0.1, 100.0, ex, ey));
            const double radius = std::hypot(ex - cx, ey - cy);
            EXPECT_LT(MagentaPixels(), 2.0 * 3.14159265358979323846 * radius * 6.0);
        } else {
            EXPECT_EQ(MagentaPixels(), 0);
        }
    }
}

TEST_F(GlobeContours, NoContourRunsAlongATileSeam)
{
    MakeWindow(320, 240);
    ASSERT_NE(Scene()->GetTerrains()->AddTerrain(WriteTileSource("seam.tiledem", 111.5, 44.0, 113.5, 46.0)), nullptr);
    ASSERT_NE(Hook(), nullptr);
    Hook()->setHeightFunction(&SeamRamp);
    // Exaggerated, so neighbouring tiles of other levels part and their skirts show.
    LookAt(kSeamLon + 0.05, kSeamLat, 30000.0);
    Scene()->GetRenderArgs()->SetTerrainExaggerate(10.0);
    EKGGrid* grid = Scene()->GetRenderArgs()->GetGGrid();
    grid->m_fContourInterval = 20.0f;
    const EKColor3 magenta(1.0f, 0.0f, 1.0f, 1.0f);
    const float width = 2.0f;
    grid->SetIndexContourColor(magenta);
    grid->SetIntermediateContourColor(magenta);
    grid->SetHalfIntervalContourColor(magenta);
    grid->SetExtraContourColor(magenta);
    grid->SetIndexContourWidth(width);
    grid->SetIntermediateContourWidth(width);
    grid->SetHalfIntervalContourWidth(width);
    grid->SetExtraContourWidth(width);
    grid->SetContourVisible(true);
    ASSERT_TRUE(RenderUntilIdle());
    ASSERT_GT(MagentaPixels(), 0);
    // Every column holds north–south seams of some tiles: the longest magenta run down any.
    int longest = 0;
    for (int x = 0; x < m_nWidth; ++x)
        for (int y = 0, run = 0; y < m_nHeight; ++y) {
            run = IsMagenta(Pixel(x, y)) ? run + 1 : 0;
            longest = std::max(longest, run);
        }
    EXPECT_LE(longest, 2.0f * width);
}

TEST_F(GlobeContours, NoLinesWhereNoTerrainDeliveredHeights)
{
    MakeWindow(160, 120);
    LookAt(kCentreLon, kCentreLat, 60000.0);
    EKGGrid* grid = Scene()->GetRenderArgs()->GetGGrid();
    grid->m_fContourInterval = 20.0f;
    const EKColor3 magenta(1.0f, 0.0f, 1.0f, 1.0f);
    grid->SetIndexContourColor(magenta);
    grid->SetIntermediateContourColor(magenta);
    grid->SetHalfIntervalContourColor(magenta);
    grid->SetExtraContourColor(magenta);
    grid->SetContourVisible(true);
    ASSERT_TRUE(RenderUntilIdle());
    EXPECT_EQ(MagentaPixels(), 0);
}

} // namespace

} // namespace GlobeTest
