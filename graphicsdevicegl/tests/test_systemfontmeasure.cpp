// The system font on FreeType without a display: sizes, line height and multi-line measures.
#include <gtest/gtest.h>

#include "eksystemfontgl.h"
#include "eksystemfontglyphgl.h"
#include "ektextstyle.h"

using namespace EKC;

namespace {

EKTextStyle StyleOfSize(double points)
{
    EKTextStyle style;
    style.SetFontSize(points);
    return style;
}

} // namespace

TEST(SystemFont, PixelSizeFromPointsAndDpi)
{
    // The expected pixels fit points * dpi / 72 with the size taken as whole points and the result
    // rounded to nearest. 10.5 pt counts as 10, so 10 * 96 / 72 = 13.33 gives 13 rather than 14,
    // and 4.5 pt counts as 4, so 5.33 gives 5. 11 pt gives 14.67, which becomes 15.
    struct Case
    {
        double points;
        float dpi;
        int pixels;
    };
    for (const Case c : {Case{12.0, 96.0f, 16}, Case{10.5, 96.0f, 13}, Case{11.0, 96.0f, 15}, Case{12.0, 120.0f, 20},
                         Case{9.0, 96.0f, 12}, Case{4.5, 96.0f, 5}})
    {
        EXPECT_EQ(EKSystemFontGL::PixelSize(c.points, c.dpi), c.pixels) << c.points << " pt at " << c.dpi;
        EXPECT_EQ(EKSystemFontGL(StyleOfSize(c.points), c.dpi).GetPixelSize(), c.pixels);
    }
}

TEST(SystemFont, DefaultFontIsTheDefaultStyle)
{
    const EKSystemFontGL font(96.0f);
    ASSERT_TRUE(font.IsValid());
    EXPECT_EQ(font.GetPixelSize(), 16);
    EXPECT_EQ(font.GetHeight(), EKSystemFontGL(EKTextStyle(), 96.0f).GetHeight());
    // The line height follows the size: 24 pt is about twice 12 pt.
    const int doubled = EKSystemFontGL(StyleOfSize(24.0), 96.0f).GetHeight();
    // Each height is a whole number settled for its own size, so doubling one may miss the other
    // by a pixel or two.
    EXPECT_NEAR(doubled, 2 * font.GetHeight(), 2);
}

TEST(SystemFont, MultilineMeasure)
{
    EKTextStyle style;
    const EKSystemFontGL font(style, 96.0f);
    ASSERT_TRUE(font.IsValid());
    const int gap = 5;
    const int tm = font.GetHeight();
    auto measure = [&](const char* text) {
        // Starting at -1 shows that the call writes both results, even for the empty text, whose
        // expected size is 0 by 0.
        int width = -1;
        int height = -1;
        font.GetMultilineTextSize(text, gap, width, height);
        return std::make_pair(width, height);
    };
    const auto ab = measure("ab");
    EXPECT_GT(ab.first, 0);
    EXPECT_EQ(ab.second, tm);
    // A closing line break ends the line and does not open another one.
    EXPECT_EQ(measure("ab\n"), ab);
    // The empty line in the middle adds neither a line height nor a gap: the result is 2 * tm +
    // gap, the same as for "a\nb", and not 3 * tm + 2 * gap.
    EXPECT_EQ(measure("a\n\nb").second, 2 * tm + gap);
    EXPECT_EQ(measure("a\nb").second, 2 * tm + gap);
    EXPECT_EQ(measure("ab\nb\n").second, 2 * tm + gap);
    // The width is that of the widest line, here the first.
    EXPECT_EQ(measure("abc\nb").first, measure("abc").first);
    EXPECT_EQ(measure(""), std::make_pair(0, 0));
}

TEST(SystemFont, CarriageReturnStaysInItsLine)
{
    // The face gives the character no advance, but the extra spacing counts it.
    EKTextStyle style;
    style.SetCharacterExtraGap(3.0f);
    const EKSystemFontGL font(style, 96.0f);
    int plain = 0, withReturn = 0, height = 0;
    font.GetMultilineTextSize("ab\n", 0, plain, height);
    font.GetMultilineTextSize("ab\r\n", 0, withReturn, height);
    // Only the line feed ends the line. The return before it counts as a third character and
    // brings its own 3 pixels.
    EXPECT_EQ(withReturn, plain + 3);
}

TEST(SystemFont, ExtraSpacingWidensEveryCharacter)
{
    EKTextStyle style;
    const EKSystemFontGL plain(style, 96.0f);
    style.SetCharacterExtraGap(3.7f);
    const EKSystemFontGL spaced(style, 96.0f);
    const char16_t text[] = u"abcd";
    int plainWidth = 0, spacedWidth = 0, height = 0;
    plain.GetTextExtent(text, 4, plainWidth, height);
    spaced.GetTextExtent(text, 4, spacedWidth, height);
    // The gap is cut to whole pixels for each character, and the last character gets one too: 4 *
    // 3 = 12, not 4 * 3.7 = 14.8 or 3 * 3 = 9.
    EXPECT_EQ(spacedWidth, plainWidth + 4 * 3);
}

TEST(SystemFont, BoldItalicAndLines)
{
    EKTextStyle style;
    const EKSystemFontGL regular(style, 96.0f);
    EKMonoGlyphGL base;
    ASSERT_TRUE(regular.GetMonoGlyph(u'l', base));
    ASSERT_GT(base.width, 0);

    style.SetBold(true);
    EKMonoGlyphGL bold;
    EKSystemFontGL(style, 96.0f).GetMonoGlyph(u'l', bold);
    EXPECT_GT(bold.advance, base.advance);
    EXPECT_GT(bold.width, base.width);

    style.SetBold(false);
    style.SetItalic(true);
    EKMonoGlyphGL italic;
    EKSystemFontGL(style, 96.0f).GetMonoGlyph(u'l', italic);
    // Slanting widens the ink only; the pen moves on as far as for the upright glyph, so italic
    // text keeps its measured width.
    EXPECT_EQ(italic.advance, base.advance);
    EXPECT_GT(italic.width, base.width);

    // A space has no ink; the underline and strike-out lines run under its whole advance.
    style.SetItalic(false);
    style.SetUnderline(true);
    style.SetStrikeOut(true);
    EKMonoGlyphGL lined;
    EKSystemFontGL(style, 96.0f).GetMonoGlyph(u' ', lined);
    ASSERT_GT(lined.advance, 0);
    EXPECT_EQ(lined.width, lined.advance);
    int fullRows = 0;
    for (int row = 0; row < lined.height; ++row)
    {
        int set = 0;
        for (int x = 0; x < lined.width; ++x)
            set += lined.IsSet(x, row) ? 1 : 0;
        // A row is either blank or filled from edge to edge; a partly set row would leave a break
        // in the line between neighbouring characters.
        EXPECT_TRUE(set == 0 || set == lined.width) << row;
        fullRows += set == lined.width ? 1 : 0;
    }
    // One full row for each of the two lines: at this size both are one pixel thick and do not
    // overlap.
    EXPECT_EQ(fullRows, 2);
}

TEST(SystemFont, WideTextKeepsTheConversionLimit)
{
    EKStringW wide;
    EXPECT_TRUE(EKSystemFontGL::ToWide(std::string(255, 'a').c_str(), wide));
    EXPECT_EQ(wide.GetLength(), 255);
    // The string still holds the 255 characters from before, so finding it empty shows that a
    // refused conversion clears its output.
    EXPECT_FALSE(EKSystemFontGL::ToWide(std::string(256, 'a').c_str(), wide));
    EXPECT_TRUE(wide.IsEmpty());
    // Three UTF-8 bytes are one UTF-16 character.
    EXPECT_TRUE(EKSystemFontGL::ToWide("中文", wide));
    EXPECT_EQ(wide.GetLength(), 2);
}
