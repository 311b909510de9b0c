// MBTiles output: schema, metadata rows in order, tile rows without the ".zmq" prefix, failures
// reported, and a save path that changes only on commit.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <string>
#include <vector>

#include "destinationfixtures.h"
#include "eksqlite3db.h"
#include "ekrasterimporter.h"
#include "scenecomposerfixtures.h"

using namespace EKC;

namespace {

// Left, top, right, bottom in degrees. The metadata row further down lists the same edges as left,
// bottom, right, top.
const EKRect2d kBounds(100.5, 40.25, 110.75, 30.125);
const unsigned char kOpaque[4] = {10, 200, 30, 255};

// Holds the temporary folder and the steps shared by the tests: setting up an importer and
// producing a level range file with two real tiles.
class ScDestMBTiles : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // An importer of 256-pixel ".zmq" tiles on the longitude/latitude grid writing to path.
    void Configure(EKRasterImporter& importer, const QString& path)
    {
        // Storage type, path, tile size and grid are set before WriteMBTBaseInfo, which creates
        // the database and fills the metadata from them.
        importer.SetStorageType(EKERI_MBTILES);
        importer.SetSavePath(ScTest::Ek(path));
        importer.SetTileSampleSize(256);
        importer.SetTileFileType(EKTFT_ZMQ);
        importer.SetGeoReferenceType(EKGRT_LATLON);
    }

    // Level 4 tiles (4, 20) and (5, 21) in a level range file of rows 4–5 and columns 20–21.
    EKArray<EKSLevelRangeTileFile> TwoTiles()
    {
        EKArray<EKSLevelRangeTileFile> files;
        files.Add(ScTest::LevelRange(4, 4, 5, 20, 21, ScTest::Ek(m_dir.filePath("4_4_5_20_21.tmp"))));
        const ScTest::Blob tile = ScTest::SolidTile(256, EKPF_BYTE_BGR, kOpaque);
        // Two of the four positions stay empty and must not become rows in the database.
        EXPECT_TRUE(ScTest::WriteLevelRangeFile(files[0], [&](int r, int c) {
            return (r == 4 && c == 20) || (r == 5 && c == 21) ? tile : ScTest::Blob();
        }));
        return files;
    }

    QTemporaryDir m_dir;
    // Larger than the 7 bytes used for the pyramid tests, as the splitting of blobs is not the
    // point here.
    std::vector<unsigned char> m_buffer = std::vector<unsigned char>(65536);
};

} // namespace

TEST_F(ScDestMBTiles, LevelsThreeToFiveWithMetadataAndTiles)
{
    const QString path = m_dir.filePath(QString::fromUtf8("影像.mbtiles"));
    EKRasterImporter importer;
    Configure(importer, path);
    // The calls depend on their order: this one creates the database, BeginMBTTiles prepares the
    // insert, the tiles follow, and CommitOutput puts the file at the save path.
    ASSERT_TRUE(importer.WriteMBTBaseInfo(3, 5, kBounds));
    ASSERT_TRUE(importer.BeginMBTTiles());
    const EKArray<EKSLevelRangeTileFile> files = TwoTiles();
    EXPECT_TRUE(importer.WriteTempParentLevelTile(files, m_buffer.data(), m_buffer.size()));
    EXPECT_FALSE(QFile::exists(m_dir.filePath("4_4_5_20_21.tmp")));
    ASSERT_TRUE(importer.CommitOutput());
    EXPECT_EQ(0u, importer.GetFailedTileCount());
    // The level range file and the working database have to be gone, leaving the committed file
    // alone in the folder.
    EXPECT_EQ(QStringList{QString::fromUtf8("影像.mbtiles")}, ScTest::Entries(m_dir.path()));

    EKSQLite3DB db;
    ASSERT_TRUE(db.open(ScTest::Ek(path), 1, ""));
    std::vector<std::pair<std::string, std::string>> rows;
    EKSQLite3Query metadata = db.execQuery("select name, value from metadata");
    for (; metadata.isValid() && !metadata.eof(); metadata.nextRow())
        rows.emplace_back(metadata.getStringField(0).Str(), metadata.getStringField(1).Str());
    // Compared as a list, so the order of the rows matters too. The name is the file name without
    // its extension, which also shows that non-ASCII text gets through.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"beginlevel", "3"},
        {"endlevel", "5"},
        {"tile_width", "256"},
        {"tile_height", "256"},
        {"row_direction", "0"},
        {"bounds", "100.500000,30.125000,110.750000,40.250000"},
        {"name", "影像"},
        {"product", "Orvanta"},
        {"format", ""},
        {"version", "1"},
        {"description", "create by Orvanta"},
        {"projection_type", "LatLon"},
    };
    EXPECT_EQ(expected, rows);

    // Sorted by row, so the result does not depend on the order in which the tiles were stored.
    EKSQLite3Query tiles = db.execQuery("select zoom_level, tile_column, tile_row, tile_data from tiles order by tile_row");
    std::vector<std::vector<int>> keys;
    for (; tiles.isValid() && !tiles.eof(); tiles.nextRow())
    {
        // Zoom, column, row. The row is stored as the importer counts it, without flipping: tile
        // row 4, column 20 gives {4, 20, 4}.
        keys.push_back({tiles.getIntField(0), tiles.getIntField(1), tiles.getIntField(2)});
        int nLength = 0;
        const unsigned char* pBlob = tiles.getBlobField(3, nLength);
        // The next checks read two bytes, so a shorter blob must end the test here.
        ASSERT_GE(nLength, 2);
        // 0xFF 0xD8 starts a JPEG stream, so the blob begins with the image itself and the tile
        // prefix is gone.
        EXPECT_EQ(0xFF, pBlob[0]);
        EXPECT_EQ(0xD8, pBlob[1]);
    }
    EXPECT_EQ((std::vector<std::vector<int>>{{4, 20, 4}, {4, 21, 5}}), keys);
}

TEST_F(ScDestMBTiles, FailuresAreReported)
{
    EKRasterImporter missingFolder;
    // The parent folders do not exist and are not created, so the database cannot be made.
    // BeginMBTTiles then has no database to work on and fails too.
    Configure(missingFolder, m_dir.filePath("no/such/folder/x.mbtiles"));
    EXPECT_FALSE(missingFolder.WriteMBTBaseInfo(3, 5, kBounds));
    EXPECT_FALSE(missingFolder.BeginMBTTiles());

    EKRasterImporter unprepared;
    Configure(unprepared, m_dir.filePath("x.mbtiles"));
    const unsigned char bytes[3] = {1, 2, 3};
    // No database has been created yet. A refused tile returns false and is also counted, so the
    // caller can report it at the end.
    EXPECT_FALSE(unprepared.WriteTileToMBT(1, 2, 3, bytes, 3));
    EXPECT_EQ(1u, unprepared.GetFailedTileCount());
    // A database without its insert prepared refuses tiles too.
    ASSERT_TRUE(unprepared.WriteMBTBaseInfo(3, 5, kBounds));
    // The count adds up across calls: this second refusal makes it 2.
    EXPECT_FALSE(unprepared.WriteTileToMBT(1, 2, 3, bytes, 3));
    EXPECT_EQ(2u, unprepared.GetFailedTileCount());
    // Discarding removes the database that was begun, so the folder is empty again.
    unprepared.DiscardOutput();
    EXPECT_TRUE(ScTest::Entries(m_dir.path()).isEmpty());
}

TEST_F(ScDestMBTiles, SavePathChangesOnlyOnCommit)
{
    const QString path = m_dir.filePath("out.mbtiles");
    // Recognisable content for the save path, which shows whether the importer touches the file
    // too early.
    const std::vector<unsigned char> old = {'o', 'l', 'd', ' ', 'f', 'i', 'l', 'e'};
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(old.data()), qint64(old.size()));
    }

    {
        // The importer lives in its own block, so it is destroyed before the committed file is
        // read.
        EKRasterImporter importer;
        Configure(importer, path);
        ASSERT_TRUE(importer.WriteMBTBaseInfo(3, 5, kBounds));
        ASSERT_TRUE(importer.BeginMBTTiles());
        const unsigned char bytes[3] = {1, 2, 3};
        EXPECT_TRUE(importer.WriteTileToMBT(1, 2, 3, bytes, 3));
        // A tile has been written by now, yet the save path still holds the old bytes: output goes
        // elsewhere until the commit replaces the file.
        EXPECT_EQ(old, ScTest::ReadBytes(path));
        ASSERT_TRUE(importer.CommitOutput());
    }
    EXPECT_NE(old, ScTest::ReadBytes(path));
    EXPECT_EQ(QStringList{"out.mbtiles"}, ScTest::Entries(m_dir.path()));
    // Kept as the reference for the second run, which writes to the same path but is discarded.
    const std::vector<unsigned char> committed = ScTest::ReadBytes(path);

    EKRasterImporter second;
    Configure(second, path);
    ASSERT_TRUE(second.WriteMBTBaseInfo(3, 5, kBounds));
    ASSERT_TRUE(second.BeginMBTTiles());
    const EKArray<EKSLevelRangeTileFile> files = TwoTiles();
    EXPECT_TRUE(second.WriteTempParentLevelTile(files, m_buffer.data(), m_buffer.size()));
    // Neither the tiles written nor the metadata may reach the save path: the committed file stays
    // the same byte for byte and no working file is left.
    second.DiscardOutput();
    EXPECT_EQ(committed, ScTest::ReadBytes(path));
    EXPECT_EQ(QStringList{"out.mbtiles"}, ScTest::Entries(m_dir.path()));
}
