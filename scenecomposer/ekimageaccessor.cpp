#include "ekimageaccessor.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "ekimagedata.h"
#include "ektilelayout.h"
#include "ektilesdata.h"

namespace EKC {

EKImageAccessor::EKImageAccessor()
{
    m_tileCache.SetMaxCacheSize(10);
}

bool EKImageAccessor::LoadRawData(int, int, int, unsigned char*& pBytes, uint32_t& nSize)
{
    pBytes = nullptr;
    nSize = 0;
    return false;
}

int EKImageAccessor::ComputeSkyfoldEndLevel(int)
{
    return 0;
}

int EKImageAccessor::ComputeSkyfoldStartLevel(int)
{
    return 0;
}

bool EKFileCaheImageAccessor::GetImageData(EKImageData*, int, double, double, double, double, int, bool)
{
    return false;
}

bool EKFileCaheImageAccessor::GetImageData(EKImageData*, int, int, int, int, bool)
{
    return false;
}

bool EKFileCaheImageAccessor::LoadRawData(int, int, int, unsigned char*& pBytes, uint32_t& nSize)
{
    pBytes = nullptr;
    nSize = 0;
    return false;
}

int EKFileCaheImageAccessor::ComputeSkyfoldEndLevel(int)
{
    return 0;
}

int EKFileCaheImageAccessor::ComputeSkyfoldStartLevel(int)
{
    return 0;
}

EKString EKFileCaheImageAccessor::CacheTilePath(const EKString& strFolder, int nLevel, int nRow, int nCol,
                                               const EKString& strExt)
{
    char name[96];
    std::snprintf(name, sizeof(name), "/%d/%.4d/%.4d_%.4d.", nLevel, nRow, nRow, nCol);
    return strFolder + EKString(name) + strExt;
}

EKTileSImage* EKFileCaheImageAccessor::FindTile(EKTileLayout& layout, int nLevel, int nRow, int nCol, bool bParents)
{
    if (auto* pCached = static_cast<EKTileSImage*>(m_tileCache.AccessTileData(nLevel, nRow, nCol)))
        return pCached;
    std::unique_ptr<EKImageData> pFound;
    int nFoundLevel = nLevel, nFoundRow = nRow, nFoundCol = nCol;
    for (int l = nLevel, r = nRow, c = nCol; l >= layout.LowestLevel();)
    {
        // A parent may already be cached under its own request; its record says where its
        // image came from. Records own their images, so the hit is copied.
        auto* pParent = l != nLevel ? static_cast<EKTileSImage*>(m_tileCache.AccessTileData(l, r, c)) : nullptr;
        if (pParent && pParent->GetImageData())
        {
            pFound = std::make_unique<EKImageData>(*pParent->GetImageData());
            nFoundLevel = pParent->GetLevel();
            nFoundRow = pParent->GetRow();
            nFoundCol = pParent->GetCol();
            break;
        }
        if (!pParent)
        {
            pFound.reset(layout.ReadTile(l, r, c));
            if (pFound)
            {
                nFoundLevel = l;
                nFoundRow = r;
                nFoundCol = c;
                break;
            }
        }
        if (!bParents)
            break;
        --l;
        layout.Parent(r, c);
    }
    auto* pTile = new EKTileSImage(nLevel, nRow, nCol);
    pTile->SetLevel(nFoundLevel);
    pTile->SetRow(nFoundRow);
    pTile->SetCol(nFoundCol);
    pTile->SetImageData(pFound.release());
    m_tileCache.AddToCache(new EKTileSDataCacheEntry(pTile));
    return pTile;
}

namespace {

// The nearest pixel index of a relative position, as EKImageData::GetValue finds it.
inline int PixelIndex(float v, int n)
{
    if (!(v > 0.0f))
        return 0;
    return v >= 1.0f ? n - 1 : std::min(n - 1, int(v * n));
}

// The pixels of the tile a record holds, looked up once per record rather than per sample.
struct TileView
{
    explicit TileView(const EKImageData* pTile)
        : pData(pTile ? pTile->GetData() : nullptr), nStride(pTile ? size_t(pTile->GetWidthBytes()) : 0),
          nWidth(pTile ? pTile->GetWidth() : 0), nHeight(pTile ? pTile->GetHeight() : 0),
          nPixel(pTile ? pTile->GetPixelSize() : 0)
    {
    }
    // Copies the pixel nearest to (x, y) into pOut (nCount bytes at most); a tile with fewer
    // bytes a pixel leaves the rest of pOut as it was.
    void Pixel(float x, float y, unsigned char* pOut, int nCount) const
    {
        const unsigned char* p =
            pData + size_t(PixelIndex(y, nHeight)) * nStride + size_t(PixelIndex(x, nWidth)) * size_t(nPixel);
        for (int k = 0, n = std::min(nCount, nPixel); k < n; ++k)
            pOut[k] = p[k];
    }

    const unsigned char* pData;
    size_t nStride;
    int nWidth;
    int nHeight;
    int nPixel;
};

} // namespace

bool EKFileCaheImageAccessor::SampleRect(EKTileLayout& layout, EKImageData* pImage, int nLevel, double dNorth,
                                         double dSouth, double dWest, double dEast, int nCount, bool bFallback)
{
    if (dNorth > 90.0 || dSouth < -90.0)
        return false;
    if (!pImage || !pImage->HasPixels() || nCount < 2 || pImage->GetWidth() < nCount ||
        pImage->GetHeight() < nCount)
        return false;
    const int nPixel = std::min(4, pImage->GetPixelSize());
    if (nPixel <= 0)
        return false;
    std::memset(pImage->GetData(), layout.ClearByte(), pImage->GetSize());
    const double dStep = (dEast - dWest) / (nCount - 1);
    const bool bParents = bFallback && nPixel != 4;

    // Columns depend on the longitude alone and rows on the latitude alone: find each
    // sample column's tile and position once.
    std::vector<double> cols(static_cast<size_t>(nCount));
    std::vector<int> tileCols(static_cast<size_t>(nCount));
    for (int j = 0; j < nCount; ++j)
    {
        double row = 0.0;
        int nRowUnused = 0;
        layout.Locate(dWest + j * dStep, dSouth, nLevel, cols[j], row);
        layout.TileOf(cols[j], row, nLevel, tileCols[j], nRowUnused);
    }

    bool bHasData = false;
    // The record of the previous sample: only valid inside this call, as the cache may drop it
    // once a later record is added.
    EKTileSImage* pRecord = nullptr;
    TileView view(nullptr);
    // Rows are written in place, as EKImageData::SetValue would, without its per-call checks.
    unsigned char* const pOut = pImage->GetData();
    const size_t nOutStride = size_t(pImage->GetWidthBytes());
    const size_t nOutPixel = size_t(pImage->GetPixelSize());
    for (int i = 0; i < nCount; ++i)
    {
        const double lat = dSouth + i * dStep;
        unsigned char* pOutRow = pOut + size_t(i) * nOutStride;
        unsigned char fill[4];
        if (layout.RowFill(lat, fill))
        {
            for (int j = 0; j < nCount; ++j)
                std::memcpy(pOutRow + size_t(j) * nOutPixel, fill, size_t(nPixel));
            continue;
        }
        double colUnused = 0.0, row = 0.0;
        int nColUnused = 0, nRow = 0;
        layout.Locate(dWest, lat, nLevel, colUnused, row);
        layout.TileOf(colUnused, row, nLevel, nColUnused, nRow);
        const float fRow = float(row - nRow);
        for (int j = 0; j < nCount; ++j)
        {
            const double lon = dWest + j * dStep;
            if (!layout.Accept(lon, lat))
                continue;
            const int nCol = tileCols[j];
            if (!pRecord || !pRecord->IsRequestTile(nLevel, nRow, nCol))
            {
                pRecord = FindTile(layout, nLevel, nRow, nCol, bParents);
                view = TileView(pRecord->GetImageData());
            }
            if (!view.pData)
                continue; // the cleared value is the value of a missing tile
            unsigned char pixel[4] = {0, 0, 0, 255};
            if (pRecord->GetLevel() == nLevel)
            {
                view.Pixel(float(cols[j] - nCol), fRow, pixel, nPixel);
                bHasData = true;
            }
            else
            {
                double parentCol = 0.0, parentRow = 0.0;
                layout.Locate(lon, lat, pRecord->GetLevel(), parentCol, parentRow);
                view.Pixel(float(layout.ParentFraction(parentCol)), float(layout.ParentFraction(parentRow)), pixel,
                           nPixel);
            }
            std::memcpy(pOutRow + size_t(j) * nOutPixel, pixel, size_t(nPixel));
        }
    }
    pImage->m_bHasData = bHasData ? 1 : 0;
    return true;
}

} // namespace EKC
