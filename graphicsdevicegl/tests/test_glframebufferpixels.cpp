// Reading the back buffer: directly and through a pixel-pack buffer.
#include "gldevicefixture.h"

#include <vector>

using namespace EKC;

namespace {

using GlFrameBufferPixels = GlDeviceTest;

constexpr int kWidth = 5, kHeight = 3, kRowBytes = 16;

// Red, green and blue of the test pixel at column x, row y (0 the bottom row).
std::array<int, 3> Colour(int x, int y)
{
    return {10 + 40 * x, 100 + 50 * y, 7 * x + 3 * y};
}

// Gives each pixel of the lower-left kWidth × kHeight block its own colour.
void PaintBlock()
{
    glEnable(GL_SCISSOR_TEST);
    for (int y = 0; y < kHeight; ++y)
    {
        for (int x = 0; x < kWidth; ++x)
        {
            const std::array<int, 3> c = Colour(x, y);
            glScissor(x, y, 1, 1);
            glClearColor(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
        }
    }
    glDisable(GL_SCISSOR_TEST);
}

// The bytes the reads give for the block from column x0, row y0: rows bottom first, BGR, each
// row padded to 4 bytes.
std::vector<unsigned char> Expected(int x0, int y0, int width, int height)
{
    const int rowBytes = (width * 3 + 3) / 4 * 4;
    std::vector<unsigned char> bytes(rowBytes * height, 0);
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const std::array<int, 3> c = Colour(x0 + x, y0 + y);
            unsigned char* p = &bytes[y * rowBytes + x * 3];
            p[0] = (unsigned char)c[2];
            p[1] = (unsigned char)c[1];
            p[2] = (unsigned char)c[0];
        }
    }
    return bytes;
}

// The pixel bytes only, without the padding GL may leave alone.
void ExpectPixelBytes(const unsigned char* got, const std::vector<unsigned char>& expected, int width)
{
    const size_t rowBytes = (width * 3 + 3) / 4 * 4;
    for (size_t i = 0; i < expected.size(); ++i)
    {
        if (i % rowBytes < (size_t)width * 3)
        {
            EXPECT_EQ((int)got[i], (int)expected[i]) << "byte " << i;
        }
    }
}

} // namespace

TEST_F(GlFrameBufferPixels, FetchPixelGivesPaddedBgrRowsBottomFirst)
{
    PaintBlock();
    // Rows of 15 bytes padded to 16; nothing past the third row is touched.
    std::vector<unsigned char> pixels(kRowBytes * kHeight + 16, 0xCD);
    Device().FetchPixel(pixels.data(), kWidth, kHeight);
    ExpectPixelBytes(pixels.data(), Expected(0, 0, kWidth, kHeight), kWidth);
    for (size_t i = kRowBytes * kHeight; i < pixels.size(); ++i)
        EXPECT_EQ(pixels[i], 0xCD) << "byte " << i;
}

TEST_F(GlFrameBufferPixels, BindCopyPixelBufferRefusesNoBytesAndNoData)
{
    unsigned char data[4] = {};
    struct Case
    {
        const char* what;
        unsigned char* data;
        uint32_t bytes;
    };
    const Case cases[] = {{"size 0", data, 0}, {"null data", nullptr, 48}};
    for (const Case& c : cases)
    {
        uint32_t buffer = 0;
        EXPECT_EQ(Device().BindCopyPixelBuffer(buffer, c.data, c.bytes), 0) << c.what;
        EXPECT_EQ(buffer, 0u) << c.what;
    }
}

TEST_F(GlFrameBufferPixels, BindCopyPixelBufferReplacesTheHeldBuffer)
{
    unsigned char data[4] = {};
    uint32_t buffer = 0;
    ASSERT_EQ(Device().BindCopyPixelBuffer(buffer, data, 64), 1);
    const uint32_t first = buffer;
    ASSERT_EQ(Device().BindCopyPixelBuffer(buffer, data, 48), 1);
    EXPECT_NE(buffer, first);
    EXPECT_FALSE(glIsBuffer(first));
    EXPECT_EQ(IntegerOf(GL_PIXEL_PACK_BUFFER_BINDING), 0);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, buffer);
    GLint size = 0, usage = 0;
    glGetBufferParameteriv(GL_PIXEL_PACK_BUFFER, GL_BUFFER_SIZE, &size);
    glGetBufferParameteriv(GL_PIXEL_PACK_BUFFER, GL_BUFFER_USAGE, &usage);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    EXPECT_EQ(size, 48);
    EXPECT_EQ(usage, GL_STREAM_READ);
    glDeleteBuffers(1, &buffer);
}

TEST_F(GlFrameBufferPixels, FetchCopyPixelBufferCopiesWhatFetchPixelReads)
{
    PaintBlock();
    std::vector<unsigned char> direct(kRowBytes * kHeight, 0);
    Device().FetchPixel(direct.data(), kWidth, kHeight);

    uint32_t buffer = 0;
    std::vector<unsigned char> copied(direct.size(), 0);
    ASSERT_EQ(Device().BindCopyPixelBuffer(buffer, copied.data(), (uint32_t)copied.size()), 1);
    ASSERT_EQ(Device().FetchCopyPixelBuffer(buffer, copied.data(), (uint32_t)copied.size(), 0, 0, kWidth, kHeight), 1);
    ExpectPixelBytes(copied.data(), Expected(0, 0, kWidth, kHeight), kWidth);
    ExpectPixelBytes(direct.data(), Expected(0, 0, kWidth, kHeight), kWidth);

    // A block away from the corner: 3 × 2 from (1, 1), rows of 9 bytes padded to 12.
    std::vector<unsigned char> inner(24, 0);
    ASSERT_EQ(Device().FetchCopyPixelBuffer(buffer, inner.data(), (uint32_t)inner.size(), 1, 1, 3, 2), 1);
    ExpectPixelBytes(inner.data(), Expected(1, 1, 3, 2), 3);
    EXPECT_EQ(IntegerOf(GL_PIXEL_PACK_BUFFER_BINDING), 0);
    glDeleteBuffers(1, &buffer);
}

TEST_F(GlFrameBufferPixels, FetchCopyPixelBufferWithoutAUsableBufferFails)
{
    std::vector<unsigned char> pixels(kRowBytes * kHeight, 0xCD);
    EXPECT_EQ(Device().FetchCopyPixelBuffer(0, pixels.data(), (uint32_t)pixels.size(), 0, 0, kWidth, kHeight), 0);

    // A name whose buffer was deleted has no storage to map.
    uint32_t buffer = 0;
    ASSERT_EQ(Device().BindCopyPixelBuffer(buffer, pixels.data(), (uint32_t)pixels.size()), 1);
    glDeleteBuffers(1, &buffer);
    EXPECT_EQ(Device().FetchCopyPixelBuffer(buffer, pixels.data(), (uint32_t)pixels.size(), 0, 0, kWidth, kHeight), 0);
    EXPECT_EQ(pixels, std::vector<unsigned char>(kRowBytes * kHeight, 0xCD));
    EXPECT_EQ(IntegerOf(GL_PIXEL_PACK_BUFFER_BINDING), 0);
    glDeleteBuffers(1, &buffer);
    while (glGetError() != GL_NO_ERROR)
    {
    }
}
