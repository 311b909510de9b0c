// The ".zmq" and ".zlq" tile encodings: exact prefix bytes, row order and round trips.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <QTemporaryDir>

#include "ekimagedata.h"
#include "ekimgutility.h"
#include "imagefixtures.h"
#include "testfiles.h"

using namespace EKC;
using namespace ImageFixtures;

namespace {

// Takes ownership of the raw pointer that LoadImageData returns. A failed load arrives as an empty
// unique_ptr, which the callers test with ASSERT_TRUE before they look at pixels.
std::unique_ptr<EKImageData> Decode(const Encoded& e, const char* ext)
{
    return std::unique_ptr<EKImageData>(EKImgUtility::LoadImageData(e.bytes, e.length, ext, 1, 0));
}

} // namespace

TEST(TileEncoding, OpaqueTileIsJpegBehindPrefixWithRedBottomRowKept)
{
    auto tile = RedBottomRowImage(256, 256, false);
    Encoded e;
    ASSERT_TRUE(EKImgUtility::SaveImageToMemory(tile->GetData(), 256, 256, 24, e.bytes, e.length, ".zmq", 0));
    ASSERT_GT(e.length, 10u);
    // Eight prefix bytes come first, then 0xFF 0xD8, the JPEG start-of-image marker. The fourth
    // and fifth bytes are 1 and 3 here and 2 and 4 in the PNG case below.
    const unsigned char prefix[] = {'Z', 'M', 'Q', 1, 3, 0, 0, 0, 0xFF, 0xD8};
    EXPECT_EQ(0, std::memcmp(e.bytes, prefix, sizeof(prefix)));

    auto decoded = Decode(e, ".zmq");
    ASSERT_TRUE(decoded);
    EXPECT_EQ(EKPF_BYTE_BGR, decoded->GetPixelFormat());
    EXPECT_EQ(1, decoded->m_bHasData);
    // JPEG is lossy, so the comparison uses a signal-to-noise floor in decibels instead of exact
    // pixels.
    EXPECT_GT(Psnr(*tile, *decoded), 35.0);
    // Row 0 of the decoded image is the southern one. The limits of 200 and 60 leave room for JPEG
    // ringing and chroma loss.
    const Bgra south = PixelAt(*decoded, 0, 128);
    EXPECT_GT(south.r, 200);
    EXPECT_LT(south.g, 60);
    EXPECT_LT(south.b, 60);

    // Without the prefix the JPEG stands upright: the south row is the picture's bottom row.
    const QImage bare = QImage::fromData(e.bytes + 8, int(e.length - 8));
    ASSERT_FALSE(bare.isNull());
    const Bgra bottom = FromQt(bare, 0, 128);
    EXPECT_GT(bottom.r, 200);
    EXPECT_LT(bottom.b, 60);
    // The top row must not be red as well, otherwise a picture stored upside down could go
    // unnoticed.
    EXPECT_LT(qRed(bare.pixel(128, 0)), 200);
}

TEST(TileEncoding, TileWithTransparentPixelIsPngBehindPrefixAndExact)
{
    // The generator receives y first and counts it from the south. Row 0 is solid red, and the one
    // pixel at x 5, y 9 has alpha 0, which is what makes this tile a PNG instead of a JPEG.
    auto tile = MakeImage(256, 256, true, [](int y, int x) {
        if (y == 0)
            return Bgra{0, 0, 255, 255};
        return Bgra{uint8_t(x), uint8_t(y), 7, uint8_t(x == 5 && y == 9 ? 0 : 255)};
    });
    Encoded e;
    ASSERT_TRUE(EKImgUtility::SaveImageToMemory(tile->GetData(), 256, 256, 32, e.bytes, e.length, "zmq", 0));
    const unsigned char prefix[] = {'Z', 'M', 'Q', 2, 4, 0, 0, 0, 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    ASSERT_GT(e.length, sizeof(prefix));
    EXPECT_EQ(0, std::memcmp(e.bytes, prefix, sizeof(prefix)));

    auto decoded = Decode(e, ".zmq");
    ASSERT_TRUE(decoded);
    EXPECT_EQ(EKPF_BYTE_BGRA, decoded->GetPixelFormat());
    EXPECT_TRUE(SamePixels(*tile, *decoded));

    const QImage bare = QImage::fromData(e.bytes + 8, int(e.length - 8));
    ASSERT_FALSE(bare.isNull());
    // QImage counts rows from the top, so south row 0 is found at 255 and the transparent pixel of
    // row 9 at 255 - 9 = 246.
    EXPECT_EQ(qRgba(255, 0, 0, 255), bare.pixel(10, 255));
    EXPECT_EQ(0, qAlpha(bare.pixel(5, 255 - 9)));
}

TEST(TileEncoding, ExtensionSpellingsAndBareFilesDecodeTheSame)
{
    auto tile = RedBottomRowImage(64, 64, true);
    Encoded e;
    ASSERT_TRUE(EKImgUtility::SaveImageToMemory(tile.get(), e.bytes, e.length, ".zmq"));
    // The wrapped content has to be recognised by its prefix, since an empty or even a wrong
    // extension must give the same pixels.
    for (const char* ext : {"zmq", ".ZMQ", "", ".png"})
    {
        auto decoded = Decode(e, ext);
        ASSERT_TRUE(decoded) << ext;
        EXPECT_TRUE(SamePixels(*tile, *decoded)) << ext;
    }

    // A ".zmq" blob without the prefix (a bare PNG) is read as well.
    Encoded png;
    ASSERT_TRUE(EKImgUtility::SaveImageToMemory(tile.get(), png.bytes, png.length, "png"));
    auto bare = Decode(png, ".zmq");
    ASSERT_TRUE(bare);
    EXPECT_TRUE(SamePixels(*tile, *bare));
}

TEST(TileEncoding, DamagedBlobsDecodeToNothing)
{
    auto tile = RedBottomRowImage(32, 32, false);
    Encoded e;
    ASSERT_TRUE(EKImgUtility::SaveImageToMemory(tile.get(), e.bytes, e.length, ".zmq"));
    // Prefix only, half a JPEG, garbage after a prefix.
    EXPECT_EQ(nullptr, EKImgUtility::LoadImageData(e.bytes, 8, ".zmq"));
    EXPECT_EQ(nullptr, EKImgUtility::LoadImageData(e.bytes, e.length / 2, ".zmq"));
    // The prefix letters are right, but the fourth byte is 7, where the tiles above carry 1 or 2,
    // and the bytes behind it are no image.
    const unsigned char junk[] = {'Z', 'M', 'Q', 7, 3, 0, 0, 0, 1, 2, 3, 4, 5, 6};
    EXPECT_EQ(nullptr, EKImgUtility::LoadImageData(junk, sizeof(junk), ".zmq"));
    EXPECT_EQ(nullptr, EKImgUtility::LoadImageData(nullptr, 0, ".zmq"));
}

TEST(TileEncoding, ZlqFileHoldsHeaderAndDeflatedBottomUpRows)
{
    QTemporaryDir dir;
    // Three pixels of three bytes make 9 bytes, padded to a multiple of four: 12 bytes per row.
    // Blue is 10 * y, so each row can be told apart by its first byte.
    auto image = MakeImage(3, 5, false, [](int y, int x) { return Bgra{uint8_t(10 * y), uint8_t(x), 200, 255}; });
    const EKString src = (dir.path() + "/t.bmp").toUtf8().constData();
    const EKString dst = (dir.path() + "/t_bmp.zlq").toUtf8().constData();
    ASSERT_TRUE(EKImgUtility::SaveImageFile(image.get(), src));
    ASSERT_TRUE(EKImgUtility::ConvertImageAsZlq(src, dst, true));
    // With false as the last argument the destination that the line above has just written is not
    // replaced, and the call reports failure.
    EXPECT_FALSE(EKImgUtility::ConvertImageAsZlq(src, dst, false));

    const QByteArray bytes = TestSupport::ReadFile(QString::fromUtf8(dst.Cstr()));
    ASSERT_GE(bytes.size(), 16);
    EXPECT_EQ(QByteArray("ZLQ1"), bytes.left(4));
    // Reads a little-endian 32-bit value. The casts to uint8_t matter because a plain char may be
    // signed, and a byte from 0x80 up would spread its sign over the higher bits.
    auto i32 = [&](int at) {
        return int(uint8_t(bytes[at]) | (uint8_t(bytes[at + 1]) << 8) | (uint8_t(bytes[at + 2]) << 16) |
                   (uint8_t(bytes[at + 3]) << 24));
    };
    EXPECT_EQ(3, i32(4));
    EXPECT_EQ(5, i32(8));
    EXPECT_EQ(20, i32(12));
    // qUncompress wants the inflated size in front, big-endian.
    QByteArray framed(4, '\0');
    // Five padded rows of 12 bytes give 60. Filling the two low bytes of the length is enough for
    // sizes up to 65535; the two high ones stay zero.
    const int rawSize = 12 * 5;
    framed[2] = char(rawSize >> 8);
    framed[3] = char(rawSize & 0xFF);
    // The deflated stream starts right after the 16 header bytes.
    framed += bytes.mid(16);
    const QByteArray rows = qUncompress(framed);
    ASSERT_EQ(rawSize, rows.size());
    EXPECT_EQ(uint8_t(40), uint8_t(rows[4 * 12]));  // row 4 from the bottom starts with blue 40

    std::unique_ptr<EKImageData> back(EKImgUtility::LoadImageData(dst));
    ASSERT_TRUE(back);
    EXPECT_TRUE(SamePixels(*image, *back));

    // A blob whose inflated size disagrees with its header is refused.
    QByteArray shortened = bytes;
    // Byte 8 is the low byte of the height, so the header now claims 6 rows, or 72 bytes, while
    // the stream still inflates to 60.
    shortened[8] = 6;
    EXPECT_EQ(nullptr, EKImgUtility::LoadImageData(reinterpret_cast<const unsigned char*>(shortened.constData()),
                                                   unsigned(shortened.size()), ".zlq"));
}
