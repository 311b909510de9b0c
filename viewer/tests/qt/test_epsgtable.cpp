// Lookups in the EPSG table, the ".prj" files made from it and the split of a WKT text.
#include "scriptedprompts.h"
#include "testfiles.h"

#include "tool/kvrepsgparsetool.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using KVR::KVREPSGParseTool;
using KVR::KVRProjectionInfo;

namespace {

// Runs KVREPSGParseTool over small tables, ".prj" files and WKT texts. Table lines have the form
// code;WKT. The fixture tests call UseTable first, which writes a table and redirects the tool to
// it, and then look up by code or by name or write a ".prj" from the result. The EPSGParse tests
// need no table and hand texts or files straight to the parser. This text serves as table row,
// file content and parser input alike, so a change here also changes the expected split further
// down.
const char* const kXian13 =
    "PROJCS[\"Xian 1980 / Gauss-Kruger zone 13\",GEOGCS[\"Xian 1980\"],PARAMETER[\"latitude_of_origin\",0],"
    "PARAMETER[\"central_meridian\",75],PARAMETER[\"scale_factor\",1],PARAMETER[\"false_easting\",13500000],"
    "PARAMETER[\"false_northing\",0]]";

// A small hand-written table in a temporary folder that the readers are pointed at.
class EPSGFixtureTable : public testing::Test
{
protected:
    // The path belongs to the tool and not to the fixture. Left alone, it would carry over into
    // the next test and name a folder that is deleted together with dir.
    void TearDown() override { KVREPSGParseTool::SetTablePath(QString()); }

    // Returns void because ASSERT needs it. A failed ASSERT leaves only this helper, and the test
    // body continues.
    void UseTable(const QByteArray& text)
    {
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath("SRID.csv");
        ASSERT_TRUE(TestSupport::WriteFile(path, text));
        KVREPSGParseTool::SetTablePath(path);
    }
    QString Path(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
};

} // namespace

TEST_F(EPSGFixtureTable, EmptyLineEndsTheTableForNamesAndPrjByCodeOnly)
{
    // Three lines: code 4326 ending in CR LF, an empty line, then code 2327. Lookup by code reads
    // past the empty line and finds 2327, while UpdateProjection and both Create functions stop
    // there. The first WKT must come back without its carriage return.
    UseTable(QByteArray("4326;GEOGCS[\"WGS 84\",DATUM]\r\n\n2327;") + kXian13 + "\n");
    EXPECT_EQ(KVREPSGParseTool::GetProjectionByEPSG("2327"), kXian13);
    EXPECT_EQ(KVREPSGParseTool::GetProjectionByEPSG("4326"), "GEOGCS[\"WGS 84\",DATUM]");
    EXPECT_EQ(KVREPSGParseTool::UpdateProjection("Xian 1980 / Gauss-Kruger zone 13"), "");
    EXPECT_EQ(KVREPSGParseTool::UpdateProjection("WGS 84"), "GEOGCS[\"WGS 84\",DATUM]");
    ScriptedPrompts prompts;
    // Not finding an entry is reported by the return value alone: no file is made and no prompt is
    // shown.
    EXPECT_FALSE(KVREPSGParseTool::CreatePrjFileByEPSG("2327", Path("a.prj")));
    EXPECT_FALSE(KVREPSGParseTool::CreatePrjFileByName("Xian 1980 / Gauss-Kruger zone 13", Path("a.prj")));
    EXPECT_FALSE(QFile::exists(Path("a.prj")));
    EXPECT_TRUE(prompts.Requests().isEmpty());
}

TEST_F(EPSGFixtureTable, CodesMatchExactlyAndTheFirstLineWins)
{
    UseTable(QByteArray("2383;PROJCS[\"First\",x]\n2383;PROJCS[\"Second\",x]\nLINE WITHOUT SEPARATOR\n"));
    EXPECT_EQ(KVREPSGParseTool::GetProjectionByEPSG("2383"), "PROJCS[\"First\",x]");
    // Codes are compared as text, not as numbers: a leading zero, a blank on either side, a mere
    // prefix or an empty code finds nothing.
    for (const char* code : {"02383", " 2383", "2383 ", "238", ""}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(KVREPSGParseTool::GetProjectionByEPSG(code), "");
    }
    // A line without ";" is its own code and WKT.
    EXPECT_EQ(KVREPSGParseTool::GetProjectionByEPSG("LINE WITHOUT SEPARATOR"), "LINE WITHOUT SEPARATOR");
}

TEST_F(EPSGFixtureTable, NamesIgnoreCaseAndPrjFilesHoldOneLine)
{
    // Both rows carry the same name in different case. The lookup takes the first, upper-case one,
    // even though the second matches the case exactly.
    UseTable(QByteArray("1;PROJCS[\"XIAN 1980 / GAUSS-KRUGER ZONE 13\",x]\n2327;") + kXian13 + "\n");
    EXPECT_EQ(KVREPSGParseTool::UpdateProjection("Xian 1980 / Gauss-Kruger zone 13"),
              "PROJCS[\"XIAN 1980 / GAUSS-KRUGER ZONE 13\",x]");

    const QString prj = Path("b.c.prj");
    // Longer content is put in first, so a write that did not shorten the file would leave a tail
    // behind and fail the next comparison.
    ASSERT_TRUE(TestSupport::WriteFile(prj, "an older and much longer text that is replaced"));
    ASSERT_TRUE(KVREPSGParseTool::CreatePrjFileByEPSG("2327", prj));
    EXPECT_EQ(TestSupport::ReadFile(prj), QByteArray(kXian13) + "\n");
    ASSERT_TRUE(KVREPSGParseTool::CreatePrjFileByName("xian 1980 / gauss-kruger zone 13", prj));
    EXPECT_EQ(TestSupport::ReadFile(prj), "PROJCS[\"XIAN 1980 / GAUSS-KRUGER ZONE 13\",x]\n");
    EXPECT_EQ(KVREPSGParseTool::ReadPrjFile(prj), "PROJCS[\"XIAN 1980 / GAUSS-KRUGER ZONE 13\",x]\n");

    // A missing folder is not created. An unknown code must also leave an existing file as it was,
    // so a failed lookup may not empty it first.
    EXPECT_FALSE(KVREPSGParseTool::CreatePrjFileByEPSG("2327", Path("missing/folder/x.prj")));
    EXPECT_FALSE(KVREPSGParseTool::CreatePrjFileByEPSG("9999", prj));
    EXPECT_EQ(TestSupport::ReadFile(prj), "PROJCS[\"XIAN 1980 / GAUSS-KRUGER ZONE 13\",x]\n");
}

TEST_F(EPSGFixtureTable, MissingTableIsReportedOnlyWhenWritingAPrj)
{
    KVREPSGParseTool::SetTablePath(Path("absent.csv"));
    ScriptedPrompts prompts;
    // Plain lookups answer with an empty text and stay silent when the table is absent. Each of
    // the two Create calls prompts once, which makes the two requests counted below.
    EXPECT_EQ(KVREPSGParseTool::GetProjectionByEPSG("4326"), "");
    EXPECT_EQ(KVREPSGParseTool::UpdateProjection("WGS 84"), "");
    EXPECT_TRUE(prompts.Requests().isEmpty());
    EXPECT_FALSE(KVREPSGParseTool::CreatePrjFileByEPSG("4326", Path("a.prj")));
    EXPECT_FALSE(KVREPSGParseTool::CreatePrjFileByName("WGS 84", Path("a.prj")));
    ASSERT_EQ(prompts.Requests().size(), 2);
    EXPECT_EQ(prompts.Requests()[0].title, "提示");
    const QString missing = "投影配置文件丢失,请联系软件开发商";
    EXPECT_EQ(prompts.Texts(), QStringList({missing, missing}));
}

TEST(EPSGParse, SplitsNameAndFirstFiveParameters)
{
    const struct
    {
        const char* name;
        const char* wkt;
        KVRProjectionInfo expected;
    } cases[] = {
        {"projected", kXian13, {"Xian 1980", "Gauss-Kruger zone 13", "0", "75", "1", "13500000", "0"}},
        {"no slash", "GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\"]]", {"WGS 84", "无", "", "", "", "", ""}},
        {"slash without blanks", "PROJCS[\"ab/cd\",x]", {"a", "d", "", "", "", "", ""}},
        {"ESRI order",
         "PROJCS[\"My_Zone\",PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"False_Easting\",500000.0],"
         "PARAMETER[\"False_Northing\",0.0],PARAMETER[\"Central_Meridian\",117.0],"
         "PARAMETER[\"Scale_Factor\",1.0],PARAMETER[\"Latitude_Of_Origin\",0.0],UNIT[\"Meter\",1.0]]",
         {"My_Zone", "无", "500000.0", "0.0", "117.0", "1.0", "0.0"}},
        {"two parameters", "PROJCS[\"x / y\",PARAMETER[\"a\",1],PARAMETER[\"b\",2]]", {"x", "y", "1", "2", "", "", ""}},
        {"empty", "", {"", "无", "", "", "", "", ""}},
        {"broken clause", "PROJCS[\"x / y\",PARAMETER]x,]", {"x", "y", "", "", "", "", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Filled with junk so that a field the parser fails to overwrite shows up; even an empty
        // text must clear all seven.
        KVRProjectionInfo info("stale", "stale", "stale", "stale", "stale", "stale", "stale");
        KVREPSGParseTool::ParseProjection(QString::fromUtf8(c.wkt), info);
        EXPECT_EQ(info.m_strCoordinateSystem, c.expected.m_strCoordinateSystem);
        EXPECT_EQ(info.m_strProjection, c.expected.m_strProjection);
        EXPECT_EQ(info, c.expected);
    }
}

TEST(EPSGParse, PrjFileThatCannotBeOpenedLeavesTheRecord)
{
    QTemporaryDir dir;
    const KVRProjectionInfo before("a", "b", "c", "d", "e", "f", "g");
    KVRProjectionInfo info = before;
    // Here the old record survives, because the file cannot be opened and nothing gets parsed.
    // Once the file exists, the same record is replaced completely, and the trailing line break
    // does not disturb the split.
    EXPECT_FALSE(KVREPSGParseTool::ParsePrjFile(dir.filePath("none.prj"), info));
    EXPECT_EQ(info, before);
    EXPECT_EQ(KVREPSGParseTool::ReadPrjFile(dir.filePath("none.prj")), "");

    const QString prj = dir.filePath("x.prj");
    ASSERT_TRUE(TestSupport::WriteFile(prj, QByteArray(kXian13) + "\n"));
    ASSERT_TRUE(KVREPSGParseTool::ParsePrjFile(prj, info));
    EXPECT_EQ(info, KVRProjectionInfo("Xian 1980", "Gauss-Kruger zone 13", "0", "75", "1", "13500000", "0"));
}
