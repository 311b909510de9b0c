// Tiles cut to the restriction region: 32-bit tile records, raw images, encoded tiles and
// terrain bags.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "ekimagedata.h"
#include "ekmemstream.h"
#include "ekrasterimporter.h"
#include "ekrirastertile.h"
#include "ekterraintilebag.h"

using namespace EKC;

namespace {

const int kSize = 8;
// Rectangles are given as west, north, east, south: 100 to 110 E and 20 to 30 N.
const EKRect2d kBounds(100, 30, 110, 20);
// Tiles over the bounds: columns 0–3 of the half one lie inside, 4–7 outside.
const EKRect2d kInside(102, 24, 104, 22);
// Eight degrees over eight columns makes one degree a column, so the border at 110 E falls exactly
// between columns 3 and 4.
const EKRect2d kHalf(106, 24, 114, 22);
const EKRect2d kOutside(120, 24, 124, 22);
const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

void Restrict(EKRasterImporter& importer)
{
    // Both settings are needed before tiles are cut: the bounds decide which pixels stay, and the
    // file type applies to the encoded output.
    importer.SetRestricBounds(kBounds);
    importer.SetTileFileType(EKTFT_ZMQ);
}

std::unique_ptr<EKRIImageTile> OpaqueTile()
{
    auto tile = std::make_unique<EKRIImageTile>(5, 17, 24);
    tile->CreateData(kSize);
    // Full alpha everywhere means that any transparency found later was put there by the clipping.
    const unsigned char colour[4] = {10, 20, 30, 255};
    for (int r = 0; r < kSize; ++r)
        for (int c = 0; c < kSize; ++c)
            tile->SetPixel(r, c, colour);
    return tile;
}

EKImageData RgbImage()
{
    EKImageData image(kSize, kSize, EKPF_BYTE_BGR);
    image.CreateData();
    for (int r = 0; r < kSize; ++r)
        for (int c = 0; c < kSize; ++c)
        {
            // Green follows the row and red the column, so a copied pixel can be traced to its
            // place. The largest value is 7 * 20 = 140, which fits a byte.
            const unsigned char bgr[3] = {50, (unsigned char)(r * 20), (unsigned char)(c * 20)};
            image.SetValue(r, c, bgr, 3);
        }
    return image;
}

// Work space that the caller supplies to the importer, sized for one tile at four and at three
// bytes a pixel; it has to be at least as large as the image.
struct Buffers
{
    std::vector<unsigned char> rgba = std::vector<unsigned char>(kSize * kSize * 4);
    std::vector<unsigned char> rgb = std::vector<unsigned char>(kSize * kSize * 3);
};

} // namespace

TEST(ScCoreTileEncoding, ClipImg32TileClearsPixelsOutside)
{
    EKRasterImporter importer;
    Restrict(importer);

    auto half = OpaqueTile();
    ASSERT_FALSE(half->HasTransparent());
    // The result is 1 while some pixels remain and 0 when none do. The tile is changed in place,
    // hence a new one for each check.
    EXPECT_EQ(importer.ClipImg32Tile(half.get(), kHalf, false), 1);
    EXPECT_EQ(half->GetPixelCount(), kSize * kSize / 2);
    EXPECT_TRUE(half->HasTransparent());
    int size = 0;
    const unsigned char* data = half->GetData(size);
    for (int c = 0; c < kSize; ++c)
    {
        SCOPED_TRACE(c);
        // The alpha byte of row 3, column c: four bytes a pixel, alpha last. For column 4 that is
        // (24 + 4) * 4 + 3 = 115, the first one cleared.
        EXPECT_EQ(data[(3 * kSize + c) * 4 + 3], c < 4 ? 255 : 0);
    }

    auto outside = OpaqueTile();
    EXPECT_EQ(importer.ClipImg32Tile(outside.get(), kOutside, false), 0);
    EXPECT_EQ(outside->GetPixelCount(), 0);

    // The complement keeps what lies outside.
    auto complement = OpaqueTile();
    EXPECT_EQ(importer.ClipImg32Tile(complement.get(), kOutside, true), 1);
    // The tile lies wholly outside the bounds, so with the complement flag set all 64 pixels
    // survive.
    EXPECT_EQ(complement->GetPixelCount(), kSize * kSize);
}

TEST(ScCoreTileEncoding, RegionDataOfARawImageRawAndEncoded)
{
    EKRasterImporter importer;
    Restrict(importer);
    const EKImageData image = RgbImage();
    struct Case
    {
        const char* name;
        EKRect2d rect;
        int result;
        const char* codec; // null: nothing encoded
    };
    // The result tells which buffer to use: 3 for a tile wholly inside, which needs no alpha and
    // becomes a JPEG, 4 for a cut tile, which needs alpha and becomes a PNG, and 0 for nothing
    // left.
    const Case cases[] = {{"inside", kInside, 3, "jpeg"}, {"half", kHalf, 4, "png"}, {"outside", kOutside, 0, nullptr}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Buffers buffers;
        EXPECT_EQ(importer.GetRegionValidImageData(buffers.rgba.data(), buffers.rgb.data(), &image, c.rect, false),
                  c.result);
        if (c.result == 4)
        {
            // Row 2: columns inside copied with alpha 255, those outside cleared.
            const unsigned char* row = buffers.rgba.data() + 2 * kSize * 4;
            EXPECT_EQ(row[1 * 4 + 3], 255);
            // Green is the middle byte in both BGR and RGB order, so this checks the row value
            // whichever way the channels are stored.
            EXPECT_EQ(row[1 * 4 + 1], 2 * 20);
            EXPECT_EQ(row[6 * 4 + 3], 0);
        }

        // Deliberately stale values: the call must overwrite them even when it encodes nothing. If
        // it did not, the unique_ptr below would try to free address 1.
        unsigned char* out = reinterpret_cast<unsigned char*>(1);
        unsigned int length = 99;
        EXPECT_EQ(importer.GetRegionValidImageData(buffers.rgba.data(), buffers.rgb.data(), &image, c.rect, out, length,
                                                   ".zmq", false),
                  0);
        // The caller owns the returned array and frees it with delete[].
        std::unique_ptr<unsigned char[]> owned(out);
        if (!c.codec)
        {
            EXPECT_EQ(out, nullptr);
            EXPECT_EQ(length, 0u);
            continue;
        }
        ASSERT_NE(out, nullptr);
        // The image starts after 8 leading bytes, and the checks below read up to 8 bytes of its
        // signature, 16 in all.
        ASSERT_GT(length, 16u);
        if (std::string(c.codec) == "jpeg")
        {
            EXPECT_EQ(out[8], 0xFF);
            EXPECT_EQ(out[9], 0xD8);
        }
        else
            EXPECT_EQ(std::memcmp(out + 8, kPng, 8), 0);
    }
}

TEST(ScCoreTileEncoding, RegionDataOfEncodedBytes)
{
    EKRasterImporter importer;
    Restrict(importer);
    Buffers buffers;
    unsigned char* out = nullptr;
    unsigned int length = 0;
    const unsigned char junk[16] = {1, 2, 3};
    // A tile wholly inside gives 1 without its bytes being decoded, so even junk passes and no new
    // buffer is made. On the border the bytes must be decoded, which fails and leaves out null.
    EXPECT_EQ(importer.GetRegionValidImageData(buffers.rgba.data(), buffers.rgb.data(), junk, sizeof(junk), ".zmq",
                                               kInside, out, length, ".zmq"),
              1);
    EXPECT_EQ(importer.GetRegionValidImageData(buffers.rgba.data(), buffers.rgb.data(), junk, sizeof(junk), ".zmq",
                                               kHalf, out, length, ".zmq"),
              0);
    EXPECT_EQ(out, nullptr);

    // A real tile cut in half comes back as a PNG.
    const EKImageData image = RgbImage();
    unsigned char* zmq = nullptr;
    unsigned int zmqLength = 0;
    // Encoding with the inside rectangle gives a complete tile to serve as input for the cut
    // below.
    importer.GetRegionValidImageData(buffers.rgba.data(), buffers.rgb.data(), &image, kInside, zmq, zmqLength, ".zmq",
                                     false);
    std::unique_ptr<unsigned char[]> ownedZmq(zmq);
    ASSERT_NE(zmq, nullptr);
    // The result is 0 here as it was for junk on the border, so success shows in out being set,
    // not in the returned number.
    EXPECT_EQ(importer.GetRegionValidImageData(buffers.rgba.data(), buffers.rgb.data(), zmq, zmqLength, ".zmq", kHalf,
                                               out, length, ".zmq"),
              0);
    std::unique_ptr<unsigned char[]> owned(out);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(std::memcmp(out + 8, kPng, 8), 0);
}

namespace {

// Level 5, bag row 4, bag column 6 (tiles 16…19 × 24…27, 90…135 E, 0…45 N) holding tile
// (17, 25): 101.25…112.5 E, 11.25…22.5 N.
const EKRect2d kBagRect(90, 45, 135, 0);

std::vector<unsigned char> SavedBag(short height)
{
    EKTerrainTileBag bag(5, 4, 6);
    bag.SetSampleSize(33);
    // The bag holds a single tile at offset (1, 1) from its first tile, that is row 16 + 1 = 17
    // and column 24 + 1 = 25.
    bag.SetTileRows(1);
    bag.SetTileCols(1);
    bag.SetFirstTileRow(1);
    bag.SetFirstTileCol(1);
    bag.SetScale(1.0f);
    const std::vector<short> samples(33 * 33, height);
    bag.SetData(samples.data(), uint32_t(samples.size() * 2));
    // Compression has to come before the buffer is sized, because the size needed is the header
    // plus the compressed data.
    bag.CompressData(TCT_ZLIB);
    std::vector<unsigned char> bytes(bag.GetCompressedSize() + EKTerrainTileBag::HEADER_SIZE);
    EKMemStream stream;
    // The stream writes straight into the vector, which therefore has to stay alive and unresized
    // until Save is done.
    stream.Open(bytes.data(), bytes.size(), EKStreamWrite);
    bag.Save(stream);
    return bytes;
}

} // namespace

TEST(ScCoreTileEncoding, TerrainBagKeepsSamplesInside)
{
    EKRasterImporter importer;
    importer.SetRestricBounds(kBounds);
    const std::vector<unsigned char> saved = SavedBag(100);

    EKTerrainTileBag bag(5, 4, 6);
    ASSERT_TRUE(bag.Load(saved.data(), uint32_t(saved.size())));
    unsigned char* out = nullptr;
    unsigned int length = 0;
    // A result of 2 means that part of the samples was kept and a new saved bag was handed out,
    // which the caller must free.
    ASSERT_EQ(importer.GetRegionValidTerrainData(&bag, kBagRect, out, length), 2);
    std::unique_ptr<unsigned char[]> owned(out);

    EKTerrainTileBag back(5, 4, 6);
    ASSERT_TRUE(back.Load(out, length));
    // Samples east of 110 E (column 25 on) or south of 20 N (row 24 and below) lie outside.
    for (int k : {0, 24, 25, 32})
        for (int l : {0, 24, 25, 32})
        {
            SCOPED_TRACE(testing::Message() << k << "," << l);
            // k counts rows from the south and l columns from the west, 11.25 / 32 = 0.35 degrees
            // apart. Row 24 lies at 19.69 N and row 25 at 20.04 N; column 24 lies at 109.69 E and
            // column 25 at 110.04 E. Samples outside become zero.
            EXPECT_EQ(back.GetValue(1, 1, k, l), (k >= 25 && l <= 24) ? 100.0 : 0.0);
        }

    EKRasterImporter far;
    // These bounds end at 10 E while the bag starts at 90 E, so nothing can be kept and no buffer
    // may be returned.
    far.SetRestricBounds(EKRect2d(0, 10, 10, 0));
    EKTerrainTileBag outside(5, 4, 6);
    ASSERT_TRUE(outside.Load(saved.data(), uint32_t(saved.size())));
    unsigned char* none = nullptr;
    unsigned int noneLength = 0;
    EXPECT_EQ(far.GetRegionValidTerrainData(&outside, kBagRect, none, noneLength), 0);
    EXPECT_EQ(none, nullptr);
}
