// A route point picked with a real click on the started 3D view.
#include "widget/kvrenteredlineedit.h"
#include "widget/kvrrouteplanningwidget.h"

#include "ekfeature.h"
#include "ekfeaturearray.h"
#include "ekmemorylayer.h"
#include "mousemove.h"
#include "startedview.h"

#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

using namespace KVR;

namespace {

// Extends the started view with a marker count. The test sends real mouse events to the render
// widget, and reads the result back from the route widget's text and from the engine both widgets
// share.
class RoutePick : public StartedView
{
protected:
    // Tells route markers from other features in the memory layer by the exact name "Point".
    int MarkerCount() const
    {
        EKC::EKFeatureArray features;
        m_engine.scene->GetMemoryLayer()->GetAllFeature(features, true);
        int markers = 0;
        for (int i = 0; i < features.GetSize(); ++i)
            markers += QByteArray(features[i]->GetName().Cstr()) == "Point" ? 1 : 0;
        return markers;
    }
};

} // namespace

TEST_F(RoutePick, AClickAtTheCentreSetsTheStart)
{
    // A fatal assertion inside a helper only leaves that helper; this wrapper ends the test as
    // well.
    ASSERT_NO_FATAL_FAILURE(LookAt(2000.0, 116.4));
    KVRRoutePlanningWidget route;
    route.SetEngine(&m_engine);
    route.SetRenderWidget(m_widget.get());
    QPushButton* startButton = route.findChildren<QPushButton*>("SelectPointBtn").value(0);
    ASSERT_NE(startButton, nullptr);
    const QPoint centre(kWidth / 2, kHeight / 2);

    // Both passes use the same widget and engine, so the second begins with the marker of the
    // first. A count of 1 then means the new pick replaced the old point.
    for (bool hudVisible : {true, false}) {
        SCOPED_TRACE(hudVisible);
        m_engine.SetHudPanelToolBarVisible(hudVisible);
        startButton->click();
        EXPECT_EQ(m_engine.toolMode, 3);
        EXPECT_EQ(m_engine.routePointKind, 0);
        // Hidden while picking in both passes; the check after the click expects the visibility
        // set at the top of the pass to return.
        EXPECT_FALSE(m_engine.hudToolBar->IsVisible());

        SendMouseMove(m_widget.get(), centre, Qt::NoButton);
        QTest::mousePress(m_widget.get(), Qt::LeftButton, Qt::NoModifier, centre);
        QTest::mouseRelease(m_widget.get(), Qt::LeftButton, Qt::NoModifier, centre);

        const QString text = route.findChildren<KVREnteredLineEdit*>().value(0)->text();
        // Longitude comes first and both numbers need exactly ten decimals, as in
        // "116.4000000000,39.9000000000".
        const QRegularExpressionMatch match =
            QRegularExpression("^(-?\\d+\\.\\d{10}),(-?\\d+\\.\\d{10})$").match(text);
        ASSERT_TRUE(match.hasMatch()) << text.toStdString();
        EXPECT_NEAR(match.captured(1).toDouble(), 116.4, 1e-3);
        EXPECT_NEAR(match.captured(2).toDouble(), 39.9, 1e-3);
        EXPECT_EQ(MarkerCount(), 1);
        EXPECT_EQ(m_engine.toolMode, 0);
        EXPECT_EQ(m_engine.hudToolBar->IsVisible(), hudVisible);
        EXPECT_TRUE(startButton->isEnabled());
    }
}
