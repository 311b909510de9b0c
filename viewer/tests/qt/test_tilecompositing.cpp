// The pixel helpers of the tile download: alpha added to RGB tiles and the two alpha blends.
#include "thread/blendannotationtile.h"
#include "tool/kvrterraintool.h"

#include "ekimagedata.h"

#include <gtest/gtest.h>

#include <vector>

using namespace KVR;

namespace {

struct Blend
{
    const char* name;
    unsigned char lower[4];
    unsigned char upper[4];
    unsigned char expected[4]; // the fourth only for SuperposeImage
};

// Every quotient truncated on its own: 200·128/255 = 100, 100·127/255 = 49, …
const Blend kBlends[] = {
    {"transparent keeps the lower", {10, 20, 30, 40}, {250, 250, 250, 0}, {10, 20, 30, 40}},
    {"opaque takes the upper", {10, 20, 30, 40}, {1, 2, 3, 255}, {1, 2, 3, 255}},
    {"half", {100, 0, 255, 200}, {200, 255, 0, 128}, {149, 128, 127, 163}},
    {"truncation", {1, 1, 1, 1}, {1, 1, 1, 254}, {0, 0, 0, 253}},
};

} // namespace

TEST(TileCompositing, BlendsTruncateEveryQuotient)
{
    for (const Blend& b : kBlends) {
        SCOPED_TRACE(b.name);
        // 2 × 2 tiles of one pixel value each.
        std::vector<unsigned char> lower4, upper4, lower3;
        for (int i = 0; i < 4; ++i) {
            lower4.insert(lower4.end(), b.lower, b.lower + 4);
            upper4.insert(upper4.end(), b.upper, b.upper + 4);
            lower3.insert(lower3.end(), b.lower, b.lower + 3);
        }
        KVRTerrainTool::SuperposeImage(lower4.data(), upper4.data(), 2);
        BlendAnnotationTile(lower3.data(), upper4.data(), 2);
        for (int p = 0; p < 4; ++p) {
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(b.expected[c], lower4[p * 4 + c]) << "pixel " << p << " byte " << c;
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(b.expected[c], lower3[p * 3 + c]) << "pixel " << p << " byte " << c;
        }
    }
    // Null buffers change nothing and do not crash.
    unsigned char pixel[4] = {1, 2, 3, 4};
    KVRTerrainTool::SuperposeImage(pixel, nullptr, 1);
    KVRTerrainTool::SuperposeImage(nullptr, pixel, 1);
    BlendAnnotationTile(pixel, nullptr, 1);
    BlendAnnotationTile(nullptr, pixel, 1);
    EXPECT_EQ(4, pixel[3]);
}

TEST(TileCompositing, RgbToRgbaAddsAlpha254AndKeepsTheColours)
{
    // A width whose rows are padded (3 × 3 = 9 bytes, padded to 12).
    EKC::EKImageData image(3, 2, EKC::EKPF_BYTE_BGR);
    ASSERT_TRUE(image.CreateData());
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            const unsigned char bgr[3] = {(unsigned char)(10 * x), (unsigned char)(100 + y), 7};
            image.SetValue(y, x, bgr, 3);
        }
    KVRTerrainTool::RgbToRgba(3, 2, &image);
    ASSERT_EQ(EKC::EKPF_BYTE_BGRA, image.GetPixelFormat());
    ASSERT_EQ(4, image.GetPixelSize());
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            const unsigned char* p = image.GetData() + y * image.GetWidthBytes() + x * 4;
            EXPECT_EQ(10 * x, p[0]);
            EXPECT_EQ(100 + y, p[1]);
            EXPECT_EQ(7, p[2]);
            EXPECT_EQ(254, p[3]);
        }

    // A 4-byte image, or sizes that are not the image's, are left alone.
    KVRTerrainTool::RgbToRgba(3, 2, &image);
    EXPECT_EQ(254, image.GetData()[3]);
    EKC::EKImageData other(3, 2, EKC::EKPF_BYTE_BGR);
    ASSERT_TRUE(other.CreateData());
    KVRTerrainTool::RgbToRgba(4, 2, &other);
    EXPECT_EQ(3, other.GetPixelSize());
}
