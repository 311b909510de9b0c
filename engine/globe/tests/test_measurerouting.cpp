// The window feeds the measuring actions' clicks, double clicks and moves to the scene's tools,
// and an action change or Esc drops an unfinished measurement.
#include <gtest/gtest.h>

#include "ekcamerastate.h"
#include "ekruler.h"
#include "headlesswindow.h"
#include "mousedriver.h"

using namespace EKC;

namespace {

// Fixture with the camera over one spot, so that the pixels A, B and C fall on the ground. m_mouse
// is built from references into m_window and must stay declared after it.
class MeasureRoutingTest : public ::testing::Test
{
protected:
    void SetUp() override { m_window.LookAt(116.3, 39.9, 20000.0); }

    // Null when the action has no tool and also when its tool is not a ruler, so tests assert on
    // it before use.
    EKRuler* Ruler(EKEAction action) const { return dynamic_cast<EKRuler*>(m_window.Scene()->GetMeasureTool(action)); }

    HeadlessWindow m_window;
    MouseDriver m_mouse{*m_window.window, *m_window.Scene()};
    const EKPoint2i A{300, 250}, B{500, 260}, C{420, 400};
};

TEST_F(MeasureRoutingTest, ClicksAndDoubleClicksReachTheRuler)
{
    struct Case
    {
        EKEAction action;
        bool doubleClickEnds; // else the second click ends
    };
    for (const Case& c : {Case{EKEA_MEASURE_DISTANCE, true}, Case{EKEA_MEASURE_HEIGHT, false}}) {
        SCOPED_TRACE(c.action);
        m_window.window->SetAction(c.action);
        EKRuler* ruler = Ruler(c.action);
        ASSERT_NE(ruler, nullptr);
        m_mouse.Click(A);
        EXPECT_EQ(ruler->GetPointCount(), 1);
        // A move only shifts the loose end of the measurement; the point count stays at 1 until
        // the next click.
        m_window.window->OnMouseMove(0, C);
        EXPECT_EQ(ruler->GetPointCount(), 1);
        if (c.doubleClickEnds) {
            m_mouse.Click(B);
            EXPECT_TRUE(ruler->IsMeasuring());
            m_mouse.DoubleClick(C);
        } else {
            m_mouse.Click(B);
        }
        EXPECT_FALSE(ruler->IsMeasuring());
        EXPECT_EQ(ruler->GetResultCount(), 1);
    }
}

TEST_F(MeasureRoutingTest, ActionChangeEscapeAndDragsLeaveNoUnfinishedPoints)
{
    EKRuler* ruler = Ruler(EKEA_MEASURE_DISTANCE);
    ASSERT_NE(ruler, nullptr);
    for (bool escape : {true, false}) {
        // Both rounds use one ruler, so the second also shows that points dropped by Esc do not
        // come back.
        SCOPED_TRACE(escape);
        m_window.window->SetAction(EKEA_MEASURE_DISTANCE);
        m_mouse.Click(A);
        m_mouse.Click(B);
        ASSERT_TRUE(ruler->IsMeasuring());
        if (escape)
            m_mouse.Key(27);
        else
            m_window.window->SetAction(EKEA_NONE);
        EXPECT_FALSE(ruler->IsMeasuring());
        EXPECT_EQ(ruler->GetResultCount(), 0);
    }
    // A drag pans and adds no point.
    m_window.window->SetAction(EKEA_MEASURE_DISTANCE);
    EKCameraState before, after;
    m_window.Camera()->GetCameraState(before);
    // A and C lie 120 pixels apart across and 150 down, so the pan must change the longitude.
    m_mouse.Drag(A, C);
    m_window.Camera()->GetCameraState(after);
    EXPECT_NE(before.m_dLongitude, after.m_dLongitude);
    EXPECT_EQ(ruler->GetPointCount(), 0);
}

} // namespace
