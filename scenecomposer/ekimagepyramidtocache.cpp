/*
 * Walks the requested levels tile by tile, loading each image through one pyramid accessor and
 * writing it as a file into folders made per level and per row. The range given to SetConvertRange
 * has to be set before Convert, since it serves as the accessor's restriction rectangle, as the
 * bounds in the saved description and as the limits of the loops. The description is saved before
 * the first tile, so after a cancel it still names the whole range.
 */
#include "ekimagepyramidtocache.h"

#include <memory>

#include "ekcachetilefile.h"
#include "ekfile.h"
#include "ekimagedata.h"
#include "ekleveindexlinfo.h"
#include "ekmath.h"
#include "ekutility.h"
#include "ekzrpimageaccessor.h"

namespace EKC {

void EKImagePyramidToCache::SetConvertRange(double dWest, double dSouth, double dEast, double dNorth, int nBeginLevel,
                                            int nEndLevel)
{
    // The rectangle takes west, north, east, south, which differs from the parameter order.
    m_convertRange = EKRect2d(dWest, dNorth, dEast, dSouth);
    m_nBeginLevel = nBeginLevel;
    m_nEndLevel = nEndLevel;
}

bool EKImagePyramidToCache::ConvertToOrvantaCache()
{
    EKZRPImageAccessor accessor;
    accessor.SetDataPath(m_strSrcPath);
    if (!accessor.IsOpened())
        return false;
    accessor.SetUseRestrictedRegion(m_bUseRestrictedRegion);
    accessor.SetRestrictedRegion(m_convertRange);
    EKSLevelBounds levelBounds;
    levelBounds.bounds = m_convertRange;
    levelBounds.beginLevel = m_nBeginLevel;
    levelBounds.endLevel = m_nEndLevel;
    if (!EKUtility::SaveGIT(m_strSavePath, levelBounds, m_strCacheTileFileExt,
                            accessor.GetZRPHeader().GetTileSampleSize(), 0, EKString(), "./", EKString()))
        return false;

    const EKString root = EKFile::GetDir(m_strSavePath);
    const EKRect2d& r = m_convertRange;
    // The total serves only the progress fraction; a total of 0 reports 0.0 instead of dividing.
    const uint64_t nTotal = EKMath::CalcTotalTiles(m_nBeginLevel, m_nEndLevel, r.left, r.right, r.bottom, r.top);
    uint64_t nDone = 0;
    for (int level = m_nBeginLevel; level <= m_nEndLevel; ++level)
    {
        EKString levelDir;
        levelDir.Format("%s%d", root.Cstr(), level);
        EKFile::MkDir(levelDir);
        int r0, c0, r1, c1;
        // The south-west corner gives the lowest row and column and the north-east corner the
        // highest, both inclusive, so the loops count upwards.
        EKMath::CaclRowCol(r0, c0, r.left, r.bottom, level);
        EKMath::CaclRowCol(r1, c1, r.right, r.top, level);
        for (int row = r0; row <= r1; ++row)
        {
            EKString rowDir;
            rowDir.Format("%s/%d", levelDir.Cstr(), row);
            EKFile::MkDir(rowDir);
            // Counting in the loop header lets tiles skipped by the continue below advance the
            // progress too.
            for (int col = c0; col <= c1; ++col, ++nDone)
            {
                if (IsEscape())
                    return false;
                if (m_pProgressFunc)
                    m_pProgressFunc(m_nUserData, nTotal ? double(nDone) / double(nTotal) : 0.0, EKString());
                // The loaded image is owned here and freed on each pass; a null one leaves no file
                // for that tile.
                const std::unique_ptr<EKImageData> image(accessor.LoadImageData(level, row, col));
                if (!image)
                    continue;
                EKString path;
                path.Format("%s/%d.%s", rowDir.Cstr(), col, m_strCacheTileFileExt.Cstr());
                EKCacheTileFile::WriteImage(path, *image);
            }
        }
    }
    if (m_pProgressFunc)
        m_pProgressFunc(m_nUserData, 1.0, EKString());
    return true;
}

} // namespace EKC
