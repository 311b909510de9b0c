// The View tab: the three camera presets over raised ground, the vertical-view lock and the
// paused rendering while the exaggeration dialog runs.
#include "widget/kvrribbonbutton.h"
#include "ribbonbuttonlookup.h"
#include "widget/kvrviewcontroltabwidget.h"

#include "dialog/kvrterrainstretchdialog.h"
#include "ekcamerastate.h"
#include "ekggrid.h"
#include "ekglobe3dscene.h"
#include "ekspherecamera.h"
#include "enginefixture.h"

#include <QApplication>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace KVR;

namespace {

// Joins a tab to the engine of the scene fixture and collects the operation codes the tab reports.
// A test clicks a button, then compares the camera or engine state and the collected codes.
class ViewTab : public EngineTest::SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        tab.SetEngine(&engine);
        QObject::connect(&tab, &KVRRibbonTabWidget::SignalRecordUserOperation,
                         [this](const QString& operation) { records << operation; });
    }

    KVRRibbonButton* Button(const QString& text) const { return FindRibbonButton(&tab, text); }

    // The assertion leaves only this helper, so after a missing button the calling test still runs
    // its own checks.
    void Click(const char* text)
    {
        KVRRibbonButton* button = Button(QString::fromUtf8(text));
        ASSERT_NE(button, nullptr) << text;
        QTest::mouseClick(button, Qt::LeftButton);
    }

    EKC::EKCameraState CameraState() const
    {
        EKC::EKCameraState state;
        scene->GetSphereCamera()->GetCameraState(state);
        return state;
    }

    // The owner is declared before the tab, so the tab is destroyed first and detaches itself. In
    // the other order the owner would try to delete a child that is a plain member.
    QWidget owner;
    KVRViewControlTabWidget tab{&owner};
    QStringList records;
};

} // namespace

TEST_F(ViewTab, PresetsChangeOnlyTheirFieldsAndPlaceTheTargetByAltitudeMode)
{
    // Flat ground at 500 m makes a target placed on the ground differ from one left at altitude 0.
    scene->GetRenderArgs()->GetGGrid()->SetHeightProvider([](double, double) { return 500.0; });
    struct Case
    {
        const char* button;
        const char* record;
        double longitude, latitude, altitude, distance, tilt, heading;
    };
    // The camera before each click: over (10, 20) at 5000 m, tilted 30, heading 45.
    const Case cases[] = {
        {"全球视图", "0139", 116.3, 39.9, 0.0, 20598959.0, 0.0, 0.0},
        {"正北方向", "0140", 10.0, 20.0, 500.0, 5000.0, 30.0, 0.0},
        {"垂直视角", "0141", 10.0, 20.0, 500.0, 5000.0, 0.0, 45.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // The camera is put back before each click, so a field that a preset should leave alone is
        // compared with a known start value. For the second button only the heading goes from 45
        // to 0, while distance 5000 and tilt 30 stay.
        EKC::EKCameraState start;
        start.m_dLongitude = 10.0;
        start.m_dLatitude = 20.0;
        start.m_dAltitude = 0.0;
        // In this mode a start altitude of 0 over the 500 m ground is expected back as 500 from
        // the second and third presets; the first one expects 0.
        start.m_nAltitudeMode = 2;
        start.m_dDistance = 5000.0;
        start.m_dTilt = 30.0;
        start.m_dHeading = 45.0;
        scene->GetSphereCamera()->JumpTo(start, true);
        // Cleared after the jump, so that the list compared below holds just what the click
        // reported.
        records.clear();
        Click(c.button);
        const EKC::EKCameraState state = CameraState();
        EXPECT_NEAR(state.m_dLongitude, c.longitude, 1e-6);
        EXPECT_NEAR(state.m_dLatitude, c.latitude, 1e-6);
        EXPECT_NEAR(state.m_dAltitude, c.altitude, 1e-3);
        EXPECT_NEAR(state.m_dDistance, c.distance, 1e-3);
        EXPECT_NEAR(state.m_dTilt, c.tilt, 1e-6);
        EXPECT_NEAR(state.m_dHeading, c.heading, 1e-6);
        EXPECT_EQ(records, QStringList{c.record});
    }
}

TEST_F(ViewTab, TwoLockClicksLockThenUnlock)
{
    KVRRibbonButton* lock = tab.GetLockVerticalViewButton();
    const QString startSheet = lock->styleSheet();
    struct Step
    {
        const char* record;
        bool locked;
        const char* text;
        const char* icon;
    };
    // The text names what the next click will do, so the locked state shows the unlock wording.
    const Step steps[] = {{"0142", true, "解除视角锁定", "verticalview.png"},
                          {"0143", false, "锁定垂直视角", "lockverticalview.png"}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.record);
        records.clear();
        QTest::mouseClick(lock, Qt::LeftButton);
        EXPECT_EQ(records, QStringList{s.record});
        EXPECT_EQ(engine.lockVerticalView, s.locked);
        EXPECT_EQ(lock->text(), QString::fromUtf8(s.text));
        // A simulated click ends with a release, which normally raises a button again; while the
        // lock is on, the button has to stay down.
        EXPECT_EQ(lock->isDown(), s.locked);
        const QString icon = QStringLiteral(":/Images/kvr_icon/view/") + s.icon;
        // Both %1 markers are filled by the single arg call, as it replaces each occurrence of the
        // lowest-numbered marker.
        EXPECT_EQ(lock->styleSheet(),
                  QStringLiteral("QToolButton{background:url(%1) top center no-repeat;border:0px;padding-top: 26px;"
                                 "margin-top:3px;}QToolButton:hover{background-color:#c4c4c4;}QToolButton:pressed{"
                                 "background:#c4c4c4 url(%1)top center no-repeat;}")
                      .arg(icon));
    }
    // Unlocking does not bring back the sheet the button started with, so the two must not be
    // assumed equal.
    EXPECT_NE(lock->styleSheet(), startSheet);
}

TEST_F(ViewTab, DisablingTheInterfaceLeavesTheLockAlone)
{
    KVRRibbonButton* lock = tab.GetLockVerticalViewButton();
    QTest::mouseClick(lock, Qt::LeftButton);
    ASSERT_TRUE(lock->isDown());
    records.clear();
    // Qt drops the down state of a button that gets disabled. That must not be taken for a click:
    // the engine stays locked and nothing is recorded.
    tab.setEnabled(false);
    tab.setEnabled(true);
    EXPECT_TRUE(engine.lockVerticalView);
    EXPECT_TRUE(records.isEmpty()) << records.join(',').toStdString();
}

TEST_F(ViewTab, RenderingPausesOnlyWhileTheExaggerationDialogRuns)
{
    bool pausedDuringDialog = false;
    bool sawDialog = false;
    // The click below blocks inside the modal dialog, so the probe is queued first and runs in the
    // dialog's own event loop. It also rejects the dialog, which lets the click return.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<KVRTerrainStretchDialog*>(QApplication::activeModalWidget());
        sawDialog = dialog != nullptr;
        pausedDuringDialog = engine.IsRenderPaused();
        if (dialog)
            dialog->reject();
    });
    ASSERT_FALSE(engine.IsRenderPaused());
    Click("地形夸张");
    EXPECT_TRUE(sawDialog);
    EXPECT_TRUE(pausedDuringDialog);
    EXPECT_FALSE(engine.IsRenderPaused());
    EXPECT_EQ(records, QStringList{"0144"});
}

TEST_F(ViewTab, WithoutAnEngineTheButtonsDoNothing)
{
    // The fixture's tab already has an engine, so a second one is built here and SetEngine is not
    // called on it.
    KVRViewControlTabWidget early(&owner);
    QStringList heard;
    QObject::connect(&early, &KVRRibbonTabWidget::SignalRecordUserOperation,
                     [&](const QString& operation) { heard << operation; });
    for (KVRRibbonButton* button : early.findChildren<KVRRibbonButton*>())
        if (button != early.GetFullScreenButton() && button != early.GetSidebarButton())
            QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(heard.isEmpty()) << heard.join(',').toStdString();
    // The label still offers locking, so the lock click did not change the button's state either.
    EXPECT_EQ(early.GetLockVerticalViewButton()->text(), QStringLiteral("锁定垂直视角"));
}
