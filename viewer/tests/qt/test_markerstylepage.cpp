/*
 * Checks the marker style page, which edits a marker's icon and its label. A change in a control
 * emits the icon or label signal, and if the current feature carries a marker style, the values
 * are written into that style and the scene is refreshed. With no feature the signals still go out
 * but nothing is written. The fixture hands its own feature to the page and reads results back
 * from the feature's style, so page and style are compared independently. A derived fixture adds a
 * temporary icon folder for the modal chooser.
 */
#include "dialog/kvrmarkiconselectdialog.h"
#include "widget/kvrclickedlineedit.h"
#include "widget/kvrnavigateclickedlabel.h"
#include "widget/kvrpointpropertystyleinfo.h"

#include "dialogprobe.h"
#include "scriptedprompts.h"
#include "stylepagefixture.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using KVR::KVRMarkIconSelectDialog;
using KVR::KVRPointPropertyStyleInfo;
using KVR::KVRPromptRequest;
using StylePageTest::AlphaOf;

namespace {

class MarkerStylePage : public StylePageTest::SceneFixture
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first, before the page receives a feature and can act on the
        // scene.
        SceneFixture::SetUp();
        page.SlotGetFeature(feature.get());
    }

    // The cast is unchecked and holds because the fixture's feature is built with a marker style.
    // It must not be used on features of other style kinds.
    EKC::EKMarkerStyle3D* Style() const { return static_cast<EKC::EKMarkerStyle3D*>(StylePageTest::StyleOf(*feature)); }
    EKC::EKTextStyle* Text() const { return Style()->GetTextStyle(); }
    template <class Widget>
    Widget* Child(const char* name)
    {
        // Gives null when the name or the widget type does not match; the callers dereference
        // without checking.
        return page.findChild<Widget*>(name);
    }

    // Declared before page and so destroyed after it, because the page goes on writing to the
    // feature it was given.
    std::unique_ptr<EKC::EKFeature> feature = StylePageTest::MarkerFeature();
    KVRPointPropertyStyleInfo page{engine, nullptr};
    QSignalSpy iconSpy{&page, &KVRPointPropertyStyleInfo::SignalIconStyleValueChanged};
    QSignalSpy markSpy{&page, &KVRPointPropertyStyleInfo::SignalMarkStyleValueChanged};
};

TEST_F(MarkerStylePage, StartsWithPresetsAndEmitsNothing)
{
    KVRPointPropertyStyleInfo fresh(engine, nullptr);
    // Counted after construction, so the check covers what happens from here on and not the
    // constructor's own work.
    const int refreshes = Refreshes();
    QSignalSpy icon(&fresh, &KVRPointPropertyStyleInfo::SignalIconStyleValueChanged);
    QSignalSpy mark(&fresh, &KVRPointPropertyStyleInfo::SignalMarkStyleValueChanged);
    // The spies attach after construction, so this round is there to deliver signals that were
    // left queued.
    QCoreApplication::processEvents();
    EXPECT_EQ(icon.size() + mark.size(), 0);
    EXPECT_EQ(Refreshes(), refreshes);
    EXPECT_EQ(fresh.GetMarkAlign(), 5);
    EXPECT_EQ(fresh.findChild<QComboBox*>("markAlignBox")->currentText(), QString("右中"));
    EXPECT_EQ(fresh.GetMarkFontStyle(), QString("微软雅黑"));
    EXPECT_EQ(fresh.findChild<QComboBox*>("markFontStyleBox")->count(), 14);
    EXPECT_EQ(fresh.GetIconColor(), QColor(255, 255, 255, 255));
    EXPECT_EQ(fresh.GetMarkColor(), QColor(255, 255, 255, 255));
    EXPECT_EQ(fresh.GetMarkOutlineColor(), QColor(0, 0, 0, 255));
    EXPECT_TRUE(fresh.GetIconPath().isEmpty());
    // The page is not shown, so isHidden() tells an explicitly hidden box apart from one that is
    // merely not on screen yet.
    EXPECT_TRUE(fresh.GetHeightModeBox()->isHidden());
}

TEST_F(MarkerStylePage, IconOpacityBecomesTruncatedAlpha)
{
    // 50 percent of 255 is 127.5 and becomes 127; rounding would give 128. The order also matters:
    // each value differs from the one before it, since setting an unchanged value makes a spin box
    // emit nothing.
    const struct
    {
        int opacity;
        int alpha;
    } cases[] = {{50, 127}, {100, 255}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opacity);
        const int refreshes = Refreshes();
        Child<QSpinBox>("iconOpacityBox")->setValue(c.opacity);
        EXPECT_EQ(AlphaOf(Style()->GetIconColor()), c.alpha);
        // One change must cause exactly one redraw.
        EXPECT_EQ(Refreshes(), refreshes + 1);
    }
    EXPECT_EQ(iconSpy.size(), 3);
}

TEST_F(MarkerStylePage, LabelValuesReachTheTextStyle)
{
    auto* align = Child<QComboBox>("markAlignBox");
    // Chosen by its text, so the test checks that this entry stands for alignment 4 and not merely
    // that an index is passed on.
    align->setCurrentIndex(align->findText("中间"));
    EXPECT_EQ(Text()->GetAlign(), 4);

    page.SetMarkStyleValue(QColor(10, 20, 30), 50, QColor(40, 50, 60), 100, 18.5, 2, 7, 3, "宋体");
    // Red sits in the lowest byte, then green, then blue: 10, 20, 30 give 0x1E140A. The mask drops
    // the alpha byte, which is checked on its own below.
    EXPECT_EQ(Text()->GetForeColor().GetAsRGBA() & 0xFFFFFFu, 10u | 20u << 8 | 30u << 16);
    // The label's opacity is truncated like the icon's: 50 becomes 127.
    EXPECT_EQ(AlphaOf(Text()->GetForeColor()), 127);
    EXPECT_EQ(AlphaOf(Text()->GetOutLineColor()), 255);
    EXPECT_DOUBLE_EQ(Text()->GetFontSize(), 18.5);
    EXPECT_EQ(Text()->GetAlign(), 2);
    EXPECT_EQ(Text()->GetFontWeight(), 7);
    EXPECT_EQ(Text()->GetFontOutlineWeight(), 3);
    EXPECT_STREQ(Text()->GetFaceName().Cstr(), "宋体");
    EXPECT_FLOAT_EQ(Text()->GetScale(), 1.0f);
    EXPECT_EQ(page.GetMarkFontHoudu(), 7);
    EXPECT_EQ(page.GetMarkFontOutlineHoudu(), 3);

    // A face that is not offered keeps the box where it was.
    page.SetMarkStyleValue(QColor(10, 20, 30), 50, QColor(40, 50, 60), 100, 18.5, 2, 7, 3, "No Such Face");
    // Both the page and the written style keep the earlier face, so the unknown name reaches
    // neither.
    EXPECT_EQ(page.GetMarkFontStyle(), QString("宋体"));
    EXPECT_STREQ(Text()->GetFaceName().Cstr(), "宋体");

    // A weight field without a number counts as 0.
    Child<QLineEdit>("markFontWeightField")->setText("");
    EXPECT_EQ(page.GetMarkFontHoudu(), 0);
    EXPECT_EQ(Text()->GetFontWeight(), 0);
}

TEST_F(MarkerStylePage, CancelledColourKeepsTheChosenOneAndStillEmits)
{
    const struct
    {
        const char* field;
        QColor initial;
        std::function<QColor(KVRPointPropertyStyleInfo&)> colour;
        QSignalSpy* spy;
    } cases[] = {
        {"iconColorField", Qt::white, [](KVRPointPropertyStyleInfo& p) { return p.GetIconColor(); }, &iconSpy},
        {"markColorField", Qt::white, [](KVRPointPropertyStyleInfo& p) { return p.GetMarkColor(); }, &markSpy},
        {"markOutlineColorField", Qt::black, [](KVRPointPropertyStyleInfo& p) { return p.GetMarkOutlineColor(); },
            &markSpy},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        // Two of the rows share markSpy, so each row counts from its own starting point.
        const int emitted = c.spy->size();
        // The first click gets a colour, the second an invalid QVariant, which stands for Cancel.
        // The answers are used up in that order.
        QList<QVariant> answers{QColor(12, 34, 56), QVariant()};
        ScriptedPrompts prompts([&](const KVRPromptRequest&) { return answers.takeFirst(); });
        auto* field = Child<KVR::KVRClickedLineEdit>(c.field);
        QTest::mouseClick(field, Qt::LeftButton);
        QTest::mouseClick(field, Qt::LeftButton);
        ASSERT_EQ(prompts.Requests().size(), 2);
        for (const KVRPromptRequest& request : prompts.Requests()) {
            EXPECT_EQ(request.kind, KVRPromptRequest::Color);
            // Both prompts open with the preset colour; the second does not start from the colour
            // just chosen.
            EXPECT_EQ(request.initial.value<QColor>(), c.initial);
            EXPECT_TRUE(request.title.isEmpty());
        }
        EXPECT_EQ(c.colour(page), QColor(12, 34, 56));
        EXPECT_EQ(field->styleSheet(), QString("background-color:rgb(12,34,56)"));
        // The cancelled prompt emits as well, so two clicks give two signals although the colour
        // changed once.
        EXPECT_EQ(c.spy->size(), emitted + 2);
    }
    // The colours must also have reached the style, with red in the lowest byte again: 12, 34, 56.
    EXPECT_EQ(Style()->GetIconColor().GetAsRGBA() & 0xFFFFFFu, 12u | 34u << 8 | 56u << 16);
    EXPECT_EQ(Text()->GetOutLineColor().GetAsRGBA() & 0xFFFFFFu, 12u | 34u << 8 | 56u << 16);
}

TEST_F(MarkerStylePage, WithoutAFeatureEveryControlEmitsAndNothingIsWritten)
{
    // Detaches the page. The fixture still owns the feature, so Style() can go on reading it to
    // show that it stays untouched.
    page.SlotGetFeature(nullptr);
    // A copy taken after detaching, as Style() returns the live object and could not serve as its
    // own reference.
    const EKC::EKMarkerStyle3D before(*Style());
    const int refreshes = Refreshes();
    const struct
    {
        const char* name;
        std::function<void()> change;
        QSignalSpy* spy;
    } cases[] = {
        {"icon scale", [&] { Child<QDoubleSpinBox>("iconScaleBox")->setValue(2.5); }, &iconSpy},
        {"icon opacity", [&] { Child<QSpinBox>("iconOpacityBox")->setValue(40); }, &iconSpy},
        {"label opacity", [&] { Child<QSpinBox>("markOpacityBox")->setValue(40); }, &markSpy},
        {"outline opacity", [&] { Child<QSpinBox>("markOutlineOpacityBox")->setValue(40); }, &markSpy},
        {"font size", [&] { Child<QDoubleSpinBox>("markFontSizeBox")->setValue(12); }, &markSpy},
        {"alignment", [&] { Child<QComboBox>("markAlignBox")->setCurrentIndex(0); }, &markSpy},
        {"font weight", [&] { Child<QLineEdit>("markFontWeightField")->setText("5"); }, &markSpy},
        {"outline weight", [&] { Child<QLineEdit>("markOutlineWeightField")->setText("6"); }, &markSpy},
        {"face", [&] { Child<QComboBox>("markFontStyleBox")->setCurrentIndex(0); }, &markSpy},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int emitted = c.spy->size();
        c.change();
        EXPECT_EQ(c.spy->size(), emitted + 1);
    }
    // The label signal carries all label values whichever control changed. The last one, sent by
    // the face box, therefore still has the outline weight 6 from the row before it at position 7.
    EXPECT_EQ(markSpy.last().at(7).toInt(), 6);
    EXPECT_EQ(markSpy.last().at(8).toString(), QString("Arial Unicode MS"));
    EXPECT_EQ(Refreshes(), refreshes);
    EXPECT_FLOAT_EQ(Style()->GetIconScale(), before.GetIconScale());
    EXPECT_EQ(Style()->GetIconColor().GetAsRGBA(), before.GetIconColor().GetAsRGBA());
    EXPECT_EQ(Text()->GetAlign(), before.GetTextStyle()->GetAlign());
}

// Marker pictures in a temporary icon folder for the chooser that "..." opens.
class MarkerStylePageIcons : public MarkerStylePage
{
protected:
    void SetUp() override
    {
        // The base SetUp attaches the feature, which the icon value set below needs in order to
        // reach the style.
        MarkerStylePage::SetUp();
        ASSERT_TRUE(folder.isValid());
        for (const char* name : {"a.png", "b.png"}) {
            QImage image(32, 32, QImage::Format_ARGB32);
            image.fill(Qt::green);
            ASSERT_TRUE(image.save(folder.filePath(name)));
        }
        KVRMarkIconSelectDialog::SetIconFolderForTest(folder.path() + "/");
        // Gives the page a current icon from the folder. This emits, so the spy is cleared and
        // later counts come from the chooser alone.
        page.SetIconStyleValue(folder.filePath("a.png"), 1.0, QColor(255, 255, 255), 100);
        iconSpy.clear();
    }
    // The folder setting is static and would otherwise outlive the temporary directory it names.
    void TearDown() override { KVRMarkIconSelectDialog::SetIconFolderForTest(QString()); }

    void ChooseInDialog(std::function<void(KVRMarkIconSelectDialog*)> steps)
    {
        // Queued before the click, because the click opens a modal dialog and returns only once
        // the steps have closed it.
        StylePageTest::WhenModal<KVRMarkIconSelectDialog>(std::move(steps));
        QTest::mouseClick(FindButton(&page, "..."), Qt::LeftButton);
    }
    QLabel* Preview() { return Child<QLabel>("iconPreview"); }

    QTemporaryDir folder;
};

TEST_F(MarkerStylePageIcons, ChoosingAnotherIconWritesIt)
{
    // The style stores the path in the local 8-bit encoding, so the expected text is converted the
    // same way.
    ASSERT_STREQ(Style()->GetIconPath().Cstr(), folder.filePath("a.png").toLocal8Bit().constData());
    ChooseInDialog([](KVRMarkIconSelectDialog* d) {
        EXPECT_EQ(d->windowType(), Qt::Drawer);
        EXPECT_TRUE(d->windowFlags().testFlag(Qt::WindowCloseButtonHint));
        // Index 1 is b.png. The current a.png lies in the folder and so adds no tile that would
        // shift the order.
        QTest::mouseClick(d->findChildren<KVR::KVRNavigateClickedLabel*>().at(1), Qt::LeftButton);
        QTest::mouseClick(FindButton(d, "确定"), Qt::LeftButton);
    });
    ASSERT_EQ(iconSpy.size(), 1);
    EXPECT_EQ(page.GetIconPath(), folder.filePath("b.png"));
    EXPECT_STREQ(Style()->GetIconPath().Cstr(), folder.filePath("b.png").toLocal8Bit().constData());
    // The page's preview is 25 x 25, smaller than the 32 x 32 used inside the chooser.
    EXPECT_EQ(Preview()->pixmap(Qt::ReturnByValue).size(), QSize(25, 25));
}

TEST_F(MarkerStylePageIcons, ChoosingTheCurrentIconEmitsNothing)
{
    const int refreshes = Refreshes();
    // OK without a selection returns the initial path, which equals the current icon, so the page
    // has nothing to write or redraw.
    ChooseInDialog([](KVRMarkIconSelectDialog* d) { QTest::mouseClick(FindButton(d, "确定"), Qt::LeftButton); });
    EXPECT_EQ(iconSpy.size(), 0);
    EXPECT_EQ(Refreshes(), refreshes);
    // Cancelling keeps the current icon the same way.
    ChooseInDialog([](KVRMarkIconSelectDialog* d) { QTest::mouseClick(FindButton(d, "取消"), Qt::LeftButton); });
    EXPECT_EQ(iconSpy.size(), 0);
}

TEST_F(MarkerStylePageIcons, NoIconWritesAnEmptyPathAndClearsThePreview)
{
    // Confirms that a preview is present, so that the null check at the end shows a real change.
    ASSERT_FALSE(Preview()->pixmap(Qt::ReturnByValue).isNull());
    ChooseInDialog([](KVRMarkIconSelectDialog* d) {
        QTest::mouseClick(FindButton(d, "无图标"), Qt::LeftButton);
        QTest::mouseClick(FindButton(d, "确定"), Qt::LeftButton);
    });
    ASSERT_EQ(iconSpy.size(), 1);
    // The first argument of the icon signal is the path; receivers must accept an empty one as "no
    // icon".
    EXPECT_TRUE(iconSpy[0][0].toString().isEmpty());
    EXPECT_STREQ(Style()->GetIconPath().Cstr(), "");
    EXPECT_TRUE(Preview()->pixmap(Qt::ReturnByValue).isNull());
    // From no icon, "no icon" again still emits: the empty path is never "the current icon".
    ChooseInDialog([](KVRMarkIconSelectDialog* d) { QTest::mouseClick(FindButton(d, "确定"), Qt::LeftButton); });
    EXPECT_EQ(iconSpy.size(), 2);
}

TEST_F(MarkerStylePage, OtherStyleKindsAreNotWritten)
{
    // Both features hold marker geometry and differ only in style: one has a polygon style, the
    // other none. Either way the page has no marker style to write to.
    auto polygonStyled = StylePageTest::FeatureWith(new EKC::EKGeoMarker, new EKC::EKSimplePolygonStyle3D);
    auto unstyled = StylePageTest::FeatureWith(new EKC::EKGeoMarker, nullptr);
    for (EKC::EKFeature* other : {polygonStyled.get(), unstyled.get()}) {
        page.SlotGetFeature(other);
        const int refreshes = Refreshes();
        // Steps from the current value, because the box signals only when its value changes and it
        // keeps its value from the previous feature.
        Child<QSpinBox>("iconOpacityBox")->setValue(Child<QSpinBox>("iconOpacityBox")->value() + 10);
        Child<QSpinBox>("markOpacityBox")->setValue(Child<QSpinBox>("markOpacityBox")->value() + 10);
        // The icon write refreshes; the label write on a marker without a marker style does not.
        EXPECT_EQ(Refreshes(), refreshes + 1);
    }
    // The foreign style is neither replaced nor converted, and a missing one is not created on
    // demand.
    EXPECT_EQ(polygonStyled->GetGeometry()->GetStyle()->GetType(), EKC::EKStyle::STYLE_SIMPLE_POLYGON);
    EXPECT_EQ(unstyled->GetGeometry()->GetStyle(), nullptr);
}

} // namespace
