/*
 * Checks how KVRTerrainTool recognises terrain files, filters out paths whose terrain is already
 * loaded, builds display names and removes terrains together with their datasets. The fixture
 * writes small rasters and pyramid headers into a temporary folder, records prompts in m_prompts
 * and answers them with 0, so that no message waits for a user. Tests that need loaded terrains
 * add them to the scene first, then call the tool and compare the scene's terrain list and the
 * data source's dataset list.
 */
#include "dialog/kvrprompt.h"
#include "tool/kvrgdaltool.h"
#include "tool/kvrlayertool.h"
#include "tool/kvrterraintool.h"

#include "enginefixture.h"
#include "gdalrasterfixtures.h"
#include "testfiles.h"

#include "ekdatamanager.h"
#include "ekdatasource.h"
#include "ekfstream.h"
#include "ekglobe3dscene.h"
#include "ekpluginmanager.h"
#include "ekrastersource.h"
#include "ekterrain.h"
#include "ekterrains.h"
#include "ekzrpheader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

using namespace KVR;

namespace {

class TerrainTool : public EngineTest::SceneTest
{
protected:
    void SetUp() override
    {
        EngineTest::SceneTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        KVRPrompt::SetAnswerer([this](const KVRPromptRequest& request) {
            m_prompts.append(request);
            return QVariant(0);
        });
    }
    // The answerer lambda holds a pointer to this fixture but is stored in KVRPrompt, so it has to
    // be dropped here; a later prompt would otherwise append to a destroyed list.
    void TearDown() override { KVRPrompt::SetAnswerer(nullptr); }

    // A GeoTIFF of the given bands in the test folder.
    QString Raster(const QString& name, int bands, const char* driver = "GTiff")
    {
        GdalRasterTest::RasterSpec spec;
        spec.nBands = bands;
        // One band is written as floating-point heights, several bands as bytes like a colour
        // image.
        spec.eType = bands == 1 ? GDT_Float32 : GDT_Byte;
        spec.strSrs = "EPSG:4326";
        // Each cell differs from its neighbours: band 1, column 2, row 3 gives 10 + 2 + 3 = 15.
        spec.value = [](int band, int column, int row) { return band * 10.0 + column + row; };
        const QString path = m_dir.filePath(name);
        // EXPECT rather than ASSERT, because a fatal assertion can only stand in a function that
        // returns void.
        EXPECT_TRUE(GdalRasterTest::MakeRaster(path, driver, spec));
        return path;
    }

    // Writes a pyramid file that gets nothing but its saved header, so a test using it shows that
    // the tile file type in the header is enough to decide what the file is.
    QString Zrp(const QString& name, EKC::EKETileFileType type)
    {
        const QString path = m_dir.filePath(name);
        EKC::EKZRPHeader header;
        header.SetTileFileType(type);
        EKC::EKFStream stream;
        EXPECT_TRUE(stream.Open(GdalRasterTest::Ek(path), EKC::EKStreamWrite));
        EXPECT_TRUE(header.Save(stream));
        stream.Close();
        return path;
    }

    EKC::EKTerrains* Terrains() const { return scene->GetTerrains(); }
    EKC::EKDataSource* Source() const { return scene->GetDataManager()->GetDataSource(); }

    QTemporaryDir m_dir;
    QList<KVRPromptRequest> m_prompts;
};

TEST_F(TerrainTool, OnlyOneBandGeoTiffsAndTerrainPyramidsAreTerrains)
{
    // The suffix fits but the content is no raster, so this file must count zero bands, just like
    // the missing one.
    ASSERT_TRUE(TestSupport::WriteFile(m_dir.filePath("text.tif"), "no raster here\n"));
    struct Case
    {
        QString path;
        int bands; // GetRasterCount; -1 not asked
        bool terrain;
    };
    const Case cases[] = {
        {Raster("dem.TIF", 1), 1, true},
        {Raster("dem2.tiff", 1), 1, true},
        {Raster("rgb.tif", 3), 3, false},
        {Raster("rgba.TIFF", 4), 4, false},
        {m_dir.filePath("text.tif"), 0, false},
        {m_dir.filePath("missing.tif"), 0, false},
        // The layer tool's suffix lists decide for these.
        {Raster("dem.img", 1, "HFA"), 1, false},
        {Raster("dem.raw", 1, "ENVI"), 1, false},
        {Zrp("dem.zrp", EKC::EKTFT_ZBZ), -1, true},
        {Zrp("DEM2.ZRP", EKC::EKTFT_ZBZ), -1, true},
        {Zrp("image.zrp", EKC::EKTFT_ZMQ), -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // Writing the raster may already have left this GDAL side file. It is removed so that the
        // check at the end of the pass sees only what the two calls below create.
        QFile::remove(c.path + ".aux.xml");
        EXPECT_EQ(KVRTerrainTool::IsTerrainFile(c.path), c.terrain);
        if (c.bands >= 0)
            EXPECT_EQ(KVRGDALTool().GetRasterCount(c.path), c.bands);
        // Counting bands opens read-only and writes nothing beside the file.
        EXPECT_FALSE(QFile::exists(c.path + ".aux.xml"));
    }
}

TEST_F(TerrainTool, AnEnviRawWithItsHeaderIsATerrainSuffixOpenedByTheGdalPlugin)
{
    // ENVI raw data carries no size or type of its own; the driver writes them to dem.hdr beside
    // it, which is why the header is checked first.
    const QString path = Raster("dem.raw", 1, "ENVI");
    ASSERT_TRUE(QFile::exists(m_dir.filePath("dem.hdr")));
    EXPECT_EQ(KVRLayerTool::GetLayerTypeBySuffix(".raw"), 3);
    EXPECT_FALSE(KVRTerrainTool::IsTerrainFile(path));

    // The caller owns the returned plugin. The lookup uses upper case although the file is
    // dem.raw, so it also covers the case of the suffix.
    std::unique_ptr<EKC::EKPlugin> plugin(EKC::m_gPluginManager.FindPluginByExt("AccessorPlugin", ".RAW"));
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->GetPuginName(), "GdalRasterPlugin");
    ASSERT_TRUE(plugin->IsRasterSourcePlugin());
    // The cast is valid only because IsRasterSourcePlugin was asserted just before.
    auto* raster = static_cast<EKC::EKRasterSource*>(plugin.get());
    ASSERT_TRUE(raster->OpenForRead(GdalRasterTest::Ek(path)));
    EXPECT_EQ(raster->GetBandCount(), 1);
    raster->Close();
}

TEST_F(TerrainTool, TheFileFilterListsTheTerrainFormats)
{
    // The whole string is compared, so order counts too; ";;" separates the groups in a Qt file
    // dialog. The first group is wider than IsTerrainFile, which turns down dem.img and dem.raw
    // above.
    EXPECT_EQ(KVRTerrainTool::GetFileFilter(),
              "支持格式(*.tif *.img *.grd *.asc *.zrp *.tiff *.raw *.zrc *.gtt *.dem *.adf *.idr *.sid *.e00 "
              "*.hgt);;地形数据(*.tif *.tiff *.img *.zrp *.hgt *.dem);;在线地形(*.zrc);;其它格式(*.*)");
}

TEST_F(TerrainTool, LoadedTerrainsAreFilteredOutAndNamedOnce)
{
    const QString dem = Raster("dem.tif", 1);
    const QString hills = Raster("hills.tif", 1);
    const QString valley = Raster("valley.tif", 1);
    // Only dem and valley are loaded; hills stays out, so it has to pass the filter in each case
    // that lists it.
    ASSERT_NE(Terrains()->AddTerrain(GdalRasterTest::Ek(dem)), nullptr);
    ASSERT_NE(Terrains()->AddTerrain(GdalRasterTest::Ek(valley)), nullptr);
    QWidget parent;
    KVRTerrainTool tool(&engine, &parent);

    struct Case
    {
        const char* name;
        QStringList paths;
        bool tell;
        QStringList output;
        QString message; // empty: no message
    };
    // The message joins the base names in input order: valley, hills, dem gives "valley dem" and
    // leaves hills in the output. other.tif is never written, so a path need not exist to pass.
    const Case cases[] = {
        {"one loaded, told", {dem, hills}, true, {hills}, "dem 地形已存在"},
        {"two loaded, told", {valley, hills, dem}, true, {hills}, "valley dem 地形已存在"},
        {"one loaded, not told", {hills, dem}, false, {hills}, ""},
        {"none loaded", {hills, m_dir.filePath("other.tif")}, true, {hills, m_dir.filePath("other.tif")}, ""},
        {"empty list", {}, true, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_prompts.clear();
        // The output list starts filled to show that the filter appends to it and does not clear
        // it.
        QStringList output{"kept"};
        tool.FilterExistingTerrains(c.paths, output, c.tell);
        EXPECT_EQ(output, QStringList{"kept"} + c.output);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(m_prompts.isEmpty());
            continue;
        }
        ASSERT_EQ(m_prompts.size(), 1);
        EXPECT_EQ(m_prompts[0].title, "提示");
        EXPECT_EQ(m_prompts[0].text, c.message);
        EXPECT_EQ(m_prompts[0].buttons, QStringList{"确定"});
    }
}

TEST_F(TerrainTool, TheShowNameIsTheCaptionWithTheDataFileExtension)
{
    EKC::EKTerrain* terrain = Terrains()->AddTerrain(GdalRasterTest::Ek(Raster("dem.TIF", 1)));
    ASSERT_NE(terrain, nullptr);
    EKC::EKString name;
    KVRTerrainTool::GetShowName(terrain, name);
    EXPECT_EQ(name, "dem.TIF");
    // Only the caption part changes; the extension still comes from the data file, with its upper
    // case kept.
    terrain->SetCaption("高程");
    KVRTerrainTool::GetShowName(terrain, name);
    EXPECT_EQ(name, "高程.TIF");

    // A null terrain must leave the caller's string as it was, not empty it.
    name = "untouched";
    KVRTerrainTool::GetShowName(nullptr, name);
    EXPECT_EQ(name, "untouched");
}

TEST_F(TerrainTool, RemovingATerrainRemovesItsDataset)
{
    KVRTerrainTool tool(&engine, nullptr);
    EKC::EKTerrain* first = Terrains()->AddTerrain(GdalRasterTest::Ek(Raster("first.tif", 1)));
    EKC::EKTerrain* second = Terrains()->AddTerrain(GdalRasterTest::Ek(Raster("second.tif", 1)));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(Terrains()->GetTerrainCount(), 2);
    // Counted after both terrains are added, so each removal has to lower it by exactly one.
    const int datasets = Source()->GetDatasetCount();
    EKC::EKDataset* kept = second->GetDataset();

    tool.RemoveTerrain(first);
    EXPECT_EQ(Terrains()->GetTerrainCount(), 1);
    EXPECT_EQ(Terrains()->GetTerrain(0), second);
    EXPECT_EQ(Source()->GetDatasetCount(), datasets - 1);
    bool keptFound = false;
    // The count alone would also fit if the wrong dataset had gone, so the remaining ones are
    // searched for the second terrain's own pointer.
    for (int i = 0; i < Source()->GetDatasetCount(); ++i)
        keptFound |= Source()->GetDataset(i) == kept;
    EXPECT_TRUE(keptFound);

    // Removing null is allowed and changes nothing.
    tool.RemoveTerrain(nullptr);
    EXPECT_EQ(Terrains()->GetTerrainCount(), 1);
    tool.RemoveTerrain(second);
    EXPECT_EQ(Terrains()->GetTerrainCount(), 0);
    EXPECT_EQ(Source()->GetDatasetCount(), datasets - 2);
}

} // namespace
