// The download range picker on the real main window: it borrows the window's draw handlers
// while it is open and hands a drawn rectangle on to the task settings.
#include "dialog/kvrdownloadareasettingdialog.h"
#include "dialog/kvrdownloadtasksettingdialog.h"
#include "ekgeopolygon3d.h"
#include "widget/kvrdatadownloadtabwidget.h"
#include "widget/kvrribboncontrolwidget.h"
#include "window/kvrglobals.h"

#include "mainwindowfixture.h"

#include <QPointer>

using namespace KVR;

namespace {

class DownloadRangeWiringTest : public MainWindowFixture
{
protected:
    // The login flag is a global that outlives the fixture. Resetting it here, which also happens
    // after a failed assertion, keeps later tests from starting logged in.
    void TearDown() override
    {
        g_bLoggedIn = false;
        MainWindowFixture::TearDown();
    }

    // Sets the login flag before going through the download tab, then looks the picker up among
    // the window's children; the result is null if none opened.
    KVRDownloadAreaSettingDialog* OpenRangeDialog()
    {
        g_bLoggedIn = true;
        m_window->GetRibbonControlWidget()->m_pDataDownloadTabWidget->ShowDownloadAreaDialog();
        return m_window->findChild<KVRDownloadAreaSettingDialog*>();
    }

    // Returns true only if the connection existed, and then it is gone: asking is not free of
    // effect.
    bool DisconnectRectHandler() const
    {
        return QObject::disconnect(m_window->GetRenderWidget(), &KVRRenderWidget::SignalTrackRectAdded, m_window.get(),
                                   &KVRMainWindow::SlotTrackRectAdded);
    }
};

} // namespace

TEST_F(DownloadRangeWiringTest, TheRangeDialogHoldsTheRectangleHandlerOnlyWhileItIsOpen)
{
    ASSERT_NO_FATAL_FAILURE(BuildAndWaitForEngine());
    QPointer<KVRDownloadAreaSettingDialog> dialog = OpenRangeDialog();
    ASSERT_FALSE(dialog.isNull());
    // A disconnect that finds nothing changes nothing, so this check does not disturb the handover
    // on close.
    EXPECT_FALSE(DisconnectRectHandler());
    dialog->close();
    EXPECT_TRUE(DisconnectRectHandler());
}

TEST_F(DownloadRangeWiringTest, ADrawnRectangleOpensTheTaskSettingsOnTheWindowWhichGetTheirSignals)
{
    ASSERT_NO_FATAL_FAILURE(BuildAndWaitForEngine());
    // Created before the picker opens, so the picker's own signal is in the list too.
    QSignalSpy gui(m_window.get(), SIGNAL(SignalGUIEnabled(bool)));
    QPointer<KVRDownloadAreaSettingDialog> dialog = OpenRangeDialog();
    ASSERT_FALSE(dialog.isNull());
    const EKC::EKPoint3d corners[] = {{116.0, 39.0, 0.0}, {116.1, 39.0, 0.0}, {116.1, 39.1, 0.0}, {116.0, 39.1, 0.0},
                                      {116.0, 39.0, 0.0}};
    EKC::EKGeoPolygon3D rect;
    rect.Make(corners, 5);
    emit m_window->GetRenderWidget()->SignalTrackRectAdded(&rect);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
    QPointer<KVRDownloadTaskSettingDialog> settings = m_window->findChild<KVRDownloadTaskSettingDialog*>();
    ASSERT_FALSE(settings.isNull());
    EXPECT_TRUE(settings->isVisible());
    EXPECT_EQ(settings->x(), (m_window->width() - settings->width()) / 2);
    // The window's own handler is back once the range dialog is gone.
    EXPECT_TRUE(DisconnectRectHandler());

    settings->close();
    QList<bool> states;
    for (const QList<QVariant>& args : gui)
        states << args.at(0).toBool();
    // No true stands between the two false entries: the interface stays off while the picker gives
    // way to the settings, and comes back once at the end.
    EXPECT_EQ((QList<bool>{false, false, true}), states);
}
