// EKRasterImportThread2: a one-shot image import worker that samples a block of tiles from a
// buffer of source pixels into a level range tile file of its own.
#pragma once

#include <atomic>
#include <memory>

#include "ekrasterimporttypes.h"
#include "ekrect.h"
#include "ekstring.h"
#include "ekthread.h"

namespace EKC {

class EKImageData;
class EKPixelDataMultiBand;
class EKRasterImporter;
class EKRasterSource;

// Samples every tile of its sub-block of the finest level from the block buffer (corner-aligned
// samples, nearest source pixel) and appends the encoded tiles; tiles without a copied pixel are
// left out. Configured, started once, joined; run ends with ThreadSendFinishMsg.
class EKRasterImportThread2 : public EKThread
{
public:
    EKRasterImportThread2() = default;
    // Joins: run uses the members.
    ~EKRasterImportThread2() override;

    // Not owned; derives the source's pixels per unit.
    void SetRasterSource(EKRasterSource* pSource);
    void SetRasterImporter(EKRasterImporter* pImporter) { m_pImporter = pImporter; }
    // The block's pixels (not owned), read only.
    void SetPixelDataMultiBand(EKPixelDataMultiBand* pPixels) { m_pPixels = pPixels; }
    // Above 0: the source is in that projection, made current by the importer.
    void SetProjectID(int nID) { m_nProjectID = nID; }
    // Image mode (the default); terrain mode produces nothing.
    void SetImportImage(bool bImage) { m_bImportImage = bImage; }
    void SetSavePath(const EKString& strPath) { m_strSavePath = strPath; }
    // The worker's tiles.
    void SetProcessRange(int nLevel, int nBeginRow, int nEndRow, int nBeginCol, int nEndCol);
    // The source rows and columns the block buffer holds (rows from the south).
    void SetSrcPixelRange(int nBeginRow, int nEndRow, int nBeginCol, int nEndCol);

    // Level, tile range and path of the worker's file.
    void GetLevelRangeTileFile(EKSLevelRangeTileFile& file) const;
    // Set for good once the file could not be opened.
    bool HasFailed() const { return m_bFailed.load(); }

    void run() override;
    void Process();
    // False when the file cannot be opened or the run was cancelled.
    bool ImportImage();
    // Samples the tile over bounds (grid coordinates) into the template, or into a new 4-byte
    // image (owned by the caller) when the tile reaches past the source and the template has 3
    // bytes a pixel. False, with no image, when the tile's pixels miss the block.
    bool FetchImageData(EKImageData*& pOut, EKImageData* pTemplate, const EKRect2d& bounds, const int* pOrder,
                        bool bReverse);

private:
    EKRasterSource* m_pSource = nullptr;
    EKRasterImporter* m_pImporter = nullptr;
    EKPixelDataMultiBand* m_pPixels = nullptr;
    double m_dPixelsPerX = 0.0;
    double m_dPixelsPerY = 0.0;
    int m_nProjectID = 0;
    bool m_bImportImage = true;
    EKString m_strSavePath;
    int m_nLevel = 0;
    int m_nBeginRow = 0;
    int m_nEndRow = 0;
    int m_nBeginCol = 0;
    int m_nEndCol = 0;
    int m_nSrcBeginRow = 0;
    int m_nSrcEndRow = 0;
    int m_nSrcBeginCol = 0;
    int m_nSrcEndCol = 0;
    std::atomic<bool> m_bFailed{false};
};

} // namespace EKC
