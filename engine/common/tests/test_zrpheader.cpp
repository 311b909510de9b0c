// The pyramid header: its 180-byte saved form, round trip, refusal of foreign or short data,
// defaults and bounds clamping.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ekmemstream.h"
#include "ekzrpheader.h"

using namespace EKC;

namespace {

// Copies the bytes instead of casting the pointer, so the offset needs no alignment. The value is
// read in the machine's own byte order, and four bytes must be present from the offset on.
int32_t I32At(const std::vector<unsigned char>& bytes, size_t at)
{
    int32_t v;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

double F64At(const std::vector<unsigned char>& bytes, size_t at)
{
    double v;
    std::memcpy(&v, bytes.data() + at, 8);
    return v;
}

// Sets every field that the tests read back to something other than its default, and gives
// neighbouring values different numbers. A field that is skipped, or swapped with another, then
// shows up after a reset or a round trip.
EKZRPHeader FilledHeader()
{
    EKZRPHeader h;
    h.SetVersion(7);
    h.SetTileSampleSize(33);
    h.SetTileFileType(EKTFT_ZBZ);
    h.SetTileBagInfo(4, 2);
    h.SetGeoReferenceType(EKGRT_WEBMERCATOR);
    h.SetGeoGridType((EKEGeoGridType)5);
    h.SetL0TileInfo(1.5, -2.5, 3.25, 4.0, 5.5, -6.75);
    // The order is west, south, east, north, then the first and last level.
    h.SetConvertRange(100.0, 20.0, 110.0, 30.0, 3, 12);
    h.SetIndexSizePos(200);
    return h;
}

} // namespace

// Starts from a filled header, so a field that Init leaves alone would keep its old value and
// fail.
TEST(ZRPHeader, InitGivesTheDefaults)
{
    EKZRPHeader h = FilledHeader();
    h.Init();
    EXPECT_EQ(h.GetVersion(), 1);
    EXPECT_EQ(h.GetTileSampleSize(), 256);
    EXPECT_EQ(h.GetTileFileType(), EKTFT_ZMQ);
    EXPECT_EQ(h.GetTileBagRows(), 1);
    EXPECT_EQ(h.GetTileBagCols(), 1);
    EXPECT_EQ(h.GetGeoReferenceType(), EKGRT_LATLON);
    EXPECT_EQ(h.GetGeoGridType(), EKGGT_SYSTEM);
    EXPECT_EQ(h.GetBounds(), EKRect2d());
    EXPECT_EQ(h.GetBeginLevel(), 0);
    EXPECT_EQ(h.GetEndLevel(), 0);
    // Equals the size of the saved header, so by default this position lies directly behind it.
    EXPECT_EQ(h.GetIndexSizePos(), 180);
    // Preset to 9 so that an output which is not written cannot pass as 0.
    double v[6] = {9, 9, 9, 9, 9, 9};
    h.GetL0TileInfo(v[0], v[1], v[2], v[3], v[4], v[5]);
    for (double x : v)
        EXPECT_EQ(x, 0.0);
}

// Saves once with defaults for the integer fields and once with filled values for the doubles,
// whose defaults are zero and could not reveal a wrong offset.
TEST(ZRPHeader, SavesExactly180BytesInTheFixedLayout)
{
    EKZRPHeader h;
    std::vector<unsigned char> buffer(300, 0xAA);
    EKMemStream stream;
    ASSERT_TRUE(stream.Open(buffer.data(), buffer.size(), EKStreamReadWrite));
    // Starting at 10 shows that Save writes at the current position. The header then covers bytes
    // 10 to 189, and the 0xAA bytes on both sides, 9 and 190, must stay untouched.
    ASSERT_TRUE(stream.SetPosition(10));
    ASSERT_TRUE(h.Save(stream));
    EXPECT_EQ(stream.GetPosition(), 190u);
    EXPECT_EQ(buffer[9], 0xAA);
    EXPECT_EQ(buffer[190], 0xAA);

    // Cut out so that the offsets below count from the start of the header.
    std::vector<unsigned char> saved(buffer.begin() + 10, buffer.begin() + 190);
    EXPECT_EQ(std::memcmp(saved.data(), "ZRPH", 4), 0);
    EXPECT_EQ(I32At(saved, 4), 1);
    EXPECT_EQ(I32At(saved, 8), 256);
    EXPECT_EQ(I32At(saved, 12), 3);
    EXPECT_EQ(I32At(saved, 16), 1);
    EXPECT_EQ(I32At(saved, 20), 1);
    EXPECT_EQ(I32At(saved, 24), 1);
    EXPECT_EQ(I32At(saved, 28), 0);
    EXPECT_EQ(I32At(saved, 120), 180);
    // The last used field ends at byte 124; the remaining 56 bytes must be written as zeros, not
    // left as the 0xAA they held before.
    for (size_t i = 124; i < 180; ++i)
        EXPECT_EQ(saved[i], 0) << i;

    const EKZRPHeader f = FilledHeader();
    std::vector<unsigned char> out(180);
    EKMemStream filled;
    ASSERT_TRUE(filled.Open(out.data(), out.size(), EKStreamWrite));
    ASSERT_TRUE(f.Save(filled));
    // Six doubles fill bytes 32 to 79, the four bounds 80 to 111, and the two levels follow at 112
    // and 116.
    EXPECT_EQ(F64At(out, 32), 1.5);
    EXPECT_EQ(F64At(out, 72), -6.75);
    EXPECT_EQ(F64At(out, 80), 100.0); // west
    EXPECT_EQ(F64At(out, 88), 20.0);  // south
    EXPECT_EQ(F64At(out, 96), 110.0); // east
    EXPECT_EQ(F64At(out, 104), 30.0); // north
    EXPECT_EQ(I32At(out, 112), 3);
    EXPECT_EQ(I32At(out, 116), 12);

    // A stream without room for all 180 bytes is a failed save.
    std::vector<unsigned char> small(100);
    EKMemStream tight;
    ASSERT_TRUE(tight.Open(small.data(), small.size(), EKStreamWrite));
    EXPECT_FALSE(f.Save(tight));
}

TEST(ZRPHeader, LoadRoundTripsEveryField)
{
    const EKZRPHeader f = FilledHeader();
    std::vector<unsigned char> bytes(180);
    EKMemStream out;
    ASSERT_TRUE(out.Open(bytes.data(), bytes.size(), EKStreamWrite));
    ASSERT_TRUE(f.Save(out));

    EKZRPHeader h;
    EKMemStream in;
    ASSERT_TRUE(in.Open(bytes.data(), bytes.size(), EKStreamRead));
    ASSERT_TRUE(h.Load(in));
    // Load must consume the whole header including its zero tail, so that a reader can go on
    // directly behind it.
    EXPECT_EQ(in.GetPosition(), 180u);
    EXPECT_EQ(h.GetVersion(), 7);
    EXPECT_EQ(h.GetTileSampleSize(), 33);
    EXPECT_EQ(h.GetTileFileType(), EKTFT_ZBZ);
    EXPECT_EQ(h.GetTileBagRows(), 4);
    EXPECT_EQ(h.GetTileBagCols(), 2);
    EXPECT_EQ(h.GetGeoReferenceType(), EKGRT_WEBMERCATOR);
    EXPECT_EQ(h.GetGeoGridType(), 5);
    double v[6];
    h.GetL0TileInfo(v[0], v[1], v[2], v[3], v[4], v[5]);
    const double expected[6] = {1.5, -2.5, 3.25, 4.0, 5.5, -6.75};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(v[i], expected[i]) << i;
    double west, south, east, north;
    h.GetBounds(west, south, east, north);
    EXPECT_EQ(west, 100.0);
    EXPECT_EQ(south, 20.0);
    EXPECT_EQ(east, 110.0);
    EXPECT_EQ(north, 30.0);
    // The rectangle takes left, top, right, bottom, so north comes before south here, unlike in
    // the call with four outputs.
    EXPECT_EQ(h.GetBounds(), EKRect2d(100.0, 30.0, 110.0, 20.0));
    EXPECT_EQ(h.GetBeginLevel(), 3);
    EXPECT_EQ(h.GetEndLevel(), 12);
    EXPECT_EQ(h.GetIndexSizePos(), 200);
}

// After a refused load the header must still hold its defaults. The source bytes carry 33, 4 and
// 12 in the fields checked, so copying them before the data is known to be complete would be
// noticed.
TEST(ZRPHeader, ForeignOrShortDataIsRefusedAndLeavesTheHeader)
{
    std::vector<unsigned char> good(180);
    {
        EKMemStream out;
        ASSERT_TRUE(out.Open(good.data(), good.size(), EKStreamWrite));
        ASSERT_TRUE(FilledHeader().Save(out));
    }
    std::vector<unsigned char> foreign = good;
    std::memcpy(foreign.data(), "XXXX", 4);

    struct Case
    {
        const char* name;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"wrong magic", foreign},
        {"179 bytes", std::vector<unsigned char>(good.begin(), good.begin() + 179)},
        {"empty", {}},
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EKZRPHeader h;
        EKMemStream in;
        // An empty vector may return a null data pointer, so the stream is opened on a real byte
        // with length 0.
        unsigned char none = 0;
        ASSERT_TRUE(in.Open(c.bytes.empty() ? &none : c.bytes.data(), c.bytes.size(), EKStreamRead));
        EXPECT_FALSE(h.Load(in));
        EXPECT_EQ(h.GetTileSampleSize(), 256);
        EXPECT_EQ(h.GetTileBagRows(), 1);
        EXPECT_EQ(h.GetEndLevel(), 0);
    }
}

TEST(ZRPHeader, BoundsAsRectangleAndClamped)
{
    EKZRPHeader h;
    h.SetBounds(EKRect2d(-200.0, 95.0, 190.0, -100.0));
    double west, south, east, north;
    // Setting the bounds does not limit them; the values outside the range are still there until
    // ClampLatLonBounds is called.
    h.GetBounds(west, south, east, north);
    EXPECT_EQ(west, -200.0);
    EXPECT_EQ(north, 95.0);
    h.ClampLatLonBounds();
    // Each side is limited on its own: -200 becomes -180, 95 becomes 90, 190 becomes 180 and -100
    // becomes -90.
    EXPECT_EQ(h.GetBounds(), EKRect2d(-180.0, 90.0, 180.0, -90.0));

    // Bounds already inside the range must pass through the clamp unchanged.
    h.SetBounds(10.0, -5.0, 20.0, 5.0);
    h.ClampLatLonBounds();
    EXPECT_EQ(h.GetBounds(), EKRect2d(10.0, 5.0, 20.0, -5.0));
}
