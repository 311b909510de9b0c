// The import tile cache: tiles made once on demand, flushed into the level's tile file when the
// strips have passed them, encoded by how complete they are; and its entry list.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <atomic>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "destinationfixtures.h"
#include "ekfstream.h"
#include "ekmath.h"
#include "ekrasterimporter.h"
#include "ekrirastertile.h"
#include "ekrirastertilecache.h"
#include "fakerastersource.h"
#include "levelrangetilereader.h"
#include "scenecomposerfixtures.h"

using namespace EKC;
using ScTest::Blob;

namespace {

const unsigned char kOpaque[4] = {10, 20, 30, 255};
const unsigned char kHalf[4] = {10, 20, 30, 128};

// Level 8 over the source: tiles rows 0–1 and columns 0–2 of the cache's range (8 × 8 pixels).
class RasterImportTileCache : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_importer.SetImportType(0);
        m_importer.SetRasterSource(&m_source);
        m_importer.SetGeoReferenceType(EKGRT_LATLON);
        m_cache().SetTileSampleSize(8);
        m_cache().SetTileRange(100, 101, 200, 202);
        m_file = ScTest::LevelRange(8, 100, 101, 200, 202, ScTest::Ek(m_dir.filePath("8.tmp")));
        ASSERT_TRUE(ScTest::WriteLevelRangeFile(m_file, [](int, int) { return Blob(); }));
        ASSERT_TRUE(m_stream.Open(m_file.strPath, EKStreamReadWrite));
    }

    EKRIRasterTileCache& m_cache() { return m_importer.GetTileCache(); }

    EKRIImageTile* Tile(int row, int col, int endScanLine)
    {
        auto* pTile = dynamic_cast<EKRIImageTile*>(m_cache().FetchTile(8, row, col));
        EXPECT_NE(nullptr, pTile);
        if (pTile)
            pTile->SetEndScanLine(endScanLine);
        return pTile;
    }

    static void Fill(EKRIImageTile* pTile, const unsigned char* bgra, bool skipColumn0 = false)
    {
        for (int r = 0; r < 8; ++r)
            for (int c = skipColumn0 ? 1 : 0; c < 8; ++c)
                pTile->SetPixel(r, c, bgra);
    }

    // The decoded tile written for (row, col), or null when its entry is empty.
    std::unique_ptr<EKImageData> Written(int row, int col)
    {
        m_stream.Close();
        const Blob blob = ScTest::LevelRangeTileReader(m_file).Blob(row, col);
        EXPECT_TRUE(m_stream.Open(m_file.strPath, EKStreamReadWrite));
        if (blob.empty())
            return nullptr;
        return std::unique_ptr<EKImageData>(EKImgUtility::LoadImageData(blob.data(), unsigned(blob.size()), ".zmq"));
    }

    QTemporaryDir m_dir;
    ScTest::FakeRasterSource m_source{64, 64, 3, EKRect2d(100, 30, 110, 20)};
    EKRasterImporter m_importer;
    EKSLevelRangeTileFile m_file;
    EKFStream m_stream;
};

// Counts the tiles deleted, to see the entry list drop them.
struct CountedTile : EKRIRasterTile
{
    CountedTile(int col, std::set<int>& deleted) : EKRIRasterTile(3, 0, col), m_deleted(deleted) {}
    ~CountedTile() override { m_deleted.insert(GetCol()); }
    std::set<int>& m_deleted;
};

} // namespace

TEST_F(RasterImportTileCache, TilesAreMadeOnceWithBoundsAndHighestSourceRow)
{
    EKRIRasterTile* pTile = m_cache().FetchTile(8, 100, 201);
    ASSERT_NE(nullptr, pTile);
    EXPECT_EQ(pTile, m_importer.FetchTileFromCache(8, 100, 201));
    const EKRect2d bounds = EKMath::CalcTileBounds(8, 100, 201);
    EXPECT_DOUBLE_EQ(bounds.left, pTile->GetTileBounds().left);
    EXPECT_DOUBLE_EQ(bounds.top, pTile->GetTileBounds().top);
    EKRect2d sourceRect;
    m_source.LatLonToProBounds(bounds, sourceRect);
    EXPECT_EQ(m_source.ComputePixelBounds(sourceRect).top, pTile->GetEndScanLine());
    ASSERT_NE(nullptr, dynamic_cast<EKRIImageTile*>(pTile)->GetImage());
    EXPECT_EQ(8, dynamic_cast<EKRIImageTile*>(pTile)->GetImage()->GetWidth());

    // Outside the range the key would alias another tile.
    EXPECT_EQ(nullptr, m_cache().FetchTile(8, 102, 200));
    EXPECT_EQ(nullptr, m_cache().FetchTile(8, 100, 203));
    EXPECT_EQ(1u, m_cache().GetTileCount());
    // Another tile type makes no tiles but still finds those made.
    m_cache().SetTileType(1);
    EXPECT_EQ(nullptr, m_cache().FetchTile(8, 101, 200));
    EXPECT_EQ(pTile, m_cache().FetchTile(8, 100, 201));
}

TEST_F(RasterImportTileCache, EightThreadsGetOneTile)
{
    std::vector<EKRIRasterTile*> got(8, nullptr);
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] {
            while (!go)
                std::this_thread::yield();
            got[size_t(i)] = m_importer.FetchTileFromCache(8, 101, 202);
        });
    go = true;
    for (std::thread& t : threads)
        t.join();
    ASSERT_NE(nullptr, got[0]);
    for (EKRIRasterTile* p : got)
        EXPECT_EQ(got[0], p);
    EXPECT_EQ(1u, m_cache().GetTileCount());
}

TEST_F(RasterImportTileCache, FinishedTilesAreFlushed)
{
    struct Case
    {
        const char* name;
        int endScanLine;
        int nextRow;
        bool flushed;
    };
    const Case cases[] = {
        {"highest row equal to the next row", 40, 40, false},
        {"highest row below the next row", 39, 40, true},
        {"end of the import", 1000, -1, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Fill(Tile(100, 200, c.endScanLine), kOpaque);
        m_cache().SaveDataToFile(m_stream, m_file, c.nextRow);
        EXPECT_EQ(c.flushed ? 0u : 1u, m_cache().GetTileCount());
        EXPECT_EQ(c.flushed, Written(100, 200) != nullptr);
        m_cache().Release();
    }
}

TEST_F(RasterImportTileCache, EncodingFollowsCompleteness)
{
    Fill(Tile(100, 200, 0), kOpaque);            // complete and opaque
    Fill(Tile(100, 201, 0), kOpaque, true);      // column 0 empty
    Fill(Tile(100, 202, 0), kHalf);              // transparent
    Tile(101, 200, 0);                           // no pixel
    m_cache().SaveDataToFile(m_stream, m_file, -1);
    EXPECT_EQ(0u, m_cache().GetTileCount());

    const std::unique_ptr<EKImageData> complete = Written(100, 200);
    ASSERT_TRUE(complete);
    EXPECT_EQ(3, complete->GetPixelSize());

    // The empty first column took its neighbour's colour, yet the tile keeps four bytes.
    const std::unique_ptr<EKImageData> holes = Written(100, 201);
    ASSERT_TRUE(holes);
    EXPECT_EQ(4, holes->GetPixelSize());
    for (int r = 0; r < 8; ++r)
        EXPECT_EQ(255, holes->GetData()[size_t(r) * holes->GetWidthBytes() + 3]) << r;

    const std::unique_ptr<EKImageData> transparent = Written(100, 202);
    ASSERT_TRUE(transparent);
    EXPECT_EQ(4, transparent->GetPixelSize());

    EXPECT_FALSE(Written(101, 200));
}

TEST_F(RasterImportTileCache, TilesOutsideTheRestrictionAreDropped)
{
    m_importer.SetRestricMode(1);
    m_importer.SetRestricBounds(EKRect2d(-50, 10, -40, 0));
    Fill(Tile(100, 200, 0), kOpaque);
    m_cache().SaveDataToFile(m_stream, m_file, -1);
    EXPECT_FALSE(Written(100, 200));
}

TEST_F(RasterImportTileCache, EntryListKeepsItsCapacity)
{
    std::set<int> deleted;
    EKRIRasterTileCache cache;
    for (int col = 1; col <= 10; ++col)
        cache.AddToCache(new CountedTile(col, deleted));
    for (int col = 1; col <= 10; ++col)
        EXPECT_NE(nullptr, cache.GetRasterTile(3, 0, col)) << col;
    EXPECT_TRUE(deleted.empty());

    // Each look-up moved its entry to the head, so tile 1 is last; touching it again moves it to
    // the head, and the eleventh add drops tile 2 from the tail instead.
    EXPECT_NE(nullptr, cache.GetRasterTile(3, 0, 1));
    cache.AddToCache(new CountedTile(11, deleted));
    EXPECT_EQ(std::set<int>{2}, deleted);
    EXPECT_EQ(nullptr, cache.GetRasterTile(3, 0, 2));
    EXPECT_NE(nullptr, cache.GetRasterTile(3, 0, 11));
    EXPECT_NE(nullptr, cache.GetRasterTile(3, 0, 1));

    // An entry without a tile compares as older than anything.
    EKRIRasterTileCacheEntry empty;
    EKRIRasterTileCacheEntry full(new CountedTile(20, deleted));
    EXPECT_EQ(-1.0, empty.CompareAccessTime(&full));
    EXPECT_EQ(-1.0, full.CompareAccessTime(nullptr));
    EXPECT_EQ(0.0, full.CompareAccessTime(&full));
}
