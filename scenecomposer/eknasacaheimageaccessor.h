// EKNasaCaheImageAccessor: samples a local tile cache in the NASA tile numbering.
#pragma once

#include "ekimageaccessor.h"

namespace EKC {

// Square tiles of L0 / 2^m degrees, columns from longitude −180 and rows from latitude −90,
// files "<cache>/<m>/<row>/<row>_<col>.<ext>"; the cache's own level m follows from its tile
// width and the request. Described by an XML file ("DataDefine") that OpenDataset reads. Pixels
// outside its range or without a tile are 0xFF in every byte.
class EKNasaCaheImageAccessor : public EKFileCaheImageAccessor
{
public:
    // False, as for a pole, until the description gave a positive tile width and L0 size.
    bool GetImageData(EKImageData* pImage, int nLevel, double dNorth, double dSouth, double dWest, double dEast,
                      int nCount, bool bFallback) override;
    using EKFileCaheImageAccessor::GetImageData;

    void SetCachePath(const EKString& strPath) { m_strCachePath = strPath; }
    const EKString& GetCachePath() const { return m_strCachePath; }
    void SetL0TileSize(double dSize) { m_dL0TileSize = dSize; }
    // Reads the description file; one that does not load, or has no "DataDefine" root, changes
    // nothing. Missing elements leave their fields as they were.
    void OpenDataset(const EKString& strPath);

    int GetFileSize() const { return m_nFileSize; }
    double GetL0TileSize() const { return m_dL0TileSize; }
    const EKString& GetNasaFileExt() const { return m_strNasaFileExt; }
    // The cache's level for a request at nLevel sampled count wide.
    int MapLevel(int nLevel, int nCount) const;

private:
    EKString m_strCachePath;
    double m_dL0TileSize = 0.0;
    int m_nFileSize = 0;
    EKString m_strNasaFileExt;
    int m_nLevelBegin = 0;
    int m_nLevelEnd = 0;
};

} // namespace EKC
