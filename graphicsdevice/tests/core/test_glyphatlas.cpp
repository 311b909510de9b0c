// The glyph atlas on real system fonts: font files and fallbacks, font sharing, measuring,
// halo and fill rasterising, shelf packing into pages and what reaches the textures.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <type_traits>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "coredoubles.h"
#include "ekfile.h"
#include "ekfont.h"
#include "ekfontitem.h"
#include "ekfontmanager.h"
#include "ekfonttextureitem.h"
#include "ekstring.h"
#include "enginelog.h"
#include "ektextrenderelement.h"
#include "ektextstyle.h"
#include "tempappdata.h"

using namespace EKC;
using GDTest::DeviceDouble;
using GDTest::RecordingTexture;

// Copying is ruled out at compile time for all three owners. A member-wise copy would leave two
// objects releasing the same library, faces or textures, so these checks must keep holding when
// members are added.
static_assert(!std::is_copy_constructible<EKFontManager>::value, "a manager owns its library and fonts");
static_assert(!std::is_copy_assignable<EKFontManager>::value, "a manager owns its library and fonts");
static_assert(!std::is_copy_constructible<EKFont>::value, "a font owns its face, glyphs and pages");
static_assert(!std::is_copy_assignable<EKFont>::value, "a font owns its face, glyphs and pages");
static_assert(!std::is_copy_constructible<EKFontTextureItem>::value, "a page owns its textures");
static_assert(!std::is_copy_assignable<EKFontTextureItem>::value, "a page owns its textures");

namespace {

// Both files must be installed below the system font folder, or the tests that compare paths and
// glyphs cannot pass.
const EKString kCjkFile = EKFile::GetSystemFontPath() + "/truetype/wqy/wqy-zenhei.ttc";
const EKString kDejaVuFile = EKFile::GetSystemFontPath() + "/truetype/dejavu/DejaVuSans.ttf";

// Measures text in the given style with the device's font manager.
class Measure
{
public:
    // The element is given the style's address, so callers declare the style first and keep it
    // alive. Text and style must both be set before the manager is asked, since an element lacking
    // either is left untouched.
    Measure(DeviceDouble& device, EKTextStyle& style, const char* text)
    {
        m_Element.m_strText = text;
        m_Element.SetTextStyle(&style);
        device.GetFontManager()->GetTextFontItems(&m_Element);
    }
    int Count() const { return m_Element.m_FontItems.GetSize(); }
    // There is no range check here, so the tests assert Count() before they ask for an item.
    EKFontItem* Item(int i) const { return m_Element.m_FontItems[i]; }
    const EKTextRenderElement& Element() const { return m_Element; }

private:
    EKTextRenderElement m_Element;
};

RecordingTexture* Recording(EKTexture* texture)
{
    // Gives null for a null pointer as well as for a texture of another kind; callers check the
    // result before reading the uploads.
    return dynamic_cast<RecordingTexture*>(texture);
}

// Where the item went: the upload of its fill into its page.
GDTest::SubTextureUpload PlaceOf(const EKFontItem* item)
{
    RecordingTexture* page = Recording(item->m_pFillTexture);
    EXPECT_NE(page, nullptr);
    if (!page)
        return {};
    // Texture coordinates are fractions of a 256 pixel page. Multiplying by 256 and adding 0.5
    // before the cut to int rounds to the nearest pixel: a left edge of 83 / 256 = 0.32421875
    // gives 83.5 and so 83. Entry 0 is the left edge and entry 3 the bottom one.
    for (const GDTest::SubTextureUpload& upload : page->m_Uploads)
    {
        if (upload.x == int(item->m_TexCoords[0] * 256.0f + 0.5f) &&
            upload.y == int(item->m_TexCoords[3] * 256.0f + 0.5f))
            return upload;
    }
    // Fails the test but still returns an all-zero upload, so the caller goes on and its own
    // checks report as well.
    ADD_FAILURE() << "no upload for code " << item->m_nCharCode;
    return {};
}

} // namespace

TEST(GlyphFonts, FaceNamesResolveToSystemFiles)
{
    const std::pair<const char*, EKString> cases[] = {
        {"Arial Unicode MS", kCjkFile}, {"arial unicode ms", kCjkFile}, {"宋体", kCjkFile},
        {"黑体", kCjkFile},             {"微软雅黑", kCjkFile},         {"楷体", kCjkFile},
        {"隶书", kCjkFile},             {"华文仿宋", kCjkFile},
        // Not in the table: a path below the font folder, else the fallback chain.
        {"SimHei", kCjkFile},           {"truetype/dejavu/DejaVuSans.ttf", kDejaVuFile},
        {kDejaVuFile.Cstr(), kDejaVuFile},
        // The font folder itself is no font file.
        {"", kCjkFile},
    };
    for (const auto& c : cases)
    {
        // Names the face in a failure message, since all cases share one assertion.
        SCOPED_TRACE(c.first);
        EXPECT_EQ(EKFont::ResolveFontFile(c.first), c.second);
    }
    EXPECT_EQ(EKFont::FallbackFontFile(), kCjkFile);
}

TEST(GlyphFonts, FallbackFontOpensTheCjkFace)
{
    DeviceDouble device;
    EKTextStyle style;
    // This name is not in the table of face names and is no file below the font folder, so it
    // takes the fallback chain.
    style.SetFaceName("SimHei");
    const Measure measure(device, style, "中");
    ASSERT_EQ(measure.Count(), 1);
    EXPECT_GT(measure.Item(0)->m_nWidth, 0);
    EXPECT_GT(measure.Item(0)->m_nHeight, 0);
    EXPECT_GT(measure.Element().m_Size.width, 0.0);

    // The test brings its own library for fonts built without a manager. They live in the inner
    // block because FT_Done_FreeType also frees the faces still open in the library; a font
    // destroyed after it would release its face a second time.
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    {
        const EKFont byName(library, &device, "SimHei", 12, 24, 64);
        EXPECT_EQ(byName.IsValid(), 1);
        EXPECT_EQ(byName.GetFontFile(), kCjkFile);
        const EKFont plain(library, &device);
        EXPECT_EQ(plain.IsValid(), 1);
        EXPECT_EQ(plain.GetFontFile(), kCjkFile);
        // Leaving out name and size still gives a usable font: the fallback file at size 14.
        EXPECT_EQ(plain.GetFontSize(), 14);
    }
    FT_Done_FreeType(library);
}

TEST(GlyphFonts, UnreadableFaceMeasuresNothingAndIsLoggedOnce)
{
    TestSupport::TempAppData appData;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string path = folder.path().toStdString() + "/notafont.ttf";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // font is opened.
    std::ofstream(path) << "this is not a font";

    DeviceDouble device;
    EKTextStyle style;
    style.SetFaceName(path.c_str());
    // The second round asks for the same broken face again. One log line for two rounds shows that
    // the failure is remembered and not reported anew for each text.
    for (int i = 0; i < 2; ++i)
    {
        const Measure measure(device, style, "ab\ncd");
        EXPECT_EQ(measure.Count(), 0);
        EXPECT_EQ(measure.Element().m_Size.width, 0.0);
        EXPECT_EQ(measure.Element().m_Size.height, 0.0);
    }
    // A font that cannot be opened must not cost any page texture.
    EXPECT_EQ(device.GetRecordingManager()->m_nCreated, 0);
    EXPECT_EQ(TestSupport::CountInEngineLog("装载字体失败"), 1u);
}

TEST(GlyphFonts, StylesShareFontsByValueAndCaselessName)
{
    DeviceDouble device;
    EKTextStyle defaults;
    // Zero stands for the default weight. This style and the one with 24 and 64 written out must
    // reach the same font, which shows below as the same glyph item.
    defaults.SetFontWeight(0);
    defaults.SetFontOutlineWeight(0);
    EKTextStyle explicitStrokes;
    explicitStrokes.SetFontWeight(24);
    explicitStrokes.SetFontOutlineWeight(64);
    EKTextStyle noSize;
    // Size zero also stands for the default, so this style shares its font with the first one.
    noSize.SetFontSize(0.0);
    EKTextStyle larger;
    larger.SetFontSize(13.0);
    EKTextStyle upper;
    upper.SetFaceName("ARIAL UNICODE MS");
    EKTextStyle lower;
    lower.SetFaceName("arial unicode ms");

    const Measure a(device, defaults, "A");
    const Measure b(device, explicitStrokes, "A");
    const Measure c(device, noSize, "A");
    const Measure d(device, larger, "A");
    const Measure e(device, upper, "A");
    const Measure f(device, lower, "A");
    ASSERT_EQ(a.Count(), 1);
    // Items belong to a font, so equal item pointers mean a shared font and different ones mean
    // separate fonts.
    EXPECT_EQ(a.Item(0), b.Item(0));
    EXPECT_EQ(a.Item(0), c.Item(0));
    EXPECT_NE(a.Item(0), d.Item(0));
    EXPECT_NE(a.Item(0), e.Item(0));
    // Names that differ only in case share one font. The default style's face name is a different
    // one, so it does not meet them.
    EXPECT_EQ(e.Item(0), f.Item(0));
}

TEST(GlyphMeasure, SpaceIsA32PixelItem)
{
    DeviceDouble device;
    EKTextStyle style;
    const Measure measure(device, style, "a b");
    ASSERT_EQ(measure.Count(), 3);
    // The first 32 is the character code of the space; the other two are its size in pixels. A
    // space has no outline to take a size from, so it gets a fixed square.
    EXPECT_EQ(measure.Item(1)->m_nCharCode, 32);
    EXPECT_EQ(measure.Item(1)->m_nWidth, 32);
    EXPECT_EQ(measure.Item(1)->m_nHeight, 32);
}

TEST(GlyphMeasure, LinesRestartThePen)
{
    DeviceDouble device;
    EKTextStyle style;
    const Measure measure(device, style, "ab\ncd");
    ASSERT_EQ(measure.Count(), 4);
    const EKTextRenderElement& element = measure.Element();
    EXPECT_EQ(element.m_nLineNum, 2);

    int tallest = 0;
    // Starting at -1 caps the expected value: the element's lowest point is at most -1 even when
    // every glyph stands on the baseline.
    int lowest = -1;
    for (int i = 0; i < 4; ++i)
    {
        tallest = std::max(tallest, measure.Item(i)->m_nHeight);
        lowest = std::min(lowest, int(measure.Item(i)->m_nMinY));
    }
    // Every line counts with the height of the tallest glyph in the whole text, not of its own: a
    // tallest glyph of 10 gives 20 for two lines.
    EXPECT_EQ(element.m_Size.height, 2.0 * tallest);
    EXPECT_EQ(element.m_nMinY, lowest);

    // The pen is an int and loses its fraction after each glyph. Two advances of 7.6 give 7 and
    // then 14.6, so 14, where summing first would give 15. The expected width has to repeat these
    // cuts step by step to match.
    auto lineWidth = [&](int first) {
        const int pen = static_cast<int>(static_cast<float>(0) + measure.Item(first)->m_fAdvance);
        return static_cast<int>(static_cast<float>(pen) + measure.Item(first + 1)->m_fAdvance);
    };
    const EKFontItem* last = measure.Item(3);
    // The last glyph of the text counts with its bitmap width in place of its advance, whichever
    // line is the longest. With a widest pen of 14, a width of 9 and an advance of 7.6 the result
    // is 14 + 9 - 7.6 = 15.4.
    EXPECT_DOUBLE_EQ(element.m_Size.width,
                     std::max(lineWidth(0), lineWidth(2)) + double(last->m_nWidth) - double(last->m_fAdvance));
}

TEST(GlyphMeasure, ControlCharactersMakeNoItem)
{
    // DejaVu maps the line feed to its missing-glyph box.
    DeviceDouble device;
    EKTextStyle style;
    style.SetFaceName(kDejaVuFile);
    const Measure measure(device, style, "a\nb\t\r");
    ASSERT_EQ(measure.Count(), 2);
    EXPECT_EQ(measure.Item(0)->m_nCharCode, 'a');
    EXPECT_EQ(measure.Item(1)->m_nCharCode, 'b');
    // Only the line feed starts a line; tab and carriage return add neither an item nor a line.
    EXPECT_EQ(measure.Element().m_nLineNum, 2);
    // The last unit gave no item, so the width is the longer line's pen.
    EXPECT_EQ(measure.Element().m_Size.width,
              double(std::max(int(measure.Item(0)->m_fAdvance), int(measure.Item(1)->m_fAdvance))));
}

TEST(GlyphMeasure, EmptyTextOrNoStyleChangesNothing)
{
    DeviceDouble device;
    EKTextStyle style;
    EKTextRenderElement element;
    element.SetTextStyle(&style);
    // A recognisable size that measuring would overwrite, so finding it again proves that empty
    // text returns early.
    element.m_Size = EKSize2d(5.0, 6.0);
    device.GetFontManager()->GetTextFontItems(&element);
    EXPECT_EQ(element.m_Size, EKSize2d(5.0, 6.0));
    element.m_strText = "a";
    // Now the other half: there is text but no style, and again no item may appear.
    element.SetTextStyle(nullptr);
    device.GetFontManager()->GetTextFontItems(&element);
    EXPECT_EQ(element.m_FontItems.GetSize(), 0);
    // A null element is accepted and ignored; the test passes by getting past this call.
    device.GetFontManager()->GetTextFontItems(nullptr);
}

TEST(GlyphAtlas, FirstGlyphSitsAtThePageOrigin)
{
    DeviceDouble device;
    EKTextStyle style;
    const Measure measure(device, style, "中");
    ASSERT_EQ(measure.Count(), 1);
    const EKFontItem* item = measure.Item(0);
    // The entries are x, y pairs: 0 and 1 are left and top, 2 and 3 left and bottom, and 7 is the
    // bottom again. A glyph 20 pixels wide at the origin has its right edge at 20 / 256 =
    // 0.078125.
    EXPECT_EQ(item->m_TexCoords[0], 0.0f);  // left
    EXPECT_EQ(item->m_TexCoords[3], 0.0f);  // bottom
    EXPECT_FLOAT_EQ(item->m_TexCoords[4], item->m_nWidth / 256.0f);   // right
    EXPECT_FLOAT_EQ(item->m_TexCoords[1], item->m_nHeight / 256.0f);  // top
    EXPECT_EQ(item->m_TexCoords[2], 0.0f);
    EXPECT_FLOAT_EQ(item->m_TexCoords[7], 0.0f);
    // Fill and halo lie in separate textures but share one set of coordinates, so both must be
    // uploaded to the same place.
    EXPECT_NE(item->m_pFillTexture, item->m_pHaloTexture);

    for (EKTexture* texture : {item->m_pFillTexture, item->m_pHaloTexture})
    {
        RecordingTexture* page = Recording(texture);
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(page->m_Uploads.size(), 1u);
        const GDTest::SubTextureUpload& upload = page->m_Uploads[0];
        EXPECT_EQ(upload.x, 0);
        EXPECT_EQ(upload.y, 0);
        EXPECT_EQ(upload.width, item->m_nWidth);
        EXPECT_EQ(upload.height, item->m_nHeight);
        EXPECT_EQ(upload.format, EKPF_L8A8);
        EXPECT_EQ(upload.aligned, 0);
        EXPECT_EQ(page->m_nOutOfPage, 0);
        EXPECT_EQ(page->IsCompressedUsed(), 0);
        // The item points at the texture too, yet there is one reference: item pointers are not
        // counted and are good only as long as the page is.
        EXPECT_EQ(page->GetRef(), 1);
    }
}

TEST(GlyphAtlas, HaloIsDimmedFillReachesFullCoverage)
{
    DeviceDouble device;
    EKTextStyle style;
    style.SetFontSize(24.0);
    const Measure measure(device, style, "国");
    ASSERT_EQ(measure.Count(), 1);
    const EKFontItem* item = measure.Item(0);
    const RecordingTexture* fill = Recording(item->m_pFillTexture);
    const RecordingTexture* halo = Recording(item->m_pHaloTexture);
    ASSERT_TRUE(fill && halo);

    int haloMax = 0, fillMax = 0, haloCovered = 0, fillCovered = 0;
    for (int y = 0; y < item->m_nHeight; ++y)
    {
        for (int x = 0; x < item->m_nWidth; ++x)
        {
            // The first glyph sits at the page origin, so its own pixel positions are also page
            // positions. Any other glyph would need its offset added.
            const unsigned char* h = halo->PixelAt(x, y);
            const unsigned char* f = fill->PixelAt(x, y);
            ASSERT_TRUE(h && f);
            // Both bytes of a pixel carry the same coverage, in luminance and in alpha.
            EXPECT_EQ(h[0], h[1]);
            EXPECT_EQ(f[0], f[1]);
            haloMax = std::max(haloMax, int(h[0]));
            fillMax = std::max(fillMax, int(f[0]));
            haloCovered += h[0] != 0;
            fillCovered += f[0] != 0;
        }
    }
    // The halo stops at 80 percent of full coverage: 255 * 0.8 = 204. The fill is not dimmed.
    EXPECT_EQ(haloMax, 204);
    EXPECT_EQ(fillMax, 255);
    // The halo's stroke is the wider one.
    EXPECT_GT(haloCovered, fillCovered);
}

TEST(GlyphAtlas, ShelvesFillBottomUpThenANewPageBegins)
{
    DeviceDouble device;
    EKTextStyle style;
    style.SetFontSize(80.0);
    // Square-ish glyphs of about 80 pixels: three to a shelf, three shelves to a page.
    const char* const text = "国圆图团围困固园囚因回四田目口日";
    const Measure measure(device, style, text);
    ASSERT_EQ(measure.Count(), 16);

    std::vector<EKTexture*> pages;
    bool sawNewShelf = false;
    int shelfHeight = 0;
    for (int i = 0; i < measure.Count(); ++i)
    {
        // The loop replays the packing from the uploads: it works out from the previous glyph
        // where this one should go and compares that with where it went.
        const EKFontItem* item = measure.Item(i);
        const GDTest::SubTextureUpload place = PlaceOf(item);
        EXPECT_LE(place.x + place.width, 256);
        EXPECT_LE(place.y + place.height, 256);
        const bool newPage = pages.empty() || pages.back() != item->m_pFillTexture;
        if (!pages.empty())
        {
            const GDTest::SubTextureUpload previous = PlaceOf(measure.Item(i - 1));
            // Touching the page edge still counts as fitting. With glyphs 83 wide, the third ends
            // at 83 * 3 = 249 and fits; a fourth would end at 332 and has to go to the next shelf.
            const bool besidePrevious = previous.x + previous.width + place.width <= 256;
            // The next shelf starts above the tallest glyph of the current one, not above the
            // previous glyph.
            const int shelfY = besidePrevious ? previous.y : previous.y + shelfHeight;
            if (newPage)
            {
                // A new page only when the glyph no longer fits below the last shelf.
                EXPECT_GT(shelfY + place.height, 256);
            }
            else if (besidePrevious)
            {
                EXPECT_EQ(place.x, previous.x + previous.width);
                EXPECT_EQ(place.y, previous.y);
            }
            else
            {
                sawNewShelf = true;
                EXPECT_EQ(place.x, 0);
                EXPECT_EQ(place.y, shelfY);
            }
        }
        if (newPage)
        {
            // Every page starts at its origin.
            EXPECT_EQ(place.x, 0);
            EXPECT_EQ(place.y, 0);
            pages.push_back(item->m_pFillTexture);
        }
        // A glyph at x = 0 opens a shelf and resets the height; the others can only raise it.
        // Heights of 78, 81 and 80 give 81. This comes last because the checks above still need
        // the height of the shelf before this glyph.
        shelfHeight = place.x == 0 ? place.height : std::max(shelfHeight, place.height);
    }
    EXPECT_TRUE(sawNewShelf);
    // Nine glyphs fill the first page, so sixteen need a second and do not reach a third.
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_NE(Recording(measure.Item(15)->m_pHaloTexture), nullptr);

    // Each page texture got its GPU storage once.
    for (int i = 0; i < measure.Count(); ++i)
    {
        for (EKTexture* texture : {measure.Item(i)->m_pFillTexture, measure.Item(i)->m_pHaloTexture})
        {
            const RecordingTexture* page = Recording(texture);
            ASSERT_NE(page, nullptr);
            ASSERT_EQ(page->m_GenCalls.size(), 1u);
            EXPECT_EQ(page->m_GenCalls[0].width, 256);
            EXPECT_EQ(page->m_GenCalls[0].height, 256);
            EXPECT_EQ(page->m_GenCalls[0].format, EKPF_L8A8);
            EXPECT_EQ(page->m_nOutOfPage, 0);
        }
    }
    // Two pages with a fill and a halo texture each.
    EXPECT_EQ(device.GetRecordingManager()->m_nCreated, 4);

    // Glyphs are made once per font: measuring again uploads nothing new.
    const size_t uploads = Recording(pages.back())->m_Uploads.size();
    // The first Measure is still alive here, so equal item pointers mean the same glyph and not a
    // reused address.
    const Measure again(device, style, text);
    EXPECT_EQ(again.Item(15), measure.Item(15));
    EXPECT_EQ(Recording(pages.back())->m_Uploads.size(), uploads);
}

TEST(GlyphAtlas, GlyphLargerThanAPageMakesNoItem)
{
    DeviceDouble device;
    EKTextStyle style;
    // A glyph of about 400 pixels cannot fit a 256 pixel page, not even an empty one. It has to be
    // turned down before a page is made, or each attempt would leave an unused page behind.
    style.SetFontSize(400.0);
    const Measure measure(device, style, "中");
    EXPECT_EQ(measure.Count(), 0);
    EXPECT_EQ(measure.Element().m_Size.width, 0.0);
    EXPECT_EQ(device.GetRecordingManager()->m_nCreated, 0);
}
