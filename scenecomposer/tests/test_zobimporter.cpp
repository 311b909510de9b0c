// The ZOB cache writer over the fake model plug-in: walk, descriptions, placement and options.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ekfeaturepageloddataset.h"
#include "ekfile.h"
#include "ekprojmanager.h"
#include "ekzobimporter.h"
#include "zobfixtures.h"

using namespace EKC;
using namespace ZobTest;

namespace {

class ZOBImporter : public ZobFixture
{
protected:
    // Imports source folder T (below the temporary folder) into D = <tmp>/out/.
    uint64_t Run(EKZOBImporter& importer, const std::string& source = "T")
    {
        importer.SetSrcDir(EkPath(source));
        importer.SetSaveDir(EkPath("out/"));
        importer.SetGetProgressInfoFunc(&RecordProgress, 7);
        return importer.Import();
    }
    uint64_t Run(const std::string& source = "T")
    {
        EKZOBImporter importer;
        return Run(importer, source);
    }
    std::string Zfp() const { return ReadText(Path("out/T.zfp")); }
    std::string Json() const { return ReadText(Path("out/T.json")); }
};

const char kGoldenZfp[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<DataDefine>
<Version>0.00000</Version>
<Name>model</Name>
<Position>114.250000000,30.500000000,0.0</Position>
<AltitudeMode>1</AltitudeMode>
<Range>
<West>114.250000</West>
<East>114.253128</East>
<South>30.500000</South>
<North>30.501797</North>
<MinZ>-5.000000</MinZ>
<MaxZ>20.000000</MaxZ>
</Range>
<NodeList>
<Node>Data/Tile_+000_+000/Tile_+000_+000.zob</Node>
<Node>Data/Tile_+000_+001/Tile_+000_+001.zob</Node>
</NodeList>
</DataDefine>
)";

const char kGoldenJson[] = "{\n \"DataDefine\": { \n \"Version\": \"0.00000 \",\n \"Name\": \"model \","
                           "\n \"Position\": { \n \"x\" : \"114.250000000 \",\n \"y\": \"30.500000000 \","
                           "\n \"z\": \"0.0 \"\n},\n \"AltitudeMode\": \"1 \","
                           "\n\"Range\": {\n \"West\": \"114.250000\",\n \"East\": \"114.253128\","
                           "\n \"South\": \"30.500000\",\n \"North\": \"30.501797\",\n\t\"MinZ\": \"-5.000000\","
                           "\n\t\"MaxZ\": \"20.000000\"\n},\n \"NodeList\": {\n\t\t\"Node\": ["
                           "\n\t\t\"Data/Tile_+000_+000/Tile_+000_+000.zob\","
                           "\n\t\t\"Data/Tile_+000_+001/Tile_+000_+001.zob\"\n ]\n}\n\t} \t\t\t\t\t\t\n}";

TEST_F(ZOBImporter, EnuTileSetGivesGoldenDescriptions)
{
    MakeTiles(Path("T"), {"Tile_+000_+000", "Tile_+000_+001"});
    WriteMetadata(Path("T"), "ENU:30.5,114.25");
    m_plugin.SetBox("Tile_+000_+000.osgb", {0, 0, 0, 100, 200, 10});
    m_plugin.SetBox("Tile_+000_+001.osgb", {100, 0, -5, 300, 200, 20});

    EXPECT_EQ(Run(), 2u);
    EXPECT_EQ(Zfp(), kGoldenZfp);
    EXPECT_EQ(Json(), kGoldenJson);
    EXPECT_TRUE(EKFile::IsExist(EkPath("out/Data/Tile_+000_+000/Tile_+000_+000.zob")));

    const std::vector<ZobConvertCall> calls = m_plugin.Hook().converts();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].source, Path("T/Data/Tile_+000_+000/Tile_+000_+000.osgb"));
    EXPECT_EQ(calls[0].target,
              Path("out/Data/Tile_+000_+000/Tile_+000_+000.zob"));
    ASSERT_EQ(g_progress.size(), 3u);
    EXPECT_EQ(g_progress[0].user, 7);
    EXPECT_DOUBLE_EQ(g_progress[0].fraction, 0.5);
    EXPECT_DOUBLE_EQ(g_progress[1].fraction, 1.0);
    EXPECT_DOUBLE_EQ(g_progress[2].fraction, 1.0);
    EXPECT_EQ(g_progress[2].message, "");
}

TEST_F(ZOBImporter, RangeUsesEachCornersOwnLatitude)
{
    // Near the pole the two corners' cosines differ widely.
    const EKBBox box(EKVec3d(-1000, -2000, 1), EKVec3d(3000, 4000, 2));
    const EKBBox out = EKZOBImporter::CalcBounds(EKPoint2d(10.0, 85.0), box);
    const double r = 20037508.342789244;
    const double south = -2000 * 180 / r + 85.0;
    const double north = 4000 * 180 / r + 85.0;
    EXPECT_NEAR(out.GetMinimum().y, south, 1e-12);
    EXPECT_NEAR(out.GetMaximum().y, north, 1e-12);
    EXPECT_NEAR(out.GetMinimum().x, -1000 * 180 / (std::cos(south * M_PI / 180) * r) + 10.0, 1e-12);
    EXPECT_NEAR(out.GetMaximum().x, 3000 * 180 / (std::cos(north * M_PI / 180) * r) + 10.0, 1e-12);
    EXPECT_EQ(out.GetMinimum().z, 1.0);
    EXPECT_EQ(out.GetMaximum().z, 2.0);
}

// Position of a UTM 50N origin through PROJ, in degrees.
EKPoint2d Utm50Inverse(double x, double y)
{
    EKProjManager* proj = EKProjManager::Instance();
    const int id = proj->AddProject("+proj=utm +zone=50 +datum=WGS84 +units=m +no_defs");
    const EKPoint2d p = proj->Inverse(id, EKPoint2d(x, y));
    return EKPoint2d(p.x * 57.29577951308232, p.y * 57.29577951308232);
}

TEST_F(ZOBImporter, EpsgOriginPlacesTheCacheAsTheDatasetDoes)
{
    const EKPoint2d expected = Utm50Inverse(500000.0, 3400000.0);
    for (const char* srs : {"EPSG:32650", "EPSG:32650+5773"})
    {
        SCOPED_TRACE(srs);
        MakeTiles(Path("T"), {"Tile_+000_+000"});
        WriteMetadata(Path("T"), srs, "500000,3400000,0");
        EXPECT_EQ(Run(), 1u);
        const EKString zfp(Zfp());
        const EKStrings parts = zfp.Mid(zfp.Find("<Position>") + 10, 64).Split(",");
        ASSERT_GE(parts.GetSize(), 3);
        EXPECT_NEAR(std::atof(parts[0].Cstr()), expected.x, 1e-9);
        EXPECT_NEAR(std::atof(parts[1].Cstr()), expected.y, 1e-9);

        // A description lying beside the metadata is placed through the same projection.
        WriteText(Path("T/model.zfp"), "<?xml version=\"1.0\"?>\n<DataDefine><NodeList/></DataDefine>\n");
        EKFeaturePageLODDataset dataset(EkPath("T/model.zfp"));
        ASSERT_TRUE(dataset.Open(EkPath("T/model.zfp")));
        ASSERT_GT(dataset.GetMetaProjectID(), 0);
        const EKPoint2d lonLat = EKProjManager::Instance()->Inverse(
            dataset.GetMetaProjectID(), EKPoint2d(dataset.GetMetaOrg().x, dataset.GetMetaOrg().y));
        EXPECT_NEAR(lonLat.x * 57.29577951308232, expected.x, 1e-9);
        EXPECT_NEAR(lonLat.y * 57.29577951308232, expected.y, 1e-9);
    }
}

TEST_F(ZOBImporter, EmptyFolderWritesEmptyDescriptions)
{
    WriteText(Path("T/readme.txt"), "no models");
    EXPECT_EQ(Run(), 0u);
    ASSERT_EQ(g_progress.size(), 1u);
    EXPECT_EQ(g_progress[0].fraction, 1.0);
    EXPECT_EQ(g_progress[0].message, "");
    EXPECT_NE(Zfp().find("<Position>0.000000000,0.000000000,0.0</Position>"), std::string::npos);
    EXPECT_EQ(Zfp().find("<Node>"), std::string::npos);
    EXPECT_NE(Json().find("\"Node\": [\n ]"), std::string::npos);
    EXPECT_TRUE(m_plugin.Hook().converts().empty());
}

TEST_F(ZOBImporter, DottedFoldersAndOtherExtensionsAreSkipped)
{
    MakeTiles(Path("T"), {"Tile_+000_+000"});
    WriteText(Path("T/Data/v1.2/Tile_A/Tile_A.osgb"), "hidden behind a dot");
    WriteText(Path("T/Data/Tile_+000_+000/texture.jpg"), "not a model");
    WriteText(Path("T/Data/Tile_+000_+000/Upper.OSG"), "an upper-case model");
    EXPECT_EQ(Run(), 2u);
    std::vector<std::string> sources;
    for (const ZobConvertCall& call : m_plugin.Hook().converts())
        sources.push_back(EKFile::GetName(EKString(call.source)).Str());
    EXPECT_EQ(sources, (std::vector<std::string>{"Tile_+000_+000.osgb", "Upper.OSG"}));
}

TEST_F(ZOBImporter, ZipAndDxtChooseExtensionAndCompressLine)
{
    struct Case
    {
        bool zip;
        bool dxt;
        const char* node;
        bool compressLine;
    };
    const Case cases[] = {{true, false, "Tile_+000_+000.zobz", false},
                          {false, true, "Tile_+000_+000.zob", false},
                          {true, true, "Tile_+000_+000.zobz", true}};
    MakeTiles(Path("T"), {"Tile_+000_+000"});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.node + std::string(c.zip ? " zip" : "") + (c.dxt ? " dxt" : ""));
        QTemporaryDir out;
        EKZOBImporter importer;
        importer.SetZipCormpress(c.zip);
        importer.SetDXTCompress(c.dxt);
        importer.SetSrcDir(EkPath("T"));
        importer.SetSaveDir(EKString(out.path().toStdString() + "/"));
        EXPECT_EQ(importer.Import(), 1u);
        const std::string zfp = ReadText(out.path().toStdString() + "/T.zfp");
        EXPECT_NE(zfp.find(std::string("<Node>Data/Tile_+000_+000/") + c.node + "</Node>"), std::string::npos);
        const std::string json = ReadText(out.path().toStdString() + "/T.json");
        EXPECT_EQ(json.find("\n \"compress\": \"true\",") != std::string::npos, c.compressLine);
        EXPECT_EQ(m_plugin.Hook().converts().back().zip, c.zip);
        EXPECT_EQ(m_plugin.Hook().converts().back().dxt, c.dxt);
    }
}

TEST_F(ZOBImporter, MergeRootEndsTheListOfItsFolder)
{
    MakeTiles(Path("T"), {"Tile_+000_+000"});
    // Listed before and after "MergeRoot" in the save folder's "Data".
    WriteText(Path("out/Data/Early/Early.zobi"), "node");
    WriteText(Path("out/Data/MergeRoot/MergeRoot.zob"), "node");
    WriteText(Path("out/Data/Zlate/Zlate.zob"), "node");
    EXPECT_EQ(Run(), 1u);
    const std::string zfp = Zfp();
    EXPECT_NE(zfp.find("<Node>Data/Early/Early.zobi</Node>\n<Node>Data/MergeRoot/MergeRoot.zob</Node>\n</NodeList>"),
              std::string::npos)
        << zfp;
    EXPECT_EQ(zfp.find("Tile_+000_+000"), std::string::npos);
    EXPECT_EQ(zfp.find("Zlate"), std::string::npos);
}

TEST_F(ZOBImporter, JsonEscapesQuotesAndBackslashes)
{
    EXPECT_EQ(EscapeJSONText("Data/Tile_+000_+000.zob").Str(), "Data/Tile_+000_+000.zob");
    EXPECT_EQ(EscapeJSONText("a\"b\\c\td\x01").Str(), "a\\\"b\\\\c\\td\\u0001");

    MakeTiles(Path("T"), {"Tile \"q\""});
    EXPECT_EQ(Run(), 1u);
    EXPECT_NE(Json().find("\"Data/Tile \\\"q\\\"/Tile \\\"q\\\".zob\""), std::string::npos) << Json();
}

TEST_F(ZOBImporter, CancelStillWritesDescriptions)
{
    MakeTiles(Path("T"), {"Tile_+000_+000", "Tile_+000_+001"});
    EKZOBImporter importer;
    importer.SetEscape(1);
    EXPECT_EQ(Run(importer), 0u);
    EXPECT_TRUE(EKFile::IsExist(EkPath("out/T.zfp")));
    EXPECT_TRUE(EKFile::IsExist(EkPath("out/T.json")));
    ASSERT_EQ(g_progress.size(), 1u);
    EXPECT_EQ(g_progress[0].fraction, 1.0);
}

} // namespace
