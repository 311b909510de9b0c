/*
 * Reads a DDS file's block-compressed mip chain into images turned bottom-up. Read checks the
 * header, picks the format from the four-character code, then copies the levels, which lie one
 * after another from the largest down. Only when all are loaded does it turn them over, either in
 * compressed form or by decoding each one through DecodeLevel. On failure it returns false with
 * the list empty.
 */
#include "ekddsreader.h"

#include <algorithm>
#include <cstring>

#include "ekbyteorder.h"
#include "ekdxtcodec.h"
#include "ekimagedata.h"

namespace EKC {

namespace {

const size_t kHeaderBytes = 128;
const uint32_t kFlagMipMapCount = 0x20000;
const uint32_t kPixelFlagAlpha = 0x1;
const uint32_t kPixelFlagFourCC = 0x4;

// Reads the tag the same way as the header field, so the two compare equal on any host.
uint32_t FourCC(const char* s)
{
    return EKByteOrder::GetU32(reinterpret_cast<const uint8_t*>(s));
}

// The level decoded to B, G, R (A) rows, turned bottom-up.
std::unique_ptr<EKImageData> DecodeLevel(const EKImageData& level)
{
    const int w = level.GetWidth(), h = level.GetHeight();
    std::vector<uint8_t> rgba(size_t(w) * h * 4);
    EKDxtCodec::DecodeRGBA(level.GetData(), w, h, level.GetPixelFormat(), rgba.data());
    // Plain DXT1 drops the decoded alpha and gets 3-byte pixels; the other formats keep it.
    const bool bAlpha = level.GetPixelFormat() != EKPF_DXT1;
    auto out = std::make_unique<EKImageData>(w, h, bAlpha ? EKPF_BYTE_BGRA : EKPF_BYTE_BGR);
    if (!out->CreateData())
        return nullptr;
    const int nOut = bAlpha ? 4 : 3;
    for (int y = 0; y < h; ++y)
    {
        const uint8_t* s = rgba.data() + size_t(y) * w * 4;
        // Source row 0 lands in the last output row. The output steps by GetWidthBytes, as its
        // rows need not be exactly w * nOut bytes long.
        uint8_t* d = out->GetData() + size_t(h - 1 - y) * out->GetWidthBytes();
        for (int x = 0; x < w; ++x, s += 4, d += nOut)
        {
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
            if (bAlpha)
                d[3] = s[3];
        }
    }
    out->m_bHasData = 1;
    return out;
}

} // namespace

bool EKDdsReader::IsDds(const uint8_t* pData, size_t nLength)
{
    return pData && nLength >= 4 && std::memcmp(pData, "DDS ", 4) == 0;
}

bool EKDdsReader::Read(const uint8_t* d, size_t n, std::vector<std::unique_ptr<EKImageData>>& levels)
{
    levels.clear();
    if (!IsDds(d, n) || n < kHeaderBytes || EKByteOrder::GetU32(d + 4) != 124)
        return false;
    const uint32_t nFlags = EKByteOrder::GetU32(d + 8);
    const uint32_t nHeight = EKByteOrder::GetU32(d + 12);
    const uint32_t nWidth = EKByteOrder::GetU32(d + 16);
    const uint32_t nMipCount = EKByteOrder::GetU32(d + 28);
    const uint32_t nPixelFlags = EKByteOrder::GetU32(d + 80);
    const uint32_t nFourCC = EKByteOrder::GetU32(d + 84);
    if (!(nPixelFlags & kPixelFlagFourCC))
        return false;
    enumPixelFormat eFormat;
    if (nFourCC == FourCC("DXT1"))
        eFormat = (nPixelFlags & kPixelFlagAlpha) ? EKPF_DXT1A : EKPF_DXT1;
    else if (nFourCC == FourCC("DXT3"))
        eFormat = EKPF_DXT3;
    else if (nFourCC == FourCC("DXT5"))
        eFormat = EKPF_DXT5;
    else
        return false;
    // The first level is the largest; its size is checked before any level is read.
    if (!EKImageData::IsSizeAllowed(nWidth, nHeight, eFormat))
        return false;
    int w = int(nWidth), h = int(nHeight);

    // The count is used only when its flag is set, and is capped at 16 so a damaged header cannot
    // drive a long loop.
    const int nLevels = (nFlags & kFlagMipMapCount) && nMipCount > 0 ? int(std::min<uint32_t>(nMipCount, 16)) : 1;
    size_t pos = kHeaderBytes;
    bool bExactFlip = true;
    for (int i = 0; i < nLevels; ++i)
    {
        auto level = std::make_unique<EKImageData>(w, h, eFormat);
        const size_t nBytes = level->GetSize();
        if (pos + nBytes > n)
            break;  // a truncated chain keeps the levels that are whole
        if (!level->CreateData())
        {
            levels.clear();
            return false;
        }
        std::memcpy(level->GetData(), d + pos, nBytes);
        level->m_bHasData = 1;
        // Blocks hold four rows, so a compressed turn is exact only for a height that is a
        // multiple of 4 or fits in one block. A chain of heights 12, 6, 3 fails at 6, and then
        // every level is decoded, so the chain keeps a single format.
        bExactFlip = bExactFlip && (h <= 4 || h % 4 == 0);
        levels.push_back(std::move(level));
        pos += nBytes;
        // Each side halves separately and stops at 1: 8 x 2 is followed by 4 x 1, 2 x 1 and 1 x 1.
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
    }
    // Reached with no levels when even the first one is cut short.
    if (levels.empty())
        return false;
    for (auto& level : levels)
    {
        if (bExactFlip)
            level->Flip();
        else if (!(level = DecodeLevel(*level)))
        {
            levels.clear();
            return false;
        }
    }
    return true;
}

} // namespace EKC
