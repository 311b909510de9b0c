// Image codecs: files written by Qt and GDAL, TGA and DDS bytes built here, round trips,
// damaged input, conversions and concurrent use.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gdal.h>

#include "ekgdalenv.h"
#include "ekimagedata.h"
#include "ekimgutility.h"
#include "ekrawdata.h"
#include "ektgacodec.h"
#include "imagefixtures.h"
#include "testfiles.h"
#include "utf8string.h"

using namespace EKC;
using namespace ImageFixtures;
using CommonTestSupport::Utf8;

namespace {

// A picture with distinct colours in every corner region; alpha varies when asked.
QImage QtPicture(int w, int h, QImage::Format format)
{
    // Alpha lies between 55 and 254, so no pixel is fully clear or fully opaque until the final
    // conversion, which drops alpha when the target format has none.
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgba(x * 255 / w, y * 255 / h, (x + y) % 256, 55 + (x * 7 + y) % 200));
    return image.convertToFormat(format);
}

// Decodes from memory and takes ownership of the returned image. Refused input shows up as a null
// pointer, which the tests compare with nullptr. The extension goes through unchanged, so callers
// can try it with or without a dot and in either case.
std::unique_ptr<EKImageData> LoadBytes(const QByteArray& bytes, const char* ext)
{
    return std::unique_ptr<EKImageData>(EKImgUtility::LoadImageData(
        reinterpret_cast<const unsigned char*>(bytes.constData()), unsigned(bytes.size()), ext, 1, 0));
}

// Compares an engine image with a Qt image pixel by pixel (rows turned), within a tolerance.
int MaxDifference(const EKImageData& ours, const QImage& qt, bool compareAlpha)
{
    int worst = 0;
    // The bounds come from the Qt image and sizes are not compared here, so the engine image must
    // be at least as large or PixelAt reads outside it.
    for (int y = 0; y < qt.height(); ++y)
        for (int x = 0; x < qt.width(); ++x)
        {
            const Bgra p = PixelAt(ours, y, x), q = FromQt(qt, y, x);
            worst = std::max({worst, std::abs(p.b - q.b), std::abs(p.g - q.g), std::abs(p.r - q.r)});
            if (compareAlpha)
                worst = std::max(worst, std::abs(p.a - q.a));
        }
    return worst;
}

// A DXT1 block of one colour (565) for all 16 pixels, or c0 on the first stored row and c1 below.
QByteArray Dxt1Block(uint16_t c0, uint16_t c1, bool firstRowOnly)
{
    // A block is 8 bytes: two little-endian 565 colours, then one index byte per row with 2 bits
    // per pixel. 0x00 picks c0 for all four pixels of a row, and 0x55 (binary 01 01 01 01) picks
    // c1.
    QByteArray b;
    Put16(b, c0);
    Put16(b, c1);
    for (int row = 0; row < 4; ++row)
        b.append(char(firstRowOnly && row > 0 ? 0x55 : 0x00));
    return b;
}

} // namespace

// Qt writes a file, and the engine and Qt both decode it. Grey input is expected as three-channel
// BGR, so the loader has to expand it.
TEST(Codec, ReadsPngJpegAndBmpWrittenByQt)
{
    QTemporaryDir dir;
    struct Case
    {
        const char* name;
        QImage::Format format;
        const char* qtFormat;
        enumPixelFormat expected;
        int tolerance;
        bool alpha;
    };
    const Case cases[] = {
        {"rgba.png", QImage::Format_ARGB32, "PNG", EKPF_BYTE_BGRA, 0, true},
        {"rgb.png", QImage::Format_RGB888, "PNG", EKPF_BYTE_BGR, 0, false},
        {"grey.png", QImage::Format_Grayscale8, "PNG", EKPF_BYTE_BGR, 0, false},
        {"photo.jpg", QImage::Format_RGB32, "JPEG", EKPF_BYTE_BGR, 4, false},
        {"plain.bmp", QImage::Format_RGB32, "BMP", EKPF_BYTE_BGR, 0, false},
        {"odd.bmp", QImage::Format_RGB888, "BMP", EKPF_BYTE_BGR, 0, false},
    };
    for (const Case& c : cases)
    {
        // The name starting with 'o' gets 13 columns: 13 × 3 = 39 bytes, which a 24-bit BMP row
        // pads to 40. A width of 40 gives 120 bytes and would not exercise the padding.
        const QImage source = QtPicture(c.name[0] == 'o' ? 13 : 40, 24, c.format);
        const QString path = dir.path() + "/" + c.name;
        ASSERT_TRUE(source.save(path, c.qtFormat, 95)) << c.name;
        std::unique_ptr<EKImageData> image(EKImgUtility::LoadImageData(Utf8(path)));
        ASSERT_TRUE(image) << c.name;
        EXPECT_EQ(c.expected, image->GetPixelFormat()) << c.name;
        EXPECT_EQ(source.width(), image->GetWidth()) << c.name;
        // The reference is the saved file decoded again by Qt, not the source picture. The JPEG
        // tolerance of 4 therefore covers differences between two decoders and not the loss from
        // compression.
        const QImage reference = QImage(path).convertToFormat(QImage::Format_ARGB32);
        EXPECT_LE(MaxDifference(*image, reference, c.alpha), c.tolerance) << c.name;
    }
}

// One transparent palette entry has to turn the whole decoded image into BGRA, although the pixels
// are stored as indices. The opaque entry must then come out with alpha 255.
TEST(Codec, ReadsPalettePngWithTransparentEntryAsBgra)
{
    QImage image(4, 2, QImage::Format_Indexed8);
    image.setColorTable({qRgba(0, 0, 0, 0), qRgb(10, 200, 30)});
    // Sets each pixel to palette index 1; the next line gives the top-left one index 0, the
    // transparent entry.
    image.fill(1);
    image.setPixel(0, 0, 0);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    ASSERT_TRUE(image.save(&buffer, "PNG"));
    auto decoded = LoadBytes(bytes, "png");
    ASSERT_TRUE(decoded);
    EXPECT_EQ(EKPF_BYTE_BGRA, decoded->GetPixelFormat());
    EXPECT_EQ(0, PixelAt(*decoded, 1, 0).a);  // Qt's top row is our row 1
    const Bgra opaque = PixelAt(*decoded, 0, 3);
    EXPECT_EQ(200, opaque.g);
    EXPECT_EQ(255, opaque.a);
}

// Three encodings of the same 2 × 2 picture must decode to one expected table, whichever row is
// stored first. The table is indexed from the bottom row.
TEST(Codec, ReadsTgaVariantsBuiltByTheTest)
{
    // Pixels: bottom-left red, bottom-right green, top-left blue, top-right white (2 × 2).
    const Bgra expected[2][2] = {{{0, 0, 255, 255}, {0, 255, 0, 255}}, {{255, 0, 0, 255}, {255, 255, 255, 255}}};
    struct Case
    {
        const char* name;
        QByteArray bytes;
        enumPixelFormat format;
    };
    // 24-bit, bottom-left origin (stored bottom row first).
    QByteArray plain = TgaHeader(2, 0, 0, 2, 2, 24, 0);
    // The explicit length is needed because the data contains zero bytes, at which a plain C
    // string would end. In B, G, R order the four pixels are red, green, blue and white.
    plain.append("\x00\x00\xFF\x00\xFF\x00\xFF\x00\x00\xFF\xFF\xFF", 12);
    // 32-bit run-length encoded, top-left origin (stored top row first): a raw packet of blue
    // and white, a run of one red, a raw packet of one green.
    QByteArray rle = TgaHeader(10, 0, 0, 2, 2, 32, 0x28);
    // In a packet's first byte the high bit marks a run and the low 7 bits hold the pixel count
    // minus one. So 0x01 means two raw pixels, 0x80 a run of one and 0x00 one raw pixel.
    rle.append("\x01\xFF\x00\x00\xFF\xFF\xFF\xFF\xFF", 9);
    rle.append("\x80\x00\x00\xFF\xFF", 5);
    rle.append("\x00\x00\xFF\x00\xFF", 5);
    // Colour-mapped, 8-bit indices into a 24-bit map.
    QByteArray mapped = TgaHeader(1, 4, 24, 2, 2, 8, 0);
    // The map holds red, green, blue and white as entries 0 to 3, so the indices 0, 1, 2, 3 give
    // the same order as the plain file.
    mapped.append("\x00\x00\xFF\x00\xFF\x00\xFF\x00\x00\xFF\xFF\xFF", 12);
    mapped.append("\x00\x01\x02\x03", 4);
    const Case cases[] = {{"plain", plain, EKPF_BYTE_BGR}, {"rle", rle, EKPF_BYTE_BGRA}, {"mapped", mapped, EKPF_BYTE_BGR}};
    for (const Case& c : cases)
    {
        const QByteArray& bytes = c.bytes;
        auto image = LoadBytes(bytes, ".TGA");
        ASSERT_TRUE(image) << c.name;
        EXPECT_EQ(c.format, image->GetPixelFormat()) << c.name;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
            {
                const Bgra p = PixelAt(*image, y, x);
                EXPECT_EQ(expected[y][x].b, p.b) << c.name << y << x;
                EXPECT_EQ(expected[y][x].g, p.g) << c.name << y << x;
                EXPECT_EQ(expected[y][x].r, p.r) << c.name << y << x;
            }
        // Cut short, the same bytes are refused.
        EXPECT_EQ(nullptr, LoadBytes(bytes.left(bytes.size() - 2), "tga")) << c.name;
    }
}

// The data stays compressed after loading and is expanded separately. Across the two steps the
// picture has to be turned both in the order of the blocks and in the rows inside a block; turning
// the blocks alone would put red on row 4 instead of row 7.
TEST(Codec, ReadsDxt1DdsBottomRowFirst)
{
    // 4 × 8: the stored first block (top of the picture) is red on its first row and blue below;
    // the second block (bottom) is all green.
    const uint16_t red = 0xF800, blue = 0x001F, green = 0x07E0;
    QByteArray dds = DdsHeader(4, 8, 1, "DXT1");
    dds += Dxt1Block(red, blue, true);
    dds += Dxt1Block(green, green, false);
    auto image = LoadBytes(dds, "");
    ASSERT_TRUE(image);
    EXPECT_EQ(EKPF_DXT1, image->GetPixelFormat());
    EXPECT_TRUE(image->IsCompressedDXTData());
    // Two blocks of 8 bytes; the 128-byte header is not counted.
    EXPECT_EQ(16u, image->GetSize());

    std::unique_ptr<EKImageData> rgb(image->GetUnCompressDXTData());
    ASSERT_TRUE(rgb);
    EXPECT_EQ(EKPF_BYTE_RGB, rgb->GetPixelFormat());
    // The expanded image is in R, G, B order, so it is read here directly; PixelAt would swap red
    // and blue.
    auto rgbAt = [&](int y, int x) {
        const unsigned char* p = rgb->GetData() + y * rgb->GetWidthBytes() + x * 3;
        return std::vector<int>{p[0], p[1], p[2]};
    };
    // Rows 0 to 3 come from the second stored block, rows 4 to 6 from the blue part of the first,
    // and row 7 from its red first row.
    EXPECT_EQ((std::vector<int>{0, 255, 0}), rgbAt(0, 1));
    EXPECT_EQ((std::vector<int>{0, 0, 255}), rgbAt(4, 2));
    EXPECT_EQ((std::vector<int>{255, 0, 0}), rgbAt(7, 3));

    // Cut into its data the file is refused.
    EXPECT_EQ(nullptr, LoadBytes(dds.left(dds.size() - 4), "dds"));
}

// Builds a paletted raster in memory, has GDAL copy it to a GIF, and loads that file through the
// engine. Index 0 is both the clear palette entry and the no-data value.
TEST(Codec, ReadsGifWithTransparentPaletteEntryThroughGdal)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/p.gif";
    // Comes before the driver lookups, which find nothing until GDAL's drivers are registered.
    EKGdalEnv::Init();
    GDALDatasetH mem = GDALCreate(GDALGetDriverByName("MEM"), "", 3, 2, 1, GDT_Byte, nullptr);
    ASSERT_TRUE(mem);
    GDALRasterBandH band = GDALGetRasterBand(mem, 1);
    GDALColorTableH table = GDALCreateColorTable(GPI_RGB);
    const GDALColorEntry clear = {0, 0, 0, 0}, orange = {250, 120, 10, 255};
    GDALSetColorEntry(table, 0, &clear);
    GDALSetColorEntry(table, 1, &orange);
    GDALSetRasterColorTable(band, table);
    GDALSetRasterNoDataValue(band, 0);
    GByte indices[6] = {0, 1, 1, 1, 1, 1};  // top-left transparent
    ASSERT_EQ(CE_None, GDALRasterIO(band, GF_Write, 0, 0, 3, 2, indices, 3, 2, GDT_Byte, 0, 0));
    // GDAL's GIF driver writes by copying a finished dataset, which is why the pixels are first
    // put into a MEM one.
    GDALDatasetH gif = GDALCreateCopy(GDALGetDriverByName("GIF"), path.toUtf8().constData(), mem, FALSE, nullptr,
                                      nullptr, nullptr);
    ASSERT_TRUE(gif);
    // Closing the dataset flushes the file, so this must happen before the engine opens it.
    GDALClose(gif);
    GDALClose(mem);
    // The band took its own copy of the table, so the one created here still has to be freed.
    GDALDestroyColorTable(table);

    std::unique_ptr<EKImageData> image(EKImgUtility::LoadImageData(Utf8(path)));
    ASSERT_TRUE(image);
    EXPECT_EQ(EKPF_BYTE_BGRA, image->GetPixelFormat());
    // GDAL rows run from the top, so the index 0 written first appears in row 1 counted from the
    // bottom.
    EXPECT_EQ(0, PixelAt(*image, 1, 0).a);
    const Bgra p = PixelAt(*image, 0, 2);
    EXPECT_EQ(250, p.r);
    EXPECT_EQ(10, p.b);
    EXPECT_EQ(255, p.a);
}

// Encodes and decodes one small picture per extension, with and without alpha. The extensions mix
// dots, no dots and capitals on purpose, so matching must tolerate these forms.
TEST(Codec, RoundTripsThroughEveryWriter)
{
    struct Case
    {
        const char* ext;
        bool lossless;
    };
    const Case cases[] = {{".png", true}, {"bmp", true}, {".TGA", true}, {".tif", true}, {".jpg", false}, {"zmq", false}};
    for (bool alpha : {false, true})
    {
        // Three pixels wide: rows of 9 or 12 bytes, the first one padded.
        auto image = MakeImage(3, 7, alpha, [alpha](int y, int x) {
            return Bgra{uint8_t(30 * x + 5), uint8_t(20 * y), uint8_t(200 - 10 * y), uint8_t(alpha ? 60 + 20 * x : 255)};
        });
        EXPECT_EQ(12, image->GetWidthBytes());
        EXPECT_EQ(12u * 7u, image->GetSize());
        for (const Case& c : cases)
        {
            Encoded e;
            // This overload gets a width and a bit depth but no row length, so the source rows
            // must already be padded to 4 bytes, as checked above.
            ASSERT_TRUE(EKImgUtility::SaveImageToMemory(image->GetData(), 3, 7, alpha ? 32 : 24, e.bytes, e.length,
                                                        c.ext, 0))
                << c.ext;
            std::unique_ptr<EKImageData> back(EKImgUtility::LoadImageData(e.bytes, e.length, c.ext));
            ASSERT_TRUE(back) << c.ext;
            // JPEG has no alpha channel, so its result is BGR even for a 32-bit source. The
            // comparison goes through std::string because comparing the char pointers would
            // compare addresses.
            const bool alphaKept = alpha && std::string(c.ext) != ".jpg";
            EXPECT_EQ(alphaKept ? EKPF_BYTE_BGRA : EKPF_BYTE_BGR, back->GetPixelFormat()) << c.ext;
            // The zmq form is exact when it carries alpha and lossy otherwise, so its check
            // depends on the source and not just on the table's flag.
            if (c.lossless || (alphaKept && std::string(c.ext) == "zmq"))
            {
                EXPECT_TRUE(SamePixels(*image, *back)) << c.ext << alpha;
            }
            else if (!alphaKept)
            {
                // 30 dB corresponds to a mean squared error of about 65, or roughly 8 levels per
                // colour byte.
                EXPECT_GT(Psnr(*image, *back), 30.0) << c.ext;
            }
        }
    }
}

// Qt serves as an independent reader, since a round trip through the engine alone would hide a
// picture that is upside down in both directions. Green is 0, 100 and 200 on the three rows, so a
// flipped bitmap would differ by 200.
TEST(Codec, QtReadsOurBitmapsUpright)
{
    for (bool alpha : {false, true})
    {
        auto image = MakeImage(5, 3, alpha, [](int y, int x) {
            return Bgra{uint8_t(50 * x), uint8_t(100 * y), 7, uint8_t(y == 2 ? 30 : 255)};
        });
        Encoded e;
        ASSERT_TRUE(EKImgUtility::SaveImageToMemory(image.get(), e.bytes, e.length, ".bmp"));
        const QImage qt = QImage::fromData(e.bytes, int(e.length), "BMP").convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(qt.isNull());
        EXPECT_EQ(0, MaxDifference(*image, qt, alpha)) << alpha;
    }
}

// Stores one pixel in each layout and sends it through PNG, which is lossless, so a swapped
// channel shows up exactly.
TEST(Codec, EncodersTakeEveryByteOrderOfFormats11To22)
{
    // One pixel red 200, green 100, blue 50, alpha 25 (or opaque), in each layout.
    struct Case
    {
        enumPixelFormat format;
        std::vector<uint8_t> bytes;
        bool alpha;
    };
    // The two packed formats have alpha in the first byte and the colours in the reverse of the
    // order in their names. In the X8 formats the 9 is filler: it must not come back as alpha, so
    // 255 is expected there.
    const Case cases[] = {
        {EKPF_B8G8R8, {50, 100, 200}, false},       {EKPF_R8G8B8, {200, 100, 50}, false},
        {EKPF_B8G8R8A8, {50, 100, 200, 25}, true},  {EKPF_R8G8B8A8, {200, 100, 50, 25}, true},
        {EKPF_PACKED_BGRA, {25, 200, 100, 50}, true}, {EKPF_PACKED_RGBA, {25, 50, 100, 200}, true},
        {EKPF_B8G8R8X8, {50, 100, 200, 9}, false},  {EKPF_R8G8B8X8, {200, 100, 50, 9}, false},
        {EKPF_BYTE_RGB, {200, 100, 50}, false},     {EKPF_BYTE_BGR, {50, 100, 200}, false},
        {EKPF_BYTE_BGRA, {50, 100, 200, 25}, true}, {EKPF_BYTE_RGBA, {200, 100, 50, 25}, true},
    };
    for (const Case& c : cases)
    {
        EKImageData image(1, 1, c.format);
        image.CreateData();
        std::memcpy(image.GetData(), c.bytes.data(), c.bytes.size());
        Encoded e;
        ASSERT_TRUE(EKImgUtility::SaveImageToMemory(&image, e.bytes, e.length, ".png")) << c.format;
        std::unique_ptr<EKImageData> back(EKImgUtility::LoadImageData(e.bytes, e.length, ".png"));
        ASSERT_TRUE(back);
        const Bgra p = PixelAt(*back, 0, 0);
        EXPECT_EQ(200, p.r) << c.format;
        EXPECT_EQ(100, p.g) << c.format;
        EXPECT_EQ(50, p.b) << c.format;
        EXPECT_EQ(c.alpha ? 25 : 255, p.a) << c.format;
    }
}

// Covers both directions: input that cannot be decoded gives null, and a save that cannot be done
// returns false without producing a buffer.
TEST(Codec, DamagedAndUnknownInputGivesNull)
{
    auto image = RedBottomRowImage(16, 16, true);
    for (const char* ext : {".png", ".jpg", ".bmp", ".tif"})
    {
        Encoded e;
        ASSERT_TRUE(EKImgUtility::SaveImageToMemory(image.get(), e.bytes, e.length, ext)) << ext;
        // Half of a valid file still has its correct beginning, so the decoder must notice the
        // missing rest rather than return a partly filled picture.
        EXPECT_EQ(nullptr, EKImgUtility::LoadImageData(e.bytes, e.length / 2, ext)) << ext;
    }
    // At 20 bytes the noise is longer than the 18-byte TGA header, so length alone does not rule
    // it out. Read as such a header, it would have a pixel depth of 17.
    const unsigned char noise[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    EXPECT_EQ(nullptr, EKImgUtility::LoadImageData(noise, sizeof(noise), ""));
    EXPECT_EQ(nullptr, EKImgUtility::LoadImageData(noise, sizeof(noise), ".tga"));
    EXPECT_EQ(nullptr, EKImgUtility::LoadImageData(EKString("/nonexistent/x.png")));

    Encoded e;
    // Three refused saves share one Encoded: a depth of 16 bits, null pixels, and an extension
    // without a writer. The checks after them require it to be still null and zero, which also
    // keeps its destructor harmless.
    EXPECT_FALSE(EKImgUtility::SaveImageToMemory(image->GetData(), 16, 16, 16, e.bytes, e.length, ".png", 0));
    EXPECT_FALSE(EKImgUtility::SaveImageToMemory(nullptr, 16, 16, 24, e.bytes, e.length, ".png", 0));
    EXPECT_FALSE(EKImgUtility::SaveImageToMemory(image.get(), e.bytes, e.length, ".gif"));
    EXPECT_EQ(nullptr, e.bytes);
    EXPECT_EQ(0u, e.length);
}

// TGA has no signature at its start, so sniffing cannot name it and the header check has to
// recognise it. For the other written formats the header check must be false, or they could be
// taken for TGA.
TEST(Codec, SignaturesAndTgaHeadersTellImagesFromOtherBytes)
{
    auto image = RedBottomRowImage(4, 4, false);
    const struct
    {
        const char* ext;
        const char* sniffed;
    } written[] = {{".png", "png"}, {".jpg", "jpg"}, {".bmp", "bmp"}, {".tif", "tif"}, {".zmq", "zmq"},
                   {".zlq", "zlq"}, {".tga", ""}};
    for (const auto& c : written)
    {
        SCOPED_TRACE(c.ext);
        Encoded e;
        ASSERT_TRUE(EKImgUtility::SaveImageToMemory(image.get(), e.bytes, e.length, c.ext));
        EXPECT_EQ(EKString(c.sniffed), EKImgUtility::SniffImageFormat(e.bytes, e.length));
        EXPECT_EQ(std::string(c.ext) == ".tga", EKTgaCodec::IsHeaderValid(e.bytes, e.length));
    }
    // These are near misses: text, a PNG signature cut after three bytes, a start that shares just
    // the B with a BMP, and 18 zero bytes, which are long enough for a TGA header but have image
    // type 0.
    const QByteArray others[] = {"plain text renamed to look like a picture", "\x89PN", "BZh91AY", QByteArray(18, '\0')};
    for (const QByteArray& bytes : others)
    {
        SCOPED_TRACE(bytes.toStdString());
        const auto* d = reinterpret_cast<const unsigned char*>(bytes.constData());
        EXPECT_TRUE(EKImgUtility::SniffImageFormat(d, size_t(bytes.size())).IsEmpty());
        EXPECT_FALSE(EKTgaCodec::IsHeaderValid(d, size_t(bytes.size())));
    }
    EXPECT_TRUE(EKImgUtility::SniffImageFormat(nullptr, 16).IsEmpty());

    // Each invalid row spoils one property of a header that would otherwise do. Type 0x22 has the
    // low bits of type 2, so a check that masks the type byte would wrongly accept it.
    const struct
    {
        const char* name;
        QByteArray header;
        bool valid;
    } tga[] = {
        {"true colour", TgaHeader(2, 0, 0, 2, 2, 24, 0), true},
        {"grey rle", TgaHeader(11, 0, 0, 2, 2, 8, 0), true},
        {"colour-mapped", TgaHeader(1, 4, 24, 2, 2, 8, 0), true},
        {"cut to 17 bytes", TgaHeader(2, 0, 0, 2, 2, 24, 0).left(17), false},
        {"no image type", TgaHeader(0, 0, 0, 2, 2, 24, 0), false},
        {"unknown type bits", TgaHeader(0x22, 0, 0, 2, 2, 24, 0), false},
        {"zero width", TgaHeader(2, 0, 0, 0, 2, 24, 0), false},
        {"12-bit pixels", TgaHeader(2, 0, 0, 2, 2, 12, 0), false},
        {"colour-mapped without a map", TgaHeader(1, 0, 0, 2, 2, 8, 0), false},
        {"map of 8-bit entries", TgaHeader(1, 4, 8, 2, 2, 8, 0), false},
        {"grey of 24 bits", TgaHeader(3, 0, 0, 2, 2, 24, 0), false},
    };
    for (const auto& c : tga)
    {
        SCOPED_TRACE(c.name);
        const auto* d = reinterpret_cast<const unsigned char*>(c.header.constData());
        // The valid rows consist of the 18 header bytes with no pixels behind them, so a true
        // result says nothing about whether the image data is complete.
        EXPECT_EQ(c.valid, EKTgaCodec::IsHeaderValid(d, size_t(c.header.size())));
    }
}

// A save that fails must not touch what is already at the target path. The first attempt fails
// because .xyz has no writer, the second because its folder does not exist.
TEST(Codec, FailedSaveLeavesTheExistingFile)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/keep.xyz";
    ASSERT_TRUE(TestSupport::WriteFile(path, "good"));
    auto image = RedBottomRowImage(4, 4, false);
    EXPECT_FALSE(EKImgUtility::SaveImageFile(image.get(), Utf8(path)));
    EXPECT_EQ(QByteArray("good"), TestSupport::ReadFile(path));
    EXPECT_FALSE(EKImgUtility::SaveImageFile(image.get(), Utf8(dir.path() + "/missing/a.png")));

    const QString png = dir.path() + "/a.png";
    // This save succeeds, so the folder should then hold two files, keep.xyz and a.png.
    ASSERT_TRUE(EKImgUtility::SaveImageFile(image->GetData(), 4, 4, 24, Utf8(png)));
    EXPECT_TRUE(QImage(png).width() == 4);
    // Only the picture is left in the folder: no temporary files.
    EXPECT_EQ(2, QDir(dir.path()).entryList(QDir::Files).size());
}

// Two rows of 9 bytes become two rows of 12, with three zero bytes after each. The result is a
// new[] array that the caller must free.
TEST(Codec, CopyDataAlignWidth4BytePadsRows)
{
    const unsigned char rows[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19};
    std::unique_ptr<unsigned char[]> out(EKC::CopyDataAlignWidth4Byte(rows, 9, 3, 2));
    ASSERT_TRUE(out);
    const unsigned char expected[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 11, 12, 13, 14, 15, 16, 17, 18, 19, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(out.get(), expected, sizeof(expected)));
    EXPECT_EQ(nullptr, EKC::CopyDataAlignWidth4Byte(nullptr, 9, 3, 2));
    // The argument is in bits: 3 × 24 = 72 bits are 9 bytes, rounded up to 12.
    EXPECT_EQ(12, EKImgUtility::GetAlignWidth4Bytes(3 * 24));
}

// Changes encodings in memory and then between files. Each output buffer gets its own Encoded,
// which frees it once.
TEST(Codec, ConversionsBetweenEncodings)
{
    QTemporaryDir dir;
    auto opaque = RedBottomRowImage(8, 8, true);
    Encoded png;
    ASSERT_TRUE(EKImgUtility::SaveImageToMemory(opaque.get(), png.bytes, png.length, ".png"));

    Encoded jpg;
    ASSERT_TRUE(EKImgUtility::ConvertImage(png.bytes, png.length, "png", jpg.bytes, jpg.length, ".jpeg"));
    EXPECT_EQ(0xFF, jpg.bytes[0]);
    EXPECT_EQ(0xD8, jpg.bytes[1]);

    // An opaque 32-bit source becomes a JPEG tile.
    Encoded zmq;
    ASSERT_TRUE(EKImgUtility::ConvertImageToZmq(png.bytes, png.length, ".png", zmq.bytes, zmq.length));
    EXPECT_EQ(1, zmq.bytes[3]);
    EXPECT_EQ(3, zmq.bytes[4]);
    Encoded bad;
    // Ten bytes hold the 8-byte PNG signature and little more, so the input looks like a PNG but
    // cannot be decoded.
    EXPECT_FALSE(EKImgUtility::ConvertImageToZmq(png.bytes, 10, ".png", bad.bytes, bad.length));

    const EKString bmp = Utf8(dir.path() + "/a.bmp"), tga = Utf8(dir.path() + "/b.tga");
    const EKString other = Utf8(dir.path() + "/c.png");
    ASSERT_TRUE(EKImgUtility::SaveImageFile(opaque.get(), bmp));
    ASSERT_TRUE(EKImgUtility::SaveImageFile(opaque.get(), tga));
    ASSERT_TRUE(EKImgUtility::SaveImageFile(opaque.get(), other));
    const QString out = dir.path() + "/out";
    ASSERT_TRUE(EKImgUtility::TryCompressBMP_TGAToJPG_PNG(bmp, Utf8(out + "1.jpg"), true));
    EXPECT_TRUE(TestSupport::ReadFile(out + "1.jpg").startsWith("\xFF\xD8"));
    ASSERT_TRUE(EKImgUtility::TryCompressBMP_TGAToJPG_PNG(tga, Utf8(out + "2.png"), true));
    EXPECT_TRUE(TestSupport::ReadFile(out + "2.png").startsWith("\x89PNG"));
    ASSERT_TRUE(EKImgUtility::TryCompressBMP_TGAToJPG_PNG(other, Utf8(out + "3.png"), true));
    // A source that is neither BMP nor TGA is copied byte for byte, not encoded again.
    EXPECT_EQ(TestSupport::ReadFile(QString::fromUtf8(other.Cstr())), TestSupport::ReadFile(out + "3.png"));
    // Repeats the first file conversion with the last argument false. By now out1.jpg exists, so
    // this has to come after the call that created it.
    EXPECT_FALSE(EKImgUtility::TryCompressBMP_TGAToJPG_PNG(bmp, Utf8(out + "1.jpg"), false));
}

// Eight threads encode and decode one shared image, which they only read. Failures are counted and
// checked after the join, so no assertion runs inside a thread.
TEST(Codec, CodecsRunOnManyThreadsAtOnce)
{
    auto image = RedBottomRowImage(64, 48, true);
    std::vector<std::thread> threads;
    // Each thread writes to its own element, so the counters need no lock.
    std::vector<int> good(8, 0);
    for (int t = 0; t < 8; ++t)
    {
        threads.emplace_back([&, t] {
            const char* exts[] = {".png", ".jpg", ".tif", ".zmq"};
            for (int i = 0; i < 12; ++i)
            {
                // Neighbouring threads start with different formats, and 12 rounds over 4 formats
                // give each thread three passes through each codec.
                const char* ext = exts[(t + i) % 4];
                Encoded e;
                if (!EKImgUtility::SaveImageToMemory(image.get(), e.bytes, e.length, ext))
                    continue;
                std::unique_ptr<EKImageData> back(EKImgUtility::LoadImageData(e.bytes, e.length, ext));
                if (back && back->GetWidth() == 64 && back->GetHeight() == 48)
                    ++good[size_t(t)];
            }
        });
    }
    for (auto& th : threads)
        th.join();
    for (int t = 0; t < 8; ++t)
        EXPECT_EQ(12, good[size_t(t)]) << t;
}

// SetData takes over the new[] array, while SetDataCopy leaves its source with the caller.
TEST(Codec, RawDataOwnsItsBytesUntilDetached)
{
    EKRawData raw;
    raw.SetFormat(".jpeg");
    raw.SetData(new unsigned char[4]{1, 2, 3, 4}, 4);
    // The source lies inside the buffer being replaced. Freeing the old bytes first would make
    // this read freed memory; the right result is 3, 4.
    raw.SetDataCopy(raw.GetData() + 2, 2);  // copies before the old bytes go
    ASSERT_EQ(2u, raw.GetSize());
    EXPECT_EQ(3, raw.GetData()[0]);
    // After detaching, the caller must free the array. The object is left empty but keeps its
    // format.
    std::unique_ptr<unsigned char[]> taken(raw.DetachData());
    EXPECT_EQ(nullptr, raw.GetData());
    EXPECT_EQ(0u, raw.GetSize());
    EXPECT_EQ(4, taken[1]);
    EXPECT_EQ(EKString(".jpeg"), raw.GetFormat());
}
