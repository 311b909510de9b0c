// The cut and fill dialog on a terrain of two heights: unit texts, the base height it opens
// with, the one body it keeps in the scene and what closing leaves.
#include "twoheightsquare.h"

#include "dialog/kvrfillandcutanalysisdialog.h"
#include "ekextrudestyle.h"
#include "ekfeaturelist.h"
#include "ekinteractionhandler.h"

#include <QPointer>

using KVR::KVRFillAndCutAnalysisDialog;

namespace {

// The base fixture supplies the engine, scene, window and square. The signals are connected before
// SetEngine so that nothing sent from then on is missed. The dialog belongs to the window, and the
// QPointer turns null if it is deleted.
class FillAndCutDialog : public TwoHeightSquareTest
{
protected:
    void SetUp() override
    {
        TwoHeightSquareTest::SetUp();
        dialog = new KVRFillAndCutAnalysisDialog(window);
        QObject::connect(dialog.data(), &KVRFillAndCutAnalysisDialog::SignalRecordUserOperation,
                         [this](QString operation) { records << operation; });
        QObject::connect(dialog.data(), &KVRFillAndCutAnalysisDialog::SignalSetGUIEnabled,
                         [this](bool on) { gui << on; });
        dialog->SetEngine(&engine);
    }

    // Counts the bodies by the name the dialog gives them in the memory layer, so a leftover from
    // an earlier analysis would show as a second one.
    int Bodies()
    {
        EKC::EKFeatureList named;
        scene->GetMemoryLayer()->GetFeatureByName(named, "DigFillAltPolygon", true);
        return named.GetCount();
    }

    QPointer<KVRFillAndCutAnalysisDialog> dialog;
    QStringList records;
    QList<bool> gui;
};

} // namespace

// A larger unit starts only above its limit, not at it: 10000 stays in plain cubic metres, while
// 25000 / 10000 gives 2.50 of the next unit. The limit after that is 10 million, where 12000000
// gives 1.20. Areas change above 1000000, and 2e10 is 20000 square kilometres, written as 2.00 of
// the ten-thousand unit.
TEST(FillAndCutTexts, VolumesAndAreasTakeTheirUnits)
{
    const std::pair<double, const char*> volumes[] = {
        {25000, "2.50万立方米"},        {9999.5, "9999.50立方米"},     {10000, "10000.00立方米"},
        {12000000, "1.20千万立方米"}, {10000000, "1000.00万立方米"}, {0, "0.00立方米"},
    };
    for (const auto& v : volumes)
        EXPECT_EQ(KVR::FillAndCutVolumeText(v.first), QString::fromUtf8(v.second)) << v.first;
    const std::pair<double, const char*> areas[] = {
        {2500000, "2.50平方千米"}, {1000000, "1000000.00平方米"}, {2e10, "2.00万平方千米"}};
    for (const auto& a : areas)
        EXPECT_EQ(KVR::FillAndCutAreaText(a.first), QString::fromUtf8(a.second)) << a.first;
}

TEST_F(FillAndCutDialog, OpensAtTheMiddleHeightWithOneBody)
{
    dialog->SetPolygon(&square);
    // Halfway between the terrain's two heights: (40 + 60) / 2 = 50.
    EXPECT_EQ(dialog->GetBaseHeightText(), QString("50"));
    EXPECT_EQ(records, (QStringList{"0111", "0111"}));
    const QStringList texts = dialog->GetResultTexts();
    ASSERT_EQ(texts.size(), 9);
    // The first text gives the highest point, the second the lowest.
    EXPECT_TRUE(texts[0].endsWith("度,60.00米")) << texts[0].toStdString();
    EXPECT_TRUE(texts[1].endsWith("度,40.00米")) << texts[1].toStdString();
    EXPECT_TRUE(texts[0].startsWith("10.0")) << texts[0].toStdString();
    EXPECT_EQ(Bodies(), 1);
    EXPECT_EQ(square.GetAltitude(), 50.0);
    EXPECT_EQ(square.GetAltitudeMode(), EKC::EKGeometry::ALTITUDE_ABSOLUTE);
    ASSERT_NE(square.GetExtrudeStyle(), nullptr);
    EXPECT_EQ(square.GetExtrudeStyle()->GetExtrudeType(), 2);
    // The body's top lies at the base height of 50, while the extrude value equals the low ground
    // at 40.
    EXPECT_EQ(square.GetExtrudeStyle()->GetExtrudeValue(), 40.0);

    // A second analysis replaces the body: the count stays at one, one more record is added and
    // the altitude follows the new base height.
    dialog->SetBaseHeightText("55");
    dialog->SlotDoAnalysis();
    EXPECT_EQ(Bodies(), 1);
    EXPECT_EQ(records.size(), 3);
    EKC::EKFeatureList named;
    scene->GetMemoryLayer()->GetFeatureByName(named, "DigFillAltPolygon", true);
    EXPECT_EQ(named.GetHead()->GetGeometry()->GetAltitude(), 55.0);
}

TEST_F(FillAndCutDialog, ClosingRemovesTheBodyAndTheTrackAndEndsTheOperation)
{
    dialog->SetPolygon(&square);
    EKC::EKInteractionOverlay& overlay = scene->GetInteraction()->GetOverlay();
    overlay.Set(EKC::EKInteractionOverlay::TRACK_POLYGON, OperateTest::MakePolygon());
    // Set by hand to look like a drawing still in progress, so the zeros below can only come from
    // closing.
    engine.pendingDrawKind = 8;
    engine.toolMode = 1;
    dialog->show();
    dialog->close();
    EXPECT_EQ(Bodies(), 0);
    EXPECT_EQ(overlay.Get(EKC::EKInteractionOverlay::TRACK_POLYGON), nullptr);
    EXPECT_EQ(engine.pendingDrawKind, 0);
    EXPECT_EQ(engine.toolMode, 0);
    EXPECT_EQ(gui, QList<bool>{true});
    // Closing drops the polygon but does not delete the dialog on the spot, so it can still be
    // asked.
    EXPECT_EQ(dialog->GetPolygon(), nullptr);
}
