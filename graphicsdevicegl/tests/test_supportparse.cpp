// Probe text parsing, version comparison, dpi and report location; no driver needed.
#include <gtest/gtest.h>

#include "ekfile.h"
#include "eksupportgl.h"

using EKC::EKString;
using EKC::EKSupportGL;

namespace {

// Feeds fixed texts to the static helpers of EKSupportGL that read version strings, X resources
// and folder paths. The tests are tables of input and expected result, so a new driver string can
// be covered by adding a row. No display or context is opened.
TEST(SupportParse, FirstWord)
{
    struct Case
    {
        const char* text;
        const char* word;
    } cases[] = {{"4.6.0 Build 27", "4.6.0"},
                 {" 4.6", " 4.6"},
                 {"Mesa/X.org project", "Mesa/X.org"},
                 {"4.5", "4.5"},
                 {"", ""}};
    // The cut is at the first space after the start: a leading space stays, and " 4.6" comes back
    // whole.
    for (const Case& c : cases)
        EXPECT_STREQ(EKSupportGL::FirstWord(c.text).Cstr(), c.word) << c.text;
}

TEST(SupportParse, CompareVersions)
{
    struct Case
    {
        const char* stored;
        const char* required;
        bool atLeast;
    } cases[] = {{"2.1", "2.0", true},   {"4.6.0", "2.0", true}, {"1.5.0", "2.0", false},
                 {"46", "2.0", false},   {"2.0", "2.0", true},   {"46", "46", true},
                 {"2.0.1", "2.1.0", false}, {"3.0", "2.9.9", true}};
    // The parts are compared from the left, so 3.0 beats 2.9.9 and 2.0.1 loses to 2.1.0. A text
    // without a dot is not taken as a major number: 46 fails against 2.0 and passes only against
    // itself.
    for (const Case& c : cases)
        EXPECT_EQ(EKSupportGL::CompareVersions(c.stored, c.required), c.atLeast) << c.stored << " vs " << c.required;
}

TEST(SupportParse, MajorMinor)
{
    struct Case
    {
        const char* text;
        int major, minor;
    } cases[] = {{"3.3.0 Mesa 22.3.6", 3, 3}, {"", 0, 0}, {nullptr, 0, 0}, {"4", 0, 0}, {"4.5 (Compatibility)", 4, 5}};
    for (const Case& c : cases)
    {
        // Starts at -1 so that an expected 0 proves the function wrote it, also for null, empty or
        // dotless text.
        int major = -1, minor = -1;
        EKSupportGL::ParseMajorMinor(c.text, major, minor);
        EXPECT_EQ(major, c.major) << (c.text ? c.text : "null");
        EXPECT_EQ(minor, c.minor) << (c.text ? c.text : "null");
    }
}

TEST(SupportParse, XftDpi)
{
    struct Case
    {
        const char* resources;
        float dpi;
    } cases[] = {{nullptr, 96.0f},
                 {"Xft.dpi:\t120\n", 120.0f},
                 {"Xft.antialias:\t1\nXft.dpi:\t144\n", 144.0f},
                 {"Xft.antialias:\t1\n", 96.0f},
                 {"Xft.dpi:\t0\n", 96.0f},
                 {"Xft.dpi:\t-3\n", 96.0f},
                 {"MyXft.dpi:\t200\n", 96.0f}};
    // The key may stand on any line but must begin it, so MyXft.dpi does not count. Missing, zero
    // and negative values give 96.
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(EKSupportGL::ParseXftDpi(c.resources), c.dpi) << (c.resources ? c.resources : "null");
}

TEST(SupportParse, ReportPathBesideCommonOrBelowAppData)
{
    EKString common = EKC::EKFile::GetModulePath("Common");
    // The file name is appended directly, so the module path has to end with a slash. A folder
    // that does not exist sends the report below the data folder instead.
    EXPECT_EQ(EKSupportGL::ChooseReportPath(common, "/data").Str(), common.Str() + "glVersion.txt");
    EXPECT_STREQ(EKSupportGL::ChooseReportPath("/no/such/folder/", "/data").Cstr(), "/data/Orvanta/glVersion.txt");
}

} // namespace
