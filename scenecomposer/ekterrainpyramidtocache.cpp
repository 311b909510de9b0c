/*
 * Copies the stored bags of a terrain pyramid into a folder tree with one file per bag, next to a
 * description file. The setters have to run first, because the conversion takes paths, extension
 * and range from the members. It saves the description, works out the rows and columns of each
 * level, and then uses their total to report progress while it copies bag by bag.
 */
#include "ekterrainpyramidtocache.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "ekfile.h"
#include "ekutility.h"
#include "ekzrpimageaccessor.h"

namespace EKC {

EKTerrainPyramidToCache::EKTerrainPyramidToCache()
{
    m_levelBounds.bounds = EKRect2d(-180.0, 90.0, 180.0, -90.0);
}

void EKTerrainPyramidToCache::SetConvertRange(double dWest, double dSouth, double dEast, double dNorth,
                                              int nBeginLevel, int nEndLevel)
{
    m_levelBounds.bounds = EKRect2d(dWest, dNorth, dEast, dSouth);
    m_levelBounds.beginLevel = nBeginLevel;
    m_levelBounds.endLevel = nEndLevel;
}

bool EKTerrainPyramidToCache::ConvertToOrvantaCache()
{
    EKZRPImageAccessor reader;
    reader.SetDataPath(m_strSrcPath);
    if (!reader.IsOpened())
        return false;
    reader.SetUseRestrictedRegion(m_bUseRestrictedRegion);
    reader.SetRestrictedRegion(m_levelBounds.bounds);
    const EKZRPHeader& header = reader.GetZRPHeader();
    if (!EKUtility::SaveGTT(m_strSavePath, m_levelBounds, header.GetTileSampleSize(), header.GetTileBagRows(),
                            header.GetTileBagCols(), 0, EKString(), "./", EKString()))
        return false;

    // Only the pyramid's own levels have index records.
    const int nBegin = std::max(m_levelBounds.beginLevel, header.GetBeginLevel());
    // If the wanted and stored levels do not overlap, begin exceeds end, both loops are skipped
    // and the call succeeds with just the description written.
    const int nEnd = std::min(m_levelBounds.endLevel, header.GetEndLevel());
    const EKRect2d& b = m_levelBounds.bounds;
    struct Range
    {
        int r0 = 0, c0 = 0, r1 = -1, c1 = -1;
    };
    std::vector<Range> ranges;
    uint64_t nTotal = 0;
    for (int level = nBegin; level <= nEnd; ++level)
    {
        Range r;
        reader.GetDestRC(r.r0, r.c0, b.left, b.bottom, level);
        reader.GetDestRC(r.r1, r.c1, b.right, b.top, level);
        // Both ends count: rows 10 to 12 and columns 5 to 6 add 3 * 2 = 6. Widening before the
        // subtraction keeps large ranges from overflowing int.
        if (r.r1 >= r.r0 && r.c1 >= r.c0)
            nTotal += uint64_t(int64_t(r.r1) - r.r0 + 1) * uint64_t(int64_t(r.c1) - r.c0 + 1);
        ranges.push_back(r);
    }

    const EKString root = EKFile::GetDir(m_strSavePath);
    uint64_t nDone = 0;
    for (int level = nBegin; level <= nEnd; ++level)
    {
        const Range& r = ranges[size_t(level - nBegin)];
        EKString levelDir;
        // The format puts no separator before the level, so root has to end with one.
        levelDir.Format("%s%d", root.Cstr(), level);
        EKFile::MkDirEx(levelDir);
        for (int row = r.r0; row <= r.r1; ++row)
        {
            EKString rowDir;
            rowDir.Format("%s/%d", levelDir.Cstr(), row);
            EKFile::MkDirEx(rowDir);
            for (int col = r.c0; col <= r.c1; ++col)
            {
                if (IsEscape())
                    return false;
                // Reported before the bag is counted: with 6 bags the last call here gives 5/6,
                // and 1.0 follows after the loops. Bags without a blob count too.
                if (m_pProgressFunc)
                    m_pProgressFunc(m_nUserData, nTotal ? double(nDone) / double(nTotal) : 0.0, EKString());
                ++nDone;
                unsigned char* pBytes = nullptr;
                uint32_t nSize = 0;
                if (!reader.LoadRawData(level, row, col, pBytes, nSize))
                    continue;
                // Takes over the array from the reader, so it is released at the end of each pass.
                const std::unique_ptr<unsigned char[]> bytes(pBytes);
                EKString path;
                path.Format("%s/%d.%s", rowDir.Cstr(), col, m_strCacheTileFileExt.Cstr());
                EKFile::WriteDisposable(path, bytes.get(), nSize);
            }
        }
    }
    if (m_pProgressFunc)
        m_pProgressFunc(m_nUserData, 1.0, EKString());
    return true;
}

} // namespace EKC
