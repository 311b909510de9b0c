// Pyramid clipping without polygons: what is kept, cut, dropped and re-encoded, terrain bags,
// empty ranges, levels beyond the source, and the output reaching its path only when finished.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <memory>

#include "accessorfixtures.h"
#include "ekpyramidplugin.h"
#include "ekrasterclip.h"
#include "ekterraindata.h"
#include "ekzrpimageaccessor.h"
#include "zrpfixtures.h"

using namespace EKC;
using PyramidTest::Bytes;
using ScTest::Ek;

namespace {

// Corners in the order west, north, east, south: 100–112°E, 20–32°N.
const EKRect2d kBounds(100, 32, 112, 20);

class ScAccessorClip : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString Path(const char* name) const { return m_dir.filePath(name); }

    // PNG tiles at levels 6 and 7.
    QString WriteImages()
    {
        const QString path = Path("src.zrp");
        auto writer = ScTest::LatLonWriter(EKTFT_PNG, kBounds, 6, 7);
        EXPECT_TRUE(writer.Write(path.toStdString(), [](int level, int row, int col) {
            return ScTest::ColourTile(EKTFT_PNG, level, row, col);
        }));
        return path;
    }

    // Clips src to 103–109°E, 23–29°N at the given levels into out.zrp.
    bool ClipTo(const QString& src, int first, int last, EKRasterClip* pClip = nullptr)
    {
        // Stands in when the caller passes no clip. Tests that need a flag set beforehand, or want
        // to reuse the object, pass their own.
        EKRasterClip own;
        EKRasterClip& clip = pClip ? *pClip : own;
        clip.SetSrcPath(Ek(src));
        clip.SetSavePath(Ek(Path("out.zrp")));
        // Takes west, south, east, north, a different order from EKRect2d, then the first and last
        // level.
        clip.SetClipRange(103, 23, 109, 29, first, last);
        return clip.Clip();
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(ScAccessorClip, KeepsCutsAndDropsImageTiles)
{
    EKRasterClip clip;
    // The call toggles the flag, so two of them leave the clip keeping what is inside the range.
    clip.SetComplement();
    clip.SetComplement();
    EXPECT_FALSE(clip.IsComplement());
    ASSERT_TRUE(ClipTo(WriteImages(), 6, 7, &clip));

    EKZRPImageAccessor out;
    out.SetDataPath(Ek(Path("out.zrp")));
    ASSERT_TRUE(out.IsOpened());
    // PNG image tiles come out as ZMQ; terrain keeps its type, as the next test shows.
    EXPECT_EQ(EKTFT_ZMQ, out.GetZRPHeader().GetTileFileType());
    EXPECT_EQ(EKRect2d(103, 29, 109, 23), out.GetZRPHeader().GetBounds());
    EXPECT_EQ(6, out.GetZRPHeader().GetBeginLevel());

    // Level 7: column 101 and row 73 lie inside, 100 and 72 across the west and south edges,
    // 99 and 71 outside.
    std::unique_ptr<EKImageData> inside(out.LoadImageData(7, 73, 101));
    ASSERT_TRUE(inside);
    // ColourTile derives a tile's colour from its address, here 280 % 256 = 24 with row 73 and
    // column 101, so a tile stored under the wrong address would be noticed.
    EXPECT_TRUE(ScTest::HasColour(ScTest::PixelAt(*inside, 16, 16), 40 * 7 % 256, 73, 101));
    // A tile wholly inside may come back with or without alpha; if it has alpha, even its corner
    // must be opaque.
    if (inside->GetPixelSize() == 4)
        EXPECT_EQ(255, ScTest::PixelAt(*inside, 0, 0)[3]);

    // The clip corner at 103°E, 23°N cuts this tile. With 2.8125° over 32 pixels, the kept part
    // starts near pixel column 20 and row 6, and the rest needs alpha to be transparent.
    std::unique_ptr<EKImageData> cut(out.LoadImageData(7, 72, 100));
    ASSERT_TRUE(cut);
    ASSERT_EQ(4, cut->GetPixelSize());
    EXPECT_EQ(0, ScTest::PixelAt(*cut, 0, 0)[3]);      // 101.25°E, 22.5°N
    EXPECT_EQ(255, ScTest::PixelAt(*cut, 31, 31)[3]);  // 104.06°E, 25.31°N
    EXPECT_TRUE(ScTest::HasColour(ScTest::PixelAt(*cut, 31, 31), 40 * 7 % 256, 72, 100));

    unsigned char* pBytes = nullptr;
    uint32_t nSize = 0;
    // Row 71 ends at 22.5°N and column 99 at 101.25°E, both short of the range. The second call
    // has a good row, so the column alone rules it out.
    EXPECT_FALSE(out.LoadRawData(7, 71, 99, pBytes, nSize));
    EXPECT_FALSE(out.LoadRawData(7, 73, 99, pBytes, nSize));

    EKPyramidPlugin reader;
    ASSERT_TRUE(reader.OpenForRead(Ek(Path("out.zrp"))));
    EKImageData* pImage = nullptr;
    EXPECT_EQ(EKGR_DELIVERED, reader.FetchImageData(pImage, 6, 36, 50));
    // A delivered image belongs to the caller.
    delete pImage;
}

TEST_F(ScAccessorClip, TerrainKeepsItsTypeAndZeroesOutside)
{
    const QString src = Path("terrain.zrp");
    PyramidTest::ZrpWriter writer(EKTFT_ZBZ, 4, 4, kBounds, 6, 6);
    writer.Header().SetGeoReferenceType(EKGRT_LATLON);
    ASSERT_TRUE(writer.Write(src.toStdString(), PyramidTest::TerrainBlob));
    ASSERT_TRUE(ClipTo(src, 6, 6));

    EKPyramidPlugin before, after;
    ASSERT_TRUE(before.OpenForRead(Ek(src)));
    ASSERT_TRUE(after.OpenForRead(Ek(Path("out.zrp"))));
    EKZRPImageAccessor out;
    out.SetDataPath(Ek(Path("out.zrp")));
    EXPECT_EQ(EKTFT_ZBZ, out.GetZRPHeader().GetTileFileType());

    // Tile (36, 50) spans 101.25–106.875°E, 22.5–28.125°N: only its north-east corner is inside.
    EKTerrainData *pSource = nullptr, *pClipped = nullptr;
    // The same tile is fetched from source and output, so kept heights can be compared with their
    // originals.
    ASSERT_EQ(EKGR_DELIVERED, before.FetchTerrainData(pSource, 6, 36, 50));
    ASSERT_EQ(EKGR_DELIVERED, after.FetchTerrainData(pClipped, 6, 36, 50));
    std::unique_ptr<EKTerrainData> source(pSource), clipped(pClipped);
    int zeroCorners = 0;
    // The four corner samples of a 33 × 33 tile. Sample (32, 32), at 106.875°E, 28.125°N, is the
    // one within the range.
    for (int r : {0, 32})
        for (int c : {0, 32})
        {
            if (clipped->GetValue(r, c) == 0.0)
                ++zeroCorners;
            else
                EXPECT_NEAR(source->GetValue(r, c), clipped->GetValue(r, c), 0.5);
        }
    EXPECT_EQ(3, zeroCorners);
    // The centre, at 104.06°E, 25.31°N, lies inside. Its source height must not be zero, or the
    // comparison below could not tell a kept sample from a cleared one.
    EXPECT_NE(0.0, source->GetValue(16, 16));
    EXPECT_NEAR(source->GetValue(16, 16), clipped->GetValue(16, 16), 0.5);
}

TEST_F(ScAccessorClip, RangeWithoutSourceTilesGivesAnEmptyIndex)
{
    const QString src = WriteImages();
    EKRasterClip clip;
    clip.SetSrcPath(Ek(src));
    clip.SetSavePath(Ek(Path("out.zrp")));
    // The range 0–5° misses the source's 100–112°E altogether, yet the clip is expected to
    // succeed.
    clip.SetClipRange(0, 0, 5, 5, 6, 7);
    ASSERT_TRUE(clip.Clip());
    const Bytes bytes = ScTest::ReadBytes(Path("out.zrp"));
    ASSERT_GE(bytes.size(), 188u);
    // The index size is a 64-bit value in the last eight of the header's 188 bytes, 180 to 187.
    // The file then ends with the index, whose bytes are zero because no tile has a blob.
    const uint64_t indexSize = ScTest::GetU64(bytes, 180);
    EXPECT_GT(indexSize, 0u);
    EXPECT_EQ(188 + indexSize, bytes.size());
    for (size_t i = 188; i < bytes.size(); ++i)
        ASSERT_EQ(0, bytes[i]) << i;
    EKPyramidPlugin reader;
    EXPECT_TRUE(reader.OpenForRead(Ek(Path("out.zrp"))));
}

TEST_F(ScAccessorClip, LevelsBeyondTheSourceAreAbsent)
{
    // The source has levels 6 and 7, so 8 and 9 are asked for without data behind them.
    ASSERT_TRUE(ClipTo(WriteImages(), 7, 9));
    EKZRPImageAccessor out;
    out.SetDataPath(Ek(Path("out.zrp")));
    ASSERT_TRUE(out.IsOpened());
    unsigned char* pBytes = nullptr;
    uint32_t nSize = 0;
    // Shows that level 7 was really written, so the refusals below are not those of an empty file.
    // The buffer is the caller's to free with delete[].
    ASSERT_TRUE(out.LoadRawData(7, 73, 101, pBytes, nSize));
    delete[] pBytes;
    for (int level : {8, 9})
    {
        // Walks the range the output itself declares for the level, so the tiles are refused for
        // having no data, not for lying outside the index.
        const EKLeveIndexlInfo info = out.GetLevelIndexInfo()[level];
        for (int row = info.rowMin; row <= info.rowMax; ++row)
            for (int col = info.colMin; col <= info.colMax; ++col)
                EXPECT_FALSE(out.LoadRawData(level, row, col, pBytes, nSize)) << level << "/" << row << "/" << col;
    }
}

TEST_F(ScAccessorClip, UnusableClipLevelsAreRefused)
{
    const QString src = WriteImages();
    // First level above the last, then a last level of 31: both are refused before a file appears
    // at the output path.
    EXPECT_FALSE(ClipTo(src, 7, 6));
    EXPECT_FALSE(ClipTo(src, 6, 31));
    EXPECT_FALSE(QFile::exists(Path("out.zrp")));
}

TEST_F(ScAccessorClip, CancelLeavesNoFileAndKeepsAnOlderOne)
{
    const QString src = WriteImages();
    EKRasterClip clip;
    // Set on the clip before ClipTo configures it, and still in force for the second call below.
    clip.SetEscape(1);
    EXPECT_FALSE(ClipTo(src, 6, 7, &clip));
    EXPECT_FALSE(QFile::exists(Path("out.zrp")));

    const Bytes older = {'o', 'l', 'd'};
    ASSERT_TRUE(PyramidTest::WriteBytes(Path("out.zrp").toStdString(), older));
    EXPECT_FALSE(ClipTo(src, 6, 7, &clip));
    EXPECT_EQ(older, ScTest::ReadBytes(Path("out.zrp")));
    // The exact listing also shows that no temporary file stays behind.
    EXPECT_EQ(QStringList({"out.zrp", "src.zrp"}), ScTest::Entries(m_dir.path()));
}
