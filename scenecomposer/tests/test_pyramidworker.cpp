// The upper-level pyramid worker: image tiles composed from their four children, terrain bags
// from 65 × 65 composites, the chunked zero index, progress and cancel.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>
#include <memory>
#include <vector>

#include "destinationfixtures.h"
#include "ekfile.h"
#include "ekrasterbuildpyramidthread.h"
#include "ekrasterimporter.h"
#include "ekterraindata.h"
#include "ekterraintilebag.h"
#include "levelrangetilereader.h"
#include "scenecomposerfixtures.h"
#include "zrpwriter.h"

using namespace EKC;
using ScTest::Blob;

namespace {

// Bytes run blue, green, red, alpha, so kRed has its 255 in the third byte. The pixel checks
// compare the first three against decoded tiles in the same order.
const unsigned char kRed[4] = {0, 0, 255, 255};
const unsigned char kGreen[4] = {0, 255, 0, 255};
const unsigned char kBlue[4] = {255, 0, 0, 255};
const unsigned char kWhite[4] = {255, 255, 255, 255};

class ScDestPyramidWorker : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    EKString Path(const char* name) const { return ScTest::Ek(m_dir.filePath(name)); }

    // Runs one worker on its thread as a driver does; answers its result.
    bool Run(EKRasterBuildPyramidThread& worker)
    {
        // The worker gets plain pointers to the fixture's importer and parent list. Both are
        // fixture members and so outlive the workers, which are locals of the tests.
        worker.SetRasterImporter(&m_importer);
        worker.SetParentLevelFiles(&m_parents);
        // Set before start, because the worker lowers this counter when it ends. The zero expected
        // after join therefore holds for cancelled and failed runs as well as for good ones.
        m_importer.SetPendingThreads(1);
        EXPECT_TRUE(worker.start(0));
        EXPECT_TRUE(worker.join());
        EXPECT_EQ(0, m_importer.GetPendingThreads());
        return worker.GetResult();
    }

    // A 24-bit image worker for tiles rows r0–r1, columns c0–c1 of a level.
    static void ConfigureImage(EKRasterBuildPyramidThread& worker, int level, int r0, int r1, int c0, int c1,
                               int tileSize, const EKString& savePath)
    {
        // Both ends of the range are inclusive: rows 3 to 3 and columns 4 to 5 make two tiles.
        worker.SetProcessRange(level, r0, r1, c0, c1);
        worker.SetTileInfo(tileSize, EKPF_BYTE_BGR, ".zmq");
        worker.SetSavePath(savePath);
    }

    // The decoded image tile (row, col) of the worker's file, or null.
    std::unique_ptr<EKImageData> OutputTile(const EKRasterBuildPyramidThread& worker, int row, int col, Blob* pBlob = nullptr)
    {
        // The record describes the file the worker wrote, and the reader finds a tile's bytes
        // through it. A tile without a blob comes back empty and becomes null here, so callers
        // assert the pointer before using it.
        EKSLevelRangeTileFile file;
        worker.GetLevelRangeTileFile(file);
        const Blob blob = ScTest::LevelRangeTileReader(file).Blob(row, col);
        if (pBlob)
            *pBlob = blob;
        if (blob.empty())
            return nullptr;
        // The decoded image belongs to the caller.
        return std::unique_ptr<EKImageData>(EKImgUtility::LoadImageData(blob.data(), unsigned(blob.size()), ".zmq"));
    }

    QTemporaryDir m_dir;
    EKRasterImporter m_importer;
    EKArray<EKSLevelRangeTileFile> m_parents;
};

// The pixel at (x, y) of a 3- or 4-byte image, y from the south.
const unsigned char* Pixel(const EKImageData& image, int x, int y)
{
    // Rows are stepped by the image's own byte width, not by width times pixel size, so row
    // padding does no harm.
    return image.GetData() + size_t(y) * image.GetWidthBytes() + size_t(x) * image.GetPixelSize();
}

// Whether x or y lies within 4 pixels of a quadrant edge of a 32-pixel tile.
bool NearQuadrantEdge(int v)
{
    // Keeps 4–11 and 20–27, the middle of either half. Halving the children and lossy JPEG coding
    // mix colours near the edges at 0, 16 and 32, so pixels there have no exact expected value.
    return v < 4 || (v >= 12 && v < 20) || v >= 28;
}

} // namespace

TEST_F(ScDestPyramidWorker, FourChildrenMakeTheParentSouthFirst)
{
    // Tile (3, 4) of level 5 from tiles rows 6–7, columns 8–9 of level 6; tile (3, 5) has none.
    m_parents.Add(ScTest::LevelRange(6, 6, 7, 8, 11, Path("6.tmp")));
    // Parent (3, 4) takes children 2 × 3 + 0 or 1 and 2 × 4 + 0 or 1. The file's range also covers
    // columns 10 and 11, but these stay empty, so parent (3, 5) is inside the parents' range and
    // still finds no child.
    ASSERT_TRUE(ScTest::WriteLevelRangeFile(m_parents[0], [](int r, int c) {
        if (c > 9)
            return Blob();
        // Row 6 is the southern one: red is south-west, green south-east, blue north-west and
        // white north-east.
        const unsigned char* colour = r == 6 ? (c == 8 ? kRed : kGreen) : (c == 8 ? kBlue : kWhite);
        return ScTest::SolidTile(32, EKPF_BYTE_BGR, colour);
    }));
    EKRasterBuildPyramidThread worker;
    ConfigureImage(worker, 5, 3, 3, 4, 5, 32, Path("5.tmp"));
    ASSERT_TRUE(Run(worker));

    Blob blob;
    const std::unique_ptr<EKImageData> tile = OutputTile(worker, 3, 4, &blob);
    ASSERT_TRUE(tile);
    // The encoded picture starts 8 bytes into the blob, so the format is sniffed from there. Four
    // opaque children need no alpha, hence JPEG.
    EXPECT_EQ("jpg", EKImgUtility::SniffImageFormat(blob.data() + 8, blob.size() - 8).Str());
    ASSERT_EQ(32, tile->GetWidth());
    ASSERT_EQ(3, tile->GetPixelSize());
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
        {
            if (NearQuadrantEdge(x) || NearQuadrantEdge(y))
                continue;
            // y counts from the south, so y < 16 is the half that came from child row 6.
            const unsigned char* expected = y < 16 ? (x < 16 ? kRed : kGreen) : (x < 16 ? kBlue : kWhite);
            const unsigned char* got = Pixel(*tile, x, y);
            // The tolerance of 12 allows for JPEG loss; the solid colours differ by 255 in at
            // least one byte, so swapped quadrants would still show.
            for (int i = 0; i < 3; ++i)
                ASSERT_NEAR(expected[i], got[i], 12) << x << "," << y << " byte " << i;
        }

    // No children: no blob, a zero entry.
    EKSLevelRangeTileFile file;
    worker.GetLevelRangeTileFile(file);
    // Starts at non-zero values, so the zeros checked below must have been read from the index
    // entry.
    uint64_t offset = 1;
    uint32_t length = 1;
    ASSERT_TRUE(ScTest::LevelRangeTileReader(file).Entry(3, 5, offset, length));
    EXPECT_EQ(0u, offset);
    EXPECT_EQ(0u, length);
}

TEST_F(ScDestPyramidWorker, MissingChildLeavesATransparentQuadrant)
{
    m_parents.Add(ScTest::LevelRange(6, 6, 7, 8, 9, Path("6.tmp")));
    ASSERT_TRUE(ScTest::WriteLevelRangeFile(m_parents[0], [](int r, int c) {
        // The one child left out is (7, 9), the north-east quarter of parent (3, 4).
        return r == 7 && c == 9 ? Blob() : ScTest::SolidTile(32, EKPF_BYTE_BGR, kGreen);
    }));
    EKRasterBuildPyramidThread worker;
    ConfigureImage(worker, 5, 3, 3, 4, 4, 32, Path("5.tmp"));
    ASSERT_TRUE(Run(worker));

    Blob blob;
    const std::unique_ptr<EKImageData> tile = OutputTile(worker, 3, 4, &blob);
    ASSERT_TRUE(tile);
    // JPEG cannot carry alpha, so a tile with a missing quarter has to be stored as PNG, with four
    // bytes a pixel once decoded.
    EXPECT_EQ("png", EKImgUtility::SniffImageFormat(blob.data() + 8, blob.size() - 8).Str());
    ASSERT_EQ(4, tile->GetPixelSize());
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
        {
            if (NearQuadrantEdge(x) || NearQuadrantEdge(y))
                continue;
            // The children have no alpha byte of their own, so the 255 over the three present
            // quarters is supplied during composition, and the missing quarter stays at 0.
            const bool missing = y >= 16 && x >= 16;
            ASSERT_EQ(missing ? 0 : 255, Pixel(*tile, x, y)[3]) << x << "," << y;
        }
}

TEST_F(ScDestPyramidWorker, LargeBlockWritesItsIndexInWholeMebibytes)
{
    struct Progress
    {
        int calls = 0;
        double last = 0;
    };
    // Static because the callback is a lambda without captures, which can reach static objects but
    // not locals of the test. The reset on the next line is needed since a static keeps its values
    // if the test runs again in one process.
    static Progress progress;
    progress = Progress();
    m_importer.SetGetProgressInfoFunc(
        [](int64_t, double fraction, const EKString&) {
            ++progress.calls;
            progress.last = fraction;
        },
        0);
    // The total is the tile count, 300 × 300 = 90000, so the reported fraction reaches 1.0 when
    // the last tile has been counted, with or without children.
    m_importer.InitSendProcess(300.0 * 300.0, "");

    // Only tile (0, 0) of the 300 × 300 block has a child.
    m_parents.Add(ScTest::LevelRange(12, 0, 1, 0, 1, Path("12.tmp")));
    // Child (0, 0) of level 12 falls in parent (0, 0) of level 11, the first entry of the index.
    ASSERT_TRUE(ScTest::WriteLevelRangeFile(m_parents[0], [](int r, int c) {
        return r == 0 && c == 0 ? ScTest::SolidTile(8, EKPF_BYTE_BGR, kRed) : Blob();
    }));
    EKRasterBuildPyramidThread worker;
    ConfigureImage(worker, 11, 0, 299, 0, 299, 8, Path("11.tmp"));
    ASSERT_TRUE(Run(worker));

    EKSLevelRangeTileFile file;
    worker.GetLevelRangeTileFile(file);
    const ScTest::LevelRangeTileReader reader(file);
    // An index entry is 12 bytes, a 64-bit offset and a 32-bit length, so 90000 entries take
    // 1080000 bytes. That is more than one mebibyte (1048576), so two are written: 2097152 bytes.
    EXPECT_GE(reader.FileSize(), 2097152u);
    uint64_t offset = 0;
    uint32_t length = 0;
    ASSERT_TRUE(reader.Entry(0, 0, offset, length));
    // The first blob follows the index proper at 90000 × 12, not the end of the zero-filled
    // mebibytes, so it lands inside the second one.
    EXPECT_EQ(1080000u, offset);
    EXPECT_GT(length, 0u);
    // Every tile is counted once, in batches of more than 10.
    EXPECT_DOUBLE_EQ(1.0, progress.last);
    // Batches of at least 11 tiles give at most 90000 / 11 = 8181 reports, and one more covers the
    // remaining 9 tiles.
    EXPECT_LE(progress.calls, 90000 / 11 + 1);
}

TEST_F(ScDestPyramidWorker, CancelStopsAndStillFinishes)
{
    m_parents.Add(ScTest::LevelRange(6, 6, 7, 8, 9, Path("6.tmp")));
    // The four children are present, so the cancel is what makes this run fail.
    ASSERT_TRUE(ScTest::WriteLevelRangeFile(m_parents[0], [](int, int) { return ScTest::SolidTile(32, EKPF_BYTE_BGR, kRed); }));
    // Raised before the worker starts, so the run meets the cancel from its beginning.
    m_importer.SetEscape(1);
    EKRasterBuildPyramidThread worker;
    ConfigureImage(worker, 5, 3, 3, 4, 4, 32, Path("5.tmp"));
    EXPECT_FALSE(Run(worker));

    // A save path that cannot be opened fails too, and also lowers the counter.
    m_importer.SetEscape(0);
    EKRasterBuildPyramidThread unopenable;
    ConfigureImage(unopenable, 5, 3, 3, 4, 4, 32, Path("no/such/folder/5.tmp"));
    EXPECT_FALSE(Run(unopenable));
}

namespace {

// Heights of a plane over the globe's samples of level 6 (32 sample steps a tile).
double Ramp(int, int tileRow, int tileCol, int sampleRow, int sampleCol)
{
    // Tiles share their edge samples: sample 32 of column 4 and sample 0 of column 5 both have
    // global index 160, so neighbouring tiles agree on the common edge.
    return 10.0 + 0.5 * (tileCol * 32 + sampleCol) + 0.25 * (tileRow * 32 + sampleRow);
}

// Stored steps per unit of height: at 100, heights are kept to 0.01.
const float kChildScale = 100.0f;

// Tile (row, col) of level 6 as the children's bags hold it.
std::unique_ptr<EKTerrainData> ChildTile(int row, int col)
{
    // Tile (10, 5) is in bag (2, 1) at slot (2, 1): division by 4 gives the bag, the remainder the
    // slot.
    const Blob blob = PyramidTest::TerrainBag(6, row / 4, col / 4, 4, 4, kChildScale, Ramp);
    EKTerrainTileBag bag;
    if (!bag.Load(blob.data(), uint32_t(blob.size())))
        return nullptr;
    return std::unique_ptr<EKTerrainData>(bag.GetTerrainData(row % 4, col % 4));
}

} // namespace

TEST_F(ScDestPyramidWorker, TerrainBagsFromSharedEdgeComposites)
{
    // Level 5, tile rows 0–5 and columns 2–4: bag rows 0–1, bag columns 0–1 of 4 × 4 tiles.
    // Their children are rows 0–11, columns 4–9 of level 6: bag rows 0–2, columns 1–2.
    m_importer.SetTileSampleSize(33);
    // For terrain the file's range counts bags, not tiles.
    m_parents.Add(ScTest::LevelRange(6, 0, 2, 1, 2, Path("6.tmp")));
    ASSERT_TRUE(ScTest::WriteLevelRangeFile(
        m_parents[0], [](int r, int c) { return PyramidTest::TerrainBag(6, r, c, 4, 4, kChildScale, Ramp); }));
    EKRasterBuildPyramidThread worker;
    worker.SetImageBuilder(false);
    // This range counts tiles, while the terrain parameters below count bags of 4 × 4: rows 0–5
    // fall in bag rows 0–1, columns 2–4 in bag columns 0–1.
    worker.SetProcessRange(5, 0, 5, 2, 4);
    worker.SetTerrainImportParam(0, 1, 0, 1, 0, 1, 0, 1, 4, 4);
    worker.SetSavePath(Path("5.tmp"));
    ASSERT_TRUE(Run(worker));

    EKSLevelRangeTileFile file;
    worker.GetLevelRangeTileFile(file);
    EXPECT_EQ(0, file.nBeginRow);
    // A bag column; the last tile column would be 4.
    EXPECT_EQ(1, file.nEndCol);
    const ScTest::LevelRangeTileReader reader(file);
    struct Case
    {
        int bagRow, bagCol;
        int tileRows, tileCols, firstRow, firstCol;
    };
    // Bags at the edge of the range hold just the tiles inside it. Bag (0, 0) has columns 2–3, so
    // it starts at slot 2; bag (0, 1) has column 4 alone, at slot 0; the bags of row 1 have tile
    // rows 4–5.
    for (const Case& c : {Case{0, 0, 4, 2, 0, 2}, Case{0, 1, 4, 1, 0, 0}, Case{1, 0, 2, 2, 0, 2}, Case{1, 1, 2, 1, 0, 0}})
    {
        SCOPED_TRACE(testing::Message() << "bag " << c.bagRow << "/" << c.bagCol);
        const Blob blob = reader.Blob(c.bagRow, c.bagCol);
        EKTerrainTileBag bag(5, c.bagRow, c.bagCol);
        ASSERT_TRUE(bag.Load(blob.data(), uint32_t(blob.size())));
        EXPECT_EQ(c.tileRows, bag.GetTileRows());
        EXPECT_EQ(c.tileCols, bag.GetTileCols());
        EXPECT_EQ(c.firstRow, bag.GetFirstTileRow());
        EXPECT_EQ(c.firstCol, bag.GetFirstTileCol());
        EXPECT_EQ(33, bag.GetSampleSize());
        // One storage step of the written bag, the most that rounding may move a height.
        const double step = 1.0 / bag.GetScale();

        for (int j = c.firstRow; j < c.firstRow + c.tileRows; ++j)
            for (int w = c.firstCol; w < c.firstCol + c.tileCols; ++w)
            {
                const int row = c.bagRow * 4 + j;
                const int col = c.bagCol * 4 + w;
                // Two 33-sample children sharing their middle line make 33 + 33 − 1 = 65 samples a
                // side.
                EKTerrainData composite(65, 65, EKRDF_FLOAT32);
                ASSERT_TRUE(composite.CreateData());
                for (int q = 0; q < 4; ++q)
                {
                    const std::unique_ptr<EKTerrainData> child = ChildTile(2 * row + q / 2, 2 * col + q % 2);
                    ASSERT_TRUE(child);
                    composite.CopyRasterData((q / 2) * 32, (q % 2) * 32, child.get());
                }
                // 65 samples span 64 steps and 33 span 32, so the spacing exactly doubles. The
                // children come out of bags, so their own rounding is already part of the expected
                // values.
                const std::unique_ptr<EKTerrainData> expected(composite.GetBResampleTerrain(33, 33, 1));
                const std::unique_ptr<EKTerrainData> got(bag.GetTerrainData(j, w));
                ASSERT_TRUE(got);
                for (int n = 0; n < 33 * 33; ++n)
                    ASSERT_NEAR(expected->GetValue(n), got->GetValue(n), step + 1e-9) << row << "/" << col << " #" << n;
            }
    }

    // A worker of the next pass reads those tiles back out of the bags.
    EKArray<EKSLevelRangeTileFile> passFiles;
    passFiles.Add(file);
    EKRasterBuildPyramidThread next;
    // This worker is not started; its loader is called directly on the test's thread and needs
    // just the files and the bag size.
    next.SetParentLevelFiles(&passFiles);
    next.SetTerrainImportParam(0, 0, 0, 0, 0, 0, 0, 0, 4, 4);
    // Tile (5, 4) is slot (1, 0) of bag (1, 1), the one read directly below.
    const std::unique_ptr<EKTerrainData> readBack(next.LoadTerrainData(5, 5, 4));
    ASSERT_TRUE(readBack);
    EKTerrainTileBag bag(5, 1, 1);
    const Blob blob = reader.Blob(1, 1);
    ASSERT_TRUE(bag.Load(blob.data(), uint32_t(blob.size())));
    const std::unique_ptr<EKTerrainData> direct(bag.GetTerrainData(1, 0));
    // Exact equality, since both sides decode the same stored bytes.
    for (int n = 0; n < 33 * 33; ++n)
        ASSERT_EQ(direct->GetValue(n), readBack->GetValue(n)) << n;
    // Bag (0, 0) exists but begins at column 2, so tile (0, 0) has no data in it. The unique_ptr
    // would free an unexpected result.
    EXPECT_FALSE(std::unique_ptr<EKTerrainData>(next.LoadTerrainData(5, 0, 0)));
}

TEST_F(ScDestPyramidWorker, ImporterReadsTerrainTilesOfAPyramid)
{
    // One-tile bags, so the importer's tile layout is the bag layout.
    const EKRect2d bounds(0.5, 19.5, 19.5, 10.5);
    // Level 5 tiles are 11.25° wide, so these bounds touch rows 16–17 and columns 16–17.
    PyramidTest::ZrpWriter writer(EKTFT_ZBZ, 1, 1, bounds, 5, 5);
    writer.Header().SetGeoReferenceType(EKGRT_LATLON);
    writer.Header().SetTileSampleSize(33);
    const std::string path = m_dir.filePath("t.zrp").toStdString();
    ASSERT_TRUE(writer.Write(path, [](int level, int row, int col) {
        // Heights up to 426 need a smaller scale than the children's.
        return row == 17 && col == 16 ? PyramidTest::TerrainBag(level, row, col, 1, 1, 50.0f, Ramp) : Blob();
    }));
    m_importer.GetHeader() = writer.Header();
    // Works from the header, so it must follow the assignment above and come before the load.
    m_importer.CalcIndexLevelInfo();
    EKFStream stream;
    ASSERT_TRUE(stream.Open(path.c_str(), EKStreamRead));
    const std::unique_ptr<EKTerrainData> tile(m_importer.LoadTerrainData(stream, 5, 17, 16));
    ASSERT_TRUE(tile);
    // The corners are 10 + 0.5 × 512 + 0.25 × 544 = 402 and, at sample (32, 32), 426. With scale
    // 50 a step is 0.02, so rounding stays within 0.01.
    EXPECT_NEAR(Ramp(5, 17, 16, 0, 0), tile->GetValue(0, 0), 0.01);
    EXPECT_NEAR(Ramp(5, 17, 16, 32, 32), tile->GetValue(32, 32), 0.01);
    // Row 16 is within the bounds but was written without a blob.
    EXPECT_FALSE(std::unique_ptr<EKTerrainData>(m_importer.LoadTerrainData(stream, 5, 16, 16)));
}
