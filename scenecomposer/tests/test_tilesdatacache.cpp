// Record cache: most recently used first, bounded, evicting and destroying the oldest record.
#include <gtest/gtest.h>

#include "ektilesdata.h"
#include "ektilesdatacache.h"

using namespace EKC;

namespace {

int g_destroyed = 0;

// A record that counts its destruction.
class CountedTile : public EKTileSData
{
public:
    CountedTile(int level, int row, int col)
    {
        m_nRequestLevel = level;
        m_nRequestRow = row;
        m_nRequestCol = col;
    }
    ~CountedTile() override { ++g_destroyed; }
};

EKTileSDataCacheEntry* Entry(int key)
{
    return new EKTileSDataCacheEntry(new CountedTile(key, key, key));
}

class TileSDataCache : public ::testing::Test
{
protected:
    void SetUp() override { g_destroyed = 0; }
};

TEST_F(TileSDataCache, EmptyCacheMissesAndNullEntryIsIgnored)
{
    EKTileSDataCache cache;
    EXPECT_EQ(nullptr, cache.AccessTile(0, 0, 0));
    EXPECT_EQ(nullptr, cache.AccessTileData(0, 0, 0));
    cache.AddToCache(nullptr);
    cache.AddToCache(new EKTileSDataCacheEntry());
    EXPECT_EQ(nullptr, cache.AccessTile(0, 0, 0)) << "an entry without a record never matches";
    EXPECT_EQ(1, cache.GetCount());
}

TEST_F(TileSDataCache, EvictsLeastRecentlyUsedAndDestroysItsTile)
{
    EKTileSDataCache cache;
    cache.SetMaxCacheSize(2);
    EKTileSDataCacheEntry* e1 = Entry(1);
    EKTileSDataCacheEntry* e2 = Entry(2);
    EKTileSDataCacheEntry* e3 = Entry(3);
    cache.AddToCache(e1);
    cache.AddToCache(e2);
    EXPECT_EQ(0, g_destroyed);
    cache.AddToCache(e3);
    EXPECT_EQ(1, g_destroyed);
    EXPECT_EQ(2, cache.GetCount());
    EXPECT_EQ(nullptr, cache.AccessTile(1, 1, 1));

    // e2 comes to the front; the next addition then pushes e3 out.
    EXPECT_EQ(e2, cache.AccessTile(2, 2, 2));
    cache.AddToCache(Entry(4));
    EXPECT_EQ(2, g_destroyed);
    EXPECT_EQ(nullptr, cache.AccessTile(3, 3, 3));
    EXPECT_EQ(e2, cache.AccessTile(2, 2, 2));
    EXPECT_NE(nullptr, cache.AccessTileData(4, 4, 4));

    cache.Release();
    EXPECT_EQ(4, g_destroyed);
    EXPECT_EQ(0, cache.GetCount());
}

TEST_F(TileSDataCache, HitOnFrontKeepsOrderAndStampsAccess)
{
    EKTileSDataCache cache;
    cache.SetMaxCacheSize(2);
    EKTileSDataCacheEntry* e1 = Entry(1);
    EKTileSDataCacheEntry* e2 = Entry(2);
    cache.AddToCache(e1);
    cache.AddToCache(e2);
    const double before = e2->GetLastAccess();
    EXPECT_EQ(e2, cache.AccessTile(2, 2, 2));
    EXPECT_GT(e2->GetLastAccess(), before);
    EXPECT_GT(e2->CompareAccessTime(e1), 0.0);
    // e1 still at the back: adding evicts it.
    cache.AddToCache(Entry(3));
    EXPECT_EQ(nullptr, cache.AccessTile(1, 1, 1));
    EXPECT_EQ(e2, cache.AccessTile(2, 2, 2));
}

TEST_F(TileSDataCache, LaterEntryWithTheSameKeyWins)
{
    EKTileSDataCache cache;
    cache.AddToCache(Entry(7));
    EKTileSDataCacheEntry* later = Entry(7);
    cache.AddToCache(later);
    EXPECT_EQ(later, cache.AccessTile(7, 7, 7));
}

TEST_F(TileSDataCache, MaximumBelowOneKeepsTheOldOne)
{
    EKTileSDataCache cache;
    cache.SetMaxCacheSize(3);
    cache.SetMaxCacheSize(0);
    cache.SetMaxCacheSize(-5);
    EXPECT_EQ(3, cache.GetMaxCacheSize());
}

TEST_F(TileSDataCache, LoweredMaximumEvictsOneEntryPerAddition)
{
    EKTileSDataCache cache;
    for (int key = 1; key <= 4; ++key)
        cache.AddToCache(Entry(key));
    cache.SetMaxCacheSize(2);
    cache.AddToCache(Entry(5));
    EXPECT_EQ(1, g_destroyed);
    EXPECT_EQ(4, cache.GetCount());
}

TEST_F(TileSDataCache, CompareAccessTimeWithoutTilesIsMinusOne)
{
    EKTileSDataCacheEntry empty;
    EKTileSDataCacheEntry full(new CountedTile(0, 0, 0));
    EXPECT_EQ(-1.0, full.CompareAccessTime(nullptr));
    EXPECT_EQ(-1.0, full.CompareAccessTime(&empty));
    EXPECT_EQ(-1.0, empty.CompareAccessTime(&full));
}

TEST_F(TileSDataCache, CompareTileFromTheLastCharacter)
{
    struct Case
    {
        const char* tile;
        const char* given;
        int expected;
    };
    const Case cases[] = {
        {"abc", "ab", -1},        // another length
        {"abc", "abc", 0},        // the same name
        {"ab", "ba", 1},          // 'b' - 'a' at the last character
        {"xa", "ya", -1},         // 'x' - 'y'
        {"a\xE4", "aa", -125},    // signed 8-bit: -28 - 97
        {"", "", 0},
    };
    for (const Case& c : cases)
    {
        auto* pTile = new CountedTile(0, 0, 0);
        pTile->SetTileName(c.tile);
        EKTileSDataCacheEntry entry(pTile);
        EXPECT_EQ(c.expected, entry.CompareTile(c.given)) << c.tile << " vs " << c.given;
    }
    EXPECT_EQ(-1, EKTileSDataCacheEntry().CompareTile("")) << "no record";
}

} // namespace
