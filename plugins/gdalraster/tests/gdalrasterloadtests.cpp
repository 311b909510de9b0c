// The plug-in as the program finds it: through the plug-in manager, by a raster extension.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

#include "ekfile.h"
#include "ekmath.h"
#include "ekpluginmanager.h"
#include "ekrastersource.h"
#include "ekterraindata.h"
#include "gdalrasterfixtures.h"

using namespace EKC;
using namespace GdalRasterTest;

namespace {

// The plug-in manager is a global shared by the whole test program, so each test sets its
// directory and clears it again; TearDown also runs after a failed ASSERT.
class GdalRasterLoadTest : public ::testing::Test
{
protected:
    void SetUp() override { m_gPluginManager.SetPluginDir(EKFile::GetAppPath() + "plugins/"); }
    void TearDown() override { m_gPluginManager.SetPluginDir(""); }
};

} // namespace

// Looks up each extension in turn, some with capitals, and checks that the same plug-in answers
// although its own extension list is empty.
TEST_F(GdalRasterLoadTest, RasterExtensionsReachThePlugin)
{
    for (const char* ext : {".TIF", ".tif", ".dem", ".Img", ".asc", ".hgt", ".jpg", ".png", ".vrt", ".raw"})
    {
        SCOPED_TRACE(ext);
        std::unique_ptr<EKPlugin> plugin(m_gPluginManager.FindPluginByExt("AccessorPlugin", ext));
        // ASSERT leaves the test here, since the lines below dereference the pointer.
        ASSERT_NE(plugin, nullptr);
        EXPECT_EQ(plugin->GetPuginName(), EKString("GdalRasterPlugin"));
        EXPECT_EQ(plugin->m_aExtNames.GetSize(), 0);
        EXPECT_TRUE(plugin->IsRasterSourcePlugin());
        EXPECT_EQ(plugin->GetPluginType(), EKPlugin::RasterSourcePlugin);
    }
}

// Takes the whole path a program would: find by extension, cast to a raster source, open, fetch a
// tile and close.
TEST_F(GdalRasterLoadTest, LoadedPluginOpensAndFetches)
{
    // An ENVI ".raw" keeps its georeferencing in the ".hdr" beside it.
    const struct
    {
        const char* pszDriver;
        const char* pszName;
        const char* pszSidecar;
    } cases[] = {
        {"GTiff", "dem.tif", nullptr},
        {"ENVI", "dem.raw", "dem.hdr"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        // Declared before the plug-in, so the directory is removed only after the plug-in has been
        // destroyed.
        QTemporaryDir dir;
        RasterSpec spec;
        spec.nWidth = 40;
        spec.nHeight = 40;
        // 40 pixels of 0.05° span 2°, from 100 to 102 east and from 32 down to 30 north, the
        // bounds expected below.
        const double t[6] = {100.0, 0.05, 0.0, 32.0, 0.0, -0.05};
        std::copy(t, t + 6, spec.transform);
        spec.strSrs = "EPSG:4326";
        spec.value = [](int, int, int) { return 1234.0; };
        const QString path = dir.filePath(c.pszName);
        ASSERT_TRUE(MakeRaster(path, c.pszDriver, spec));
        if (c.pszSidecar)
        {
            ASSERT_TRUE(Exists(dir.filePath(c.pszSidecar)));
        }

        std::unique_ptr<EKPlugin> plugin(m_gPluginManager.FindPluginByExt("AccessorPlugin", EKFile::GetExt(Ek(path))));
        ASSERT_NE(plugin, nullptr);
        auto* pRaster = dynamic_cast<EKRasterSource*>(plugin.get());
        ASSERT_NE(pRaster, nullptr);
        ASSERT_TRUE(pRaster->OpenForRead(Ek(path)));
        EXPECT_TRUE(pRaster->IsOpened());
        EXPECT_EQ(pRaster->GetLatLonBounds(), EKRect2d(100.0, 32.0, 102.0, 30.0));
        int nRow = 0, nCol = 0;
        // 101, 31 is the centre of the raster. A level 9 tile is about 0.7° wide, so the one
        // holding that point lies wholly inside the 2° square.
        EKMath::CaclRowCol(nRow, nCol, 101.0, 31.0, 9);
        EKTerrainData* pTile = nullptr;
        ASSERT_EQ(pRaster->FetchTerrainData(pTile, 9, nRow, nCol), EKGR_DELIVERED);
        // The caller owns the delivered tile and must delete it.
        std::unique_ptr<EKTerrainData> tile(pTile);
        // The middle of a 33 × 33 tile. Each pixel holds 1234, so resampling cannot change the
        // expected value.
        EXPECT_EQ(tile->GetValue(16, 16), 1234.0);
        pRaster->Close();
        EXPECT_FALSE(pRaster->IsOpened());
    }
}
