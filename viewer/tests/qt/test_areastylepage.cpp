/*
 * Drives the area style page against real features and checks what reaches their styles. Edits in
 * the widgets pass through slots that write the fill or outline of the current feature, ask for a
 * refresh and send a change signal, but the fill slots work only after ConnectSignals. The custom
 * style switch removes the whole style or builds it again from the widgets. The remaining tests
 * give the page features that do not suit it, such as a polyline or a polygon with a line style,
 * and check that their styles are not written wrongly.
 */
#include "widget/kvrclickedlineedit.h"
#include "widget/kvrareastyleinfo.h"
#include "widget/kvrlinestyleinfo.h"
#include "widget/kvrtexturepictureinfo.h"

#include "dialogprobe.h"
#include "scriptedprompts.h"
#include "stylepagefixture.h"

#include "ektextureparam.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

using KVR::KVRAreaStyleInfo;
using KVR::KVRPromptRequest;
using StylePageTest::AlphaOf;

namespace {

// Starts with a polygon that has a polygon style and is already handed to the page, but with the
// signals not yet connected, so a test can look at the page on both sides of that step.
class AreaStylePage : public StylePageTest::SceneFixture
{
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        page.SlotGetFeature(feature.get());
    }

    // Looked up afresh on each call, because the custom switch deletes and rebuilds the style and
    // a kept pointer would go stale. The type is checked before the cast, but the check does not
    // stop the test.
    EKC::EKSimplePolygonStyle3D* Style() const
    {
        EKC::EKStyle* style = StylePageTest::StyleOf(*feature);
        EXPECT_TRUE(style && style->GetType() == EKC::EKStyle::STYLE_SIMPLE_POLYGON);
        return static_cast<EKC::EKSimplePolygonStyle3D*>(style);
    }
    const EKC::EKSimpleLineStyle3D* Outline() const
    {
        return static_cast<const EKC::EKSimpleLineStyle3D*>(Style()->GetOutlineStyle());
    }
    // Relies on the order of the children: the first spin box is the fill's, and the outline page
    // has one of its own.
    QSpinBox* OpacityBox() { return page.findChildren<QSpinBox*>().at(0); }
    QSpinBox* OutlineOpacityBox() { return page.GetOutlinePage()->findChild<QSpinBox*>(); }
    QCheckBox* Switch(const char* text)
    {
        for (QCheckBox* box : page.findChildren<QCheckBox*>())
            if (box->text() == QString(text))
                return box;
        // A null result means the text on the box has changed.
        return nullptr;
    }

    // Declared before the page, so the page is destroyed first and its feature is still there at
    // that time.
    std::unique_ptr<EKC::EKFeature> feature =
        StylePageTest::FeatureWith(new EKC::EKGeoPolygon3D, new EKC::EKSimplePolygonStyle3D);
    KVRAreaStyleInfo page{engine, nullptr};
    QSignalSpy spy{&page, &KVRAreaStyleInfo::SignalAreaStyleVauleChanged};
};

TEST_F(AreaStylePage, OpacityIsTruncatedInTheSlotsAndRoundedUpByTheSwitch)
{
    page.ConnectSignals();
    page.SetAreaStyleValue(QColor(10, 20, 30), 40, true, true, QColor(1, 2, 3), 70, 2.0, 1);
    OpacityBox()->setValue(70);
    // 70 % of 255 is 178.5: the spin box's slot cuts it to 178, while building the style through
    // the switch below rounds it up to 179, for the fill and the outline alike.
    EXPECT_EQ(AlphaOf(Style()->GetFillColor()), 178);

    QCheckBox* custom = page.GetCustomStyleCheckBox();
    custom->setCheckState(Qt::Checked);
    EXPECT_EQ(AlphaOf(Style()->GetFillColor()), 179);
    ASSERT_NE(Outline(), nullptr);
    EXPECT_EQ(AlphaOf(Outline()->GetLineColor()), 179);
    EXPECT_EQ(Outline()->GetLineWidth(), 2.0f);
    EXPECT_EQ(Outline()->GetLineType(), 1);

    OpacityBox()->setValue(100);
    EXPECT_EQ(AlphaOf(Style()->GetFillColor()), 255);
}

TEST_F(AreaStylePage, CustomSwitchRemovesAndRebuildsTheStyle)
{
    page.ConnectSignals();
    page.SetAreaStyleValue(QColor(200, 150, 100), 50, false, true, QColor(1, 2, 3), 100, 3.0, 2);
    QCheckBox* custom = page.GetCustomStyleCheckBox();
    // Checking first makes the following uncheck a real change; a box that is already unchecked
    // would send nothing.
    custom->setCheckState(Qt::Checked);
    custom->setCheckState(Qt::Unchecked);
    // Unchecking takes the style off the geometry altogether, so Style() must not be used until
    // the box is checked again.
    EXPECT_EQ(feature->GetGeometry()->GetStyle(), nullptr);
    EXPECT_FALSE(page.GetOutlinePage()->isEnabled());
    EXPECT_FALSE(Switch("是否填充")->isEnabled());

    const int refreshes = Refreshes();
    custom->setCheckState(Qt::Checked);
    EXPECT_EQ(Refreshes(), refreshes + 1);
    EXPECT_TRUE(page.GetOutlinePage()->isEnabled());
    // Red is in the lowest byte, then green, then blue: 200, 150 and 100. The mask drops the
    // alpha, which other tests cover.
    EXPECT_EQ(Style()->GetFillColor().GetAsRGBA() & 0xFFFFFFu, 200u | 150u << 8 | 100u << 16);
    // The third argument of SetAreaStyleValue is the fill flag and the fourth the outline flag, so
    // false and true arrive here in that order.
    EXPECT_FALSE(Style()->IsFill());
    EXPECT_TRUE(Style()->IsOutlineVisible());
    EXPECT_EQ(Outline()->GetLineType(), 2);

    // Partially checked keeps the style and the widgets as they are.
    custom->setCheckState(Qt::PartiallyChecked);
    EXPECT_EQ(Style()->GetFillColor().GetAsRGBA() & 0xFFFFFFu, 200u | 150u << 8 | 100u << 16);
    EXPECT_TRUE(page.GetOutlinePage()->isEnabled());
}

TEST_F(AreaStylePage, PartiallyCheckedSwitchesRepeatThePreviousFlag)
{
    page.ConnectSignals();
    QCheckBox* fill = Switch("是否填充");
    QCheckBox* outline = Switch("是否显示轮廓线");
    fill->setCheckState(Qt::Checked);
    fill->setCheckState(Qt::PartiallyChecked);
    ASSERT_EQ(spy.size(), 2);
    // The signal carries the flags the other way round from SetAreaStyleValue: the outline at
    // index 2 and the fill at 3. The partial state sends a signal too, repeating the true from
    // before.
    EXPECT_TRUE(spy.last().at(3).toBool());
    EXPECT_TRUE(Style()->IsFill());

    // The outline goes through Unchecked first, so here the repeated flag is false; together the
    // two boxes show that a partial state has no fixed meaning of its own.
    outline->setCheckState(Qt::Checked);
    outline->setCheckState(Qt::Unchecked);
    outline->setCheckState(Qt::PartiallyChecked);
    EXPECT_FALSE(spy.last().at(2).toBool());
    EXPECT_FALSE(Style()->IsOutlineVisible());
}

TEST_F(AreaStylePage, FillingBeforeConnectSignalsWritesOnlyTheOutline)
{
    EKC::EKSimplePolygonStyle3D* style = Style();
    // A filled blue style, the opposite of what is asked for below, so any write to the fill would
    // be seen.
    style->SetFill(true);
    style->SetFillColor(EKC::EKColor3(0.0f, 0.0f, 1.0f, 1.0f));
    page.SetAreaStyleValue(QColor(255, 0, 0), 30, false, false, QColor(0, 255, 0), 50, 5.0, 3);
    // The page's own values change while the fill in the style stays; the outline is written
    // regardless, with 50 % of 255 = 127.5 cut to 127.
    EXPECT_EQ(spy.size(), 0);
    EXPECT_TRUE(Style()->IsFill());
    EXPECT_EQ(Style()->GetFillColor().GetAsRGBA(), EKC::EKColor3(0.0f, 0.0f, 1.0f, 1.0f).GetAsRGBA());
    ASSERT_NE(Outline(), nullptr);
    EXPECT_EQ(AlphaOf(Outline()->GetLineColor()), 127);
    EXPECT_EQ(Outline()->GetLineWidth(), 5.0f);
    EXPECT_EQ(Outline()->GetLineType(), 3);
    EXPECT_EQ(page.GetOutlineColor(), QColor(0, 255, 0));
    EXPECT_EQ(page.GetAreaColor(), QColor(255, 0, 0));
    EXPECT_FALSE(page.IsAreaFill());
}

TEST_F(AreaStylePage, PolylineIsRefreshedButNotChanged)
{
    auto line = StylePageTest::FeatureWith(new EKC::EKGeoPolyline3D, new EKC::EKSimpleLineStyle3D);
    page.SlotGetFeature(line.get());
    page.ConnectSignals();
    const int refreshes = Refreshes();
    OpacityBox()->setValue(10);
    Switch("是否填充")->setCheckState(Qt::Checked);
    // One refresh for the opacity and one for the fill, although neither changes the line: its
    // alpha stays 255, where 10 % would have made it 25.
    EXPECT_EQ(Refreshes(), refreshes + 2);
    EXPECT_EQ(AlphaOf(static_cast<EKC::EKSimpleLineStyle3D*>(line->GetGeometry()->GetStyle())->GetLineColor()), 255);
    page.GetCustomStyleCheckBox()->setCheckState(Qt::Checked);
    page.GetCustomStyleCheckBox()->setCheckState(Qt::Unchecked);
    // The custom switch does less than the slots here: it neither refreshes nor removes the style
    // of a polyline.
    EXPECT_EQ(Refreshes(), refreshes + 2);
    EXPECT_NE(line->GetGeometry()->GetStyle(), nullptr);
}

TEST_F(AreaStylePage, EachConnectSignalsConnectsAgain)
{
    const int refreshes = Refreshes();
    OpacityBox()->setValue(20);
    EXPECT_EQ(spy.size(), 0);
    page.ConnectSignals();
    OpacityBox()->setValue(30);
    EXPECT_EQ(spy.size(), 1);
    // The connections are not unique, so after a second call one edit runs the slots twice: 1
    // signal before and 2 now make 3, and the refreshes grow in step. Callers that want one write
    // per edit must connect once.
    page.ConnectSignals();
    OpacityBox()->setValue(40);
    EXPECT_EQ(spy.size(), 3);
    EXPECT_EQ(Refreshes(), refreshes + 3);
}

TEST_F(AreaStylePage, ColourDialogStartsWhiteAndCancelKeepsTheColour)
{
    page.ConnectSignals();
    page.SetAreaStyleValue(QColor(10, 20, 30), 100, true, true, QColor(1, 2, 3), 100, 1.0, 0);
    // Taken in order: an invalid answer cancels the first dialog, and the second picks a colour.
    QList<QVariant> answers{QVariant(), QColor(70, 80, 90)};
    ScriptedPrompts prompts([&](const KVRPromptRequest&) { return answers.takeFirst(); });
    // Filling in the values has already sent signals, which must not count towards the cancelled
    // dialog.
    spy.clear();
    QTest::mouseClick(page.findChild<KVR::KVRClickedLineEdit*>(), Qt::LeftButton);
    EXPECT_EQ(page.GetAreaColor(), QColor(10, 20, 30));
    // Cancelling keeps the colour but still sends one change signal.
    EXPECT_EQ(spy.size(), 1);
    QTest::mouseClick(page.findChild<KVR::KVRClickedLineEdit*>(), Qt::LeftButton);
    EXPECT_EQ(page.GetAreaColor(), QColor(70, 80, 90));
    EXPECT_EQ(Style()->GetFillColor().GetAsRGBA() & 0xFFFFFFu, 70u | 80u << 8 | 90u << 16);
    ASSERT_EQ(prompts.Requests().size(), 2);
    // The dialog is offered white and not the page's present colour, which was 10, 20, 30.
    EXPECT_EQ(prompts.Requests()[0].initial.value<QColor>(), QColor(Qt::white));
}

TEST_F(AreaStylePage, TextureButtonAsksForABackupThenOpensTheWindow)
{
    page.ConnectSignals();
    QSignalSpy backup(&page, &KVRAreaStyleInfo::SignalNeedBackUpTextureParam);
    bool opened = false;
    // Set up before the click, because the modal window keeps the click from returning until the
    // callback rejects it. The backup request is counted inside the callback, which proves it came
    // before the window opened.
    StylePageTest::WhenModal<KVR::KVRTexturePictureInfo>([&](KVR::KVRTexturePictureInfo* window) {
        opened = true;
        EXPECT_EQ(window, page.GetTexturePictureInfo());
        EXPECT_EQ(backup.size(), 1);
        EXPECT_EQ(window->windowType(), Qt::Drawer);
        EXPECT_EQ(window->windowTitle(), QString("纹理参数设置"));
        window->reject();
    });
    QTest::mouseClick(FindButton(&page, "纹理贴图"), Qt::LeftButton);
    // Without this check a window that never opened would pass, since the expectations above would
    // simply not run.
    EXPECT_TRUE(opened);
}

// A polygon read from a file may carry a line style: writes that need a polygon style must not
// go through it.
TEST_F(AreaStylePage, PolygonWithALineStyleIsNotWrittenThroughIt)
{
    auto* lineStyle = new EKC::EKSimpleLineStyle3D;
    lineStyle->SetLineWidth(7.0f);
    feature = StylePageTest::FeatureWith(new EKC::EKGeoPolygon3D, lineStyle);
    // The assignment above has destroyed the former feature, so the page gets the new one before
    // anything else happens. The texture window keeps a feature of its own and has to be told
    // separately.
    page.SlotGetFeature(feature.get());
    page.GetTexturePictureInfo()->SlotGetFeature(feature.get());
    page.ConnectSignals();

    OutlineOpacityBox()->setValue(OutlineOpacityBox()->value() + 5);
    page.GetTexturePictureInfo()->SetTextureValue(1, 2.0, 1, 2.0, 0.0, 0.0, 0.0, "x.png");
    auto* uSize = page.GetTexturePictureInfo()->findChild<QLineEdit*>("uSizeField");
    uSize->setFocus();
    // A key press counts as a user's edit; setText would not send textEdited.
    QTest::keyClick(uSize, Qt::Key_Backspace);
    // Stops the test if the style was replaced, because the lines below read through the old
    // pointer.
    ASSERT_EQ(feature->GetGeometry()->GetStyle(), lineStyle);
    EXPECT_EQ(lineStyle->GetLineWidth(), 7.0f);
    EXPECT_EQ(AlphaOf(lineStyle->GetLineColor()), 255);

    OpacityBox()->setValue(60);
    // Changing the fill opacity does put a polygon style in place of the line style, with 60 % of
    // 255 = 153; lineStyle must not be read after this.
    EXPECT_EQ(AlphaOf(Style()->GetFillColor()), 153);
}

} // namespace
