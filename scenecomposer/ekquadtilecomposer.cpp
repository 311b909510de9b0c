/*
 * Joins four child tiles into one image of twice the tile side, which the pyramid worker then
 * reduces to the parent tile. Init makes the buffers once per pass; Compose drops unfit children,
 * picks and clears a buffer, then places each remaining child through CopyQuadrant. The buffers
 * are reused, so a returned image holds its content only until the next Compose.
 */
#include "ekquadtilecomposer.h"

#include <cstring>

#include "ekimgutility.h"

namespace EKC {

void CopyQuadrant(EKImageData& composite, const EKImageData& child, int nQuadRow, int nQuadCol, int nTile)
{
    const int nDstBytes = composite.GetPixelSize();
    const int nSrcBytes = child.GetPixelSize();
    const int nDstStride = composite.GetWidthBytes();
    const int nSrcStride = child.GetWidthBytes();
    for (int j = 0; j < nTile; ++j)
    {
        unsigned char* pDst = composite.GetData() + size_t(nQuadRow * nTile + j) * nDstStride +
                              size_t(nQuadCol * nTile) * nDstBytes;
        const unsigned char* pSrc = child.GetData() + size_t(j) * nSrcStride;
        if (nSrcBytes == nDstBytes)
        {
            std::memcpy(pDst, pSrc, size_t(nTile) * nDstBytes);
            continue;
        }
        // The fixed steps of 4 and 3 need a 4-byte composite and a 3-byte child. Compose keeps to
        // this by choosing B when a 4-byte child meets a 3-byte tile format.
        for (int i = 0; i < nTile; ++i, pDst += 4, pSrc += 3)
        {
            pDst[0] = pSrc[0];
            pDst[1] = pSrc[1];
            pDst[2] = pSrc[2];
            pDst[3] = 255;
        }
    }
}

bool EKQuadTileComposer::Init(int nTileSize, enumPixelFormat ePixelFormat)
{
    m_nTileSize = nTileSize;
    m_nPixelBytes = EKImgUtility::GetPixelBytes(ePixelFormat);
    if (nTileSize <= 0 || (m_nPixelBytes != 3 && m_nPixelBytes != 4))
        return false;
    return m_compositeA.CreateData(2 * nTileSize, 2 * nTileSize, ePixelFormat) &&
           (m_nPixelBytes == 4 || m_compositeB.CreateData(2 * nTileSize, 2 * nTileSize, m_eCompositeBFormat));
}

EKImageData* EKQuadTileComposer::Compose(std::unique_ptr<EKImageData> (&children)[4])
{
    const int T = m_nTileSize;
    bool bAny = false;
    bool bMissing = false;
    bool bHas4 = false;
    for (auto& child : children)
    {
        if (child && (!child->HasPixels() || child->GetWidth() != T || child->GetHeight() != T ||
                      (child->GetPixelSize() != 3 && child->GetPixelSize() != 4)))
            child.reset();
        bAny = bAny || child;
        bMissing = bMissing || !child;
        bHas4 = bHas4 || (child && child->GetPixelSize() == 4);
    }
    if (!bAny)
        return nullptr;

    const bool bUseB = m_nPixelBytes < 4 && (bMissing || bHas4);
    if (bUseB)
    {
        for (const auto& child : children)
            if (child && child->GetPixelSize() == 4)
                m_eCompositeBFormat = child->GetPixelFormat();
        m_compositeB.SetPixelFormat(m_eCompositeBFormat);
    }
    EKImageData& composite = bUseB ? m_compositeB : m_compositeA;
    // Clears what the previous parent left behind; in a 4-byte composite it also gives a missing
    // quarter alpha 0.
    composite.ZeroAll();
    for (int q = 0; q < 4; ++q)
        if (children[q])
            CopyQuadrant(composite, *children[q], q / 2, q % 2, T);
    for (auto& child : children)
        child.reset();
    return &composite;
}

} // namespace EKC
