// The tiled globe on the real OpenGL device: the default view, imagery layers and terrain.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "ekglobe3dscene.h"
#include "ekglobe3dwindow.h"
#include "ekglobetiles.h"
#include "ekggrid.h"
#include "eklayer.h"
#include "eklayers.h"
#include "ekmath.h"
#include "ekrenderargs.h"
#include "ekrulerdistance.h"
#include "ekrulerheight.h"
#include "ekspherecamera.h"
#include "ekterrains.h"
#include "globeglwindow.h"
#include "mousedriver.h"

using namespace EKC;

namespace GlobeTest {

namespace {

// The cleared background; the darkest ocean of the base image is not quite this dark.
bool IsBlack(const EKColor3& c)
{
    // In 8-bit levels the limit is about 3.8, so 3 still counts as black and 4 does not.
    return c.r < 0.015f && c.g < 0.015f && c.b < 0.015f;
}

bool IsPure(const EKColor3& c, float r, float g, float b)
{
    // Despite the name, the target can be any colour; the layer test also passes recorded base
    // pixels to ask whether the ground is unchanged.
    return std::fabs(c.r - r) < 0.1f && std::fabs(c.g - g) < 0.1f && std::fabs(c.b - b) < 0.1f;
}

// A flat 2,000 m plateau over 116.5-117.5 E, 39.5-40.5 N with 0.5 degree ramps, 0 elsewhere.
double Plateau(double lon, double lat)
{
    auto ramp = [](double v, double low, double high) {
        // The distance to the nearer outer edge, measured in ramp widths. For 116.5 to 117.5, v =
        // 116.25 gives min(0.25, 1.75) / 0.5 = 0.5, half way up; 117 gives 2, clamped to 1; 115.9
        // gives -0.2, clamped to 0.
        const double inside = std::min(v - (low - 0.5), (high + 0.5) - v) / 0.5;
        return std::clamp(inside, 0.0, 1.0);
    };
    // The smaller ramp wins, so a point must be inside in both directions to reach the full
    // height. At 116.25 E, 40 N the result is 1000 m.
    return 2000.0 * std::min(ramp(lon, 116.5, 117.5), ramp(lat, 39.5, 40.5));
}

class GlobeSurface : public GlobeGlFixture
{
};

TEST_F(GlobeSurface, DefaultViewShowsATexturedGlobeOfTheCameraRadius)
{
    MakeWindow(800, 600);
    LookAt(116.3, 39.9, 20598959.0);
    ASSERT_TRUE(RenderUntilIdle());

    EXPECT_FALSE(IsBlack(Pixel(400, 300)));
    for (int corner = 0; corner < 4; ++corner) {
        // The low bit of the corner number picks right or left and the next bit bottom or top:
        // corner 2 starts at x = 0, y = 584.
        const int x0 = corner % 2 ? 800 - 16 : 0, y0 = corner / 2 ? 600 - 16 : 0;
        for (int y = y0; y < y0 + 16; ++y)
            for (int x = x0; x < x0 + 16; ++x)
                ASSERT_TRUE(IsBlack(Pixel(x, y))) << "corner " << corner << " at " << x << "," << y;
    }
    const double eye = EKSphereCamera::EARTH_RADIUS + 20598959.0;
    // A ray touching the sphere leaves the view axis at asin(R / eye). Its tangent divided by the
    // tangent of half the field of view, times half the window height of 300, gives the silhouette
    // radius in pixels. With R near 6378 km the angle is about 13.7 degrees.
    const double expected =
        std::tan(std::asin(EKSphereCamera::EARTH_RADIUS / eye)) * 300.0 / std::tan(Camera()->GetFov() / 2.0);
    // The silhouette along the four directions from the centre, found from outside.
    const int dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        // The walk goes inward from 299, the largest step that stays inside the 600 px height both
        // ways. Coming from outside, it stops at the rim, and a dark pixel within the disc cannot
        // end it early. The last black pixel is at r + 1.
        int r = 299;
        while (r > 0 && IsBlack(Pixel(400 + dx[k] * r, 300 + dy[k] * r)))
            --r;
        EXPECT_NEAR(r + 1, expected, 0.03 * expected);
    }
    EXPECT_GT(Scene()->GetGlobeTiles()->GetDrawnTileCount(), 0);

    // Stars stay behind the globe: the disc is unchanged.
    std::vector<EKColor3> disc;
    // Samples stay within 95 percent of the radius, so blended pixels at the rim do not count as
    // changes.
    const int inner = (int)(0.95 * expected);
    for (int y = 300 - inner; y <= 300 + inner; y += 3)
        for (int x = 400 - inner; x <= 400 + inner; x += 3)
            if ((x - 400) * (x - 400) + (y - 300) * (y - 300) < inner * inner)
                disc.push_back(Pixel(x, y));
    Scene()->GetStarsRenderer()->SetVisible(true);
    RenderFrame();
    // k walks the recorded samples in step with the loops below. Their bounds, step and circle
    // test must match the recording loops exactly, or pixels would be compared with the wrong
    // samples.
    size_t k = 0, changed = 0;
    for (int y = 300 - inner; y <= 300 + inner; y += 3)
        for (int x = 400 - inner; x <= 400 + inner; x += 3)
            if ((x - 400) * (x - 400) + (y - 300) * (y - 300) < inner * inner) {
                const EKColor3 now = Pixel(x, y);
                changed += std::fabs(now.r - disc[k].r) + std::fabs(now.g - disc[k].g) > 0.02f ? 1 : 0;
                ++k;
            }
    EXPECT_EQ(changed, 0u);

    // Just outside the silhouette the atmosphere rim shows, blue over the black.
    const int rim = 400 + (int)std::lround(expected * 1.015);
    // The rim pixel must be black with the stars already on, so that the blue found later comes
    // from what is switched on next.
    ASSERT_TRUE(IsBlack(Pixel(rim, 300)));
    Scene()->GetAtmosphere()->SetVisible(true);
    Scene()->GetLatLonGrid()->SetVisible(true);
    RenderFrame();
    const EKColor3 sky = Pixel(rim, 300);
    EXPECT_FALSE(IsBlack(sky));
    EXPECT_GT(sky.b, sky.r);
}

TEST_F(GlobeSurface, ImageLayersLieOverTheBaseInListOrder)
{
    MakeWindow(320, 240);
    LookAt(117.5, 40.0, 900000.0);
    ASSERT_TRUE(RenderUntilIdle());
    int x117 = 0, y117 = 0, x119 = 0, y119 = 0;
    ASSERT_TRUE(ProjectToWidget(117.0, 40.0, 0.0, x117, y117));
    ASSERT_TRUE(ProjectToWidget(119.0, 40.0, 0.0, x119, y119));
    // Both pixels are recorded before a layer exists. The camera does not move afterwards, so the
    // same positions and colours serve as reference for the whole test.
    const EKColor3 base117 = Pixel(x117, y117), base119 = Pixel(x119, y119);
    // If the base were black here, a layer painting black outside its bounds would look the same
    // as a transparent one.
    ASSERT_FALSE(IsBlack(base119));

    const EKString redPath = WriteTileSource("red.tileimg", 116.0, 39.0, 118.0, 41.0);
    EKLayer* red = Scene()->GetLayers()->AddLayer(redPath, "", 0);
    ASSERT_NE(red, nullptr);
    ASSERT_NE(Hook(), nullptr);
    // The hook is checked after the first source is added, and the colour is set before the next
    // frame is rendered. The blue layer further down can set its colour even before AddLayer,
    // because the hook is there by then.
    Hook()->setColour(redPath.Cstr(), 0xFF0000);
    ASSERT_TRUE(RenderUntilIdle());
    EXPECT_TRUE(IsPure(Pixel(x117, y117), 1, 0, 0));
    // Outside its bounds the layer's black tile pixels are transparent.
    EXPECT_TRUE(IsPure(Pixel(x119, y119), base119.r, base119.g, base119.b));

    struct Case
    {
        const char* name;
        bool visible;
        float opacity;
    };
    // Each case switches off one setting and leaves the other at its showing value, so opacity and
    // visibility are tested separately.
    for (const Case& c : {Case{"opacity 0", true, 0.0f}, Case{"hidden", false, 1.0f}}) {
        SCOPED_TRACE(c.name);
        red->SetOpaque(c.opacity);
        red->SetVisible(c.visible);
        Scene()->Refresh();
        ASSERT_TRUE(RenderUntilIdle());
        EXPECT_TRUE(IsPure(Pixel(x117, y117), base117.r, base117.g, base117.b));
        // Both settings go back, so the next case starts from a visible layer and the blue layer
        // later has a red one to cover.
        red->SetOpaque(1.0f);
        red->SetVisible(true);
    }

    const EKString bluePath = WriteTileSource("blue.tileimg", 116.0, 39.0, 118.0, 41.0);
    Hook()->setColour(bluePath.Cstr(), 0x0000FF);
    // Blue has the same bounds as red, so the pixel shows which layer lies on top: the one added
    // last.
    ASSERT_NE(Scene()->GetLayers()->AddLayer(bluePath, "", 0), nullptr);
    ASSERT_TRUE(RenderUntilIdle());
    EXPECT_TRUE(IsPure(Pixel(x117, y117), 0, 0, 1));
}

TEST_F(GlobeSurface, TerrainHeightsReachTheGridAndThePickRay)
{
    MakeWindow(320, 240);
    // The terrain's bounds reach beyond the plateau and its ramps, which end at 116 to 118 E and
    // 39 to 41 N, so the height is already 0 at the terrain's edge.
    const EKString demPath = WriteTileSource("plateau.tiledem", 115.0, 38.0, 119.0, 42.0);
    ASSERT_NE(Scene()->GetTerrains()->AddTerrain(demPath), nullptr);
    ASSERT_NE(Hook(), nullptr);
    Hook()->setHeightFunction(&Plateau);
    LookAt(117.0, 40.0, 100000.0);
    ASSERT_TRUE(RenderUntilIdle());

    EKGGrid* grid = Scene()->GetRenderArgs()->GetGGrid();
    EXPECT_NEAR(grid->GetHeight(117.0, 40.0), 2000.0, 1.0);
    // This point lies outside the terrain's bounds, hence the exact comparison with 0.
    EXPECT_EQ(grid->GetHeight(0.0, 0.0), 0.0);

    struct Case
    {
        double exaggeration;
        double height;
    };
    // Exaggeration scales the drawn ground and so the point the ray hits, while the grid must keep
    // reporting the real 2000 m.
    for (const Case& c : {Case{1.0, 2000.0}, Case{2.0, 4000.0}}) {
        SCOPED_TRACE(c.exaggeration);
        Scene()->GetRenderArgs()->SetTerrainExaggerate(c.exaggeration);
        ASSERT_TRUE(RenderUntilIdle());
        int x = 0, y = 0;
        // The point is projected at its drawn height; using the real height at exaggeration 2
        // would aim at a point inside the drawn plateau.
        ASSERT_TRUE(ProjectToWidget(117.0, 40.0, c.height, x, y));
        EKVec3d hit;
        ASSERT_TRUE(Scene()->GetRenderArgs()->IntersectRayWithTerrain(EKPoint2i(x, y), hit, false));
        // The spherical z is the distance from the globe's centre, so the radius is subtracted.
        // The tolerance grows with the height: 1 m at 2000 m, 2 m at 4000 m.
        EXPECT_NEAR(EKMath::CartesianToSphericalD(hit).z - EKSphereCamera::EARTH_RADIUS, c.height, c.height / 2000.0);
        EXPECT_NEAR(grid->GetHeight(117.0, 40.0), 2000.0, 1.0);
    }
    Hook()->setHeightFunction(nullptr);
}

TEST_F(GlobeSurface, RulersReportRealHeightsAndHiddenTerrainLeavesTheGroundFlat)
{
    MakeWindow(320, 240);
    const EKString demPath = WriteTileSource("plateau.tiledem", 115.0, 38.0, 119.0, 42.0);
    EKTerrain* terrain = Scene()->GetTerrains()->AddTerrain(demPath);
    ASSERT_NE(terrain, nullptr);
    ASSERT_NE(Hook(), nullptr);
    Hook()->setHeightFunction(&Plateau);
    LookAt(116.3, 40.0, 150000.0);
    MouseDriver mouse(*Window(), *Scene());
    EKRulerHeight* height = Scene()->GetRulerHeight();
    EKRulerDistance* triangle = Scene()->GetRulerDistance();
    triangle->SetMeasureMode(3);

    // On the plateau (2000 m) and beside it (0 m), wherever exaggeration draws them.
    std::vector<std::string> labels;
    for (double exaggeration : {1.0, 10.0}) {
        SCOPED_TRACE(exaggeration);
        Scene()->GetRenderArgs()->SetTerrainExaggerate(exaggeration);
        ASSERT_TRUE(RenderUntilIdle());
        int hx = 0, hy = 0, lx = 0, ly = 0;
        // The plateau point is projected where it is drawn, at 20,000 m for exaggeration 10, so
        // the click lands on it. The ruler must turn that hit back into the real 2000 m.
        ASSERT_TRUE(ProjectToWidget(116.7, 40.0, 2000.0 * exaggeration, hx, hy));
        ASSERT_TRUE(ProjectToWidget(115.9, 40.0, 0.0, lx, ly));
        Window()->SetAction(EKEA_MEASURE_HEIGHT);
        mouse.Click(EKPoint2i(hx, hy));
        mouse.Click(EKPoint2i(lx, ly));
        ASSERT_EQ(height->GetResultCount(), 1);
        EXPECT_NEAR(height->GetResultValue(0), 2000.0, 0.5);
        // Results are cleared after reading, so the second pass can again expect exactly one.
        height->Clear();
        Window()->SetAction(EKEA_MEASURE_DISTANCE);
        mouse.Click(EKPoint2i(hx, hy));
        mouse.Click(EKPoint2i(lx, ly));
        ASSERT_EQ(triangle->GetResultCount(), 1);
        // Its height line; the horizontal lines move with the pixel the drawn ground lands on.
        const std::string& label = triangle->GetResultLabel(0);
        // If the text is missing, find returns npos; the cap at the label's size then makes substr
        // return an empty string instead of throwing, and the comparisons below fail normally.
        labels.push_back(label.substr(std::min(label.size(), label.find("高度差"))));
        triangle->Clear();
    }
    EXPECT_EQ(labels[0], labels[1]);
    EXPECT_EQ(labels[0], "高度差：2.00千米");

    // Hidden terrain shapes neither the drawn ground nor the heights.
    Scene()->GetRenderArgs()->SetTerrainExaggerate(1.0);
    terrain->SetVisible(false);
    ASSERT_TRUE(RenderUntilIdle());
    // The source still supplies the plateau, so a height of 0 here must come from the terrain
    // being hidden.
    EXPECT_EQ(Scene()->GetRenderArgs()->GetGGrid()->GetHeight(116.7, 40.0), 0.0);
    int x = 0, y = 0;
    ASSERT_TRUE(ProjectToWidget(116.7, 40.0, 0.0, x, y));
    EXPECT_NEAR(mouse.GroundAt(EKPoint2i(x, y)).z, 0.0, 1.0);
    Hook()->setHeightFunction(nullptr);
}

} // namespace

} // namespace GlobeTest
