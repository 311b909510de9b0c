// EKRIRasterTile, EKRIImageTile, EKRITerrainTile: the tiles the raster import fills from the
// source's scan lines before they are encoded.
#pragma once

#include <memory>

#include "ekmutex.h"
#include "ekrect.h"
#include "ekstring.h"

namespace EKC {

class EKImageData;
class EKTerrainData;

// One tile of the output grid: its address, bounds and the last source scan line it needs.
class EKRIRasterTile
{
public:
    EKRIRasterTile() = default;
    EKRIRasterTile(int nLevel, int nRow, int nCol);
    virtual ~EKRIRasterTile() = default;

    EKRIRasterTile(const EKRIRasterTile&) = delete;
    EKRIRasterTile& operator=(const EKRIRasterTile&) = delete;

    // Import tiles stay in memory; the slots exist for derived records.
    virtual void Save() {}
    virtual void Load() {}

    unsigned char IsSameTile(int nLevel, int nRow, int nCol) const;
    int GetLevel() const { return m_nLevel; }
    int GetRow() const { return m_nRow; }
    int GetCol() const { return m_nCol; }
    const EKRect2d& GetTileBounds() const { return m_tileBounds; }
    void SetTileBounds(const EKRect2d& bounds) { m_tileBounds = bounds; }
    // Once the source has been read past this line the tile can be written.
    int GetEndScanLine() const { return m_nEndScanLine; }
    void SetEndScanLine(int nLine) { m_nEndScanLine = nLine; }
    int GetClipFlag() const { return m_nClipFlag; }
    void SetClipFlag(int nFlag) { m_nClipFlag = nFlag; }

protected:
    int m_nRow = 0;
    int m_nCol = 0;
    int m_nLevel = 0;
    int m_nEndScanLine = 0;
    EKRect2d m_tileBounds;
    int m_nClipFlag = 1;
    // Guards the pixels of an image tile: several workers write into one tile.
    EKMutex m_mutex;
};

// An image tile of 32-bit pixels (B, G, R, A; row 0 at the south). A pixel whose 32-bit value
// is 0 is a hole; one whose alpha is 0 is still writable.
class EKRIImageTile : public EKRIRasterTile
{
public:
    EKRIImageTile();
    EKRIImageTile(int nLevel, int nRow, int nCol);
    ~EKRIImageTile() override;

    // An n × n image of format 21, all zero.
    void CreateData(int nTileSize);
    EKImageData* GetImage() const { return m_pImage.get(); }

    // The first writer of a pixel wins; a colour with alpha below 255 marks the tile
    // transparent. Thread-safe.
    void SetPixel(int nRow, int nCol, const unsigned char* pBGRA);
    unsigned char HasPixel(int nRow, int nCol) const;
    // Marked transparent, or not every pixel written.
    unsigned char HasTransparent() const;
    void SetTransparentFlag(unsigned char bTransparent) { m_bTransparent = bTransparent != 0; }
    int GetPixelCount() const { return m_nPixelCount; }
    void SetPixelCount(int nCount) { m_nPixelCount = nCount; }
    // The pixel bytes (null without an image); size = width × height × 4.
    unsigned char* GetData(int& nSize);

    // Holes of the first column and the first row take their inner neighbour's colour.
    void FillEdgeHole();
    // One pass that fills each hole from an already filled neighbour to the south or west,
    // then marks the tile transparent when some pixel is not opaque.
    void FillHoleAndCheckTransparent();
    // Encodes the tile (24-bit when complete and opaque, else 32-bit) into a new[] buffer the
    // caller frees; null and 0 when no pixel was written or encoding failed.
    void CheckAndGenJpegOrPng(unsigned char*& pOut, unsigned int& nLength, const EKString& strExt);

private:
    int Width() const;
    int Height() const;

    std::unique_ptr<EKImageData> m_pImage;
    int m_nPixelCount = 0;
    bool m_bTransparent = false;
};

// A terrain tile; owns its samples.
class EKRITerrainTile : public EKRIRasterTile
{
public:
    EKRITerrainTile();
    EKRITerrainTile(int nLevel, int nRow, int nCol);
    ~EKRITerrainTile() override;

    EKTerrainData* GetTerrainData() const { return m_pTerrain.get(); }
    // Takes ownership, deleting the samples held before.
    void SetTerrainData(EKTerrainData* pTerrain);

private:
    std::unique_ptr<EKTerrainData> m_pTerrain;
};

} // namespace EKC
