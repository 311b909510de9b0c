// Terrain imports of GDAL-made DEMs: what the pyramid holds, both drivers against each other,
// edge bags, restriction, destinations and cancel.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ekarray.h"
#include "ekfeature.h"
#include "ekfeaturelist.h"
#include "ekfstream.h"
#include "ekgeopolygon3d.h"
#include "ekmongoclient.h"
#include "ekterraindata.h"
#include "ekterraintilebag.h"
#include "ekutility.h"
#include "ekzrpheader.h"
#include "imageimportfixtures.h"
#include "loopbackmongoserver.h"
#include "mongotilefixtures.h"
#include "scenecomposerfixtures.h"
#include "terrainimportfixtures.h"

using namespace EKC;
using ScTest::TerrainDems;
using ScTest::TerrainImport;
using ScTest::TerrainKey;

namespace {

// Both ends are included, so a full pyramid has five levels, 8 to 12.
const int kMinLevel = 8;
const int kMaxLevel = 12;
// Samples along one side of a tile. A tile's 33 × 33 = 1089 heights are kept row by row in one
// vector.
const int kSamples = 33;
// A cache of 0.1 MiB cuts the 600 rows into 7 strips of 87 rows.
const float kSmallCache = 0.1f;

// Keys are made as level, row, column; the importer's tile callback passes column, row, level
// instead.
typedef std::map<TerrainKey, std::vector<float>> TerrainTiles;

// What the importer's callbacks saw; cancels at the first progress call that cancelAt accepts.
struct Recorder
{
    // Set by Attach; OnProgress needs it to cancel.
    EKRasterImporter* pImporter = nullptr;
    std::vector<double> progress;
    // Emptied once it has fired, so a test can tell afterwards whether the cancel really took
    // place.
    std::function<bool(double)> cancelAt;
    // A multiset, so a bag delivered twice differs from one delivered once.
    std::multiset<TerrainKey> bags;
    // Stays false after the first bag that fails to load.
    bool bBagsLoad = true;

    // Registers this object's address for both callbacks, so the recorder must not move or go away
    // while an import runs.
    void Attach(EKRasterImporter& importer)
    {
        pImporter = &importer;
        const int64_t nUser = reinterpret_cast<int64_t>(this);
        importer.SetGetProgressInfoFunc(OnProgress, nUser);
        importer.SetWriteTileToUserFunc(OnTile, nUser);
    }
    static void OnProgress(int64_t nUser, double dFraction, const EKString&)
    {
        auto* pSelf = reinterpret_cast<Recorder*>(nUser);
        pSelf->progress.push_back(dFraction);
        // An empty function means no cancel, and calling it would throw, so it is tested first.
        if (pSelf->cancelAt && pSelf->cancelAt(dFraction))
        {
            // This only asks for the stop; the importer acts on it later, so further progress
            // calls can still arrive and are recorded without a second request.
            pSelf->pImporter->SetEscape(1);
            pSelf->cancelAt = nullptr;
        }
    }
    static void OnTile(int64_t nUser, int nCol, int nRow, int nLevel, unsigned char* pBytes, int nLength)
    {
        auto* pSelf = reinterpret_cast<Recorder*>(nUser);
        pSelf->bags.insert(TerrainKey(nLevel, nRow, nCol));
        EKTerrainTileBag bag;
        // The length is checked before the cast, because a negative one would become a huge
        // unsigned size. Once a bag has failed, later ones are not loaded at all.
        pSelf->bBagsLoad = pSelf->bBagsLoad && nLength > 0 && bag.Load(pBytes, uint32_t(nLength));
    }
};

// Checks the well-inside samples of the tiles (of one level, or all when nLevel < 0) against
// the plane; counts the samples checked.
void ExpectPlane(const TerrainTiles& tiles, const EKRect2d& bounds, int nLevel, double dTolerance, int& nChecked)
{
    // The counter is reset here, so one variable can serve several calls. Callers check it
    // afterwards, because a set with no suitable samples would otherwise pass unnoticed.
    nChecked = 0;
    for (const auto& tile : tiles)
    {
        if (nLevel >= 0 && std::get<0>(tile.first) != nLevel)
            continue;
        for (int v = 0; v < kSamples; ++v)
        {
            for (int u = 0; u < kSamples; ++u)
            {
                double dLon = 0.0;
                double dLat = 0.0;
                ScTest::SamplePosition(tile.first, v, u, dLon, dLat);
                // Samples at or beyond the rim of the DEM are left out, since the plane is not a
                // fair expectation there.
                if (!ScTest::IsWellInside(bounds, dLon, dLat))
                    continue;
                const double dExpected = ScTest::PlaneHeight(dLon, dLat);
                // Sample (v, u) is element v × 33 + u, so (2, 5) is element 71.
                const double dHeight = tile.second[size_t(v * kSamples + u)];
                if (std::fabs(dHeight - dExpected) > dTolerance)
                {
                    ADD_FAILURE() << "level " << std::get<0>(tile.first) << " sample at " << dLon << ", " << dLat
                                  << " is " << dHeight << ", plane " << dExpected;
                    // Stops at the first mismatch: a shifted tile would otherwise report thousands
                    // of samples. The count then covers only what came before it.
                    return;
                }
                ++nChecked;
            }
        }
    }
}

// The well-inside samples of two pyramids agree within the tolerance, tile by tile.
void ExpectSameTiles(const TerrainTiles& first, const TerrainTiles& second, const EKRect2d& bounds, double dTolerance)
{
    std::set<TerrainKey> firstKeys;
    std::set<TerrainKey> secondKeys;
    for (const auto& tile : first)
        firstKeys.insert(tile.first);
    for (const auto& tile : second)
        secondKeys.insert(tile.first);
    // Equal key sets are needed before the loop, because at() throws for a tile the second pyramid
    // lacks. ASSERT leaves only this helper; the calling test goes on, marked as failed.
    ASSERT_EQ(firstKeys, secondKeys);
    int nChecked = 0;
    for (const auto& tile : first)
    {
        const std::vector<float>& other = second.at(tile.first);
        for (int i = 0; i < kSamples * kSamples; ++i)
        {
            double dLon = 0.0;
            double dLat = 0.0;
            // One index covers both axes: i = 100 is row 3, column 1.
            ScTest::SamplePosition(tile.first, i / kSamples, i % kSamples, dLon, dLat);
            if (!ScTest::IsWellInside(bounds, dLon, dLat))
                continue;
            ++nChecked;
            if (std::fabs(tile.second[size_t(i)] - other[size_t(i)]) > dTolerance)
            {
                ADD_FAILURE() << "level " << std::get<0>(tile.first) << " sample " << i << ": "
                              << tile.second[size_t(i)] << " against " << other[size_t(i)];
                return;
            }
        }
    }
    // Without this, two empty pyramids would count as equal.
    EXPECT_GT(nChecked, 0);
}

// The bags a multi-threaded pyramid run of the DEM stores; empty when it fails.
std::vector<TerrainKey> StoredBags(const QString& dem, const QString& out)
{
    std::vector<TerrainKey> keys;
    TerrainImport run;
    // The tests short-circuit in the order the work needs: open, import, then read the index. Keys
    // are cleared on failure, so a partly read list is not returned.
    if (!run.Open(dem, out, kMinLevel, kMaxLevel, true) || !run.importer.ImportToZRPTerrain() ||
        !ScTest::ReadBagKeys(out, keys))
        keys.clear();
    return keys;
}

// One temporary folder per test for the pyramids, removed with the fixture.
class ScTerrainImport : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString Path(const char* name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(ScTerrainImport, FinestTilesFollowTheDem)
{
    const QString dem = TerrainDems::Plane();
    ASSERT_FALSE(dem.isEmpty());
    const QString out = Path("plane.zrp");
    TerrainImport run;
    // The last argument picks the driver: false is single-threaded, true multi-threaded.
    ASSERT_TRUE(run.Open(dem, out, kMinLevel, kMaxLevel, false));
    Recorder recorder;
    recorder.Attach(run.importer);
    ASSERT_TRUE(run.importer.ImportToZRPTerrain());
    ASSERT_FALSE(recorder.progress.empty());
    EXPECT_EQ(recorder.progress.back(), 1.0);

    EKZRPHeader header;
    // Stays open after the header is read, because the tiles below are loaded through the same
    // stream.
    EKFStream stream;
    ASSERT_TRUE(stream.Open(ScTest::Ek(out), EKStreamRead));
    ASSERT_TRUE(header.Load(stream));
    EXPECT_EQ(header.GetTileFileType(), EKTFT_ZBZ);
    EXPECT_EQ(header.GetTileSampleSize(), kSamples);
    EXPECT_EQ(header.GetTileBagRows(), 4);
    EXPECT_EQ(header.GetTileBagCols(), 4);
    EXPECT_EQ(header.GetGeoReferenceType(), EKGRT_LATLON);
    EXPECT_EQ(header.GetBeginLevel(), kMinLevel);
    EXPECT_EQ(header.GetEndLevel(), kMaxLevel);
    const EKRect2d bounds = header.GetBounds();
    const EKRect2d& dem_bounds = TerrainDems::kMainBounds;
    EXPECT_NEAR(bounds.left, dem_bounds.left, 1e-9);
    EXPECT_NEAR(bounds.right, dem_bounds.right, 1e-9);
    EXPECT_NEAR(bounds.bottom, dem_bounds.bottom, 1e-9);
    EXPECT_NEAR(bounds.top, dem_bounds.top, 1e-9);

    // Read back through the importer, which still holds the file's layout.
    TerrainTiles loaded;
    // Rows grow northwards and columns eastwards, so the south-west corner gives the first tile
    // and the north-east corner the last. Both ends are included in the loops.
    int nBeginRow = 0, nBeginCol = 0, nEndRow = 0, nEndCol = 0;
    run.importer.GetDestRC(nBeginRow, nBeginCol, bounds.left, bounds.bottom, kMaxLevel);
    run.importer.GetDestRC(nEndRow, nEndCol, bounds.right, bounds.top, kMaxLevel);
    for (int r = nBeginRow; r <= nEndRow; ++r)
    {
        for (int c = nBeginCol; c <= nEndCol; ++c)
        {
            // The importer returns a new tile for the caller to delete, or null when there is
            // none; inside the DEM's bounds null is a failure.
            const std::unique_ptr<EKTerrainData> tile(run.importer.LoadTerrainData(stream, kMaxLevel, r, c));
            ASSERT_TRUE(tile) << "tile " << r << ", " << c;
            ASSERT_EQ(tile->GetWidth(), kSamples);
            ASSERT_EQ(tile->GetHeight(), kSamples);
            std::vector<float>& heights = loaded[TerrainKey(kMaxLevel, r, c)];
            for (int i = 0; i < kSamples * kSamples; ++i)
                heights.push_back(float(tile->GetValue(i)));
        }
    }
    int nChecked = 0;
    ExpectPlane(loaded, dem_bounds, kMaxLevel, 3.0, nChecked);
    // Tiles have 1089 samples, so this asks for more than 91 full tiles' worth of checks.
    EXPECT_GT(nChecked, 100000);

    // The pyramid plug-in gives the same samples.
    TerrainTiles fetched;
    // Reads every level, while loaded holds the finest one, so the comparison runs over loaded and
    // looks each tile up here.
    ASSERT_TRUE(ScTest::ReadTerrainTiles(out, fetched));
    for (const auto& tile : loaded)
    {
        ASSERT_TRUE(fetched.count(tile.first));
        // No tolerance: both readers decode the same stored bytes, so the floats must be
        // identical.
        EXPECT_EQ(fetched.at(tile.first), tile.second);
    }
    // Coarser levels hold the same plane.
    ExpectPlane(fetched, dem_bounds, -1, 3.0, nChecked);
    EXPECT_GT(nChecked, 0);
}

TEST_F(ScTerrainImport, BothDriversAgreeOnEveryLevel)
{
    struct Case
    {
        const char* name;
        QString dem;
        double tolerance;
    };
    // A constant surface stays the same under any interpolation, so the drivers must agree
    // exactly. On the slope their samples may differ by up to 3.
    const Case cases[] = {
        {"constant 250 m", TerrainDems::Constant(), 0.0},
        {"tilted plane", TerrainDems::Plane(), 3.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.dem.isEmpty());
        TerrainTiles results[2];
        for (int multi = 0; multi < 2; ++multi)
        {
            // Both cases use the same two file names, so the second case also writes over existing
            // pyramids.
            const QString out = Path(multi ? "multi.zrp" : "single.zrp");
            TerrainImport run;
            ASSERT_TRUE(run.Open(c.dem, out, kMinLevel, kMaxLevel, multi != 0));
            // Makes the multi-threaded driver work in several strips, which brings the seams
            // between them into the comparison.
            run.importer.SetThreadCacheSize(kSmallCache);
            Recorder recorder;
            recorder.Attach(run.importer);
            ASSERT_TRUE(run.importer.ImportToZRPTerrain());
            EXPECT_EQ(run.importer.GetFailedTileCount(), 0u);
            EXPECT_EQ(recorder.progress.back(), 1.0);
            ASSERT_TRUE(ScTest::ReadTerrainTiles(out, results[multi]));
        }
        ASSERT_FALSE(results[0].empty());
        ExpectSameTiles(results[0], results[1], TerrainDems::kMainBounds, c.tolerance);
        // Every level is there.
        std::set<int> levels;
        // One pyramid is enough here, as the tile keys of both were compared just before.
        for (const auto& tile : results[1])
            levels.insert(std::get<0>(tile.first));
        EXPECT_EQ(levels, (std::set<int>{8, 9, 10, 11, 12}));
    }
}

TEST_F(ScTerrainImport, EdgeBagHoldsOnlyTheTilesInRange)
{
    const QString dem = TerrainDems::Edge();
    ASSERT_FALSE(dem.isEmpty());
    for (bool multi : {false, true})
    {
        SCOPED_TRACE(multi ? "multi-threaded" : "single-threaded");
        const QString out = Path(multi ? "edge-multi.zrp" : "edge-single.zrp");
        TerrainImport run;
        ASSERT_TRUE(run.Open(dem, out, kMinLevel, kMaxLevel, multi));
        ASSERT_TRUE(run.importer.ImportToZRPTerrain());

        EKFStream stream;
        ASSERT_TRUE(stream.Open(ScTest::Ek(out), EKStreamRead));
        unsigned char* pBytes = nullptr;
        unsigned int nLength = 0;
        // Addressed by bag, not by tile: bag (625, 844) covers tile rows 2500–2503 and columns
        // 3376–3379. The DEM ends inside it, so it holds 2 × 1 of its 16 tiles.
        ASSERT_TRUE(run.importer.LoadRawData(stream, kMaxLevel, 625, 844, pBytes, nLength));
        // The buffer comes from the importer and is the caller's to free, as an array.
        const std::unique_ptr<unsigned char[]> bytes(pBytes);
        EKTerrainTileBag bag;
        ASSERT_TRUE(bag.Load(bytes.get(), nLength));
        EXPECT_EQ(bag.GetTileRows(), 2);
        EXPECT_EQ(bag.GetTileCols(), 1);
        EXPECT_EQ(bag.GetFirstTileRow(), 0);
        EXPECT_EQ(bag.GetFirstTileCol(), 0);
        EXPECT_EQ(bag.GetDataFormat(), EKRDF_INT16);
        // Its two tiles read back, and the plane is in them.
        TerrainTiles tiles;
        for (int row : {2500, 2501})
        {
            // Addressed by tile, so the importer has to find the bag and the place inside it: 2501
            // is 625 × 4 + 1.
            const std::unique_ptr<EKTerrainData> tile(run.importer.LoadTerrainData(stream, kMaxLevel, row, 3376));
            ASSERT_TRUE(tile);
            std::vector<float>& heights = tiles[TerrainKey(kMaxLevel, row, 3376)];
            for (int i = 0; i < kSamples * kSamples; ++i)
                heights.push_back(float(tile->GetValue(i)));
        }
        int nChecked = 0;
        ExpectPlane(tiles, TerrainDems::kEdgeBounds, kMaxLevel, 3.0, nChecked);
        EXPECT_GT(nChecked, 0);
        // Tile row 2502 and column 3377 fall into the same bag but lie past its stored part, so
        // the answer must be null although the bag exists. The unique_ptr frees a tile that is
        // returned against expectation.
        EXPECT_FALSE(std::unique_ptr<EKTerrainData>(run.importer.LoadTerrainData(stream, kMaxLevel, 2502, 3376)));
        EXPECT_FALSE(std::unique_ptr<EKTerrainData>(run.importer.LoadTerrainData(stream, kMaxLevel, 2500, 3377)));
    }
}

TEST_F(ScTerrainImport, RestrictionLeavesOutTheBagItMisses)
{
    const QString dem = TerrainDems::Edge();
    ASSERT_FALSE(dem.isEmpty());
    // A triangle whose long side (lon + lat = 156.3) passes south-west of the north-east bag
    // (842..844 × 623..625 at level 12) and north-east of every other.
    EKFeatureList region;
    // Level 12 bags are 0.3515625° wide. The south-west corner of bag (625, 844) is at 116.719,
    // 39.727, a sum of 156.445 and so beyond 156.3. Its neighbours to the south and west start at
    // 156.094, inside the triangle, and the remaining ones lower still.
    const EKPoint3d ring[] = {EKPoint3d(116.0, 39.0, 0), EKPoint3d(117.3, 39.0, 0), EKPoint3d(116.0, 40.3, 0)};
    auto* polygon = new EKGeoPolygon3D;
    polygon->Make(ring, 3);
    auto* feature = new EKFeature;
    feature->SetGeometryDirectly(polygon);
    region.Add(feature);

    for (bool multi : {false, true})
    {
        SCOPED_TRACE(multi ? "multi-threaded" : "single-threaded");
        const QString out = Path(multi ? "restricted-multi.zrp" : "restricted-single.zrp");
        TerrainImport run;
        ASSERT_TRUE(run.Open(dem, out, kMinLevel, kMaxLevel, multi));
        run.importer.SetRestricMode(1);
        // Larger than the triangle on every side, so it is the triangle that decides which bags
        // are left out.
        run.importer.SetRestricBounds(EKRect2d(115, 41, 118, 38));
        run.importer.SetRestricFeatureList(&region);
        Recorder recorder;
        recorder.Attach(run.importer);
        ASSERT_TRUE(run.importer.ImportToZRPTerrain());
        ASSERT_FALSE(recorder.progress.empty());
        EXPECT_EQ(recorder.progress.back(), 1.0);

        std::vector<TerrainKey> keys;
        ASSERT_TRUE(ScTest::ReadBagKeys(out, keys));
        std::set<TerrainKey> finest;
        // Just the finest level is compared; coarser bags cover more ground, and the triangle
        // reaches into them differently.
        for (const TerrainKey& key : keys)
            if (std::get<0>(key) == kMaxLevel)
                finest.insert(key);
        std::set<TerrainKey> expected;
        for (int r = 623; r <= 625; ++r)
            for (int c = 842; c <= 844; ++c)
                if (r != 625 || c != 844)
                    expected.insert(TerrainKey(kMaxLevel, r, c));
        EXPECT_EQ(finest, expected);
    }
}

TEST_F(ScTerrainImport, CallbackGetsEveryBagOfEveryLevel)
{
    const QString dem = TerrainDems::Plane();
    ASSERT_FALSE(dem.isEmpty());
    // An ordinary run into a file tells which bags the callback has to deliver.
    const std::vector<TerrainKey> stored = StoredBags(dem, Path("reference.zrp"));
    ASSERT_FALSE(stored.empty());

    for (bool multi : {true, false})
    {
        SCOPED_TRACE(multi ? "multi-threaded" : "single-threaded");
        const QString out = Path(multi ? "callback-multi.zrp" : "callback-single.zrp");
        TerrainImport run;
        ASSERT_TRUE(run.Open(dem, out, kMinLevel, kMaxLevel, multi));
        run.importer.SetStorageType(EKERI_CALLBACK);
        run.importer.SetThreadCacheSize(kSmallCache);
        Recorder recorder;
        recorder.Attach(run.importer);
        ASSERT_TRUE(run.importer.ImportToZRPTerrain());

        std::vector<TerrainKey> inFile;
        ASSERT_TRUE(ScTest::ReadBagKeys(out, inFile));
        const std::vector<unsigned char> bytes = ScTest::ReadBytes(out);
        // The index size is a 64-bit number at byte 180, so the header ends at 188 and the index
        // follows it.
        const uint64_t nIndexSize = ScTest::GetU64(bytes, 180);
        // The index has 12 bytes for each bag the bounds can hold over the five levels, in bags of
        // 4 × 4 tiles, whether or not the bag is stored in the file.
        EXPECT_EQ(nIndexSize, 12 * EKUtility::CalcKVLatLonGridTotalTiles(TerrainDems::kMainBounds, kMinLevel,
                                                                         kMaxLevel, 4, 4));
        if (multi)
        {
            // Every bag once through the callback, and a file of header and zero index.
            EXPECT_EQ(recorder.bags, std::multiset<TerrainKey>(stored.begin(), stored.end()));
            EXPECT_TRUE(recorder.bBagsLoad);
            EXPECT_TRUE(inFile.empty());
            ASSERT_EQ(bytes.size(), size_t(188 + nIndexSize));
            // With the bags sent away, the index entries stay zero, and ReadBagKeys finds none.
            EXPECT_TRUE(std::all_of(bytes.begin() + 188, bytes.end(), [](unsigned char b) { return b == 0; }));
        }
        else
        {
            // The single-threaded driver writes every bag into the file.
            EXPECT_TRUE(recorder.bags.empty());
            // Lists are compared as they were read, so the order has to match too.
            EXPECT_EQ(inFile, stored);
        }
    }
}

TEST_F(ScTerrainImport, MongoGetsOneDocumentPerBag)
{
    const QString dem = TerrainDems::Plane();
    ASSERT_FALSE(dem.isEmpty());
    const std::vector<TerrainKey> stored = StoredBags(dem, Path("reference.zrp"));

    TestSupport::LoopbackMongoServer server;
    ASSERT_TRUE(server.IsListening());
    {
        // Declared first, so the importer is gone before its connection closes.
        EKMongoClient client;
        std::string strReason;
        ASSERT_TRUE(client.Open(EKMongoClient::MakeUri("127.0.0.1", server.Port(), "", "", "terrain"), strReason));
        TerrainImport run;
        ASSERT_TRUE(run.Open(dem, Path("mongo.zrp"), kMinLevel, kMaxLevel, true));
        run.importer.SetStorageType(EKERI_MONGODB);
        // Database "terrain" and collection "bags" together give the name "terrain.bags" that is
        // read back below.
        run.importer.SetDatabaseInfo("127.0.0.1", server.Port(), "", "", "terrain", "bags");
        // The importer borrows the open connection; the client keeps it and closes it at the end
        // of the block.
        run.importer.SetDataBaseCnn(client.Get());
        EXPECT_TRUE(run.importer.ImportToZRPTerrain());
        EXPECT_EQ(run.importer.GetFailedTileCount(), 0u);
    }

    std::multiset<TerrainKey> documents;
    // Runs after the block has ended, so the importer and its connection are gone and the server
    // holds what was really written.
    ScTest::ForEachStoredTile(server, "terrain.bags", [&](const TerrainKey& key, const uint8_t* pData, uint32_t nLength) {
        documents.insert(key);
        EKTerrainTileBag bag;
        EXPECT_TRUE(pData && bag.Load(pData, nLength));
    });
    // StoredBags returns an empty list on failure, which would match a server that received
    // nothing.
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(documents, std::multiset<TerrainKey>(stored.begin(), stored.end()));
}

TEST_F(ScTerrainImport, CancelKeepsTheOldFileAndLeavesNothingElse)
{
    const QString dem = TerrainDems::Plane();
    ASSERT_FALSE(dem.isEmpty());
    const EKRect2d& bounds = TerrainDems::kMainBounds;
    // Share of the finest level in the total number of bags. The finest level is written first, so
    // a progress value above this share means a coarser level is being built from it.
    const double dFinestShare =
        double(EKUtility::CalcKVLatLonGridTotalTiles(bounds, kMaxLevel, kMaxLevel, 4, 4)) /
        double(EKUtility::CalcKVLatLonGridTotalTiles(bounds, kMinLevel, kMaxLevel, 4, 4));
    struct Case
    {
        const char* name;
        bool multi;
        bool oldFile;
        std::function<bool(double)> cancelAt;
    };
    // The first three cases cancel at the first report. The last waits until the strips are done:
    // the 1e-9 passes over the report that lands on the share itself, and the upper limit passes
    // over the final 1.
    const Case cases[] = {
        {"single-threaded, before a finest bag", false, true, [](double) { return true; }},
        {"during the strips", true, false, [](double) { return true; }},
        {"during the strips, over an old file", true, true, [](double) { return true; }},
        {"during a level pass", true, true,
         [dFinestShare](double f) { return f > dFinestShare + 1e-9 && f < 1.0; }},
    };
    const QByteArray old("an older terrain pyramid the user keeps");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const QString out = Path("dem.zrp");
        // Clears what the previous case left, so the folder listing at the end speaks for this
        // case alone.
        QFile::remove(out);
        if (c.oldFile)
        {
            // The inner block closes the file, which flushes the text to disk before the import
            // starts.
            QFile file(out);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(old);
        }
        TerrainImport run;
        ASSERT_TRUE(run.Open(dem, out, kMinLevel, kMaxLevel, c.multi));
        run.importer.SetThreadCacheSize(kSmallCache);
        Recorder recorder;
        recorder.Attach(run.importer);
        recorder.cancelAt = c.cancelAt;
        EXPECT_FALSE(run.importer.ImportToZRPTerrain());
        // The recorder empties the function when it fires; if it is still set, the run failed for
        // another reason or its progress never reached the wanted point.
        EXPECT_FALSE(recorder.cancelAt) << "the run was not cancelled where it should be";
        EXPECT_TRUE(recorder.progress.empty() || recorder.progress.back() < 1.0);
        if (c.oldFile)
        {
            // A name besides dem.zrp would be a leftover of the cancelled run. The importer still
            // exists at this point, so the tidying up has to be done when the import returns, not
            // when the object is destroyed.
            EXPECT_EQ(ScTest::Entries(m_dir.path()), QStringList{"dem.zrp"});
            QFile file(out);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), old);
        }
        else
        {
            EXPECT_TRUE(ScTest::Entries(m_dir.path()).isEmpty()) << ScTest::Entries(m_dir.path()).join(", ").toStdString();
        }
    }
}

TEST_F(ScTerrainImport, StripTallerThanTheRasterIsOneRead)
{
    const QString dem = TerrainDems::Plane();
    ASSERT_FALSE(dem.isEmpty());
    const QString out = Path("onestrip.zrp");
    TerrainImport run;
    ASSERT_TRUE(run.Open(dem, out, kMinLevel, kMaxLevel, true));
    // At 0.1 the strips are 87 rows high; ten thousand times that is far beyond the 600 rows of
    // the DEM, so the strip height has to be limited to the raster.
    run.importer.SetThreadCacheSize(1000.0f);
    ASSERT_TRUE(run.importer.ImportToZRPTerrain());
    TerrainTiles tiles;
    ASSERT_TRUE(ScTest::ReadTerrainTiles(out, tiles));
    int nChecked = 0;
    // A level of −1 checks the whole pyramid, so the coarser levels built from the single strip
    // are covered too.
    ExpectPlane(tiles, TerrainDems::kMainBounds, -1, 3.0, nChecked);
    EXPECT_GT(nChecked, 100000);
}
