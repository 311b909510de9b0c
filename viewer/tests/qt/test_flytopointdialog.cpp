// Flying to typed coordinates: the three notations kept in step, range handling, the height,
// the landmark and closing.
#include "scenetreefixture.h"

#include "dialog/kvrflytopointdialog.h"
#include "dialog/kvrflytopointtabs.h"
#include "dialogprobe.h"
#include "widget/kvrenteredlineedit.h"

#include "ekcamerastate.h"
#include "ekdeviceclock.h"
#include "ekfeature.h"
#include "ekgeopoint3d.h"
#include "ekiconpointstyle3d.h"
#include "ekspherecamera.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>

using namespace KVR;

namespace {

// Fake time in milliseconds, shared by both clock functions, so that tests can run a flight
// without waiting.
int64_t g_nowMs = 1000;

int64_t NowMs()
{
    return g_nowMs;
}

uint64_t NowNs()
{
    // Derived from the same variable so the two clocks agree: 1000 ms gives 1,000,000,000 ns.
    return static_cast<uint64_t>(g_nowMs) * 1000000u;
}

// Runs the dialog against a started scene tree with a clock the test moves by hand. Fields are
// filled either through Enter, which acts like leaving the field, or with plain setText, which
// leaves the value for the OK button to read.
class FlyToPointTest : public SceneTreeTest::StartedTreeTest
{
protected:
    void SetUp() override
    {
        StartedTreeTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone; without this check
        // the code below would go on with an engine or tree that may not be ready.
        if (HasFatalFailure())
            return;
        // The variable is global and flights in earlier tests have moved it on.
        g_nowMs = 1000;
        // Installed before the dialog can start a flight, so start and progress are measured by
        // the same clock.
        EKC::EKDeviceClock::SetClock(&NowMs, &NowNs);
        dialog = new KVRFlyToPointDialog(nullptr);
        dialog->SetEngine(&engine);
        dialog->SetSceneDataTree(tree.get());
        QObject::connect(dialog.data(), &KVRFlyToPointDialog::SignalSetGUIEnabled,
                         [this](bool on) { emitted << QStringLiteral("gui %1").arg(on); });
        QObject::connect(dialog.data(), &KVRFlyToPointDialog::SignalRecordUserOperation,
                         [this](QString code, QString, QString) { emitted << code; });
        dialog->show();
    }
    void TearDown() override
    {
        // Goes before the base TearDown, because the dialog was given the engine and the tree.
        delete dialog.data();
        EKC::EKDeviceClock::SetClock(nullptr, nullptr);
        StartedTreeTest::TearDown();
    }

    // Types into a field and leaves it, as the user does.
    static void Enter(QLineEdit* edit, const QString& text)
    {
        edit->setText(text);
        // setText alone does not send editingFinished, and that signal is what brings the other
        // notations into step.
        emit edit->editingFinished();
    }

    // Longitude comes first, so mid(0, 2) is the longitude and mid(2, 2) the latitude.
    QStringList Tab1() const
    {
        const DuFenTab* t = dialog->GetDuFenTab();
        return {t->m_pLonDegreeEdit->text(), t->m_pLonMinuteEdit->text(), t->m_pLatDegreeEdit->text(),
                t->m_pLatMinuteEdit->text()};
    }
    // Degree, minute and second of the longitude, then the same for the latitude; tests take them
    // with mid(0, 3) and mid(3, 3).
    QStringList Tab2() const
    {
        const DuFenMiaoTab* t = dialog->GetDuFenMiaoTab();
        return {t->m_pLonDegreeEdit->text(), t->m_pLonMinuteEdit->text(), t->m_pLonSecondEdit->text(),
                t->m_pLatDegreeEdit->text(), t->m_pLatMinuteEdit->text(), t->m_pLatSecondEdit->text()};
    }

    // Presses "确定" and runs the camera's flight to its end.
    EKC::EKCameraState FlyAndLand()
    {
        dialog->GetOkButton()->click();
        EKC::EKSphereCamera* camera = scene->GetSphereCamera();
        // Advances the clock by one second a step. The limit of 600 steps, ten minutes of fake
        // time, keeps a flight that does not end from hanging the test.
        for (int i = 0; i < 600 && camera->IsFlying(); ++i) {
            g_nowMs += 1000;
            camera->UpdateFlight();
        }
        // EXPECT and not ASSERT, because a function that returns a value cannot use the fatal
        // form.
        EXPECT_FALSE(camera->IsFlying());
        EKC::EKCameraState state;
        camera->GetCameraState(state);
        return state;
    }

    QPointer<KVRFlyToPointDialog> dialog;
    QStringList emitted;
};

} // namespace

TEST_F(FlyToPointTest, EditingOneNotationRewritesTheOthers)
{
    QLineEdit* lon = dialog->GetXiaoShuTab()->m_pLonEdit;
    QLineEdit* lat = dialog->GetXiaoShuTab()->m_pLatEdit;
    Enter(lon, "116.25");
    EXPECT_EQ(lon->text(), "116.2500000000");
    // The fraction 0.25 times 60 gives 15 minutes.
    EXPECT_EQ(Tab1().mid(0, 2), (QStringList{"116", "15.0000"}));
    EXPECT_EQ(Tab2().mid(0, 3), (QStringList{"116", "15", "0.0000"}));

    Enter(lat, "-0.5");
    // The minus sign has to survive on a degree of zero; with a plain "0" the value would read as
    // +0.5.
    EXPECT_EQ(Tab1().mid(2, 2), (QStringList{"-0", "30.0000"}));
    EXPECT_EQ(Tab2().mid(3, 3), (QStringList{"-0", "30", "0.0000"}));
    EXPECT_DOUBLE_EQ(dialog->GetLatitude(), -0.5);

    // Decimal input is held to the globe when the field is left.
    Enter(lon, "200");
    EXPECT_DOUBLE_EQ(dialog->GetLongitude(), 180.0);
    EXPECT_EQ(lon->text(), "180.0000000000");

    // Sexagesimal input is not: 200° stays in every tab.
    Enter(dialog->GetDuFenTab()->m_pLonDegreeEdit, "200");
    EXPECT_EQ(lon->text(), "200.0000000000");
    EXPECT_EQ(Tab2().mid(0, 3), (QStringList{"200", "0", "0.0000"}));

    // "-95" and 10 minutes.
    Enter(dialog->GetDuFenTab()->m_pLonDegreeEdit, "-95");
    Enter(dialog->GetDuFenTab()->m_pLonMinuteEdit, "10");
    // The sign of the degrees applies to the whole value, so the minutes lead away from zero: -95
    // and 10 minutes give about -95.1667, not -94.8333.
    EXPECT_NEAR(dialog->GetLongitude(), -95.0 - 10.0 / 60.0, 1e-12);
    EXPECT_EQ(lon->text(), QString::number(-95.0 - 10.0 / 60.0, 'f', 10));
    Enter(dialog->GetDuFenMiaoTab()->m_pLatSecondEdit, "36");
    // The "-0" and the 30 minutes are still there from the -0.5 entered above. With 36 seconds,
    // which are 0.01 degrees, the latitude becomes -0.51.
    EXPECT_NEAR(dialog->GetLatitude(), -(30.0 / 60.0 + 36.0 / 3600.0), 1e-12);
}

TEST_F(FlyToPointTest, SexagesimalInputBeyondTheGlobeFliesJustInsideIt)
{
    dialog->GetTabWidget()->setCurrentIndex(1);
    Enter(dialog->GetDuFenTab()->m_pLonDegreeEdit, "200");
    Enter(dialog->GetDuFenTab()->m_pLatDegreeEdit, "30");
    dialog->GetHeightEdit()->setText("1000");
    const EKC::EKCameraState state = FlyAndLand();
    // 200 is brought down to 179.888888 for the flight, while the latitude of 30 lies in range and
    // is kept.
    EXPECT_NEAR(state.m_dLongitude, 179.888888, 1e-6);
    EXPECT_NEAR(state.m_dLatitude, 30.0, 1e-6);
    EXPECT_TRUE(emitted.contains("0070"));
}

TEST_F(FlyToPointTest, OutOfRangeDecimalInputIsRefusedAndTheDialogStays)
{
    // Uses setText without editingFinished on purpose: leaving the field would pull 181 back to
    // 180 and the refusal would not be reached.
    dialog->GetXiaoShuTab()->m_pLonEdit->setText("181");
    dialog->GetOkButton()->click();
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].text, QString::fromUtf8("请输入正确格式的经纬度，例如：116.6,39.9"));
    EXPECT_FALSE(scene->GetSphereCamera()->IsFlying());
    // Run before the check, so a dialog that had scheduled its own deletion would be gone by now.
    RunDeferredDeletes();
    ASSERT_FALSE(dialog.isNull());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(emitted.isEmpty());
}

// Flies once with -50 and once with 0 and compares the two landings, so no camera distance has to
// be written down here.
TEST_F(FlyToPointTest, ANegativeHeightFliesAsZero)
{
    EKC::EKCameraState landed[2];
    const char* heights[] = {"-50", "0"};
    for (int i = 0; i < 2; ++i) {
        if (i == 1) {
            // The first dialog has served its flight, so the second round needs a new one with the
            // engine set again.
            dialog = new KVRFlyToPointDialog(nullptr);
            dialog->SetEngine(&engine);
            dialog->show();
        }
        dialog->GetXiaoShuTab()->m_pLonEdit->setText("116.3");
        dialog->GetXiaoShuTab()->m_pLatEdit->setText("39.9");
        dialog->GetHeightEdit()->setText(heights[i]);
        landed[i] = FlyAndLand();
        RunDeferredDeletes();
    }
    // The second flight starts where the first one ended, so equal states also show that the
    // landing does not depend on the start.
    EXPECT_TRUE(landed[0] == landed[1]);
}

TEST_F(FlyToPointTest, TheLandmarkIsFiledUnderMyPlacesAndTheDialogCloses)
{
    const int before = rootFolder->childCount();
    dialog->GetXiaoShuTab()->m_pLonEdit->setText("116.3");
    dialog->GetXiaoShuTab()->m_pLatEdit->setText("39.9");
    dialog->GetHeightEdit()->setText("500");
    dialog->GetLandmarkBox()->setChecked(true);
    FlyAndLand();

    ASSERT_EQ(rootFolder->childCount(), before + 1);
    EKC::EKFeatureArray features;
    tree->GetMyPlaceLayer()->GetAllFeature(features, true);
    EKC::EKFeature* landmark = nullptr;
    // Names are stored in the local 8-bit encoding, so they are decoded before the comparison.
    for (int i = 0; i < features.GetSize(); ++i)
        if (QString::fromLocal8Bit(features[i]->GetName().Cstr()) == QString::fromUtf8("我的地标"))
            landmark = features[i];
    ASSERT_NE(landmark, nullptr);
    // Gives null both for a missing geometry and for one of another type, and the assertion below
    // catches either.
    auto* marker = dynamic_cast<EKC::EKGeoMarker*>(landmark->GetGeometry());
    ASSERT_NE(marker, nullptr);
    EXPECT_NEAR(marker->GetPosition().x, 116.3, 1e-9);
    EXPECT_NEAR(marker->GetPosition().y, 39.9, 1e-9);
    // The typed height of 500 does not reach the marker, which sits at 0.
    EXPECT_EQ(marker->GetPosition().z, 0.0);
    EXPECT_EQ(marker->GetAltitudeMode(), 0);
    auto* style = dynamic_cast<EKC::EKMarkerStyle3D*>(marker->GetStyle());
    ASSERT_NE(style, nullptr);
    // Only the end is compared, since the folder in front depends on where the program runs.
    EXPECT_TRUE(QString::fromLocal8Bit(style->GetIconPath().Cstr()).endsWith("Resource/image/DefaultIcon.png"));

    EXPECT_TRUE(emitted.contains("0070"));
    RunDeferredDeletes();
    EXPECT_TRUE(dialog.isNull());
}

TEST_F(FlyToPointTest, CloseAndEscapeHandTheInterfaceBackOnce)
{
    // Each round tries one way of closing. The first uses the dialog from SetUp; later rounds
    // build and connect a new one, because closing deleted the last.
    for (const auto& closeIt : UserClosers()) {
        if (!dialog) {
            dialog = new KVRFlyToPointDialog(nullptr);
            QObject::connect(dialog.data(), &KVRFlyToPointDialog::SignalSetGUIEnabled,
                             [this](bool on) { emitted << QStringLiteral("gui %1").arg(on); });
            dialog->show();
        }
        emitted.clear();
        closeIt(dialog);
        // Comparing the whole list also catches a signal sent twice, for example from both the key
        // and the close handling.
        EXPECT_EQ(emitted, QStringList{"gui 1"});
        RunDeferredDeletes();
        EXPECT_TRUE(dialog.isNull());
    }
}
