// Image imports of a GDAL GeoTIFF of solid colour blocks through every driver and destination.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "ekfeature.h"
#include "ekfeaturelist.h"
#include "ekgeopolygon3d.h"
#include "ekimagedata.h"
#include "ekimgutility.h"
#include "ekmath.h"
#include "ekpyramidplugin.h"
#include "eksqlite3db.h"
#include "imageimportfixtures.h"
#include "imageimportrun.h"
#include "scenecomposerfixtures.h"

using namespace EKC;
using ScTest::ImageImport;
using ScTest::ImageImportFixture;

namespace {

// The finest level of the fixture with 256-sample tiles.
const int kFinestLevel = 9;

class ScImageImportGdal : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_FALSE(ImageImportFixture::Raster(3).isEmpty());
    }
    QString Path(const char* name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
};

// Tiles handed to the callbacks of a storage-3 run.
struct CallbackLog
{
    int nMetaCalls = 0;
    std::vector<double> meta;
    std::map<ScTest::TileKey, int> tiles;
    // A folder in which the run's temporary folder is looked for while tiles arrive.
    QString watchDir;
    bool bSawTemp = false;
};

void OnMeta(int64_t nUser, int nBegin, int nEnd, double dWest, double dNorth, double dEast, double dSouth)
{
    auto* pLog = reinterpret_cast<CallbackLog*>(nUser);
    ++pLog->nMetaCalls;
    pLog->meta = {double(nBegin), double(nEnd), dWest, dNorth, dEast, dSouth};
}

void OnTile(int64_t nUser, int nCol, int nRow, int nLevel, unsigned char*, int nLength)
{
    auto* pLog = reinterpret_cast<CallbackLog*>(nUser);
    if (nLength > 0)
        ++pLog->tiles[ScTest::TileKey(nLevel, nRow, nCol)];
    if (!pLog->watchDir.isEmpty() && !pLog->bSawTemp)
        pLog->bSawTemp = !QDir(pLog->watchDir).entryList(QStringList{"*_temp_*"}, QDir::Dirs).isEmpty();
}

bool InTriangle(double x, double y, const EKPoint3d (&t)[3], double dMargin)
{
    // Inside by at least the margin from each edge (counter-clockwise ring).
    for (int i = 0; i < 3; ++i)
    {
        const EKPoint3d& a = t[i];
        const EKPoint3d& b = t[(i + 1) % 3];
        const double dLength = std::hypot(b.x - a.x, b.y - a.y);
        if (((b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x)) / dLength < dMargin)
            return false;
    }
    return true;
}

// A multi-threaded import of the 3-band raster into a pyramid file, read back.
void ImportBlocks(const QString& out, ScTest::PyramidTiles& tiles)
{
    ImageImport run;
    ASSERT_TRUE(run.Open(ImageImportFixture::Raster(3), EKERI_ZRP, out));
    ASSERT_TRUE(run.importer.ImportImage());
    ASSERT_TRUE(ScTest::ReadPyramid(out, tiles));
}

} // namespace

TEST_F(ScImageImportGdal, PyramidOfBlocksHoldsTheColours)
{
    const QString blocks = Path("blocks.zrp");
    ScTest::PyramidTiles tiles;
    ASSERT_NO_FATAL_FAILURE(ImportBlocks(blocks, tiles));
    EXPECT_EQ(tiles.header.GetBeginLevel(), 0);
    EXPECT_EQ(tiles.header.GetEndLevel(), kFinestLevel);
    EXPECT_EQ(tiles.nIndexSize, 2136u);
    EXPECT_EQ(tiles.header.GetTileFileType(), EKTFT_ZMQ);
    // Every level down to 0 holds the data.
    std::set<int> levels;
    for (const auto& key : tiles.keys)
        levels.insert(std::get<0>(key));
    EXPECT_EQ(levels.size(), size_t(kFinestLevel + 1));
    uint64_t nChecked = 0;
    EXPECT_TRUE(ScTest::CheckBlockColours(blocks, kFinestLevel, nChecked));
    EXPECT_GT(nChecked, 1000000u);
    // Nothing of the run is left beside the output.
    EXPECT_EQ(ScTest::Entries(m_dir.path()), QStringList{"blocks.zrp"});
}

TEST_F(ScImageImportGdal, SingleThreadedAgreesWithTheBlocks)
{
    const QString blocks = Path("blocks.zrp");
    ScTest::PyramidTiles blockTiles;
    ASSERT_NO_FATAL_FAILURE(ImportBlocks(blocks, blockTiles));
    const QString single = Path("single.zrp");
    ImageImport one;
    ASSERT_TRUE(one.Open(ImageImportFixture::Raster(3), EKERI_ZRP, single));
    one.importer.SetMutiThread(false);
    ASSERT_TRUE(one.importer.ImportImage());

    ScTest::PyramidTiles singleTiles;
    ASSERT_TRUE(ScTest::ReadPyramid(single, singleTiles));
    EXPECT_EQ(singleTiles.keys, blockTiles.keys);
    EXPECT_TRUE(ScTest::SameBlockColours(single, blocks, kFinestLevel));
}

TEST_F(ScImageImportGdal, OpaqueFourBandsWithTheFilterGoThroughThePixelDriver)
{
    const QString raster = ImageImportFixture::Raster(4);
    ASSERT_FALSE(raster.isEmpty());
    const QString out = Path("four.zrp");
    ImageImport run;
    ASSERT_TRUE(run.Open(raster, EKERI_ZRP, out));
    ASSERT_EQ(run.source->GetBandCount(), 4);
    const unsigned char black[4] = {0, 0, 0, 0};
    run.importer.SetFilterParament(black, -9999, 0);
    ASSERT_TRUE(run.importer.ImportImage());
    uint64_t nChecked = 0;
    EXPECT_TRUE(ScTest::CheckBlockColours(out, kFinestLevel, nChecked));
    EXPECT_GT(nChecked, 1000000u);
}

TEST_F(ScImageImportGdal, MBTilesOnWebMercatorAndCallbackTiles)
{
    const QString mbtiles = Path("web.mbtiles");
    ImageImport web;
    ASSERT_TRUE(web.Open(ImageImportFixture::Raster(3), EKERI_MBTILES, mbtiles, EKGRT_WEBMERCATOR));
    ASSERT_TRUE(web.importer.ImportImage());

    CallbackLog log;
    ImageImport callback;
    ASSERT_TRUE(callback.Open(ImageImportFixture::Raster(3), EKERI_CALLBACK, QString(), EKGRT_WEBMERCATOR));
    callback.importer.SetWriteMetaInfoToUserFunc(OnMeta, reinterpret_cast<int64_t>(&log));
    callback.importer.SetWriteTileToUserFunc(OnTile, reinterpret_cast<int64_t>(&log));
    ASSERT_TRUE(callback.importer.ImportImage());
    EXPECT_EQ(log.nMetaCalls, 1);
    const int nBegin = callback.importer.GetMinLevel();
    const int nEnd = callback.importer.GetMaxLevel();
    EXPECT_EQ(log.meta, (std::vector<double>{double(nBegin), double(nEnd), 100, 25, 110, 20}));
    ASSERT_FALSE(log.tiles.empty());
    for (const auto& tile : log.tiles)
        EXPECT_EQ(tile.second, 1);

    // The same tiles, one row each.
    EKSQLite3DB db;
    ASSERT_TRUE(db.open(ScTest::Ek(mbtiles), 1, ""));
    EKSQLite3Query projection = db.execQuery("SELECT value FROM metadata WHERE name = 'projection_type'");
    ASSERT_TRUE(projection.isValid() && !projection.eof());
    EXPECT_STREQ(projection.getStringField(0).Cstr(), "WebMercator");
    projection.finalize();
    std::set<ScTest::TileKey> rows;
    EKSQLite3Query query = db.execQuery("SELECT zoom_level, tile_row, tile_column FROM tiles");
    ASSERT_TRUE(query.isValid());
    int nRows = 0;
    for (; !query.eof(); query.nextRow(), ++nRows)
        rows.insert(ScTest::TileKey(query.getIntField(0), query.getIntField(1), query.getIntField(2)));
    query.finalize();
    EXPECT_EQ(nRows, int(log.tiles.size()));
    std::set<ScTest::TileKey> called;
    for (const auto& tile : log.tiles)
        called.insert(tile.first);
    EXPECT_EQ(rows, called);
    EXPECT_EQ(ScTest::Entries(m_dir.path()), QStringList{"web.mbtiles"});
}

TEST_F(ScImageImportGdal, CallbackOnTheLatLonGridGetsEveryPyramidTileOnce)
{
    ScTest::PyramidTiles tiles;
    ASSERT_NO_FATAL_FAILURE(ImportBlocks(Path("ref.zrp"), tiles));

    CallbackLog log;
    const QString sourceDir = QFileInfo(ImageImportFixture::Raster(3)).absolutePath();
    log.watchDir = sourceDir;
    ImageImport callback;
    ASSERT_TRUE(callback.Open(ImageImportFixture::Raster(3), EKERI_CALLBACK, QString()));
    callback.importer.SetWriteTileToUserFunc(OnTile, reinterpret_cast<int64_t>(&log));
    ASSERT_TRUE(callback.importer.ImportImage());
    std::set<ScTest::TileKey> called;
    for (const auto& tile : log.tiles)
    {
        EXPECT_EQ(tile.second, 1);
        called.insert(tile.first);
    }
    EXPECT_EQ(called, tiles.keys);
    // The run's temporary folder was made beside the source and is gone.
    EXPECT_TRUE(log.bSawTemp);
    EXPECT_TRUE(QDir(sourceDir).entryList(QStringList{"*_temp_*"}, QDir::AllEntries).isEmpty());
}

TEST_F(ScImageImportGdal, TriangleRestrictionLeavesTransparentPngTiles)
{
    // Counter-clockwise.
    const EKPoint3d ring[3] = {EKPoint3d(101, 21, 0), EKPoint3d(109, 21, 0), EKPoint3d(105, 24.5, 0)};
    EKFeatureList region;
    auto* polygon = new EKGeoPolygon3D;
    polygon->Make(ring, 3);
    auto* feature = new EKFeature;
    feature->SetGeometryDirectly(polygon);
    region.Add(feature);

    const QString out = Path("triangle.zrp");
    ImageImport run;
    ASSERT_TRUE(run.Open(ImageImportFixture::Raster(3), EKERI_ZRP, out));
    run.importer.SetRestricMode(2);
    run.importer.SetRestricFeatureList(&region);
    run.importer.SetRestricBounds(EKRect2d(101, 24.5, 109, 21));
    ASSERT_TRUE(run.importer.ImportImage());

    ScTest::PyramidTiles tiles;
    ASSERT_TRUE(ScTest::ReadPyramid(out, tiles));
    EKPyramidPlugin pyramid;
    ASSERT_TRUE(pyramid.OpenForRead(ScTest::Ek(out)));
    int nClipped = 0;
    for (const auto& key : tiles.keys)
    {
        if (std::get<0>(key) != kFinestLevel)
            continue;
        const std::unique_ptr<EKImageData> image = ScTest::LoadTile(pyramid, key);
        ASSERT_TRUE(image);
        const EKRect2d bounds = EKMath::CalcTileBounds(kFinestLevel, std::get<1>(key), std::get<2>(key));
        const double dPixel = bounds.Width() / image->GetWidth();
        bool bOutsidePixel = false;
        for (int j = 0; j < image->GetHeight(); ++j)
        {
            for (int i = 0; i < image->GetWidth(); ++i)
            {
                const double x = bounds.left + (i + 0.5) * dPixel;
                const double y = bounds.bottom + (j + 0.5) * dPixel;
                // Only pixels more than two tile pixels outside the triangle.
                if (InTriangle(x, y, ring, -2 * dPixel))
                    continue;
                bOutsidePixel = true;
                ASSERT_EQ(image->GetPixelSize(), 4) << "tile " << std::get<1>(key) << ", " << std::get<2>(key);
                EXPECT_EQ(image->GetData()[size_t(j) * image->GetWidthBytes() + size_t(i) * 4 + 3], 0);
            }
        }
        nClipped += bOutsidePixel ? 1 : 0;
    }
    EXPECT_GT(nClipped, 0);
}
