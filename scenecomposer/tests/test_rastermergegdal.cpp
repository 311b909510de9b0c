// Merges of GeoTIFFs made by GDAL, read back through the pyramid plug-in.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "ekgdalenv.h"
#include "ekimagedata.h"
#include "ekimgutility.h"
#include "ekpyramidplugin.h"
#include "ekrastermerge.h"
#include "ekterraindata.h"
#include "ekutility.h"
#include "ekzrpheader.h"
#include "gdalrasterfixtures.h"
#include "imageimportfixtures.h"
#include "scenecomposerfixtures.h"
#include "terrainimportfixtures.h"

using namespace EKC;

namespace {

// 300 × 300 pixels of 0.01°: the first over (100, 30)–(103, 33), the second half a raster east.
const EKRect2d kFirst(100.0, 33.0, 103.0, 30.0);
// Starts 1.5° east of kFirst, so the overlap runs from 101.5 to 103.0. The sample point at
// longitude 102.5 keeps 1.0° from its western edge and 0.5° from its eastern one, so the reading
// is not taken at a seam.
const EKRect2d kSecond(101.5, 33.0, 104.5, 30.0);
// A point of the overlap.
const double kLon = 102.5;
const double kLat = 31.5;

bool MakeRgb(const QString& path, const EKRect2d& bounds, const unsigned char rgb[3])
{
    GdalRasterTest::RasterSpec spec;
    spec.nWidth = 300;
    spec.nHeight = 300;
    spec.nBands = 3;
    spec.eType = GDT_Byte;
    spec.strSrs = "EPSG:4326";
    // North-up transform from the top left corner: the negative last step makes rows run south,
    // and 300 steps of 0.01° give the 3° of the bounds.
    const double transform[6] = {bounds.left, 0.01, 0.0, bounds.top, 0.0, -0.01};
    std::copy(transform, transform + 6, spec.transform);
    // Band numbers start at 1, hence the shift. The lambda keeps only the pointer, so rgb must
    // live until MakeRaster returns.
    spec.value = [rgb](int nBand, int, int) { return double(rgb[nBand - 1]); };
    return GdalRasterTest::MakeRaster(path, "GTiff", spec);
}

// The tile of (lon, lat) at a level and the pixel of it, row 0 at the south.
void TileOf(int nLevel, int nSize, int& nRow, int& nCol, int& x, int& y)
{
    // Both axes count from -180, latitude too, so tiles are square in degrees. At level 8 a tile
    // is 1.40625° wide: 282.5 / 1.40625 gives column 200 and 211.5 / 1.40625 gives row 150, and
    // with 256 pixels the point falls on x = 227, y = 102.
    const double s = 360.0 / std::ldexp(1.0, nLevel);
    nCol = int(std::floor((kLon + 180.0) / s));
    nRow = int(std::floor((kLat + 180.0) / s));
    x = int((kLon + 180.0 - nCol * s) / s * nSize);
    y = int((kLat + 180.0 - nRow * s) / s * nSize);
}

// The two rasters merged in the viewer's calling order; false when one does not open or the
// merge fails.
bool Merge(const QString& first, const QString& second, const QString& out, bool bTerrain)
{
    auto a = ScTest::OpenGdalRaster(first);
    auto b = ScTest::OpenGdalRaster(second);
    if (!a || !b)
        return false;
    // Declared after the two rasters, so it is destroyed before them; it is handed only their raw
    // pointers.
    EKRasterMerge merge;
    merge.SetSavePath(ScTest::Ek(out));
    merge.SetEscape(false);
    merge.AddRasterSource(a.get());
    merge.AddRasterSource(b.get());
    merge.SetGeoReferenceType(EKGRT_LATLON);
    return bTerrain ? merge.MergeToZRPTerrain() : merge.MergeToZRPImage();
}

class ScRasterMergeGdal : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, so no test runs without its folder.
        ASSERT_TRUE(m_dir.isValid());
        EKGdalEnv::Init();
    }
    QString Path(const char* name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(ScRasterMergeGdal, TwoImagesTheLaterOnTop)
{
    const unsigned char red[3] = {200, 30, 30};
    const unsigned char blue[3] = {30, 30, 200};
    ASSERT_TRUE(MakeRgb(Path("first.tif"), kFirst, red));
    ASSERT_TRUE(MakeRgb(Path("second.tif"), kSecond, blue));
    const QString out = Path("merged.zrp");
    ASSERT_TRUE(Merge(Path("first.tif"), Path("second.tif"), out, false));

    // The raw bytes are read beside the parsed header so that a stored number can be checked at
    // its fixed offset: the 64-bit value at byte 180 must be 12 times the tile count for the
    // header's own bounds and levels.
    const std::vector<unsigned char> bytes = ScTest::ReadBytes(out);
    EKZRPHeader header;
    EKFStream stream;
    ASSERT_TRUE(stream.Open(ScTest::Ek(out), EKStreamRead) && header.Load(stream));
    EXPECT_EQ(ScTest::GetU64(bytes, 180),
              12 * EKUtility::CalcKVLatLonGridTotalTiles(header.GetBounds(), header.GetBeginLevel(),
                                                         header.GetEndLevel(), 1, 1));

    EKPyramidPlugin pyramid;
    ASSERT_TRUE(pyramid.OpenForRead(ScTest::Ek(out)));
    int nRow = 0, nCol = 0, x = 0, y = 0;
    // The deepest level is sampled, and its number comes from the header because the merge chooses
    // it.
    TileOf(header.GetEndLevel(), 256, nRow, nCol, x, y);
    const std::unique_ptr<EKImageData> tile = ScTest::LoadTile(pyramid, ScTest::TileKey(header.GetEndLevel(), nRow, nCol));
    ASSERT_TRUE(tile);
    // Rows are stepped by the stored row width, not by width times pixel size, so padding at the
    // end of a row does no harm.
    const unsigned char* p = tile->GetData() + size_t(y) * tile->GetWidthBytes() + size_t(x) * tile->GetPixelSize();
    // B, G, R of the second image, JPEG tolerance.
    EXPECT_NEAR(p[0], blue[2], 8);
    EXPECT_NEAR(p[1], blue[1], 8);
    EXPECT_NEAR(p[2], blue[0], 8);
}

TEST_F(ScRasterMergeGdal, TwoDemsTheLaterOnTop)
{
    ASSERT_TRUE(ScTest::MakeDem(Path("low.tif"), 300, 300, kFirst, [](double, double) { return 100.0; }));
    ASSERT_TRUE(ScTest::MakeDem(Path("high.tif"), 300, 300, kSecond, [](double, double) { return 700.0; }));
    const QString out = Path("terrain.zrp");
    ASSERT_TRUE(Merge(Path("low.tif"), Path("high.tif"), out, true));

    EKPyramidPlugin pyramid;
    ASSERT_TRUE(pyramid.OpenForRead(ScTest::Ek(out)));
    EKZRPHeader header;
    EKFStream stream;
    ASSERT_TRUE(stream.Open(ScTest::Ek(out), EKStreamRead) && header.Load(stream));
    EXPECT_EQ(header.GetTileFileType(), EKTFT_ZBZ);
    int nRow = 0, nCol = 0, x = 0, y = 0;
    // The 33 samples of a side span 32 intervals, so 32 is the size that turns degrees into a
    // sample index; the result stays within 0 to 31.
    TileOf(header.GetEndLevel(), 32, nRow, nCol, x, y);
    EKTerrainData* pTile = nullptr;
    ASSERT_EQ(pyramid.FetchTerrainData(pTile, header.GetEndLevel(), nRow, nCol), EKGR_DELIVERED);
    // The fetch hands the tile back through a raw pointer; from here the smart pointer frees it,
    // even when a later assertion leaves the test.
    const std::unique_ptr<EKTerrainData> tile(pTile);
    ASSERT_EQ(tile->GetWidth(), 33);
    ASSERT_EQ(tile->GetHeight(), 33);
    // The row comes first here. Only the second raster holds 700, and the overlap would read 100
    // if the first one won.
    EXPECT_NEAR(tile->GetValue(y, x), 700.0, 0.5);
}
