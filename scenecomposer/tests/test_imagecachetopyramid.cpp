// Tile folders of the system's layout packed into pyramid files: the description, the byte
// copy and re-encoding, the restriction, the zeroed index and what a cancel leaves.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <memory>
#include <vector>

#include "ekfeature.h"
#include "ekfeaturelist.h"
#include "ekfile.h"
#include "ekgeopolygon3d.h"
#include "ekimagecacheconverter.h"
#include "ekimagecachetopyramid.h"
#include "ekimagedata.h"
#include "ekimgutility.h"
#include "ekleveindexlinfo.h"
#include "ekpyramidplugin.h"
#include "ekutility.h"
#include "ekzrpimageaccessor.h"
#include "ekzrplayoutwriter.h"
#include "scenecomposerfixtures.h"
#include "zrpfixtures.h"

using namespace EKC;
using PyramidTest::Bytes;

namespace {

const int kTileSize = 32;

// The tiles of the range (100°–110°, 20°–30°) at levels 3 and 4.
struct TileKey
{
    // Level, row and column of a tile. A level L tile spans 360 / 2^L degrees, with columns
    // counted from −180° and rows from −180° of latitude, so rows at 0° start at half the count.
    int level, row, col;
};
const TileKey kTiles[] = {{3, 4, 6}, {4, 8, 12}, {4, 9, 12}};

// Returns a tile of one colour as an encoded image file in memory, or no bytes if encoding fails.
// Callers have to check for the empty result, as MakeCache does.
Bytes EncodedTile(const char* ext, unsigned char r, unsigned char g, unsigned char b)
{
    std::vector<unsigned char> pixels(size_t(kTileSize) * kTileSize * 3);
    for (size_t i = 0; i < pixels.size(); i += 3)
    {
        // Pixels are stored blue, green, red, which is why the checks further down read red at
        // offset 2.
        pixels[i] = b;
        pixels[i + 1] = g;
        pixels[i + 2] = r;
    }
    unsigned char* pOut = nullptr;
    unsigned int nOut = 0;
    if (!EKImgUtility::SaveImageToMemory(pixels.data(), kTileSize, kTileSize, 24, pOut, nOut, ext))
        return {};
    // The encoder hands over a heap buffer, so it is copied into the vector and released here with
    // delete[].
    Bytes bytes(pOut, pOut + nOut);
    delete[] pOut;
    return bytes;
}

void AddSquare(EKFeatureList& list, double west, double south, double east, double north)
{
    // The ring is closed: the first corner comes again as the fifth point, hence the count of 5
    // given to Make.
    const EKPoint3d ring[] = {EKPoint3d(west, south, 0), EKPoint3d(east, south, 0), EKPoint3d(east, north, 0),
                              EKPoint3d(west, north, 0), EKPoint3d(west, south, 0)};
    auto* polygon = new EKGeoPolygon3D;
    polygon->Make(ring, 5);
    auto* feature = new EKFeature;
    feature->SetGeometryDirectly(polygon);
    list.Add(feature);
}

// Succeeds only if every byte was written. The comparison uses the UTF-8 length, which can differ
// from the number of characters in the QString. An existing file is truncated, so one path can
// serve several cases in turn.
bool WriteText(const QString& path, const QString& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text.toUtf8()) == text.toUtf8().size();
}

// State shared with the progress callback, which gets its address as the integer user value. It
// must live until Convert has returned.
struct Progress
{
    EKBuilderDataProcessor* builder = nullptr;
    int calls = 0;
};

// Lets the first progress call pass and cancels at the second, so the packer is stopped after it
// has begun work. Later calls only raise the count and don't set the flag again.
void CancelAtSecondCall(int64_t user, double, const EKString&)
{
    auto* p = reinterpret_cast<Progress*>(user);
    if (++p->calls == 2)
        p->builder->SetEscape(1);
}

// Each test gets its own temporary folder, with the cache and its description in the subfolder
// "cache" and the pyramid beside it. The usual order is MakeCache or SaveDescription, then
// LoadCache, then Convert, then reading the result back through Raw, Entry or an accessor.
class ScCacheToPyramid : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Only the folder is made here. Neither the description nor the output exists yet, so
        // tests can check that a refused run creates no output.
        m_git = m_dir.filePath("cache/c.git");
        m_zrp = m_dir.filePath("out.zrp");
        ASSERT_TRUE(QDir().mkpath(m_dir.filePath("cache")));
    }

    // Tiles of one colour each below cache/<localPath> and the description naming them.
    void MakeCache(const char* ext, const char* localPath = "./")
    {
        for (const TileKey& t : kTiles)
        {
            const QString folder = QString("%1/%2/%3/%4").arg(m_dir.filePath("cache"), localPath).arg(t.level).arg(t.row);
            ASSERT_TRUE(QDir().mkpath(folder));
            // The colour identifies the tile: red is 40 × level, so 120 at level 3 and 160 at
            // level 4, while green is the row and blue the column. Tests that decode a tile
            // compare red, whose steps of 40 are far wider than the tolerance of 8.
            const Bytes bytes = EncodedTile(ext, 40 * t.level, t.row, t.col);
            ASSERT_FALSE(bytes.empty());
            ASSERT_TRUE(PyramidTest::WriteBytes(QString("%1/%2.%3").arg(folder).arg(t.col).arg(ext).toStdString(),
                                                bytes));
        }
        // EKRect2d takes left, top, right, bottom, so north comes before south here, unlike in
        // SetConvertRange.
        SaveDescription(ext, localPath, EKRect2d(100, 30, 110, 20), 3, 4);
    }

    // Writes only the description, without any tile files. It returns void because the ASSERT
    // macros of gtest need that.
    void SaveDescription(const char* ext, const char* localPath, const EKRect2d& bounds, int begin, int end)
    {
        EKSLevelBounds levels;
        levels.bounds = bounds;
        levels.beginLevel = begin;
        levels.endLevel = end;
        ASSERT_TRUE(EKUtility::SaveGIT(ScTest::Ek(m_git), levels, ext, kTileSize, 0, "c", localPath, EKString()));
    }

    // The source file of a tile as stored on disk, used as the expected value for a byte copy. The
    // slash between localPath and the level is added here, so the argument needs none.
    Bytes CacheFile(const TileKey& t, const char* ext, const char* localPath = ".") const
    {
        return ScTest::ReadBytes(
            QString("%1/%2/%3/%4/%5.%6").arg(m_dir.filePath("cache"), localPath).arg(t.level).arg(t.row).arg(t.col).arg(ext));
    }

    // The packer reading the description's cache into the output file.
    bool LoadCache(EKImageCacheToPyramid& packer) const
    {
        // Kind 1 makes the packer read a tile folder. Settings meant to differ from the
        // description, such as range or tile type, are made after this call in the tests.
        packer.SetSrcCacheType(1);
        packer.SetSavePath(ScTest::Ek(m_zrp));
        return packer.LoadGIT(ScTest::Ek(m_git));
    }

    // Returns the stored bytes of a tile without decoding them, and frees the buffer that the
    // reader allocated. An empty result means that the reader delivered no tile, which the tests
    // use to show that nothing was stored.
    static Bytes Raw(EKZRPImageAccessor& reader, const TileKey& t)
    {
        unsigned char* p = nullptr;
        uint32_t n = 0;
        if (!reader.LoadRawData(t.level, t.row, t.col, p, n))
            return {};
        Bytes bytes(p, p + n);
        delete[] p;
        return bytes;
    }

    // The 12 bytes of an item's index entry in the written file.
    Bytes Entry(const TileKey& t) const
    {
        // The accessor only supplies the level index from which EntryPos works out the offset. The
        // entry itself is cut from the raw file, so it can be checked even where no tile is
        // stored. A tile outside the index gives no bytes, which differs from the twelve zero
        // bytes of an entry that was never filled.
        EKZRPImageAccessor reader;
        reader.SetDataPath(ScTest::Ek(m_zrp));
        uint64_t pos = 0;
        if (!EKZRPLayoutWriter::EntryPos(reader.GetLevelIndexInfo(), t.level, t.row, t.col, pos))
            return {};
        const Bytes file = ScTest::ReadBytes(m_zrp);
        return Bytes(file.begin() + pos, file.begin() + pos + 12);
    }

    QTemporaryDir m_dir;
    QString m_git;
    QString m_zrp;
};

} // namespace

// Checks that the converter and the packer agree on the description format: one writes
// cache/c.git, made up of the save path and the data name, and the other reads it back.
TEST_F(ScCacheToPyramid, LoadGITReadsTheConvertersDescription)
{
    EKImageCacheConverter converter;
    converter.SetSavePath(ScTest::Ek(m_dir.filePath("cache")));
    converter.SetDataName("c");
    converter.SetSampleSize(64);
    converter.SetBeginLevel(3);
    converter.SetEndLevel(4);
    // 100.5 and 30.25 have exact binary forms, so the bounds can be compared without a tolerance
    // after their trip through text.
    converter.SetConverRange(EKRect2d(100.5, 30.25, 110, 20));
    converter.Convert();

    EKImageCacheToPyramid packer;
    ASSERT_TRUE(packer.LoadGIT(ScTest::Ek(m_git)));
    const EKZRPHeader& h = packer.GetPyramidHeader();
    EXPECT_EQ(h.GetTileSampleSize(), 64);
    EXPECT_EQ(h.GetTileFileType(), EKTFT_JPEG);
    double west, south, east, north;
    h.GetBounds(west, south, east, north);
    EXPECT_EQ(west, 100.5);
    EXPECT_EQ(south, 20.0);
    EXPECT_EQ(east, 110.0);
    EXPECT_EQ(north, 30.25);
    EXPECT_EQ(h.GetBeginLevel(), 3);
    EXPECT_EQ(h.GetEndLevel(), 4);
    EXPECT_EQ(packer.GetCacheTileFileExt(), EKString("jpeg"));
    EXPECT_EQ(packer.GetCachePath(), ScTest::Ek(m_dir.filePath("cache") + "/"));
}

// A refused description must change nothing in the packer, so header, cache path and extension are
// compared with their state before the call.
TEST_F(ScCacheToPyramid, LoadGITRefusesValuesThatCannotMakeAPyramid)
{
    const char* good = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DataDefine><FileSize>%1</FileSize>"
                       "<LocalPath>./</LocalPath><FileExt>png</FileExt><Range><west>%2</west><east>110</east>"
                       "<south>20</south><north>30</north><levelBegin>%3</levelBegin><levelEnd>%4</levelEnd>"
                       "</Range></DataDefine>";
    struct Case
    {
        const char* name;
        const char* size;
        const char* west;
        const char* begin;
        const char* end;
    };
    // Each row spoils a single value of the set 32, 100, 3, 4 and keeps the others good, so a
    // refusal can be traced to that value.
    const Case cases[] = {{"tile size 0", "0", "100", "3", "4"},
                          {"tile size 100000", "100000", "100", "3", "4"},
                          {"level 40", "32", "100", "3", "40"},
                          {"begin after end", "32", "100", "5", "4"},
                          {"west nan", "32", "nan", "3", "4"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const QString text = QString(good).arg(c.size, c.west, c.begin, c.end);
        ASSERT_TRUE(WriteText(m_git, text));
        EKImageCacheToPyramid packer;
        packer.SetCachePath("before/");
        const Bytes before = PyramidTest::HeaderBytes(packer.GetPyramidHeader());
        EXPECT_FALSE(packer.LoadGIT(ScTest::Ek(m_git)));
        EXPECT_EQ(PyramidTest::HeaderBytes(packer.GetPyramidHeader()), before);
        EXPECT_EQ(packer.GetCachePath(), EKString("before/"));
        // The description names png, so finding jpeg here shows that the extension was not taken
        // over before the check failed.
        EXPECT_EQ(packer.GetCacheTileFileExt(), EKString("jpeg"));
    }
    // The same template with good values loads, which proves that the refusals above came from the
    // changed values and not from the template.
    ASSERT_TRUE(WriteText(m_git, QString(good).arg("32", "100", "3", "4")));
    EKImageCacheToPyramid packer;
    EXPECT_TRUE(packer.LoadGIT(ScTest::Ek(m_git)));
    ASSERT_TRUE(WriteText(m_git, "not a description"));
    EXPECT_FALSE(packer.LoadGIT(ScTest::Ek(m_git)));
}

// With equal extensions the tile files must arrive byte for byte, since decoding and encoding a
// JPEG again would lose quality. With a different target type each tile is decoded and encoded
// anew.
TEST_F(ScCacheToPyramid, SameExtensionsCopyBytesAndOthersAreReencoded)
{
    MakeCache("jpeg");
    {
        EKImageCacheToPyramid packer;
        ASSERT_TRUE(LoadCache(packer));
        ASSERT_TRUE(packer.Convert());
    }
    EKZRPImageAccessor reader;
    reader.SetDataPath(ScTest::Ek(m_zrp));
    ASSERT_TRUE(reader.IsOpened());
    EKPyramidPlugin plugin;
    // The plugin is a second way to read the pyramid and must deliver the same bytes as the
    // accessor.
    ASSERT_TRUE(plugin.OpenForRead(ScTest::Ek(m_zrp)));
    for (const TileKey& t : kTiles)
    {
        SCOPED_TRACE(testing::Message() << t.level << "/" << t.row << "/" << t.col);
        const Bytes file = CacheFile(t, "jpeg");
        EXPECT_EQ(Raw(reader, t), file);
        unsigned char* p = nullptr;
        unsigned int n = 0;
        ASSERT_TRUE(plugin.LoadRawData(t.level, t.row, t.col, p, n));
        EXPECT_EQ(Bytes(p, p + n), file);
        delete[] p;
    }
    // Level 4, row 9, column 13 lies outside the range and has no entry.
    EXPECT_TRUE(Raw(reader, {4, 9, 13}).empty());

    EKImageCacheToPyramid packer;
    ASSERT_TRUE(LoadCache(packer));
    // Set after loading, so the source stays jpeg while the target becomes PNG. The two differ,
    // which forces re-encoding, and the output of the first run is replaced.
    packer.SetTileFileType(EKTFT_PNG);
    ASSERT_TRUE(packer.Convert());
    EKZRPImageAccessor png;
    png.SetDataPath(ScTest::Ek(m_zrp));
    for (const TileKey& t : kTiles)
    {
        const Bytes raw = Raw(png, t);
        // The PNG signature is 8 bytes long and has the letters P and N at offsets 1 and 2. The
        // size check must come first, because a missing tile gives an empty vector.
        ASSERT_GT(raw.size(), 8u);
        EXPECT_EQ(raw[1], 'P');
        EXPECT_EQ(raw[2], 'N');
        const std::unique_ptr<EKImageData> image(png.LoadImageData(t.level, t.row, t.col));
        ASSERT_TRUE(image);
        // Red of the first pixel. The tolerance allows for the loss in the JPEG source.
        EXPECT_NEAR(image->GetData()[2], 40 * t.level, 8);
    }
}

TEST_F(ScCacheToPyramid, ALocalPathWithoutTrailingSlashStillFindsTheTiles)
{
    // Without a separator, "tiles" and level 3 would run together as "tiles3" and no file would be
    // found. MakeCache has already asserted that the encoded tiles aren't empty, so the comparison
    // below can't pass on two empty results.
    MakeCache("jpeg", "tiles");
    EKImageCacheToPyramid packer;
    ASSERT_TRUE(LoadCache(packer));
    ASSERT_TRUE(packer.Convert());
    EKZRPImageAccessor reader;
    reader.SetDataPath(ScTest::Ek(m_zrp));
    for (const TileKey& t : kTiles)
        EXPECT_EQ(Raw(reader, t), CacheFile(t, "jpeg", "tiles"));
}

// A cancelled run must not touch the save path, whether it was free or held a file. The old
// content is four bytes that are no pyramid, so any write would show.
TEST_F(ScCacheToPyramid, ACancelLeavesAnOlderFileAsItWas)
{
    MakeCache("jpeg");
    for (bool older : {false, true})
    {
        SCOPED_TRACE(older);
        const Bytes before = {1, 2, 3, 4};
        if (older) {
            ASSERT_TRUE(PyramidTest::WriteBytes(m_zrp.toStdString(), before));
        }
        EKImageCacheToPyramid packer;
        Progress progress;
        progress.builder = &packer;
        packer.SetGetProgressInfoFunc(CancelAtSecondCall, reinterpret_cast<int64_t>(&progress));
        ASSERT_TRUE(LoadCache(packer));
        EXPECT_FALSE(packer.Convert());
        EXPECT_EQ(QFile::exists(m_zrp), older);
        if (older) {
            EXPECT_EQ(ScTest::ReadBytes(m_zrp), before);
        }
        // The temporary folder holds "cache" and, in the second pass, the old output. A working
        // file left behind would raise the count.
        EXPECT_EQ(ScTest::Entries(m_dir.path()).size(), older ? 2 : 1);
    }
}

// The file holds 188 bytes of header and then the index. A small index is written at its exact
// size, while a large one is filled up to whole mebibytes.
TEST_F(ScCacheToPyramid, TheIndexIsZeroedInOneWriteOrWholeMebibytes)
{
    struct Case
    {
        int level;
        uint64_t fileSize;
    };
    // The whole world at level L: columns 0 … 2^L (the east edge starts one more), rows of −90 … 90.
    auto entries = [](int level) {
        // At level 3, s is 45°: 8 + 1 = 9 columns and 6 − 2 + 1 = 5 rows make 45 entries, or 540
        // bytes. At level 9 it is 513 × 257 = 131841 entries, or 1582092 bytes, which lies between
        // one and two mebibytes.
        const double s = 360.0 / std::ldexp(1.0, level);
        const uint64_t cols = uint64_t(std::floor(360.0 / s)) + 1;
        const uint64_t rows = uint64_t(std::floor(270.0 / s)) - uint64_t(std::floor(90.0 / s)) + 1;
        return cols * rows;
    };
    const uint64_t n3 = entries(3), n9 = entries(9);
    ASSERT_GT(n3 * 12, 120u);
    ASSERT_GT(n9 * 12, 1048576u);
    ASSERT_LE(n9 * 12, 2097152u);
    const Case cases[] = {{3, 188 + n3 * 12}, {9, 188 + 2097152}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.level);
        // No tile files are made, so Convert finds nothing to store and the file ends with the
        // empty index.
        SaveDescription("jpeg", "./", EKRect2d(-180, 90, 180, -90), c.level, c.level);
        EKImageCacheToPyramid packer;
        ASSERT_TRUE(LoadCache(packer));
        ASSERT_TRUE(packer.Convert());
        const Bytes file = ScTest::ReadBytes(m_zrp);
        ASSERT_EQ(file.size(), c.fileSize);
        // The eight bytes at 180 end just where the index begins. They hold the index's true size,
        // not the rounded one, so at level 9 they say 1582092 although 2097152 bytes follow.
        EXPECT_EQ(ScTest::GetU64(file, 180), (c.level == 3 ? n3 : n9) * 12);
        EXPECT_EQ(std::count(file.begin() + 188, file.end(), 0), std::ptrdiff_t(file.size() - 188));
    }
}

TEST_F(ScCacheToPyramid, PolygonsClipCrossingTilesAndDropTilesWithNothingInside)
{
    MakeCache("png");
    // Tile 3/4/6 starts at 6 × 45 − 180 = 90° east and 4 × 45 − 180 = 0° north. Its 32 samples
    // include both edges, hence the step of 45/31: samples 7 and 8 lie at 100.16° and 101.61°
    // east, samples 14 and 15 at 20.32° and 21.77° north.
    struct Case
    {
        const char* name;
        EKRect2d square;
        bool stored;
    };
    // Level 3 samples every 45/31 degrees: 100.16° and 101.61°, 20.32° and 21.77° fall around
    // the first square, so none of its pixels is inside.
    const Case cases[] = {{"between the samples", EKRect2d(100.3, 21.2, 101.0, 20.5), false},
                          {"over many samples", EKRect2d(95, 25, 105, 10), true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EKFeatureList polygons;
        AddSquare(polygons, c.square.left, c.square.bottom, c.square.right, c.square.top);
        EKImageCacheToPyramid packer;
        ASSERT_TRUE(LoadCache(packer));
        // Narrows the run to level 3, the level for which the sample positions were worked out.
        // The description itself names levels 3 and 4.
        packer.SetConvertRange(100, 20, 110, 30, 3, 3);
        packer.SetUseRestrictedRegion(true);
        // The packer gets a pointer to the local list, which is declared before the packer and so
        // outlives it.
        packer.SetRestrictedRegions(&polygons);
        ASSERT_TRUE(packer.Convert());
        EKZRPImageAccessor reader;
        reader.SetDataPath(ScTest::Ek(m_zrp));
        // The index covers the polygons' box only.
        EXPECT_EQ(reader.GetZRPHeader().GetBounds().left, std::max(100.0, c.square.left));
        const std::unique_ptr<EKImageData> tile(reader.LoadImageData(3, 4, 6));
        if (!c.stored)
        {
            EXPECT_FALSE(tile);
            // Twelve zero bytes, not an empty result: the tile has its place in the index, but
            // nothing was stored for it.
            EXPECT_EQ(Entry({3, 4, 6}), Bytes(12, 0));
            continue;
        }
        ASSERT_TRUE(tile);
        // The source tiles have three bytes per pixel. Clipping needs a fourth for alpha, at
        // offset 3. Rows 15 and 16 both lie between 20° and 25°, whichever edge rows are counted
        // from, so the column alone decides whether the pixels checked below are inside.
        ASSERT_EQ(tile->GetPixelSize(), 4);
        // The region is the square cut to the range, 100°–105° and 20°–25°: pixel (15, 8) at
        // 101.6°, 21.8° is inside it, pixel (16, 16) at 113.2° beyond it.
        EXPECT_EQ(tile->GetData()[16 * tile->GetWidthBytes() + 16 * 4 + 3], 0);
        EXPECT_EQ(tile->GetData()[15 * tile->GetWidthBytes() + 8 * 4 + 3], 255);
    }
}

TEST_F(ScCacheToPyramid, AnUnknownSourceKindIsRefused)
{
    MakeCache("jpeg");
    EKImageCacheToPyramid packer;
    ASSERT_TRUE(LoadCache(packer));
    // Changed only after the description has loaded, so it is Convert that has to refuse, and it
    // must do so before creating the output.
    packer.SetSrcCacheType(2);
    EXPECT_FALSE(packer.Convert());
    EXPECT_FALSE(QFile::exists(m_zrp));
}

TEST_F(ScCacheToPyramid, AccessorsArePackedWithTheirOwnLevelsOnly)
{
    // A PNG pyramid of levels 3–4 read through its accessor into a ZMQ pyramid of levels 3–5.
    const QString source = m_dir.filePath("source.zrp");
    auto writer = ScTest::LatLonWriter(EKTFT_PNG, EKRect2d(100, 30, 110, 20), 3, 4);
    ASSERT_TRUE(writer.Write(source.toStdString(), [](int level, int row, int col) {
        return ScTest::ColourTile(EKTFT_PNG, level, row, col);
    }));
    EKImageCacheToPyramid packer;
    auto* accessor = new EKZRPImageAccessor;
    accessor->SetDataPath(ScTest::Ek(source));
    packer.AddImageAccessor(accessor);
    packer.SetSavePath(ScTest::Ek(m_zrp));
    // There is no description in this run, so tile size, type and range have to be set by hand.
    packer.SetTileSampleSize(kTileSize);
    packer.SetTileFileType(EKTFT_ZMQ);
    packer.SetConvertRange(100, 20, 110, 30, 3, 5);
    ASSERT_TRUE(packer.Convert());
    EKZRPImageAccessor reader;
    reader.SetDataPath(ScTest::Ek(m_zrp));
    ASSERT_TRUE(reader.IsOpened());
    for (const TileKey& t : kTiles)
    {
        SCOPED_TRACE(testing::Message() << t.level << "/" << t.row << "/" << t.col);
        const std::unique_ptr<EKImageData> tile(reader.LoadImageData(t.level, t.row, t.col));
        ASSERT_TRUE(tile);
        // Pixel size is asked from the tile, as it may come back with or without alpha. In tile
        // 3/4/6 this pixel lies at 113.2°, east of the range, and still has its colour: without
        // polygons the range selects whole tiles and doesn't clip them.
        EXPECT_NEAR(tile->GetData()[16 * tile->GetWidthBytes() + 16 * tile->GetPixelSize() + 2], 40 * t.level, 8);
    }
    // Level 5 would only repeat level 4's samples: no tile is stored for it.
    EXPECT_TRUE(Raw(reader, {5, 17, 24}).empty());
    // Level 5 tiles span 11.25°, so 5/17/24 and 5/18/25 both overlap the range. They are absent
    // because the source ends at level 4, not because of their position.
    EXPECT_TRUE(Raw(reader, {5, 18, 25}).empty());
}
