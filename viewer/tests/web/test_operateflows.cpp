// Analysis operations on the real main window, from the ribbon or the tile sheets to the dialog
// that does the work.
#include "control/kvroperatefunction.h"
#include "dialog/kvroperateinformationdialog.h"
#include "dialog/kvrprofileanalysisdialog.h"
#include "dialog/kvrsrtm3configdialog.h"
#include "ekfeature.h"
#include "ekfeaturearray.h"
#include "ekfeaturelayer.h"
#include "ekgeopolyline3d.h"
#include "ekglobe3dscene.h"
#include "ekglobe3dwindow.h"
#include "eklayer.h"
#include "engine/kvrengine.h"
#include "widget/kvranalysistabwidget.h"
#include "widget/kvrribboncontrolwidget.h"

#include "mainwindowfixture.h"
#include "ribbonbuttonlookup.h"

#include <QPointer>

using namespace KVR;

namespace {

// Starts each test with a running window and engine. The tests then call the slots that the render
// widget's signals would reach, so no real drawing on the globe is needed, and follow the
// operation panel until it is deleted.
class OperateFlows : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // The base set-up has to come first. If the build fails, the fatal failure in SetUp makes
        // googletest skip the test body, so the tests can use the window and engine without
        // checking them.
        ASSERT_NO_FATAL_FAILURE(BuildAndWaitForEngine());
    }

    KVREngine& Engine() { return *m_window->GetEngine(); }
    // Looks the panel up by object name, whose spelling must match the dialog's exactly. The
    // QPointer turns null when the panel is deleted, which is how the tests observe its end.
    QPointer<KVROperateInformationDialog> Panel() const
    {
        return m_window->findChild<KVROperateInformationDialog*>("OperateInfomationDialog");
    }
    // Delivers pending deleteLater() requests at once; otherwise they would wait for control to
    // return to an event loop.
    static void RunDeferredDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

} // namespace

TEST_F(OperateFlows, ProfileFromTheRibbonToTheProfileDialog)
{
    KVRRibbonButton* button =
        FindRibbonButton(m_window->GetRibbonControlWidget()->m_pAnalysisTabWidget, QString::fromUtf8("剖面分析"));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);

    QPointer<KVROperateInformationDialog> panel = Panel();
    ASSERT_FALSE(panel.isNull());
    EXPECT_EQ(panel->GetOperateType(), OperateProfile);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(Engine().window->GetAction(), EKC::EKEA_TRACK_POLYLINE);
    EXPECT_EQ(Engine().pendingDrawKind, 10);
    EXPECT_EQ(Engine().toolMode, 2);

    // The render widget reports the tracked line, then the double click that ends it.
    const EKC::EKPoint3d points[] = {{116.0, 39.0, 0.0}, {116.5, 39.5, 0.0}};
    EKC::EKGeoPolyline3D line;
    line.Make(points, 2);
    m_window->SlotTrackPolylineAdded(&line);
    m_window->SlotDrawPolygonObject(EKC::EKPoint2i(100, 100));

    KVRProfileAnalysisDialog* profile = m_window->findChild<KVRProfileAnalysisDialog*>();
    ASSERT_NE(profile, nullptr);
    EXPECT_TRUE(profile->isVisible());
    EXPECT_EQ(profile->size(), QSize(1000, 580));
    // The dialog works on the very object that was tracked and not on a copy, so the line has to
    // outlive its use there.
    EXPECT_EQ(profile->GetPolyline(), &line);
    EXPECT_EQ(profile->GetEngine(), &Engine());
    EXPECT_EQ(Engine().window->GetAction(), EKC::EKEA_NONE);
    ASSERT_FALSE(panel.isNull());
    EXPECT_FALSE(panel->isVisible());
    QTest::qWait(0);
    RunDeferredDeletes();
    EXPECT_TRUE(panel.isNull());
    profile->close();
    // The window was given the address of a local line. Reporting null last means that the line is
    // no longer the latest one it was told about when the local goes out of scope.
    m_window->SlotTrackPolylineAdded(nullptr);
}

TEST_F(OperateFlows, ASheetOfTheSrtmPanelOpensItsDownload)
{
    m_window->SlotShowOperateDialog(OperateSRTM3Download);
    QPointer<KVROperateInformationDialog> panel = Panel();
    ASSERT_FALSE(panel.isNull());
    EKC::EKLayer* layer = panel->GetSheetLayer();
    ASSERT_NE(layer, nullptr);
    ASSERT_TRUE(QString::fromLocal8Bit(layer->GetName().Cstr()).endsWith("SRTM3Global2.kml"));
    EKC::EKFeatureArray features;
    layer->GetAllFeature(features, true);
    // The product, 1800, is the number of sheets the layer must hold.
    EXPECT_EQ(features.GetSize(), 60 * 30);
    EKC::EKFeature* sheet = nullptr;
    // Stops at the first match, because the condition also tests sheet.
    for (int i = 0; i < features.GetSize() && !sheet; ++i) {
        if (features[i]->GetName() == "J50")
            sheet = features[i];
    }
    ASSERT_NE(sheet, nullptr);

    m_window->SlotFeatureMouseClick(sheet, EKC::EKPoint2i(10, 10), EKC::EKVec3d());

    QPointer<KVRSRTM3ConfigDialog> dialog = m_window->findChild<KVRSRTM3ConfigDialog*>();
    ASSERT_FALSE(dialog.isNull());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->GetTileName(), "J50");
    EXPECT_EQ(dialog->GetTileDescription(), "J50.zip");
    ASSERT_FALSE(panel.isNull());
    EXPECT_FALSE(panel->isVisible());
    // Hiding and deletion are separate steps: the panel still exists, hidden, until the deferred
    // delete is delivered here.
    RunDeferredDeletes();
    EXPECT_TRUE(panel.isNull());
    dialog->close();
}
