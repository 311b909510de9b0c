// Image size limits: the one size rule, and crafted files whose headers claim huge pictures or
// whose data stops early, each refused before a large allocation.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include <QByteArray>

#include <zlib.h>

#include "allocationcounter.h"
#include "ekimagedata.h"
#include "ekimgutility.h"
#include "imagefixtures.h"

using namespace EKC;
using namespace ImageFixtures;

namespace {

// Far below any picture the crafted headers claim, far above what reading a header takes.
const size_t kBudget = size_t(16) << 20;

void PutBE32(QByteArray& b, uint32_t v)
{
    for (int i = 3; i >= 0; --i)
        b.append(char((v >> (8 * i)) & 0xFF));
}

QByteArray Deflated(const QByteArray& raw)
{
    uLongf n = compressBound(uLong(raw.size()));
    QByteArray out(int(n), '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(raw.constData()),
                  uLong(raw.size()), 6) != Z_OK)
        return QByteArray();
    out.resize(int(n));
    return out;
}

void PngChunk(QByteArray& png, const char* type, const QByteArray& data)
{
    PutBE32(png, uint32_t(data.size()));
    const QByteArray body = QByteArray(type, 4) + data;
    png += body;
    PutBE32(png, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))));
}

// A PNG of 8-bit RGBA whose IHDR claims w × h, with a little real image data after it.
QByteArray PngClaiming(uint32_t w, uint32_t h)
{
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray ihdr;
    PutBE32(ihdr, w);
    PutBE32(ihdr, h);
    ihdr.append("\x08\x06\x00\x00\x00", 5);
    PngChunk(png, "IHDR", ihdr);
    PngChunk(png, "IDAT", Deflated(QByteArray(4096, '\0')));
    PngChunk(png, "IEND", QByteArray());
    return png;
}

// "ZLQ1", width, height and pixel format, then deflated rows.
QByteArray ZlqClaiming(int w, int h, int format, const QByteArray& rows)
{
    QByteArray zlq("ZLQ1");
    Put32(zlq, uint32_t(w));
    Put32(zlq, uint32_t(h));
    Put32(zlq, uint32_t(format));
    return zlq + Deflated(rows);
}

// An uncompressed 8-bit grey TIFF whose one strip of 16 bytes claims to hold w × h pixels.
QByteArray TiffClaiming(uint32_t w, uint32_t h)
{
    struct Entry
    {
        uint16_t tag, type;
        uint32_t value;
    };
    const uint32_t nEntries = 9, nData = 8 + 2 + nEntries * 12 + 4;
    const Entry entries[] = {{256, 4, w}, {257, 4, h}, {258, 3, 8},     {259, 3, 1},  {262, 3, 1},
                             {273, 4, nData}, {277, 3, 1}, {278, 4, h}, {279, 4, 16}};
    QByteArray tif("II*\0", 4);
    Put32(tif, 8);
    Put16(tif, int(nEntries));
    for (const Entry& e : entries)
    {
        Put16(tif, e.tag);
        Put16(tif, e.type);
        Put32(tif, 1);
        Put32(tif, e.value);  // a SHORT sits in the low bytes, as little-endian files keep it
    }
    Put32(tif, 0);
    return tif + QByteArray(16, '\x80');
}

// A small baseline JPEG of a busy picture, so its scan holds many bytes.
QByteArray SmallJpeg()
{
    auto image = MakeImage(32, 32, false, [](int y, int x) {
        return Bgra{uint8_t(x * 37 + y * 11), uint8_t(x * y * 5), uint8_t((x ^ y) * 8), 255};
    });
    Encoded e;
    if (!EKImgUtility::SaveImageToMemory(image.get(), e.bytes, e.length, ".jpg"))
        return QByteArray();
    return QByteArray(reinterpret_cast<const char*>(e.bytes), int(e.length));
}

// Offset of the marker FF <code> among the segments before the scan, or -1.
int SegmentAt(const QByteArray& jpeg, uint8_t code)
{
    int pos = 2;
    while (pos + 4 <= jpeg.size() && uint8_t(jpeg[pos]) == 0xFF)
    {
        if (uint8_t(jpeg[pos + 1]) == code)
            return pos;
        if (uint8_t(jpeg[pos + 1]) == 0xDA)
            return -1;
        pos += 2 + (uint8_t(jpeg[pos + 2]) << 8 | uint8_t(jpeg[pos + 3]));
    }
    return -1;
}

// The JPEG with its frame header claiming w × h.
QByteArray JpegClaiming(int w, int h)
{
    QByteArray jpeg = SmallJpeg();
    const int sof = SegmentAt(jpeg, 0xC0);
    if (sof < 0)
        return QByteArray();
    jpeg[sof + 5] = char(h >> 8);
    jpeg[sof + 6] = char(h);
    jpeg[sof + 7] = char(w >> 8);
    jpeg[sof + 8] = char(w);
    return jpeg;
}

// The JPEG with its scan data cut to half and the end marker right after: the scan ends early
// at a marker.
QByteArray JpegScanCutAtMarker()
{
    const QByteArray jpeg = SmallJpeg();
    const int sos = SegmentAt(jpeg, 0xDA);
    if (sos < 0)
        return QByteArray();
    const int data = sos + 2 + (uint8_t(jpeg[sos + 2]) << 8 | uint8_t(jpeg[sos + 3]));
    const int scanBytes = jpeg.size() - 2 - data;
    return jpeg.left(data + scanBytes / 2) + QByteArray("\xFF\xD9", 2);
}

// Decodes from a buffer of exactly the file's length, so a read past its end is caught.
std::unique_ptr<EKImageData> Decode(const QByteArray& bytes, const char* ext)
{
    const std::vector<unsigned char> exact(bytes.begin(), bytes.end());
    return std::unique_ptr<EKImageData>(
        EKImgUtility::LoadImageData(exact.data(), unsigned(exact.size()), ext));
}

} // namespace

TEST(ImageSizeLimits, RuleAcceptsEachLimitAndRefusesOneStepBeyond)
{
    struct Case
    {
        int64_t w, h;
        enumPixelFormat format;
        bool allowed;
    };
    const int64_t k28 = int64_t(1) << 28;
    const Case cases[] = {
        // 2^28 pixels, in bytes well below 1 GiB.
        {16384, 16384, EKPF_BYTE_BGR, true},
        {16384, 16385, EKPF_BYTE_BGR, false},
        {k28, 1, EKPF_L8, true},
        {k28 + 1, 1, EKPF_L8, false},
        {16384, 16384, EKPF_DXT5, true},
        {16388, 16384, EKPF_DXT1, false},
        // 1 GiB of 8-byte samples: fewer than 2^28 pixels, so only the bytes refuse.
        {8192, 16384, EKPF_BAND_FLOAT64, true},
        {8192, 16385, EKPF_BAND_FLOAT64, false},
        {8192, 8192, EKPF_FLOAT32_RGBA, true},
        {8192, 8193, EKPF_FLOAT32_RGBA, false},
        // Padding counts: a row of one grey byte takes 4 bytes, a row of one 6-byte pixel 8.
        {1, k28, EKPF_L8, true},
        {1, int64_t(1) << 27, EKPF_FLOAT16_RGB, true},
        {1, (int64_t(1) << 27) + 1, EKPF_FLOAT16_RGB, false},
        // Sizes whose bytes wrap in 32 bits, and sizes no product can hold.
        {65536, 65536, EKPF_BYTE_BGRA, false},
        {21859, 65500, EKPF_BYTE_BGR, false},
        {70000, 70000, EKPF_R8G8B8A8, false},
        {int64_t(1) << 40, int64_t(1) << 40, EKPF_L8, false},
        {k28, k28, EKPF_L8, false},
        // Nothing to hold.
        {0, 16, EKPF_BYTE_BGR, false},
        {16, -1, EKPF_BYTE_BGR, false},
        {16, 16, EKPF_UNKNOWN, false},
        {16, 16, EKPF_RESERVED40, false},
        {1, 1, EKPF_DXT1, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " format " << c.format);
        EXPECT_EQ(c.allowed, EKImageData::IsSizeAllowed(c.w, c.h, c.format));
    }
}

TEST(ImageSizeLimits, CreateDataAboveTheLimitAllocatesNothing)
{
    struct Case
    {
        int w, h;
        enumPixelFormat format;
    };
    // The second and third wrap to small sizes in 32-bit arithmetic.
    const Case cases[] = {{70000, 70000, EKPF_R8G8B8A8}, {65536, 65536, EKPF_BYTE_BGRA},
                          {21859, 65500, EKPF_BYTE_BGR}, {8192, 16385, EKPF_BAND_FLOAT64}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " format " << c.format);
        EKImageData image;
        bool bCreated = true;
        const size_t nPeak = AllocationCounter::PeakBytesDuring([&] { bCreated = image.CreateData(c.w, c.h, c.format); });
        EXPECT_FALSE(bCreated);
        EXPECT_EQ(nullptr, image.GetData());
        EXPECT_EQ(0u, image.GetSize());
        EXPECT_LT(nPeak, kBudget);
    }

    // The counter sees what an allowed image takes.
    EKImageData image;
    const size_t nPeak = AllocationCounter::PeakBytesDuring([&] { EXPECT_TRUE(image.CreateData(1024, 1024, EKPF_BYTE_BGRA)); });
    EXPECT_EQ(4u << 20, image.GetSize());
    EXPECT_GE(nPeak, size_t(4) << 20);
}

TEST(ImageSizeLimits, CraftedFilesGiveNullBeforeAnyLargeAllocation)
{
    // Inflates to 131,072 bytes: what 65,536 × 21,846 BGR rows come to when counted in 32 bits.
    const QByteArray zlq = ZlqClaiming(65536, 21846, EKPF_BYTE_BGR, QByteArray(131072, '\0'));
    const QByteArray png = PngClaiming(70000, 70000);
    struct Case
    {
        const char* name;
        QByteArray bytes;
        const char* ext;
    };
    const Case cases[] = {
        {"JPEG header claiming 21,859 x 65,500", JpegClaiming(21859, 65500), ".jpg"},
        {".zlq of 65,536 x 21,846 BGR", zlq, ".zlq"},
        {".zlq of 1 GiB and 64 KiB of float64", ZlqClaiming(8192, 16385, EKPF_BAND_FLOAT64, QByteArray(64, '\0')), ".zlq"},
        {"one-byte .zlq", QByteArray("Z", 1), ".zlq"},
        {".zlq header cut at 15 bytes", zlq.left(15), ".zlq"},
        {"17-byte .zlq claiming 672,359 x 199 float64", ZlqClaiming(672359, 199, EKPF_BAND_FLOAT64, QByteArray()).left(17), ".zlq"},
        {"TGA header claiming 16,384 x 16,384", TgaHeader(2, 0, 0, 16384, 16384, 32, 8), ".tga"},
        {"run-length TGA header claiming 16,384 x 16,384", TgaHeader(10, 0, 0, 16384, 16384, 24, 0), ".tga"},
        {"TGA one pixel short", TgaHeader(2, 0, 0, 4, 4, 24, 0) + QByteArray(47, '\x40'), ".tga"},
        {"PNG IHDR claiming 70,000 x 70,000", png, ".png"},
        {".zmq holding that PNG", QByteArray("ZMQ\x02\x04\0\0\0", 8) + png, ".zmq"},
        {"DDS claiming 65,536 x 65,536", DdsHeader(65536, 65536, 1, "DXT1"), ".dds"},
        {"TIFF claiming 70,000 x 70,000", TiffClaiming(70000, 70000), ".tif"},
        {"baseline JPEG whose scan ends early at a marker", JpegScanCutAtMarker(), ".jpg"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_GE(c.bytes.size(), 1);
        std::unique_ptr<EKImageData> image;
        const size_t nPeak = AllocationCounter::PeakBytesDuring([&] { image = Decode(c.bytes, c.ext); });
        EXPECT_EQ(nullptr, image);
        EXPECT_LT(nPeak, kBudget);
    }
}

TEST(ImageSizeLimits, FilesJustInsideTheChecksStillDecode)
{
    // The same makers as above, with nothing wrong: a fault in a maker cannot pass as a refusal.
    const QByteArray tgaPixels = TgaHeader(2, 0, 0, 4, 4, 24, 0) + QByteArray(48, '\x40');
    QByteArray bgr(16 * 3 * 4, '\x20');
    struct Case
    {
        const char* name;
        QByteArray bytes;
        const char* ext;
        int w, h;
    };
    const Case cases[] = {
        {"JPEG made by the tests", SmallJpeg(), ".jpg", 32, 32},
        {"JPEG with its frame header rewritten to 24 x 40", JpegClaiming(24, 40), ".jpg", 24, 40},
        {".zlq of 16 x 4 BGR", ZlqClaiming(16, 4, EKPF_BYTE_BGR, bgr), ".zlq", 16, 4},
        {"TGA with every pixel", tgaPixels, ".tga", 4, 4},
        {"TIFF of 4 x 4", TiffClaiming(4, 4), ".tif", 4, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<EKImageData> image = Decode(c.bytes, c.ext);
        ASSERT_NE(nullptr, image);
        EXPECT_EQ(c.w, image->GetWidth());
        EXPECT_EQ(c.h, image->GetHeight());
    }
}

TEST(ImageSizeLimits, JpegWithStrayBytesBeforeAMarkerStillDecodes)
{
    // Stray bytes between two header segments draw a warning that damages no pixel.
    const QByteArray jpeg = SmallJpeg();
    const int dqt = SegmentAt(jpeg, 0xDB);
    ASSERT_GT(dqt, 0);
    const QByteArray stray = jpeg.left(dqt) + QByteArray("\x12\x34", 2) + jpeg.mid(dqt);
    const std::unique_ptr<EKImageData> clean = Decode(jpeg, ".jpg");
    const std::unique_ptr<EKImageData> odd = Decode(stray, ".jpg");
    ASSERT_NE(nullptr, clean);
    ASSERT_NE(nullptr, odd);
    EXPECT_TRUE(SamePixels(*clean, *odd));
}
