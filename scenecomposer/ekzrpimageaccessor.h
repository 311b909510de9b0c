// EKZRPImageAccessor: reads and resamples the image tiles of a ".zrp" pyramid file.
#pragma once

#include <cstdint>

#include "ekarray.h"
#include "ekimageaccessor.h"
#include "ekleveindexlinfo.h"
#include "ekzrpheader.h"

namespace EKC {

class EKFStream;

// The header and index layout are loaded once by SetDataPath; every tile read opens the file
// anew, so a file that grows while it is read (the pyramid rebuild's output) shows its new
// tiles. Items are addressed as in the index (bags for terrain pyramids).
class EKZRPImageAccessor : public EKFileCaheImageAccessor
{
public:
    EKZRPImageAccessor();

    // Loads the header and the index layout. A file that does not open, a header whose
    // levels, bounds, bag shape or tile size cannot be used, or a stored index size that
    // disagrees with the levels or runs past the end of the file leaves an empty index: every
    // read then finds nothing.
    void SetDataPath(const EKString& strPath);
    const EKString& GetDataPath() const { return m_strDataPath; }
    const EKZRPHeader& GetZRPHeader() const { return m_header; }
    // Whether SetDataPath accepted the file.
    bool IsOpened() const { return m_levelIndexInfo.GetSize() > 0; }
    const EKArray<EKLeveIndexlInfo>& GetLevelIndexInfo() const { return m_levelIndexInfo; }

    bool GetImageData(EKImageData* pImage, int nLevel, double dNorth, double dSouth, double dWest, double dEast,
                      int nCount, bool bFallback) override;
    // Leaves the image as it is and answers true.
    bool GetImageData(EKImageData* pImage, int n1, int n2, int n3, int n4, bool b) override;
    // The blob of item (level, row, col); false outside the file's levels and rectangle, for an
    // empty entry, or for one whose bytes do not lie inside the file.
    bool LoadRawData(int nLevel, int nRow, int nCol, unsigned char*& pBytes, uint32_t& nSize) override;
    // The decoded tile the caller deletes, or null.
    EKImageData* LoadImageData(int nLevel, int nRow, int nCol);

    // The four bytes of the pixel under a point; bHasData becomes 1 when they come from the
    // requested level. False outside the globe or the restriction, and for a missing tile.
    bool GetImageValue(int nLevel, double dLon, double dLat, uint32_t& nValue, unsigned char& bHasData,
                       bool bUnused = false);
    // Item row and column of a point; left alone unless the grid type is 0.
    void GetDestRC(int& nRow, int& nCol, double dLon, double dLat, int nLevel) const;

private:
    class Layout;

    void GetColRow(double& dCol, double& dRow, double dLon, double dLat, int nLevel) const;
    // The tile of a point at a level, the east and north edges in the last tile.
    void GetTileRC(int& nRow, int& nCol, double& dCol, double& dRow, double dLon, double dLat, int nLevel) const;
    bool LoadIndexLevelInfo(EKFStream& stream);
    bool IsInRestrictedRegion(double dLon, double dLat) const;
    int LowestLevel() const;

    EKString m_strDataPath;
    EKZRPHeader m_header;
    EKArray<EKLeveIndexlInfo> m_levelIndexInfo;
    int m_nIndexEntrySize = 12;
    EKString m_strTileExt;
    // The tile GetImageValue used last, by key: the record itself belongs to the cache, which
    // GetImageData may empty meanwhile.
    int m_nCurrentLevel = -1;
    int m_nCurrentRow = 0;
    int m_nCurrentCol = 0;
};

} // namespace EKC
