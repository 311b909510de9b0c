/*
 * Sorts point and marker features into XML tile files, choosing a tile by how many features it
 * already holds. A description must be open first; BuildCacheByDatasets opens it, feeds in the
 * datasets' lists and saves the cache information last. A feature gets its ID, then a tile from
 * FindTile or the end level, and is recorded in the description before it is added to the tile
 * file. The counts that steer FindTile are read from those same files and held in a map.
 */
#include "ekmarkercachebuilder.h"

#include <cmath>

#include "ekfeature.h"
#include "ekfile.h"
#include "ekgeometry.h"
#include "ekmarkup.h"
#include "ekmath.h"
#include "ektilefeatureparser.h"
#include "ekutility.h"

namespace EKC {

void EKMarkerCacheBuilder::BuildCacheByDatasets()
{
    m_description.Open(EKUtility::GetXmlFileHeader());
    m_datasets.ReadEach([this](EKFeatureList& list) { AddFeaturesToCache(&list); });
    SaveCacheInfo();
}

bool EKMarkerCacheBuilder::OpenCacheForWrite(const EKString& path)
{
    m_description.SetPath(path);
    return m_description.Open(EKUtility::GetXmlFileHeader());
}

void EKMarkerCacheBuilder::AddFeaturesToCache(EKFeatureList* list)
{
    EKFeatureCacheDatasets::Walk(list, [this](EKFeature* feature) { AddFeatureToCache(feature); });
}

void EKMarkerCacheBuilder::AddFeatureToCache(EKFeature* feature)
{
    EKGeometry* geometry = feature ? feature->GetGeometry() : nullptr;
    if (!m_description.IsOpen() || !geometry ||
        (geometry->GetType() != EKGeometry::GEO_POINT && geometry->GetType() != EKGeometry::GEO_MARKER))
        return;
    // The ID is taken before a tile is sought, so a feature dropped by skip-when-full still uses
    // one up.
    const int id = m_description.NextID();
    geometry->SetID(id);
    feature->SetID(id);
    const EKPoint3d position = geometry->GetPosition();
    int level = 0, row = 0, col = 0;
    if (m_nMaxCountOneTile > 0)
    {
        if (!FindTile(position, level, row, col) && m_bSkipWhenFill)
            return;
    }
    else
    {
        level = m_description.GetEndLevel();
        ComupteRC(position, level, row, col);
    }
    const double z = geometry->GetAltitudeMode() != 0 ? position.z : 0.0;
    m_description.RecordTile(level, row, col, z, z);
    const EKString tilePath = m_description.MakeTilePath(level, row, col);
    // Drops the stored count because the write below changes the file, so the next GetTileCount
    // reads it afresh. The path must be spelled as TilePath spells it in FindTile, or the old
    // count would stay.
    m_tileCounts.erase(tilePath.Str());
    EKTileFeatureParser::AddToTileXML(feature, tilePath, &m_description.GetAssistant(), true);
}

bool EKMarkerCacheBuilder::ComupteRC(const EKPoint3d& position, int level, int& row, int& col) const
{
    // Level 0 is one cell of 360 degrees; level 3 has cells of 45.
    const double size = 360.0 / std::ldexp(1.0, level);
    row = EKMath::GetRowFromLatitudeD(position.y, size);
    col = EKMath::GetColFromLongitudeD(position.x, size);
    return row >= 0 && col >= 0;
}

bool EKMarkerCacheBuilder::FindTile(const EKPoint3d& position, int& level, int& row, int& col) const
{
    int best = -1;
    level = row = col = 0;
    for (int L = m_description.GetBeginLevel(); L <= m_description.GetEndLevel(); ++L)
    {
        int r = 0, c = 0;
        ComupteRC(position, L, r, c);
        const int count = GetTileCount(m_description.TilePath(L, r, c));
        if (count < m_nMaxCountOneTile)
        {
            level = L;
            row = r;
            col = c;
            return true;
        }
        // With a limit of 10 and counts of 12, 10 and 11 on levels 3 to 5, level 4 is left as the
        // best and the result is false.
        if (best < 0 || count < best)
        {
            best = count;
            level = L;
            row = r;
            col = c;
        }
    }
    return false;
}

int EKMarkerCacheBuilder::GetTileCount(const EKString& tilePath) const
{
    const auto known = m_tileCounts.find(tilePath.Str());
    if (known != m_tileCounts.end())
        return known->second;
    const int count = ReadTileCount(tilePath);
    m_tileCounts.emplace(tilePath.Str(), count);
    return count;
}

int EKMarkerCacheBuilder::ReadTileCount(const EKString& tilePath)
{
    EKMarkup xml;
    if (!EKFile::IsExist(tilePath) || !xml.Load(tilePath) || !xml.FindElem("Features"))
        return 0;
    xml.IntoElem();
    if (!xml.FindElem("Count"))
        return 0;
    return xml.GetData().ToInt();
}

} // namespace EKC
