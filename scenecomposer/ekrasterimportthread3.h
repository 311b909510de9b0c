// EKRasterImportThread3: a one-shot image import worker that pushes source pixels into the
// tiles of the importer's tile cache.
#pragma once

#include "ekthread.h"

namespace EKC {

class EKPixelDataMultiBand;
class EKRasterImporter;
class EKRasterSource;

// Writes every pixel of its rectangle of the current strip at up to four points into the finest
// level's tiles it covers (taken from the importer's FetchTileFromCache); the first value a tile
// pixel gets stays. Configured, started once, joined; run ends with ThreadSendFinishMsg.
class EKRasterImportThread3 : public EKThread
{
public:
    EKRasterImportThread3() = default;
    // Joins: run uses the members.
    ~EKRasterImportThread3() override;

    // Not owned.
    void SetRasterSource(EKRasterSource* pSource) { m_pSource = pSource; }
    void SetRasterImporter(EKRasterImporter* pImporter) { m_pImporter = pImporter; }
    // The strip (not owned), read only.
    void SetPixelDataMultiBand(EKPixelDataMultiBand* pPixels) { m_pPixels = pPixels; }
    // Above 0: the source is in that projection, made current by the importer.
    void SetProjectID(int nID) { m_nProjectID = nID; }
    // Image mode (the default); terrain mode does nothing.
    void SetImportImage(bool bImage) { m_bImportImage = bImage; }
    // The source pixels this worker writes (rows from the south).
    void SetProcessPixelRange(int nLevel, int nBeginRow, int nEndRow, int nBeginCol, int nEndCol);
    // The strip's source rows and columns and the source's size in pixels.
    void SetSrcPixelRange(int nBeginRow, int nEndRow, int nBeginCol, int nEndCol, int nTotalHeight, int nTotalWidth);
    // The level's tile count, for progress.
    void SetLevelTotalTiles(int nTiles) { m_nLevelTotalTiles = nTiles; }

    void run() override;
    void Process();
    // False when cancelled.
    bool ImportImage();

    // Tile row and column (with their fractions) of a point on the longitude/latitude grid and on
    // the Web Mercator grid, for tiles of the given size.
    static bool CalcLLRowCol(double& dRow, double& dCol, double x, double y, double dTileSize);
    static bool CaclWMRowCol(double& dRow, double& dCol, double x, double y, double dTileSize);
    // True when each of the n bands (byte order[i] of the pixel, i without an order) lies within
    // the tolerance of byte i of the no-value colour.
    static bool IsPixelBelongThreshold(const unsigned char* pPixel, const unsigned char* pNoValueBGRA,
                                       float fTolerance, int nBands, const int* pOrder);

private:
    EKRasterSource* m_pSource = nullptr;
    EKRasterImporter* m_pImporter = nullptr;
    EKPixelDataMultiBand* m_pPixels = nullptr;
    int m_nProjectID = 0;
    bool m_bImportImage = true;
    int m_nLevel = 0;
    int m_nBeginRow = 0;
    int m_nEndRow = 0;
    int m_nBeginCol = 0;
    int m_nEndCol = 0;
    int m_nStripBeginRow = 0;
    int m_nStripEndRow = 0;
    int m_nStripBeginCol = 0;
    int m_nStripEndCol = 0;
    int m_nTotalHeight = 0;
    int m_nTotalWidth = 0;
    int m_nLevelTotalTiles = 0;
};

} // namespace EKC
