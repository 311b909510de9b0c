// Terrain bags: compression, the saved form and its size bound, reading back, tiles as height
// grids, refusal of damaged blobs, and the bag cache shared by several threads.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "ekmemstream.h"
#include "ekterrainbagmemcache.h"
#include "ekterraintilebag.h"
#include "ekutility.h"

using namespace EKC;

namespace {

// Samples per tile side. Two tiles hold 2 * 33 * 33 = 2178 samples, or 4356 bytes, the raw size
// that the tests below work with.
const int kN = 33;

// Height of sample (row, col) of tile t.
double Height(int t, int row, int col)
{
    // Row, column and tile each enter in a different way, so swapped indices or the wrong tile
    // give a visibly different height.
    return 1200.0 * std::sin(0.21 * row + 0.5 * t) + 37.25 * col - 800.0 + 0.3 * t;
}

// A bag of tiles (0, 0) and (0, 1), samples = height × scale truncated, as the writers fill it.
struct BagFixture
{
    float scale = 0.0f;
    // Ordered by tile, then row, then column: sample (r, c) of tile t is at t * kN * kN + r * kN +
    // c.
    std::vector<int16_t> samples;
    EKTerrainTileBag bag{7, 3, 5};

    explicit BagFixture(int compressType = TCT_ZLIB)
    {
        // One scale serves the whole bag, so the largest magnitude over both tiles must be known
        // before any sample is made. Converting a scaled height outside the 16-bit range to
        // int16_t would be undefined.
        double maxAbs = 0.0;
        for (int t = 0; t < 2; ++t)
            for (int r = 0; r < kN; ++r)
                for (int c = 0; c < kN; ++c)
                    maxAbs = std::max(maxAbs, std::fabs(Height(t, r, c)));
        scale = (float)EKUtility::CalcTerrainBagScale(maxAbs);
        for (int t = 0; t < 2; ++t)
            for (int r = 0; r < kN; ++r)
                for (int c = 0; c < kN; ++c)
                    samples.push_back((int16_t)(Height(t, r, c) * scale));
        // The layout, scale and samples must all be in place before CompressData, which refuses a
        // bag whose sample bytes do not match its tiles.
        bag.SetTileRows(1);
        bag.SetTileCols(2);
        bag.SetFirstTileRow(0);
        bag.SetFirstTileCol(0);
        bag.SetDataFormat(2);
        bag.SetScale(scale);
        bag.SetSampleSize(kN);
        // The size is given in bytes, two for each 16-bit sample.
        bag.SetData(samples.data(), (uint32_t)(samples.size() * 2));
        EXPECT_TRUE(bag.CompressData(compressType));
    }

    // The saved form, written as the merges do: into a buffer of compressed size + 80.
    std::vector<unsigned char> Saved()
    {
        std::vector<unsigned char> buffer(bag.GetCompressedSize() + 80);
        EKMemStream stream;
        EXPECT_TRUE(stream.Open(buffer.data(), buffer.size(), EKStreamWrite));
        EXPECT_TRUE(bag.Save(stream));
        // Drops the unused part of the 80 spare bytes, so that the size checks and the truncation
        // test see exactly what Save wrote.
        buffer.resize(stream.GetPosition());
        return buffer;
    }
};

void PutU32(std::vector<unsigned char>& bytes, size_t at, uint32_t v)
{
    // Overwrites one header field in host byte order. memcpy needs no alignment, but the caller
    // must keep at + 4 within the buffer.
    std::memcpy(bytes.data() + at, &v, 4);
}

uint32_t U32At(const std::vector<unsigned char>& bytes, size_t at)
{
    uint32_t v;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

} // namespace

TEST(TerrainTileBag, SavesWithinCompressedSizePlus64AndLoadsBack)
{
    BagFixture f;
    const std::vector<unsigned char> saved = f.Saved();
    EXPECT_LE(saved.size(), f.bag.GetCompressedSize() + 64u);
    // The check above is the bound that a writer's buffer must allow for; this one pins the header
    // at exactly 64 bytes, which the offsets in the later tests build on.
    EXPECT_EQ(saved.size(), f.bag.GetCompressedSize() + 64u);
    EXPECT_LT(f.bag.GetCompressedSize(), f.samples.size() * 2);
    EXPECT_EQ(std::memcmp(saved.data(), "ZTB1", 4), 0);
    // The header keeps the raw size at offset 48, here 4356, and the stored size at offset 52.
    EXPECT_EQ(U32At(saved, 48), 2u * kN * kN * 2);
    EXPECT_EQ(U32At(saved, 52), f.bag.GetCompressedSize());

    // The reader's own key stands, whatever the writer stored.
    EKTerrainTileBag loaded(5, 4, 6);
    ASSERT_TRUE(loaded.Load(saved.data(), (uint32_t)saved.size()));
    EXPECT_EQ(loaded.GetLevel(), 5);
    EXPECT_EQ(loaded.GetBagRow(), 4);
    EXPECT_EQ(loaded.GetBagCol(), 6);
    EXPECT_EQ(loaded.GetTileRows(), 1);
    EXPECT_EQ(loaded.GetTileCols(), 2);
    EXPECT_EQ(loaded.GetSampleSize(), kN);
    EXPECT_EQ(loaded.GetDataFormat(), 2);
    EXPECT_EQ(loaded.GetScale(), f.scale);
    EXPECT_EQ(loaded.GetCompressType(), TCT_ZLIB);
    // Load has already inflated the samples, which is why it can refuse bad deflate bytes; asking
    // again must still succeed.
    EXPECT_TRUE(loaded.UnCompressData());
    ASSERT_EQ(loaded.GetDataSize(), f.samples.size() * 2);
    EXPECT_EQ(std::memcmp(loaded.GetData(), f.samples.data(), f.samples.size() * 2), 0);
    // GetValue returns the stored 16-bit sample, not the height. Sample (32, 0) of tile 1 is at
    // 1089 + 32 * 33 = 2145.
    EXPECT_EQ(loaded.GetValue(0, 1, 32, 0), f.samples[kN * kN + 32 * kN]);

    // GetTerrainData builds a new grid that the caller owns, with the samples divided by the scale
    // again.
    std::unique_ptr<EKTerrainData> tile(loaded.GetTerrainData(0, 1));
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->GetWidth(), kN);
    EXPECT_EQ(tile->GetHeight(), kN);
    EXPECT_EQ(tile->GetDataFormat(), EKRDF_FLOAT32);
    // Truncating height * scale loses less than one unit, which is less than 1 / scale in height.
    for (int r = 0; r < kN; ++r)
        for (int c = 0; c < kN; ++c)
            ASSERT_NEAR(tile->GetValue(r, c), Height(1, r, c), 1.0 / f.scale) << r << "," << c;

    // The bag holds only tiles (0, 0) and (0, 1). The pairs go past it on both axes, just past the
    // last column, just past the last row, and below zero.
    for (auto rc : {std::make_pair(3, 3), std::make_pair(0, 2), std::make_pair(1, 0), std::make_pair(-1, 0)})
        EXPECT_EQ(loaded.GetTerrainData(rc.first, rc.second), nullptr) << rc.first << "," << rc.second;

    // The tiles stay when the stored bytes go.
    loaded.ReleaseCompressedData();
    EXPECT_EQ(loaded.GetCompressedSize(), 0u);
    std::unique_ptr<EKTerrainData> again(loaded.GetTerrainData(0, 0));
    ASSERT_TRUE(again);
    EXPECT_NEAR(again->GetValue(5, 7), Height(0, 5, 7), 1.0 / f.scale);
    EKMemStream nowhere;
    // 64 bytes would hold the header, so the refusal comes from the missing stored bytes and not
    // from lack of room.
    std::vector<unsigned char> room(64);
    ASSERT_TRUE(nowhere.Open(room.data(), room.size(), EKStreamWrite));
    EXPECT_FALSE(loaded.Save(nowhere));
}

TEST(TerrainTileBag, UncompressedBagsAndEdgeTiles)
{
    BagFixture f(TCT_NONE);
    EXPECT_EQ(f.bag.GetCompressedSize(), f.samples.size() * 2);
    const std::vector<unsigned char> saved = f.Saved();
    EXPECT_EQ(saved.size(), f.samples.size() * 2 + 64);

    // The same samples described as the two eastern tiles of a bag's second row.
    std::vector<unsigned char> moved = saved;
    PutU32(moved, 28, 1); // first tile row
    PutU32(moved, 32, 2); // first tile column
    EKTerrainTileBag bag;
    ASSERT_TRUE(bag.Load(moved.data(), (uint32_t)moved.size()));
    // Column 2 is in the bag but row 0 no longer is, so the first tile row must be taken into
    // account.
    EXPECT_EQ(bag.GetTerrainData(0, 2), nullptr);
    // Tiles are found relative to the first row and column: (1, 3) less (1, 2) is (0, 1), the
    // second tile, hence Height(1, ...) below.
    std::unique_ptr<EKTerrainData> tile(bag.GetTerrainData(1, 3));
    ASSERT_TRUE(tile);
    EXPECT_NEAR(tile->GetValue(0, 0), Height(1, 0, 0), 1.0 / f.scale);
}

TEST(TerrainTileBag, DamagedBlobsFailCleanly)
{
    BagFixture f;
    const std::vector<unsigned char> saved = f.Saved();

    // Every truncation, read from a buffer of exactly that size (ASan sees any overrun).
    for (size_t n = 0; n < saved.size(); ++n)
    {
        std::vector<unsigned char> cut(saved.begin(), saved.begin() + n);
        EKTerrainTileBag bag(1, 2, 3);
        EXPECT_FALSE(bag.Load(cut.empty() ? nullptr : cut.data(), (uint32_t)n)) << n;
        // A failed Load must leave no partly read samples behind, while the key given to the
        // constructor stays.
        EXPECT_EQ(bag.GetDataSize(), 0u);
        EXPECT_EQ(bag.GetTerrainData(0, 0), nullptr);
        EXPECT_EQ(bag.GetLevel(), 1);
    }

    const uint32_t raw = U32At(saved, 48);
    // Each case overwrites one 32-bit field and leaves the rest valid, so a single check has to
    // catch it. The raw sizes 4354 and 4358 miss the 4356 bytes the tiles need, and a second tile
    // row would need 8712. A NaN scale passes a plain "scale <= 0" test, so it needs a check of
    // its own. Deflated bytes marked as stored as-is are shorter than the raw size.
    struct Case
    {
        const char* name;
        size_t at;
        uint32_t value;
    } cases[] = {
        {"magic", 0, 0x31425458},
        {"raw size short", 48, raw - 2},
        {"raw size long", 48, raw + 2},
        {"raw size huge", 48, 0xFFFFFFFFu},
        {"stored size beyond the blob", 52, (uint32_t)saved.size()},
        {"one tile row more", 20, 2},
        {"no samples", 16, 0},
        {"negative first row", 28, 0xFFFFFFFFu},
        {"data format 4", 36, 4},
        {"scale 0", 40, 0},
        {"scale NaN", 40, 0x7FC00000u},
        {"compress type 7", 44, 7},
        {"stored as-is but deflated", 44, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> bad = saved;
        PutU32(bad, c.at, c.value);
        EKTerrainTileBag bag;
        EXPECT_FALSE(bag.Load(bad.data(), (uint32_t)bad.size()));
        EXPECT_EQ(bag.GetTerrainData(0, 0), nullptr);
    }

    // A header whose tiles and raw size agree, over a deflated stream of another length.
    {
        std::vector<unsigned char> bad = saved;
        // Two rows of two tiles need 8712 bytes, so the header is consistent, but the stream
        // inflates to only 4356.
        PutU32(bad, 20, 2);
        PutU32(bad, 48, raw * 2);
        EKTerrainTileBag bag;
        EXPECT_FALSE(bag.Load(bad.data(), (uint32_t)bad.size()));
        // The opposite case: one tile needs 2178 bytes and the stream yields more, so inflating
        // must stop at the declared size.
        PutU32(bad, 20, 1);
        PutU32(bad, 24, 1);
        PutU32(bad, 48, raw / 2);
        EXPECT_FALSE(bag.Load(bad.data(), (uint32_t)bad.size()));
    }
    // Damaged deflate bytes.
    {
        std::vector<unsigned char> bad = saved;
        // Leaves the 64-byte header and the first 8 stored bytes intact, then alters every
        // sixteenth byte, so the refusal has to come from decoding the stream.
        for (size_t i = 64 + 8; i < bad.size(); i += 16)
            bad[i] ^= 0x5A;
        EKTerrainTileBag bag;
        EXPECT_FALSE(bag.Load(bad.data(), (uint32_t)bad.size()));
    }
    // Trailing bytes after the stored ones are left alone.
    {
        std::vector<unsigned char> longer = saved;
        longer.resize(saved.size() + 16, 0xEE);
        EKTerrainTileBag bag;
        EXPECT_TRUE(bag.Load(longer.data(), (uint32_t)longer.size()));
    }
}

TEST(TerrainTileBag, CompressRefusesSamplesThatDoNotFitTheTiles)
{
    BagFixture f;
    EXPECT_FALSE(f.bag.CompressData(2));
    f.bag.SetScale(0.0f);
    EXPECT_FALSE(f.bag.CompressData(TCT_ZLIB));
    // Puts a usable scale back first, so that the next refusal can only be due to the 10 sample
    // bytes, far short of 4356.
    f.bag.SetScale(1.0f);
    f.bag.SetData(f.samples.data(), 10);
    EXPECT_FALSE(f.bag.CompressData(TCT_ZLIB));

    EKTerrainTileBag empty;
    EXPECT_FALSE(empty.UnCompressData());
    EXPECT_FALSE(empty.CompressData(TCT_ZLIB));
    std::vector<unsigned char> room(128);
    EKMemStream stream;
    ASSERT_TRUE(stream.Open(room.data(), room.size(), EKStreamWrite));
    EXPECT_FALSE(empty.Save(stream));
}

TEST(TerrainTileBag, SetValueTruncatesAndClampsTo16Bits)
{
    BagFixture f;
    struct Case
    {
        // The value is cut toward zero, not rounded down, so -12.9 becomes -12; anything beyond
        // the 16-bit range stops at its limit, so 40000.7 becomes 32767.
        double in;
        double out;
    } cases[] = {{12.9, 12}, {-12.9, -12}, {40000.7, 32767}, {-1e9, -32768}, {0.0, 0}};
    for (const Case& c : cases)
    {
        EXPECT_TRUE(f.bag.SetValue(0, 1, 4, 9, c.in));
        EXPECT_EQ(f.bag.GetValue(0, 1, 4, 9), c.out) << c.in;
    }
    EXPECT_FALSE(f.bag.SetValue(1, 1, 0, 0, 5.0));
    EXPECT_FALSE(f.bag.SetValue(0, 0, kN, 0, 5.0));
    // An index outside the tile reads as 0.0, the same as a real zero sample, so the value alone
    // does not tell the two apart.
    EXPECT_EQ(f.bag.GetValue(0, 0, 0, -1), 0.0);

    // Masked samples survive a new compression and save.
    EXPECT_TRUE(f.bag.SetValue(0, 0, 0, 0, 0.0));
    // Save writes the compressed bytes, and those come from CompressData, not from SetValue, so
    // edits need a new compression before they are saved.
    ASSERT_TRUE(f.bag.CompressData(TCT_ZLIB));
    const std::vector<unsigned char> saved = f.Saved();
    EKTerrainTileBag loaded;
    ASSERT_TRUE(loaded.Load(saved.data(), (uint32_t)saved.size()));
    EXPECT_EQ(loaded.GetValue(0, 0, 0, 0), 0.0);
    // The last case above left 0 in this sample, whose original height is about 703.
    EXPECT_EQ(loaded.GetValue(0, 1, 4, 9), 0.0);
}

TEST(TerrainBagMemCache, KeepsTheFirstBagPerKeyAndReleases)
{
    EKTerrainBagMemCache cache;
    EXPECT_EQ(cache.GetTerrainTileBag(1, 2, 3), nullptr);
    EXPECT_EQ(cache.AddToCache(nullptr), nullptr);

    auto* first = new EKTerrainTileBag(1, 2, 3);
    // The cache owns the bag from here on. Callers must go on with the returned pointer, since the
    // bag they passed in may be a duplicate that is already gone.
    EXPECT_EQ(cache.AddToCache(first), first);
    // The duplicate is deleted by the cache (LeakSanitizer would report it otherwise).
    EXPECT_EQ(cache.AddToCache(new EKTerrainTileBag(1, 2, 3)), first);
    EXPECT_EQ(cache.GetTerrainTileBag(1, 2, 3), first);
    // Row and column swapped: a key that mixed them up would find the first bag.
    EXPECT_EQ(cache.GetTerrainTileBag(1, 3, 2), nullptr);

    cache.Release();
    EXPECT_EQ(cache.GetTerrainTileBag(1, 2, 3), nullptr);
}

TEST(TerrainBagMemCache, EightThreadsAddingAndFindingTheSameKeys)
{
    BagFixture f;
    const std::vector<unsigned char> saved = f.Saved();
    EKTerrainBagMemCache cache;
    const int kThreads = 8;
    const int kKeys = 12;
    // Each thread writes only its own row here and its own slot in tilesRead. Both are sized
    // before the threads start, so neither needs a lock.
    std::vector<std::vector<EKTerrainTileBag*>> seen(kThreads, std::vector<EKTerrainTileBag*>(kKeys, nullptr));
    std::vector<int> tilesRead(kThreads, 0);

    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        // t is captured by value because the loop goes on changing it; everything else is captured
        // by reference and outlives the join.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 3; ++round)
            {
                for (int i = 0; i < kKeys; ++i)
                {
                    // Each thread starts one key further on, so threads race to add some keys and
                    // find others already there. k / 4 and k % 4 together give 12 distinct keys.
                    const int k = (i + t) % kKeys;
                    EKTerrainTileBag* bag = cache.GetTerrainTileBag(k / 4, k % 4, 1);
                    if (!bag)
                    {
                        auto* fresh = new EKTerrainTileBag(k / 4, k % 4, 1);
                        // Loaded before it is added, so no other thread can get a bag from the
                        // cache that is still being filled.
                        fresh->Load(saved.data(), (uint32_t)saved.size());
                        bag = cache.AddToCache(fresh);
                    }
                    if (seen[t][k] && seen[t][k] != bag)
                        seen[t][k] = nullptr; // would make the check below fail
                    else
                        seen[t][k] = bag;
                    std::unique_ptr<EKTerrainData> tile(bag->GetTerrainData(0, k % 2));
                    tilesRead[t] += tile ? 1 : 0;
                }
            }
        });
    }
    for (std::thread& th : threads)
        th.join();

    for (int k = 0; k < kKeys; ++k)
    {
        // Every thread must have ended up with the very bag that the cache kept, even where its
        // own was dropped as a duplicate.
        EKTerrainTileBag* kept = cache.GetTerrainTileBag(k / 4, k % 4, 1);
        ASSERT_NE(kept, nullptr) << k;
        for (int t = 0; t < kThreads; ++t)
            EXPECT_EQ(seen[t][k], kept) << "thread " << t << " key " << k;
    }
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(tilesRead[t], 3 * kKeys);
}
