// The flood simulation on a terrain of two heights: the level ticks up to the highest ground and
// stops or loops, the suggested rise, and the water body's switches.
#include "twoheightsquare.h"

#include "dialog/kvrfloodanalysisdialog.h"
#include "ekextrudestyle.h"
#include "ekfeaturearray.h"
#include "ekinteractionhandler.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPointer>
#include <QSlider>
#include <QTimer>

using KVR::KVRFloodAnalysisDialog;

namespace {

// The tests call the dialog's slots directly and read the level after each call, so no test has to
// wait for the timer. Ground heights are 40 and 60 as in the base fixture's terrain.
class FloodDialog : public TwoHeightSquareTest
{
protected:
    void SetUp() override
    {
        TwoHeightSquareTest::SetUp();
        dialog = new KVRFloodAnalysisDialog(window);
        QObject::connect(dialog.data(), &KVRFloodAnalysisDialog::SignalRecordUserOperation,
                         [this](QString operation) { records << operation; });
        dialog->SetEngine(&engine);
    }

    // The levels of that many ticks.
    QList<double> Tick(int count)
    {
        QList<double> levels;
        for (int i = 0; i < count; ++i) {
            // Calling the tick slot by hand makes the number of steps exact, and it works even
            // when the timer was not started.
            dialog->SlotUpDateWater();
            levels << dialog->GetWaterLevel();
        }
        return levels;
    }

    // Both ends are included. Whole numbers are exact as doubles, so the lists can be compared for
    // equality.
    static QList<double> Range(int from, int to)
    {
        QList<double> levels;
        for (int level = from; level <= to; ++level)
            levels << level;
        return levels;
    }

    QPointer<KVRFloodAnalysisDialog> dialog;
    QStringList records;
};

} // namespace

TEST_F(FloodDialog, TheLevelRisesToTheTopAndStopsOnce)
{
    dialog->SetPolygon(&square);
    ASSERT_NE(dialog->GetWaterFeature(), nullptr);
    EXPECT_EQ(dialog->GetWaterLevel(), 40.0);
    EXPECT_EQ(dialog->GetSlider()->minimum(), 40);
    EXPECT_EQ(dialog->GetSlider()->maximum(), 60);
    // A fixed rise of 1.0 replaces whatever the dialog suggested and keeps the levels whole.
    dialog->GetRiseBox()->setValue(1.0);
    dialog->SlotDoPlay();
    EXPECT_TRUE(dialog->GetTimer()->isActive());
    EXPECT_EQ(dialog->GetTimer()->interval(), 100);
    // The run does not end at the maximum of 60: the tick to 61 leaves the timer on, and only the
    // next one, to 62, stops it.
    EXPECT_EQ(Tick(21), Range(41, 61));
    EXPECT_TRUE(dialog->GetTimer()->isActive());
    EXPECT_EQ(Tick(1), QList<double>{62});
    EXPECT_FALSE(dialog->GetTimer()->isActive());
    // The slider is limited to its maximum of 60, while the water body itself stands at 62.
    EXPECT_EQ(dialog->GetSlider()->value(), 60);
    EXPECT_EQ(dialog->GetWaterFeature()->GetGeometry()->GetAltitude(), 62.0);
    EXPECT_EQ(records, QStringList{"0113"});

    // A finished run still counts as running: playing only brings the level back to the top.
    dialog->SlotDoPlay();
    EXPECT_EQ(dialog->GetWaterLevel(), 60.0);
    EXPECT_FALSE(dialog->GetTimer()->isActive());
    // Unlike playing, a replay goes back to the lowest level and starts the timer again.
    dialog->SlotReplay();
    EXPECT_EQ(dialog->GetWaterLevel(), 40.0);
    EXPECT_TRUE(dialog->GetTimer()->isActive());
    EXPECT_EQ(Tick(1), QList<double>{41});
}

TEST_F(FloodDialog, WithLoopTheLevelStartsAgainAboveTheLowest)
{
    dialog->SetPolygon(&square);
    dialog->GetRiseBox()->setValue(1.0);
    dialog->GetLoopBox()->setChecked(true);
    // The 21 ticks from 41 to 61 are followed by 41, not 62 or 40: starting again takes the level
    // to 40 and adds the rise within the same tick.
    EXPECT_EQ(Tick(23), Range(41, 61) + Range(41, 42));
}

TEST_F(FloodDialog, SuggestionDependsOnTheFrequency)
{
    dialog->SetPolygon(&square);
    // The results fit 2.00 divided by the frequency: 2.00 / 20 = 0.10. Zero and text that is not a
    // number behave like a frequency of 1, which also avoids a division by zero.
    for (const auto& c : {std::make_pair("20", "0.10"), std::make_pair("0", "2.00"), std::make_pair("x", "2.00")}) {
        SCOPED_TRACE(c.first);
        dialog->GetFrequencyEdit()->setText(c.first);
        dialog->SlotSuggest();
        EXPECT_EQ(dialog->GetRiseBox()->text(), QString(c.second));
        // A suggestion only fills in the rise and leaves the water where it is.
        EXPECT_EQ(dialog->GetWaterLevel(), 40.0);
    }
}

TEST_F(FloodDialog, PlayingWithoutWaterAsksForAnAnalysis)
{
    // No polygon was set, so there is no water body to move. The slot must prompt and return
    // before it starts the timer or records the operation.
    dialog->SlotDoPlay();
    EXPECT_EQ(prompts.Texts(), QStringList{"请先分析后再演示"});
    EXPECT_FALSE(dialog->GetTimer()->isActive());
    EXPECT_TRUE(records.isEmpty());
}

TEST_F(FloodDialog, ButtonsRecordAndTheExtrudeSwitchActsAtOnce)
{
    dialog->SetPolygon(&square);
    // The style is fetched once and read again after the switch, so the change must reach the
    // existing body without a new analysis.
    EKC::EKExtrudeStyle* extrude = dialog->GetWaterFeature()->GetGeometry()->GetExtrudeStyle();
    ASSERT_NE(extrude, nullptr);
    EXPECT_EQ(extrude->GetExtrudeType(), 2);
    dialog->GetExtrudeBox()->setChecked(false);
    EXPECT_EQ(extrude->GetExtrudeType(), 0);
    dialog->SlotReplay();
    EXPECT_TRUE(dialog->GetTimer()->isActive());
    dialog->SlotStop();
    EXPECT_FALSE(dialog->GetTimer()->isActive());
    // Only the replay and the stop leave a record here; setting the polygon and switching the
    // extrusion add none.
    EXPECT_EQ(records, (QStringList{"0181", "0180"}));
}

TEST_F(FloodDialog, ClosingRemovesTheWaterAndEndsTheOperation)
{
    dialog->SetPolygon(&square);
    QList<bool> gui;
    QObject::connect(dialog.data(), &KVRFloodAnalysisDialog::SignalSetGUIEnabled, [&gui](bool on) { gui << on; });
    EKC::EKInteractionOverlay& overlay = scene->GetInteraction()->GetOverlay();
    overlay.Set(EKC::EKInteractionOverlay::TRACK_POLYGON, OperateTest::MakePolygon());
    engine.pendingDrawKind = 12;
    engine.toolMode = 1;
    dialog->show();
    dialog->GetRiseBox()->setValue(1.0);
    // Closing happens in the middle of a run, so the timer has to be stopped too, or later ticks
    // would reach for a water body that is gone.
    dialog->SlotDoPlay();
    dialog->close();
    EXPECT_FALSE(dialog->GetTimer()->isActive());
    EXPECT_EQ(overlay.Get(EKC::EKInteractionOverlay::TRACK_POLYGON), nullptr);
    EXPECT_EQ(gui, QList<bool>{true});
    EKC::EKFeatureArray features;
    scene->GetMemoryLayer()->GetAllFeature(features, true);
    EXPECT_EQ(features.GetSize(), 0);
    EXPECT_EQ(engine.pendingDrawKind, 0);
    EXPECT_EQ(engine.toolMode, 0);
    // The dialog must also forget its pointer to the removed feature.
    EXPECT_EQ(dialog->GetWaterFeature(), nullptr);
}
