// Opening a pyramid: what the header and index must hold, and what an open reader reports.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>

#include "pyramidfixtures.h"

using namespace EKC;
using namespace PyramidTest;

namespace {

// The reader with its layout helpers reachable.
class LayoutProbe : public EKPyramidPlugin
{
public:
    using EKPyramidPlugin::CaclTotalTiles;
    using EKPyramidPlugin::CalcIndexLevelInfo;
    using EKPyramidPlugin::GetIndexPos;
};

// A whole image pyramid whose header is then changed by edit.
Bytes WithHeader(const std::function<void(EKZRPHeader&)>& edit)
{
    // Index and blobs are made for the unedited header and only the header bytes are then
    // overwritten. The file therefore differs from a good one in nothing but the edited fields.
    const ZrpWriter writer = ImagePyramid();
    Bytes bytes = writer.Make(ImageBlob);
    EKZRPHeader header = writer.Header();
    edit(header);
    const Bytes head = HeaderBytes(header);
    std::memcpy(bytes.data(), head.data(), head.size());
    return bytes;
}

// A whole pyramid of each kind and the band count its tiles decode to.
struct FileCase
{
    const char* name;
    ZrpWriter writer;
    BlobFunc blob;
    int bands;
};

// Passes the damage to the writer, which applies it while making the file; an empty ZrpDamage
// gives a whole file that a case can then cut or alter itself.
Bytes WithDamage(const ZrpDamage& damage)
{
    return ImagePyramid().Make(ImageBlob, damage);
}

} // namespace

// Opens each damaged file on a reader that already has a good one open. A refusal must also close
// the earlier file, so the reader ends up neither open nor able to deliver a tile.
TEST(PyramidOpen, RefusesFilesItCannotReadSafely)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Signed, so that it can be negated: a change of -entries brings the recorded index size down
    // to exactly 0.
    const int64_t entries = int64_t(ImagePyramid().EntryCount());
    // Cutting the file at one byte less than this leaves the index incomplete by its last byte.
    const uint64_t indexEnd = ImagePyramid().IndexEnd();
    struct Case
    {
        const char* name;
        std::function<Bytes()> make;
    };
    // Each case holds a function, so its file is built only when its turn comes. SetBounds takes
    // west, south, east, north, whereas the EKRect2d in the fixtures takes left, top, right,
    // bottom; the same four numbers in the other order are what make "south after north" wrong.
    // "begin after end" sets 8 against the fixture's end level of 7.
    const Case cases[] = {
        {"179 bytes", [] { Bytes b = WithDamage({}); b.resize(179); return b; }},
        {"180 bytes", [] { Bytes b = WithDamage({}); b.resize(180); return b; }},
        {"index size one entry short", [] { ZrpDamage d; d.indexEntriesDelta = -1; return WithDamage(d); }},
        {"index size one entry long", [] { ZrpDamage d; d.indexEntriesDelta = 1; return WithDamage(d); }},
        {"index size 0", [entries] { ZrpDamage d; d.indexEntriesDelta = -entries; return WithDamage(d); }},
        {"file ends inside the index", [indexEnd] { ZrpDamage d; d.truncateTo = int64_t(indexEnd) - 1; return WithDamage(d); }},
        {"wrong magic", [] { Bytes b = WithDamage({}); b[0] = 'X'; return b; }},
        {"end level 1,000,000", [] { return WithHeader([](EKZRPHeader& h) { h.SetEndLevel(1000000); }); }},
        {"end level 2^31 - 1", [] { return WithHeader([](EKZRPHeader& h) { h.SetEndLevel(INT32_MAX); }); }},
        {"end level 31", [] { return WithHeader([](EKZRPHeader& h) { h.SetEndLevel(31); }); }},
        {"begin level -1", [] { return WithHeader([](EKZRPHeader& h) { h.SetBeginLevel(-1); }); }},
        {"begin after end", [] { return WithHeader([](EKZRPHeader& h) { h.SetBeginLevel(8); }); }},
        {"NaN west", [nan] { return WithHeader([nan](EKZRPHeader& h) { h.SetBounds(nan, 20.0, 112.0, 32.0); }); }},
        {"infinite north", [inf] { return WithHeader([inf](EKZRPHeader& h) { h.SetBounds(100.0, 20.0, 112.0, inf); }); }},
        {"west beyond 360", [] { return WithHeader([](EKZRPHeader& h) { h.SetBounds(-400.0, 20.0, 112.0, 32.0); }); }},
        {"east beyond 360", [] { return WithHeader([](EKZRPHeader& h) { h.SetBounds(100.0, 20.0, 1e300, 32.0); }); }},
        {"west after east", [] { return WithHeader([](EKZRPHeader& h) { h.SetBounds(112.0, 20.0, 100.0, 32.0); }); }},
        {"south after north", [] { return WithHeader([](EKZRPHeader& h) { h.SetBounds(100.0, 32.0, 112.0, 20.0); }); }},
        {"no bag rows", [] { return WithHeader([](EKZRPHeader& h) { h.SetTileBagInfo(0, 1); }); }},
        {"negative bag columns", [] { return WithHeader([](EKZRPHeader& h) { h.SetTileBagInfo(1, -4); }); }},
    };
    QTemporaryDir dir;
    const std::string good = PathIn(dir, "good.zrp");
    ASSERT_TRUE(ImagePyramid().Write(good, ImageBlob));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Every case overwrites the same file, so the reader must be opened only after the write.
        const std::string path = PathIn(dir, "bad.zrp");
        ASSERT_TRUE(WriteBytes(path, c.make()));
        // No tile of the file opened before may still be served.
        EKPyramidPlugin reader;
        // Has to succeed, or the refusal below would say nothing about the earlier file being
        // dropped.
        ASSERT_TRUE(reader.OpenForRead(good.c_str()));
        EXPECT_FALSE(reader.OpenForRead(path.c_str()));
        EXPECT_FALSE(reader.IsOpened());
        EKImageData* pTile = nullptr;
        EXPECT_EQ(reader.FetchImageData(pTile, 6, 36, 50), EKGR_NOTHING);
        EXPECT_EQ(pTile, nullptr);
    }
    // A path with no file behind it must also fail quietly, here on a reader that never had
    // anything open.
    EKPyramidPlugin reader;
    EXPECT_FALSE(reader.OpenForRead(PathIn(dir, "missing.zrp").c_str()));
    EXPECT_FALSE(reader.IsOpened());
}

// Compares what an open reader reports with the header the writer used, for one image and one
// terrain file.
TEST(PyramidOpen, ReportsTheHeaderOfAnOpenFile)
{
    QTemporaryDir dir;
    // The last value is the expected band count: 4 for images, although the fixture's PNG tiles
    // have 24 bits, and 1 for terrain heights.
    const FileCase cases[] = {
        {"image", ImagePyramid(), ImageBlob, 4},
        {"terrain", TerrainPyramid(2, 3), TerrainBlob, 1},
    };
    for (const FileCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = PathIn(dir, "ok.zrp");
        ASSERT_TRUE(c.writer.Write(path, c.blob));
        EKPyramidPlugin reader;
        ASSERT_TRUE(reader.OpenForRead(path.c_str()));
        EKZRPHeader header = c.writer.Header();
        EXPECT_TRUE(reader.IsOpened());
        EXPECT_TRUE(reader.IsValid());
        EXPECT_EQ(reader.GetDataPath(), EKString(path.c_str()));
        EXPECT_EQ(reader.GetBeginLevel(), header.GetBeginLevel());
        // The plain and the LatLon getters must agree, both for levels and for bounds, because the
        // file's bounds are already in degrees.
        EXPECT_EQ(reader.GetLatLonBeginLevel(), header.GetBeginLevel());
        EXPECT_EQ(reader.GetEndLevel(), header.GetEndLevel());
        EXPECT_EQ(reader.GetLatLonEndLevel(), header.GetEndLevel());
        // Tests both sides of each end: for levels 4 to 7, levels 3 and 8 must be refused while 4
        // and 7 are accepted.
        EXPECT_FALSE(reader.HasLevelData(header.GetBeginLevel() - 1));
        EXPECT_TRUE(reader.HasLevelData(header.GetBeginLevel()));
        EXPECT_TRUE(reader.HasLevelData(header.GetEndLevel()));
        EXPECT_FALSE(reader.HasLevelData(header.GetEndLevel() + 1));
        EXPECT_EQ(reader.GetGeoBounds(), header.GetBounds());
        EXPECT_EQ(reader.GetLatLonBounds(), header.GetBounds());
        EXPECT_EQ(reader.GetBandCount(), c.bands);
        EXPECT_TRUE(reader.GetProjectionRef().IsEmpty());
        // The reader has no projection text and must refuse to take one, even when given a
        // plausible WKT string.
        EXPECT_FALSE(reader.ImportProjectionRefFromWkt("GEOGCS[\"WGS 84\"]"));
    }
}

// The same object answers differently through a base pointer and through its own type, so the
// answer follows the static type of the caller's expression. Making the two agree, for example by
// turning the reader's method into an override, would change what code holding an EKRasterSource
// pointer sees.
TEST(PyramidOpen, GeoReferenceTypeDependsOnTheCallersView)
{
    QTemporaryDir dir;
    const std::string path = PathIn(dir, "image.zrp");
    ASSERT_TRUE(ImagePyramid().Write(path, ImageBlob));
    EKPyramidPlugin reader;
    ASSERT_TRUE(reader.OpenForRead(path.c_str()));
    EKRasterSource* pBase = &reader;
    EXPECT_EQ(pBase->GetGeoReferenceType(), EKGRT_LATLON);
    EXPECT_TRUE(pBase->IsLatLonData());
    EXPECT_EQ(reader.GetGeoReferenceType(), EKGRT_WEBMERCATOR);
}

// Checks the reader's own layout arithmetic against the writer's: total entries, the range and
// offset of each level, and the position of single entries. Both sides must change together if the
// layout ever does.
TEST(PyramidOpen, LayoutHelpersAgreeWithTheWriter)
{
    QTemporaryDir dir;
    // The terrain file adds bags of 4 × 4 tiles to the check, so a helper that counted tiles where
    // it should count bags would not match.
    const FileCase cases[] = {
        {"image", ImagePyramid(), ImageBlob, 4},
        {"terrain", TerrainPyramid(1, 4), TerrainBlob, 1},
    };
    for (const FileCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = PathIn(dir, "layout.zrp");
        ASSERT_TRUE(c.writer.Write(path, c.blob));
        LayoutProbe reader;
        ASSERT_TRUE(reader.OpenForRead(path.c_str()));
        EXPECT_EQ(reader.CaclTotalTiles(), c.writer.EntryCount());
        EKArray<EKLeveIndexlInfo> records;
        reader.CalcIndexLevelInfo(records);
        const EKArray<EKLeveIndexlInfo> expected = c.writer.Records();
        // Asserted first, because the loop below indexes both arrays by level.
        ASSERT_EQ(records.GetSize(), expected.GetSize());
        // Only levels the file holds are compared; whatever the arrays contain below the begin
        // level is left unchecked.
        for (int level = reader.GetBeginLevel(); level <= reader.GetEndLevel(); ++level)
        {
            SCOPED_TRACE(level);
            const EKLeveIndexlInfo& got = records[level];
            const EKLeveIndexlInfo& want = expected[level];
            EXPECT_EQ(got.rowMin, want.rowMin);
            EXPECT_EQ(got.colMin, want.colMin);
            EXPECT_EQ(got.rowMax, want.rowMax);
            EXPECT_EQ(got.colMax, want.colMax);
            EXPECT_EQ(got.offset, want.offset);
            // Uses two opposite corners of the level. In a 3 × 3 level stored row by row, they
            // would lie 6 and 2 entries from the start, so swapped rows and columns or a reversed
            // row order would be noticed.
            EXPECT_EQ(reader.GetIndexPos(level, want.rowMax, want.colMin),
                      c.writer.EntryPos(level, want.rowMax, want.colMin));
            EXPECT_EQ(reader.GetIndexPos(level, want.rowMin, want.colMax),
                      c.writer.EntryPos(level, want.rowMin, want.colMax));
        }
    }
}
