// EKImageData: sizes and padding, pixel access, flips, 32/24-bit conversions, no-value filter,
// scaling, DXT decompression and ownership of wrapped pixels.
#include <gtest/gtest.h>

#include "ekimagedata.h"
#include "ekimgutility.h"
#include "ekrasterfilter.h"
#include "imagefixtures.h"

using namespace EKC;
using namespace ImageFixtures;

// Exercises EKImageData from its size arithmetic to its pixel operations, mostly on tiny pictures
// whose results can be computed by hand. Uncompressed rows are padded to four bytes and row 0 is
// the southern one, while DXT pictures are handled in blocks of 4 × 4 pixels. An image gets its
// size and format first and its buffer from CreateData or SetDataDirectly; conversions, flips and
// Scale then change it in place, while the GetScale and GetUnCompress calls hand back a new image
// that the caller owns, or null.
TEST(ImageData, PixelSizesOfEveryFormatFamily)
{
    struct Case
    {
        int format;
        int bits;
    };
    // Formats 25 and 26 take 4 bits a pixel, so their byte count is 4 / 8 = 0; a zero there does
    // not mean the format is unknown, as it does not for the bit count.
    const Case cases[] = {{0, 0},   {1, 8},   {2, 16},  {4, 8},   {6, 16},  {11, 24}, {15, 32}, {19, 24}, {20, 24},
                          {21, 32}, {22, 32}, {25, 4},  {26, 4},  {28, 8},  {30, 8},  {32, 48}, {35, 96}, {36, 128},
                          {39, 24}, {40, 0},  {41, 0},  {42, 64}, {43, 32}, {44, 48}, {53, 8},  {54, 16}, {57, 64},
                          {58, 32}, {59, 64}, {55, 0},  {99, 0}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.bits, EKImgUtility::GetPixelBits(enumPixelFormat(c.format))) << c.format;
        EXPECT_EQ(c.bits / 8, EKImgUtility::GetPixelBytes(enumPixelFormat(c.format))) << c.format;
    }
}

TEST(ImageData, RowsArePaddedToFourBytes)
{
    struct Case
    {
        int w, h;
        enumPixelFormat format;
        int widthBytes;
        unsigned size;
    };
    // A BGR row of 3 pixels takes 9 bytes and is padded to 12. A 5 × 5 DXT1 picture needs 2 × 2
    // blocks of 8 bytes: 16 bytes a block row and 32 in all.
    const Case cases[] = {{3, 5, EKPF_BYTE_BGR, 12, 60},   {4, 2, EKPF_BYTE_BGR, 12, 24}, {5, 3, EKPF_BYTE_BGRA, 20, 60},
                          {3, 2, EKPF_L8, 4, 8},           {1, 1, EKPF_L16, 4, 4},        {5, 5, EKPF_DXT1, 16, 32},
                          {256, 256, EKPF_DXT3, 1024, 65536}, {0, 4, EKPF_BYTE_BGR, 0, 0}};
    for (const Case& c : cases)
    {
        EKImageData image(c.w, c.h, c.format);
        // Row width and total size are known from the constructor alone, before any buffer exists.
        EXPECT_EQ(c.widthBytes, image.GetWidthBytes()) << c.w << "x" << c.h << " " << c.format;
        EXPECT_EQ(c.size, image.GetSize()) << c.w << "x" << c.h << " " << c.format;
        // A picture with no pixels has size 0, and CreateData must report failure for it.
        EXPECT_EQ(c.size > 0, image.CreateData());
    }
}

TEST(ImageData, SetValueAndGetValueAddressRowsFromTheSouth)
{
    EKImageData image(4, 2, EKPF_BYTE_BGRA);
    ASSERT_TRUE(image.CreateData());
    const unsigned char px[4] = {1, 2, 3, 4};
    // Arguments are row, then column. Row 1, column 3 starts at 16 + 3 × 4 = byte 28, the last
    // pixel of the buffer.
    image.SetValue(1, 3, px, 4);
    image.SetValue(0, 0, px, 2);   // only two bytes written
    image.SetValue(2, 0, px, 4);   // outside: ignored
    image.SetValue(0, -1, px, 4);  // outside: ignored
    EXPECT_EQ(0, std::memcmp(image.GetData() + image.GetWidthBytes() + 12, px, 4));
    EXPECT_EQ(1, image.GetData()[0]);
    // The third byte was not written, so this also requires a new buffer to start out zeroed.
    EXPECT_EQ(0, image.GetData()[2]);

    unsigned char out[4] = {};
    // Positions are fractions of the picture: 0.99 of 4 columns is 3.96, so column 3, and 0.99 of
    // 2 rows is 1.98, so row 1.
    ASSERT_TRUE(image.GetValue(0.99, 0.99, out, 4));  // north-east corner
    EXPECT_EQ(0, std::memcmp(out, px, 4));
    ASSERT_TRUE(image.GetValue(-1.0, 0.2, out, 8));   // clamped to the south-west pixel
    EXPECT_EQ(1, out[0]);
    // An image without a buffer has nothing to read and returns false.
    EXPECT_FALSE(EKImageData().GetValue(0.5, 0.5, out, 4));
}

TEST(ImageData, FlipReversesRowsAndDxtBlocks)
{
    // Blue holds the row number, so after the flip row 0 must show 2 and row 2 must show 0; the
    // middle row of three stays in place.
    auto image = MakeImage(2, 3, false, [](int y, int x) { return Bgra{uint8_t(y), uint8_t(x), 0, 255}; });
    ASSERT_TRUE(image->Flip());
    EXPECT_EQ(2, PixelAt(*image, 0, 1).b);
    EXPECT_EQ(0, PixelAt(*image, 2, 1).b);

    // An 8 × 8 DXT5 picture with a different alpha and colour in every row: flipping the blocks
    // must give the decoded rows in reverse order.
    EKImageData dxt(8, 8, EKPF_DXT5);
    ASSERT_TRUE(dxt.CreateData());
    // The picture has 4 blocks of 16 bytes. Since 37 is odd, these 64 bytes are all different, so
    // a misplaced block or index byte changes the decoded picture.
    for (unsigned i = 0; i < dxt.GetSize(); ++i)
        dxt.GetData()[i] = uint8_t(i * 37 + 11);
    // Decoded before the flip, because Flip rewrites the compressed bytes in place.
    std::unique_ptr<EKImageData> before(dxt.GetUnCompressDXTData());
    ASSERT_TRUE(dxt.Flip());
    std::unique_ptr<EKImageData> after(dxt.GetUnCompressDXTData());
    for (int y = 0; y < 8; ++y)
        EXPECT_EQ(0, std::memcmp(before->GetData() + y * before->GetWidthBytes(),
                                 after->GetData() + (7 - y) * after->GetWidthBytes(), 8 * 4))
            << y;

    // A 2-row DXT1 picture flips inside its block; 6 rows cannot flip exactly.
    EKImageData small(4, 2, EKPF_DXT1);
    small.CreateData();
    small.GetData()[0] = 0x00;
    small.GetData()[1] = 0xF8;  // c0 red
    // In a DXT1 block bytes 0 to 3 hold the two colours and bytes 4 to 7 one row of indices each.
    // 0x55 is index 1 four times, and flipping two rows swaps bytes 4 and 5.
    small.GetData()[5] = 0x55;  // second row index 1 (c1 black)
    ASSERT_TRUE(small.Flip());
    EXPECT_EQ(0x55, small.GetData()[4]);
    EXPECT_EQ(0x00, small.GetData()[5]);
    // Six rows fill one block row and half of the next. Reversed, rows would have to move between
    // blocks with different colours, so Flip refuses.
    EKImageData six(4, 6, EKPF_DXT1);
    six.CreateData();
    EXPECT_FALSE(six.Flip());
}

TEST(ImageData, ThirtyTwoToTwentyFourBitConversions)
{
    auto opaque = MakeImage(3, 2, true, [](int y, int x) { return Bgra{uint8_t(x), uint8_t(y), 9, 255}; });
    // The copy is taken first because CheckConver32To24 changes the image itself; the copy must
    // still have its alpha channel below.
    EKImageData keep(*opaque);
    ASSERT_TRUE(opaque->CheckConver32To24());
    EXPECT_EQ(EKPF_BYTE_BGR, opaque->GetPixelFormat());
    EXPECT_EQ(12, opaque->GetWidthBytes());
    EXPECT_EQ(2, PixelAt(*opaque, 1, 2).b);
    EXPECT_EQ(9, PixelAt(*opaque, 1, 2).r);

    // Byte 3 is the first pixel's alpha. A single value of 254 is enough to count as transparent
    // and stop the checked conversion.
    keep.GetData()[3] = 254;
    EXPECT_TRUE(keep.CheckHasTransparent());
    EXPECT_FALSE(keep.CheckConver32To24());
    EXPECT_EQ(EKPF_BYTE_BGRA, keep.GetPixelFormat());
    // Unlike the checked version, this drops the alpha channel whatever it holds. A second call
    // fails because the image is already 24-bit.
    ASSERT_TRUE(keep.Conver32To24());
    EXPECT_EQ(EKPF_BYTE_BGR, keep.GetPixelFormat());
    EXPECT_FALSE(keep.Conver32To24());

    EKImageData rgba(1, 1, EKPF_BYTE_RGBA);
    rgba.CreateData();
    std::memcpy(rgba.GetData(), "\x0A\x14\x1E\xFF", 4);
    ASSERT_TRUE(rgba.Conver32To24());
    // The channel order is kept: RGBA becomes RGB, not BGR, so 0x1E stays the third byte.
    EXPECT_EQ(EKPF_BYTE_RGB, rgba.GetPixelFormat());
    EXPECT_EQ(0x1E, rgba.GetData()[2]);
}

TEST(ImageData, NoValueColourBecomesTransparent)
{
    const unsigned char noValue[4] = {0, 0, 0, 0};
    auto image = MakeImage(2, 1, false, [](int, int x) { return x == 0 ? Bgra{1, 0, 2, 255} : Bgra{90, 80, 70, 255}; });
    // The first argument is a byte offset, so 3 is the second pixel of a 24-bit row. The match is
    // exact, so a pixel of 1, 0, 2 is not black, and an offset past the data gives false.
    EXPECT_FALSE(image->IsNoValue(0, noValue));
    EXPECT_FALSE(image->IsNoValue(3, noValue));
    EXPECT_FALSE(image->IsNoValue(1000, noValue));

    // Within a tolerance of 2 the first pixel counts as black: the image gets an alpha channel.
    image->FilterNoValueAndCheckConvert32To24(noValue, 2.0f);
    ASSERT_EQ(EKPF_BYTE_BGRA, image->GetPixelFormat());
    EXPECT_EQ(0, PixelAt(*image, 0, 0).a);
    EXPECT_EQ(255, PixelAt(*image, 0, 1).a);

    // Without a match the image ends as 24-bit.
    auto clean = MakeImage(2, 1, false, [](int, int) { return Bgra{90, 80, 70, 255}; });
    clean->FilterNoValueAndCheckConvert32To24(noValue, 2.0f);
    EXPECT_EQ(EKPF_BYTE_BGR, clean->GetPixelFormat());
    const unsigned char grey[4] = {90, 80, 70, 255};
    EXPECT_TRUE(clean->IsNoValue(3, grey));
}

TEST(ImageData, ScalingAveragesAndWeighsByAlpha)
{
    // 2 × 2 → 1 × 1 is the mean of the four pixels.
    auto quad = MakeImage(2, 2, false, [](int y, int x) { return Bgra{uint8_t(100 * x), uint8_t(40 * y), 8, 255}; });
    // Blue averages 0, 100, 0, 100 to 50, and green 0, 0, 40, 40 to 20.
    std::unique_ptr<EKImageData> one(quad->GetScaleImage(1, 1, true, EKRasterFilter::BILINEAR));
    ASSERT_TRUE(one);
    EXPECT_EQ(50, PixelAt(*one, 0, 0).b);
    EXPECT_EQ(20, PixelAt(*one, 0, 0).g);

    // A transparent neighbour does not darken an opaque one when weighing by alpha.
    auto pair = MakeImage(2, 1, true, [](int, int x) { return x == 0 ? Bgra{0, 0, 200, 255} : Bgra{0, 0, 0, 0}; });
    // Set by hand so that the last check can show the flag is carried over to the scaled image.
    pair->m_bHasData = 1;
    std::unique_ptr<EKImageData> weighed(pair->GetScaleImage(1, 1, true, EKRasterFilter::BILINEAR));
    std::unique_ptr<EKImageData> plain(pair->GetScaleImage(1, 1, false, EKRasterFilter::BILINEAR));
    // Weighed by alpha, red is (200 × 255 + 0 × 0) / 255 = 200, where the plain mean gives 100.
    // Alpha itself is averaged: 127.5 rounds to 128.
    EXPECT_EQ(200, PixelAt(*weighed, 0, 0).r);
    EXPECT_EQ(128, PixelAt(*weighed, 0, 0).a);
    EXPECT_EQ(100, PixelAt(*plain, 0, 0).r);
    EXPECT_EQ(1, weighed->m_bHasData);

    // Nearest scaling copies whole pixels; enlarging bilinearly stays between the end colours.
    auto ramp = MakeImage(4, 1, true, [](int, int x) { return Bgra{uint8_t(60 * x), 0, 0, uint8_t(x == 1 ? 0 : 255)}; });
    // Halving four pixels picks source columns 1 and 3: the transparent pixel, then blue 60 × 3 =
    // 180. Averaging would have given an alpha between 0 and 255.
    std::unique_ptr<EKImageData> near(ramp->GetScaleImageNear4(2, 1));
    EXPECT_EQ(0, PixelAt(*near, 0, 0).a);
    EXPECT_EQ(180, PixelAt(*near, 0, 1).b);
    auto two = MakeImage(2, 1, false, [](int, int x) { return Bgra{uint8_t(x ? 200 : 0), 0, 0, 255}; });
    ASSERT_TRUE(two->Scale(8, 3, EKRasterFilter::BILINEAR));
    EXPECT_EQ(8, two->GetWidth());
    int last = -1;
    for (int x = 0; x < 8; ++x)
    {
        // Values may repeat but not fall from west to east. Together with the exact ends below,
        // this rules out overshoot.
        EXPECT_GE(PixelAt(*two, 1, x).b, last);
        last = PixelAt(*two, 1, x).b;
    }
    EXPECT_EQ(0, PixelAt(*two, 0, 0).b);
    EXPECT_EQ(200, PixelAt(*two, 2, 7).b);

    // Scaling returns null when there is no buffer yet, and also for the float format below.
    EXPECT_EQ(nullptr, EKImageData(4, 4, EKPF_BYTE_BGR).GetScaleImage(2, 2, true, 1));
    EKImageData floats(2, 2, EKPF_FLOAT32_L);
    floats.CreateData();
    EXPECT_EQ(nullptr, floats.GetScaleImage(1, 1, true, EKRasterFilter::BILINEAR));
}

TEST(ImageData, DxtDecompressionAndBgrRows)
{
    // One DXT1 block: c0 pure red, c1 pure blue, rows of index 0, 1, 2, 3.
    EKImageData dxt(4, 4, EKPF_DXT1);
    ASSERT_TRUE(dxt.CreateData());
    // The colours are little-endian 5-6-5 values, 0xF800 and 0x001F. With c0 greater than c1 the
    // block has four colours, and index 2 is two thirds of c0: 255 × 2 / 3 = 170 red and 85 blue.
    const unsigned char block[8] = {0x00, 0xF8, 0x1F, 0x00, 0x00, 0x55, 0xAA, 0xFF};
    std::memcpy(dxt.GetData(), block, 8);
    std::unique_ptr<EKImageData> rgb(dxt.GetUnCompressDXTData());
    ASSERT_TRUE(rgb);
    EXPECT_EQ(EKPF_BYTE_RGB, rgb->GetPixelFormat());
    const unsigned char* row2 = rgb->GetData() + 2 * rgb->GetWidthBytes();
    EXPECT_EQ(170, row2[0]);  // two thirds red, one third blue
    EXPECT_EQ(85, row2[2]);

    // The width goes in as bits: 4 × 24 = 96 bits are 12 bytes, so the buffer takes 48 bytes for
    // four rows.
    std::vector<unsigned char> bgr(size_t(EKImgUtility::GetAlignWidth4Bytes(4 * 24)) * 4);
    ASSERT_TRUE(dxt.GenBGRData(bgr.data()));
    EXPECT_EQ(255, bgr[2]);        // row 0: red in the third byte
    EXPECT_EQ(255, bgr[1 * 12]);   // row 1: blue in the first byte

    // The buffer stays the same; the new format changes how its 8 bytes are read.
    dxt.SetPixelFormat(EKPF_DXT1A);
    std::memcpy(dxt.GetData(), "\x1F\x00\x00\xF8\xFF\xFF\xFF\xFF", 8);  // c0 <= c1: index 3 transparent
    std::unique_ptr<EKImageData> rgba(dxt.GetUnCompressDXTData());
    EXPECT_EQ(EKPF_BYTE_RGBA, rgba->GetPixelFormat());
    EXPECT_EQ(0, rgba->GetData()[3]);
    EXPECT_TRUE(dxt.CheckHasTransparent());

    auto bgra = MakeImage(3, 1, true, [](int, int x) { return Bgra{uint8_t(x), 7, 9, 0}; });
    // Three BGR pixels take 9 bytes and padding makes 12, so the buffer holds exactly one padded
    // row.
    std::vector<unsigned char> out(12, 0xEE);
    ASSERT_TRUE(bgra->GenBGRData(out.data()));
    EXPECT_EQ(2, out[6]);
    // Colours are copied even though alpha is 0; the alpha byte is skipped, which puts the third
    // pixel at byte 6.
    EXPECT_EQ(9, out[8]);
    EXPECT_EQ(nullptr, bgra->GetUnCompressDXTData());
}

TEST(ImageData, WrappedPixelsAreDetachedNotFreedAndCopiesAreDeep)
{
    unsigned char external[16] = {5};
    {
        EKImageData wrapper;
        // The final false leaves ownership with the caller. The array lives on the stack, so the
        // wrapper must not delete it when it goes out of scope.
        wrapper.SetDataDirectly(external, 2, 2, EKPF_BYTE_BGRA, false);
        EKImageData copy(wrapper);
        copy.GetData()[0] = 6;
        EXPECT_EQ(5, external[0]);
        // Detaching hands back the same pointer and clears the image's own, yet the size remains.
        EXPECT_EQ(external, wrapper.DetachData());
        EXPECT_EQ(nullptr, wrapper.GetData());
        EXPECT_EQ(2, wrapper.GetWidth());
    }
    EXPECT_EQ(5, external[0]);

    EKImageData owner;
    // Without the last argument the image takes over the array and frees it, so the array must
    // come from new[].
    owner.SetDataDirectly(new unsigned char[16](), 2, 2, EKPF_BYTE_BGRA);
    // ReleaseBuffer drops the pixels and keeps the format; Release also resets the size to 0.
    owner.ReleaseBuffer();
    EXPECT_EQ(nullptr, owner.GetData());
    EXPECT_EQ(EKPF_BYTE_BGRA, owner.GetPixelFormat());
    owner.Release();
    EXPECT_EQ(0, owner.GetWidth());

    // Packed rows (9 bytes) land in padded rows (12 bytes).
    const unsigned char packed[18] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
    EKImageData padded;
    ASSERT_TRUE(padded.SetDataCopyAlign4Width(packed, 3, 2, EKPF_BYTE_BGR));
    // The second packed row starts at byte 9 with the value 10 and must move to byte 12; bytes 9
    // to 11 are padding, and the first of them is checked to be zero.
    EXPECT_EQ(10, padded.GetData()[12]);
    EXPECT_EQ(0, padded.GetData()[9]);
}
