// Flying the camera along a line: suggestions, the flight controls, choosing another line,
// closing and saving the line.
#include "operatefixture.h"

#include "dialog/kvralonglineflydialog.h"
#include "tool/kvrlastopenfilepath.h"

#include "ekcamerastate.h"
#include "ekdeviceclock.h"
#include "eklayer.h"
#include "eklayers.h"
#include "ekfeaturearray.h"
#include "ekspherecamera.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cmath>

using namespace KVR;
using namespace OperateTest;

namespace {

// The time the engine's clock reports during these tests. It moves only when Tick adds to it, so
// flights don't depend on real time.
int64_t g_nowMs = 1000;

int64_t NowMs()
{
    return g_nowMs;
}

// Derived from the same counter, so both readings agree: 1000 ms gives 1,000,000,000 ns.
uint64_t NowNs()
{
    return static_cast<uint64_t>(g_nowMs) * 1000000u;
}

// The three edits in layout order: speed, turning speed, height.
QList<QLineEdit*> Edits(KVRAlongLineFlyDialog* dialog)
{
    return {dialog->GetSpeedEdit(), dialog->GetRotateSpeedEdit(), dialog->GetHeightEdit()};
}

QStringList Texts(const QList<QLineEdit*>& edits)
{
    QStringList texts;
    for (QLineEdit* edit : edits)
        texts << edit->text();
    return texts;
}

// Gives each test a hand-driven clock, a known camera position and a log of what the dialog emits.
// Tests create a dialog with NewDialog, act on its buttons, then step the flight with Tick and
// compare camera states.
class AlongLineFlyTest : public OperateFixture
{
protected:
    void SetUp() override
    {
        OperateFixture::SetUp();
        g_nowMs = 1000;
        EKC::EKDeviceClock::SetClock(&NowMs, &NowNs);
        // A camera 12345.6 m above the ground, looking straight down.
        EKC::EKCameraState state;
        state.m_dLongitude = 116.0;
        state.m_dLatitude = 39.0;
        state.m_dAltitude = 0.0;
        state.m_nAltitudeMode = 2;
        state.m_dTilt = 0.0;
        // The suggested speed and height in the tests below follow from this value.
        state.m_dDistance = 12345.6;
        Camera()->JumpTo(state, false);
    }
    // The flight is stopped and the clock restored before the base fixture goes down, because
    // Camera() reaches through the fixture's scene.
    void TearDown() override
    {
        Camera()->StopFly();
        EKC::EKDeviceClock::SetClock(nullptr, nullptr);
        OperateFixture::TearDown();
    }

    EKC::EKSphereCamera* Camera() const { return scene->GetSphereCamera(); }

    // Signals are connected before the line is set and the dialog shown, so emissions from those
    // steps are logged too. The log holds "gui 1" or "gui 0" for the enable signal and the bare
    // code for a recorded operation. A null line leaves the dialog without one.
    KVRAlongLineFlyDialog* NewDialog(EKC::EKGeoPolyline3D* line)
    {
        auto* dialog = new KVRAlongLineFlyDialog(window);
        dialog->SetEngine(&engine);
        QObject::connect(dialog, &KVRAlongLineFlyDialog::SignalSetGUIEnabled,
                         [this](bool on) { emitted << QStringLiteral("gui %1").arg(on); });
        QObject::connect(dialog, &KVRAlongLineFlyDialog::SignalRecordUserOperation,
                         [this](QString code, QString, QString) { emitted << code; });
        if (line)
            dialog->SetFlyLine(line);
        dialog->show();
        return dialog;
    }

    EKC::EKCameraState State() const
    {
        EKC::EKCameraState state;
        Camera()->GetCameraState(state);
        return state;
    }

    // One frame one second later.
    void Tick()
    {
        // The clock moves first, so that the update sees a second gone by.
        g_nowMs += 1000;
        Camera()->UpdateFlight();
    }

    // Compares longitude and latitude alone; a change of height or tilt doesn't count as moving.
    static bool SamePlace(const EKC::EKCameraState& a, const EKC::EKCameraState& b)
    {
        return std::fabs(a.m_dLongitude - b.m_dLongitude) < 1e-12 && std::fabs(a.m_dLatitude - b.m_dLatitude) < 1e-12;
    }

    // The flight goes on from where it is: a few frames move the camera.
    void ExpectMoving()
    {
        const EKC::EKCameraState before = State();
        Tick();
        Tick();
        EXPECT_FALSE(SamePlace(before, State()));
    }
    void ExpectHolding()
    {
        // The clock still advances two seconds here, so an unchanged place means the flight is
        // held, not that time stood still.
        const EKC::EKCameraState before = State();
        Tick();
        Tick();
        EXPECT_TRUE(SamePlace(before, State()));
    }
};

} // namespace

TEST_F(AlongLineFlyTest, SuggestionsComeFromTheCameraHeightAndTheLineNameShowsInRed)
{
    KVRAlongLineFlyDialog* dialog = NewDialog(nullptr);
    // Overwrites the edits, so the check below can pass only if the button fills them in again.
    for (QLineEdit* edit : Edits(dialog))
        edit->setText("7");
    FindButton(dialog, QString::fromUtf8("使用建议值"))->click();
    // From 12345.6 m the height is cut to 12345, not rounded to 12346, and the speed is a tenth of
    // it, 1234.56, cut to 1234.
    EXPECT_EQ(Texts(Edits(dialog)), (QStringList{"1234", "30", "12345"}));

    EKC::EKGeoPolyline3D* line = MakePolyline();
    line->SetName("主干道");
    KVRAlongLineFlyDialog* opened = NewDialog(line);
    // A dialog opened with a line shows the suggestions without a click.
    EXPECT_EQ(Texts(Edits(opened)), (QStringList{"1234", "30", "12345"}));
    EXPECT_EQ(opened->GetChosenLineName()->text(), QString::fromUtf8("主干道"));
    // Both colour groups are checked because Qt draws with the inactive one once the window loses
    // focus.
    EXPECT_EQ(opened->GetChosenLineName()->palette().color(QPalette::Active, QPalette::WindowText), QColor(Qt::red));
    EXPECT_EQ(opened->GetChosenLineName()->palette().color(QPalette::Inactive, QPalette::WindowText), QColor(Qt::red));
    EXPECT_EQ(opened->GetFlyLine(), line);
}

TEST_F(AlongLineFlyTest, ControlsFollowTheFlightAndTheCameraFliesPausesAndStops)
{
    KVRAlongLineFlyDialog* dialog = NewDialog(nullptr);
    QPushButton* start = FindButton(dialog, QString::fromUtf8("开始飞行"));
    QPushButton* pause = dialog->GetPauseButton();
    QPushButton* stop = FindButton(dialog, QString::fromUtf8("结束飞行"));
    // The state expected before a flight, after a refused start and after a stop.
    const auto expectIdle = [&] {
        for (QLineEdit* edit : Edits(dialog))
            EXPECT_TRUE(edit->isEnabled());
        EXPECT_TRUE(start->isEnabled());
        EXPECT_TRUE(dialog->GetChooseLineButton()->isEnabled());
        EXPECT_FALSE(pause->isEnabled());
        EXPECT_FALSE(stop->isEnabled());
        EXPECT_EQ(pause->text(), QString::fromUtf8("暂停"));
    };
    expectIdle();
    // An auto-default button in a dialog could be pressed by Enter while the user types in an
    // edit.
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        EXPECT_FALSE(button->autoDefault()) << button->text().toStdString();

    // Without a line nothing flies.
    start->click();
    EXPECT_EQ(prompts.Texts(), QStringList{QString::fromUtf8("请先选择一条飞行线路，再点击飞行")});
    EXPECT_FALSE(Camera()->IsFlying());
    expectIdle();

    dialog->SetFlyLine(MakePolyline());
    dialog->GetSpeedEdit()->setText("200");
    dialog->GetRotateSpeedEdit()->setText("20");
    dialog->GetHeightEdit()->setText("300");
    // Sets an action other than none, so the later check proves that starting the flight reset it.
    engine.window->SetAction(EKC::EKEA_SELECT);
    start->click();
    EXPECT_EQ(Camera()->GetSetting().GetFlyAlongLineSpeed(), 200.0);
    EXPECT_EQ(Camera()->GetSetting().GetFlyAlongLineRotateSpeed(), 20.0);
    EXPECT_EQ(Action(), EKC::EKEA_NONE);
    EXPECT_TRUE(emitted.contains("0137"));
    for (QLineEdit* edit : Edits(dialog))
        EXPECT_FALSE(edit->isEnabled());
    EXPECT_FALSE(start->isEnabled());
    EXPECT_FALSE(dialog->GetChooseLineButton()->isEnabled());
    EXPECT_TRUE(pause->isEnabled());
    EXPECT_TRUE(stop->isEnabled());

    ExpectMoving();
    // The camera began looking straight down at tilt 0, so the 45 degrees come from the flight.
    EXPECT_NEAR(State().m_dTilt, 45.0, 0.01);

    // One button serves both ways: its caption names what the next click does, and the second
    // click resumes the same flight.
    pause->click();
    EXPECT_EQ(pause->text(), QString::fromUtf8("继续"));
    ExpectHolding();
    pause->click();
    EXPECT_EQ(pause->text(), QString::fromUtf8("暂停"));
    ExpectMoving();

    stop->click();
    expectIdle();
    ExpectHolding();
}

// The flown line belongs to the dialog: clearing the drawn track and closing the dialog leave
// the flight a line of its own.
TEST_F(AlongLineFlyTest, ClosingDuringAFlightOnADrawnLineKeepsTheFlightGoing)
{
    Open(OperateAlongLineFly);
    Prepare(EKC::EKEA_TRACK_POLYLINE, 15, 2);
    FinishLineOrPolygon();
    // value(0) yields null when no dialog was opened, so the assertion fails instead of the test
    // crashing.
    QPointer<KVRAlongLineFlyDialog> dialog = Dialogs<KVRAlongLineFlyDialog>().value(0);
    ASSERT_FALSE(dialog.isNull());
    dialog->GetSpeedEdit()->setText("2000");
    FindButton(dialog, QString::fromUtf8("开始飞行"))->click();
    ASSERT_TRUE(Camera()->IsFlying());

    dialog->close();
    // The drawn track goes first and the dialog after it, since deferred deletes wait until they
    // are run. The null QPointer then proves the dialog is gone before the flight is checked.
    trackedPolyline.reset();
    RunDeferredDeletes();
    EXPECT_TRUE(dialog.isNull());
    EXPECT_TRUE(Camera()->IsFlying());
    ExpectMoving();
}

TEST_F(AlongLineFlyTest, ChoosingALineLeavesTheGlobePickingAndTheDialogGoes)
{
    QPointer<KVRAlongLineFlyDialog> dialog = NewDialog(MakePolyline());
    dialog->GetChooseLineButton()->click();
    EXPECT_EQ(Action(), EKC::EKEA_SELECT);
    EXPECT_EQ(engine.pendingDrawKind, 14);
    EXPECT_EQ(engine.toolMode, 2);
    // Comparing the whole log also shows that the signal came just once and that no operation was
    // recorded.
    EXPECT_EQ(emitted, QStringList{"gui 1"});
    RunDeferredDeletes();
    EXPECT_TRUE(dialog.isNull());
}

TEST_F(AlongLineFlyTest, CloseAndEscapeEndTheOperationOnce)
{
    for (const auto& closeIt : UserClosers()) {
        // Each way of closing gets a fresh log and a new dialog, so a signal left from the
        // previous round can't hide a missing or doubled one.
        emitted.clear();
        // The same action, kind 14 and mode 2 that choosing a line leaves behind; the zeros
        // expected below show that closing cleared them.
        Prepare(EKC::EKEA_SELECT, 14, 2);
        QPointer<KVRAlongLineFlyDialog> dialog = NewDialog(MakePolyline());
        closeIt(dialog);
        EXPECT_EQ(engine.pendingDrawKind, 0);
        EXPECT_EQ(engine.toolMode, 0);
        EXPECT_EQ(emitted, QStringList{"gui 1"});
        RunDeferredDeletes();
        EXPECT_TRUE(dialog.isNull());
    }
}

TEST_F(AlongLineFlyTest, SavingTheLineWritesKmlAndRemembersTheFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The answer has no suffix, yet route.kml is expected, so the suffix has to be added while
    // saving.
    prompts.SetReply([&](const KVRPromptRequest&) {
        return ScriptedPrompts::SaveAnswer(dir.filePath("route"), QString::fromUtf8("KML数据(*.kml)"));
    });
    KVRAlongLineFlyDialog* dialog = NewDialog(MakePolyline());
    dialog->GetSaveAsButton()->click();
    const QString path = dir.filePath("route.kml");
    ASSERT_TRUE(QFile::exists(path));
    // Compared as QDir objects, so a difference in spelling such as a trailing slash doesn't
    // matter.
    EXPECT_EQ(QDir(GetLastOpenFilePath()), QDir(dir.path()));

    // Loads the file back through the engine, so the check covers its content and not just its
    // presence.
    EKC::EKLayer* layer = scene->GetLayers()->AddLayer(path.toUtf8().constData(), "", 0);
    ASSERT_NE(layer, nullptr);
    EKC::EKFeatureArray features;
    layer->GetAllFeature(features, true);
    ASSERT_EQ(features.GetSize(), 1);
    auto* saved = dynamic_cast<EKC::EKGeoPolyline3D*>(features[0]->GetGeometry());
    ASSERT_NE(saved, nullptr);
    // A second line from the same helper serves as the reference and is owned here. This relies on
    // MakePolyline giving equal points on each call.
    std::unique_ptr<EKC::EKGeoPolyline3D> line(MakePolyline());
    ASSERT_EQ(saved->GetSubPntCount(0), line->GetSubPntCount(0));
    // The small tolerance allows for coordinates passing through text; the heights aren't
    // compared.
    for (int i = 0; i < line->GetSubPntCount(0); ++i) {
        EXPECT_NEAR(saved->GetPoints(0)[i].x, line->GetPoints(0)[i].x, 1e-9);
        EXPECT_NEAR(saved->GetPoints(0)[i].y, line->GetPoints(0)[i].y, 1e-9);
    }
}
