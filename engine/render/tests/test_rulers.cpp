// The rulers' measurements, unit texts and click sequences.
#include <gtest/gtest.h>

#include <vector>

#include "analyticterrain.h"
#include "ekggrid.h"
#include "ekrulerarea.h"
#include "ekrulerdistance.h"
#include "ekrulerheight.h"

using namespace EKC;
using AnalyticTerrain::At;

namespace {

// z = 100 + x: a slope of 45° rising to the east.
class RulerTest : public ::testing::Test
{
protected:
    // The provider answers the same rule that Ground uses for its heights, so the measured points
    // lie exactly on the terrain.
    void SetUp() override { m_Grid.SetHeightProvider(AnalyticTerrain::Of([](double x) { return 100.0 + x; })); }

    // A point x metres east and y metres along the other axis, with its height on the slope.
    // Moving along y alone keeps the height constant.
    EKPoint3d Ground(double x, double y = 0.0) const { return At(x, y, 100.0 + x); }

    EKGGrid m_Grid;
};

// One line over the slope measured in all four modes; mode 2 is the one that leaves the height
// out.
TEST_F(RulerTest, DistanceModesOverASlope)
{
    struct Case
    {
        int mode;
        double expected;
    };
    // 1000 m to the east rise by 1000 m, so the slanted length is 1000 times √2, or 1414.21. On an
    // even slope the ground and the straight line agree, so this table cannot tell mode 0 from
    // mode 1.
    const Case cases[] = {{0, 1414.21}, {1, 1414.21}, {2, 1000.0}, {3, 1414.21}};
    EKRulerDistance ruler(&m_Grid);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ruler.SetMeasureMode(c.mode);
        EXPECT_NEAR(ruler.Compute({Ground(0.0), Ground(1000.0)}), c.expected, 0.5);
    }
    // The ground distance follows a bend of the line.
    ruler.SetMeasureMode(0);
    // All three points have x = 0 and so the same height: two legs of 500 m add up to 1000.
    EXPECT_NEAR(ruler.Compute({Ground(0.0), Ground(0.0, 500.0), Ground(0.0, 1000.0)}), 1000.0, 0.5);
}

// Separates mode 0 from mode 1, which give equal results on the even slope. Both ends lie at
// height 0 with the ridge between them.
TEST_F(RulerTest, GroundDistanceFollowsARidgeTheSpatialOneCrosses)
{
    // A 50 m high, 100 m wide tent at 500 m: the ground rises and falls over it.
    m_Grid.SetHeightProvider(AnalyticTerrain::Of([](double x) { return std::max(0.0, 50.0 - std::fabs(x - 500.0)); }));
    EKRulerDistance ruler(&m_Grid);
    ruler.SetMeasureMode(0);
    const double ground = ruler.Compute({At(0.0), At(1000.0)});
    ruler.SetMeasureMode(1);
    const double spatial = ruler.Compute({At(0.0), At(1000.0)});
    // The straight line between the ends passes under the ridge and ignores it.
    EXPECT_NEAR(spatial, 1000.0, 0.1);
    // 900 m are flat. Each flank covers 50 m and rises or falls 50 m, so the two add 100 times √2,
    // about 141.4, for a total near 1041.4.
    EXPECT_NEAR(ground, 900.0 + 100.0 * std::sqrt(2.0), 1.0);
}

TEST_F(RulerTest, TriangleAndHeight)
{
    double slant = 0.0, horizontal = 0.0, height = 0.0;
    // The three results come back through the last arguments, as slant, horizontal and height;
    // here height is the plain difference 1100 - 100.
    EKRulerDistance::ComputeTriangle(Ground(0.0), Ground(1000.0), slant, horizontal, height);
    EXPECT_NEAR(slant, 1414.21, 0.5);
    EXPECT_NEAR(horizontal, 1000.0, 0.5);
    EXPECT_NEAR(height, 1000.0, 1e-6);
    EKRulerHeight ruler(&m_Grid);
    // Measured from the higher point to the lower one and still positive.
    EXPECT_NEAR(ruler.Compute(Ground(1000.0), Ground(0.0)), 1000.0, 1e-6);
}

TEST_F(RulerTest, AreaModesOfASquare)
{
    // The corners are given once each; the first is not repeated to close the ring.
    const std::vector<EKPoint3d> square = {Ground(0.0, 0.0), Ground(100.0, 0.0), Ground(100.0, 100.0),
                                           Ground(0.0, 100.0)};
    struct Case
    {
        int mode;
        double area;
        double tolerance;
        // Mode 0 measures the plan, four sides of 100 m. In the other two modes the two sides
        // running up the slope grow to 141.4 m each and the two level ones stay at 100, which
        // gives 482.8.
        double perimeter;
    };
    // The tilted square over the 45° slope is √2 times larger than its plan.
    const Case cases[] = {{0, 10000.0, 50.0, 400.0},
                          {1, 14142.1, 50.0, 400.0 + 200.0 * std::sqrt(2.0) - 200.0},
                          {2, 14142.1, 50.0, 400.0 + 200.0 * std::sqrt(2.0) - 200.0}};
    EKRulerArea ruler(&m_Grid);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ruler.SetMeasureMode(c.mode);
        EXPECT_NEAR(ruler.Compute(square), c.area, c.tolerance);
        EXPECT_NEAR(ruler.ComputePerimeter(square), c.perimeter, 1.0);
    }
    ruler.SetMeasureMode(0);
    // Two points enclose nothing and give exactly 0, not an error.
    EXPECT_EQ(ruler.Compute({Ground(0.0), Ground(100.0)}), 0.0);
    // Three points are the smallest area.
    EXPECT_NEAR(ruler.Compute({Ground(0.0, 0.0), Ground(100.0, 0.0), Ground(0.0, 100.0)}), 5000.0, 25.0);
}

// The unit mode picks the family of units, and the size of the value then picks the unit within
// it. Both the distance and the height ruler must give the same text.
TEST(RulerText, LengthUnits)
{
    struct Case
    {
        int unit;
        double metres;
        const char* text;
    };
    // Unit 4 counts three 尺 to the metre: 1414.21 m are 4242.63, written as 4.24 thousand, and
    // 40000 m are 12000 丈. Unit 3 changes from feet to miles between 1609 and 1610 m. In unit 0
    // exactly 1000 m still reads as metres and only more becomes kilometres.
    const Case cases[] = {
        {4, 1414.21, "4.24千尺"},   {4, 300.0, "900.00尺"},      {4, 40000.0, "1.20万丈"},
        {3, 1610.0, "1.00英里"},    {3, 1609.0, "5278.87英尺"},  {0, 1000.0, "1000.00米"},
        {0, 1000.01, "1.00千米"},   {1, 2500.0, "2.50千米"},     {2, 12.345, "12.35米"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Formatting uses the unit mode only, so no grid is needed.
        EKRulerDistance ruler(nullptr);
        ruler.SetUnitMode(c.unit);
        EXPECT_EQ(ruler.FormatValue(c.metres), c.text);
        EKRulerHeight height(nullptr);
        height.SetUnitMode(c.unit);
        EXPECT_EQ(height.FormatValue(c.metres), c.text);
    }
}

TEST(RulerText, AreaUnits)
{
    struct Case
    {
        int unit;
        double squareMetres;
        const char* text;
    };
    // One hectare is 15 亩, and 1e8 square metres are 150000 亩, written as 15 万. As with lengths,
    // the limit itself keeps the smaller unit: 1e6 square metres are not yet shown as square
    // kilometres, while 2e6 are.
    const Case cases[] = {
        {1, 10000.0, "15.0000亩"},         {1, 1e8, "15.0000万亩"},
        {2, 10000.0, "1.0000公顷"},        {2, 1.5e9, "15.0000万公顷"},
        {0, 1e6, "1000000.0000平方米"},    {0, 2e6, "2.0000平方千米"},
        {3, 2e10, "2.0000万平方千米"},     {0, 1e10, "10000.0000平方千米"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EKRulerArea ruler(nullptr);
        ruler.SetUnitMode(c.unit);
        EXPECT_EQ(ruler.FormatValue(c.squareMetres), c.text);
    }
}

// Clicks as the window delivers them: a double click is a click and then OnDoubleClick at the
// same pixel.
struct Step
{
    char kind; // 'c' click, 'd' double click (its click included), 'x' cancel
    // Horizontal pixel, which also sets the place on the ground; a cancel does not use it.
    int px;
};

// Feeds the steps to any ruler through the base class, in the order given.
void Play(EKRuler& ruler, const std::vector<Step>& steps)
{
    for (const Step& s : steps) {
        const EKPoint2i pixel(s.px, 100);
        // Ten metres to the pixel: clicks at 10 and 20 are 100 m apart.
        const EKPoint3d geo = At(s.px * 10.0);
        if (s.kind == 'x') {
            ruler.Cancel();
            continue;
        }
        // A double click passes through here first, so its point may already be added, or the
        // measurement already ended, when OnDoubleClick arrives.
        ruler.OnClick(pixel, geo);
        if (s.kind == 'd')
            ruler.OnDoubleClick(pixel, geo);
    }
}

// Each case plays its clicks on a new ruler and then reads the finished results, the points of the
// latest line and whether a measurement is still open.
TEST(RulerClicks, WhenAMeasurementEnds)
{
    struct Case
    {
        const char* name;
        int ruler; // 0 distance, 1 area, 2 height
        int mode;
        std::vector<Step> steps;
        int results;
        // Points of the latest measurement, which stay after it has ended; a cancel sets the
        // number to 0.
        int lastPoints;
        bool measuring;
    };
    // Clicks very close to an earlier point add none: 21 after 20 leaves two points, and 12 after
    // 10 leaves the triangle with one. A double click ends the measurement even with too few
    // points, but then no result is stored.
    const Case cases[] = {
        {"distance ends on the double click", 0, 0, {{'c', 10}, {'c', 20}}, 0, 2, true},
        {"distance double click", 0, 1, {{'c', 10}, {'c', 20}, {'d', 30}}, 1, 3, false},
        {"double click on the last point adds none", 0, 2, {{'c', 10}, {'c', 20}, {'d', 21}}, 1, 2, false},
        {"one point measures nothing", 0, 0, {{'d', 10}}, 0, 1, false},
        {"triangle ends on the second click", 0, 3, {{'c', 10}, {'c', 20}}, 1, 2, false},
        {"triangle ignores a click on its first point", 0, 3, {{'c', 10}, {'c', 12}}, 0, 1, true},
        {"a click after the end starts anew", 0, 3, {{'c', 10}, {'c', 20}, {'c', 30}}, 1, 1, true},
        {"two measurements stay", 0, 3, {{'c', 10}, {'c', 20}, {'c', 30}, {'c', 40}}, 2, 2, false},
        {"height ends on the second click", 2, 0, {{'c', 10}, {'d', 20}}, 1, 2, false},
        {"area needs three points", 1, 0, {{'c', 10}, {'d', 20}}, 0, 2, false},
        {"area double click", 1, 0, {{'c', 10}, {'c', 20}, {'d', 30}}, 1, 3, false},
        {"cancel drops the unfinished one only", 1, 0, {{'c', 10}, {'c', 20}, {'d', 30}, {'c', 40}, {'x', 0}},
         1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<EKRuler> ruler;
        if (c.ruler == 0)
            ruler = std::make_unique<EKRulerDistance>(nullptr);
        else if (c.ruler == 1)
            ruler = std::make_unique<EKRulerArea>(nullptr);
        else
            ruler = std::make_unique<EKRulerHeight>(nullptr);
        // Set before the clicks, because the mode decides when a distance ends: mode 3 stops at
        // the second click, the others wait for a double click.
        ruler->SetMeasureMode(c.mode);
        Play(*ruler, c.steps);
        EXPECT_EQ(ruler->GetResultCount(), c.results);
        EXPECT_EQ(ruler->GetPointCount(), c.lastPoints);
        EXPECT_EQ(ruler->IsMeasuring(), c.measuring);
        // Unlike Cancel, which keeps finished measurements, this drops them as well.
        ruler->Clear();
        EXPECT_EQ(ruler->GetResultCount(), 0);
        EXPECT_FALSE(ruler->IsMeasuring());
    }
}

// The switches choose which lines a label has, while the stored value is measured all the same.
TEST(RulerClicks, LabelsFollowTheDisplaySwitches)
{
    EKRulerDistance distance(nullptr);
    distance.SetMeasureMode(3);
    distance.m_bShowHorizontalDistance = false;
    Play(distance, {{'c', 0}, {'c', 100}});
    ASSERT_EQ(distance.GetResultCount(), 1);
    EXPECT_NEAR(distance.GetResultValue(0), 1000.0, 0.5);
    // Pixels 0 and 100 are 1000 m apart at one height, so the slant is 1000 and the height
    // difference 0. The horizontal line is left out.
    EXPECT_EQ(distance.GetResultLabel(0), "斜距：1000.00米\n高度差：0.00米");

    EKRulerArea area(nullptr);
    area.m_bShowArea = false;
    area.m_bShowPerimeter = true;
    Play(area, {{'c', 0}, {'c', 10}, {'d', 20}});
    ASSERT_EQ(area.GetResultCount(), 1);
    // Three points on one line enclose nothing.
    EXPECT_EQ(area.GetResultValue(0), 0.0);
    // Points at 0, 100 and 200 m: the sides are 100 and 100, and the closing one is 200.
    EXPECT_EQ(area.GetResultLabel(0), "周长：400.00米");

    EKRulerHeight height(nullptr);
    // Adds the line with the spatial distance to the height label.
    height.SetSpaceMeasure(true);
    // Both points stand on one vertical, at 10 m and 60 m, so the height difference and the
    // spatial distance are both 50.
    height.OnClick(EKPoint2i(0, 0), At(0.0, 0.0, 10.0));
    height.OnClick(EKPoint2i(50, 0), At(0.0, 0.0, 60.0));
    ASSERT_EQ(height.GetResultCount(), 1);
    EXPECT_EQ(height.GetResultLabel(0), "高度差：50.00米\n空间距离：50.00米");
}

} // namespace
