/*
 * Maps a point and a level to a terrain tile file on disk and describes the result in a tile
 * record. A caller can derive the level from the wanted sample density, then ask for the record,
 * which holds both the requested tile and the one whose file was found. Only file status is read
 * here, so the samples have to be loaded separately from the record's tile name.
 */
#include "ekterraintileserver.h"

#include <cmath>
#include <cstdint>

#include "ekfile.h"
#include "ekmath.h"
#include "ektilesdata.h"

namespace EKC {

EKTerrainTileServer::EKTerrainTileServer(const EKString& strUrl, double dL0TileSizeDeg, int nSampleSize,
                                         const EKString& strFileExt, int nLevelCount, const EKString& strLocalPath,
                                         const EKString& strDataType, int nBeginLevel, int nEndLevel, double dNorth,
                                         double dSouth, double dWest, double dEast)
    : m_strUrl(strUrl), m_dL0TileSizeDeg(dL0TileSizeDeg), m_nSampleSize(nSampleSize), m_nLevelCount(nLevelCount),
      m_strFileExt(strFileExt), m_strLocalPath(strLocalPath), m_strDataType(strDataType), m_nBeginLevel(nBeginLevel),
      m_nEndLevel(nEndLevel), m_dNorth(dNorth), m_dSouth(dSouth), m_dWest(dWest), m_dEast(dEast)
{
    // GetTilePath writes its own dot, so "ext" and ".ext" lead to the same path.
    m_strFileExt.Replace(".", "");
}

int EKTerrainTileServer::ComputeRequestLevel(double dSamplesPerDegree) const
{
    // Each level doubles the density, hence the logarithm; rounding up never picks too coarse a
    // level. With 36 degree tiles of 150 samples and 100 samples per degree wanted, log2(3600 /
    // 150) is about 4.58, giving level 5.
    const double level = std::ceil(std::log2(dSamplesPerDegree * m_dL0TileSizeDeg / m_nSampleSize));
    int nLevel = 0;
    // Compared as doubles, so an infinite result is never cast to int; NaN fails both tests and
    // leaves level 0.
    if (level >= m_nEndLevel)
        nLevel = m_nEndLevel;
    else if (level > 0.0)
        nLevel = (int)level;
    // Matters only for a negative end level, where the 0 from above would exceed it.
    return nLevel > m_nEndLevel ? m_nEndLevel : nLevel;
}

EKString EKTerrainTileServer::GetTilePath(int nLevel, int nRow, int nCol) const
{
    EKString strPath;
    // Level 3, row 5, column 12 gives "3/0005/0005_0012" under the local path; numbers above 9999
    // simply get longer.
    strPath.Format("%s/%d/%.4d/%.4d_%.4d.%s", m_strLocalPath.Cstr(), nLevel, nRow, nRow, nCol,
                   m_strFileExt.Cstr());
    return strPath;
}

EKTileSTerrain* EKTerrainTileServer::GetTileSTerrain(double dLat, double dLon, int nLevel) const
{
    const uint64_t wantedSize = (uint64_t)(int64_t)m_nSampleSize * (uint64_t)(int64_t)m_nSampleSize * 2u;
    int nFoundLevel = -1;
    int nFoundRow = 0;
    int nFoundCol = 0;
    EKString strFound;
    // Missing or wrong-size files fall back to coarser levels, past the begin level too.
    for (int l = nLevel; l >= 0 && m_nSampleSize > 0; --l)
    {
        const double d = std::ldexp(m_dL0TileSizeDeg, -l);
        const int r = EKMath::GetRowFromLatDNasa(dLat, d);
        const int c = EKMath::GetColFromLonDNasa(dLon, d);
        const EKString strPath = GetTilePath(l, r, c);
        EKFile::EKFileStatus status;
        // The size must match exactly, for example 150 * 150 * 2 = 45000 bytes, so a truncated
        // file counts as missing.
        if (EKFile::GetStatus(strPath, status) && status.m_size == wantedSize)
        {
            nFoundLevel = l;
            nFoundRow = r;
            nFoundCol = c;
            strFound = strPath;
            break;
        }
    }

    auto* pTile = new EKTileSTerrain;
    pTile->SetSampleSize(m_nSampleSize);
    const double d = std::ldexp(m_dL0TileSizeDeg, -nLevel);
    pTile->m_nRequestLevel = nLevel;
    pTile->m_nRequestRow = EKMath::GetRowFromLatDNasa(dLat, d);
    pTile->m_nRequestCol = EKMath::GetColFromLonDNasa(dLon, d);
    // With 9 degree tiles, row 3 spans -63 to -54.
    pTile->m_dRequestSouth = pTile->m_nRequestRow * d - 90.0;
    pTile->m_dRequestNorth = pTile->m_dRequestSouth + d;
    pTile->m_dRequestWest = pTile->m_nRequestCol * d - 180.0;
    pTile->m_dRequestEast = pTile->m_dRequestWest + d;

    // Without a file the record describes the requested tile itself and gets no tile name.
    if (nFoundLevel < 0)
    {
        pTile->SetLevel(nLevel);
        pTile->SetRow(pTile->m_nRequestRow);
        pTile->SetCol(pTile->m_nRequestCol);
        pTile->SetSouth(pTile->m_dRequestSouth);
        pTile->SetNorth(pTile->m_dRequestNorth);
        pTile->SetWest(pTile->m_dRequestWest);
        pTile->SetEast(pTile->m_dRequestEast);
        return pTile;
    }
    // The bounds must follow the found level, since heights are interpolated over them. If row 3
    // of 9 degree tiles falls back one level, row 1 of 18 degree tiles spans -72 to -54 and
    // encloses it.
    const double dFound = std::ldexp(m_dL0TileSizeDeg, -nFoundLevel);
    pTile->SetLevel(nFoundLevel);
    pTile->SetRow(nFoundRow);
    pTile->SetCol(nFoundCol);
    pTile->SetTileName(strFound);
    pTile->SetSouth(nFoundRow * dFound - 90.0);
    pTile->SetNorth(nFoundRow * dFound - 90.0 + dFound);
    pTile->SetWest(nFoundCol * dFound - 180.0);
    pTile->SetEast(nFoundCol * dFound - 180.0 + dFound);
    return pTile;
}

} // namespace EKC
