// SRTM block merge: 24 one-degree tiles placed by their names into one Int16 GeoTIFF.
#include "tool/kvrgdaltool.h"

#include "ekgdalenv.h"
#include "srtmtiles.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gdal.h>
#include <gtest/gtest.h>

#include <set>
#include <vector>

using KVR::KVRGDALTool;

namespace {

// What ReadMerged brings back from the output GeoTIFF. The samples are held whole in memory, so a
// test can probe one point in each tile place without going back to GDAL.
struct Merged
{
    int width = 0;
    int height = 0;
    GDALDataType type = GDT_Unknown;
    // Stays a flag of its own because a raster without a geotransform is a legal result.
    // GDALGetGeoTransform fills in default numbers when it fails, so transform means something
    // just when this is true.
    bool hasTransform = false;
    double transform[6] = {};
    // Row by row from the north without padding, width samples to a row; the index in At depends
    // on that layout.
    std::vector<GInt16> values;

    // The sample in the middle of tile place (row from the north, column from the west).
    GInt16 At(int rowFromNorth, int column) const { return values[size_t((rowFromNorth * 10 + 5) * width + column * 10 + 5)]; }
};

// Returns false when the file does not open or its samples cannot be read. After a failed read the
// size and type are already filled in, so callers must go by the return value.
bool ReadMerged(const QString& path, Merged& merged)
{
    GDALDatasetH dataset = EKC::EKGdalEnv::Open(path.toUtf8().constData(), GDAL_OF_RASTER | GDAL_OF_READONLY);
    if (!dataset)
        return false;
    merged.width = GDALGetRasterXSize(dataset);
    merged.height = GDALGetRasterYSize(dataset);
    GDALRasterBandH band = GDALGetRasterBand(dataset, 1);
    merged.type = GDALGetRasterDataType(band);
    merged.hasTransform = GDALGetGeoTransform(dataset, merged.transform) == CE_None;
    // The cast comes before the multiplication, so the product is formed in size_t and not in int.
    merged.values.resize(size_t(merged.width) * merged.height);
    // Buffer and window have the same size, so nothing is resampled, and the two zero spacings
    // mean tightly packed samples. GDAL converts to Int16 whatever the band holds, which is why
    // the band's own type is kept separately above.
    const CPLErr read = GDALRasterIO(band, GF_Read, 0, 0, merged.width, merged.height, merged.values.data(),
                                     merged.width, merged.height, GDT_Int16, 0, 0);
    // Closed before the result is returned, so a failed read does not leave the dataset open.
    GDALClose(dataset);
    return read == CE_None;
}

} // namespace

// A block is a letter for a 4 degree band and a number for a 6 degree column. Upper case counts
// north from the equator: J is the tenth letter, so its south edge is 9 · 4 = 36. Lower case
// counts south: j gives -10 · 4 = -40. Column 50 starts at (50 - 31) · 6 = 114, and column 30 at
// -6.
TEST(SrtmMerge, BlockNamesGiveTheirCornerAndTileNames)
{
    const struct
    {
        const char* block;
        int south;
        int west;
        const char* southWestTile;
        const char* northEastTile;
    } cases[] = {
        {"J50", 36, 114, "N36E114.hgt", "N39E119.hgt"},
        {"j50", -40, 114, "S40E114.hgt", "S37E119.hgt"},
        {"J30", 36, -6, "N36W006.hgt", "N39W001.hgt"},
        {"A1", 0, -180, "N00W180.hgt", "N03W175.hgt"},
        {"b31", -8, 0, "S08E000.hgt", "S05E005.hgt"},
    };
    for (const auto& c : cases) {
        int south = 0;
        int west = 0;
        ASSERT_TRUE(KVRGDALTool::BlockOrigin(c.block, south, west)) << c.block;
        EXPECT_EQ(c.south, south) << c.block;
        EXPECT_EQ(c.west, west) << c.block;
        EXPECT_EQ(QString(c.southWestTile), KVRGDALTool::TileName(south, west)) << c.block;
        // The block holds 4 rows of 6 tiles, each named by its south-west corner, so the last
        // corner is 3 degrees north and 5 east of the first. For J30 that is 39 and -6 + 5 = -1,
        // written N39W001.
        EXPECT_EQ(QString(c.northEastTile), KVRGDALTool::TileName(south + 3, west + 5)) << c.block;
    }
    int south = 0;
    int west = 0;
    // In turn: empty, no letter, no number, three digits, a path in front, two letters.
    for (const char* bad : {"", "50", "J", "J500", "../J50", "JJ5"})
        EXPECT_FALSE(KVRGDALTool::BlockOrigin(bad, south, west)) << bad;
}

TEST(SrtmMerge, TilesArePlacedByNameAndMissingOnesStayZero)
{
    const struct
    {
        const char* name;
        const char* block;
        std::set<int> present; // places 6 · row from the south + column from the west
    } cases[] = {
        {"all tiles", "J50", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23}},
        {"ten tiles", "J50", {0, 3, 5, 8, 11, 13, 17, 18, 20, 23}},
        {"no north-west tile", "J50", {0, 1, 2, 17, 19, 23}},
        {"southern band", "j50", {0, 7, 18, 23}},
        {"west of Greenwich", "J30", {2, 18, 22}},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString tiles = dir.filePath(c.block);
        ASSERT_TRUE(QDir().mkpath(tiles));
        int south = 0;
        int west = 0;
        ASSERT_TRUE(KVRGDALTool::BlockOrigin(c.block, south, west));
        QStringList list;
        // The set iterates in ascending order, so the list runs from the south-west. Place 17 is
        // row 17 / 6 = 2 and column 17 % 6 = 5, which in J50 is N38E119.
        for (int n : c.present) {
            const QString path = tiles + '/' + KVRGDALTool::TileName(south + n / 6, west + n % 6);
            // Each tile is filled with its own value, 100 to 123, so a misplaced tile shows up,
            // and none can be mistaken for the zero of a gap or the 7 of the stray tile.
            ASSERT_TRUE(WriteSrtmTile(path, south + n / 6, west + n % 6, GInt16(100 + n))) << c.name;
            list << path;
        }
        // A tile of another block in the list is not used.
        const QString stray = tiles + "/N10E010.hgt";
        ASSERT_TRUE(WriteSrtmTile(stray, 10, 10, 7));
        list << stray;

        KVRGDALTool tool;
        // Must be attached before the merge, which emits its progress while it runs.
        QSignalSpy progress(&tool, &KVRGDALTool::SignalConverProgress);
        const QString output = dir.filePath(QString(c.block) + ".tif");
        ASSERT_TRUE(tool.MergeSRTMTiles(list, output)) << c.name;

        Merged merged;
        ASSERT_TRUE(ReadMerged(output, merged)) << c.name;
        // Six columns and four rows at ten samples a tile; At uses the same ten.
        EXPECT_EQ(60, merged.width) << c.name;
        EXPECT_EQ(40, merged.height) << c.name;
        EXPECT_EQ(GDT_Int16, merged.type) << c.name;
        for (int n = 0; n < 24; ++n) {
            const GInt16 expected = c.present.count(n) ? GInt16(100 + n) : GInt16(0);
            // Places count from the south but raster rows from the north, hence 3 - n / 6. Place
            // 18 becomes row 0, column 0, and At reads index 5 · 60 + 5 = 305.
            EXPECT_EQ(expected, merged.At(3 - n / 6, n % 6)) << c.name << " place " << n;
        }
        // Place 18 is row 3, column 0. The merged file gets its georeference just when that tile
        // is present; the other tiles do not stand in for it.
        const bool northWest = c.present.count(18) > 0;
        EXPECT_EQ(northWest, merged.hasTransform) << c.name;
        if (northWest) {
            double expected[6];
            SrtmTileTransform(south + 3, west, expected);
            for (int i = 0; i < 6; ++i)
                EXPECT_DOUBLE_EQ(expected[i], merged.transform[i]) << c.name << " " << i;
        }

        // Progress counts places and not files found, so even three present tiles give 24 steps.
        ASSERT_EQ(24, progress.size()) << c.name;
        for (int n = 0; n < 24; ++n)
            EXPECT_EQ((QList<QVariant>{n + 1, 24}), progress.at(n)) << c.name;

        // Opened read-only: nothing written beside the tiles; no temporary file left.
        EXPECT_EQ(QDir(tiles).entryList({"*.aux.xml"}, QDir::Files), QStringList()) << c.name;
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList(QString(c.block) + ".tif")) << c.name;
    }
}

// Neither an unreadable first tile nor an empty list may touch an output that already exists.
TEST(SrtmMerge, AFirstTileThatDoesNotOpenWritesNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile text(dir.filePath("N36E114.hgt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a raster");
    // Closing flushes the text, so the merge meets a real file with a valid tile name and unusable
    // contents.
    text.close();
    QFile old(dir.filePath("J50.tif"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("earlier");
    old.close();

    KVRGDALTool tool;
    QSignalSpy progress(&tool, &KVRGDALTool::SignalConverProgress);
    EXPECT_FALSE(tool.MergeSRTMTiles({text.fileName()}, dir.filePath("J50.tif")));
    EXPECT_FALSE(tool.MergeSRTMTiles({}, dir.filePath("J50.tif")));
    EXPECT_EQ(0, progress.size());
    // QDir lists by name by default, so the expected order is fixed; an extra entry would be a
    // leftover temporary file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"J50.tif", "N36E114.hgt"}));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(QByteArray("earlier"), old.readAll());
}
