/*
 * Pins down how the UTF-8 string class and its UTF-16 counterpart behave at the edges: absent
 * matches, positions past the end, empty parts, and number texts with trailing characters. Case
 * handling is limited to ASCII, so multi-byte characters pass through unchanged. The last two
 * tests decode UTF-8 into 16-bit units, first with valid text, which is also converted back, and
 * then with malformed bytes.
 */
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <vector>

#include "ekstring.h"
#include "stringparts.h"

using CommonTestSupport::Parts;
using EKC::EKString;
using EKC::EKStrings;
using EKC::EKStringW;

TEST(EKStringTest, FindAnswersMinusOneWhenAbsent)
{
    const EKString s("a.b.kmz");
    EXPECT_EQ(1, s.Find("."));
    // The search starts at index 2, past the dot at 1, but the answer still counts from the start
    // of the text.
    EXPECT_EQ(3, s.Find('.', 2));
    EXPECT_EQ(-1, s.Find("x"));
    EXPECT_EQ(-1, s.Find('.', 100));
    EXPECT_EQ(3, s.ReverseFind('.'));
    EXPECT_EQ(-1, s.ReverseFind('/'));
    EXPECT_EQ(-1, EKString().Find("a"));
}

TEST(EKStringTest, CompareNoCaseIgnoresAsciiCaseOnly)
{
    EXPECT_EQ(0, EKString(".KMZ").CompareNoCase(".kmz"));
    // Without folding the result would be reversed, as 'a' is 97 and 'A' is 65.
    EXPECT_LT(EKString("abc").CompareNoCase("ABD"), 0);
    EXPECT_GT(EKString("abd").CompareNoCase("ABC"), 0);
    EXPECT_NE(0, EKString("ab").CompareNoCase("abc"));
    EXPECT_EQ(0, EKString("北京A").CompareNoCase("北京a"));
}

TEST(EKStringTest, CaseChangesTouchAsciiOnly)
{
    EKString s("Abc北京xYz");
    s.MakeUpper();
    EXPECT_STREQ("ABC北京XYZ", s.Cstr());
    s.MakeLower();
    EXPECT_STREQ("abc北京xyz", s.Cstr());
}

TEST(EKStringTest, SplitKeepsOrDropsEmptyParts)
{
    struct Case
    {
        const char* text;
        const char* sep;
        int flag;
        std::vector<std::string> parts;
    };
    // Flag 1 drops empty parts and flag 0 keeps them. With 0, "1 2  3 " gives five parts: the
    // double space yields one empty part and the trailing space another. An empty text then still
    // counts as one empty part.
    const Case cases[] = {
        {"1 2  3 ", " ", 1, {"1", "2", "3"}},
        {"1 2  3 ", " ", 0, {"1", "2", "", "3", ""}},
        {"255,0,0,255", ",", 1, {"255", "0", "0", "255"}},
        {"", ",", 1, {}},
        {"", ",", 0, {""}},
        {"a::b", "::", 0, {"a", "b"}},
        {",,", ",", 1, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.parts, Parts(EKString(c.text).Split(c.sep, c.flag))) << '"' << c.text << '"';
}

TEST(EKStringTest, MidLeftRightClipToTheText)
{
    const EKString s("abcdef");
    EXPECT_STREQ("cd", s.Mid(2, 2).Cstr());
    EXPECT_STREQ("cdef", s.Mid(2).Cstr());
    EXPECT_STREQ("", s.Mid(10).Cstr());
    EXPECT_STREQ("ab", s.Left(2).Cstr());
    EXPECT_STREQ("ef", s.Right(2).Cstr());
    EXPECT_STREQ("abcdef", s.Right(20).Cstr());
    // Index 6 is one past the last character and answers 0.
    EXPECT_EQ(0, s.GetAt(6));
    EXPECT_EQ('a', s[0]);
}

TEST(EKStringTest, FormatFromAndNumbers)
{
    EKString s;
    s.Format("%s/%d%s", "out", 3, ".gcm");
    EXPECT_STREQ("out/3.gcm", s.Cstr());
    // Longer than any small internal buffer.
    s.Format("%0300d", 7);
    EXPECT_EQ(300, s.GetLength());

    EXPECT_STREQ("8080", EKString::From(8080, 10).Cstr());
    // Negative numbers are written as a sign and a magnitude in any base, not as two's complement
    // digits.
    EXPECT_STREQ("-ff", EKString::From(-255, 16).Cstr());
    // The magnitude of LLONG_MIN doesn't fit in a long long, so simply negating the value before
    // printing would overflow.
    EXPECT_STREQ("-9223372036854775808", EKString::From(LLONG_MIN, 10).Cstr());
    // Parsing stops at the first character that can't belong to the number, here the space.
    EXPECT_DOUBLE_EQ(116.397, EKString("116.397 39.9").ToDouble());
    EXPECT_DOUBLE_EQ(0.0, EKString("abc").ToDouble());
    EXPECT_EQ(42, EKString("42px").ToInt());
}

TEST(EKStringTest, TrimReplaceAndServerAddress)
{
    EKString s("  D:/data  \t");
    s.TrimRight();
    EXPECT_STREQ("  D:/data", s.Cstr());
    s.TrimLeft();
    EXPECT_STREQ("D:/data", s.Cstr());

    EKString r("a-b-c");
    // The replacement contains the search text, so the search must go on after what was inserted
    // or it would never end. The result is the number of replacements.
    EXPECT_EQ(2, r.Replace("-", "--"));
    EXPECT_STREQ("a--b--c", r.Cstr());

    EXPECT_TRUE(EKString("HTTP://host/a.png").ContainsServerAddress());
    EXPECT_TRUE(EKString("ftp://host/a.png").ContainsServerAddress());
    // The scheme counts only at the start of the text. A drive letter such as c:/ has a colon but
    // isn't a scheme.
    EXPECT_FALSE(EKString("/data/http://x").ContainsServerAddress());
    EXPECT_FALSE(EKString("c:/a.png").ContainsServerAddress());
}

TEST(EKStringTest, OrdersAndConcatenatesForMapKeys)
{
    std::map<EKString, int> m;
    m[EKString("b")] = 2;
    m[EKString("a")] = 1;
    // "a" was inserted second but comes first, so the map orders keys by their text.
    EXPECT_STREQ("a", m.begin()->first.Cstr());
    EXPECT_TRUE(EKString("x") + "y" + EKString("z") == "xyz");
    EXPECT_TRUE("p" + EKString("q") == EKString("pq"));
    EKString nul(nullptr);
    EXPECT_TRUE(nul.IsEmpty());
}

TEST(EKStringWTest, DecodesUtf8IntoUtf16CodeUnits)
{
    const EKStringW w = EKStringW::FromString(EKString("A北\xF0\x9F\x98\x80"), 1);
    // The 1 + 3 + 4 bytes become 1 + 1 + 2 code units.
    ASSERT_EQ(4, w.GetLength());
    EXPECT_EQ(u'A', w[0]);
    EXPECT_EQ(char16_t(0x5317), w[1]);
    // 0x1F600 - 0x10000 = 0xF600. Its upper ten bits, 0x3D, are added to 0xD800 and its lower ten,
    // 0x200, to 0xDC00.
    EXPECT_EQ(char16_t(0xD83D), w[2]); // a surrogate pair for U+1F600
    EXPECT_EQ(char16_t(0xDE00), w[3]);
    EXPECT_STREQ("A北\xF0\x9F\x98\x80", w.ToString().Cstr());
}

TEST(EKStringWTest, MalformedBytesBecomeReplacementCharacters)
{
    // A lone continuation byte, a truncated sequence at the end and an over-long form.
    const EKStringW w = EKStringW::FromString(EKString("a\x80" "b\xC0\xAF" "c\xE5\x8C"), 1);
    // Each bad byte gives its own replacement: one for 80, two for C0 AF and two for the cut-off
    // E5 8C, so the result has 8 units.
    const std::u16string expected = u"a\uFFFDb\uFFFD\uFFFDc\uFFFD\uFFFD";
    // Stops the test on a length mismatch, since the loop below indexes expected by the length of
    // w.
    ASSERT_EQ((EKint)expected.size(), w.GetLength());
    for (EKint i = 0; i < w.GetLength(); ++i)
        EXPECT_EQ(expected[(size_t)i], w[i]) << i;
}
