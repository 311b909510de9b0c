/*
 * Collects image pixels from concurrent writers, patches the holes they leave and encodes the
 * result. SetPixel keeps a pixel count and a transparency mark beside the image, and the encoder
 * decides from those two whether the tile is complete and opaque. CreateData has to come first,
 * since a write without an image is dropped. SetPixel alone takes the lock, so filling and
 * encoding need the writers to have finished.
 */
#include "ekrirastertile.h"

#include <cstring>
#include <mutex>

#include "ekimagedata.h"
#include "ekimgutility.h"
#include "ekterraindata.h"

namespace EKC {

namespace {

// Copying the bytes out asks no alignment of the buffer and avoids the aliasing rules a pointer
// cast would break.
uint32_t PixelAt(const unsigned char* pData, int64_t nIndex)
{
    uint32_t v;
    std::memcpy(&v, pData + nIndex * 4, 4);
    return v;
}

} // namespace

EKRIRasterTile::EKRIRasterTile(int nLevel, int nRow, int nCol) : m_nRow(nRow), m_nCol(nCol), m_nLevel(nLevel)
{
}

unsigned char EKRIRasterTile::IsSameTile(int nLevel, int nRow, int nCol) const
{
    return m_nLevel == nLevel && m_nRow == nRow && m_nCol == nCol;
}

EKRIImageTile::EKRIImageTile() = default;

EKRIImageTile::EKRIImageTile(int nLevel, int nRow, int nCol) : EKRIRasterTile(nLevel, nRow, nCol)
{
}

// Defined here because deleting the image through unique_ptr needs the complete EKImageData, which
// the header only declares.
EKRIImageTile::~EKRIImageTile() = default;

int EKRIImageTile::Width() const
{
    return m_pImage ? m_pImage->GetWidth() : 0;
}

int EKRIImageTile::Height() const
{
    return m_pImage ? m_pImage->GetHeight() : 0;
}

void EKRIImageTile::CreateData(int nTileSize)
{
    m_pImage.reset(new EKImageData());
    m_pImage->CreateData(nTileSize, nTileSize, EKPF_BYTE_BGRA);
}

void EKRIImageTile::SetPixel(int nRow, int nCol, const unsigned char* pBGRA)
{
    std::lock_guard<EKMutex> lock(m_mutex);
    if (!m_pImage || !m_pImage->HasPixels() || nRow < 0 || nCol < 0 || nRow >= Height() || nCol >= Width())
        return;
    // Row 2, column 3 of a 256 wide tile is pixel 515, byte 2060; the row is widened first so the
    // product is formed in 64 bits.
    unsigned char* pPixel = m_pImage->GetData() + (int64_t(nRow) * Width() + nCol) * 4;
    if (pPixel[3] != 0)
        return;
    ++m_nPixelCount;
    if (pBGRA[3] < 255)
        m_bTransparent = true;
    std::memcpy(pPixel, pBGRA, 4);
}

unsigned char EKRIImageTile::HasPixel(int nRow, int nCol) const
{
    if (!m_pImage || !m_pImage->HasPixels() || nRow < 0 || nCol < 0 || nRow >= Height() || nCol >= Width())
        return false;
    return PixelAt(m_pImage->GetData(), int64_t(nRow) * Width() + nCol) != 0;
}

unsigned char EKRIImageTile::HasTransparent() const
{
    return m_bTransparent || int64_t(m_nPixelCount) < int64_t(Width()) * Height();
}

unsigned char* EKRIImageTile::GetData(int& nSize)
{
    nSize = Width() * Height() * 4;
    return m_pImage ? m_pImage->GetData() : nullptr;
}

// Works in place, column first, so the corner can be filled in two steps: (1,0) takes (1,1), then
// (0,0) takes (1,0). The pixel count is not raised, so the tile still counts as incomplete
// afterwards.
void EKRIImageTile::FillEdgeHole()
{
    const int w = Width();
    const int h = Height();
    if (!m_pImage || !m_pImage->HasPixels() || m_nPixelCount <= 0 || int64_t(m_nPixelCount) >= int64_t(w) * h ||
        w < 2 || h < 2)
        return;
    unsigned char* pData = m_pImage->GetData();
    for (int i = 0; i < h; ++i)
    {
        const int64_t hole = int64_t(i) * w;
        if (PixelAt(pData, hole) == 0 && PixelAt(pData, hole + 1) != 0)
            std::memcpy(pData + hole * 4, pData + (hole + 1) * 4, 4);
    }
    for (int j = 0; j < w; ++j)
    {
        if (PixelAt(pData, j) == 0 && PixelAt(pData, int64_t(w) + j) != 0)
            std::memcpy(pData + int64_t(j) * 4, pData + (int64_t(w) + j) * 4, 4);
    }
}

void EKRIImageTile::FillHoleAndCheckTransparent()
{
    const int w = Width();
    const int h = Height();
    if (!m_pImage || !m_pImage->HasPixels() || m_nPixelCount <= 0)
        return;
    const int64_t total = int64_t(w) * h;
    if (m_nPixelCount >= total)
    {
        if (m_pImage->CheckHasTransparent())
            m_bTransparent = true;
        return;
    }

    // Sources are read from the old image and results go to a copy, so a colour spreads by one
    // pixel at most. With pixel 5 of a row filled, 6 and 7 empty and the row to the south empty, 6
    // takes the colour of 5 and 7 stays a hole.
    std::unique_ptr<EKImageData> pCopy(new EKImageData(*m_pImage));
    const unsigned char* pSrc = m_pImage->GetData();
    unsigned char* pDst = pCopy->GetData();
    auto filled = [&](int i, int j) -> int64_t {
        if (i < 0 || j < 0 || i >= h || j >= w)
            return -1;
        const int64_t index = int64_t(i) * w + j;
        return PixelAt(pSrc, index) != 0 ? index : -1;
    };
    for (int i = 0; i < h; ++i)
    {
        for (int j = 0; j < w; ++j)
        {
            const int64_t index = int64_t(i) * w + j;
            if (PixelAt(pDst, index) != 0)
                continue;
            int64_t from = -1;
            // Row 0 and column 0 lack a neighbour to the south or west, so they look inward; the
            // corner falls under the row case.
            if (i == 0)
                from = filled(1, j);
            else if (j == 0)
                from = filled(i, 1);
            else
            {
                from = filled(i - 1, j - 1);
                if (from < 0)
                    from = filled(i, j - 1);
                if (from < 0)
                    from = filled(i - 1, j);
            }
            if (from >= 0)
            {
                std::memcpy(pDst + index * 4, pSrc + from * 4, 4);
                ++m_nPixelCount;
            }
        }
    }
    // Holes still left have alpha 0, so they mark the tile too. The mark is only raised here,
    // never cleared.
    for (int64_t index = 0; index < total; ++index)
    {
        if (pDst[index * 4 + 3] < 255)
        {
            m_bTransparent = true;
            break;
        }
    }
    // The old image is deleted here, so a pointer taken from GetImage earlier must not be used any
    // more.
    m_pImage = std::move(pCopy);
}

void EKRIImageTile::CheckAndGenJpegOrPng(unsigned char*& pOut, unsigned int& nLength, const EKString& strExt)
{
    pOut = nullptr;
    nLength = 0;
    if (m_nPixelCount <= 0 || !m_pImage || !m_pImage->HasPixels())
        return;
    if (!m_bTransparent && int64_t(m_nPixelCount) >= int64_t(Width()) * Height())
        m_pImage->CheckConver32To24();
    // The pixel size is read after the possible conversion, so the encoder is told 32 bits for
    // four-byte pixels and 24 for three.
    EKImgUtility::SaveImageToMemory(m_pImage->GetData(), Width(), Height(), 8 * m_pImage->GetPixelSize(), pOut,
                                    nLength, strExt, 0);
}

EKRITerrainTile::EKRITerrainTile() = default;

EKRITerrainTile::EKRITerrainTile(int nLevel, int nRow, int nCol) : EKRIRasterTile(nLevel, nRow, nCol)
{
}

EKRITerrainTile::~EKRITerrainTile() = default;

void EKRITerrainTile::SetTerrainData(EKTerrainData* pTerrain)
{
    m_pTerrain.reset(pTerrain);
}

} // namespace EKC
