/*
 * Manages a pixel buffer together with its size, format and ownership, and converts, filters and
 * scales it. The buffer's length is not stored: it is worked out from width, height and format, so
 * those fields must match the buffer whenever pixels are touched. Uncompressed rows are padded to
 * 4 bytes, while DXT data is counted in rows of 4 × 4 blocks. Operations that change the pixel
 * layout build a second image and then move its buffer in through TakeOver, so a failed allocation
 * there leaves the original intact.
 */
#include "ekimagedata.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "ekdxtcodec.h"
#include "ekimgutility.h"
#include "ekpixelconvert.h"
#include "ekrasterfilter.h"

namespace EKC {

namespace {

// Resampling taps of one axis: for every output index a run of source indices and weights.
struct AxisTaps
{
    std::vector<int> first;
    std::vector<int> count;
    // Start of this output's run in weight, which holds the runs of all outputs back to back.
    std::vector<int> offset;
    std::vector<float> weight;
};

// Adds to the output entry opened last, so MakeTaps must push first, count and offset beforehand.
// Source indices must arrive in ascending order without gaps, because a run stores just its first
// index and its length.
void AddTap(AxisTaps& t, int nSrc, int k, float w)
{
    k = std::max(0, std::min(nSrc - 1, k));
    const int start = t.offset.back();
    const int n = t.count.back();
    // Clamped taps at the border fall onto the same source index: merge them.
    if (n > 0 && t.first.back() + n - 1 == k)
    {
        t.weight[start + n - 1] += w;
        return;
    }
    if (n == 0)
        t.first.back() = k;
    t.weight.push_back(w);
    ++t.count.back();
}

// Area weights when shrinking, bilinear (centre-aligned) weights when enlarging.
AxisTaps MakeTaps(int nSrc, int nDst)
{
    AxisTaps t;
    // Source pixels per output pixel. At exactly 1 the area branch yields a single tap of weight
    // 1, a plain copy.
    const double s = double(nSrc) / nDst;
    for (int j = 0; j < nDst; ++j)
    {
        t.first.push_back(0);
        t.count.push_back(0);
        t.offset.push_back(int(t.weight.size()));
        if (s >= 1.0)
        {
            // Output j covers the source span a to b. Shrinking 3 to 2, output 0 covers 0 to 1.5:
            // pixel 0 overlaps by 1 and pixel 1 by 0.5, giving weights 2/3 and 1/3.
            const double a = j * s, b = (j + 1) * s;
            for (int k = int(std::floor(a)); k < int(std::ceil(b)); ++k)
            {
                const double overlap = std::min(b, double(k + 1)) - std::max(a, double(k));
                if (overlap > 0.0)
                    AddTap(t, nSrc, k, float(overlap / s));
            }
        }
        else
        {
            // Output centre in source pixel coordinates. Enlarging 2 to 4, output 0 gives c =
            // -0.25, so k0 = -1 and f = 0.75; index -1 is clamped to 0 and both taps merge into
            // weight 1.
            const double c = (j + 0.5) * s - 0.5;
            const int k0 = int(std::floor(c));
            const float f = float(c - k0);
            AddTap(t, nSrc, k0, 1.0f - f);
            AddTap(t, nSrc, k0 + 1, f);
        }
    }
    return t;
}

// The two limits, 2^28 pixels and 2^30 bytes, keep every accepted buffer size within both int and
// unsigned int.
const int64_t kMaxImagePixels = int64_t(1) << 28;
const int64_t kMaxImageBytes = int64_t(1) << 30;

// Padded bytes of one row; 64-bit, so any int width fits.
int64_t RowBytes(int64_t nWidth, enumPixelFormat eFormat)
{
    if (nWidth <= 0)
        return 0;
    // A partly filled block still takes a whole one, so the width is rounded up to a multiple of
    // 4.
    if (EKDxtCodec::IsDxt(eFormat))
        return (nWidth + 3) / 4 * EKDxtCodec::BlockBytes(eFormat);
    // Rounds the row's bits up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, hence 4
    // words or 16 bytes.
    return (nWidth * EKImgUtility::GetPixelBits(eFormat) + 31) / 32 * 4;
}

uint8_t ToByte(float v)
{
    return uint8_t(std::max(0.0f, std::min(255.0f, v + 0.5f)));
}

} // namespace

EKImageData::EKImageData(int nWidth, int nHeight, enumPixelFormat eFormat)
    : m_nWidth(nWidth), m_nHeight(nHeight), m_ePixelFormat(eFormat)
{
}

EKImageData::EKImageData(const EKImageData& other)
{
    CopyFrom(other);
}

EKImageData& EKImageData::operator=(const EKImageData& other)
{
    // Without this test, self-assignment would free the buffer it is about to copy.
    if (this != &other)
    {
        FreeData();
        CopyFrom(other);
    }
    return *this;
}

EKImageData::~EKImageData()
{
    FreeData();
}

// Overwrites the buffer pointer without freeing it, so a caller that holds a buffer must call
// FreeData first. The copy owns its memory even when other merely borrows its own.
void EKImageData::CopyFrom(const EKImageData& other)
{
    m_nWidth = other.m_nWidth;
    m_nHeight = other.m_nHeight;
    m_ePixelFormat = other.m_ePixelFormat;
    m_bHasData = other.m_bHasData;
    m_bOwnData = true;
    m_pData = nullptr;
    // GetSize reads the fields just copied, so it must come after them.
    const unsigned int nSize = GetSize();
    if (other.m_pData && nSize > 0)
    {
        m_pData = new unsigned char[nSize];
        std::memcpy(m_pData, other.m_pData, nSize);
    }
}

// Moves other's buffer here without copying pixels. other must be a different image; it keeps its
// size and format but ends up without a buffer.
void EKImageData::TakeOver(EKImageData& other)
{
    FreeData();
    m_nWidth = other.m_nWidth;
    m_nHeight = other.m_nHeight;
    m_ePixelFormat = other.m_ePixelFormat;
    m_bHasData = other.m_bHasData;
    // Read before DetachData, which resets other's flag to true.
    m_bOwnData = other.m_bOwnData;
    m_pData = other.DetachData();
}

// A borrowed buffer is just forgotten. The flag returns to true so that a buffer allocated next is
// owned; size and format stay as they are.
void EKImageData::FreeData()
{
    if (m_bOwnData)
        delete[] m_pData;
    m_pData = nullptr;
    m_bOwnData = true;
}

int EKImageData::GetWidthBytes() const
{
    const int64_t nBytes = RowBytes(m_nWidth, m_ePixelFormat);
    // The cap makes the narrowing to int lossless; a row too long reports 0.
    return nBytes > kMaxImageBytes ? 0 : int(nBytes);
}

int EKImageData::GetPixelSize() const
{
    return EKImgUtility::GetPixelBytes(m_ePixelFormat);
}

int EKImageData::GetBpp() const
{
    return EKImgUtility::GetPixelBits(m_ePixelFormat);
}

// Gives 0 for any size or format that IsSizeAllowed refuses, which CreateData treats as failure.
unsigned int EKImageData::GetSize() const
{
    if (!IsSizeAllowed(m_nWidth, m_nHeight, m_ePixelFormat))
        return 0;
    const int64_t nRows = EKDxtCodec::IsDxt(m_ePixelFormat) ? (int64_t(m_nHeight) + 3) / 4 : m_nHeight;
    return unsigned(RowBytes(m_nWidth, m_ePixelFormat) * nRows);
}

bool EKImageData::IsSizeAllowed(int64_t nWidth, int64_t nHeight, enumPixelFormat eFormat)
{
    // Each side is bounded first, so the products below stay far inside 64 bits.
    if (nWidth <= 0 || nHeight <= 0 || nWidth > kMaxImagePixels || nHeight > kMaxImagePixels ||
        nWidth * nHeight > kMaxImagePixels)
        return false;
    const int64_t nRow = RowBytes(nWidth, eFormat);
    const int64_t nRows = EKDxtCodec::IsDxt(eFormat) ? (nHeight + 3) / 4 : nHeight;
    // A zero row length also rejects formats for which no pixel size is known.
    return nRow > 0 && nRow * nRows <= kMaxImageBytes;
}

bool EKImageData::CreateData()
{
    // The old buffer goes even when the new size is then refused, so a failed call leaves the
    // image without data.
    FreeData();
    const unsigned int nSize = GetSize();
    if (nSize == 0)
        return false;
    // The trailing parentheses zero the memory, so row padding starts out as 0 as well.
    m_pData = new unsigned char[nSize]();
    return true;
}

bool EKImageData::CreateData(int nWidth, int nHeight, enumPixelFormat eFormat)
{
    m_nWidth = nWidth;
    m_nHeight = nHeight;
    m_ePixelFormat = eFormat;
    return CreateData();
}

void EKImageData::ZeroAll()
{
    if (m_pData)
        std::memset(m_pData, 0, GetSize());
}

// Adopts pData without copying. With bOwn set it is later released by delete[], so it must come
// from new[]; otherwise it has to outlive its use here.
void EKImageData::SetDataDirectly(unsigned char* pData, int nWidth, int nHeight, enumPixelFormat eFormat,
                                  bool bOwn)
{
    // Passing the current buffer again just relabels it; freeing it here would leave the image
    // pointing at dead memory.
    if (pData != m_pData)
        FreeData();
    m_pData = pData;
    m_bOwnData = bOwn;
    m_nWidth = nWidth;
    m_nHeight = nHeight;
    m_ePixelFormat = eFormat;
}

// Hands the buffer out without freeing it. If the image owned it, that duty passes to the caller,
// and the flag that tells is reset here.
unsigned char* EKImageData::DetachData()
{
    unsigned char* p = m_pData;
    m_pData = nullptr;
    m_bOwnData = true;
    return p;
}

// Expects rows without 4-byte padding and spreads them to the padded stride. pData must lie
// outside this image's buffer, which is freed first.
bool EKImageData::SetDataCopyAlign4Width(const unsigned char* pData, int nWidth, int nHeight,
                                         enumPixelFormat eFormat)
{
    FreeData();
    m_nWidth = nWidth;
    m_nHeight = nHeight;
    m_ePixelFormat = eFormat;
    if (!pData || !CreateData())
        return false;
    if (EKDxtCodec::IsDxt(eFormat))
    {
        std::memcpy(m_pData, pData, GetSize());
        return true;
    }
    // At 5 pixels of 24 bits, 15 bytes are read per row and rows are written 16 apart; the spare
    // byte keeps the zero from CreateData.
    const size_t nPacked = (size_t(nWidth) * GetBpp() + 7) / 8;
    const int nStride = GetWidthBytes();
    for (int y = 0; y < nHeight; ++y)
        std::memcpy(m_pData + size_t(y) * nStride, pData + size_t(y) * nPacked, nPacked);
    return true;
}

// Unlike Release, this keeps size and format, so CreateData() can allocate the same shape again.
void EKImageData::ReleaseBuffer()
{
    FreeData();
}

void EKImageData::Release()
{
    FreeData();
    m_nWidth = 0;
    m_nHeight = 0;
    m_ePixelFormat = EKPF_UNKNOWN;
    m_bHasData = 0;
}

void EKImageData::SetValue(int nRow, int nCol, const unsigned char* pPixel, int nPixelSize)
{
    // Copies at most one pixel, however large nPixelSize is.
    const int nBytes = std::min(nPixelSize, GetPixelSize());
    if (!m_pData || !pPixel || nBytes <= 0 || nRow < 0 || nCol < 0 || nRow >= m_nHeight ||
        nCol >= m_nWidth)
        return;
    std::memcpy(m_pData + size_t(nRow) * GetWidthBytes() + size_t(nCol) * GetPixelSize(), pPixel,
                size_t(nBytes));
}

// x and y are fractions of the image's width and height, not pixel positions, and values outside 0
// to 1 are clamped to the border.
bool EKImageData::GetValue(double x, double y, unsigned char* pOut, int nCount) const
{
    const int nBytes = std::min(nCount, GetPixelSize());
    if (!m_pData || !pOut || nBytes <= 0)
        return false;
    auto index = [](double v, int n) {
        // Written as a negated test so that NaN also yields 0. With n = 4, 0.5 gives 2, while 1.0
        // would give 4 and is therefore held at 3.
        if (!(v > 0.0))
            return 0;
        return v >= 1.0 ? n - 1 : std::min(n - 1, int(v * n));
    };
    const int nCol = index(x, m_nWidth), nRow = index(y, m_nHeight);
    std::memcpy(pOut, m_pData + size_t(nRow) * GetWidthBytes() + size_t(nCol) * GetPixelSize(),
                size_t(nBytes));
    return true;
}

bool EKImageData::Flip()
{
    if (!m_pData)
        return false;
    // DXT rows cannot be swapped bytewise, since each block holds four pixel rows that must be
    // reversed inside it too.
    if (EKDxtCodec::IsDxt(m_ePixelFormat))
        return EKDxtCodec::FlipRows(m_pData, m_nWidth, m_nHeight, m_ePixelFormat);
    const size_t nStride = size_t(GetWidthBytes());
    // Stops at half the height; the middle row of an odd height stays where it is.
    for (int y = 0; y < m_nHeight / 2; ++y)
    {
        std::swap_ranges(m_pData + y * nStride, m_pData + (y + 1) * nStride,
                         m_pData + (m_nHeight - 1 - y) * nStride);
    }
    return true;
}

bool EKImageData::Conver32To24()
{
    enumPixelFormat eTarget;
    // The target keeps the source's channel order. Both packed formats end as BGR because their
    // rows are first brought to BGRA below.
    switch (m_ePixelFormat)
    {
    case EKPF_B8G8R8A8: case EKPF_B8G8R8X8:
        eTarget = EKPF_B8G8R8;
        break;
    case EKPF_R8G8B8A8: case EKPF_R8G8B8X8:
        eTarget = EKPF_R8G8B8;
        break;
    case EKPF_BYTE_BGRA: case EKPF_PACKED_BGRA: case EKPF_PACKED_RGBA:
        eTarget = EKPF_BYTE_BGR;
        break;
    case EKPF_BYTE_RGBA:
        eTarget = EKPF_BYTE_RGB;
        break;
    default:
        return false;
    }
    // With no pixels to convert, changing the format is all that is needed.
    if (!m_pData)
    {
        m_ePixelFormat = eTarget;
        return true;
    }
    EKImageData out(m_nWidth, m_nHeight, eTarget);
    if (!out.CreateData())
        return false;
    const bool bPacked = m_ePixelFormat == EKPF_PACKED_BGRA || m_ePixelFormat == EKPF_PACKED_RGBA;
    std::vector<uint8_t> row(bPacked ? size_t(m_nWidth) * 4 : 0);
    const int nSrcStride = GetWidthBytes(), nDstStride = out.GetWidthBytes();
    for (int y = 0; y < m_nHeight; ++y)
    {
        const uint8_t* s = m_pData + size_t(y) * nSrcStride;
        if (bPacked)
        {
            EKPixelConvert::RowToBGRA(s, m_ePixelFormat, m_nWidth, row.data());
            s = row.data();
        }
        EKPixelConvert::BGRAToBGRx(s, m_nWidth, 3, out.m_pData + size_t(y) * nDstStride);
    }
    // TakeOver copies this flag from out, so it has to be carried over first.
    out.m_bHasData = m_bHasData;
    TakeOver(out);
    return true;
}

// Drops the fourth channel only when no pixel uses it. False may mean an unsuitable format, a
// transparent pixel or a failed conversion.
bool EKImageData::CheckConver32To24()
{
    if (EKPixelConvert::ByteChannels(m_ePixelFormat) != 4 || CheckHasTransparent())
        return false;
    return Conver32To24();
}

bool EKImageData::CheckHasTransparent() const
{
    if (!m_pData || !EKPixelConvert::HasAlpha(m_ePixelFormat))
        return false;
    if (EKDxtCodec::IsDxt(m_ePixelFormat))
    {
        // Alpha is encoded within the blocks, so the whole image is decoded to 4 bytes per pixel
        // and each fourth byte is tested.
        std::vector<uint8_t> rgba(size_t(m_nWidth) * m_nHeight * 4);
        EKDxtCodec::DecodeRGBA(m_pData, m_nWidth, m_nHeight, m_ePixelFormat, rgba.data());
        for (size_t i = 3; i < rgba.size(); i += 4)
            if (rgba[i] != 255)
                return true;
        return false;
    }
    const int ai = EKPixelConvert::AlphaByteIndex(m_ePixelFormat);
    const int nPixel = GetPixelSize();
    const int nStride = GetWidthBytes();
    if (ai < 0 || nPixel <= 0)
        return false;
    for (int y = 0; y < m_nHeight; ++y)
    {
        const uint8_t* p = m_pData + size_t(y) * nStride + ai;
        for (int x = 0; x < m_nWidth; ++x, p += nPixel)
            if (*p != 255)
                return true;
    }
    return false;
}

// nOffset counts bytes from the buffer's start, not pixels. The pixel is brought to B, G, R order
// to match the key, and alpha plays no part.
bool EKImageData::IsNoValue(unsigned int nOffset, const unsigned char* pNoValueBGRA) const
{
    const int nChannels = EKPixelConvert::ByteChannels(m_ePixelFormat);
    if (!m_pData || !pNoValueBGRA || nChannels < 3 || size_t(nOffset) + 3 > GetSize())
        return false;
    uint8_t bgra[4];
    EKPixelConvert::RowToBGRA(m_pData + nOffset, m_ePixelFormat, 1, bgra);
    return bgra[0] == pNoValueBGRA[0] && bgra[1] == pNoValueBGRA[1] && bgra[2] == pNoValueBGRA[2];
}

// Makes pixels near the no-value colour transparent. Three-byte images first gain an opaque alpha
// channel, and the last step takes it away again if nothing matched.
void EKImageData::FilterNoValueAndCheckConvert32To24(const unsigned char* pNoValueBGRA, float fTolerance)
{
    if (!m_pData || !pNoValueBGRA)
        return;
    const enumPixelFormat eFormat = m_ePixelFormat;
    if (eFormat == EKPF_BYTE_BGR || eFormat == EKPF_BYTE_RGB || eFormat == EKPF_B8G8R8 ||
        eFormat == EKPF_R8G8B8)
    {
        const bool bBgr = eFormat == EKPF_BYTE_BGR || eFormat == EKPF_B8G8R8;
        EKImageData out(m_nWidth, m_nHeight, bBgr ? EKPF_BYTE_BGRA : EKPF_BYTE_RGBA);
        if (!out.CreateData())
            return;
        const int nSrcStride = GetWidthBytes(), nDstStride = out.GetWidthBytes();
        for (int y = 0; y < m_nHeight; ++y)
        {
            const uint8_t* s = m_pData + size_t(y) * nSrcStride;
            uint8_t* d = out.m_pData + size_t(y) * nDstStride;
            for (int x = 0; x < m_nWidth; ++x, s += 3, d += 4)
            {
                // Bytes are copied in place order, which is right because the target was chosen
                // with the same channel order.
                d[0] = s[0];
                d[1] = s[1];
                d[2] = s[2];
                d[3] = 255;
            }
        }
        out.m_bHasData = m_bHasData;
        TakeOver(out);
    }
    // Reads the member again rather than eFormat, since TakeOver may have changed the format.
    const int ai = EKPixelConvert::AlphaByteIndex(m_ePixelFormat);
    if (EKPixelConvert::ByteChannels(m_ePixelFormat) != 4 || ai < 0)
        return;
    const int nStride = GetWidthBytes();
    uint8_t bgra[4];
    for (int y = 0; y < m_nHeight; ++y)
    {
        uint8_t* p = m_pData + size_t(y) * nStride;
        for (int x = 0; x < m_nWidth; ++x, p += 4)
        {
            EKPixelConvert::RowToBGRA(p, m_ePixelFormat, 1, bgra);
            // Each channel must lie within the tolerance, limits included: a key of 255 with
            // tolerance 2 matches 253 to 255. Just the alpha is cleared; the colour stays.
            if (std::fabs(float(bgra[0]) - pNoValueBGRA[0]) <= fTolerance &&
                std::fabs(float(bgra[1]) - pNoValueBGRA[1]) <= fTolerance &&
                std::fabs(float(bgra[2]) - pNoValueBGRA[2]) <= fTolerance)
                p[ai] = 0;
        }
    }
    // This also strips the alpha of a four-channel image that was fully opaque from the start.
    CheckConver32To24();
}

EKImageData* EKImageData::GetScaleImageNear4(int nWidth, int nHeight) const
{
    return GetScaleImage(nWidth, nHeight, false, EKRasterFilter::NEAREST);
}

// Returns a new image that the caller must delete, or null on failure. Any filter type other than
// NEAREST takes the same path: area averaging when shrinking and bilinear when enlarging, chosen
// separately for each axis.
EKImageData* EKImageData::GetScaleImage(int nWidth, int nHeight, bool bWeightByAlpha,
                                        int nFilterType) const
{
    if (!m_pData || nWidth <= 0 || nHeight <= 0 || m_nWidth <= 0 || m_nHeight <= 0)
        return nullptr;
    if (EKDxtCodec::IsDxt(m_ePixelFormat))
    {
        // Blocks cannot be resampled directly, so the decoded image is scaled and the result is
        // uncompressed.
        std::unique_ptr<EKImageData> plain(GetUnCompressDXTData());
        return plain ? plain->GetScaleImage(nWidth, nHeight, bWeightByAlpha, nFilterType) : nullptr;
    }
    const int nPixel = GetPixelSize();
    const int nChannels = EKPixelConvert::ByteChannels(m_ePixelFormat);
    // Nearest copies whole pixels and works without byte channels; the weighted path does
    // arithmetic on each channel and needs them.
    if (nPixel <= 0 || (nFilterType != EKRasterFilter::NEAREST && nChannels == 0))
        return nullptr;

    auto pOut = std::make_unique<EKImageData>(nWidth, nHeight, m_ePixelFormat);
    if (!pOut->CreateData())
        return nullptr;
    pOut->m_bHasData = m_bHasData;
    const int nSrcStride = GetWidthBytes(), nDstStride = pOut->GetWidthBytes();

    if (nFilterType == EKRasterFilter::NEAREST)
    {
        std::vector<int> cols(nWidth);
        // Samples at output pixel centres: going from 4 to 2 columns picks 1 and 3. The columns
        // are worked out once, as they are the same for each row.
        for (int x = 0; x < nWidth; ++x)
            cols[x] = std::min(m_nWidth - 1, int((x + 0.5) * m_nWidth / nWidth));
        for (int y = 0; y < nHeight; ++y)
        {
            const int sy = std::min(m_nHeight - 1, int((y + 0.5) * m_nHeight / nHeight));
            const uint8_t* s = m_pData + size_t(sy) * nSrcStride;
            uint8_t* d = pOut->m_pData + size_t(y) * nDstStride;
            for (int x = 0; x < nWidth; ++x, d += nPixel)
                std::memcpy(d, s + size_t(cols[x]) * nPixel, size_t(nPixel));
        }
        return pOut.release();
    }

    // With -1 the test c == ai never holds and a stays 1, so all channels are averaged alike.
    const int ai = bWeightByAlpha ? EKPixelConvert::AlphaByteIndex(m_ePixelFormat) : -1;
    const AxisTaps tx = MakeTaps(m_nWidth, nWidth);
    const AxisTaps ty = MakeTaps(m_nHeight, nHeight);
    // Horizontal pass into floats (colours premultiplied by alpha when weighting), then vertical.
    std::vector<float> tmp(size_t(nWidth) * m_nHeight * nChannels);
    // Covers all source rows, because the vertical pass draws on them through ty.
    for (int y = 0; y < m_nHeight; ++y)
    {
        const uint8_t* s = m_pData + size_t(y) * nSrcStride;
        float* t = tmp.data() + size_t(y) * nWidth * nChannels;
        for (int x = 0; x < nWidth; ++x, t += nChannels)
        {
            for (int i = 0; i < tx.count[x]; ++i)
            {
                const float w = tx.weight[tx.offset[x] + i];
                const uint8_t* p = s + size_t(tx.first[x] + i) * nPixel;
                const float a = ai >= 0 ? p[ai] / 255.0f : 1.0f;
                for (int c = 0; c < nChannels; ++c)
                    t[c] += w * (c == ai ? p[c] : p[c] * a);
            }
        }
    }
    std::vector<float> acc(static_cast<size_t>(nChannels));
    for (int y = 0; y < nHeight; ++y)
    {
        uint8_t* d = pOut->m_pData + size_t(y) * nDstStride;
        for (int x = 0; x < nWidth; ++x, d += nPixel)
        {
            std::fill(acc.begin(), acc.end(), 0.0f);
            for (int i = 0; i < ty.count[y]; ++i)
            {
                const float w = ty.weight[ty.offset[y] + i];
                const float* t = tmp.data() + (size_t(ty.first[y] + i) * nWidth + x) * nChannels;
                for (int c = 0; c < nChannels; ++c)
                    acc[c] += w * t[c];
            }
            // Undoes the premultiplication. Averaging opaque blue with fully transparent red gives
            // blue 127.5 and alpha 127.5, so a = 0.5 and blue returns to 255, with no red bleeding
            // in. Where alpha is 0 the colour is set to 0, which avoids dividing by zero.
            const float a = ai >= 0 ? acc[ai] / 255.0f : 1.0f;
            for (int c = 0; c < nChannels; ++c)
            {
                if (c == ai)
                    d[c] = ToByte(acc[c]);
                else
                    d[c] = a > 0.0f ? ToByte(acc[c] / a) : 0;
            }
        }
    }
    return pOut.release();
}

// Weights by alpha where the format has an alpha byte. On failure the image is unchanged; on
// success a DXT image has become uncompressed.
bool EKImageData::Scale(int nWidth, int nHeight, int nFilterType)
{
    std::unique_ptr<EKImageData> scaled(GetScaleImage(nWidth, nHeight, true, nFilterType));
    if (!scaled)
        return false;
    TakeOver(*scaled);
    return true;
}

bool EKImageData::IsCompressedDXTData() const
{
    return EKDxtCodec::IsDxt(m_ePixelFormat);
}

EKImageData* EKImageData::GetUnCompressDXTData() const
{
    if (!m_pData || !IsCompressedDXTData() || m_nWidth <= 0 || m_nHeight <= 0)
        return nullptr;
    std::vector<uint8_t> rgba(size_t(m_nWidth) * m_nHeight * 4);
    if (!EKDxtCodec::DecodeRGBA(m_pData, m_nWidth, m_nHeight, m_ePixelFormat, rgba.data()))
        return nullptr;
    // DXT1 comes out as three-byte RGB, the other DXT formats as RGBA. The decoded order is R, G,
    // B, A, so copying the first nOut bytes of a pixel serves both.
    const bool bAlpha = m_ePixelFormat != EKPF_DXT1;
    auto pOut = std::make_unique<EKImageData>(m_nWidth, m_nHeight, bAlpha ? EKPF_BYTE_RGBA : EKPF_BYTE_RGB);
    if (!pOut->CreateData())
        return nullptr;
    pOut->m_bHasData = m_bHasData;
    const int nStride = pOut->GetWidthBytes();
    const int nOut = bAlpha ? 4 : 3;
    for (int y = 0; y < m_nHeight; ++y)
    {
        const uint8_t* s = rgba.data() + size_t(y) * m_nWidth * 4;
        uint8_t* d = pOut->m_pData + size_t(y) * nStride;
        for (int x = 0; x < m_nWidth; ++x, s += 4, d += nOut)
            std::memcpy(d, s, size_t(nOut));
    }
    return pOut.release();
}

// pOut must have room for the padded row length times the height: an image 5 wide and 2 high needs
// 32 bytes, not 30.
bool EKImageData::GenBGRData(unsigned char* pOut) const
{
    if (!pOut || !m_pData || m_nWidth <= 0 || m_nHeight <= 0)
        return false;
    const size_t nDstStride = size_t(RowBytes(m_nWidth, EKPF_BYTE_BGR));
    if (m_ePixelFormat == EKPF_BYTE_BGR || m_ePixelFormat == EKPF_B8G8R8)
    {
        // Source and output share the same padded stride here, so one copy moves all rows.
        std::memcpy(pOut, m_pData, size_t(nDstStride) * m_nHeight);
        return true;
    }
    if (IsCompressedDXTData())
    {
        std::unique_ptr<EKImageData> plain(GetUnCompressDXTData());
        // The decoded image is plain RGB or RGBA, so this recursion goes just one level deep.
        return plain && plain->GenBGRData(pOut);
    }
    if (!EKPixelConvert::IsRowConvertible(m_ePixelFormat))
        return false;
    std::vector<uint8_t> bgra(size_t(m_nWidth) * 4);
    const int nSrcStride = GetWidthBytes();
    for (int y = 0; y < m_nHeight; ++y)
    {
        EKPixelConvert::RowToBGRA(m_pData + size_t(y) * nSrcStride, m_ePixelFormat, m_nWidth, bgra.data());
        EKPixelConvert::BGRAToBGRx(bgra.data(), m_nWidth, 3, pOut + size_t(y) * nDstStride);
    }
    return true;
}

} // namespace EKC
