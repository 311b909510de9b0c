// Tile-cache descriptions: ".git" and ".gtt" written byte for byte and read back with EKMarkup.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include <QFile>
#include <QTemporaryDir>

#include "ekmarkup.h"
#include "ekutility.h"
#include "testfiles.h"
#include "utf8string.h"

using namespace EKC;
using CommonTestSupport::Utf8;

namespace {

// Saves tile-cache descriptions through EKUtility and checks them twice: the raw bytes against a
// golden text, and the parsed values against an ordered list. The two golden tests save the same
// bounds into a fresh temporary directory and hand the path to ReadBack, which flattens the XML
// into tag and value pairs in document order. The last test looks values up by position, so a
// change in element order shifts its indices. The rectangle's arguments run west, north, east,
// south, while the files list west, east, south, north.
const EKSLevelBounds kBounds{EKRect2d(100.0, 30.0, 110.0, 20.0), 3, 5};

// The empty net path passed by the test appears here as one space, and coordinates carry six
// decimals. Tag order and line feeds belong to the expected bytes, so changing either fails the
// test even if the XML means the same.
const char kGoldenGit[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<DataDefine>\n"
                          "<Name>demo</Name>\n"
                          "<Version>0</Version>\n"
                          "<FileSize>256</FileSize>\n"
                          "<LocalPath>./</LocalPath>\n"
                          "<NetPath> </NetPath>\n"
                          "<FileExt>jpeg</FileExt>\n"
                          "<Range>\n"
                          "<west>100.000000</west>\n"
                          "<east>110.000000</east>\n"
                          "<south>20.000000</south>\n"
                          "<north>30.000000</north>\n"
                          "<levelBegin>3</levelBegin>\n"
                          "<levelEnd>5</levelEnd>\n"
                          "</Range>\n"
                          "</DataDefine>\n";

// BagSubRows and BagSubCols sit between FileSize and LocalPath, and FileExt is gttz although
// SaveGTT is given no extension.
const char kGoldenGtt[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<DataDefine>\n"
                          "<Name>dem</Name>\n"
                          "<Version>0</Version>\n"
                          "<FileSize>33</FileSize>\n"
                          "<BagSubRows>4</BagSubRows>\n"
                          "<BagSubCols>4</BagSubCols>\n"
                          "<LocalPath>./</LocalPath>\n"
                          "<NetPath> </NetPath>\n"
                          "<FileExt>gttz</FileExt>\n"
                          "<Range>\n"
                          "<west>100.000000</west>\n"
                          "<east>110.000000</east>\n"
                          "<south>20.000000</south>\n"
                          "<north>30.000000</north>\n"
                          "<levelBegin>3</levelBegin>\n"
                          "<levelEnd>5</levelEnd>\n"
                          "</Range>\n"
                          "</DataDefine>\n";

// Reads the children of "DataDefine" in the writer's order, as the converters do; "Range"
// contributes its six values.
std::vector<std::pair<std::string, std::string>> ReadBack(const QString& path)
{
    std::vector<std::pair<std::string, std::string>> values;
    EKMarkup xml;
    // A file that does not load, or has no DataDefine root, gives an empty list, which then fails
    // the caller's comparison.
    if (!xml.Load(Utf8(path)) || !xml.FindElem("DataDefine"))
        return values;
    xml.IntoElem();
    // Without a name, FindElem steps to the next sibling whatever its tag and returns false after
    // the last, which ends the loop.
    while (xml.FindElem())
    {
        const std::string tag = xml.GetTagName().Cstr();
        if (tag != "Range")
        {
            values.emplace_back(tag, xml.GetData().Cstr());
            continue;
        }
        // Range holds elements instead of text, so the walk goes one level down. OutOfElem must
        // follow, or the outer loop would stay among Range's children.
        xml.IntoElem();
        while (xml.FindElem())
            values.emplace_back(xml.GetTagName().Cstr(), xml.GetData().Cstr());
        xml.OutOfElem();
    }
    return values;
}

typedef std::vector<std::pair<std::string, std::string>> Values;

} // namespace

TEST(CacheDescription, GitIsWrittenByteForByteAndReadsBack)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("demo.git");
    ASSERT_TRUE(EKUtility::SaveGIT(Utf8(path), kBounds, "jpeg", 256, 0, "demo", "./", ""));
    // Catches what ReadBack cannot show, such as a changed XML declaration or different line ends.
    EXPECT_EQ(TestSupport::ReadFile(path), QByteArray(kGoldenGit));

    const Values expected = {{"Name", "demo"},        {"Version", "0"},          {"FileSize", "256"},
                             {"LocalPath", "./"},     {"NetPath", " "},          {"FileExt", "jpeg"},
                             {"west", "100.000000"},  {"east", "110.000000"},    {"south", "20.000000"},
                             {"north", "30.000000"},  {"levelBegin", "3"},       {"levelEnd", "5"}};
    EXPECT_EQ(ReadBack(path), expected);
}

TEST(CacheDescription, GttIsWrittenByteForByteAndReadsBack)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("dem.gtt");
    ASSERT_TRUE(EKUtility::SaveGTT(Utf8(path), kBounds, 33, 4, 4, 0, "dem", "./", ""));
    EXPECT_EQ(TestSupport::ReadFile(path), QByteArray(kGoldenGtt));

    const Values expected = {{"Name", "dem"},         {"Version", "0"},       {"FileSize", "33"},
                             {"BagSubRows", "4"},     {"BagSubCols", "4"},    {"LocalPath", "./"},
                             {"NetPath", " "},        {"FileExt", "gttz"},    {"west", "100.000000"},
                             {"east", "110.000000"},  {"south", "20.000000"}, {"north", "30.000000"},
                             {"levelBegin", "3"},     {"levelEnd", "5"}};
    EXPECT_EQ(ReadBack(path), expected);
}

TEST(CacheDescription, GivenTextsAreKeptAndFailuresReported)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("地形.gtt");
    const EKSLevelBounds negative{EKRect2d(-180.0, 90.0, 180.0, -90.0), 0, 7};
    // The rows, columns and version are 2, 8 and 12, all different, so swapped arguments show up;
    // the 4 and 4 of the golden test could not reveal that.
    ASSERT_TRUE(EKUtility::SaveGTT(Utf8(path), negative, 33, 2, 8, 12, "地形 & <dem>", "", "http://127.0.0.1/t"));
    const Values values = ReadBack(path);
    // Eight direct children plus the six of Range make 14. The assertion stops the test here,
    // because the indices below would otherwise run past the end.
    ASSERT_EQ(values.size(), 14u);
    // The ampersand and angle brackets must be escaped on writing and restored on reading, and the
    // Chinese characters must survive as UTF-8.
    EXPECT_EQ(values[0].second, "地形 & <dem>");
    EXPECT_EQ(values[1].second, "12");
    EXPECT_EQ(values[3].second, "2");
    EXPECT_EQ(values[4].second, "8");
    // An empty local path stays empty, unlike an empty net path, which is saved as a space.
    EXPECT_EQ(values[5].second, "");
    EXPECT_EQ(values[6].second, "http://127.0.0.1/t");
    EXPECT_EQ(values[8].second, "-180.000000");
    EXPECT_EQ(values[10].second, "-90.000000");
    EXPECT_EQ(values[13].second, "7");

    // Saving into a directory that does not exist returns false, and the check after it makes sure
    // the directory was not created on the way.
    EXPECT_FALSE(EKUtility::SaveGIT(Utf8(dir.filePath("missing/demo.git")), kBounds, "png", 256, 0, "x", "./", ""));
    EXPECT_FALSE(QFile::exists(dir.filePath("missing")));
}
