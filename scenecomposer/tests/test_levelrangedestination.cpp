// Level range tile files merged into bigger ones, moved into a pyramid or the caller's callback,
// and blobs read back from the pyramid.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <tuple>
#include <vector>

#include "destinationfixtures.h"
#include "ekfstream.h"
#include "ekpyramidplugin.h"
#include "ekrasterimporter.h"
#include "ekzrplayoutwriter.h"
#include "levelrangetilereader.h"
#include "scenecomposerfixtures.h"

using namespace EKC;
using ScTest::Blob;

namespace {

// Gives each test its own temporary folder and a copy buffer of 7 bytes, so that longer blobs have
// to pass through it in several pieces.
class ScDestLevelRange : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    EKString Path(const char* name) const { return ScTest::Ek(m_dir.filePath(name)); }

    QTemporaryDir m_dir;
    std::vector<unsigned char> m_buffer = std::vector<unsigned char>(7); // pieces shorter than a blob
};

// The fill byte depends on the position, so a blob that lands in the wrong place is noticed: (11,
// 21) gives 197, (11, 22) gives 198 and (12, 23) gives 215.
Blob Numbered(int row, int col, size_t length)
{
    return Blob(length, (unsigned char)(row * 16 + col));
}

// Rows 16–17 and columns 16–17 of level 5 (11.25° tiles) on the longitude/latitude grid.
const EKRect2d kBounds(0.5, 19.5, 19.5, 10.5);

} // namespace

TEST_F(ScDestLevelRange, SmallFileMergesIntoBig)
{
    const EKSLevelRangeTileFile small = ScTest::LevelRange(5, 11, 12, 21, 23, Path("small.tmp"));
    const EKSLevelRangeTileFile big = ScTest::LevelRange(5, 10, 13, 20, 23, Path("big.tmp"));
    // Fills three of the six positions; an empty blob marks a position without a tile. The lengths
    // differ too, with c - 18 giving 3, 4 and 5 bytes, so a mixed-up length shows as well.
    ASSERT_TRUE(ScTest::WriteLevelRangeFile(small, [](int r, int c) {
        return (r == 11 && c == 21) || (r == 12 && c == 23) || (r == 11 && c == 22) ? Numbered(r, c, size_t(c - 18))
                                                                                   : Blob();
    }));
    // The big file has to exist with its 16 positions, still empty, before a merge can fill them.
    ASSERT_TRUE(ScTest::WriteLevelRangeFile(big, [](int, int) { return Blob(); }));

    EKRasterImporter importer;
    // The small range of rows 11–12 and columns 21–23 lies inside the big one but starts
    // elsewhere, so positions have to be translated: (11, 21) comes first in the small file and
    // sixth, row by row, in the big one.
    ASSERT_TRUE(importer.MergeSmallTempFileToBig(big, small, m_buffer.data(), m_buffer.size()));
    // A successful merge uses the small file up.
    EXPECT_FALSE(QFile::exists(m_dir.filePath("small.tmp")));
    const ScTest::LevelRangeTileReader reader(big);
    ASSERT_TRUE(reader.IsOpen());
    // Walks the whole big range and not just the merged part, so a blob written outside its place
    // is found too.
    for (int r = 10; r <= 13; ++r)
        for (int c = 20; c <= 23; ++c)
        {
            SCOPED_TRACE(testing::Message() << r << "/" << c);
            const bool present = (r == 11 && c == 21) || (r == 12 && c == 23) || (r == 11 && c == 22);
            EXPECT_EQ(present ? Numbered(r, c, size_t(c - 18)) : Blob(), reader.Blob(r, c));
        }

    // Either file missing.
    const EKSLevelRangeTileFile absent = ScTest::LevelRange(5, 11, 12, 21, 23, Path("absent.tmp"));
    EXPECT_FALSE(importer.MergeSmallTempFileToBig(big, absent, m_buffer.data(), m_buffer.size()));
    // The first merge removed the small file, so it is written again for the case where the big
    // one is missing.
    ASSERT_TRUE(ScTest::WriteLevelRangeFile(small, [](int, int) { return Blob{1}; }));
    const EKSLevelRangeTileFile noBig = ScTest::LevelRange(5, 10, 13, 20, 23, Path("nobig.tmp"));
    EXPECT_FALSE(importer.MergeSmallTempFileToBig(noBig, small, m_buffer.data(), m_buffer.size()));
    // A failed merge must keep the small file, since its tiles are stored nowhere else, and must
    // not create the big one.
    EXPECT_TRUE(QFile::exists(m_dir.filePath("small.tmp")));
    EXPECT_FALSE(QFile::exists(m_dir.filePath("nobig.tmp")));
}

TEST_F(ScDestLevelRange, PyramidTakesTheFilesAndReadsBack)
{
    // Two zmq tiles of different colours, one absent position, in two files of level 3.
    const unsigned char red[4] = {0, 0, 255, 255};
    // The bytes are in blue, green, red, alpha order. This colour is half transparent, which is
    // why its tile is made with four channels and the red one with three.
    const unsigned char blue[4] = {255, 0, 0, 128};
    const Blob redTile = ScTest::SolidTile(16, EKPF_BYTE_BGR, red);
    const Blob blueTile = ScTest::SolidTile(16, EKPF_BYTE_BGRA, blue);
    EKArray<EKSLevelRangeTileFile> files;
    // One file per row of level 5. The first holds a tile at column 16 and the second at column
    // 17, so both filled and empty positions occur in each file.
    files.Add(ScTest::LevelRange(5, 16, 16, 16, 17, Path("a.tmp")));
    files.Add(ScTest::LevelRange(5, 17, 17, 16, 17, Path("b.tmp")));
    ASSERT_TRUE(ScTest::WriteLevelRangeFile(files[0], [&](int, int c) { return c == 16 ? redTile : Blob(); }));
    ASSERT_TRUE(ScTest::WriteLevelRangeFile(files[1], [&](int, int c) { return c == 16 ? Blob() : blueTile; }));

    const QString path = m_dir.filePath("out.zrp");
    EKRasterImporter importer;
    importer.SetStorageType(EKERI_ZRP);
    importer.SetTileFileType(EKTFT_ZMQ);
    importer.SetGeoReferenceType(EKGRT_LATLON);
    importer.SetTileBagInfo(1, 1);
    importer.GetHeader().SetBounds(kBounds);
    importer.GetHeader().SetBeginLevel(4);
    importer.GetHeader().SetEndLevel(5);
    // Needs the grid, bounds and levels set above. The bounds give (10.5 + 180) / 11.25 = 16.9, so
    // row 16, and (19.5 + 180) / 11.25 = 17.7, so column 17, as checked next.
    importer.CalcIndexLevelInfo();
    ASSERT_EQ(16, importer.GetLevelIndexInfo()[5].rowMin);
    ASSERT_EQ(17, importer.GetLevelIndexInfo()[5].colMax);
    ASSERT_TRUE(importer.GetPyramidWriter().Open(ScTest::Ek(path), importer.GetHeader()));
    // The index is written before the tiles, with room for the whole range: one tile on level 4
    // and four on level 5.
    ASSERT_TRUE(importer.GetPyramidWriter().WriteIndex(importer.CaclTotalTiles()));
    // The level range files are removed once their tiles have been taken over.
    EXPECT_TRUE(importer.WriteTempParentLevelTile(files, m_buffer.data(), m_buffer.size()));
    EXPECT_FALSE(QFile::exists(m_dir.filePath("a.tmp")));
    EXPECT_FALSE(QFile::exists(m_dir.filePath("b.tmp")));
    ASSERT_TRUE(importer.CommitOutput());
    // After the commit the finished pyramid is the sole entry in the folder, with no temporary
    // file beside it.
    EXPECT_EQ(QStringList{"out.zrp"}, ScTest::Entries(m_dir.path()));

    EKPyramidPlugin reader;
    ASSERT_TRUE(reader.OpenForRead(ScTest::Ek(path)));
    struct Case
    {
        int row;
        int col;
        const unsigned char* bgra; // null: no tile
    };
    for (const Case& c : {Case{16, 16, red}, Case{16, 17, nullptr}, Case{17, 16, nullptr}, Case{17, 17, blue}})
    {
        SCOPED_TRACE(testing::Message() << c.row << "/" << c.col);
        // Starts as null so that a position without a tile can be told from one with an image; the
        // unique_ptr then takes over what was returned.
        EKImageData* pImage = nullptr;
        reader.FetchImageData(pImage, 5, c.row, c.col);
        std::unique_ptr<EKImageData> image(pImage);
        ASSERT_EQ(c.bgra != nullptr, image != nullptr);
        if (!image)
            continue;
        unsigned char pixel[4] = {0, 0, 0, 255};
        ASSERT_TRUE(image->GetValue(0.5, 0.5, pixel, image->GetPixelSize()));
        // Compares as many channels as the image has. The tolerance of 3 leaves room for the loss
        // of image compression.
        for (int i = 0; i < image->GetPixelSize(); ++i)
            EXPECT_NEAR(c.bgra[i], pixel[i], 3) << i;
    }

    // The importer's own read-back: a column one beyond the level's last leaves the outputs alone.
    EKFStream stream;
    ASSERT_TRUE(stream.Open(ScTest::Ek(path), EKStreamRead));
    unsigned char marker = 0;
    // Pointer and length start with recognisable values, so the checks can tell outputs left alone
    // from outputs that were reset.
    unsigned char* pBytes = &marker;
    unsigned int nLength = 77;
    EXPECT_FALSE(importer.LoadRawData(stream, 5, 16, 18, pBytes, nLength));
    EXPECT_EQ(&marker, pBytes);
    EXPECT_EQ(77u, nLength);
    // This position is inside the level but has no tile. The call fails as well, yet here the
    // outputs are cleared to null and 0.
    EXPECT_FALSE(importer.LoadRawData(stream, 5, 16, 17, pBytes, nLength));
    EXPECT_EQ(nullptr, pBytes);
    EXPECT_EQ(0u, nLength);
    ASSERT_TRUE(importer.LoadRawData(stream, 5, 16, 16, pBytes, nLength));
    // On success the caller owns the returned array and has to free it with delete[].
    std::unique_ptr<unsigned char[]> owned(pBytes);
    EXPECT_EQ(redTile, Blob(pBytes, pBytes + nLength));
    std::unique_ptr<EKImageData> decoded(importer.LoadImageData(stream, 5, 17, 17, ".zmq"));
    ASSERT_TRUE(decoded);
    // The tile at (17, 17) was made with alpha, and the fourth channel has to survive the round
    // trip.
    EXPECT_EQ(4, decoded->GetPixelSize());
}

TEST_F(ScDestLevelRange, CallbackTakesTilesWithoutPrefixAndMissingFilesCount)
{
    // Static, so the lambda below can use it without a capture. It is cleared first because it
    // outlives one run of the test.
    static std::vector<std::tuple<int64_t, int, int, int, Blob>> received;
    received.clear();
    EKRasterImporter importer;
    importer.SetStorageType(EKERI_CALLBACK);
    importer.SetTileFileType(EKTFT_ZMQ);
    // The callback gets the column before the row, and the user value 42 is handed back with each
    // tile.
    importer.SetWriteTileToUserFunc(
        [](int64_t user, int col, int row, int level, unsigned char* bytes, int length) {
            // Copies the bytes at once, so the later comparison does not depend on how long the
            // importer keeps them.
            received.emplace_back(user, col, row, level, Blob(bytes, bytes + length));
        },
        42);

    EKArray<EKSLevelRangeTileFile> files;
    // This file is not written. It counts as one failed tile although its range has two positions,
    // and WriteTempParentLevelTile still returns true and goes on to the next file.
    files.Add(ScTest::LevelRange(6, 1, 1, 2, 3, Path("missing.tmp")));
    files.Add(ScTest::LevelRange(6, 7, 7, 8, 9, Path("present.tmp")));
    // Ten bytes per blob, read through the 7-byte buffer as more than one piece. The callback has
    // to get what follows the first eight bytes, here the column and 0xAB.
    ASSERT_TRUE(ScTest::WriteLevelRangeFile(files[1], [](int, int c) {
        return Blob{'Z', 'M', 'Q', 1, 3, 0, 0, 0, (unsigned char)c, 0xAB};
    }));
    EXPECT_TRUE(importer.WriteTempParentLevelTile(files, m_buffer.data(), m_buffer.size()));
    const std::vector<std::tuple<int64_t, int, int, int, Blob>> expected = {
        {42, 8, 7, 6, Blob{8, 0xAB}},
        {42, 9, 7, 6, Blob{9, 0xAB}},
    };
    EXPECT_EQ(expected, received);
    EXPECT_EQ(1u, importer.GetFailedTileCount());
    EXPECT_FALSE(QFile::exists(m_dir.filePath("present.tmp")));
}
