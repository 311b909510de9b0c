// The layer information page: what it shows of the values it is given and what it reads back.
#include "batchstylefixture.h"
#include "urlopenrecorder.h"

#include "widget/kvrlayerinfo.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

using BatchStyleTest::FieldIn;
using BatchStyleTest::LabelWithText;
using BatchStyleTest::LinkLabel;
using KVR::KVRLayerInfo;


// The slider holds whole percents, so 55.5 is cut to 55 and the field, which follows the slider,
// shows "55". Zero equals the slider's starting value, so no change is signalled and the field
// stays empty; GetOpacity then reads the empty text as 0.0.
TEST(LayerInfoPage, OpacityFieldFollowsTheSliderAndIsWhatIsRead)
{
    const struct
    {
        const char* name;
        double percent;
        int slider;
        const char* field;
        double read;
    } cases[] = {
        {"fraction truncated", 55.5, 55, "55", 55.0},
        {"zero sends no change", 0.0, 0, "", 0.0},
        {"full", 100.0, 100, "100", 100.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KVRLayerInfo page(nullptr, nullptr);
        page.SetLayerInfo("n", "t", "e", c.percent, true);
        QSlider* slider = page.findChild<QSlider*>();
        ASSERT_NE(slider, nullptr);
        EXPECT_EQ(slider->value(), c.slider);
        ASSERT_NE(FieldIn(&page, "图层不透明度"), nullptr);
        EXPECT_EQ(FieldIn(&page, "图层不透明度")->text(), QString::fromUtf8(c.field));
        EXPECT_EQ(page.GetOpacity(), c.read);
        EXPECT_TRUE(page.IsLayerVisible());
    }

    KVRLayerInfo page(nullptr, nullptr);
    page.SetLayerInfo("n", "t", "e", 80.0, false);
    EXPECT_FALSE(page.IsLayerVisible());
    QLineEdit* opacity = FieldIn(&page, "图层不透明度");
    // The link between field and slider goes one way: typing 30 changes what GetOpacity reads but
    // leaves the slider at 80. Text that is no number reads as 0.0.
    opacity->clear();
    QTest::keyClicks(opacity, "30");
    EXPECT_EQ(page.GetOpacity(), 30.0);
    EXPECT_EQ(page.findChild<QSlider*>()->value(), 80);
    opacity->setText("abc");
    EXPECT_EQ(page.GetOpacity(), 0.0);
}

TEST(LayerInfoPage, RangesShowSixSignificantDigitsAndReadNonNumbersAsZero)
{
    KVRLayerInfo page(nullptr, nullptr);
    // The arguments are maximum distance, minimum distance, maximum pixel and minimum pixel. No
    // order between them is enforced: here the maximum distance is far below the minimum.
    page.SetVisibleRange(0.0000765432198, 123456789.0, 1.5, 0.0);
    EXPECT_EQ(FieldIn(&page, "图层可见距离", 0)->text(), "7.65432e-05");
    EXPECT_EQ(FieldIn(&page, "图层可见距离", 1)->text(), "1.23457e+08");
    EXPECT_EQ(FieldIn(&page, "图层可见像素", 0)->text(), "1.5");
    EXPECT_EQ(FieldIn(&page, "图层可见像素", 1)->text(), "0");
    // The getters parse the shown text, so digits dropped for display are lost: 123456789 comes
    // back as 123457000.
    EXPECT_DOUBLE_EQ(page.GetMaxVisibleDistance(), 7.65432e-05);
    EXPECT_DOUBLE_EQ(page.GetMinVisibleDistance(), 1.23457e+08);
    // The four range texts follow one other text, empty here because only SetVisibleRange was
    // called.
    EXPECT_EQ(page.GetValueTexts(), (QStringList{"", "7.65432e-05", "1.23457e+08", "1.5", "0"}));

    FieldIn(&page, "图层可见像素", 0)->setText("near");
    FieldIn(&page, "图层可见距离", 1)->setText("");
    EXPECT_EQ(page.GetMaxVisiblePixel(), 0.0);
    EXPECT_EQ(page.GetMinVisibleDistance(), 0.0);
    EXPECT_EQ(page.GetMinVisiblePixel(), 0.0);
}

TEST(LayerInfoPage, ReferenceRowAppearsWithTheAttribution)
{
    KVRLayerInfo page(nullptr, nullptr);
    page.resize(400, 400);
    // isVisible is true only when the parents are shown too, so without this the checks after
    // SetAttribution could not pass.
    page.show();
    QLabel* title = LabelWithText(&page, "引用地址：");
    QLabel* link = LinkLabel(&page);
    ASSERT_NE(title, nullptr);
    ASSERT_NE(link, nullptr);
    EXPECT_FALSE(title->isVisible());
    EXPECT_FALSE(link->isVisible());
    // Even null strings bring the row up: the call itself reveals it, not its content.
    page.SetAttribution(QString(), QString());
    EXPECT_TRUE(title->isVisible());
    EXPECT_TRUE(link->isVisible());
    EXPECT_EQ(link->text(), QString());
}

// Addresses with an http or https scheme, in either case, become an anchor; for the others only
// the caption is left. Address and caption are both escaped, so a quote in the address turns into
// an entity and stays inside the href value instead of ending it.
TEST(LayerInfoPage, AttributionFromAFileIsEscapedAndLinksOnlyToWebAddresses)
{
    const struct
    {
        const char* name;
        const char* link;
        const char* caption;
        const char* text;
    } cases[] = {
        {"script address", "javascript:x", "<b>x</b>", "&lt;b&gt;x&lt;/b&gt;"},
        {"file address", "file:///etc/passwd", "f", "f"},
        {"no address", "", "c", "c"},
        {"https with markup", "https://a/?b=<c>", "c&d", "<a href = \"https://a/?b=&lt;c&gt;\">c&amp;d</a>"},
        {"http", "http://example.org/", "map", "<a href = \"http://example.org/\">map</a>"},
        {"upper-case scheme", "HTTPS://X/", "x", "<a href = \"HTTPS://X/\">x</a>"},
        {"quote in address", "http://a/\"onclick=\"x", "q", "<a href = \"http://a/&quot;onclick=&quot;x\">q</a>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KVRLayerInfo::AttributionText(QString::fromUtf8(c.link), QString::fromUtf8(c.caption)),
                  QString::fromUtf8(c.text));
    }
}

TEST(LayerInfoPage, ClickingTheReferenceOpensOnlyWebLinks)
{
    const struct
    {
        const char* name;
        const char* link;
        const char* scheme;
        int opened;
    } cases[] = {
        {"script", "javascript:alert(1)", "javascript", 0},
        {"web", "https://example.org/a", "https", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set up for the scheme of the case before the click, so that its list tells afterwards
        // whether the address was opened.
        UrlOpenRecorder recorder(c.scheme);
        KVRLayerInfo page(nullptr, nullptr);
        page.resize(400, 400);
        page.show();
        page.SetAttribution(QString::fromUtf8(c.link), "click here, the caption is long enough");
        QLabel* link = LinkLabel(&page);
        ASSERT_NE(link, nullptr);
        // A label follows a link only when the click lands on the anchor's text, so the point lies
        // 4 pixels inside the left edge at half height. The script case has plain text there and
        // opens nothing.
        const QPoint inText(link->contentsRect().left() + 4, link->height() / 2);
        QTest::mouseClick(link, Qt::LeftButton, Qt::NoModifier, inText);
        EXPECT_EQ(recorder.Opened().size(), c.opened);
    }
}

// Backslashes are replaced one for one, so the two that begin a network path become two slashes.
// Paths already written with slashes and the empty name come back unchanged.
TEST(LayerInfoPage, ShownNameTurnsBackslashesIntoSlashes)
{
    const struct
    {
        const char* name;
        const char* shown;
    } cases[] = {
        {"D:\\maps\\a.zrc", "D:/maps/a.zrc"},
        {"/tmp/scratch/x/a.zrc", "/tmp/scratch/x/a.zrc"},
        {"\\\\server\\share\\b.shp", "//server/share/b.shp"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KVRLayerInfo::ShownName(QString::fromUtf8(c.name)), QString::fromUtf8(c.shown));
    }
}
