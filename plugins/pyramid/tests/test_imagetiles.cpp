// Image tiles: each tile is its own entry's blob, decoded by the file's tile type.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>

#include "pyramidfixtures.h"

using namespace EKC;
using namespace PyramidTest;

namespace {

// Counts the blob reads that reach the file.
class CountingReader : public EKPyramidPlugin
{
public:
    // Counts the call, then hands it to the base class unchanged, so the reader behaves as usual
    // while a test can see whether a blob was requested.
    unsigned char LoadRawData(int nLevel, int nRow, int nCol, unsigned char*& pBytes, unsigned int& nSize) override
    {
        ++m_nCalls;
        return EKPyramidPlugin::LoadRawData(nLevel, nRow, nCol, pBytes, nSize);
    }
    // Atomic, so the count stays right even if blobs are loaded from several threads.
    std::atomic<int> m_nCalls{0};
};

// The tile left without a blob in the fixture.
const int kEmptyLevel = 6, kEmptyRowOffset = 1, kEmptyColOffset = 2;

} // namespace

// Writes a pyramid with one blob left out, then fetches every tile in the records both decoded and
// raw. The raw bytes show that the right entry was found, and the colour shows that it was decoded
// with its channels in the right order.
TEST(PyramidImageTiles, EveryTileIsItsOwnEntry)
{
    QTemporaryDir dir;
    const std::string path = PathIn(dir, "image.zrp");
    const ZrpWriter writer = ImagePyramid();
    const EKArray<EKLeveIndexlInfo> records = writer.Records();
    const EKLeveIndexlInfo& emptyLevel = records[kEmptyLevel];
    // Offsets from the level's first row and column place the gap inside the recorded range, so
    // the tile has an index entry but no data.
    const int emptyRow = emptyLevel.rowMin + kEmptyRowOffset, emptyCol = emptyLevel.colMin + kEmptyColOffset;
    ASSERT_TRUE(writer.Write(path, [&](int level, int row, int col) {
        return level == kEmptyLevel && row == emptyRow && col == emptyCol ? Bytes() : ImageBlob(level, row, col);
    }));
    CountingReader reader;
    ASSERT_TRUE(reader.OpenForRead(path.c_str()));

    for (int level = reader.GetBeginLevel(); level <= reader.GetEndLevel(); ++level)
    {
        const EKLeveIndexlInfo& info = records[level];
        for (int row = info.rowMin; row <= info.rowMax; ++row)
        {
            for (int col = info.colMin; col <= info.colMax; ++col)
            {
                SCOPED_TRACE(testing::Message() << "tile " << level << "/" << row << "/" << col);
                EKImageData* pTile = nullptr;
                const GetchResult result = reader.FetchImageData(pTile, level, row, col);
                // Takes ownership before any assertion, since a failing ASSERT returns from the
                // test at once and would leak the tile. The raw buffer below is treated the same
                // way, but with delete[].
                std::unique_ptr<EKImageData> tile(pTile);
                unsigned char* pBytes = nullptr;
                unsigned int nSize = 0;
                const bool bRaw = reader.LoadRawData(level, row, col, pBytes, nSize);
                std::unique_ptr<unsigned char[]> raw(pBytes);
                if (level == kEmptyLevel && row == emptyRow && col == emptyCol)
                {
                    EXPECT_EQ(result, EKGR_NOTHING);
                    EXPECT_EQ(pTile, nullptr);
                    EXPECT_FALSE(bRaw);
                    EXPECT_EQ(pBytes, nullptr);
                    EXPECT_EQ(nSize, 0u);
                    // The missing tile has no blob or colour to compare, so the checks below must
                    // be skipped.
                    continue;
                }
                ASSERT_EQ(result, EKGR_DELIVERED);
                ASSERT_NE(pTile, nullptr);
                ASSERT_TRUE(bRaw);
                EXPECT_EQ(Bytes(pBytes, pBytes + nSize), ImageBlob(level, row, col));
                unsigned char want[3], got[3];
                // The red value is 40 * level cut to a byte: levels 4 to 7 give 160, 200, 240 and
                // 280 - 256 = 24, so the levels remain distinct despite the wrap.
                TileColour(level, row, col, want);
                FirstColour(*tile, got);
                EXPECT_EQ(Bytes(got, got + 3), Bytes(want, want + 3));
            }
        }
    }
}

// Asks for tiles outside the levels or the bounds and expects the reader to turn them down before
// loading any blob.
TEST(PyramidImageTiles, TilesOffTheFileGiveNothingWithoutReading)
{
    QTemporaryDir dir;
    const std::string path = PathIn(dir, "image.zrp");
    const ZrpWriter writer = ImagePyramid();
    ASSERT_TRUE(writer.Write(path, ImageBlob));
    // Copied by value, because the array returned by Records() is gone after this statement.
    const EKLeveIndexlInfo info = writer.Records()[7];
    struct Case
    {
        const char* name;
        int level, row, col;
    };
    // The first two cases miss by a single level. The last uses indices whose product, -2 * 10^15,
    // is far beyond 32 bits, so a position worked out before the range check could overflow.
    const Case cases[] = {
        {"level below the begin level", 3, 4, 6},
        {"level after the end level", 8, info.rowMin * 2, info.colMin * 2},
        {"west of the bounds", 7, info.rowMin, info.colMin - 3},
        {"north of the bounds", 7, info.rowMax + 2, info.colMin},
        {"far outside the grid", 7, -1000000, 2000000000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new reader for each case starts the call count at 0.
        CountingReader reader;
        ASSERT_TRUE(reader.OpenForRead(path.c_str()));
        // A deliberately wrong non-null pointer, never dereferenced: it proves that the reader
        // itself sets the output to null when it has nothing, instead of leaving the caller's
        // value.
        EKImageData* pTile = reinterpret_cast<EKImageData*>(&reader);
        EXPECT_EQ(reader.FetchImageData(pTile, c.level, c.row, c.col), EKGR_NOTHING);
        EXPECT_EQ(pTile, nullptr);
        EXPECT_EQ(reader.m_nCalls, 0);
        EKTerrainData* pGrid = nullptr;
        // An image file has to refuse terrain requests for these tiles too, again with a null
        // result.
        EXPECT_EQ(reader.FetchTerrainData(pGrid, c.level, c.row, c.col), EKGR_NOTHING);
        EXPECT_EQ(pGrid, nullptr);
    }
}

// Compares every pixel of every tile, alpha included, so a shifted row, a swapped channel or a
// neighbour's tile shows up.
TEST(PyramidImageTiles, ZmqTilesDecodeToTheirPixels)
{
    const int size = 32;
    // Alpha below 255 everywhere keeps the tile a PNG inside the ".zmq" encoding.
    auto pixel = [](int level, int row, int col) {
        // Captures level, row and col by value, because the returned function is used after the
        // outer call has ended.
        return [=](int x, int y, unsigned char bgra[4]) {
            // Wraps past 255: x = 31 and col = 50 give 217 + 50 = 267, stored as 11. The expected
            // and the encoded pixels use the same function, so the wrap does no harm.
            bgra[0] = (unsigned char)(x * 7 + col);
            bgra[1] = (unsigned char)(y * 5 + row);
            bgra[2] = (unsigned char)(level * 30 + x + y);
            // Runs from 60 to 60 + 31 * 4 + 2 = 186, so no pixel is fully opaque or fully
            // transparent.
            bgra[3] = (unsigned char)(60 + x * 4 + y % 3);
        };
    };
    QTemporaryDir dir;
    const std::string path = PathIn(dir, "zmq.zrp");
    const ZrpWriter writer(EKTFT_ZMQ, 1, 1, EKRect2d(100.0, 32.0, 112.0, 20.0), 5, 6);
    ASSERT_TRUE(writer.Write(path, [&](int level, int row, int col) { return ZmqTile(size, pixel(level, row, col)); }));
    EKPyramidPlugin reader;
    ASSERT_TRUE(reader.OpenForRead(path.c_str()));
    const EKArray<EKLeveIndexlInfo> records = writer.Records();
    for (int level = 5; level <= 6; ++level)
    {
        const EKLeveIndexlInfo& info = records[level];
        for (int row = info.rowMin; row <= info.rowMax; ++row)
        {
            for (int col = info.colMin; col <= info.colMax; ++col)
            {
                SCOPED_TRACE(testing::Message() << "tile " << level << "/" << row << "/" << col);
                EKImageData* pTile = nullptr;
                ASSERT_EQ(reader.FetchImageData(pTile, level, row, col), EKGR_DELIVERED);
                std::unique_ptr<EKImageData> tile(pTile);
                // Format and size are asserted before the pixels are read, since the loop below
                // steps 4 bytes per pixel over size × size pixels.
                ASSERT_EQ(tile->GetPixelFormat(), EKPF_BYTE_BGRA);
                ASSERT_EQ(tile->GetWidth(), size);
                ASSERT_EQ(tile->GetHeight(), size);
                int wrong = 0;
                for (int y = 0; y < size; ++y)
                {
                    for (int x = 0; x < size; ++x)
                    {
                        unsigned char want[4];
                        pixel(level, row, col)(x, y, want);
                        // Finds the row by the image's own row length in bytes, so any padding at
                        // the end of rows is stepped over.
                        const unsigned char* got = tile->GetData() + size_t(y) * tile->GetWidthBytes() + 4 * x;
                        wrong += std::memcmp(got, want, 4) != 0;
                    }
                }
                EXPECT_EQ(wrong, 0);
            }
        }
    }
}
