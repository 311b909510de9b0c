/*
 * Exercises the pages that edit a model's path, rotation, scale and drawing style, both as bare
 * widgets and bound to an engine model. File and colour choices go through ScriptedPrompts, which
 * records the requests and answers them from a callback, or as a cancelled choice when it has
 * none. KVRModelPathInfo puts a chosen file into its own path field, while KVRModelPathWidget only
 * signals it and changes the model when SetModelPath() is called. Rotation and scale typed into
 * the bound widget reach the feature's geometry at once. The style tests write a page into an
 * engine style and read that style back through a second page.
 */
#include "widget/kvrclickedlineedit.h"
#include "widget/kvrmodelpathinfo.h"
#include "widget/kvrmodelpathwidget.h"
#include "widget/kvrmodelstyleinfo.h"

#include "enginefixture.h"
#include "fieldinput.h"
#include "scriptedprompts.h"
#include "widget/kvrstylepagetool.h"

#include "ekfeature.h"

#include "tool/kvrlastopenfilepath.h"

#include "ekcamerastate.h"
#include "ekentitystyle3d.h"
#include "ekgeomodel.h"
#include "ekglobe3dscene.h"
#include "ekspherecamera.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using KVR::KVRModelPathInfo;
using KVR::KVRModelPathWidget;
using KVR::KVRModelStyleInfo;
using KVR::KVRPromptRequest;

namespace {

TEST(ModelPathPage, ShowsRotationAndScaleAndTakesOnlyPlainNumbers)
{
    KVRModelPathInfo page(nullptr, nullptr);
    EXPECT_EQ(page.GetRotateXEdit()->text(), QString("0.0"));
    EXPECT_EQ(page.GetScaleEdit()->text(), QString("1.0"));
    EXPECT_TRUE(page.GetHeightModeBox()->isHidden());

    // Angles are written with two decimals and the scale with six, unlike the starting texts "0.0"
    // and "1.0", so -45.5 appears as "-45.50" and 2 as "2.000000".
    page.SetRotation(90, 0, -45.5);
    page.SetScale(2);
    EXPECT_EQ(page.GetRotateXEdit()->text(), QString("90.00"));
    EXPECT_EQ(page.GetRotateYEdit()->text(), QString("0.00"));
    EXPECT_EQ(page.GetRotateZEdit()->text(), QString("-45.50"));
    EXPECT_EQ(page.GetScaleEdit()->text(), QString("2.000000"));
    EXPECT_DOUBLE_EQ(page.GetRotateZ(), -45.5);
    EXPECT_DOUBLE_EQ(page.GetScale(), 2.0);

    // Unwanted characters are dropped one by one while the rest of the typing goes on: "1e5" loses
    // its e and "1,5" its comma, and both end as "15". A leading minus and a decimal point stay.
    const struct
    {
        const char* typed;
        const char* shown;
    } cases[] = {{"1e5", "15"}, {"1,5", "15"}, {"-3.25", "-3.25"}};
    for (QLineEdit* field : {page.GetRotateXEdit(), page.GetRotateYEdit(), page.GetRotateZEdit(), page.GetScaleEdit()})
        for (const auto& c : cases) {
            SCOPED_TRACE(c.typed);
            EXPECT_EQ(FieldInput::Typed(field, c.typed), QString(c.shown));
        }
    // An empty field reads as 0, not as the last scale or the default of 1.
    page.GetScaleEdit()->clear();
    EXPECT_EQ(page.GetScale(), 0.0);
}

TEST(ModelPathPage, ChosenFileGoesIntoThePathFieldAndIsRemembered)
{
    // The file is never created, so the page has to accept the chosen path without the file being
    // there.
    QTemporaryDir folder;
    const QString model = folder.filePath("house.obj");
    ScriptedPrompts prompts([&](const KVRPromptRequest&) { return QVariant(model); });
    KVRModelPathInfo page(nullptr, nullptr);
    QSignalSpy changed(page.GetPathEdit(), &QLineEdit::textChanged);

    // The signal is emitted directly because the page reacts to released, without needing a real
    // mouse press.
    emit page.GetSelectButton()->released();
    ASSERT_EQ(prompts.Requests().size(), 1);
    EXPECT_EQ(prompts.Requests()[0].kind, KVRPromptRequest::OpenFile);
    EXPECT_EQ(prompts.Requests()[0].text, QString("打开"));
    EXPECT_EQ(prompts.Requests()[0].filter, QString("支持格式(*.gcm *.3ds *.obj);;(*.gcm);;(*.3ds);;(*.obj)"));
    EXPECT_EQ(page.GetPathEdit()->text(), model);
    // One choice must change the text just once, or listeners of the field would handle the same
    // path twice.
    EXPECT_EQ(changed.count(), 1);
    // What is remembered is the folder, not the file. Both sides go through QDir so that a
    // different spelling of the same folder does not matter.
    EXPECT_EQ(QDir(KVR::g_strLastOpenFilePath).absolutePath(), QDir(folder.path()).absolutePath());

    // Without a reply the choice counts as cancelled, and the path already shown must survive it.
    prompts.SetReply(nullptr);
    emit page.GetSelectButton()->released();
    EXPECT_EQ(page.GetPathEdit()->text(), model);
}

// Gives the widget a feature that holds a fresh EKGeoModel. The widget works on a raw pointer to
// that feature, so it is declared after it and is destroyed first.
class ModelPathWidget : public EngineTest::SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        feature->SetGeometryDirectly(new EKC::EKGeoModel);
        widget.SetModelFeature(feature.get());
    }
    // Looks the geometry up on each call, because SetModelPath() replaces it and a stored pointer
    // would go stale. The cast relies on the geometry being an EKGeoModel, as SetUp() makes it.
    EKC::EKGeoModel* Model() const { return static_cast<EKC::EKGeoModel*>(feature->GetGeometry()); }

    std::unique_ptr<EKC::EKFeature> feature = std::make_unique<EKC::EKFeature>();
    KVRModelPathWidget widget{nullptr, &engine};
};

TEST_F(ModelPathWidget, RotationAndScaleGoStraightIntoTheModel)
{
    // Setting the text is enough: the new value is in the model right away, with no apply step.
    widget.GetRotateXEdit()->setText("30");
    widget.GetRotateYEdit()->setText("-15.5");
    widget.GetRotateZEdit()->setText("90");
    EXPECT_EQ(Model()->GetRotation(), EKC::EKPoint3d(30.0, -15.5, 90.0));
    // The single scale field drives all three axes, so 2.5 becomes (2.5, 2.5, 2.5), and clearing
    // it writes a scale of zero.
    widget.GetScaleEdit()->setText("2.5");
    EXPECT_EQ(Model()->GetScale(), EKC::EKPoint3d(2.5, 2.5, 2.5));
    widget.GetScaleEdit()->clear();
    EXPECT_EQ(Model()->GetScale(), EKC::EKPoint3d(0.0, 0.0, 0.0));
}

TEST_F(ModelPathWidget, NewPathPlacesACopyOfTheModelUnderTheCamera)
{
    EKC::EKCameraState state;
    state.m_dLongitude = 105.5;
    state.m_dLatitude = 32.25;
    scene->GetSphereCamera()->JumpTo(state, false);
    // The state is read back after the jump, so the model is compared with where the camera really
    // is.
    scene->GetSphereCamera()->GetCameraState(state);
    // The old model gets values unlike the expected ones. Height 300, altitude mode 2, the centre
    // alignment and the asynchronous flag must all be reset in the new model, not carried over.
    Model()->SetPosition(1.0, 2.0, 300.0);
    Model()->SetAltitudeMode(2);
    Model()->SetAlign(EKC::EKGeoEntity::ALIGN_CENTER);
    Model()->SetAsynLoaded(true);
    // Kept only to compare addresses: the widget gives the feature a new geometry and does not
    // edit the old one in place.
    const EKC::EKGeometry* before = Model();

    widget.SetModelPath("/data/点云.las");
    EXPECT_NE(Model(), before);
    // The engine holds the path in the local 8-bit encoding; the Chinese file name would expose a
    // wrong conversion.
    EXPECT_EQ(QString::fromLocal8Bit(Model()->GetFilePath().Cstr()), QString("/data/点云.las"));
    EXPECT_EQ(Model()->GetPosition(), EKC::EKPoint3d(state.m_dLongitude, state.m_dLatitude, 0.0));
    EXPECT_DOUBLE_EQ(Model()->GetPosition().x, 105.5);
    EXPECT_EQ(Model()->GetAltitudeMode(), 0);
    EXPECT_EQ(Model()->GetAlign(), 0);
    EXPECT_FALSE(Model()->IsAsynLoaded());
}

TEST_F(ModelPathWidget, FileChoiceIsPassedOnAlsoWhenCancelled)
{
    ScriptedPrompts prompts;
    QSignalSpy chosen(&widget, &KVRModelPathWidget::SignalModelPath);
    emit widget.GetSelectButton()->released();
    // A cancelled choice still sends the signal, with an empty path, so a receiver has to handle
    // the empty string.
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toString(), QString(""));
    ASSERT_EQ(prompts.Requests().size(), 1);
    EXPECT_EQ(prompts.Requests()[0].filter, QString("支持格式(*.las);;(*.las)"));

    prompts.SetReply([](const KVRPromptRequest&) { return QVariant(QString("/data/a.las")); });
    emit widget.GetSelectButton()->released();
    ASSERT_EQ(chosen.count(), 2);
    EXPECT_EQ(chosen.at(1).at(0).toString(), QString("/data/a.las"));
    EXPECT_TRUE(widget.GetPathEdit()->text().isEmpty()) << "the host decides about the path";
}

TEST(ModelPathWidgetAlone, WithoutFeatureOrEngineNothingHappens)
{
    ScriptedPrompts prompts;
    KVRModelPathWidget widget(nullptr, nullptr);
    QSignalSpy chosen(&widget, &KVRModelPathWidget::SignalModelPath);
    // Without an engine the button neither asks for a file nor signals, unlike a cancelled choice,
    // which does signal.
    emit widget.GetSelectButton()->released();
    EXPECT_EQ(chosen.count(), 0);
    EXPECT_TRUE(prompts.Requests().isEmpty());
    widget.SetModelPath("/data/a.las");
    widget.SetScale(3.0);

    // A feature without geometry is the second empty case: the rotation has nothing to go to, and
    // no geometry may be created for it.
    EKC::EKFeature empty;
    widget.SetModelFeature(&empty);
    widget.SetRotation(1.0, 2.0, 3.0);
    EXPECT_EQ(empty.GetGeometry(), nullptr);
}

class ModelStylePage : public testing::Test
{
protected:
    KVRModelStyleInfo page;
};

TEST_F(ModelStylePage, OpacityIsRoundedUpOnWritingAndTruncatedOnReading)
{
    EXPECT_FALSE(page.GetCustomStyleGroup()->isChecked());
    EXPECT_FALSE(page.GetColorEdit()->isEnabled());
    EXPECT_EQ(page.GetDrawModeBox()->currentIndex(), 1);
    EXPECT_EQ(page.GetOpacityBox()->value(), 100);

    // The scripted colour stands for the user's choice when the colour field is clicked.
    ScriptedPrompts prompts([](const KVRPromptRequest&) { return QVariant(QColor(10, 20, 30)); });
    page.GetColorEdit()->clicked();
    EXPECT_EQ(page.GetColor(), QColor(10, 20, 30));
    EXPECT_EQ(page.GetColorEdit()->styleSheet(), QString("background-color:rgb(10,20,30)"));

    // Percent becomes alpha by rounding up: 70 gives 178.5 and so 179, 1 gives 2.55 and so 3.
    // Reading truncates: 179 * 100 / 255 is 70.2 and so 70, 3 gives 1.2 and so 1. Truncating both
    // ways would turn 70 into 178 and then 69, so the two roundings have to be changed together.
    const struct
    {
        int opacity;
        int alpha;
    } cases[] = {{70, 179}, {1, 3}, {100, 255}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opacity);
        page.GetSingleColorGroup()->setChecked(true);
        page.GetOpacityBox()->setValue(c.opacity);
        EKC::EKEntityStyle3D style;
        page.ApplyToEntityStyle(&style);
        EXPECT_TRUE(style.IsUsingSingleColor());
        int r = 0, g = 0, b = 0, a = 0;
        style.GetSingleColor().GetRGBA(r, g, b, a);
        EXPECT_EQ(QColor(r, g, b), QColor(10, 20, 30));
        EXPECT_EQ(a, c.alpha);

        // A fresh page does the reading, so the values can only come from the style and not from
        // what was set on the first page.
        KVRModelStyleInfo reader;
        reader.SetModelStyleValue(&style);
        EXPECT_TRUE(reader.GetCustomStyleGroup()->isChecked());
        EXPECT_TRUE(reader.GetSingleColorGroup()->isChecked());
        EXPECT_EQ(reader.GetOpacityBox()->value(), c.opacity);
        EXPECT_EQ(reader.GetColor(), QColor(10, 20, 30, c.alpha));
    }
}

TEST_F(ModelStylePage, DrawModeAndSwitchesRoundTrip)
{
    // The list position is not the engine's polygon mode: positions 1 and 2 stand for modes 3 and
    // 2. Reordering the entries therefore needs the mapping changed in both directions.
    const struct
    {
        int index;
        int mode;
    } cases[] = {{0, 1}, {1, 3}, {2, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        page.GetDrawModeBox()->setCurrentIndex(c.index);
        // One switch is on in each case, so two switches wired to each other's setting would be
        // noticed.
        page.GetBothFaceCheckBox()->setChecked(c.index == 0);
        page.GetLightCheckBox()->setChecked(c.index == 1);
        page.GetTextureCheckBox()->setChecked(c.index == 2);
        EKC::EKEntityStyle3D style;
        page.ApplyToEntityStyle(&style);
        EXPECT_EQ(style.GetPolygonMode(), c.mode);
        EXPECT_EQ(style.IsUsingBothFace(), c.index == 0);
        EXPECT_EQ(style.IsUsingLight(), c.index == 1);
        EXPECT_EQ(style.IsUsingTexture(), c.index == 2);

        KVRModelStyleInfo reader;
        reader.SetModelStyleValue(&style);
        EXPECT_EQ(reader.GetDrawModeBox()->currentIndex(), c.index);
        EXPECT_EQ(reader.GetBothFaceCheckBox()->isChecked(), c.index == 0);
        EXPECT_EQ(reader.GetLightCheckBox()->isChecked(), c.index == 1);
        EXPECT_EQ(reader.GetTextureCheckBox()->isChecked(), c.index == 2);
    }
    // Modes 0 and 4 lie outside the mapped 1 to 3 and leave the selection alone. Position 2 is set
    // first because it differs from the starting position 1, so a fall back to the default would
    // show.
    for (int mode : {0, 4}) {
        SCOPED_TRACE(mode);
        page.GetDrawModeBox()->setCurrentIndex(2);
        EKC::EKEntityStyle3D style;
        style.SetPolygonMode(mode);
        page.SetModelStyleValue(&style);
        EXPECT_EQ(page.GetDrawModeBox()->currentIndex(), 2);
    }
}

TEST_F(ModelStylePage, StyleWithoutSingleColourKeepsColourAndOpacity)
{
    EKC::EKEntityStyle3D coloured;
    coloured.SetUsingSingleColor(true);
    coloured.SetSingleColor(KVR::KVRStylePageTool::ToEngineColor(QColor(200, 100, 50), 128));
    // Alpha 128 is 50.2 percent and is truncated to 50, which on the way back gives 127.5 and so
    // 128 again.
    page.SetModelStyleValue(&coloured);
    ASSERT_EQ(page.GetOpacityBox()->value(), 50);

    EKC::EKEntityStyle3D plain;
    // A style without a single colour unticks the group and disables the field, but the last
    // colour and opacity remain for when the group is ticked again.
    page.SetModelStyleValue(&plain);
    EXPECT_FALSE(page.GetSingleColorGroup()->isChecked());
    EXPECT_FALSE(page.GetColorEdit()->isEnabled());
    EXPECT_EQ(page.GetOpacityBox()->value(), 50);
    EXPECT_EQ(page.GetColor(), QColor(200, 100, 50, 128));
    EXPECT_EQ(page.GetColorEdit()->styleSheet(), QString("background-color:rgb(200,100,50)"));

    // A cancelled colour choice and a null style change nothing.
    ScriptedPrompts prompts;
    page.GetColorEdit()->clicked();
    EXPECT_EQ(page.GetColor(), QColor(200, 100, 50, 128));
    page.SetModelStyleValue(nullptr);
    page.ApplyToEntityStyle(nullptr);
    EXPECT_FALSE(page.GetSingleColorGroup()->isChecked());
    EXPECT_EQ(page.GetOpacityBox()->value(), 50);
}

} // namespace
