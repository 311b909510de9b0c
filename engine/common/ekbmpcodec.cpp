/*
 * Converts between BMP files in memory and raw pixels. Decode validates the headers, settles the
 * masks or palette, checks that all rows lie inside the buffer, and then expands each row to BGRA
 * before storing it as BGR or BGRA. Encode writes 3-byte pixels uncompressed under a plain header
 * and 4-byte pixels with colour masks under a longer one. Both treat the first row in memory as
 * the bottom of the picture.
 */
#include "ekbmpcodec.h"

#include <cstdlib>
#include <cstring>

#include "ekbyteorder.h"
#include "ekimagedata.h"
#include "ekpixelconvert.h"

namespace EKC {

namespace {

// One colour channel described by a bit mask, scaled to 0..255.
struct MaskChannel
{
    uint32_t mask = 0;
    int shift = 0;
    uint32_t maxValue = 0;

    explicit MaskChannel(uint32_t m = 0) : mask(m)
    {
        // A channel without a mask keeps maxValue 0, which Get answers with the caller's default.
        // The loop below needs at least one set bit to stop.
        if (mask == 0)
            return;
        while (((mask >> shift) & 1u) == 0)
            ++shift;
        // For mask 0x7C00 the shift is 10 and maxValue 31, so a channel value of 16 becomes 16 *
        // 255 / 31 = 131.
        maxValue = mask >> shift;
    }
    uint8_t Get(uint32_t px, uint8_t missing) const
    {
        if (maxValue == 0)
            return missing;
        // The product is taken in 64 bits, because a wide mask times 255 would overflow 32.
        return uint8_t(uint64_t((px & mask) >> shift) * 255 / maxValue);
    }
};

} // namespace

bool EKBmpCodec::Decode(const uint8_t* d, size_t n, EKImageData& image)
{
    // 26 bytes are the 14-byte file header plus the smallest info header of 12, so the fixed
    // fields read next are in range.
    if (!d || n < 26 || d[0] != 'B' || d[1] != 'M')
        return false;
    const uint32_t nOffBits = EKByteOrder::GetU32(d + 10);
    const uint32_t nHeaderSize = EKByteOrder::GetU32(d + 14);
    if (nHeaderSize < 12 || uint64_t(14) + nHeaderSize > n)
        return false;
    int64_t w, h;
    int nBpp;
    uint32_t nCompression = 0, nColoursUsed = 0;
    if (nHeaderSize == 12)
    {
        // The 12-byte header has 16-bit sizes and neither a compression nor a colour count field,
        // so those stay 0.
        w = EKByteOrder::GetU16(d + 18);
        h = int16_t(EKByteOrder::GetU16(d + 20));
        nBpp = EKByteOrder::GetU16(d + 24);
    }
    else
    {
        if (nHeaderSize < 40)
            return false;
        w = EKByteOrder::GetI32(d + 18);
        h = EKByteOrder::GetI32(d + 22);
        nBpp = EKByteOrder::GetU16(d + 28);
        nCompression = EKByteOrder::GetU32(d + 30);
        nColoursUsed = EKByteOrder::GetU32(d + 46);
    }
    // A negative height marks rows stored from the top down. The height is held in 64 bits, so
    // even the lowest 32-bit value can be negated.
    const bool bTopDown = h < 0;
    h = std::llabs(h);
    // Checked with the larger of the two formats the pixels may become.
    if (!EKImageData::IsSizeAllowed(w, h, EKPF_BYTE_BGRA))
        return false;
    if (nBpp != 1 && nBpp != 4 && nBpp != 8 && nBpp != 16 && nBpp != 24 && nBpp != 32)
        return false;

    // Masks: BI_BITFIELDS (3) or BI_ALPHABITFIELDS (6) give their own; BI_RGB (0) has defaults.
    uint32_t masks[4] = {0, 0, 0, 0};
    size_t nPaletteAt = 14 + nHeaderSize;
    if (nCompression == 3 || nCompression == 6)
    {
        if (nBpp != 16 && nBpp != 32)
            return false;
        // Headers of 52 bytes or more contain the masks at file offset 54; shorter ones are
        // followed by them. With a 40-byte header both come to 54.
        const size_t at = nHeaderSize >= 52 ? 14 + 40 : 14 + nHeaderSize;
        const int nMasks = (nHeaderSize >= 56 || nCompression == 6) ? 4 : 3;
        if (at + 4 * size_t(nMasks) > n)
            return false;
        for (int i = 0; i < nMasks; ++i)
            masks[i] = EKByteOrder::GetU32(d + at + 4 * i);
        if (nHeaderSize < 52)
            nPaletteAt = at + 4 * size_t(nMasks);
    }
    else if (nCompression == 0)
    {
        if (nBpp == 16)
        {
            // The 16-bit default is five bits per channel. Uncompressed 24- and 32-bit pixels are
            // copied by byte and need no masks.
            masks[0] = 0x7C00;
            masks[1] = 0x03E0;
            masks[2] = 0x001F;
        }
    }
    else
    {
        return false;  // RLE and embedded JPEG/PNG bitmaps are not read.
    }

    // Zeroed so that a pixel index beyond the entries in the file reads as black.
    uint8_t palette[256][4] = {};
    if (nBpp <= 8)
    {
        // A colour count of 0 means a full palette, for example 16 entries at 4 bits. Entries take
        // 3 bytes after the 12-byte header and 4 otherwise; the fourth is skipped.
        const uint32_t nEntries = nColoursUsed ? nColoursUsed : (1u << nBpp);
        const size_t nEntrySize = nHeaderSize == 12 ? 3 : 4;
        if (nEntries > 256 || nPaletteAt + nEntries * nEntrySize > n)
            return false;
        for (uint32_t i = 0; i < nEntries; ++i)
        {
            std::memcpy(palette[i], d + nPaletteAt + i * nEntrySize, 3);
            palette[i][3] = 255;
        }
    }

    // Rows are padded to 32 bits: 3 pixels at 24 bits give (72 + 31) / 32 * 4 = 12 bytes.
    const size_t nStride = size_t((w * nBpp + 31) / 32 * 4);
    // Every row pointer in the loops below relies on this check.
    if (uint64_t(nOffBits) + uint64_t(nStride) * uint64_t(h) > n)
        return false;
    const uint8_t* pBits = d + nOffBits;

    // 32-bit BI_RGB files usually leave the fourth byte 0; only non-zero bytes mean alpha.
    bool bAlpha = masks[3] != 0;
    if (nBpp == 32 && nCompression == 0)
    {
        for (int64_t y = 0; y < h && !bAlpha; ++y)
            for (int64_t x = 0; x < w && !bAlpha; ++x)
                bAlpha = pBits[y * nStride + x * 4 + 3] != 0;
    }
    if (!image.CreateData(int(w), int(h), bAlpha ? EKPF_BYTE_BGRA : EKPF_BYTE_BGR))
        return false;

    const MaskChannel r(masks[0]), g(masks[1]), b(masks[2]), a(masks[3]);
    std::vector<uint8_t> bgra(size_t(w) * 4);
    const int nOutStride = image.GetWidthBytes();
    for (int64_t y = 0; y < h; ++y)
    {
        const uint8_t* s = pBits + y * nStride;
        uint8_t* o = bgra.data();
        for (int64_t x = 0; x < w; ++x, o += 4)
        {
            if (nBpp <= 8)
            {
                const int nBit = int(x * nBpp);
                // The leftmost pixel sits in the highest bits. At 4 bits, x = 0 shifts by 4 and x
                // = 1 by 0, both within byte 0.
                const int nIndex = (s[nBit / 8] >> (8 - nBpp - nBit % 8)) & ((1 << nBpp) - 1);
                std::memcpy(o, palette[nIndex], 4);
            }
            else if (nBpp == 24)
            {
                o[0] = s[3 * x];
                o[1] = s[3 * x + 1];
                o[2] = s[3 * x + 2];
                o[3] = 255;
            }
            else if (nBpp == 32 && nCompression == 0)
            {
                std::memcpy(o, s + 4 * x, 4);
                if (!bAlpha)
                    o[3] = 255;
            }
            else
            {
                const uint32_t px = nBpp == 16 ? EKByteOrder::GetU16(s + 2 * x) : EKByteOrder::GetU32(s + 4 * x);
                // Masks are listed red first but the row is stored blue first. A missing colour
                // reads as 0, a missing alpha as opaque.
                o[0] = b.Get(px, 0);
                o[1] = g.Get(px, 0);
                o[2] = r.Get(px, 0);
                o[3] = a.Get(px, 255);
            }
        }
        // A top-down file is flipped to the bottom-up order in memory: with h = 4, file row 0 goes
        // to row 3.
        const int64_t nRow = bTopDown ? h - 1 - y : y;
        EKPixelConvert::BGRAToBGRx(bgra.data(), int(w), bAlpha ? 4 : 3,
                                   image.GetData() + size_t(nRow) * nOutStride);
    }
    return true;
}

// nStride is the distance in bytes between input rows and must cover nWidth * nBytes. On refusal
// out keeps its old content.
bool EKBmpCodec::Encode(const uint8_t* pPixels, int nWidth, int nHeight, int nBytes, int nStride,
                        std::vector<uint8_t>& out)
{
    if (!pPixels || nWidth <= 0 || nHeight <= 0 || (nBytes != 3 && nBytes != 4))
        return false;
    const uint32_t nRowBytes = uint32_t((int64_t(nWidth) * nBytes * 8 + 31) / 32 * 4);
    // Four-byte pixels need the 108-byte header, which has room for the alpha mask; the 40-byte
    // one has no mask fields.
    const uint32_t nHeaderSize = nBytes == 4 ? 108 : 40;
    const uint32_t nOffBits = 14 + nHeaderSize;
    const uint64_t nFileSize = uint64_t(nOffBits) + uint64_t(nRowBytes) * uint64_t(nHeight);
    // The file size field has only 32 bits.
    if (nFileSize > 0xFFFFFFFFull)
        return false;
    out.clear();
    out.reserve(size_t(nFileSize));
    out.push_back('B');
    out.push_back('M');
    EKByteOrder::PutU32(out, uint32_t(nFileSize));
    EKByteOrder::PutU32(out, 0);
    EKByteOrder::PutU32(out, nOffBits);
    EKByteOrder::PutU32(out, nHeaderSize);
    EKByteOrder::PutU32(out, uint32_t(nWidth));
    EKByteOrder::PutU32(out, uint32_t(nHeight));  // positive: bottom row first, as in memory
    EKByteOrder::PutU16(out, 1);
    EKByteOrder::PutU16(out, uint16_t(nBytes * 8));
    // 3 announces the masks written below, 0 plain uncompressed pixels.
    EKByteOrder::PutU32(out, nBytes == 4 ? 3 : 0);
    EKByteOrder::PutU32(out, nRowBytes * uint32_t(nHeight));
    EKByteOrder::PutU32(out, 2835);  // 72 dpi
    EKByteOrder::PutU32(out, 2835);
    EKByteOrder::PutU32(out, 0);
    EKByteOrder::PutU32(out, 0);
    if (nBytes == 4)
    {
        // Red, green, blue and alpha masks, matching B, G, R, A bytes read as a little-endian
        // number.
        EKByteOrder::PutU32(out, 0x00FF0000);
        EKByteOrder::PutU32(out, 0x0000FF00);
        EKByteOrder::PutU32(out, 0x000000FF);
        EKByteOrder::PutU32(out, 0xFF000000);
        EKByteOrder::PutU32(out, 0x73524742);  // "sRGB"
        // Completes the header: 40 + 16 for the masks + 4 + 48 = 108 bytes, as nOffBits assumes.
        out.resize(out.size() + 48, 0);         // end points and gamma, unused with sRGB
    }
    const size_t nCopy = size_t(nWidth) * nBytes;
    for (int y = 0; y < nHeight; ++y)
    {
        const uint8_t* s = pPixels + size_t(y) * nStride;
        out.insert(out.end(), s, s + nCopy);
        // Pads the row with zeros: 5 pixels of 3 bytes fill 15 of 16, leaving one.
        out.resize(out.size() + (nRowBytes - nCopy), 0);
    }
    return true;
}

} // namespace EKC
