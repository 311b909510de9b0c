// The pyramid-file accessor: index layout, raw reads, sampling, single points and refusals.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <limits>

#include "accessorfixtures.h"
#include "ekimgutility.h"
#include "ekmath.h"
#include "ekrasterbuildpyramid.h"
#include "ekrasterclip.h"
#include "ekzrpimageaccessor.h"
#include "zrpfixtures.h"

using namespace EKC;
using PyramidTest::Bytes;
using ScTest::Canvas;
using ScTest::Ek;
using ScTest::HasColour;
using ScTest::PixelAt;

namespace {

// Arguments run west, north, east, south. With level 5 tiles 11.25° wide, this covers columns
// 24–25 and rows 17–18, since (100 + 180) / 11.25 = 24.9 and (20 + 180) / 11.25 = 17.8.
const EKRect2d kBounds(100, 32, 112, 20);

// Tile of a point at a level of the longitude/latitude grid.
void TileOf(double lon, double lat, int level, int& row, int& col)
{
    EKMath::CaclRowCol(row, col, lon, lat, level);
}

// Each test gets its own temporary folder, so files can be damaged or deleted without touching
// another test. WritePyramid lays out the gaps that the fallback and empty-entry tests rely on.
class ScAccessorZrp : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString Path(const char* name) const { return m_dir.filePath(name); }

    // Levels 5–7 of PNG tiles; level 7 is empty, level 6 only has its even columns.
    QString WritePyramid(const PyramidTest::ZrpDamage& damage = PyramidTest::ZrpDamage())
    {
        const QString path = Path("p.zrp");
        auto writer = ScTest::LatLonWriter(EKTFT_PNG, kBounds, 5, 7);
        EXPECT_TRUE(writer.Write(path.toStdString(),
                                 [](int level, int row, int col) {
                                     // An empty result leaves a zero-length index entry for the
                                     // tile. In kBounds level 6 spans columns 49–51, so only
                                     // column 50 carries data and any point in 49 or 51 meets an
                                     // empty entry.
                                     if (level == 7 || (level == 6 && col % 2 == 1))
                                         return Bytes();
                                     return ScTest::ColourTile(EKTFT_PNG, level, row, col);
                                 },
                                 damage));
        return path;
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(ScAccessorZrp, LoadsHeaderAndIndexLayout)
{
    EKZRPImageAccessor accessor;
    accessor.SetDataPath(Ek(WritePyramid()));
    ASSERT_TRUE(accessor.IsOpened());
    EXPECT_EQ(5, accessor.GetZRPHeader().GetBeginLevel());
    const auto& records = accessor.GetLevelIndexInfo();
    // The records are indexed by level number, so a pyramid ending at level 7 has eight of them,
    // although levels 0–4 hold no tiles. That is why the loop below can use the level as the index
    // directly.
    ASSERT_EQ(8, records.GetSize());
    auto writer = ScTest::LatLonWriter(EKTFT_PNG, kBounds, 5, 7);
    const auto expected = writer.Records();
    for (int level = 5; level <= 7; ++level)
    {
        EXPECT_EQ(expected[level].colMin, records[level].colMin);
        EXPECT_EQ(expected[level].rowMax, records[level].rowMax);
        EXPECT_EQ(expected[level].offset, records[level].offset);
    }
}

TEST_F(ScAccessorZrp, RequestsBelowTheFirstLevelReadNothing)
{
    EKZRPImageAccessor accessor;
    accessor.SetDataPath(Ek(WritePyramid()));
    for (int level : {0, 4})
    {
        SCOPED_TRACE(level);
        EKImageData image = Canvas(4);
        // After the level come north, south, west, east, the output size and the fallback switch.
        // The area lies inside kBounds, so only the level keeps data from being found, and the
        // call still reports success.
        ASSERT_TRUE(accessor.GetImageData(&image, level, 26.0, 22.0, 104.0, 108.0, 4, true));
        EXPECT_EQ(0, image.m_bHasData);
        // Byte 2 is red, which is 200 in the level 5 tiles, so 0 here shows that no finer tile was
        // used in place of the missing level.
        EXPECT_EQ(0, PixelAt(image, 2, 2)[2]);
    }
}

TEST_F(ScAccessorZrp, FallbackTakesLevelSixOrFive)
{
    EKZRPImageAccessor accessor;
    accessor.SetDataPath(Ek(WritePyramid()));
    // Level 6 tiles are 5.625° wide: 104° lies in column 50 (kept), 107° in column 51 (empty).
    struct Case
    {
        double lon;
        int level;
    };
    // Both requests ask for the empty level 7. At 104°, (104 + 180) / 5.625 = 50.5 finds the kept
    // column 50 at level 6. At 107° the result is 51.02, an empty column, so the search has to go
    // one level further to column 25 of level 5.
    for (const Case& c : {Case{104.0, 6}, Case{107.0, 5}})
    {
        SCOPED_TRACE(c.lon);
        EKImageData image = Canvas(2);
        ASSERT_TRUE(accessor.GetImageData(&image, 7, 25.01, 25.0, c.lon, c.lon + 0.01, 2, true));
        // The flag stays 0 even though the pixels were filled from a coarser level, so a caller
        // cannot use it to tell whether the image holds anything.
        EXPECT_EQ(0, image.m_bHasData);
        int row = 0, col = 0;
        TileOf(c.lon, 25.0, c.level, row, col);
        unsigned char rgb[3];
        PyramidTest::TileColour(c.level, row, col, rgb);
        // The tile colour is built from level, row and column, so a match proves which level and
        // which tile supplied the pixel.
        EXPECT_TRUE(HasColour(PixelAt(image, 0, 0), rgb[0], rgb[1], rgb[2]));
    }
    // Without fallback nothing comes back (a new accessor: records are filed by request only).
    EKZRPImageAccessor plain;
    plain.SetDataPath(accessor.GetDataPath());
    EKImageData image = Canvas(2);
    ASSERT_TRUE(plain.GetImageData(&image, 7, 25.01, 25.0, 104.0, 104.01, 2, false));
    EXPECT_EQ(0, PixelAt(image, 0, 0)[2]);
}

TEST_F(ScAccessorZrp, RawDataAndBrokenEntries)
{
    int row = 0, col = 0;
    // This point gives row 18, column 25, while the next one gives row 17, column 24. The damaged
    // entry is therefore a different tile from the one that must still load.
    TileOf(104.0, 25.0, 5, row, col);
    int farRow = 0, farCol = 0;
    TileOf(101.0, 21.0, 5, farRow, farCol);
    PyramidTest::ZrpDamage damage;
    damage.editEntry = [&](int level, int r, int c, uint64_t& offset, uint32_t& length) {
        if (level == 5 && r == farRow && c == farCol)
        {
            // The end of this range does not fit in 32 bits: 1000 + 0xFFFFFFF0 would wrap round to
            // 984 and look like a valid position. The bounds check has to be done in 64 bits to
            // refuse it.
            offset = 1000;
            length = 0xFFFFFFF0u; // passes the end of the file
        }
    };
    EKZRPImageAccessor accessor;
    accessor.SetDataPath(Ek(WritePyramid(damage)));
    ASSERT_TRUE(accessor.IsOpened());

    unsigned char* pBytes = nullptr;
    uint32_t nSize = 0;
    // On success the accessor hands over an array of the stored, still encoded bytes, and the
    // caller has to release it with delete[].
    ASSERT_TRUE(accessor.LoadRawData(5, row, col, pBytes, nSize));
    const Bytes expected = ScTest::ColourTile(EKTFT_PNG, 5, row, col);
    EXPECT_EQ(expected, Bytes(pBytes, pBytes + nSize));
    delete[] pBytes;

    struct Case
    {
        const char* name;
        int level, row, col;
    };
    int row6 = 0, col6 = 0;
    TileOf(107.0, 25.0, 6, row6, col6);
    // Column col + 5 is 30, outside the 24–25 of level 5. The remaining cases cover a level before
    // the first, a level after the last, and the two kinds of bad entry prepared above.
    const Case cases[] = {
        {"zero-length entry", 6, row6, col6},
        {"entry past the end of the file", 5, farRow, farCol},
        {"outside the level's rectangle", 5, row, col + 5},
        {"below the first level", 4, 0, 0},
        {"beyond the last level", 8, row, col},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(accessor.LoadRawData(c.level, c.row, c.col, pBytes, nSize));
        // pBytes still holds the address released above when the first case runs, so this check
        // shows that a refused call overwrites both outputs instead of leaving old values behind.
        EXPECT_EQ(nullptr, pBytes);
        EXPECT_EQ(0u, nSize);
    }
}

TEST_F(ScAccessorZrp, UnusableFilesGiveAnEmptyIndexAndNoOutput)
{
    // The undamaged file is built once in memory and copied for each case, so every case differs
    // from a valid pyramid by a single change.
    const Bytes good = ScTest::LatLonWriter(EKTFT_PNG, kBounds, 5, 6).Make([](int level, int row, int col) {
        return ScTest::ColourTile(EKTFT_PNG, level, row, col);
    });
    struct Case
    {
        const char* name;
        std::function<void(Bytes&)> spoil;
    };
    // Begin level 7 exceeds the end level 6. The index has 4 + 9 = 13 entries of 12 bytes, 156 in
    // all, so adding 12 to its low size byte gives 168 without a carry. Cutting the file at 200
    // leaves the 188 bytes before the index and just one entry.
    const Case cases[] = {
        {"level 31", [](Bytes& b) { ScTest::PatchI32(b, ScTest::kEndLevelAt, 31); }},
        {"begin after end", [](Bytes& b) { ScTest::PatchI32(b, ScTest::kBeginLevelAt, 7); }},
        {"NaN bounds", [](Bytes& b) { ScTest::PatchF64(b, ScTest::kWestAt, std::nan("")); }},
        {"bag rows 0", [](Bytes& b) { ScTest::PatchI32(b, ScTest::kBagRowsAt, 0); }},
        {"sample size 70000", [](Bytes& b) { ScTest::PatchI32(b, ScTest::kSampleSizeAt, 70000); }},
        {"index size off by one entry", [](Bytes& b) { b[180] = (unsigned char)(b[180] + 12); }},
        {"file shorter than its index", [](Bytes& b) { b.resize(200); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Bytes bytes = good;
        c.spoil(bytes);
        const QString path = Path("bad.zrp");
        ASSERT_TRUE(PyramidTest::WriteBytes(path.toStdString(), bytes));
        EKZRPImageAccessor accessor;
        accessor.SetDataPath(Ek(path));
        EXPECT_FALSE(accessor.IsOpened());
        EXPECT_EQ(0, accessor.GetLevelIndexInfo().GetSize());
        uint32_t value = 0;
        unsigned char flag = 0;
        // The point lies inside the original bounds at a level that had data, so the refusal comes
        // from the damage and not from the request.
        EXPECT_FALSE(accessor.GetImageValue(5, 104.0, 25.0, value, flag));

        // Rebuilding and clipping read the same source, so they must refuse it too, and must do so
        // without leaving an output file. The checks at the end of the loop body look for both
        // files.
        EKRasterBuildPyramid build;
        build.SetSrcPath(Ek(path));
        build.SetSavePath(Ek(Path("rebuilt.zrp")));
        EXPECT_FALSE(build.Build());
        EKRasterClip clip;
        clip.SetSrcPath(Ek(path));
        clip.SetSavePath(Ek(Path("clipped.zrp")));
        // The clip range lies wholly within kBounds and within levels 5–6, so it would be a valid
        // request on the undamaged file.
        clip.SetClipRange(103, 23, 109, 29, 5, 6);
        EXPECT_FALSE(clip.Clip());
        EXPECT_FALSE(QFile::exists(Path("rebuilt.zrp")));
        EXPECT_FALSE(QFile::exists(Path("clipped.zrp")));
    }
}

TEST_F(ScAccessorZrp, Longitude180IsTheLastColumn)
{
    const QString path = Path("east.zrp");
    // One tile covers these bounds at level 5: column 31, as (170 + 180) / 11.25 = 31.1, and row
    // 16.
    auto writer = ScTest::LatLonWriter(EKTFT_PNG, EKRect2d(170, 10, 180, 0), 5, 5);
    ASSERT_TRUE(writer.Write(path.toStdString(), [](int level, int row, int col) {
        return ScTest::ColourTile(EKTFT_PNG, level, row, col);
    }));
    EKZRPImageAccessor accessor;
    accessor.SetDataPath(Ek(path));
    uint32_t value = 0;
    unsigned char flag = 0;
    // Plain division gives (180 + 180) / 11.25 = 32, one past the last column. The eastern edge
    // has to be counted into column 31 for the point to be found.
    ASSERT_TRUE(accessor.GetImageValue(5, 180.0, 5.0, value, flag));
    EXPECT_EQ(1, flag);
    const auto* p = reinterpret_cast<const unsigned char*>(&value);
    EXPECT_EQ(31, p[0]); // blue: column 31 = 2^5 − 1
    EKImageData image = Canvas(2);
    ASSERT_TRUE(accessor.GetImageData(&image, 5, 6.0, 5.0, 179.0, 180.0, 2, false));
    EXPECT_EQ(31, PixelAt(image, 0, 1)[0]);
}

TEST_F(ScAccessorZrp, ImageValueReadsATileOnce)
{
    const QString path = WritePyramid();
    EKZRPImageAccessor accessor;
    accessor.SetDataPath(Ek(path));
    uint32_t value = 0;
    unsigned char flag = 0;
    // Level 5 has a tile at this point, yet the answer is false: unlike GetImageData with its last
    // argument true, GetImageValue does not look at coarser levels.
    EXPECT_FALSE(accessor.GetImageValue(6, 107.0, 25.0, value, flag)); // empty entry
    EXPECT_FALSE(accessor.GetImageValue(5, 104.0, 95.0, value, flag)); // off the globe

    ASSERT_TRUE(accessor.GetImageValue(5, 104.0, 25.0, value, flag));
    EXPECT_EQ(1, flag);
    int row = 0, col = 0;
    TileOf(104.0, 25.0, 5, row, col);
    // The pointer views the bytes of value in memory order: blue, green, red. It stays attached to
    // the variable, so later checks through it see what the latest call wrote.
    const auto* p = reinterpret_cast<const unsigned char*>(&value);
    EXPECT_EQ(200, p[2]);
    EXPECT_EQ(row, p[1]);
    ASSERT_TRUE(QFile::remove(path));
    // Clearing the value keeps the 200 from the first call from passing the check after the
    // second.
    value = 0;
    // The point (105, 26) falls in row 18, column 25, the tile read just before. It has to be
    // answered although the file is no longer at its path.
    ASSERT_TRUE(accessor.GetImageValue(5, 105.0, 26.0, value, flag));
    EXPECT_EQ(200, p[2]);

    // Restricted: a point outside answers false.
    accessor.SetUseRestrictedRegion(true);
    // The point is east of 104° and north of 24°, so it is outside on both axes. Its tile is
    // already held, which shows that the region is tested even when nothing needs reading.
    accessor.SetRestrictedRegion(EKRect2d(100, 24, 104, 20));
    EXPECT_FALSE(accessor.GetImageValue(5, 105.0, 26.0, value, flag));
}

TEST_F(ScAccessorZrp, TileFormLeavesTheImageAlone)
{
    EKZRPImageAccessor accessor;
    accessor.SetDataPath(Ek(WritePyramid()));
    EKImageData image = Canvas(2);
    // The value 77 is a marker: this overload returns true without writing to the image, so
    // success alone does not mean that pixels were delivered.
    image.GetData()[0] = 77;
    EXPECT_TRUE(accessor.GetImageData(&image, 1, 2, 3, 4, true));
    EXPECT_EQ(77, image.GetData()[0]);
}

// GetImageValue's current tile must survive GetImageData filling the shared cache of 10.
TEST_F(ScAccessorZrp, CurrentTileSurvivesCacheEviction)
{
    const QString path = Path("grid.zrp");
    auto writer = ScTest::LatLonWriter(EKTFT_PNG, kBounds, 7, 7);
    ASSERT_TRUE(writer.Write(path.toStdString(), [](int level, int row, int col) {
        return ScTest::ColourTile(EKTFT_PNG, level, row, col);
    }));
    EKZRPImageAccessor accessor;
    accessor.SetDataPath(Ek(path));
    // A level 7 tile is 2.8125° wide. Tile centres leave about 1.4° on each side, so the 0.1°
    // offsets used below never cross into a neighbour.
    const double s = 360.0 / 128.0;
    // Twelve tiles of level 7 inside the bounds: columns 100–103, rows 72–74.
    auto centre = [s](int index, double& lon, double& lat) {
        lon = (100 + index % 4 + 0.5) * s - 180.0;
        lat = (72 + index / 4 + 0.5) * s - 180.0;
    };
    // In the second round each tile is asked for again after the cache has been turned over many
    // times, so the first answer per tile is also tested against a full cache.
    for (int round = 0; round < 2; ++round)
    {
        for (int t = 0; t < 12; ++t)
        {
            double lon = 0, lat = 0;
            centre(t, lon, lat);
            uint32_t value = 0;
            unsigned char flag = 0;
            ASSERT_TRUE(accessor.GetImageValue(7, lon, lat, value, flag));
            const auto* p = reinterpret_cast<const unsigned char*>(&value);
            EXPECT_EQ(100 + t % 4, p[0]);
            EXPECT_EQ(72 + t / 4, p[1]);

            // Fill the cache with the eleven other tiles, then ask the same tile again.
            for (int other = 1; other < 12; ++other)
            {
                double olon = 0, olat = 0;
                centre((t + other) % 12, olon, olat);
                EKImageData image = Canvas(2);
                ASSERT_TRUE(accessor.GetImageData(&image, 7, olat + 0.1, olat, olon, olon + 0.1, 2, false));
                // The remainder is taken twice: first to wrap to one of the twelve tiles, then to
                // get its column. With t = 5 and other = 9, 14 % 12 = 2 and 2 % 4 = 2, so column
                // 102 is expected.
                EXPECT_EQ(100 + (t + other) % 12 % 4, PixelAt(image, 0, 0)[0]);
            }
            // Eleven other tiles have passed through a cache of ten, so this tile is no longer in
            // it. The answer must still come from the right tile, not from memory that another
            // tile has taken over.
            ASSERT_TRUE(accessor.GetImageValue(7, lon + 0.1, lat + 0.1, value, flag));
            EXPECT_EQ(100 + t % 4, p[0]);
            EXPECT_EQ(72 + t / 4, p[1]);
        }
    }
}
