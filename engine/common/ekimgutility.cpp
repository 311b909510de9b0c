/*
 * Turns encoded picture bytes into an EKImageData and back again. Loading picks an Encoding from
 * the first bytes, falls back to the extension, and lets DecodeAs call the matching codec. Saving
 * goes by an extension or a fixed choice; EncodeImage and EncodePixels bring the pixels to rows of
 * 3 or 4 bytes a pixel for EncodeRows, while zlq deflates the buffer as it stands. The result is
 * complete in a vector before WriteFileReplacing or HandOut passes it on. The functions share
 * constants but no changing state.
 */
#include "ekimgutility.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <zlib.h>

#include "ekbmpcodec.h"
#include "ekbyteorder.h"
#include "ekddsreader.h"
#include "ekfile.h"
#include "ekgdalimagecodec.h"
#include "ekimagedata.h"
#include "ekjpegcodec.h"
#include "ekpixelconvert.h"
#include "ekpngcodec.h"
#include "ektgacodec.h"

namespace EKC {

namespace {

const int kJpegQuality = 85;
const size_t kZmqPrefix = 8;
// Four signature bytes and three 4-byte integers: width at offset 4, height at 8, pixel format at
// 12. The deflated pixels start at 16.
const size_t kZlqHeader = 16;

enum class Encoding { Unknown, Zmq, Zlq, Jpeg, Png, Bmp, Tga, Gif, Tiff, Dds };

// "png", ".PNG" and "Png" all name the same encoding.
EKString NormalisedExt(const EKString& ext)
{
    EKString e(ext);
    e.Trim();
    // Strips every leading dot, so "..PNG" also ends up as "png"; an empty string passes through
    // and later maps to Unknown.
    while (e.GetLength() > 0 && e[0] == '.')
        e = e.Mid(1);
    e.MakeLower();
    return e;
}

Encoding FromExt(const EKString& ext)
{
    const EKString e = NormalisedExt(ext);
    if (e == "jpg" || e == "jpeg" || e == "jpe")
        return Encoding::Jpeg;
    if (e == "png")
        return Encoding::Png;
    if (e == "bmp")
        return Encoding::Bmp;
    if (e == "tga")
        return Encoding::Tga;
    if (e == "gif")
        return Encoding::Gif;
    if (e == "tif" || e == "tiff")
        return Encoding::Tiff;
    if (e == "dds")
        return Encoding::Dds;
    if (e == "zmq")
        return Encoding::Zmq;
    if (e == "zlq")
        return Encoding::Zlq;
    return Encoding::Unknown;
}

// Recognises an encoding by its first bytes alone. The two own formats must also be long enough
// for their whole header, so "ZMQ" followed by only two bytes is not taken for a tile. TGA is
// never returned, which is why LoadImageData needs the extension as well.
Encoding Sniff(const uint8_t* d, size_t n)
{
    // The length test comes first, so memcmp does not read past the end of a short buffer.
    auto starts = [&](const char* magic, size_t len) { return n >= len && std::memcmp(d, magic, len) == 0; };
    if (n >= kZmqPrefix && starts("ZMQ", 3))
        return Encoding::Zmq;
    if (n >= kZlqHeader && starts("ZLQ1", 4))
        return Encoding::Zlq;
    if (starts("\xFF\xD8\xFF", 3))
        return Encoding::Jpeg;
    if (starts("\x89PNG", 4))
        return Encoding::Png;
    if (starts("BM", 2))
        return Encoding::Bmp;
    if (starts("GIF8", 4))
        return Encoding::Gif;
    // The signatures contain a zero byte, so they are compared by explicit length and not as C
    // strings. Both byte orders are listed, with '*' (42) for classic TIFF and '+' (43) for
    // BigTIFF.
    if (starts("II*\0", 4) || starts("MM\0*", 4) || starts("II+\0", 4) || starts("MM\0+", 4))
        return Encoding::Tiff;
    if (EKDdsReader::IsDds(d, n))
        return Encoding::Dds;
    return Encoding::Unknown;
}

std::unique_ptr<EKImageData> DecodeAs(Encoding encoding, const uint8_t* d, size_t n);

// With this limit a payload of 100 bytes may claim at most 103,200 bytes of pixels.
constexpr uint64_t kMaxInflateRatio = 1032;

std::unique_ptr<EKImageData> DecodeZlq(const uint8_t* d, size_t n)
{
    // Still needed after Sniff, because a ".zlq" extension alone can lead here with fewer bytes
    // than a header.
    if (n < kZlqHeader)
        return nullptr;
    const int w = EKByteOrder::GetI32(d + 4), h = EKByteOrder::GetI32(d + 8);
    const int nFormat = EKByteOrder::GetI32(d + 12);
    // The number from the file is range-checked before it is used as an enum, and IsSizeAllowed
    // before GetSize, so the size computed below is a real one and not the 0 of a refused picture.
    if (nFormat <= 0 || nFormat > EKPF_BAND_FLOAT64 || !EKImageData::IsSizeAllowed(w, h, enumPixelFormat(nFormat)))
        return nullptr;
    auto image = std::make_unique<EKImageData>(w, h, enumPixelFormat(nFormat));
    const unsigned int nSize = image->GetSize();
    // Deflate cannot expand more than about 1032:1, so a few bytes claiming a large picture
    // are damaged; refuse them before taking the memory.
    if (uint64_t(nSize) > uint64_t(n - kZlqHeader) * kMaxInflateRatio)
        return nullptr;
    if (!image->CreateData())
        return nullptr;
    // Goes in as the room available and comes back as the bytes written. A longer stream makes
    // uncompress fail for lack of room; a shorter one can return Z_OK with a smaller count, so the
    // count is compared too.
    uLongf nInflated = nSize;
    if (uncompress(image->GetData(), &nInflated, d + kZlqHeader, uLong(n - kZlqHeader)) != Z_OK ||
        nInflated != nSize)
        return nullptr;
    return image;
}

// Runs the codec for one encoding and answers null on failure or for Unknown. On success it marks
// the image as holding real data; a zmq tile gets that mark from the inner call, since its case
// returns directly.
std::unique_ptr<EKImageData> DecodeAs(Encoding encoding, const uint8_t* d, size_t n)
{
    auto image = std::make_unique<EKImageData>();
    bool bOk = false;
    switch (encoding)
    {
    case Encoding::Zmq:
    {
        // The prefix names the codec; a prefix we do not know still leaves a recognisable file.
        if (n <= kZmqPrefix)
            return nullptr;
        // Byte 3 chooses the codec: 1 is JPEG, 2 is PNG, and for other values the payload's own
        // signature decides.
        const Encoding inner = d[3] == 1 ? Encoding::Jpeg : (d[3] == 2 ? Encoding::Png : Sniff(d + kZmqPrefix, n - kZmqPrefix));
        // A tile inside a tile is refused, so the recursion goes no deeper than one step.
        return inner == Encoding::Zmq ? nullptr : DecodeAs(inner, d + kZmqPrefix, n - kZmqPrefix);
    }
    case Encoding::Zlq:
        // This replaces the empty image made above and may leave null, so bOk must be set from the
        // pointer before anything uses it.
        image = DecodeZlq(d, n);
        bOk = image != nullptr;
        break;
    case Encoding::Jpeg:
        bOk = EKJpegCodec::Decode(d, n, *image);
        break;
    case Encoding::Png:
        bOk = EKPngCodec::Decode(d, n, *image);
        break;
    case Encoding::Bmp:
        bOk = EKBmpCodec::Decode(d, n, *image);
        break;
    case Encoding::Tga:
        bOk = EKTgaCodec::Decode(d, n, *image);
        break;
    case Encoding::Gif:
    case Encoding::Tiff:
        bOk = EKGdalImageCodec::Decode(d, n, *image);
        break;
    case Encoding::Dds:
    {
        std::vector<std::unique_ptr<EKImageData>> levels;
        bOk = EKDdsReader::Read(d, n, levels);
        // Only the first level is kept; the others are freed with the vector.
        if (bOk)
            image = std::move(levels.front());
        break;
    }
    case Encoding::Unknown:
        break;
    }
    if (!bOk)
        return nullptr;
    image->m_bHasData = 1;
    return image;
}

// Encodes B, G, R (A) rows, bottom row first, in one of the encodings we write.
bool EncodeRows(Encoding encoding, const uint8_t* pPixels, int w, int h, int nBytes, int nStride,
                std::vector<uint8_t>& out)
{
    switch (encoding)
    {
    case Encoding::Jpeg:
        return EKJpegCodec::Encode(pPixels, w, h, nBytes, nStride, kJpegQuality, out);
    case Encoding::Png:
        return EKPngCodec::Encode(pPixels, w, h, nBytes, nStride, out);
    case Encoding::Bmp:
        return EKBmpCodec::Encode(pPixels, w, h, nBytes, nStride, out);
    case Encoding::Tga:
        return EKTgaCodec::Encode(pPixels, w, h, nBytes, nStride, out);
    case Encoding::Tiff:
        return EKGdalImageCodec::EncodeTiff(pPixels, w, h, nBytes, nStride, out);
    case Encoding::Zmq:
    {
        // "ZMQ", codec (1 JPEG for 24-bit tiles, 2 PNG for 32-bit ones), bytes a pixel, 3 zero bytes.
        std::vector<uint8_t> payload;
        // JPEG has no alpha channel, so 4-byte pixels go to PNG, which keeps it.
        const bool bPng = nBytes == 4;
        const bool bOk = bPng ? EKPngCodec::Encode(pPixels, w, h, nBytes, nStride, payload)
                              : EKJpegCodec::Encode(pPixels, w, h, nBytes, nStride, kJpegQuality, payload);
        if (!bOk)
            return false;
        // A 32-bit tile begins 'Z', 'M', 'Q', 2, 4, 0, 0, 0. DecodeAs reads the fourth byte to
        // find the codec and skips all eight.
        out.assign({'Z', 'M', 'Q', uint8_t(bPng ? 2 : 1), uint8_t(nBytes), 0, 0, 0});
        out.insert(out.end(), payload.begin(), payload.end());
        return true;
    }
    default:
        return false;
    }
}

// "ZLQ1", width, height, pixel format, then the deflated rows exactly as the image holds them.
bool EncodeZlq(const EKImageData& image, std::vector<uint8_t>& out)
{
    const unsigned int nSize = image.GetSize();
    if (!image.GetData() || nSize == 0)
        return false;
    // compressBound gives the worst case for this input, so the buffer below cannot be too small
    // for compress2.
    uLongf nPacked = compressBound(nSize);
    out.assign({'Z', 'L', 'Q', '1'});
    // The order of these three values is part of the format: DecodeZlq reads them back at offsets
    // 4, 8 and 12.
    EKByteOrder::PutU32(out, uint32_t(image.GetWidth()));
    EKByteOrder::PutU32(out, uint32_t(image.GetHeight()));
    EKByteOrder::PutU32(out, uint32_t(image.GetPixelFormat()));
    out.resize(kZlqHeader + nPacked);
    if (compress2(out.data() + kZlqHeader, &nPacked, image.GetData(), nSize, 6) != Z_OK)
        return false;
    // compress2 has put the real length into nPacked, so this cuts off the unused end of the
    // buffer.
    out.resize(kZlqHeader + nPacked);
    return true;
}

// An image's pixels as B, G, R (A) rows for the row encoders: 20 and 21 as they are, other
// formats through a converted copy.
bool EncodeImage(Encoding encoding, const EKImageData& image, std::vector<uint8_t>& out)
{
    // Zlq records the pixel format in its header, so it is handled before any conversion and DXT
    // blocks stay compressed.
    if (encoding == Encoding::Zlq)
        return EncodeZlq(image, out);
    if (!image.GetData() || image.GetWidth() <= 0 || image.GetHeight() <= 0)
        return false;
    const enumPixelFormat eFormat = image.GetPixelFormat();
    // These four formats already have the byte order the row encoders take, so the image's own
    // rows are passed on without a copy.
    if (eFormat == EKPF_BYTE_BGR || eFormat == EKPF_BYTE_BGRA || eFormat == EKPF_B8G8R8 ||
        eFormat == EKPF_B8G8R8A8)
    {
        return EncodeRows(encoding, image.GetData(), image.GetWidth(), image.GetHeight(),
                          image.GetPixelSize(), image.GetWidthBytes(), out);
    }
    std::unique_ptr<EKImageData> plain;
    const EKImageData* pSource = &image;
    // DXT data is made of blocks, not rows, and must be unpacked first. The new image belongs to
    // plain, which has to outlive each use of pSource.
    if (image.IsCompressedDXTData())
    {
        plain.reset(image.GetUnCompressDXTData());
        if (!plain)
            return false;
        pSource = plain.get();
    }
    if (!EKPixelConvert::IsRowConvertible(pSource->GetPixelFormat()))
        return false;
    const int w = pSource->GetWidth(), h = pSource->GetHeight();
    // The format's alpha decides the pixel size, and through it whether a zmq tile becomes PNG or
    // JPEG.
    const int nBytes = EKPixelConvert::HasAlpha(pSource->GetPixelFormat()) ? 4 : 3;
    EKImageData converted(w, h, nBytes == 4 ? EKPF_BYTE_BGRA : EKPF_BYTE_BGR);
    if (!converted.CreateData())
        return false;
    std::vector<uint8_t> bgra(size_t(w) * 4);
    for (int y = 0; y < h; ++y)
    {
        // Each row goes through one reused BGRA line, then is written with 3 or 4 bytes a pixel.
        // Source and target rows may differ in length, so each offset uses its own image's padded
        // width.
        EKPixelConvert::RowToBGRA(pSource->GetData() + size_t(y) * pSource->GetWidthBytes(),
                                  pSource->GetPixelFormat(), w, bgra.data());
        EKPixelConvert::BGRAToBGRx(bgra.data(), w, nBytes, converted.GetData() + size_t(y) * converted.GetWidthBytes());
    }
    return EncodeRows(encoding, converted.GetData(), w, h, nBytes, converted.GetWidthBytes(), out);
}

// Raw rows of nBpp bits (24: B, G, R; 32: B, G, R, A), each padded to 4 bytes, bottom row first.
bool EncodePixels(Encoding encoding, const uint8_t* pPixels, int w, int h, int nBpp, std::vector<uint8_t>& out)
{
    if (!pPixels || w <= 0 || h <= 0 || (nBpp != 24 && nBpp != 32))
        return false;
    if (encoding == Encoding::Zlq)
    {
        // The zlq writer takes an image; borrow the caller's rows for it.
        EKImageData image;
        // The const_cast only satisfies the setter's signature: EncodeZlq takes a const image and
        // reads from it. Passing false keeps ownership of the pixels with the caller.
        image.SetDataDirectly(const_cast<unsigned char*>(pPixels), w, h, nBpp == 32 ? EKPF_BYTE_BGRA : EKPF_BYTE_BGR,
                              false);
        const bool bOk = EncodeZlq(image, out);
        // Borrowed pixels must be detached before the image is destroyed, whether or not the
        // encoding worked.
        image.DetachData();
        return bOk;
    }
    // At 24 bits a row of 5 pixels has 120 bits, so the stride is 16 bytes, one of them padding.
    return EncodeRows(encoding, pPixels, w, h, nBpp / 8, EKImgUtility::GetAlignWidth4Bytes(w * nBpp), out);
}

// Copies the result into a new[] buffer that the caller must free with delete[]. On failure the
// outputs are not touched, so the callers clear them beforehand.
bool HandOut(const std::vector<uint8_t>& bytes, unsigned char*& pOut, unsigned int& nOutLength)
{
    // The length is handed out as an unsigned int, so a result above 32 bits is refused rather
    // than cut short; an empty one counts as a failure.
    if (bytes.empty() || bytes.size() > 0xFFFFFFFFu)
        return false;
    pOut = new unsigned char[bytes.size()];
    std::memcpy(pOut, bytes.data(), bytes.size());
    nOutLength = unsigned(bytes.size());
    return true;
}

// Replaces the target only once every byte is written, so a failure never leaves a damaged file.
bool WriteFileReplacing(const EKString& path, const std::vector<uint8_t>& bytes)
{
    if (EKFile::WriteReplacing(path, bytes.data(), bytes.size()))
        return true;
    EKFile::WriteLogInfo("SaveImageFile: cannot write %s (%s)", path.Cstr(), std::strerror(errno));
    return false;
}

} // namespace

int EKImgUtility::GetPixelBits(enumPixelFormat eFormat)
{
    switch (eFormat)
    {
    case EKPF_L8: case EKPF_A8: case EKPF_A4L4: case EKPF_R3G3B2: case EKPF_BAND_8:
        return 8;
    case EKPF_L16: case EKPF_L8A8: case EKPF_R5G6B5: case EKPF_B5G6R5: case EKPF_A4R4G4B4:
    case EKPF_A1R5G5B5: case EKPF_FLOAT16_L: case EKPF_BAND_16:
        return 16;
    case EKPF_B8G8R8: case EKPF_R8G8B8: case EKPF_BYTE_RGB: case EKPF_BYTE_BGR: case EKPF_DEPTH24:
        return 24;
    case EKPF_B8G8R8A8: case EKPF_R8G8B8A8: case EKPF_PACKED_BGRA: case EKPF_PACKED_RGBA:
    case EKPF_B8G8R8X8: case EKPF_R8G8B8X8: case EKPF_BYTE_BGRA: case EKPF_BYTE_RGBA:
    case EKPF_A2R10G10B10: case EKPF_A2B10G10R10: case EKPF_FLOAT32_L: case EKPF_FLOAT16_LA:
    case EKPF_SHORT_LA: case EKPF_BAND_FLOAT32:
        return 32;
    // A DXT1 block stores 16 pixels in 8 bytes, which makes 4 bits a pixel; the other DXT formats
    // use 16 bytes a block and so 8 bits.
    case EKPF_DXT1: case EKPF_DXT1A:
        return 4;
    case EKPF_DXT2: case EKPF_DXT3: case EKPF_DXT4: case EKPF_DXT5:
        return 8;
    case EKPF_FLOAT16_RGB: case EKPF_SHORT_RGB:
        return 48;
    case EKPF_FLOAT16_RGBA: case EKPF_FLOAT32_LA: case EKPF_SHORT_RGBA: case EKPF_BAND_INT64:
    case EKPF_BAND_FLOAT64:
        return 64;
    case EKPF_FLOAT32_RGB:
        return 96;
    case EKPF_FLOAT32_RGBA:
        return 128;
    default:
        return 0;  // 0, 40, 41 and unknown values have no layout
    }
}

int EKImgUtility::GetPixelBytes(enumPixelFormat eFormat)
{
    // The division drops the remainder, so DXT1's 4 bits give 0, the same answer as for a format
    // without a layout.
    return GetPixelBits(eFormat) / 8;
}

int EKImgUtility::GetAlignWidth4Bytes(int nBits)
{
    // Rounds up to whole 32-bit units: 120 bits give 151 / 32 = 4 units or 16 bytes, while 96 bits
    // give exactly 3 units or 12 bytes.
    return nBits <= 0 ? 0 : (nBits + 31) / 32 * 4;
}

EKImageData* EKImgUtility::LoadImageData(const EKString& path)
{
    std::vector<uint8_t> bytes;
    if (!EKFile::ReadAll(path, bytes))
    {
        EKFile::WriteLogInfo("LoadImageData: cannot read %s", path.Cstr());
        return nullptr;
    }
    EKImageData* pImage = LoadImageData(bytes.data(), unsigned(bytes.size()), EKFile::GetExt(path));
    if (!pImage)
        EKFile::WriteLogInfo("LoadImageData: cannot decode %s", path.Cstr());
    return pImage;
}

EKImageData* EKImgUtility::LoadImageData(const unsigned char* pBytes, unsigned int nLength,
                                         const EKString& ext, int, int)
{
    if (!pBytes || nLength == 0)
        return nullptr;
    // The content decides; only files without a signature (TGA) need the extension.
    Encoding encoding = Sniff(pBytes, nLength);
    if (encoding == Encoding::Unknown)
        encoding = FromExt(ext);
    // The caller owns the returned image and must delete it.
    return DecodeAs(encoding, pBytes, nLength).release();
}

EKString EKImgUtility::SniffImageFormat(const unsigned char* pBytes, size_t nLength)
{
    // A null pointer is treated as Unknown, so it gives an empty string and Sniff never reads it.
    switch (pBytes ? Sniff(pBytes, nLength) : Encoding::Unknown)
    {
    case Encoding::Zmq:
        return "zmq";
    case Encoding::Zlq:
        return "zlq";
    case Encoding::Jpeg:
        return "jpg";
    case Encoding::Png:
        return "png";
    case Encoding::Bmp:
        return "bmp";
    case Encoding::Gif:
        return "gif";
    case Encoding::Tiff:
        return "tif";
    case Encoding::Dds:
        return "dds";
    default:
        return EKString();
    }
}

bool EKImgUtility::SaveImageFile(const EKImageData* pImage, const EKString& path, int)
{
    std::vector<uint8_t> bytes;
    const Encoding encoding = FromExt(EKFile::GetExt(path));
    // Encoding finishes in memory before the path is touched, so an unsupported extension or a
    // null image leaves an existing file as it was.
    if (!pImage || !EncodeImage(encoding, *pImage, bytes))
    {
        EKFile::WriteLogInfo("SaveImageFile: cannot encode %s", path.Cstr());
        return false;
    }
    return WriteFileReplacing(path, bytes);
}

bool EKImgUtility::SaveImageFile(const unsigned char* pPixels, int nWidth, int nHeight, int nBpp,
                                 const EKString& path, int)
{
    std::vector<uint8_t> bytes;
    if (!EncodePixels(FromExt(EKFile::GetExt(path)), pPixels, nWidth, nHeight, nBpp, bytes))
    {
        EKFile::WriteLogInfo("SaveImageFile: cannot encode %s", path.Cstr());
        return false;
    }
    return WriteFileReplacing(path, bytes);
}

bool EKImgUtility::SaveImageToMemory(const unsigned char* pPixels, int nWidth, int nHeight, int nBpp,
                                     unsigned char*& pOut, unsigned int& nOutLength, const EKString& ext, int)
{
    // Cleared first, so that each failure below leaves null and 0.
    pOut = nullptr;
    nOutLength = 0;
    std::vector<uint8_t> bytes;
    return EncodePixels(FromExt(ext), pPixels, nWidth, nHeight, nBpp, bytes) && HandOut(bytes, pOut, nOutLength);
}

bool EKImgUtility::SaveImageToMemory(const EKImageData* pImage, unsigned char*& pOut, unsigned int& nOutLength,
                                     const EKString& ext, int)
{
    pOut = nullptr;
    nOutLength = 0;
    std::vector<uint8_t> bytes;
    return pImage && EncodeImage(FromExt(ext), *pImage, bytes) && HandOut(bytes, pOut, nOutLength);
}

bool EKImgUtility::ConvertImage(const unsigned char* pBytes, unsigned int nLength, const EKString& srcExt,
                                unsigned char*& pOut, unsigned int& nOutLength, const EKString& dstExt)
{
    pOut = nullptr;
    nOutLength = 0;
    std::unique_ptr<EKImageData> image(LoadImageData(pBytes, nLength, srcExt));
    return image && SaveImageToMemory(image.get(), pOut, nOutLength, dstExt);
}

bool EKImgUtility::ConvertImageToZmq(const unsigned char* pBytes, unsigned int nLength, const EKString& srcExt,
                                     unsigned char*& pOut, unsigned int& nOutLength)
{
    pOut = nullptr;
    nOutLength = 0;
    std::unique_ptr<EKImageData> image(LoadImageData(pBytes, nLength, srcExt));
    if (!image)
        return false;
    // Must come before encoding: if every alpha byte is 255 the image shrinks to 3 bytes a pixel
    // and EncodeRows picks JPEG. Otherwise it stays at 4 bytes and becomes a PNG tile, so the
    // answer is not needed.
    image->CheckConver32To24();
    return SaveImageToMemory(image.get(), pOut, nOutLength, ".zmq");
}

bool EKImgUtility::ConvertImageAsZlq(const EKString& srcPath, const EKString& dstPath, bool bOverwrite)
{
    if (!bOverwrite && EKFile::IsExist(dstPath))
        return false;
    std::unique_ptr<EKImageData> image(LoadImageData(srcPath));
    std::vector<uint8_t> bytes;
    // Calls EncodeZlq directly, so the extension of dstPath plays no part in what is written.
    return image && EncodeZlq(*image, bytes) && WriteFileReplacing(dstPath, bytes);
}

bool EKImgUtility::TryCompressBMP_TGAToJPG_PNG(const EKString& srcPath, const EKString& dstPath, bool bOverwrite)
{
    if (!bOverwrite && EKFile::IsExist(dstPath))
        return false;
    // The extension alone decides between converting and copying, although LoadImageData then
    // decodes by content first.
    const Encoding source = FromExt(EKFile::GetExt(srcPath));
    if (source != Encoding::Bmp && source != Encoding::Tga)
        return EKFile::Copy(srcPath, dstPath, bOverwrite);
    std::unique_ptr<EKImageData> image(LoadImageData(srcPath));
    std::vector<uint8_t> bytes;
    // The target encoding follows the source's extension, not that of dstPath. A TGA becomes PNG,
    // so its alpha survives.
    return image && EncodeImage(source == Encoding::Bmp ? Encoding::Jpeg : Encoding::Png, *image, bytes) &&
           WriteFileReplacing(dstPath, bytes);
}

unsigned char* CopyDataAlignWidth4Byte(const unsigned char* pData, int nRowBytes, int nWidth, int nHeight)
{
    if (!pData || nRowBytes <= 0 || nWidth <= 0 || nHeight <= 0)
        return nullptr;
    // Rows of 15 bytes get a stride of 16. nWidth is checked above but has no part in the size.
    const size_t nStride = size_t(EKImgUtility::GetAlignWidth4Bytes(nRowBytes * 8));
    // The trailing parentheses zero the buffer, so the padding bytes that memcpy does not reach
    // are 0.
    unsigned char* pOut = new unsigned char[nStride * size_t(nHeight)]();
    for (int y = 0; y < nHeight; ++y)
        std::memcpy(pOut + size_t(y) * nStride, pData + size_t(y) * nRowBytes, size_t(nRowBytes));
    return pOut;
}

} // namespace EKC
