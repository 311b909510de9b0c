// Terrain cache to pyramid: index layout, missing bags, polygon restriction and masking, the
// description's bag shape, large index fill, and reading the packed file back.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <memory>
#include <vector>

#include "ekfeature.h"
#include "ekfeaturefolder.h"
#include "ekfeaturelist.h"
#include "ekfstream.h"
#include "ekgeopolygon3d.h"
#include "ekgeopolyline3d.h"
#include "ekpyramidplugin.h"
#include "ekrasterdataset.h"
#include "ekterraincachetopyramid.h"
#include "ekterraindata.h"
#include "ekterraintilebag.h"
#include "ekutility.h"
#include "terraincachefixtures.h"
#include "zrpwriter.h"

using namespace EKC;

namespace {

// Heights that tell tiles and samples apart, all above 1.
double Varied(int level, int row, int col, int sr, int sc)
{
    // For example level 2, row 2, column 2, sample row 8, sample column 30: 10 + 200 + 20 + 2 + 2
    // + 15 = 249. Being above 1, no height can be mistaken for the 0 of a masked sample.
    return 10.0 + level * 100 + (row % 7) * 10 + (col % 5) + sr * 0.25 + sc * 0.5;
}

// Cache and output live in separate folders, so a listing of the output folder shows just what the
// packer left there. Tests write a description and bags, run a packer from Packer(), and take the
// resulting file apart by byte position.
class TerrainCacheToPyramid : public ::testing::Test
{
protected:
    // A ".gtt" over the bounds and levels with the bag shape; answers its path.
    QString WriteGtt(const EKRect2d& bounds, int begin, int end, int bagRows = 1, int bagCols = 1)
    {
        EKSLevelBounds lb;
        lb.bounds = bounds;
        lb.beginLevel = begin;
        lb.endLevel = end;
        const QString path = m_cache.path() + "/dem.gtt";
        // Tiles are 33 samples a side, which the header test finds again in the pyramid.
        EXPECT_TRUE(EKUtility::SaveGTT(ScTest::Ek(path), lb, 33, bagRows, bagCols, 0, "dem", "./", ""));
        return path;
    }
    // ASSERT in this helper leaves only the helper; the calling test goes on and fails at a later
    // check.
    void WriteBag(int level, int row, int col, const PyramidTest::HeightFunc& height = Varied, int bagRows = 1,
                  int bagCols = 1)
    {
        // The cache keeps a bag at level/row/column.gttz, with bag numbers and not tile numbers.
        const QString folder = QString("%1/%2/%3").arg(m_cache.path()).arg(level).arg(row);
        ASSERT_TRUE(QDir().mkpath(folder));
        // The factor 10 is the height scale, so GetValue on a loaded bag answers ten times the
        // height.
        const PyramidTest::Bytes bytes = PyramidTest::TerrainBag(level, row, col, bagRows, bagCols, 10.0f, height);
        ASSERT_TRUE(PyramidTest::WriteBytes((folder + QString("/%1.gttz").arg(col)).toStdString(), bytes));
    }
    std::vector<unsigned char> Bag(int level, int row, int col) const
    {
        return ScTest::ReadBytes(QString("%1/%2/%3/%4.gttz").arg(m_cache.path()).arg(level).arg(row).arg(col));
    }
    // The packer comes with description and save path set; restrictions can still be added before
    // Convert.
    std::unique_ptr<EKTerrainCacheToPyramid> Packer(const QString& gtt)
    {
        std::unique_ptr<EKTerrainCacheToPyramid> packer(new EKTerrainCacheToPyramid);
        EXPECT_TRUE(packer->LoadGTT(ScTest::Ek(gtt)));
        packer->SetSavePath(ScTest::Ek(Out()));
        return packer;
    }
    QString Out() const { return m_out.path() + "/dem.zrp"; }
    // The blob an entry points at; empty for a zero entry.
    static std::vector<unsigned char> Blob(const std::vector<unsigned char>& file, size_t entry)
    {
        // An entry is 12 bytes: an 8-byte offset from the start of the file, then a 4-byte length.
        const uint64_t offset = ScTest::GetU64(file, entry);
        const uint32_t length = ScTest::GetU32(file, entry + 8);
        if (length == 0)
            return {};
        return std::vector<unsigned char>(file.begin() + offset, file.begin() + offset + length);
    }
    // A polygon feature over a rectangle (lon/lat degrees).
    static EKFeature* Polygon(double west, double south, double east, double north)
    {
        auto* polygon = new EKGeoPolygon3D;
        // Five points for four corners: the ring is closed by repeating the first.
        const EKPoint3d ring[5] = {{west, south, 0}, {east, south, 0}, {east, north, 0}, {west, north, 0},
                                   {west, south, 0}};
        polygon->Make(ring, 5);
        auto* feature = new EKFeature;
        feature->SetGeometryDirectly(polygon);
        return feature;
    }

    // The pyramid of the description packed with the restriction on to these polygons (west,
    // south, east, north each); empty when the packer fails.
    std::vector<unsigned char> PackRestricted(const QString& gtt, const std::vector<std::vector<double>>& rects)
    {
        std::unique_ptr<EKTerrainCacheToPyramid> packer = Packer(gtt);
        EKFeatureList polygons;
        for (const std::vector<double>& r : rects)
            polygons.Add(Polygon(r[0], r[1], r[2], r[3]));
        packer->SetRestrictedRegions(&polygons);
        packer->SetUseRestrictedRegion(true);
        // A packed file is never empty, as it has a header, so callers can take an empty result as
        // failure.
        return packer->Convert() ? ScTest::ReadBytes(Out()) : std::vector<unsigned char>();
    }
    // The bag an entry points at; false for an empty entry or one that does not load.
    static bool LoadBag(const std::vector<unsigned char>& file, size_t entry, EKTerrainTileBag& bag)
    {
        // The blob is a copy that lives until the bag has been loaded from it.
        const std::vector<unsigned char> blob = Blob(file, entry);
        return !blob.empty() && bag.Load(blob.data(), uint32_t(blob.size()));
    }

    QTemporaryDir m_cache;
    QTemporaryDir m_out;
};

TEST_F(TerrainCacheToPyramid, OneBagPerLevelGivesTheIndexLayout)
{
    // W0 E10 S0 N10 with 4 × 4 bags: bag (4, 4) at level 0, (2, 2) at 1, (1, 1)... one each.
    const QString gtt = WriteGtt(EKRect2d(0, 10, 10, 0), 0, 2, 4, 4);
    std::unique_ptr<EKTerrainCacheToPyramid> packer = Packer(gtt);
    int rows[3], cols[3];
    for (int level = 0; level <= 2; ++level)
    {
        // Asks the packer itself which bag holds 5° E 5° N, so the files lie where Convert will
        // look for them.
        packer->GetRC(rows[level], cols[level], 5.0, 5.0, level);
        if (level != 1)
            WriteBag(level, rows[level], cols[level], Varied, 4, 4);
    }
    // One entry per level, counting the level whose bag was not written.
    EXPECT_EQ(3u, packer->CaclTotalTiles());
    ASSERT_TRUE(packer->Convert());
    const std::vector<unsigned char> file = ScTest::ReadBytes(Out());
    ASSERT_GE(file.size(), 224u);
    // Three entries of 12 bytes make 36. The index length sits at 180 and the entries start at
    // 188, 200 and 212, so the first blob begins at 188 + 36 = 224.
    EXPECT_EQ(36u, ScTest::GetU64(file, 180));
    EXPECT_EQ(224u, ScTest::GetU64(file, 188));
    EXPECT_EQ(Bag(0, rows[0], cols[0]), Blob(file, 188));
    // The missing level-1 bag leaves its entry zero.
    EXPECT_EQ(0u, ScTest::GetU64(file, 200));
    EXPECT_EQ(0u, ScTest::GetU32(file, 208));
    EXPECT_EQ(Bag(2, rows[2], cols[2]), Blob(file, 212));
    // Header, index and two blobs account for every byte: the missing bag takes up its entry and
    // nothing more.
    EXPECT_EQ(224u + Bag(0, rows[0], cols[0]).size() + Bag(2, rows[2], cols[2]).size(), file.size());
    EXPECT_EQ(QStringList({"dem.zrp"}), ScTest::Entries(m_out.path()));
}

TEST_F(TerrainCacheToPyramid, RestrictionMasksSamplesOutsideThePolygons)
{
    // Level 2 tiles are 90°: bag (2, 2) covers 0…90 both ways, bag (2, 3) longitudes 90…180.
    const QString gtt = WriteGtt(EKRect2d(0, 80, 170, 0), 2, 2);
    WriteBag(2, 2, 2);
    // Heights only in the east half of bag (2, 3): inside the polygon it holds nothing.
    WriteBag(2, 2, 3, [](int, int, int, int, int sc) { return sc > 20 ? 50.0 : 0.0; });
    // Together the polygons reach 100° E, so bag (2, 3) is met only up to 10° past its west edge:
    // 10 / 2.8125 = 3.6, columns 0 to 3. Its heights begin at column 21.
    const std::vector<unsigned char> file = PackRestricted(gtt, {{0, 0, 45, 90}, {45, 0, 100, 40}});
    ASSERT_FALSE(file.empty());
    // Two entries, for columns (0 + 180) / 90 = 2 and (100 + 180) / 90 = 3. Bag (2, 2) is at 188
    // and bag (2, 3) at 200.
    ASSERT_EQ(24u, ScTest::GetU64(file, 180));
    EKTerrainTileBag bag;
    ASSERT_TRUE(LoadBag(file, 188, bag));
    // Samples are 2.8125° apart. West of 45° kept (up to the bounds' 80° north); east of it
    // only south of 40°.
    EXPECT_NEAR(Varied(2, 2, 2, 20, 8) * 10, bag.GetValue(0, 0, 20, 8), 1.0);
    // Sample row 8 is 22.5° N and column 30 is 84.375° E, inside the second polygon.
    EXPECT_NEAR(Varied(2, 2, 2, 8, 30) * 10, bag.GetValue(0, 0, 8, 30), 1.0);
    // Row 30 is 84.375° N: inside the first polygon, which goes up to 90°, but beyond the 80° of
    // the bounds.
    EXPECT_EQ(0.0, bag.GetValue(0, 0, 30, 8));
    // 56.25° N, 84.375° E lies north of the second polygon and east of the first, though inside
    // the box around both.
    EXPECT_EQ(0.0, bag.GetValue(0, 0, 20, 30));
    // Column 17 is 47.8125° E, the first column past the 45° edge.
    EXPECT_EQ(0.0, bag.GetValue(0, 0, 20, 17));
    // Bag (2, 3) meets the polygons only in its west columns, where it holds 0: not stored.
    EXPECT_EQ(0u, ScTest::GetU32(file, 200 + 8));
}

TEST_F(TerrainCacheToPyramid, BagTouchingTheRestrictedRangeIsRead)
{
    const QString gtt = WriteGtt(EKRect2d(0, 80, 170, 0), 2, 2);
    WriteBag(2, 2, 2);
    WriteBag(2, 2, 3);
    const std::vector<unsigned char> file = PackRestricted(gtt, {{0, 0, 90, 80}});
    ASSERT_FALSE(file.empty());
    // The range ends on 90°, whose column is 3: bag (2, 3) is indexed and only touches it.
    ASSERT_EQ(24u, ScTest::GetU64(file, 180));
    EKTerrainTileBag bag;
    ASSERT_TRUE(LoadBag(file, 200, bag));
    // Column 0 lies exactly on 90° E, the polygon's edge, and is kept. The height is 234.25, ten
    // times that is 2342.5, and the tolerance leaves room for rounding.
    EXPECT_NEAR(Varied(2, 2, 3, 5, 0) * 10, bag.GetValue(0, 0, 5, 0), 1.0);
    // One column further east, at 92.8125°, the sample is already outside.
    EXPECT_EQ(0.0, bag.GetValue(0, 0, 5, 1));
}

TEST_F(TerrainCacheToPyramid, PolygonsCountInsideFoldersAndOtherGeometryDoesNot)
{
    auto* folder = new EKFeatureFolder;
    folder->GetFeatureList()->Add(Polygon(10, 20, 30, 40));
    auto* line = new EKGeoPolyline3D;
    // The line stretches well beyond the polygons, from −100 to 100 and from −50 to 60, so
    // counting it would widen every side of the range.
    const EKPoint3d points[2] = {{-100, -50, 0}, {100, 60, 0}};
    line->AddSub(points, 2);
    auto* lineFeature = new EKFeature;
    lineFeature->SetGeometryDirectly(line);
    EKFeatureList list;
    list.Add(folder);
    list.Add(lineFeature);
    list.Add(Polygon(50, 20, 60, 25));
    EKTerrainCacheToPyramid packer;
    packer.SetRestrictedRegions(&list);
    // The box around 10 to 30 by 20 to 40, found inside the folder, and 50 to 60 by 20 to 25,
    // found directly in the list.
    const EKRect2d range = packer.GetRestrictedRange();
    EXPECT_EQ(EKRect2d(10, 40, 60, 20).left, range.left);
    EXPECT_EQ(40.0, range.top);
    EXPECT_EQ(60.0, range.right);
    EXPECT_EQ(20.0, range.bottom);
    EXPECT_TRUE(packer.IsPointInRestricRegion(15, 30));
    EXPECT_TRUE(packer.IsPointInRestricRegion(55, 22));
    // Inside the common box but in the gap between the polygons: points are tested against the
    // polygons themselves.
    EXPECT_FALSE(packer.IsPointInRestricRegion(40, 30));
    EXPECT_FALSE(packer.IsPointInRestricRegion(0, 0));
}

TEST_F(TerrainCacheToPyramid, HeaderTakesTheDescriptionAndThePolygonsBox)
{
    const QString gtt = WriteGtt(EKRect2d(0, 80, 170, 0), 2, 3, 2, 3);
    std::unique_ptr<EKTerrainCacheToPyramid> packer = Packer(gtt);
    // The polygon starts at tile row (10 + 180) / 90 = 2 and column (20 + 180) / 90 = 2; with bags
    // of 2 × 3 tiles that is bag row 1, column 0. Level 3 gets no bag and is packed all the same.
    WriteBag(2, 1, 0, Varied, 2, 3);
    EKFeatureList polygons;
    polygons.Add(Polygon(20, 10, 60, 50));
    // SetUseRestrictedRegion is not called: the polygons' box narrows the bounds in the header
    // even without it.
    packer->SetRestrictedRegions(&polygons);
    ASSERT_TRUE(packer->Convert());
    EKFStream stream;
    ASSERT_TRUE(stream.Open(ScTest::Ek(Out()), 2));
    EKZRPHeader header;
    ASSERT_TRUE(header.Load(stream));
    EXPECT_EQ(2, header.GetTileBagRows());
    EXPECT_EQ(3, header.GetTileBagCols());
    EXPECT_EQ(33, header.GetTileSampleSize());
    EXPECT_EQ(EKTFT_ZBZ, header.GetTileFileType());
    double w, s, e, n;
    header.GetBounds(w, s, e, n);
    EXPECT_EQ(20.0, w);
    EXPECT_EQ(10.0, s);
    EXPECT_EQ(60.0, e);
    EXPECT_EQ(50.0, n);
    EXPECT_EQ(2, header.GetBeginLevel());
    EXPECT_EQ(3, header.GetEndLevel());
}

TEST_F(TerrainCacheToPyramid, LargeIndexIsZeroFilledInWholeMebibytes)
{
    // Level 9 over the globe with 1 × 1 bags: 513 × 257 entries (180° east opens column 512),
    // 1,582,092 bytes of index.
    const QString gtt = WriteGtt(EKRect2d(-180, 90, 180, -90), 9, 9);
    // Tiles are 360 / 512 = 0.703125° wide, so row and column 256 start at latitude and longitude
    // 0, in the middle of the index.
    WriteBag(9, 256, 256);
    std::unique_ptr<EKTerrainCacheToPyramid> packer = Packer(gtt);
    const uint64_t entries = packer->CaclTotalTiles();
    // Rows run from 90 / 0.703125 = 128 to 270 / 0.703125 = 384, both included, which makes 257.
    ASSERT_EQ(513u * 257u, entries);
    ASSERT_TRUE(packer->Convert());
    const std::vector<unsigned char> file = ScTest::ReadBytes(Out());
    const uint64_t s = ScTest::GetU64(file, 180);
    EXPECT_EQ(12 * entries, s);
    // The index needs more than one mebibyte, so two are filled behind the first 188 bytes.
    ASSERT_GE(file.size(), 188u + 2 * 1048576u);
    const std::vector<unsigned char> bag = Bag(9, 256, 256);
    packer->CalcIndexLevelInfo();
    // GetIndexPos answers a position counted from the start of the file, so it can be used
    // directly as an entry for Blob.
    const size_t entry = size_t(packer->GetIndexPos(9, 256, 256));
    // The first blob follows the index at 188 + 1,582,092 = 1,582,280, inside the filled area and
    // not behind it.
    EXPECT_EQ(188 + s, ScTest::GetU64(file, entry));
    EXPECT_EQ(bag, Blob(file, entry));
    // The fill beyond the last blob stays.
    EXPECT_EQ(188u + 2 * 1048576u, file.size());
}

TEST_F(TerrainCacheToPyramid, PolygonsOutsideTheBoundsWriteNoFile)
{
    const QString gtt = WriteGtt(EKRect2d(0, 80, 170, 0), 2, 2);
    WriteBag(2, 2, 2);
    const std::string older = "an older pyramid";
    // A file already under the output name shows whether a failing run touches it.
    ASSERT_TRUE(PyramidTest::WriteBytes(Out().toStdString(), PyramidTest::Bytes(older.begin(), older.end())));
    std::unique_ptr<EKTerrainCacheToPyramid> packer = Packer(gtt);
    EKFeatureList polygons;
    // West and south of bounds that begin at 0° both ways, so nothing is left to pack.
    polygons.Add(Polygon(-100, -60, -50, -10));
    packer->SetRestrictedRegions(&polygons);
    EXPECT_FALSE(packer->Convert());
    const std::vector<unsigned char> file = ScTest::ReadBytes(Out());
    EXPECT_EQ(older, std::string(file.begin(), file.end()));
    // The failed run leaves no partial file beside the old one either.
    EXPECT_EQ(QStringList({"dem.zrp"}), ScTest::Entries(m_out.path()));
}

TEST_F(TerrainCacheToPyramid, PackedFileReadsAsTheCacheDoes)
{
    const QString gtt = WriteGtt(EKRect2d(100, 30, 110, 20), 4, 5, 4, 4);
    std::unique_ptr<EKTerrainCacheToPyramid> packer = Packer(gtt);
    // Tile numbers, not bag numbers: both readers are asked for single tiles and have to find the
    // bag and the place in it themselves.
    struct Tile
    {
        int level, row, col;
    };
    std::vector<Tile> tiles;
    for (int level = 4; level <= 5; ++level)
    {
        // Tile width is 22.5° at level 4 and 11.25° at level 5. Level 4 then has rows 8 to 9 and
        // column 12, level 5 rows 17 to 18 and columns 24 to 25: six tiles in all.
        const double d = 360.0 / (1 << level);
        const int r0 = int((20 + 180) / d), r1 = int((30 + 180) / d);
        const int c0 = int((100 + 180) / d), c1 = int((110 + 180) / d);
        // Bags hold 4 × 4 tiles, so whole-number division by 4 gives the bag: at level 5 rows 17
        // and 18 fall in bag row 4, columns 24 and 25 in bag column 6.
        for (int y = r0 / 4; y <= r1 / 4; ++y)
            for (int x = c0 / 4; x <= c1 / 4; ++x)
                WriteBag(level, y, x, Varied, 4, 4);
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                tiles.push_back({level, r, c});
    }
    ASSERT_TRUE(packer->Convert());
    EKPyramidPlugin pyramid;
    ASSERT_TRUE(pyramid.OpenForRead(ScTest::Ek(Out())));
    // Opened on the same description the packer used, so both sides go back to the same bag files.
    std::unique_ptr<EKRasterSource> cache(
        EKRasterDataset::OpenSource(ScTest::Ek(gtt), EKRasterDataset::EKRK_TERRAIN));
    ASSERT_NE(nullptr, cache);
    for (const Tile& t : tiles)
    {
        SCOPED_TRACE(testing::Message() << t.level << "/" << t.row << "/" << t.col);
        EKTerrainData* a = nullptr;
        EKTerrainData* b = nullptr;
        ASSERT_EQ(EKGR_DELIVERED, pyramid.FetchTerrainData(a, t.level, t.row, t.col));
        // The fetched data belongs to the caller; it is taken over at once, so that a failing
        // check further down does not leak it.
        std::unique_ptr<EKTerrainData> fromPyramid(a);
        ASSERT_EQ(EKGR_DELIVERED, cache->FetchTerrainData(b, t.level, t.row, t.col));
        std::unique_ptr<EKTerrainData> fromCache(b);
        ASSERT_EQ(33, fromPyramid->GetWidth());
        for (int i = 0; i < 33 * 33; ++i)
            ASSERT_EQ(fromCache->GetValue(i), fromPyramid->GetValue(i)) << i;
    }
    // With no tiles the loop would compare nothing and the test would still pass.
    EXPECT_FALSE(tiles.empty());
}

} // namespace
