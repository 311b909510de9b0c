// The POI capture's area dialog on the real main window: it borrows the window's draw handlers
// while it is open, hands a picked area to the capture dialog, whose usage records then reach
// the window's record chain although the area dialog is gone.
#include "dialog/kvrcaptureapoidialog.h"
#include "dialog/kvrcaptureareasettingdialog.h"
#include "engine/kvrengine.h"
#include "widget/kvrdatadownloadtabwidget.h"
#include "widget/kvrribboncontrolwidget.h"
#include "widget/kvrselectpolygonwidget.h"

#include "mainwindowfixture.h"

#include "ekeaction.h"
#include "ekgeopolygon3d.h"
#include "ekglobe3dscene.h"
#include "ekglobe3dwindow.h"
#include "ekinteractionhandler.h"
#include "ekinteractionoverlay.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

using namespace KVR;

namespace {

// Drives the area dialog through its polygon widget's result signal and reads the effects from the
// window's connections, the scene's overlay and the requests that arrive at the test server.
class PoiCaptureWiringTest : public MainWindowFixture
{
protected:
    // Opens the dialog through the download tab's slot and finds it among the window's children;
    // the result is null if none was created.
    KVRCaptureAreaSettingDialog* OpenAreaDialog()
    {
        m_window->GetRibbonControlWidget()->m_pDataDownloadTabWidget->SlotShowCaptureAreaDialog();
        return m_window->findChild<KVRCaptureAreaSettingDialog*>();
    }
    // Asks whether the window's polygon handler is connected by removing it. A true answer uses
    // the connection up, so a test can get it only once, and both tests ask after the area dialog
    // has given the handler back.
    bool DisconnectPolygonHandler() const
    {
        return QObject::disconnect(m_window->GetRenderWidget(), &KVRRenderWidget::SignalTrackPolygonAdded,
                                   m_window.get(), &KVRMainWindow::SlotTrackPolygonAdded);
    }
    EKC::EKInteractionOverlay& Overlay() const
    {
        return m_window->GetEngine()->scene->GetInteraction()->GetOverlay();
    }
    // A drawn range as the scene keeps it: the overlay's track polygon.
    EKC::EKGeoPolygon3D* DrawnRange() const
    {
        // A right triangle with legs of 0.1, whose first corner is repeated to close the ring,
        // hence four points for three corners.
        const EKC::EKPoint3d corners[] = {{116.0, 39.0, 0.0}, {116.1, 39.0, 0.0}, {116.1, 39.1, 0.0}, {116.0, 39.0, 0.0}};
        auto* polygon = new EKC::EKGeoPolygon3D;
        polygon->Make(corners, 4);
        Overlay().Set(EKC::EKInteractionOverlay::TRACK_POLYGON, polygon);
        return polygon;
    }
    // Collects the first argument of each recorded emission. Comparing the list with a single true
    // checks the value and also that the signal came exactly once.
    static QList<bool> States(const QSignalSpy& spy)
    {
        QList<bool> states;
        for (const QList<QVariant>& args : spy)
            states << args.at(0).toBool();
        return states;
    }
};

} // namespace

TEST_F(PoiCaptureWiringTest, TheAreaDialogHoldsTheDrawHandlersAndClosingItClearsTheRange)
{
    ASSERT_NO_FATAL_FAILURE(BuildAndWaitForEngine());
    QPointer<KVRCaptureAreaSettingDialog> dialog = OpenAreaDialog();
    ASSERT_FALSE(dialog.isNull());
    EXPECT_EQ(QStringLiteral("抓取区设置"), dialog->windowTitle());
    EXPECT_EQ(QSize(325, 120), dialog->size());
    EXPECT_EQ(m_window->pos() + QPoint(100, 300), dialog->pos());
    EXPECT_FALSE(dialog->isModal());
    EXPECT_EQ(QStringLiteral("请在地图区域绘制或者选择一个用于抓取的范围面"), dialog->GetSelectPolygonWidget()->GetPromptText());
    EXPECT_EQ(m_window->GetRenderWidget(), dialog->GetSelectPolygonWidget()->GetRenderWidget());
    // While the dialog is open the handler is already off, so this finds nothing and changes
    // nothing.
    EXPECT_FALSE(DisconnectPolygonHandler());

    QSignalSpy gui(dialog.data(), &KVRBaseDialog::SignalSetGUIEnabled);
    // A result without a polygon must leave the dialog open and start no capture.
    emit dialog->GetSelectPolygonWidget()->SignalPolygonResult(nullptr, PolygonDrawn);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(nullptr, m_window->findChild<KVRCaptureaPOIDialog*>());

    DrawnRange();
    // Set to a value other than zero, so that the reset on closing can be seen.
    m_window->GetEngine()->pendingDrawKind = 3;
    dialog->close();
    EXPECT_EQ(nullptr, Overlay().Get(EKC::EKInteractionOverlay::TRACK_POLYGON));
    EXPECT_EQ(0, m_window->GetEngine()->pendingDrawKind);
    EXPECT_EQ(QList<bool>{true}, States(gui));
    EXPECT_TRUE(DisconnectPolygonHandler());
}

// Follows the other way out of the area dialog: with a polygon it closes itself, but must keep the
// range that a plain close would clear.
TEST_F(PoiCaptureWiringTest, APickedAreaOpensTheCaptureWhoseRecordsReachTheWindow)
{
    FillStartupRecord();
    ASSERT_NO_FATAL_FAILURE(BuildAndWaitForEngine());
    QPointer<KVRCaptureAreaSettingDialog> dialog = OpenAreaDialog();
    ASSERT_FALSE(dialog.isNull());
    // Set on the area dialog only; the later check on the capture dialog shows that the address is
    // handed on.
    dialog->SetHelpUrl("http://help.example.com/poi");
    QSignalSpy gui(dialog.data(), &KVRBaseDialog::SignalSetGUIEnabled);
    EKC::EKGlobe3DWindow* window = m_window->GetEngine()->window;
    // Puts the window into a drawing action first, so that the change to EKEA_NONE is an effect of
    // the result signal.
    window->SetAction(EKC::EKEA_TRACK_POLYGON);
    EKC::EKGeoPolygon3D* range = DrawnRange();

    emit dialog->GetSelectPolygonWidget()->SignalPolygonResult(range, PolygonDrawn);
    // Really destroys the area dialog before the capture is examined, so whatever the capture
    // still does cannot depend on it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
    EXPECT_EQ(QList<bool>{true}, States(gui));
    EXPECT_TRUE(DisconnectPolygonHandler());
    EXPECT_EQ(EKC::EKEA_NONE, window->GetAction());
    QPointer<KVRCaptureaPOIDialog> capture = m_window->findChild<KVRCaptureaPOIDialog*>();
    ASSERT_FALSE(capture.isNull());
    EXPECT_EQ(QStringLiteral("高德POI抓取"), capture->windowTitle());
    EXPECT_TRUE(capture->isVisible());
    EXPECT_EQ(QStringLiteral("http://help.example.com/poi"), capture->GetHelpUrl());
    // The capture works on the drawn range, which the area dialog left in place.
    EXPECT_EQ(range, Overlay().Get(EKC::EKInteractionOverlay::TRACK_POLYGON));
    // The expected 0.01 is 0.1 times 0.1, the box around the range, in the units of the
    // coordinates; the triangle itself covers half of that, 0.005.
    EXPECT_NEAR(0.01, capture->GetCaptureArea(), 1e-12);

    // Drops the requests from start-up and opening, so that only those sent from the close onwards
    // are counted.
    m_server.ClearRequests();
    capture->close();
    EXPECT_EQ(nullptr, Overlay().Get(EKC::EKInteractionOverlay::TRACK_POLYGON));
    const QByteArray operationLog = QByteArray(kLogPath) + "saveOperationLog";
    // Reads the server's list afresh at each call, which lets it serve as the wait condition. A
    // body that is not a JSON object parses to an empty one, has no menuCode and is passed over.
    const auto captureRecords = [&] {
        QList<QJsonObject> found;
        for (const TestSupport::HttpRequest& request : m_server.Requests()) {
            const QJsonObject record = QJsonDocument::fromJson(Record(request)).object();
            if (request.path == operationLog && record.value("menuCode") == "0082")
                found << record;
        }
        return found;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return !captureRecords().isEmpty(); }, 5000));
    // The first record ends the wait above. This extra time gives a duplicate the chance to
    // arrive, so that the count of one means something.
    QTest::qWait(100);
    const QList<QJsonObject> records = captureRecords();
    ASSERT_EQ(1, records.size());
    EXPECT_EQ(QStringLiteral("03"), records[0].value("status").toString());
    EXPECT_EQ(QStringLiteral("u1"), records[0].value("userId").toString());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(capture.isNull());
}
