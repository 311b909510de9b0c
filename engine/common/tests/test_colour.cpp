// EKColor3 packing, parsing and rounding.
#include <gtest/gtest.h>

#include <cmath>

#include "ekcolor3.h"

using namespace EKC;

// Checks that EKColor3 converts between float channels, packed integers and text without losing
// byte values. The tests share no state; they compare against fixed numbers or convert there and
// back, and a rejected string must leave the colour unchanged.
TEST(Colour, StartsOpaqueWhite)
{
    EXPECT_EQ(EKColor3(), EKColor3(1, 1, 1, 1));
    EXPECT_EQ(EKColor3(), EKColor3::White);
    EXPECT_EQ(EKColor3().GetAsRGBA(), 0xFFFFFFFFu);
}

TEST(Colour, PackedFormsRoundTrip)
{
    EKColor3 c;
    c.SetValue4i(85, 255, 0, 100);
    // Red sits in the lowest byte and alpha in the highest: 100, 0, 255, 85 from the top is
    // 0x6400FF55. The big-endian form reverses this to 0x55FF0064.
    EXPECT_EQ(c.GetAsRGBA(), 1677786965u);
    EXPECT_EQ(c.GetAsRGBA(), 0x6400FF55u);
    EXPECT_EQ(c.GetAsRGBA_BE(), 1442775140);
    int r, g, b, a;
    EKColor3(1677786965u).GetRGBA(r, g, b, a);
    EXPECT_EQ(r, 85);
    EXPECT_EQ(g, 255);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(a, 100);
    // Every byte value survives the float form.
    for (int v = 0; v < 256; ++v) {
        EKColor3 e;
        e.SetValue4i(v, 255 - v, v, 255 - v);
        ASSERT_EQ(EKColor3(e.GetAsRGBA()).GetAsRGBA(), e.GetAsRGBA()) << v;
        e.GetRGBA(r, g, b, a);
        ASSERT_EQ(r, v);
        ASSERT_EQ(g, 255 - v);
    }
    // The top bit set gives a negative big-endian value.
    EKColor3 red;
    red.SetValue4i(200, 0, 0, 255);
    EXPECT_LT(red.GetAsRGBA_BE(), 0);
}

TEST(Colour, BytesAreRoundedAndClamped)
{
    const EKColor3 c(1.5f, -0.2f, 0.5f, 0.999f);
    int r, g, b, a;
    c.GetRGBA(r, g, b, a);
    EXPECT_EQ(r, 255);
    EXPECT_EQ(g, 0);
    // 0.5 × 255 = 127.5 rounds up to 128; truncation would give 127.
    EXPECT_EQ(b, 128);
    EXPECT_EQ(a, 255);
    EXPECT_EQ(EKColor3::ToByte(std::nanf("")), 0);
}

TEST(Colour, FromARGBString)
{
    EKColor3 expected;
    expected.SetValue4i(85, 255, 0, 100);
    EKColor3 c;
    // Alpha comes first in the text: 64 is 100, 55 is 85. Six digits mean alpha 255.
    EXPECT_TRUE(c.FromARGBString("#6455FF00"));
    EXPECT_EQ(c, expected);
    EXPECT_TRUE(c.FromARGBString(EKString("#6455ff00")));
    EXPECT_EQ(c, expected);
    EXPECT_TRUE(c.FromARGBString("#55ff00"));
    EXPECT_EQ(c.GetAsRGBA(), 0xFF00FF55u);
    const EKColor3 before = c;
    const char* const bads[] = {"#12345", "", "#", "6455FF00", "#6455FF0G", "#6455FF001", " #55ff00", nullptr};
    for (const char* bad : bads) {
        EXPECT_FALSE(c.FromARGBString(bad)) << (bad ? bad : "null");
        EXPECT_EQ(c, before);
    }
}

TEST(Colour, RGBMacros)
{
    const uint32_t v = EKRGB(1, 2, 3);
    EXPECT_EQ(v, 0x030201u);
    EXPECT_EQ(EKREDVAL(v), 1);
    EXPECT_EQ(EKGREENVAL(v), 2);
    EXPECT_EQ(EKBLUEVAL(v), 3);
    // EKRGB matches the colour's own byte order.
    EKColor3 c;
    // Alpha is 0 because EKRGB leaves the top byte clear.
    c.SetValue4i(1, 2, 3, 0);
    EXPECT_EQ(c.GetAsRGBA(), v);
}
