// EKImageCacheConverter: resamples image accessors into a tile folder of the system's layout.
#pragma once

#include <cstdint>
#include <vector>

#include "ekbuilderdataprocessor.h"
#include "ekimageaccessormanager.h"
#include "ekrect.h"
#include "ekstring.h"

namespace EKC {

class EKImageAccessor;
class EKImageData;

// Writes "<save>/<level>/<row>/<col>.<ext>" on the 360° grid (rows and columns from −180) and
// the description "<save>/<name>.git" that EKImageCacheToPyramid::LoadGIT reads. Tiles no
// accessor fills for their own level are left out.
class EKImageCacheConverter : public EKBuilderDataProcessor
{
public:
    EKImageCacheConverter() = default;
    EKImageCacheConverter(const EKString& strSavePath, const EKString& strFileExt, int nSampleSize, int nBeginLevel,
                          int nEndLevel, const EKRect2d& range, const EKString& strDataName,
                          const EKString& strDataVersion);

    void SetSavePath(const EKString& strPath) { m_strSavePath = strPath; }
    const EKString& GetSavePath() const { return m_strSavePath; }
    void SetDataName(const EKString& strName) { m_strDataName = strName; }
    const EKString& GetDataName() const { return m_strDataName; }
    // Without the dot.
    void SetFileExt(const EKString& strExt) { m_strFileExt = strExt; }
    const EKString& GetFileExt() const { return m_strFileExt; }
    void SetBeginLevel(int nLevel) { m_nBeginLevel = nLevel; }
    int GetBeginLevel() const { return m_nBeginLevel; }
    void SetEndLevel(int nLevel) { m_nEndLevel = nLevel; }
    int GetEndLevel() const { return m_nEndLevel; }
    void SetSampleSize(int nSize) { m_nSampleSize = nSize; }
    int GetSampleSize() const { return m_nSampleSize; }
    void SetDataVersion(const EKString& strVersion) { m_strDataVersion = strVersion; }
    const EKString& SetDataVersion() const { return m_strDataVersion; }
    // Also handed to every accessor held now and added later.
    void SetConverRange(const EKRect2d& range);
    const EKRect2d& GetConverRange() const { return m_convertRange; }
    void SetUseRestrictedRegion(bool bUse);
    bool IsUseRestrictedRegion() const { return m_bUseRestrictedRegion; }
    // Takes the accessor (null is ignored) after giving it the range and the flag.
    void AddImageAccessor(EKImageAccessor* pAccessor);

    // Runs on the calling thread. Nothing is written when the save folder is missing. A cancel
    // stops at the next tile: no further level or folder is made and no final report of 1.
    void Convert();

private:
    bool WriteDescriptionFile();
    uint64_t CaclTotalTiles() const;
    // False when the run was cancelled.
    bool ConvertLevel(int nLevel);
    // The image's pixels inside the range into the 4-byte buffer, transparent elsewhere.
    static void FetchValidDataFromImage(unsigned char* pBuffer, const EKImageData* pImage, const EKRect2d& range,
                                        const EKRect2d& tile);
    bool IsInsideRange(const EKRect2d& tile) const;

    EKString m_strSavePath;
    EKString m_strDataName;
    EKString m_strFileExt = "jpeg";
    int m_nEndLevel = 0;
    int m_nBeginLevel = 0;
    int m_nSampleSize = 256;
    EKString m_strDataVersion = "0";
    EKRect2d m_convertRange{-180.0, 90.0, 180.0, -90.0};
    int m_nCurLevel = 0;
    int m_nCurRow = 0;
    int m_nCurCol = 0;
    EKImageAccessorManager m_accessorManager;
    bool m_bUseRestrictedRegion = false;
    uint64_t m_nTotalTiles = 0;
    uint64_t m_nDoneTiles = 0;
};

} // namespace EKC
