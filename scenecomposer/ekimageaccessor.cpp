#include "ekimageaccessor.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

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
    bool bHasData = false;
    // The record of the previous sample: only valid inside this call, as the cache may drop it
    // once a later record is added.
    EKTileSImage* pRecord = nullptr;
    for (int i = 0; i < nCount; ++i)
    {
        const double lat = dSouth + i * dStep;
        unsigned char fill[4];
        if (layout.RowFill(lat, fill))
        {
            for (int j = 0; j < nCount; ++j)
                pImage->SetValue(i, j, fill, nPixel);
            continue;
        }
        for (int j = 0; j < nCount; ++j)
        {
            const double lon = dWest + j * dStep;
            if (!layout.Accept(lon, lat))
                continue;
            double col = 0.0, row = 0.0;
            layout.Locate(lon, lat, nLevel, col, row);
            int nCol = 0, nRow = 0;
            layout.TileOf(col, row, nLevel, nCol, nRow);
            if (!pRecord || !pRecord->IsRequestTile(nLevel, nRow, nCol))
                pRecord = FindTile(layout, nLevel, nRow, nCol, bParents);
            if (!pRecord->GetImageData())
                continue; // the cleared value is the value of a missing tile
            unsigned char pixel[4] = {0, 0, 0, 255};
            if (pRecord->GetLevel() == nLevel)
            {
                pRecord->GetValue(float(col - nCol), float(row - nRow), pixel, nPixel);
                bHasData = true;
            }
            else
            {
                double parentCol = 0.0, parentRow = 0.0;
                layout.Locate(lon, lat, pRecord->GetLevel(), parentCol, parentRow);
                pRecord->GetValue(float(layout.ParentFraction(parentCol)), float(layout.ParentFraction(parentRow)),
                                  pixel, nPixel);
            }
            pImage->SetValue(i, j, pixel, nPixel);
        }
    }
    pImage->m_bHasData = bHasData ? 1 : 0;
    return true;
}

} // namespace EKC
