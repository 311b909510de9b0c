/*
 * Drives a camera position form through its widgets and compares what the edits show with the
 * engine's camera state. The fixture builds the page on the engine it inherits, and Texts() reads
 * the six edits in the order longitude, latitude, altitude, view height, heading, tilt. The page
 * writes numbers with ten decimals, so expected strings go through Ten() or are spelled out that
 * way. One test builds its page without an engine and needs no fixture.
 */
#include "widget/kvrcamerapositioninfo.h"

#include "enginefixture.h"
#include "fieldinput.h"

#include "ekcamerastate.h"
#include "ekglobe3dscene.h"
#include "ekspherecamera.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using KVR::KVRCameraPositionInfo;

namespace {

class CameraPositionPage : public EngineTest::SceneTest
{
protected:
    // Leaves out the use-camera check box, which has to stay enabled while the others are
    // disabled.
    QList<QWidget*> Controls() const
    {
        return {page.GetLonEdit(), page.GetLatEdit(), page.GetAltitudeEdit(), page.GetViewHeightEdit(),
            page.GetHeadingEdit(), page.GetTiltEdit(), page.GetAltitudeModeBox(), page.GetCurrentViewButton(),
            page.GetResetButton()};
    }
    QStringList Texts() const
    {
        return {page.GetLonEdit()->text(), page.GetLatEdit()->text(), page.GetAltitudeEdit()->text(),
            page.GetViewHeightEdit()->text(), page.GetHeadingEdit()->text(), page.GetTiltEdit()->text()};
    }

    KVRCameraPositionInfo page{&engine, nullptr};
};

QString Ten(double value)
{
    return QString::number(value, 'f', 10);
}

TEST_F(CameraPositionPage, TickingTakesTheCurrentViewAndClearingDisablesAll)
{
    EKC::EKCameraState placed;
    placed.m_dLongitude = 116.25;
    placed.m_dLatitude = 39.5;
    placed.m_dAltitude = 12.0;
    placed.m_dDistance = 2500.0;
    placed.m_dHeading = 30.0;
    placed.m_dTilt = 45.0;
    scene->GetSphereCamera()->JumpTo(placed, false);
    EKC::EKCameraState shown;
    // Expected values are what the camera reports after the jump, so apart from the longitude the
    // test does not rely on JumpTo keeping each placed value.
    scene->GetSphereCamera()->GetCameraState(shown);

    // An unticked box alone does not disable the controls; only the change from ticked to unticked
    // does.
    EXPECT_FALSE(page.GetUseCameraCheckBox()->isChecked());
    for (QWidget* control : Controls())
        EXPECT_TRUE(control->isEnabled());

    page.GetUseCameraCheckBox()->setChecked(true);
    EXPECT_EQ(Texts(), (QStringList{Ten(shown.m_dLongitude), Ten(shown.m_dLatitude), Ten(shown.m_dAltitude),
                           Ten(shown.m_dDistance), Ten(shown.m_dHeading), Ten(shown.m_dTilt)}));
    EXPECT_EQ(page.GetLonEdit()->text(), QString("116.2500000000"));
    EXPECT_EQ(page.GetAltitudeModeBox()->currentIndex(), shown.m_nAltitudeMode);

    page.GetUseCameraCheckBox()->setChecked(false);
    for (QWidget* control : Controls())
        EXPECT_FALSE(control->isEnabled());
    EXPECT_TRUE(page.GetUseCameraCheckBox()->isEnabled());
}

TEST_F(CameraPositionPage, ResetZeroesTheOrientationOnly)
{
    page.SetCameraValues(100.0, 30.0, 50.0, 800.0, 20.0, 60.0, 2);
    EXPECT_EQ(page.GetAltitudeModeBox()->currentText(), QString("海拔高度"));
    // Emits released directly, so the page has to react to that signal; a handler on clicked alone
    // would not run.
    page.GetResetButton()->released();
    // View height is reset along with heading and tilt: 800, 20 and 60 become 0, while 100, 30, 50
    // and mode 2 stay.
    EXPECT_EQ(Texts(), (QStringList{"100.0000000000", "30.0000000000", "50.0000000000", "0.0000000000",
                           "0.0000000000", "0.0000000000"}));
    EXPECT_EQ(page.GetAltitudeModeBox()->currentIndex(), 2);
}

TEST_F(CameraPositionPage, ValidatorsTakeWholeLongitudesAndShortLatitudes)
{
    // Latitudes may have ten decimals but not eleven, while longitude and heading take whole
    // numbers only, within 180.
    const struct
    {
        const char* field;
        const char* typed;
        bool taken;
    } cases[] = {{"lon", "181", false}, {"lon", "12.5", false}, {"lon", "-0", false}, {"lon", "-180", true},
        {"lon", "7", true}, {"lon", "0", true}, {"heading", "181", false}, {"heading", "-45", true},
        {"lat", "-90", true}, {"lat", "0.5", true}, {"lat", "89.25", true}, {"lat", "12.1234567891", true},
        {"lat", "90.5", false}, {"lat", "91", false}, {"lat", "12.12345678912", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.typed);
        // A field name other than lon or lat selects the heading edit.
        QLineEdit* field = QString(c.field) == "lon" ? page.GetLonEdit()
                           : QString(c.field) == "lat" ? page.GetLatEdit()
                                                       : page.GetHeadingEdit();
        // Taken means that the field ends up with exactly the typed text, so losing a single
        // character already counts as refused.
        EXPECT_EQ(FieldInput::Typed(field, c.typed) == QString(c.typed), c.taken) << field->text().toStdString();
    }
}

TEST(CameraPositionPageWithoutEngine, TakingTheViewDoesNothing)
{
    KVRCameraPositionInfo page(nullptr, nullptr);
    page.GetUseCameraCheckBox()->setChecked(true);
    EXPECT_TRUE(page.GetLonEdit()->text().isEmpty());
    EXPECT_TRUE(page.GetLonEdit()->isEnabled());
}

} // namespace
