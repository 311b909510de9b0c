// A point shapefile written by OGR, filed into a marker cache through the real GDAL vector
// plug-in and read back through the feature cache dataset.
#include <gtest/gtest.h>

#include <QDirIterator>

#include <cmath>

#include <gdal.h>
#include <ogr_api.h>
#include <ogr_srs_api.h>

#include "ekdatamanager.h"
#include "ekfeaturecachedataset.h"
#include "ekfeaturelist.h"
#include "ekmarkercachebuilder.h"
#include "ekpluginmanager.h"
#include "featurecachefixtures.h"
#include "featurecachetest.h"

using namespace EKC;

namespace {

// Writes points with OGR, lets EKMarkerCacheBuilder turn the shapefile into tile files and a
// markers.gft, then checks the result from two sides: by counting the features in the tile files
// on disk, and by opening the description through EKDataManager. The plug-in manager is shared by
// the whole process, so the fixture sets its folder before a test and clears it afterwards.
class FeatureCacheShapefile : public ::testing::Test, public ScTest::FeatureCacheTest
{
protected:
    void SetUp() override { m_gPluginManager.SetPluginDir(EKFile::GetAppPath() + "plugins/"); }
    void TearDown() override { m_gPluginManager.SetPluginDir(""); }

    // count points on a small spiral around (lon, lat).
    EKString WritePoints(const char* name, int count, double lon, double lat)
    {
        // The drivers must be registered first, or the lookup by name below returns null.
        GDALAllRegister();
        const EKString path = PathOf(name);
        GDALDriverH driver = GDALGetDriverByName("ESRI Shapefile");
        // Zero width, height and bands is how GDAL is asked for a dataset that holds vector
        // layers.
        GDALDatasetH dataset = GDALCreate(driver, path.Cstr(), 0, 0, 0, GDT_Unknown, nullptr);
        // ASSERT macros need a function that returns void, so this one records the failure and
        // returns by hand.
        EXPECT_NE(nullptr, dataset);
        if (!dataset)
            return path;
        OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
        OSRSetWellKnownGeogCS(srs, "WGS84");
        OGRLayerH layer = GDALDatasetCreateLayer(dataset, "points", srs, wkbPoint, nullptr);
        for (int i = 0; i < count; ++i)
        {
            OGRFeatureH feature = OGR_F_Create(OGR_L_GetLayerDefn(layer));
            OGRGeometryH point = OGR_G_CreateGeometry(wkbPoint);
            // The radius grows with i: point 0 lies exactly on (lon, lat) and point 49 of 50 lies
            // 0.3 * 49 / 50 = 0.294 degrees away.
            OGR_G_SetPoint_2D(point, 0, lon + 0.3 * std::cos(i * 0.7) * i / count,
                              lat + 0.3 * std::sin(i * 0.7) * i / count);
            // The feature takes ownership of the point, so destroying the feature frees both;
            // freeing the point as well would be a double free.
            OGR_F_SetGeometryDirectly(feature, point);
            EXPECT_EQ(OGRERR_NONE, OGR_L_CreateFeature(layer, feature));
            OGR_F_Destroy(feature);
        }
        OSRDestroySpatialReference(srs);
        // Closing writes out what is still buffered, and the builder can open the file only after
        // that.
        GDALClose(dataset);
        return path;
    }
};

TEST_F(FeatureCacheShapefile, FiftyPointsFillTheMarkerCache)
{
    const EKString shapefile = WritePoints("points.shp", 50, 116.39, 39.9);
    EKMarkerCacheBuilder builder(PathOf("markers.gft"));
    builder.AddDataset(shapefile);
    builder.SetBeginLevel(3);
    builder.SetEndLevel(8);
    builder.SetMaxCountOneTile(10);
    builder.BuildCacheByDatasets();

    int sum = 0, tiles = 0;
    QDirIterator it(m_dir.path(), {"*.xft"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
    {
        const int count = ScTest::TileCount(it.next().toStdString());
        EXPECT_LE(count, 10);
        sum += count;
        ++tiles;
    }
    // The sum runs over the tiles of the whole folder tree, so a point filed at two levels would
    // push it above 50.
    EXPECT_EQ(50, sum);
    // Fifty points at no more than ten a tile need at least 50 / 10 = 5 tiles.
    EXPECT_GE(tiles, 5);
    EXPECT_STREQ("50", ScTest::ElementText(PathOf("markers.gft"), {"MaxID"}).Cstr());

    EKDataManager manager;
    // The cast gives null both for a failed open and for a dataset of another type.
    auto* dataset = dynamic_cast<EKFeatureCacheDataset*>(manager.Open(PathOf("markers.gft"), "", 0));
    ASSERT_NE(nullptr, dataset);
    ASSERT_NE(nullptr, dataset->GetAllFeature());
    EXPECT_EQ(50, dataset->GetAllFeature()->GetCount());
}

} // namespace
