/*
 * Turns images stored as 4 × 4 pixel blocks into plain RGBA rows, or reverses their rows while
 * they stay compressed. Both operations take the block size from BlockBytes, whose 0 rejects other
 * formats, and walk the blocks in memory order. An 8-byte block is colour alone; a 16-byte block
 * has alpha in its first half and colour in its second. Nothing is kept between calls, and no
 * buffer length is passed, so the caller must size the buffers to fit the dimensions.
 */
#include "ekdxtcodec.h"

#include <algorithm>
#include <cstring>

#include "ekbyteorder.h"

namespace EKC {

namespace {

void Expand565(uint16_t c, uint8_t* rgb)
{
    const int r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    // Copying the top bits into the empty low bits stretches the range to a full byte: red 31
    // gives 248 | 7 = 255, and 0 stays 0.
    rgb[0] = uint8_t((r << 3) | (r >> 2));
    rgb[1] = uint8_t((g << 2) | (g >> 4));
    rgb[2] = uint8_t((b << 3) | (b >> 2));
}

// Decodes the 8-byte colour part of a block into 16 RGBA pixels (alpha set here only for the
// DXT1 punch-through entry).
void DecodeColourBlock(const uint8_t* p, bool bFourColourOnly, bool bPunchAlpha, uint8_t out[16][4])
{
    const uint16_t c0 = EKByteOrder::GetU16(p);
    const uint16_t c1 = EKByteOrder::GetU16(p + 2);
    uint8_t pal[4][4];
    Expand565(c0, pal[0]);
    Expand565(c1, pal[1]);
    pal[0][3] = pal[1][3] = pal[2][3] = pal[3][3] = 255;
    // The order of the end colours picks the palette: c0 above c1 gives two blends at thirds (255
    // and 0 give 170 and 85), otherwise a midpoint and black. Blocks with their own alpha force
    // the first form.
    if (c0 > c1 || bFourColourOnly)
    {
        for (int k = 0; k < 3; ++k)
        {
            pal[2][k] = uint8_t((2 * pal[0][k] + pal[1][k]) / 3);
            pal[3][k] = uint8_t((pal[0][k] + 2 * pal[1][k]) / 3);
        }
    }
    else
    {
        for (int k = 0; k < 3; ++k)
        {
            pal[2][k] = uint8_t((pal[0][k] + pal[1][k]) / 2);
            pal[3][k] = 0;
        }
        if (bPunchAlpha)
            pal[3][3] = 0;
    }
    for (int y = 0; y < 4; ++y)
    {
        // One byte per row, two bits per pixel, the leftmost pixel lowest: 0xE4 picks entries 0,
        // 1, 2, 3.
        const uint8_t bits = p[4 + y];
        for (int x = 0; x < 4; ++x)
            std::memcpy(out[y * 4 + x], pal[(bits >> (2 * x)) & 3], 4);
    }
}

void DecodeExplicitAlpha(const uint8_t* p, uint8_t out[16][4])
{
    for (int y = 0; y < 4; ++y)
    {
        const unsigned v = EKByteOrder::GetU16(p + 2 * y);
        for (int x = 0; x < 4; ++x)
            out[y * 4 + x][3] = uint8_t(((v >> (4 * x)) & 15) * 17);
    }
}

uint64_t Read48(const uint8_t* p)
{
    uint64_t v = 0;
    for (int i = 5; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

void Write48(uint8_t* p, uint64_t v)
{
    for (int i = 0; i < 6; ++i, v >>= 8)
        p[i] = uint8_t(v & 0xFF);
}

void DecodeInterpolatedAlpha(const uint8_t* p, uint8_t out[16][4])
{
    const int a0 = p[0], a1 = p[1];
    // The last two entries stay 0 and 255 when a0 <= a1; otherwise the loop fills entries 2 to 7
    // in sevenths, so 70 and 0 give 60, 50 and so on down to 10.
    int pal[8] = {a0, a1, 0, 0, 0, 0, 0, 255};
    if (a0 > a1)
    {
        for (int k = 1; k <= 6; ++k)
            pal[k + 1] = ((7 - k) * a0 + k * a1) / 7;
    }
    else
    {
        for (int k = 1; k <= 4; ++k)
            pal[k + 1] = ((5 - k) * a0 + k * a1) / 5;
    }
    const uint64_t bits = Read48(p + 2);
    for (int i = 0; i < 16; ++i)
        out[i][3] = uint8_t(pal[(bits >> (3 * i)) & 7]);
}

// Reverses the first n pixel rows inside one block.
void FlipBlockRows(uint8_t* p, enumPixelFormat eFormat, int n)
{
    uint8_t* colour = p;
    if (eFormat == EKPF_DXT2 || eFormat == EKPF_DXT3)
    {
        for (int y = 0; y < n / 2; ++y)
        {
            std::swap(p[2 * y], p[2 * (n - 1 - y)]);
            std::swap(p[2 * y + 1], p[2 * (n - 1 - y) + 1]);
        }
        colour = p + 8;
    }
    else if (eFormat == EKPF_DXT4 || eFormat == EKPF_DXT5)
    {
        const uint64_t bits = Read48(p + 2);
        uint64_t flipped = bits;
        for (int y = 0; y < n; ++y)
        {
            // A row is four 3-bit indices, 12 bits; with n = 4 row 0 moves to bits 36 to 47. Rows
            // from n on keep their bits.
            const uint64_t row = (bits >> (12 * y)) & 0xFFF;
            const int to = n - 1 - y;
            flipped &= ~(uint64_t(0xFFF) << (12 * to));
            flipped |= row << (12 * to);
        }
        Write48(p + 2, flipped);
        colour = p + 8;
    }
    std::reverse(colour + 4, colour + 4 + n);
}

} // namespace

bool EKDxtCodec::IsDxt(enumPixelFormat eFormat)
{
    // A range test, so the block formats must stay adjacent in the enum with no other format
    // between them.
    return eFormat >= EKPF_DXT1 && eFormat <= EKPF_DXT5;
}

int EKDxtCodec::BlockBytes(enumPixelFormat eFormat)
{
    if (eFormat == EKPF_DXT1 || eFormat == EKPF_DXT1A)
        return 8;
    return IsDxt(eFormat) ? 16 : 0;
}

bool EKDxtCodec::DecodeRGBA(const uint8_t* pBlocks, int nWidth, int nHeight, enumPixelFormat eFormat,
                            uint8_t* pRGBA)
{
    const int nBlockBytes = BlockBytes(eFormat);
    if (!pBlocks || !pRGBA || nBlockBytes == 0 || nWidth <= 0 || nHeight <= 0)
        return false;
    const int bw = (nWidth + 3) / 4, bh = (nHeight + 3) / 4;
    uint8_t px[16][4];
    const uint8_t* p = pBlocks;
    for (int by = 0; by < bh; ++by)
    {
        for (int bx = 0; bx < bw; ++bx, p += nBlockBytes)
        {
            if (nBlockBytes == 8)
            {
                DecodeColourBlock(p, false, eFormat == EKPF_DXT1A, px);
            }
            else
            {
                // Colour comes first because it also writes an alpha of 255 to each pixel, which
                // the alpha step then replaces.
                DecodeColourBlock(p + 8, true, false, px);
                if (eFormat == EKPF_DXT2 || eFormat == EKPF_DXT3)
                    DecodeExplicitAlpha(p, px);
                else
                    DecodeInterpolatedAlpha(p, px);
            }
            for (int y = 0; y < 4 && by * 4 + y < nHeight; ++y)
            {
                const int nCols = std::min(4, nWidth - bx * 4);
                uint8_t* d = pRGBA + (size_t(by * 4 + y) * nWidth + bx * 4) * 4;
                std::memcpy(d, px[y * 4], size_t(nCols) * 4);
            }
        }
    }
    return true;
}

bool EKDxtCodec::FlipRows(uint8_t* pBlocks, int nWidth, int nHeight, enumPixelFormat eFormat)
{
    const int nBlockBytes = BlockBytes(eFormat);
    if (!pBlocks || nBlockBytes == 0 || nWidth <= 0 || nHeight <= 0)
        return false;
    // At height 6 the flipped image would start in the middle of a block, so moving whole blocks
    // could not give it.
    if (nHeight > 4 && nHeight % 4 != 0)
        return false;
    const int bw = (nWidth + 3) / 4, bh = (nHeight + 3) / 4;
    const size_t nRowBytes = size_t(bw) * nBlockBytes;
    const int nRowsInBlock = std::min(nHeight, 4);
    for (int by = 0; by < bh / 2; ++by)
    {
        std::swap_ranges(pBlocks + by * nRowBytes, pBlocks + (by + 1) * nRowBytes,
                         pBlocks + (bh - 1 - by) * nRowBytes);
    }
    for (size_t i = 0; i < size_t(bw) * bh; ++i)
        FlipBlockRows(pBlocks + i * nBlockBytes, eFormat, nRowsInBlock);
    return true;
}

} // namespace EKC
