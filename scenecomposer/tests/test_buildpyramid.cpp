// The pyramid rebuild: begin level, finest tiles copied, coarser tiles from the level below,
// refusals, a second run, and the output reaching its path only when the run finished.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <memory>

#include "accessorfixtures.h"
#include "ekimgutility.h"
#include "ekmath.h"
#include "ekpyramidplugin.h"
#include "ekrasterbuildpyramid.h"
#include "ekzrpimageaccessor.h"
#include "zrpfixtures.h"

using namespace EKC;
using PyramidTest::Bytes;
using ScTest::Ek;

namespace {

// 81 tiles at level 8; level 7 tile (72, 100) lies inside, (71, 99) across the south-west edge.
const EKRect2d kSource(100.3, 31.7, 111.7, 20.3);

// Each test writes a small source pyramid into its own temporary folder, rebuilds it and reopens
// the result through an accessor, so the checks see what reached the disk.
class ScAccessorRebuild : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString Path(const char* name) const { return m_dir.filePath(name); }

    // Each tile's colour encodes its address: 40 × level modulo 256, then row, then column. A test
    // can therefore tell from one output pixel which source tile it came from.
    QString WriteSource(const char* name, EKETileFileType type, const EKRect2d& bounds, int begin, int end,
                        int tileSize = 32)
    {
        const QString path = Path(name);
        auto writer = ScTest::LatLonWriter(type, bounds, begin, end, tileSize);
        EXPECT_TRUE(writer.Write(path.toStdString(), [type, tileSize](int level, int row, int col) {
            return ScTest::ColourTile(type, level, row, col, tileSize);
        }));
        return path;
    }

    // A new builder for each call, so no region, escape flag or level carries over; tests that
    // need such state create their own builder.
    bool Rebuild(const QString& src, const QString& out)
    {
        EKRasterBuildPyramid build;
        build.SetSrcPath(Ek(src));
        build.SetSavePath(Ek(out));
        return build.Build();
    }

    // The decoded output tile of (level, row, col), or null.
    static std::unique_ptr<EKImageData> Tile(EKZRPImageAccessor& accessor, int level, int row, int col)
    {
        // The accessor hands over a raw pointer that the caller must delete; the unique_ptr takes
        // that over.
        return std::unique_ptr<EKImageData>(accessor.LoadImageData(level, row, col));
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(ScAccessorRebuild, BeginLevelFollowsTheExtent)
{
    struct Case
    {
        const char* name;
        EKRect2d bounds;
        int finest;
        int begin;
    };
    // A tile spans 360° / 2^level. At level 1 one of 256 samples is 180 / 256, about 0.70°, so 1°
    // still covers more than one sample; at level 0 it would not. For 0.01° the same holds from
    // level 8, where a sample is about 0.0055°.
    const Case cases[] = {
        {"1 degree", EKRect2d(100, 21, 101, 20), 5, 1},
        {"0.01 degree", EKRect2d(100.001, 20.011, 100.011, 20.001), 12, 8},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const QString out = Path("out.zrp");
        ASSERT_TRUE(Rebuild(WriteSource("src.zrp", EKTFT_ZMQ, c.bounds, c.finest, c.finest), out));
        EKZRPImageAccessor result;
        result.SetDataPath(Ek(out));
        ASSERT_TRUE(result.IsOpened());
        EXPECT_EQ(c.begin, result.GetZRPHeader().GetBeginLevel());
        EXPECT_EQ(c.finest, result.GetZRPHeader().GetEndLevel());
        EXPECT_EQ(EKTFT_ZMQ, result.GetZRPHeader().GetTileFileType());
    }
}

TEST_F(ScAccessorRebuild, FinestTilesAreCopiedOrConverted)
{
    for (EKETileFileType type : {EKTFT_ZMQ, EKTFT_PNG})
    {
        SCOPED_TRACE(type);
        const QString src = WriteSource("src.zrp", type, kSource, 8, 8);
        const QString out = Path("out.zrp");
        ASSERT_TRUE(Rebuild(src, out));
        EKZRPImageAccessor source, result;
        source.SetDataPath(Ek(src));
        result.SetDataPath(Ek(out));
        // The ranges are inclusive at both ends, hence the <= in both loops.
        const EKLeveIndexlInfo info = source.GetLevelIndexInfo()[8];
        int tiles = 0;
        for (int row = info.rowMin; row <= info.rowMax; ++row)
            for (int col = info.colMin; col <= info.colMax; ++col)
            {
                unsigned char *a = nullptr, *b = nullptr;
                uint32_t na = 0, nb = 0;
                ASSERT_TRUE(source.LoadRawData(8, row, col, a, na));
                ASSERT_TRUE(result.LoadRawData(8, row, col, b, nb));
                // The buffers come back as raw arrays owned by the caller, so they are wrapped for
                // delete[] before the checks.
                std::unique_ptr<unsigned char[]> ownA(a), ownB(b);
                // A tile already in the output format must pass through byte for byte. A PNG tile
                // is re-encoded, so only its new format can be compared here and its colour is
                // checked below.
                if (type == EKTFT_ZMQ)
                    EXPECT_EQ(Bytes(a, a + na), Bytes(b, b + nb));
                else
                    EXPECT_EQ(EKString("zmq"), EKImgUtility::SniffImageFormat(b, nb));
                ++tiles;
            }
        // kSource touches rows 142 to 150 and columns 199 to 207 at level 8, 9 × 9 tiles.
        EXPECT_EQ(81, tiles);
        // A converted tile keeps its colour.
        auto tile = Tile(result, 8, 145, 200);
        ASSERT_TRUE(tile);
        EXPECT_TRUE(ScTest::HasColour(ScTest::PixelAt(*tile, 5, 5), 40 * 8 % 256, 145, 200));
    }
}

TEST_F(ScAccessorRebuild, CoarserTilesAreOpaqueInsideAndTransparentAtTheEdge)
{
    const QString out = Path("out.zrp");
    ASSERT_TRUE(Rebuild(WriteSource("src.zrp", EKTFT_ZMQ, kSource, 8, 8), out));
    EKZRPImageAccessor result;
    result.SetDataPath(Ek(out));

    // Its four children, rows 144 to 145 and columns 200 to 201 at level 8, all lie within the
    // source, so no transparency is needed. The tolerance of 12 below allows for lossy encoding.
    auto inside = Tile(result, 7, 72, 100);
    ASSERT_TRUE(inside);
    EXPECT_EQ(EKPF_BYTE_BGR, inside->GetPixelFormat()); // a JPEG tile
    // Its south-west quarter comes from level-8 tile (144, 200).
    EXPECT_TRUE(ScTest::HasColour(ScTest::PixelAt(*inside, 4, 4), 40 * 8 % 256, 144, 200, 12));

    auto edge = Tile(result, 7, 71, 99);
    ASSERT_TRUE(edge);
    ASSERT_EQ(EKPF_BYTE_BGRA, edge->GetPixelFormat()); // a PNG tile
    // Sample row 0 is the southern one. The tile starts near 98.4°E, 19.7°N, outside the source,
    // and ends near 101.25°E, 22.5°N, inside it, so its two opposite corners show both alpha
    // values.
    EXPECT_EQ(0, ScTest::PixelAt(*edge, 0, 0)[3]);
    EXPECT_EQ(255, ScTest::PixelAt(*edge, 31, 31)[3]);
}

TEST_F(ScAccessorRebuild, EveryCoarserLevelComesFromTheFinestAlone)
{
    // 0.5° gives begin level 2: every level from 2 to 10 gets the tile under the centre. The
    // begin level is chosen for 256-sample tiles, which sample the data even at that level.
    const QString out = Path("out.zrp");
    ASSERT_TRUE(
        Rebuild(WriteSource("src.zrp", EKTFT_ZMQ, EKRect2d(100.2, 20.7, 100.7, 20.2), 10, 10, 256), out));
    EKZRPImageAccessor result;
    result.SetDataPath(Ek(out));
    ASSERT_EQ(2, result.GetZRPHeader().GetBeginLevel());
    for (int level = 2; level <= 10; ++level)
    {
        SCOPED_TRACE(level);
        uint32_t value = 0;
        unsigned char flag = 0;
        // The point is the centre of the source, which the data covers at every level tested.
        ASSERT_TRUE(result.GetImageValue(level, 100.45, 20.45, value, flag));
        EXPECT_EQ(1, flag);
        // The coarsest tiles blend the data with the transparent pixels around it.
        if (level >= 4) {
            // Byte 2 holds the level part of the colour, 40 × 10 modulo 256 = 144. Finding 144 at
            // level 4 as well shows that the pixel descends from level 10.
            EXPECT_NEAR(40 * 10 % 256, reinterpret_cast<const unsigned char*>(&value)[2], 4);
        }
    }
}

TEST_F(ScAccessorRebuild, TerrainSourcesAreRefused)
{
    const QString src = Path("terrain.zrp");
    auto writer = PyramidTest::TerrainPyramid(3, 3);
    // Gives the terrain file the same geographic reference as the image sources, so the refusal
    // has to come from its content.
    writer.Header().SetGeoReferenceType(EKGRT_LATLON);
    ASSERT_TRUE(writer.Write(src.toStdString(), PyramidTest::TerrainBlob));
    EXPECT_FALSE(Rebuild(src, Path("out.zrp")));
    EXPECT_FALSE(QFile::exists(Path("out.zrp")));
}

TEST_F(ScAccessorRebuild, EachRunCoversItsOwnSource)
{
    const EKRect2d second(30.2, -9.8, 30.7, -10.3);
    const QString a = WriteSource("a.zrp", EKTFT_ZMQ, kSource, 8, 8);
    const QString b = WriteSource("b.zrp", EKTFT_ZMQ, second, 10, 10);
    // One builder serves both runs, so bounds or levels kept from the first would show up in the
    // second.
    EKRasterBuildPyramid build;
    for (const auto& run : {std::make_pair(a, kSource), std::make_pair(b, second)})
    {
        build.SetSrcPath(Ek(run.first));
        build.SetSavePath(Ek(Path("out.zrp")));
        ASSERT_TRUE(build.Build());
        EKZRPImageAccessor result;
        result.SetDataPath(Ek(Path("out.zrp")));
        ASSERT_TRUE(result.IsOpened());
        EXPECT_EQ(run.second, result.GetZRPHeader().GetBounds());
    }
    // A set region is cut to the source's bounds.
    build.SetRestrictedRegion(EKRect2d(30.4, 0, 40, -10.0));
    ASSERT_TRUE(build.Build());
    EKZRPImageAccessor result;
    result.SetDataPath(Ek(Path("out.zrp")));
    EXPECT_EQ(EKRect2d(30.4, -9.8, 30.7, -10.0), result.GetZRPHeader().GetBounds());
    // A region that misses the source gives nothing.
    build.SetRestrictedRegion(EKRect2d(50, 10, 60, 0));
    EXPECT_FALSE(build.Build());
}

TEST_F(ScAccessorRebuild, OutputReadsBackThroughThePyramidReader)
{
    const QString out = Path("out.zrp");
    ASSERT_TRUE(Rebuild(WriteSource("src.zrp", EKTFT_PNG, kSource, 8, 8), out));
    EKPyramidPlugin reader;
    ASSERT_TRUE(reader.OpenForRead(Ek(out)));
    EXPECT_EQ(1, reader.GetBeginLevel());
    EXPECT_EQ(8, reader.GetEndLevel());
    // One tile converted from the PNG source and one built from the level below, since the two are
    // made in different ways.
    for (const auto& address : {std::make_pair(8, std::make_pair(145, 200)), std::make_pair(7, std::make_pair(72, 100))})
    {
        EKImageData* pImage = nullptr;
        EXPECT_EQ(EKGR_DELIVERED,
                  reader.FetchImageData(pImage, address.first, address.second.first, address.second.second));
        // FetchImageData returns the image through a raw pointer; ownership is taken before an
        // assertion can leave the test.
        std::unique_ptr<EKImageData> owned(pImage);
        ASSERT_TRUE(owned);
        // Coarser tiles keep the source's tile size of 32.
        EXPECT_EQ(32, owned->GetWidth());
    }
}

TEST_F(ScAccessorRebuild, CancelLeavesNoFileAndKeepsAnOlderOne)
{
    const QString src = WriteSource("src.zrp", EKTFT_ZMQ, kSource, 8, 8);
    const QString out = Path("out.zrp");
    EKRasterBuildPyramid build;
    build.SetSrcPath(Ek(src));
    build.SetSavePath(Ek(out));
    // The flag is set before the run and is not cleared by Build(), so the second Build() below is
    // cancelled as well without another call.
    build.SetEscape(1);
    EXPECT_FALSE(build.Build());
    EXPECT_FALSE(QFile::exists(out));

    // Recognisable bytes that are no pyramid, so any write to the output path would show.
    const Bytes older = {'o', 'l', 'd'};
    ASSERT_TRUE(PyramidTest::WriteBytes(out.toStdString(), older));
    EXPECT_FALSE(build.Build());
    EXPECT_EQ(older, ScTest::ReadBytes(out));
    // Listing the whole folder also catches a temporary file left behind under another name.
    EXPECT_EQ(QStringList({"out.zrp", "src.zrp"}), ScTest::Entries(m_dir.path()));
}
