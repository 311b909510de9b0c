// Blob reads trust no entry: a blob must lie inside the file before anything is allocated.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <new>

#include "pyramidfixtures.h"

using namespace EKC;
using namespace PyramidTest;

namespace {

// Largest request seen by the nothrow array new, which the reader's blob buffers come from: a
// damaged entry must be refused before it is allocated, not only after the read comes up short.
std::atomic<size_t> g_largestBuffer{0};

} // namespace

// Replaces the nothrow array form of new for the whole test program. It notes the requested size
// before trying to allocate, so a huge request shows up in g_largestBuffer even when it fails or
// its buffer is freed at once.
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    size_t seen = g_largestBuffer;
    // On failure compare_exchange_weak reloads seen with the current value, so the loop ends once
    // this size is stored or another thread has stored one at least as large.
    while (size > seen && !g_largestBuffer.compare_exchange_weak(seen, size))
    {
    }
    try
    {
        // The throwing form does the allocation, so the result is still released by the ordinary
        // delete[]. Its exception has to be caught here, because one leaving a noexcept function
        // would end the program.
        return ::operator new[](size);
    }
    catch (...)
    {
        return nullptr;
    }
}

// Each case writes a pyramid in which a single entry has been changed, then reads that item raw
// and, where fetchEmpty is set, as a tile too. The blobs themselves stay whole, so what changes
// the result is the entry.
TEST(PyramidRawData, EntriesOutsideTheFileReadNothing)
{
    struct Case
    {
        const char* name;
        bool terrain;
        // New offset and length from the file's length and the blob's own offset.
        std::function<void(uint64_t fileLength, uint64_t& offset, uint32_t& length)> edit;
        bool readable;
        // Whether the tile's fetch must give nothing.
        bool fetchEmpty;
    };
    // The first two cases stand on either side of the limit: a blob may end exactly at the file's
    // length but not one byte later. In the wrapping case a sum of offset and length overflows:
    // with a length of 100, UINT64_MAX - 3 + 100 comes to 96, which looks like a position inside
    // the file. The last case stays within the file, so the raw read succeeds, but the bag starts
    // 5 bytes late and must fail to decode.
    const Case cases[] = {
        {"blob ends at the end of the file", false,
         [](uint64_t fileLength, uint64_t& offset, uint32_t& length) { offset = fileLength - length; }, true, false},
        {"blob ends one byte past the end", false,
         [](uint64_t fileLength, uint64_t& offset, uint32_t& length) { offset = fileLength - length + 1; }, false, true},
        {"offset past the end", false, [](uint64_t fileLength, uint64_t& offset, uint32_t&) { offset = fileLength + 10; },
         false, true},
        {"length 0xFFFFFFFF", false, [](uint64_t, uint64_t&, uint32_t& length) { length = 0xFFFFFFFFu; }, false, true},
        {"offset wrapping round 64 bits", false,
         [](uint64_t, uint64_t& offset, uint32_t&) { offset = UINT64_MAX - 3; }, false, true},
        {"terrain bag longer than the file", true, [](uint64_t, uint64_t&, uint32_t& length) { length = 0xFFFFFFFFu; },
         false, true},
        {"terrain bag without its first bytes", true,
         [](uint64_t, uint64_t& offset, uint32_t& length) { offset += 5; length -= 5; }, true, true},
    };
    QTemporaryDir dir;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ZrpWriter writer = c.terrain ? TerrainPyramid(5, 5) : ImagePyramid();
        const BlobFunc blob = c.terrain ? BlobFunc(TerrainBlob) : BlobFunc(ImageBlob);
        const int level = c.terrain ? 5 : 6;
        const EKLeveIndexlInfo info = writer.Records()[level];
        const int row = info.rowMin + 1, col = info.colMax - 1;
        // The file's length is known once written whole; the blobs are the same either way.
        const uint64_t fileLength = writer.Make(blob).size();
        ZrpDamage damage;
        // The captures are by reference, which holds because the writer calls this only during
        // Write below, in the same pass of the loop.
        damage.editEntry = [&](int l, int r, int k, uint64_t& offset, uint32_t& length) {
            if (l == level && r == row && k == col)
                c.edit(fileLength, offset, length);
        };
        const std::string path = PathIn(dir, "entry.zrp");
        ASSERT_TRUE(writer.Write(path, blob, damage));
        EKPyramidPlugin reader;
        ASSERT_TRUE(reader.OpenForRead(path.c_str()));

        // Both outputs start with values that are neither null nor zero, so the checks below show
        // that a refused read clears them itself rather than leaving them as they were.
        unsigned char* pBytes = reinterpret_cast<unsigned char*>(&reader);
        unsigned int nSize = 12345;
        // Reset after OpenForRead, so that buffers requested while opening do not count towards
        // the check on LoadRawData.
        g_largestBuffer = 0;
        const bool bRead = reader.LoadRawData(level, row, col, pBytes, nSize);
        // The caller owns the buffer that LoadRawData hands out and frees it with delete[].
        std::unique_ptr<unsigned char[]> bytes(pBytes);
        // For the 0xFFFFFFFF lengths this fails if a buffer of 4,294,967,295 bytes was even
        // requested.
        EXPECT_LE(g_largestBuffer, fileLength);
        EXPECT_EQ(bRead, c.readable);
        EXPECT_EQ(pBytes != nullptr, c.readable);
        EXPECT_EQ(nSize == 0, !c.readable);

        if (!c.fetchEmpty)
            continue;
        if (c.terrain)
        {
            EKTerrainData* pGrid = nullptr;
            // Raw reads take bag indices but fetches take tile indices. With 4 × 4 tiles a bag,
            // bag row 3 covers tile rows 12 to 15, and row * 4 + 2 picks tile row 14.
            EXPECT_EQ(reader.FetchTerrainData(pGrid, level, row * 4 + 2, col * 4 + 1), EKGR_NOTHING);
            EXPECT_EQ(pGrid, nullptr);
        }
        else
        {
            EKImageData* pTile = nullptr;
            EXPECT_EQ(reader.FetchImageData(pTile, level, row, col), EKGR_NOTHING);
            EXPECT_EQ(pTile, nullptr);
        }
    }
}

// The file is undamaged here, so a refusal has to come from the requested indices and not from the
// entry.
TEST(PyramidRawData, ItemsOutsideTheLevelRectangleReadNothing)
{
    QTemporaryDir dir;
    const std::string path = PathIn(dir, "image.zrp");
    const ZrpWriter writer = ImagePyramid();
    ASSERT_TRUE(writer.Write(path, ImageBlob));
    EKPyramidPlugin reader;
    ASSERT_TRUE(reader.OpenForRead(path.c_str()));
    const EKLeveIndexlInfo info = writer.Records()[5];
    struct Case
    {
        const char* name;
        int level, row, col;
    };
    // The row and column cases each move one index a single step outside level 5's rectangle and
    // keep the other on its edge, so each one tests one bound alone.
    const Case cases[] = {
        {"level before the begin level", 3, info.rowMin, info.colMin},
        {"level after the end level", 8, info.rowMin, info.colMin},
        {"negative level", -1, 0, 0},
        {"row below", 5, info.rowMin - 1, info.colMin},
        {"row above", 5, info.rowMax + 1, info.colMin},
        {"column before", 5, info.rowMin, info.colMin - 1},
        {"column after", 5, info.rowMin, info.colMax + 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        unsigned char* pBytes = nullptr;
        unsigned int nSize = 0;
        EXPECT_FALSE(reader.LoadRawData(c.level, c.row, c.col, pBytes, nSize));
        EXPECT_EQ(pBytes, nullptr);
        EXPECT_EQ(nSize, 0u);
    }
}
