// The tile-pull import worker: tiles sampled from the block buffer, a tile past the source's
// edge kept transparent there, the template's bytes from the bands used, the chunked index, and
// failures reported.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <functional>
#include <memory>

#include "destinationfixtures.h"
#include "ekimagedata.h"
#include "ekpixeldatamultiband.h"
#include "ekrasterimporter.h"
#include "ekrasterimportthread2.h"
#include "fakerastersource.h"
#include "levelrangetilereader.h"
#include "scenecomposerfixtures.h"

using namespace EKC;

namespace {

const int kLevel = 8;
const double kTile = 360.0 / 256.0;
const int kRow = 150;
const int kCol = 200;
const int kSide = 8;

// Tile (kRow, kCol + cols) of level 8, or the part of it from 0 to the given share of its width.
EKRect2d TileBounds(double westShare = 0.0, double eastShare = 1.0)
{
    const double west = kCol * kTile - 180.0;
    const double south = kRow * kTile - 180.0;
    return EKRect2d(west + westShare * kTile, south + kTile, west + eastShare * kTile, south);
}

class RasterImportThread2 : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    struct Result
    {
        bool failed = false;
        EKSLevelRangeTileFile file;
    };

    // One worker over tiles rows kRow…lastRow, columns kCol…lastCol, from a source of
    // width × height pixels over bounds whose bytes come from pixel(row, col).
    Result Import(int width, int height, int bands, const EKRect2d& bounds,
                  const std::function<void(int row, int col, unsigned char* pixel)>& pixel, int lastRow, int lastCol,
                  const QString& saveName, bool ignoreAlpha = false)
    {
        ScTest::FakeRasterSource source(width, height, bands, bounds);
        source.SetIgnoreAlpha(ignoreAlpha);
        EKRasterImporter importer;
        importer.SetImportType(0);
        importer.SetRasterSource(&source);
        importer.SetGeoReferenceType(EKGRT_LATLON);
        importer.SetTileSampleSize(kSide);
        EKPixelDataMultiBand block(width, height, bands, 1);
        for (int r = 0; r < height; ++r)
            for (int c = 0; c < width; ++c)
                pixel(r, c, block.GetData() + (size_t(r) * width + c) * bands);

        EKRasterImportThread2 worker;
        worker.SetRasterSource(&source);
        worker.SetRasterImporter(&importer);
        worker.SetPixelDataMultiBand(&block);
        worker.SetProcessRange(kLevel, kRow, lastRow, kCol, lastCol);
        worker.SetSrcPixelRange(0, height - 1, 0, width - 1);
        worker.SetSavePath(ScTest::Ek(m_dir.filePath(saveName)));
        importer.SetPendingThreads(1);
        EXPECT_TRUE(worker.start(0));
        EXPECT_TRUE(worker.join());
        EXPECT_EQ(0, importer.GetPendingThreads());
        Result result;
        result.failed = worker.HasFailed();
        worker.GetLevelRangeTileFile(result.file);
        return result;
    }

    std::unique_ptr<EKImageData> Decoded(const EKSLevelRangeTileFile& file, int row, int col)
    {
        const ScTest::Blob blob = ScTest::LevelRangeTileReader(file).Blob(row, col);
        if (blob.empty())
            return nullptr;
        return std::unique_ptr<EKImageData>(EKImgUtility::LoadImageData(blob.data(), unsigned(blob.size()), ".zmq"));
    }

    QTemporaryDir m_dir;
};

// Bytes of a smooth picture: band 0 from the column, band 1 from the row.
void Gradient(int row, int col, unsigned char* pixel)
{
    pixel[0] = (unsigned char)(40 + 20 * col);
    pixel[1] = (unsigned char)(30 + 20 * row);
    pixel[2] = 100;
}

const unsigned char* At(const EKImageData& image, int row, int col)
{
    return image.GetData() + size_t(row) * image.GetWidthBytes() + size_t(col) * image.GetPixelSize();
}

} // namespace

TEST_F(RasterImportThread2, TilesDecodeToTheirPixels)
{
    // One source pixel per tile pixel: the samples fall on the pixel centres.
    const Result result = Import(kSide, kSide, 3, TileBounds(), Gradient, kRow, kCol, "a.tmp");
    EXPECT_FALSE(result.failed);
    const std::unique_ptr<EKImageData> tile = Decoded(result.file, kRow, kCol);
    ASSERT_TRUE(tile);
    ASSERT_EQ(3, tile->GetPixelSize());
    for (int r = 0; r < kSide; ++r)
        for (int c = 0; c < kSide; ++c)
        {
            unsigned char expected[3];
            Gradient(r, c, expected);
            // The source's band order 2, 1, 0 puts band 0 into the tile's red byte (JPEG).
            EXPECT_NEAR(expected[2], At(*tile, r, c)[0], 8) << r << "," << c;
            EXPECT_NEAR(expected[1], At(*tile, r, c)[1], 8) << r << "," << c;
            EXPECT_NEAR(expected[0], At(*tile, r, c)[2], 8) << r << "," << c;
        }
}

TEST_F(RasterImportThread2, TilePastTheSourceEdgeIsTransparentThere)
{
    // The source covers the western half of the tile.
    const Result result = Import(4, kSide, 3, TileBounds(0.0, 3.0 / 7.0), Gradient, kRow, kCol, "a.tmp");
    const std::unique_ptr<EKImageData> tile = Decoded(result.file, kRow, kCol);
    ASSERT_TRUE(tile);
    ASSERT_EQ(4, tile->GetPixelSize());
    for (int r = 0; r < kSide; ++r)
        for (int c = 0; c < kSide; ++c)
            EXPECT_EQ(c < 4 ? 255 : 0, At(*tile, r, c)[3]) << r << "," << c;
}

TEST_F(RasterImportThread2, IgnoredAlphaMakesThreeByteTiles)
{
    const auto withAlpha = [](int row, int col, unsigned char* pixel) {
        Gradient(row, col, pixel);
        pixel[3] = 128;
    };
    const Result ignored = Import(kSide, kSide, 4, TileBounds(), withAlpha, kRow, kCol, "a.tmp", true);
    const std::unique_ptr<EKImageData> opaque = Decoded(ignored.file, kRow, kCol);
    ASSERT_TRUE(opaque);
    EXPECT_EQ(3, opaque->GetPixelSize());

    const Result kept = Import(kSide, kSide, 4, TileBounds(), withAlpha, kRow, kCol, "b.tmp");
    const std::unique_ptr<EKImageData> translucent = Decoded(kept.file, kRow, kCol);
    ASSERT_TRUE(translucent);
    EXPECT_EQ(4, translucent->GetPixelSize());
}

TEST_F(RasterImportThread2, LargeRangeIndexAndFailedOpen)
{
    // 300 × 300 tiles of which only the first has pixels.
    const Result large = Import(kSide, kSide, 3, TileBounds(), Gradient, kRow + 299, kCol + 299, "large.tmp");
    const ScTest::LevelRangeTileReader reader(large.file);
    EXPECT_GE(reader.FileSize(), 2097152u);
    uint64_t offset = 0;
    uint32_t length = 0;
    ASSERT_TRUE(reader.Entry(kRow, kCol, offset, length));
    EXPECT_EQ(1080000u, offset);
    // Tile (kRow, kCol + 1) shares the source's eastern edge samples; the next one has none.
    ASSERT_TRUE(reader.Entry(kRow, kCol + 2, offset, length));
    EXPECT_EQ(0u, length);

    const Result failed = Import(kSide, kSide, 3, TileBounds(), Gradient, kRow, kCol, "no/such/folder/a.tmp");
    EXPECT_TRUE(failed.failed);
}
