// Import tile records: first writer wins, hole filling and the choice of JPEG or PNG.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "ekimagedata.h"
#include "ekrirastertile.h"

using namespace EKC;

namespace {

const int kSize = 8;
const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// Every pixel but the skipped one, each a colour of its own.
void FillAllBut(EKRIImageTile& tile, int skipRow, int skipCol, unsigned char alpha = 255)
{
    for (int r = 0; r < kSize; ++r)
        for (int c = 0; c < kSize; ++c)
        {
            if (r == skipRow && c == skipCol)
                continue;
            const unsigned char colour[4] = {(unsigned char)(r * 10 + 1), (unsigned char)(c * 10 + 1), 7, alpha};
            tile.SetPixel(r, c, colour);
        }
}

const unsigned char* PixelOf(EKRIImageTile& tile, int row, int col)
{
    int size = 0;
    return tile.GetData(size) + (row * kSize + col) * 4;
}

} // namespace

TEST(ScCoreTileRecords, FirstWriterWins)
{
    EKRIImageTile tile(3, 4, 5);
    EXPECT_TRUE(tile.IsSameTile(3, 4, 5));
    EXPECT_FALSE(tile.IsSameTile(3, 5, 4));
    tile.CreateData(kSize);
    const unsigned char red[4] = {0, 0, 255, 255};
    const unsigned char blue[4] = {255, 0, 0, 255};
    tile.SetPixel(1, 2, red);
    tile.SetPixel(1, 2, blue);
    EXPECT_EQ(tile.GetPixelCount(), 1);
    EXPECT_EQ(std::memcmp(PixelOf(tile, 1, 2), red, 4), 0);
    EXPECT_TRUE(tile.HasPixel(1, 2));
    EXPECT_FALSE(tile.HasPixel(2, 1));

    // A colour with alpha 0 counts but leaves the pixel writable.
    const unsigned char clear[4] = {9, 9, 9, 0};
    tile.SetPixel(3, 3, clear);
    tile.SetPixel(3, 3, blue);
    EXPECT_EQ(tile.GetPixelCount(), 3);
    EXPECT_EQ(std::memcmp(PixelOf(tile, 3, 3), blue, 4), 0);
}

TEST(ScCoreTileRecords, HoleTakesTheSouthWestNeighbour)
{
    struct Case
    {
        const char* name;
        unsigned char alpha;
        bool transparent;
    };
    for (const Case& c : {Case{"opaque", 255, false}, Case{"translucent", 200, true}})
    {
        SCOPED_TRACE(c.name);
        EKRIImageTile tile(0, 0, 0);
        tile.CreateData(kSize);
        FillAllBut(tile, 5, 5, c.alpha);
        // The count alone makes an incomplete tile transparent.
        EXPECT_TRUE(tile.HasTransparent());
        tile.FillHoleAndCheckTransparent();
        EXPECT_EQ(tile.GetPixelCount(), kSize * kSize);
        EXPECT_EQ(std::memcmp(PixelOf(tile, 5, 5), PixelOf(tile, 4, 4), 4), 0);
        EXPECT_EQ(bool(tile.HasTransparent()), c.transparent);
    }
}

TEST(ScCoreTileRecords, EdgeHolesTakeTheirInnerNeighbour)
{
    EKRIImageTile tile(0, 0, 0);
    tile.CreateData(kSize);
    FillAllBut(tile, 3, 0);
    tile.FillEdgeHole();
    EXPECT_EQ(std::memcmp(PixelOf(tile, 3, 0), PixelOf(tile, 3, 1), 4), 0);
    EXPECT_EQ(tile.GetPixelCount(), kSize * kSize - 1);
}

TEST(ScCoreTileRecords, CompleteOpaqueTilesBecomeJpegOthersPng)
{
    struct Case
    {
        const char* name;
        int holeRow; // -1: no hole
        bool jpeg;
    };
    for (const Case& c : {Case{"complete", -1, true}, Case{"one hole", 2, false}})
    {
        SCOPED_TRACE(c.name);
        EKRIImageTile tile(0, 0, 0);
        tile.CreateData(kSize);
        FillAllBut(tile, c.holeRow, 2);
        unsigned char* out = nullptr;
        unsigned int length = 0;
        tile.CheckAndGenJpegOrPng(out, length, ".zmq");
        std::unique_ptr<unsigned char[]> owned(out);
        ASSERT_NE(out, nullptr);
        ASSERT_GT(length, 16u);
        if (c.jpeg)
        {
            EXPECT_EQ(out[8], 0xFF);
            EXPECT_EQ(out[9], 0xD8);
            EXPECT_EQ(tile.GetImage()->GetPixelFormat(), EKPF_BYTE_BGR);
        }
        else
            EXPECT_EQ(std::memcmp(out + 8, kPng, 8), 0);
    }

    EKRIImageTile empty(0, 0, 0);
    empty.CreateData(kSize);
    unsigned char* out = reinterpret_cast<unsigned char*>(1);
    unsigned int length = 5;
    empty.CheckAndGenJpegOrPng(out, length, ".zmq");
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(length, 0u);
}
