// The globe scene's rulers and analyses: which action uses which, clearing, and drawing them.
#include <gtest/gtest.h>

#include "ek3danalysis.h"
#include "ekggrid.h"
#include "eklineofsightanalysis.h"
#include "ekrenderargs.h"
#include "ekviewenvelopeanalysis.h"
#include "headlesswindow.h"

using namespace EKC;

namespace {

TEST(MeasureTools, EachMeasuringActionHasItsTool)
{
    HeadlessWindow headless;
    EKGlobe3DScene* scene = headless.Scene();
    ASSERT_NE(scene->Get3DAnalysis(), nullptr);
    struct Case
    {
        EKEAction action;
        EKMeasureTool* tool;
    };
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
        if (c.tool)
            EXPECT_NE(c.tool, nullptr);
    }
}

TEST(MeasureTools, ClearAnalysisLeavesRulersAndCentreHeights)
{
    HeadlessWindow headless;
    EKGlobe3DScene* scene = headless.Scene();
    scene->GetRenderArgs()->GetGGrid()->SetHeightProvider([](double, double) { return 0.0; });
    auto twoClicks = [](EKMeasureTool* tool) {
        tool->OnClick(EKPoint2i(10, 10), EKPoint3d(116.0, 40.0, 0.0));
        tool->OnClick(EKPoint2i(90, 10), EKPoint3d(116.01, 40.0, 0.0));
    };
    scene->GetRulerHeight()->SetSpaceMeasure(true);
    scene->GetViewshedAnalysis()->SetCenterHeight(7.0);
    scene->GetViewEnvelopeAnalysis()->SetCenterHeight(9.0);
    for (EKEAction action : {EKEA_MEASURE_HEIGHT, EKEA_VIEWSHED, EKEA_VIEW_ENVELOPE, EKEA_LINE_OF_SIGHT})
        twoClicks(scene->GetMeasureTool(action));
    ASSERT_EQ(scene->GetRulerHeight()->GetResultCount(), 1);
    ASSERT_TRUE(scene->GetViewshedAnalysis()->HasResult());
    EXPECT_NEAR(scene->GetViewshedAnalysis()->GetObserver().z, 7.0, 1e-9);
    ASSERT_TRUE(scene->GetViewEnvelopeAnalysis()->HasResult());
    ASSERT_TRUE(scene->GetLineOfSightAnalysis()->HasResult());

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
    scene->GetRulerArea()->OnDoubleClick(EKPoint2i(50, 50), c);
    scene->GetRulerDistance()->OnClick(EKPoint2i(10, 10), a);
    scene->GetRulerDistance()->OnMove(EKPoint2i(40, 10), b);
    for (EKEAction action : {EKEA_VIEWSHED, EKEA_VIEW_ENVELOPE, EKEA_LINE_OF_SIGHT}) {
        scene->GetMeasureTool(action)->OnClick(EKPoint2i(10, 10), a);
        scene->GetMeasureTool(action)->OnClick(EKPoint2i(50, 10), b);
    }
    for (int frame = 0; frame < 2; ++frame) {
        scene->Refresh();
        headless.window->Render();
    }
    EXPECT_EQ(scene->GetRulerArea()->GetResultCount(), 1);
    EXPECT_TRUE(scene->GetRulerDistance()->IsMeasuring());
    scene->GetRulerArea()->Clear();
    scene->GetRulerDistance()->Cancel();
    scene->ClearAnalysis();
    headless.window->Render();
}

} // namespace
