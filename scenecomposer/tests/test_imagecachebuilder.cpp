// A GeoTIFF cut into a 180° tile folder through the GDAL raster plug-in, read back tile by tile.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

#include "ekfile.h"
#include "ekgdalenv.h"
#include "ekimagecachebuilder.h"
#include "ekimagedata.h"
#include "ekimgutility.h"
#include "ekpluginmanager.h"
#include "gdalrasterfixtures.h"
#include "scenecomposerfixtures.h"

using namespace EKC;

namespace {

// Eight 90° blocks, four across and two down, as R, G, B.
const unsigned char kBlocks[2][4][3] = {{{200, 30, 30}, {30, 200, 30}, {30, 30, 200}, {200, 200, 30}},
                                        {{30, 200, 200}, {200, 30, 200}, {120, 120, 120}, {250, 140, 20}}};

// A raster of the blocks over (west, north) with pixels of pixelDeg degrees.
bool MakeBlocks(const QString& path, int width, int height, double west, double north, double pixelDeg)
{
    GdalRasterTest::RasterSpec spec;
    spec.nWidth = width;
    spec.nHeight = height;
    spec.nBands = 3;
    spec.eType = GDT_Byte;
    spec.strSrs = "EPSG:4326";
    // GDAL order: west edge, pixel width, rotation, north edge, rotation, pixel height, which is
    // negative because rows run southwards.
    const double transform[6] = {west, pixelDeg, 0.0, north, 0.0, -pixelDeg};
    std::copy(transform, transform + 6, spec.transform);
    // The half pixel takes the sample at the pixel centre, which keeps it off the block borders.
    // In the world raster a pixel is 0.703125 degrees, so row 128 lies 128.5 * 0.703125 = 90.35
    // degrees below the pole and falls in block row 1, while row 127 still falls in block row 0.
    spec.value = [=](int band, int col, int row) -> double {
        const int blockRow = int((90.0 - (north - (row + 0.5) * pixelDeg)) / 90.0);
        const int blockCol = int((west + (col + 0.5) * pixelDeg + 180.0) / 90.0);
        // GDAL counts bands from 1, the colour table from 0.
        return kBlocks[blockRow][blockCol][band - 1];
    };
    return GdalRasterTest::MakeRaster(path, "GTiff", spec);
}

// The pixel's B, G, R within tolerance of the block's colour.
void ExpectColour(const EKImageData& image, int row, int col, const unsigned char rgb[3], int tolerance)
{
    // Stepping by the image's own row and pixel sizes lets the same check serve three-byte jpg and
    // four-byte png tiles. The bytes lie as B, G, R, so they are compared with rgb in reverse.
    const unsigned char* p = image.GetData() + size_t(row) * image.GetWidthBytes() + size_t(col) * image.GetPixelSize();
    EXPECT_NEAR(p[0], rgb[2], tolerance);
    EXPECT_NEAR(p[1], rgb[1], tolerance);
    EXPECT_NEAR(p[2], rgb[0], tolerance);
}

// Reads the fourth byte of a pixel, so it holds only for images of four bytes a pixel; callers
// check GetPixelSize first.
int Alpha(const EKImageData& image, int row, int col)
{
    return image.GetData()[size_t(row) * image.GetWidthBytes() + size_t(col) * 4 + 3];
}

// Gives the tests a world raster of 512 by 256 pixels, in which a 90 degree block is 128 pixels
// square, and an empty output folder. The output folder is kept apart from the source raster, so
// whatever is listed in it came from a build.
class ScCacheBuilder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EKGdalEnv::Init();
        // The plug-in that reads the raster is looked up by file extension, so the folder must be
        // set before a build.
        m_gPluginManager.SetPluginDir(EKFile::GetAppPath() + "plugins/");
        ASSERT_TRUE(m_dir.isValid());
        m_world = m_dir.filePath("world.tif");
        ASSERT_TRUE(MakeBlocks(m_world, 512, 256, -180.0, 90.0, 360.0 / 512));
        m_save = m_dir.filePath("out");
        ASSERT_TRUE(EKFile::MkDir(ScTest::Ek(m_save)));
    }
    // The manager outlives the fixture, so its folder is cleared for the tests that follow.
    void TearDown() override { m_gPluginManager.SetPluginDir(""); }

    bool Build(const QString& source, const QString& savePath, const char* type)
    {
        EKImageCacheBuilder builder;
        builder.SetSavePath(ScTest::Ek(savePath));
        builder.SetTIFFName(ScTest::Ek(source));
        builder.SetTileFileType(type);
        return builder.Build();
    }

    // Rebuilds the path the builder should have used, with row and column padded to four digits:
    // level 1, row 0, column 3 of world is world/1/0000/0000_0003.jpg. The row appears twice, as
    // folder and as file prefix. A missing file gives null, which the tests use to show that a
    // tile was not written.
    std::unique_ptr<EKImageData> Tile(const QString& title, int level, int row, int col, const char* type) const
    {
        const QString path = QString("%1/%2/%3/%4/%4_%5%6")
                                 .arg(m_save, title)
                                 .arg(level)
                                 .arg(row, 4, 10, QChar('0'))
                                 .arg(col, 4, 10, QChar('0'))
                                 .arg(type);
        return std::unique_ptr<EKImageData>(EKImgUtility::LoadImageData(ScTest::Ek(path)));
    }

    QTemporaryDir m_dir;
    QString m_world;
    QString m_save;
};

} // namespace

TEST_F(ScCacheBuilder, JpegTilesHoldTheirBlocksAndLevelZeroIsMosaicked)
{
    ASSERT_TRUE(Build(m_world, m_save, ".jpg"));
    for (int col = 0; col < 2; ++col)
    {
        SCOPED_TRACE(col);
        const auto tile = Tile("world", 0, 0, col, ".jpg");
        ASSERT_TRUE(tile);
        EXPECT_EQ(tile->GetWidth(), 256);
        // Level 0 is two blocks wide and two high: its quarters hold the four blocks.
        ExpectColour(*tile, 64, 64, kBlocks[1][2 * col], 12);
        // Image rows count from the south, so row 192 is in the northern half and meets
        // kBlocks[0], while row 64 meets kBlocks[1]. For col 1 this probe is the block
        // kBlocks[0][3]. The tolerance allows for JPEG loss.
        ExpectColour(*tile, 192, 192, kBlocks[0][2 * col + 1], 12);
    }
    EXPECT_FALSE(Tile("world", 0, 0, 2, ".jpg"));
    for (int row = 0; row < 2; ++row)
    {
        for (int col = 0; col < 4; ++col)
        {
            SCOPED_TRACE(testing::Message() << row << "," << col);
            const auto tile = Tile("world", 1, row, col, ".jpg");
            ASSERT_TRUE(tile);
            EXPECT_EQ(tile->GetPixelSize(), 3);
            // Tile rows count from the south but kBlocks lists the north first, hence 1 - row.
            ExpectColour(*tile, 128, 128, kBlocks[1 - row][col], 8);
            // A second probe away from the middle catches a tile whose content is shifted into a
            // neighbouring block.
            ExpectColour(*tile, 30, 220, kBlocks[1 - row][col], 8);
        }
    }
    // Nothing beyond the world's edges and no temporary file beside the tiles.
    EXPECT_FALSE(Tile("world", 1, 2, 0, ".jpg"));
    EXPECT_FALSE(Tile("world", 1, 0, 4, ".jpg"));
    QDirIterator it(m_save, QDir::Files, QDirIterator::Subdirectories);
    int files = 0;
    while (it.hasNext())
    {
        const QString name = it.next();
        EXPECT_TRUE(name.endsWith(".jpg")) << name.toStdString();
        ++files;
    }
    // Two tiles at level 0 and 2 * 4 = 8 at level 1.
    EXPECT_EQ(files, 10);
}

TEST_F(ScCacheBuilder, PngInCapitalsGivesFourByteTiles)
{
    ASSERT_TRUE(Build(m_world, m_save, ".PNG"));
    // The type goes into the file name as it was given, so the tile is looked up with the
    // capitals.
    const auto tile = Tile("world", 1, 0, 0, ".PNG");
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->GetPixelSize(), 4);
    // PNG keeps colours exactly, so the tolerance is 0 where the jpg tiles need some.
    ExpectColour(*tile, 128, 128, kBlocks[1][0], 0);
    EXPECT_EQ(Alpha(*tile, 128, 128), 255);
}

TEST_F(ScCacheBuilder, TrailingSlashesOfTheSavePathAreDropped)
{
    ASSERT_TRUE(Build(m_world, m_save + "//", ".jpg"));
    EXPECT_TRUE(Tile("world", 0, 0, 0, ".jpg"));
}

TEST_F(ScCacheBuilder, AnExtensionNoPluginServesWritesNothing)
{
    const QString other = m_dir.filePath("world.nosuchraster");
    // The copy is still a valid GeoTIFF, so the refusal comes from its extension alone.
    ASSERT_TRUE(QFile::copy(m_world, other));
    EXPECT_FALSE(Build(other, m_save, ".jpg"));
    // Here the extension is served but the file does not exist.
    EXPECT_FALSE(Build(m_dir.filePath("missing.tif"), m_save, ".jpg"));
    EXPECT_TRUE(ScTest::Entries(m_save).isEmpty());
}

TEST_F(ScCacheBuilder, AParentOfOneChildKeepsTheOtherQuartersTransparent)
{
    // One block, 0°–90° east and north: one tile at level 1, whose parent covers 0°–180°.
    const QString block = m_dir.filePath("block.tif");
    // The raster covers 128 * 90 / 128 = 90 degrees each way, which is the block kBlocks[0][2].
    ASSERT_TRUE(MakeBlocks(block, 128, 128, 0.0, 90.0, 90.0 / 128));
    ASSERT_TRUE(Build(block, m_save, ".png"));
    // Column (0 + 180) / 90 = 2 and, counted from the south, row (0 + 90) / 90 = 1. Halving both
    // gives the parent at row 0, column 1.
    ASSERT_TRUE(Tile("block", 1, 1, 2, ".png"));
    EXPECT_FALSE(Tile("block", 1, 1, 3, ".png"));
    const auto parent = Tile("block", 0, 0, 1, ".png");
    ASSERT_TRUE(parent);
    ASSERT_EQ(parent->GetPixelSize(), 4);
    // The child is the north-west quarter.
    EXPECT_EQ(Alpha(*parent, 192, 64), 255);
    ExpectColour(*parent, 192, 64, kBlocks[0][2], 0);
    // The remaining three probes are the south-west, south-east and north-east quarters, for which
    // there is no child tile.
    EXPECT_EQ(Alpha(*parent, 64, 64), 0);
    EXPECT_EQ(Alpha(*parent, 64, 192), 0);
    EXPECT_EQ(Alpha(*parent, 192, 192), 0);
}
