/*
 * Serves terrain tiles from bag files on disk, each holding a block of neighbouring tiles.
 * OpenForRead takes either a description, which gives block size, range and levels, or one bag,
 * whose place is worked out from its folders. Both ways fill the same members, and BagPath later
 * uses them to turn a tile number into a file. An empty bag folder is the mark of a single bag.
 * FetchTerrainData loads the bag anew for each tile and keeps none in memory.
 */
#include "ekterraincachesource.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "ekfile.h"
#include "ekmarkup.h"
#include "ekterraindata.h"
#include "ekterraintilebag.h"

namespace EKC {

namespace {

// With at most 2^30 rows or columns, each tile number fits an int.
const int kMaxLevel = 30;
// A saved bag is its compressed samples plus a small header; no real one comes near this.
const uint64_t kMaxBagBytes = 64ull << 20;

// Finds the child wherever it stands among its siblings. A number followed by other text is
// accepted ("33 m" gives 33); text without a leading number and infinite or NaN values are
// refused.
bool ReadNumber(EKMarkup& markup, const char* name, double& value)
{
    markup.ResetChildPos();
    if (!markup.FindChildElem(name))
        return false;
    const EKString text = markup.GetChildData();
    char* end = nullptr;
    value = std::strtod(text.Cstr(), &end);
    return end != text.Cstr() && std::isfinite(value);
}

bool ReadInt(EKMarkup& markup, const char* name, int lo, int hi, int& value)
{
    double d = 0.0;
    // The range is tested before the cast, so the cast cannot overflow; "33.5" is refused because
    // it differs from its floor. On failure the value is left as it was.
    if (!ReadNumber(markup, name, d) || d < lo || d > hi || d != std::floor(d))
        return false;
    value = (int)d;
    return true;
}

// A folder or file name that is a small non-negative decimal number.
bool ParseIndex(const EKString& text, int& value)
{
    // Nine digits reach at most 999999999, which fits a 32-bit int.
    if (text.IsEmpty() || text.GetLength() > 9)
        return false;
    for (EKint i = 0; i < text.GetLength(); ++i)
        if (text.GetAt(i) < '0' || text.GetAt(i) > '9')
            return false;
    value = text.ToInt();
    return true;
}

bool LoadBagFile(const EKString& path, EKTerrainTileBag& bag)
{
    EKFile::EKFileStatus status;
    // The size is checked before reading, so an oversized file is never loaded into memory.
    if (!EKFile::GetStatus(path, status) || status.m_bDirectory || status.m_size > kMaxBagBytes)
        return false;
    std::vector<unsigned char> bytes;
    return EKFile::ReadAll(path, bytes) && bag.Load(bytes.data(), (uint32_t)bytes.size());
}

} // namespace

EKTerrainCacheSource::EKTerrainCacheSource()
{
    m_aExtNames.SetSize(2);
    m_aExtNames[0] = ".gtt";
    m_aExtNames[1] = ".gttz";
}

EKString EKTerrainCacheSource::GetPuginName()
{
    return "TerrainCacheSource";
}

bool EKTerrainCacheSource::IsCacheExt(const EKString& ext)
{
    EKString lower(ext);
    lower.MakeLower();
    return lower == ".gtt" || lower == ".gttz";
}

unsigned char EKTerrainCacheSource::IsValid()
{
    return m_bOpened;
}

int EKTerrainCacheSource::GetBeginLevel()
{
    return m_nBeginLevel;
}

int EKTerrainCacheSource::GetEndLevel()
{
    return m_nEndLevel;
}

int EKTerrainCacheSource::GetLatLonBeginLevel()
{
    return m_nBeginLevel;
}

int EKTerrainCacheSource::GetLatLonEndLevel()
{
    return m_nEndLevel;
}

unsigned char EKTerrainCacheSource::HasLevelData(int nLevel)
{
    return m_bOpened && nLevel >= m_nBeginLevel && nLevel <= m_nEndLevel;
}

unsigned char EKTerrainCacheSource::ComputeTQLatLonLevel(int& nBeginLevel, int& nEndLevel, int, int)
{
    nBeginLevel = m_nBeginLevel;
    nEndLevel = m_nEndLevel;
    return m_bOpened;
}

unsigned char EKTerrainCacheSource::Open(const EKString& strPath)
{
    return OpenForRead(strPath);
}

// Close comes first to drop a former cache, and again on failure because both openers fill members
// while they are still checking. m_bOpened is set only once all else is in place, and BagPath
// gives no path without it.
unsigned char EKTerrainCacheSource::OpenForRead(const EKString& strPath)
{
    Close();
    EKString ext = EKFile::GetExt(strPath);
    ext.MakeLower();
    const bool ok = ext == ".gtt" ? OpenDescription(strPath) : ext == ".gttz" && OpenBag(strPath);
    if (!ok)
    {
        Close();
        EKFile::WriteLogInfo("EKTerrainCacheSource: %s is no terrain cache", strPath.Cstr());
        return false;
    }
    m_strDataPath = strPath;
    m_strName = EKFile::GetTitle(strPath);
    m_eGeoReferenceType = EKGRT_LATLON;
    m_bOpened = true;
    return true;
}

void EKTerrainCacheSource::Close()
{
    m_bOpened = false;
    m_strBagFolder = EKString();
    m_nBeginLevel = m_nEndLevel = 0;
    // OpenBag relies on this default of 4 × 4 when no description lies in the cache folder.
    m_nBagRows = m_nBagCols = 4;
    m_nSingleBagRow = m_nSingleBagCol = -1;
}

// Writes the members as it reads them, so after a false result some may already be changed; both
// callers put back what matters to them.
bool EKTerrainCacheSource::OpenDescription(const EKString& path)
{
    EKMarkup markup;
    if (!markup.Load(path) || !markup.FindElem("DataDefine"))
        return false;
    EKString fileExt;
    if (markup.FindChildElem("FileExt"))
        fileExt = markup.GetChildData();
    fileExt.Trim();
    // FileExt may be absent or empty; any other extension than gttz is refused.
    if (!fileExt.IsEmpty() && fileExt.CompareNoCase("gttz") != 0)
        return false;
    // The lower limit of 1 for the block sizes matters because BagPath and FetchTerrainData divide
    // by them.
    if (!ReadInt(markup, "FileSize", 2, 1024, m_nSamples) || !ReadInt(markup, "BagSubRows", 1, 1 << 16, m_nBagRows) ||
        !ReadInt(markup, "BagSubCols", 1, 1 << 16, m_nBagCols))
        return false;
    EKString localPath = "./";
    markup.ResetChildPos();
    if (markup.FindChildElem("LocalPath"))
        localPath = markup.GetChildData();
    localPath.Trim();
    markup.ResetChildPos();
    // Makes Range the main element, so that the readers below, which look among children, see its
    // bounds and levels.
    if (!markup.FindChildElem("Range") || !markup.IntoElem())
        return false;
    double west = 0, east = 0, south = 0, north = 0;
    const bool range = ReadNumber(markup, "west", west) && ReadNumber(markup, "east", east) &&
                       ReadNumber(markup, "south", south) && ReadNumber(markup, "north", north) &&
                       ReadInt(markup, "levelBegin", 0, kMaxLevel, m_nBeginLevel) &&
                       ReadInt(markup, "levelEnd", 0, kMaxLevel, m_nEndLevel);
    markup.OutOfElem();
    if (!range || m_nBeginLevel > m_nEndLevel || !(west < east) || !(south < north))
        return false;
    m_LatLonBBox.SetValue(west, east, south, north, 0.0, 0.0);
    m_GeoBBox = m_LatLonBBox;
    m_strBagFolder = EKFile::GetAbsolutePath(EKFile::GetDir(path), localPath.IsEmpty() ? EKString("./") : localPath);
    // BagPath appends "L/Y/X.gttz" directly, so the folder must end with a slash.
    if (m_strBagFolder.Right(1) != "/")
        m_strBagFolder += "/";
    return true;
}

bool EKTerrainCacheSource::OpenBag(const EKString& path)
{
    // Saved bags need not carry their place; the folders L/Y/X.gttz give it, and a description
    // in the cache folder above them gives the block size.
    const EKString rowDir = EKFile::GetDir(path);
    // The trailing slash is cut off so that GetDir climbs one folder. For "cache/12/300/845.gttz"
    // the folders are "cache/12/300/", "cache/12/" and "cache/", giving level 12, bag row 300 and
    // bag column 845.
    const EKString levelDir = EKFile::GetDir(rowDir.Left(rowDir.GetLength() - 1));
    const EKString cacheDir = EKFile::GetDir(levelDir.Left(levelDir.GetLength() - 1));
    int level = 0;
    if (!ParseIndex(EKFile::GetTitle(path), m_nSingleBagCol) ||
        !ParseIndex(EKFile::GetName(rowDir.Left(rowDir.GetLength() - 1)), m_nSingleBagRow) ||
        !ParseIndex(EKFile::GetName(levelDir.Left(levelDir.GetLength() - 1)), level) || level > kMaxLevel)
        return false;
    const EKStrings descriptions = EKFile::ListFiles(cacheDir, "*.gtt", 1);
    // Just the first description listed is tried. If it is refused, its block sizes may already
    // have been stored, so the default is restored.
    if (descriptions.GetSize() > 0 && !OpenDescription(cacheDir + descriptions[0]))
        m_nBagRows = m_nBagCols = 4;
    // OpenDescription may have set this folder; it must be empty for BagPath to treat the source
    // as a single bag.
    m_strBagFolder = EKString();

    EKTerrainTileBag bag;
    if (!LoadBagFile(path, bag))
        return false;
    // Bag row 300 in blocks of 4 with first tile row 1 starts at tile row 1201. The product is 64
    // bits wide, as a nine-digit folder number times the block size can exceed an int.
    const int64_t firstRow = (int64_t)m_nSingleBagRow * m_nBagRows + bag.GetFirstTileRow();
    const int64_t firstCol = (int64_t)m_nSingleBagCol * m_nBagCols + bag.GetFirstTileCol();
    const int64_t tiles = int64_t(1) << level;
    // The bag's tiles must lie within one block and within the 2^level grid, 4096 rows and columns
    // at level 12; this also makes the int casts below lossless.
    if (bag.GetFirstTileRow() < 0 || bag.GetFirstTileCol() < 0 || bag.GetFirstTileRow() + bag.GetTileRows() > m_nBagRows ||
        bag.GetFirstTileCol() + bag.GetTileCols() > m_nBagCols || firstRow + bag.GetTileRows() > tiles ||
        firstCol + bag.GetTileCols() > tiles)
        return false;
    // From here the bag's own values replace those of the description: its sample count, its one
    // level and the bounds of just the tiles it holds.
    m_nSamples = bag.GetSampleSize();
    m_nBeginLevel = m_nEndLevel = level;
    SetTileBounds(level, (int)firstRow, (int)(firstRow + bag.GetTileRows() - 1), (int)firstCol,
                  (int)(firstCol + bag.GetTileCols() - 1));
    return true;
}

void EKTerrainCacheSource::SetTileBounds(int nLevel, int nFirstRow, int nLastRow, int nFirstCol, int nLastCol)
{
    // At level 2 a tile spans 90 degrees, so rows 1 to 2 reach from latitude −90 to 90. The last
    // row and column are inclusive, hence the + 1.
    const double d = 360.0 / double(int64_t(1) << nLevel);
    m_LatLonBBox.SetValue(nFirstCol * d - 180.0, (nLastCol + 1) * d - 180.0, nFirstRow * d - 180.0,
                          (nLastRow + 1) * d - 180.0, 0.0, 0.0);
    m_GeoBBox = m_LatLonBBox;
}

EKString EKTerrainCacheSource::BagPath(int nLevel, int nRow, int nCol) const
{
    if (!m_bOpened || nLevel < m_nBeginLevel || nLevel > m_nEndLevel || nRow < 0 || nCol < 0 ||
        (int64_t)nRow >= (int64_t(1) << nLevel) || (int64_t)nCol >= (int64_t(1) << nLevel))
        return EKString();
    // A single bag answers only for tiles of its own block.
    if (m_strBagFolder.IsEmpty())
        return nRow / m_nBagRows == m_nSingleBagRow && nCol / m_nBagCols == m_nSingleBagCol ? m_strDataPath : EKString();
    EKString name;
    // With 4 × 4 blocks, tile row 1201 and column 3380 at level 12 give "12/300/845.gttz".
    name.Format("%d/%d/%d.gttz", nLevel, nRow / m_nBagRows, nCol / m_nBagCols);
    return m_strBagFolder + name;
}

GetchResult EKTerrainCacheSource::FetchTerrainData(EKTerrainData*& pOutTerrain, int nLevel, int nRow, int nCol)
{
    pOutTerrain = nullptr;
    const EKString path = BagPath(nLevel, nRow, nCol);
    EKTerrainTileBag bag;
    if (path.IsEmpty() || !LoadBagFile(path, bag))
        return EKGR_NOTHING;
    const int bagRow = nRow / m_nBagRows;
    const int bagCol = nCol / m_nBagCols;
    // The tile's place inside its block: row 1201 in bag row 300 is 1201 − 300 × 4 = 1. A null
    // result means the bag yields no such tile.
    pOutTerrain = bag.GetTerrainData(nRow - bagRow * m_nBagRows, nCol - bagCol * m_nBagCols);
    return pOutTerrain ? EKGR_DELIVERED : EKGR_NOTHING;
}

} // namespace EKC
