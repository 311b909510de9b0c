// Files that cannot be read as a layer or terrain are refused with a message and add nothing.
#include "treeinteractionfixture.h"

#include <functional>

using namespace TreeInteractionTest;

namespace {

const QString kUnreadable = QStringLiteral("咦，这个文件KVR无法打开呢！换个文件吧！");

class UnreadableFiles : public TreeInteractionTest::TreeInteractionTest
{
protected:
    // A three-band picture without georeferencing, written as PNG under the name given.
    bool WritePicture(const QString& path)
    {
        GdalRasterTest::RasterSpec spec;
        spec.nBands = 3;
        spec.eType = GDT_Byte;
        spec.bHasTransform = false;
        return GdalRasterTest::MakeRaster(path, "PNG", spec);
    }
};

} // namespace

TEST_F(UnreadableFiles, RefusedLayersAndTerrainsTellTheUserAndAddNothing)
{
    struct Case
    {
        const char* name;
        const char* file;
        std::function<bool(const QString&)> make;
        bool bAsTerrain;
    };
    GdalRasterTest::RasterSpec geoTiff;
    geoTiff.strSrs = "EPSG:4326";
    const Case cases[] = {
        {"PNG named .tif as a layer", "picture.tif", [&](const QString& p) { return WritePicture(p); }, false},
        {"PNG named .tif as terrain", "picture2.tif", [&](const QString& p) { return WritePicture(p); }, true},
        {"zero-byte .tif as terrain", "empty.tif", [](const QString& p) { return TestSupport::WriteFile(p, ""); }, true},
        {"GeoTIFF claiming 1,000,000 x 500,000 pixels", "huge.tif",
         [&](const QString& p) {
             return GdalRasterTest::MakeRaster(p, "GTiff", geoTiff) && GdalRasterTest::ClaimTiffSize(p, 1000000, 500000);
         },
         false},
        {"shapefile whose .dbf is cut inside its first record", "cut.shp",
         [&](const QString& p) {
             return WriteShapefile(p, wkbPolygon, {"NAME"},
                                   {{"POLYGON ((116 40,116.1 40,116.1 40.1,116 40))", {"a"}},
                                    {"POLYGON ((117 40,117.1 40,117.1 40.1,117 40))", {"b"}}}) &&
                    GdalVectorTest::CutDbfInFirstRecord(p.toStdString());
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Path(c.file);
        ASSERT_TRUE(c.make(path));
        prompts.clear();
        const int layers = Layers()->GetLayerCount();
        const int terrains = Terrains()->GetTerrainCount();
        const int items = tree->GetLayerRootItem()->childCount() + tree->GetTerrainRootItem()->childCount();
        const long peakKb = GdalRasterTest::PeakRssKb();
        if (c.bAsTerrain)
            tree->GetTreeModel()->AddTerrainData({path});
        else
            tree->GetTreeModel()->AddLayerData({path});
        EXPECT_EQ(PromptTexts(), QStringList{kUnreadable});
        EXPECT_EQ(Layers()->GetLayerCount(), layers);
        EXPECT_EQ(Terrains()->GetTerrainCount(), terrains);
        EXPECT_EQ(tree->GetLayerRootItem()->childCount() + tree->GetTerrainRootItem()->childCount(), items);
        EXPECT_LT(GdalRasterTest::PeakRssKb() - peakKb, 500 * 1024);
    }
}
