// The globe scene's rulers and analyses: which action uses which, clearing, and drawing them.
#include <gtest/gtest.h>

#include "ek3danalysis.h"
#include "ekggrid.h"
#include "eklineofsightanalysis.h"
#include "ekrenderargs.h"
#include "ekviewenvelopeanalysis.h"
#include "headlesswindow.h"
#include "mousedriver.h"

using namespace EKC;

namespace {

TEST(MeasureTools, EachMeasuringActionHasItsTool)
{
    HeadlessWindow headless;
    EKGlobe3DScene* scene = headless.Scene();
    ASSERT_NE(scene->Get3DAnalysis(), nullptr);
    // Every tool exists from the start, so a null from GetMeasureTool below means "no tool".
    for (EKMeasureTool* tool : std::initializer_list<EKMeasureTool*>{
             scene->GetRulerDistance(), scene->GetRulerArea(), scene->GetRulerHeight(), scene->GetViewshedAnalysis(),
             scene->GetViewEnvelopeAnalysis(), scene->GetLineOfSightAnalysis()})
        ASSERT_NE(tool, nullptr);
    struct Case
    {
        EKEAction action;
        EKMeasureTool* tool;
    };
    // Comparing pointers catches two actions that share a tool by mistake, which a test for
    // non-null would miss. The last two rows are actions without a measuring tool and must give
    // null.
    const Case cases[] = {
        {EKEA_MEASURE_DISTANCE, scene->GetRulerDistance()}, {EKEA_MEASURE_AREA, scene->GetRulerArea()},
        {EKEA_MEASURE_HEIGHT, scene->GetRulerHeight()},     {EKEA_VIEWSHED, scene->GetViewshedAnalysis()},
        {EKEA_VIEW_ENVELOPE, scene->GetViewEnvelopeAnalysis()},
        {EKEA_LINE_OF_SIGHT, scene->GetLineOfSightAnalysis()},
        {EKEA_INSERT_NODE, nullptr},
        {EKEAction(0), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.action));
        EXPECT_EQ(scene->GetMeasureTool(c.action), c.tool);
    }
}

TEST(MeasureTools, ClearAnalysisLeavesRulersAndCentreHeights)
{
    HeadlessWindow headless;
    EKGlobe3DScene* scene = headless.Scene();
    // A flat ground at height 0 takes terrain out of the sums: the observer's height is then
    // exactly the centre height, 0 + 7 = 7.
    scene->GetRenderArgs()->GetGGrid()->SetHeightProvider([](double, double) { return 0.0; });
    // Calls the tool directly, without the window or an action, so the screen and ground points
    // are free to choose. The ground points are 0.01 degrees of longitude apart, roughly 850 m at
    // this latitude.
    auto twoClicks = [](EKMeasureTool* tool) {
        tool->OnClick(EKPoint2i(10, 10), EKPoint3d(116.0, 40.0, 0.0));
        tool->OnClick(EKPoint2i(90, 10), EKPoint3d(116.01, 40.0, 0.0));
    };
    scene->GetRulerHeight()->SetSpaceMeasure(true);
    // The two centre heights differ from each other, so a mix-up between the tools would show.
    // They are set before the clicks because the observer's height is fixed from them when the
    // result is made.
    scene->GetViewshedAnalysis()->SetCenterHeight(7.0);
    scene->GetViewEnvelopeAnalysis()->SetCenterHeight(9.0);
    for (EKEAction action : {EKEA_MEASURE_HEIGHT, EKEA_VIEWSHED, EKEA_VIEW_ENVELOPE, EKEA_LINE_OF_SIGHT})
        twoClicks(scene->GetMeasureTool(action));
    ASSERT_EQ(scene->GetRulerHeight()->GetResultCount(), 1);
    ASSERT_TRUE(scene->GetViewshedAnalysis()->HasResult());
    EXPECT_NEAR(scene->GetViewshedAnalysis()->GetObserver().z, 7.0, 1e-9);
    ASSERT_TRUE(scene->GetViewEnvelopeAnalysis()->HasResult());
    ASSERT_TRUE(scene->GetLineOfSightAnalysis()->HasResult());

    // Drops the results of the three analyses only. The centre heights are settings and stay, and
    // the ruler keeps both its result and its space mode.
    scene->ClearAnalysis();
    EXPECT_FALSE(scene->GetViewshedAnalysis()->HasResult());
    EXPECT_FALSE(scene->GetViewEnvelopeAnalysis()->HasResult());
    EXPECT_FALSE(scene->GetLineOfSightAnalysis()->HasResult());
    EXPECT_EQ(scene->GetViewshedAnalysis()->GetCenterHeight(), 7.0);
    EXPECT_EQ(scene->GetViewEnvelopeAnalysis()->GetCenterHeight(), 9.0);
    EXPECT_EQ(scene->GetRulerHeight()->GetResultCount(), 1);
    EXPECT_TRUE(scene->GetRulerHeight()->IsSpaceMeasure());
}

TEST(MeasureTools, ResultsAndRubberBandsAreDrawnOnTheFakeDevice)
{
    HeadlessWindow headless;
    headless.LookAt(116.0, 40.0, 5000.0);
    EKGlobe3DScene* scene = headless.Scene();
    const EKPoint3d a(116.0, 40.0, 0.0), b(116.01, 40.0, 0.0), c(116.01, 40.01, 0.0);
    scene->GetRulerArea()->OnClick(EKPoint2i(10, 10), a);
    scene->GetRulerArea()->OnClick(EKPoint2i(50, 10), b);
    scene->GetRulerArea()->OnClick(EKPoint2i(50, 50), c);
    // The double click repeats the position of the third click, as a real one would, and closes
    // the area into one result.
    scene->GetRulerArea()->OnDoubleClick(EKPoint2i(50, 50), c);
    scene->GetRulerDistance()->OnClick(EKPoint2i(10, 10), a);
    // Left unfinished on purpose: one point and a move give the frames below a rubber band to draw
    // next to the finished results.
    scene->GetRulerDistance()->OnMove(EKPoint2i(40, 10), b);
    for (EKEAction action : {EKEA_VIEWSHED, EKEA_VIEW_ENVELOPE, EKEA_LINE_OF_SIGHT}) {
        scene->GetMeasureTool(action)->OnClick(EKPoint2i(10, 10), a);
        scene->GetMeasureTool(action)->OnClick(EKPoint2i(50, 10), b);
    }
    for (int frame = 0; frame < 2; ++frame) {
        // Without this the second pass would find a clean scene and draw nothing.
        scene->Refresh();
        headless.window->Render();
    }
    EXPECT_EQ(scene->GetRulerArea()->GetResultCount(), 1);
    EXPECT_TRUE(scene->GetRulerDistance()->IsMeasuring());
    // Each kind of leftover has its own way out: Clear for finished results, Cancel for a running
    // measurement, ClearAnalysis for the analyses. The Render at the end runs with all of them
    // gone.
    scene->GetRulerArea()->Clear();
    scene->GetRulerDistance()->Cancel();
    scene->ClearAnalysis();
    headless.window->Render();
}

// The window's mouse, as the render widget sends it, reaching the tools of the measuring actions.
class MeasureActionsTest : public ::testing::Test
{
protected:
    void SetUp() override { m_window.LookAt(116.3, 39.9, 20000.0); }

    EKGlobe3DScene* Scene() const { return m_window.Scene(); }

    HeadlessWindow m_window;
    // Holds references into m_window, so it has to be declared after it.
    MouseDriver m_mouse{*m_window.window, *m_window.Scene()};
    const EKPoint2i A{300, 250}, B{500, 260}, C{420, 400};
};

TEST_F(MeasureActionsTest, DistanceEndsOnTheDoubleClickHeightOnTheSecondClick)
{
    struct Case
    {
        const char* name;
        EKEAction action;
        int mode;
        EKRuler* ruler;
        // Results after A, after B, after a double click at C.
        int afterA, afterB, afterC;
        int points;
    };
    // The triangle row ends on B: its result count is 1 after B, and the double click at C only
    // starts the next measurement, leaving the count at 1 with one point. The ground distance row
    // runs on until C, which makes its single result there and keeps all three points.
    const Case cases[] = {
        {"ground distance", EKEA_MEASURE_DISTANCE, 0, Scene()->GetRulerDistance(), 0, 0, 1, 3},
        {"triangle", EKEA_MEASURE_DISTANCE, 3, Scene()->GetRulerDistance(), 0, 1, 1, 1},
        {"area", EKEA_MEASURE_AREA, 0, Scene()->GetRulerArea(), 0, 0, 1, 3},
        {"height", EKEA_MEASURE_HEIGHT, 0, Scene()->GetRulerHeight(), 0, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first two rows share a ruler. Without this the triangle row would begin with the
        // result of the row before and fail its expected 0 after A.
        c.ruler->Clear();
        c.ruler->SetMeasureMode(c.mode);
        m_window.window->SetAction(c.action);
        m_mouse.Click(A);
        EXPECT_EQ(c.ruler->GetResultCount(), c.afterA);
        m_mouse.Click(B);
        EXPECT_EQ(c.ruler->GetResultCount(), c.afterB);
        m_mouse.DoubleClick(C);
        EXPECT_EQ(c.ruler->GetResultCount(), c.afterC);
        // The last measurement holds the clicked ground points (a new one began at C when the
        // ruler ended on B).
        EXPECT_EQ(c.ruler->GetPointCount(), c.points);
    }
    // The distance ruler measured the picked points: A to B to C along the ground.
    const EKPoint3d a = m_mouse.GroundAt(A), b = m_mouse.GroundAt(B), c = m_mouse.GroundAt(C);
    EKRulerDistance* distance = Scene()->GetRulerDistance();
    distance->Clear();
    distance->SetMeasureMode(2);
    m_window.window->SetAction(EKEA_MEASURE_DISTANCE);
    m_mouse.Click(A);
    m_mouse.Click(B);
    m_mouse.DoubleClick(C);
    ASSERT_EQ(distance->GetResultCount(), 1);
    // The ruler's own Compute on the three ground points gives the expected value; what is tested
    // is that the clicks delivered those points in that order.
    EXPECT_NEAR(distance->GetResultValue(0), distance->Compute({a, b, c}), 1.0);
}

TEST_F(MeasureActionsTest, ActionChangeDropsTheUnfinishedMeasurement)
{
    EKRulerDistance* ruler = Scene()->GetRulerDistance();
    ruler->SetMeasureMode(0);
    m_window.window->SetAction(EKEA_MEASURE_DISTANCE);
    m_mouse.Click(A);
    m_mouse.Click(B);
    EXPECT_TRUE(ruler->IsMeasuring());
    // Leaving the action cancels the two points without turning them into a result.
    m_window.window->SetAction(EKEA_NONE);
    EXPECT_FALSE(ruler->IsMeasuring());
    EXPECT_EQ(ruler->GetResultCount(), 0);
}

TEST_F(MeasureActionsTest, AnalysesTakeTheirTwoClicks)
{
    // The results are checked only after the loop, so a finished analysis must also survive the
    // switch to the next action, unlike an unfinished measurement.
    for (EKEAction action : {EKEA_VIEWSHED, EKEA_VIEW_ENVELOPE, EKEA_LINE_OF_SIGHT}) {
        SCOPED_TRACE(int(action));
        m_window.window->SetAction(action);
        m_mouse.Click(A);
        m_mouse.Click(B);
    }
    EXPECT_TRUE(Scene()->GetViewshedAnalysis()->HasResult());
    EXPECT_TRUE(Scene()->GetViewEnvelopeAnalysis()->HasResult());
    ASSERT_TRUE(Scene()->GetLineOfSightAnalysis()->HasResult());
    const EKPoint3d a = m_mouse.GroundAt(A);
    EXPECT_NEAR(Scene()->GetLineOfSightAnalysis()->GetFrom().x, a.x, 1e-9);
    // No centre height is set in this test, so the observer stands at the starting height of 3.0
    // above the clicked ground point.
    EXPECT_NEAR(Scene()->GetViewshedAnalysis()->GetObserver().z, a.z + 3.0, 1e-6);
}

} // namespace
