/*
 * Turns TGA bytes into an EKImageData, and raw pixel rows back into a TGA file. Decoding checks
 * the header, expands the colour map, expands the pixels to BGRA in file order, and last copies
 * the rows into the image in its own orientation and byte count. The read position only moves
 * forward, and lengths are compared with the input size before the bytes are used. Encoding writes
 * just the uncompressed true-colour kind. Nothing is kept between calls.
 */
#include "ektgacodec.h"

#include <cstring>

#include "ekbyteorder.h"
#include "ekimagedata.h"
#include "ekpixelconvert.h"

namespace EKC {

namespace {

// How the pixels (or colour-map entries) of one file are laid out.
struct TgaPixelLayout
{
    int nKind = 2;       // 1 colour-mapped, 2 true colour, 3 grey
    int nBits = 24;
    bool bAlpha = false;
};

// One stored value of nBits bits to B, G, R, A.
void ToBGRA(const uint8_t* p, const TgaPixelLayout& layout, uint8_t* o)
{
    switch (layout.nBits)
    {
    case 8:
        o[0] = o[1] = o[2] = p[0];
        o[3] = 255;
        break;
    case 15:
    case 16:
        // Grey of 16 bits is a grey byte followed by an alpha byte, not the packed 5-5-5 colour of
        // the other kinds.
        if (layout.nKind == 3)
        {
            o[0] = o[1] = o[2] = p[0];
            o[3] = layout.bAlpha ? p[1] : 255;
        }
        else
        {
            const uint16_t v = EKByteOrder::GetU16(p);
            // Stretches five bits to eight so that the ends meet: 0 stays 0, 16 becomes 131 and 31
            // becomes 255.
            o[0] = uint8_t((v & 31) * 255 / 31);
            o[1] = uint8_t(((v >> 5) & 31) * 255 / 31);
            o[2] = uint8_t(((v >> 10) & 31) * 255 / 31);
            o[3] = (!layout.bAlpha || (v & 0x8000)) ? 255 : 0;
        }
        break;
    case 24:
        o[0] = p[0];
        o[1] = p[1];
        o[2] = p[2];
        o[3] = 255;
        break;
    default:
        std::memcpy(o, p, 4);
        if (!layout.bAlpha)
            o[3] = 255;
        break;
    }
}

} // namespace

bool EKTgaCodec::IsHeaderValid(const uint8_t* d, size_t n)
{
    if (!d || n < 18)
        return false;
    const int nMapType = d[1], nType = d[2];
    const int nMapLength = EKByteOrder::GetU16(d + 5), nMapBits = d[7];
    const int w = EKByteOrder::GetU16(d + 12), h = EKByteOrder::GetU16(d + 14);
    const int nBits = d[16];
    // The low three bits are the kind and bit 3 marks run-length encoding. The mask below lets
    // through only those bits: type 10 is kind 2 in packets, while type 4 is refused.
    const int nKind = nType & 7;
    // Checked with the larger of the two formats the pixels may become.
    if ((nType & ~0xB) != 0 || nKind < 1 || nKind > 3 || nMapType > 1 ||
        !EKImageData::IsSizeAllowed(w, h, EKPF_BYTE_BGRA))
        return false;
    // Checked for true-colour and grey files too, since Decode needs the entry size to step over a
    // map the pixels do not use.
    if (nMapType == 1 && nMapBits != 15 && nMapBits != 16 && nMapBits != 24 && nMapBits != 32)
        return false;
    switch (nKind)
    {
    case 1:
        return nMapType == 1 && nMapLength > 0 && (nBits == 8 || nBits == 16);
    case 2:
        return nBits == 15 || nBits == 16 || nBits == 24 || nBits == 32;
    default:
        return nBits == 8 || nBits == 16;
    }
}

bool EKTgaCodec::Decode(const uint8_t* d, size_t n, EKImageData& image)
{
    if (!IsHeaderValid(d, n))
        return false;
    const int nIdLength = d[0], nMapType = d[1], nType = d[2];
    const int nMapFirst = EKByteOrder::GetU16(d + 3), nMapLength = EKByteOrder::GetU16(d + 5);
    const int nMapBits = d[7];
    const int w = EKByteOrder::GetU16(d + 12), h = EKByteOrder::GetU16(d + 14);
    const int nBits = d[16], nDescriptor = d[17];
    const int nKind = nType & 7;
    const bool bRle = (nType & 8) != 0;

    TgaPixelLayout pixel;
    pixel.nKind = nKind;
    pixel.nBits = nBits;
    const int nAlphaBits = nDescriptor & 15;
    // The pixel data or colour map starts after the 18-byte header and an identification field of
    // up to 255 bytes, which is skipped.
    size_t pos = 18 + size_t(nIdLength);
    std::vector<uint8_t> palette;
    bool bAlpha = false;
    if (nMapType == 1)
    {
        // nKind keeps its default of 2, so 16-bit entries are read as 5-5-5 colour.
        TgaPixelLayout entry;
        entry.nBits = nMapBits;
        entry.bAlpha = nMapBits == 32 || (nMapBits == 16 && nAlphaBits > 0);
        // Rounded up to whole bytes: 15 bits take 2, 24 bits take 3.
        const size_t nEntryBytes = size_t(nMapBits + 7) / 8;
        if (pos + nEntryBytes * nMapLength > n)
            return false;
        if (nKind == 1)
        {
            palette.resize(size_t(nMapLength) * 4);
            for (int i = 0; i < nMapLength; ++i)
                ToBGRA(d + pos + i * nEntryBytes, entry, &palette[size_t(i) * 4]);
            bAlpha = entry.bAlpha;
        }
        pos += nEntryBytes * nMapLength;
    }
    if (nKind == 2)
        bAlpha = nBits == 32 || (nBits == 16 && nAlphaBits > 0);
    if (nKind == 3)
        bAlpha = nBits == 16;
    pixel.bAlpha = bAlpha;
    const size_t nPixelBytes = size_t(nBits + 7) / 8;

    auto decodeOne = [&](const uint8_t* p, uint8_t* o) {
        if (nKind != 1)
        {
            ToBGRA(p, pixel, o);
            return;
        }
        // Stored indexes count from nMapFirst: with a first index of 16, a stored 18 takes entry
        // 2. An index outside the map gives zero bytes rather than a read beyond the palette.
        const int nIndex = (nBits == 8 ? p[0] : EKByteOrder::GetU16(p)) - nMapFirst;
        if (nIndex >= 0 && nIndex < nMapLength)
            std::memcpy(o, &palette[size_t(nIndex) * 4], 4);
        else
            std::memset(o, 0, 4);
    };

    // The file must hold every pixel before anything is allocated for them: all of them stored,
    // or at least one packet header and value per 128 pixels when run-length encoded.
    const size_t nPixels = size_t(w) * h;
    // For example, 640 × 480 at 24 bits needs 921600 bytes plain, but at least 2400 packets of 4
    // bytes, so 9600, when run-length encoded.
    const size_t nLeast = bRle ? (nPixels + 127) / 128 * (1 + nPixelBytes) : nPixels * nPixelBytes;
    // pos is tested first, because n - pos is unsigned and would wrap if pos were larger.
    if (pos > n || n - pos < nLeast)
        return false;

    // Pixels in file order, then placed by the origin bits of the descriptor.
    std::vector<uint8_t> bgra(nPixels * 4);
    size_t i = 0;
    while (i < nPixels)
    {
        if (!bRle)
        {
            // No length test is needed per pixel here: for plain files nLeast was the size of all
            // of them.
            for (; i < nPixels; ++i, pos += nPixelBytes)
                decodeOne(d + pos, &bgra[i * 4]);
            break;
        }
        if (pos >= n)
            return false;
        const int nHeader = d[pos++];
        // The low seven bits hold the count less one, the top bit the packet type: 0x83 repeats
        // one value over 4 pixels, 0x03 is followed by 4 separate values.
        const size_t nCount = size_t(nHeader & 127) + 1;
        // Packets may run across row ends, but one that passes the last pixel would write beyond
        // bgra.
        if (i + nCount > nPixels)
            return false;
        if (nHeader & 128)
        {
            if (pos + nPixelBytes > n)
                return false;
            decodeOne(d + pos, &bgra[i * 4]);
            for (size_t k = 1; k < nCount; ++k)
                std::memcpy(&bgra[(i + k) * 4], &bgra[i * 4], 4);
            pos += nPixelBytes;
        }
        else
        {
            if (pos + nPixelBytes * nCount > n)
                return false;
            for (size_t k = 0; k < nCount; ++k, pos += nPixelBytes)
                decodeOne(d + pos, &bgra[(i + k) * 4]);
        }
        i += nCount;
    }

    // The image is first touched here, after all input has been decoded, so damaged data leaves it
    // as it was.
    if (!image.CreateData(w, h, bAlpha ? EKPF_BYTE_BGRA : EKPF_BYTE_BGR))
        return false;
    const bool bTopDown = (nDescriptor & 0x20) != 0;
    const bool bRightToLeft = (nDescriptor & 0x10) != 0;
    const int nOutBytes = bAlpha ? 4 : 3;
    const int nStride = image.GetWidthBytes();
    for (int y = 0; y < h; ++y)
    {
        const uint8_t* s = &bgra[size_t(y) * w * 4];
        // Image rows run bottom first, so the first row of a top-down file goes to row h - 1.
        uint8_t* o = image.GetData() + size_t(bTopDown ? h - 1 - y : y) * nStride;
        if (!bRightToLeft)
        {
            EKPixelConvert::BGRAToBGRx(s, w, nOutBytes, o);
            continue;
        }
        // Mirrors the row: in a width of 4, stored pixel 0 lands in column 3. Alpha is the last of
        // the four bytes, so copying three drops it.
        for (int x = 0; x < w; ++x)
            std::memcpy(o + size_t(w - 1 - x) * nOutBytes, s + size_t(x) * 4, size_t(nOutBytes));
    }
    return true;
}

bool EKTgaCodec::Encode(const uint8_t* pPixels, int nWidth, int nHeight, int nBytes, int nStride,
                        std::vector<uint8_t>& out)
{
    // The header holds width and height in 16 bits each, hence the 65535 limit.
    if (!pPixels || nWidth <= 0 || nHeight <= 0 || nWidth > 65535 || nHeight > 65535 ||
        (nBytes != 3 && nBytes != 4))
        return false;
    out.assign(18, 0);
    out[2] = 2;
    // Low byte first: a width of 300 is stored as 44, 1.
    out[12] = uint8_t(nWidth);
    out[13] = uint8_t(nWidth >> 8);
    out[14] = uint8_t(nHeight);
    out[15] = uint8_t(nHeight >> 8);
    out[16] = uint8_t(nBytes * 8);
    out[17] = nBytes == 4 ? 8 : 0;  // alpha bits; origin bottom left like our rows
    const size_t nRow = size_t(nWidth) * nBytes;
    out.reserve(18 + nRow * nHeight);
    for (int y = 0; y < nHeight; ++y)
    {
        const uint8_t* s = pPixels + size_t(y) * nStride;
        // Only nRow bytes are taken from each row, so padding within nStride does not reach the
        // file.
        out.insert(out.end(), s, s + nRow);
    }
    return true;
}

} // namespace EKC
