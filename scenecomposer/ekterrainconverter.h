// EKTerrainConverter: samples the registered terrain sources into a terrain cache of ".gttz" bags.
#pragma once

#include <cstdint>
#include <vector>

#include "ekbuilderdataprocessor.h"
#include "ekrect.h"
#include "ekstring.h"
#include "ekterrainaccessormanager.h"

namespace EKC {

class EKTerrainAccessor;

// Writes S/L/Y/X.gttz (bag Y, X of level L: BagSubRows × BagSubCols tiles of 33 × 33 samples,
// cut to the conversion range) and S/<name>.gtt. At level L a tile spans 360 / 2^L degrees, rows
// and columns counted from −180 (EKMath::GetColFromLongitudeD). Bags are disposable cache
// entries: each is written under a temporary name and renamed, without a sync, so an
// interrupted run never leaves a short bag under a bag's name.
class EKTerrainConverter : public EKBuilderDataProcessor
{
public:
    static const int TILE_SAMPLES = 33;
    static const int TILE_BYTES = TILE_SAMPLES * TILE_SAMPLES * 2;

    EKTerrainConverter();
    // The first integer is not used.
    EKTerrainConverter(const EKString& strNasaPath, const EKString& strSavePath, int nUnused, int nNasaBeginLevel,
                       int nNasaEndLevel, EKRect2d range);
    ~EKTerrainConverter() override = default;

    EKTerrainConverter(const EKTerrainConverter&) = delete;
    EKTerrainConverter& operator=(const EKTerrainConverter&) = delete;

    virtual void SetRectFilledIn(const EKRect2d& rect);
    virtual void SetSmoothRangeFilledIn(double dRange);
    virtual EKRect2d GetRectFilledIn() { return m_rectFilledIn; }
    virtual double GetSmoothRangeFilledIn() { return m_dSmoothRange; }

    // Stored for callers; the conversion does not read them.
    const EKString& GetNasaPath() const { return m_strNasaPath; }
    void SetNasaPath(const EKString& strPath) { m_strNasaPath = strPath; }
    int GetNasaEndLevel() const { return m_nNasaEndLevel; }
    void SetNasaEndLevel(int nLevel) { m_nNasaEndLevel = nLevel; }
    int GetNasaBeginLevel() const { return m_nNasaBeginLevel; }
    void SetNasaBeginLevel(int nLevel) { m_nNasaBeginLevel = nLevel; }

    const EKString& GetSavePath() const { return m_strSavePath; }
    void SetSavePath(const EKString& strPath) { m_strSavePath = strPath; }
    const EKString& GetDestDataName() const { return m_strDestDataName; }
    void SetDestDataName(const EKString& strName) { m_strDestDataName = strName; }
    int GetBagSubRows() const { return m_nBagSubRows; }
    void SetBagSubRows(int nRows) { m_nBagSubRows = nRows; }
    int GetBagSubCols() const { return m_nBagSubCols; }
    void SetBagSubCols(int nCols) { m_nBagSubCols = nCols; }
    float GetScale() const { return m_fScale; }
    void SetScale(float fScale) { m_fScale = fScale; }
    const EKRect2d& GetConverRange() const { return m_range; }
    // Also the registry's restriction region.
    void SetConverRange(const EKRect2d& range);
    int GetDestBeginLevel() const { return m_nDestBeginLevel; }
    void SetDestBeginLevel(int nLevel) { m_nDestBeginLevel = nLevel; }
    int GetDestEndLevel() const { return m_nDestEndLevel; }
    void SetDestEndLevel(int nLevel) { m_nDestEndLevel = nLevel; }
    void SetUseRestricRegion(bool bUse);

    // The registry takes the source; the converter's filled-in rectangle, smoothing range,
    // range and restriction flag reach it.
    void AddTerrainAccessor(EKTerrainAccessor* pAccessor);
    // Destroys every source.
    void Release() { m_registry.Release(); }

    // Builds the cache in the longitude/latitude grid. The end level is first lowered to what
    // the sources reach (0 without sources). False when the save folder is missing, the bag
    // shape is below 1 × 1, the description cannot be written, or after a cancel: the cancel
    // stops before the next bag, converts no further level and makes no final report of 1.
    bool Convert();
    // The same in EKMath's projected grid, without progress or cancel; a bag without tiles in
    // range is a file holding one u32 0, a bag with tiles carries its level, row and column.
    bool ConvertToProCache();

private:
    struct LevelRange
    {
        int c0 = 0, c1 = -1, r0 = 0, r1 = -1;
    };

    // Trims the save folder and checks it; caps the end level and writes the description.
    bool Prepare();
    LevelRange RangeOf(int nLevel, bool bProjected) const;
    uint64_t CountBags(bool bProjected) const;
    // False when a cancel stopped the level.
    bool ConvertLevel(int nLevel, bool bProjected);
    // Fills the buffer with the tiles of one bag; the number of tiles a source answered.
    int FillBag(int nLevel, int nBagRow, int nBagCol, int nSubRow0, int nSubRow1, int nSubCol0, int nSubCol1,
                bool bProjected);
    bool WriteBag(const EKString& strPath, int nLevel, int nBagRow, int nBagCol, int nSubRow0, int nSubRow1,
                  int nSubCol0, int nSubCol1, bool bProjected);

    EKString m_strNasaPath;
    EKString m_strSavePath;
    EKString m_strDestDataName;
    int m_nCurrentLevel = 0;
    int m_nCurrentBagRow = 0;
    int m_nCurrentBagCol = 0;
    int m_nNasaEndLevel = 0;
    int m_nNasaBeginLevel = 0;
    int m_nBagSubRows = 4;
    int m_nBagSubCols = 4;
    int m_nDataFormat = 2;
    int m_nCompressType = 1;
    float m_fScale = 1.0f;
    EKTerrainAccessorManager m_registry;
    EKRect2d m_range;
    int m_nTileSamples = TILE_SAMPLES;
    int m_nDestBeginLevel = 0;
    int m_nDestEndLevel = 0;
    EKString m_strVersion = "0";
    EKRect2d m_rectFilledIn;
    double m_dSmoothRange = 0.0;
    bool m_bUseRestric = false;
    uint64_t m_nTotalBags = 0;
    uint64_t m_nBagsDone = 0;
    // One bag of tiles, reused for every bag of a run.
    std::vector<short> m_buffer;
};

} // namespace EKC
