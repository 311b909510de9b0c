/*
 * Packs a folder of terrain bags into one pyramid file. LoadGTT or the setters fill the header and
 * the cache path, while the restriction calls gather polygons and their box. Convert narrows the
 * header to that box, sizes the index from it and supplies bags through ReadBag, which with the
 * restriction on has GetRegionValidTerrainData mask them. These steps share the header, the level
 * records and the restricted range, so the bounds must be final before the records are computed. A
 * change to the polygons or the range needs UpdateClipper afterwards, because the point tests go
 * through m_clipper.
 */
#include "ekterraincachetopyramid.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "ekfile.h"
#include "ekfstream.h"
#include "ekmarkup.h"
#include "ekmemstream.h"
#include "ekrestrictpolygons.h"
#include "ekterraintilebag.h"
#include "ekutility.h"
#include "ekzrpgrid.h"
#include "ekzrplayoutwriter.h"

namespace EKC {

EKTerrainCacheToPyramid::EKTerrainCacheToPyramid()
{
    // An empty range stands for no polygons; Convert then takes the header's bounds instead.
    m_restrictedRange.SetEmpty();
}

EKTerrainCacheToPyramid::~EKTerrainCacheToPyramid()
{
    m_restrictPolygons.Release(false);
}

EKTerrainCacheToPyramid::EKTerrainCacheToPyramid(const EKTerrainCacheToPyramid& other)
    : EKZRPItemBuilder(other)
{
    *this = other;
}

EKTerrainCacheToPyramid& EKTerrainCacheToPyramid::operator=(const EKTerrainCacheToPyramid& other)
{
    if (this == &other)
        return *this;
    EKZRPItemBuilder::operator=(other);
    m_header = other.m_header;
    m_strSavePath = other.m_strSavePath;
    m_strCachePath = other.m_strCachePath;
    m_strCacheTileFileExt = other.m_strCacheTileFileExt;
    m_bUseRestrictedRegion = other.m_bUseRestrictedRegion;
    m_restrictedRange = other.m_restrictedRange;
    m_restrictPolygons = other.m_restrictPolygons;
    m_levelIndexInfo.Copy(other.m_levelIndexInfo);
    m_nIndexEntrySize = other.m_nIndexEntrySize;
    // The clipper is not assigned from the other object: it is handed the address of a polygon
    // list, and that has to be this object's own.
    UpdateClipper();
    return *this;
}

void EKTerrainCacheToPyramid::SetRestrictedRegions(EKFeatureList* pList)
{
    // Collect adds to whatever list and box it is given, so both are emptied here, while the two
    // Add methods below accumulate.
    m_restrictPolygons.Release(false);
    m_restrictedRange.SetEmpty();
    AddFetureListToRestricRange(pList);
}

void EKTerrainCacheToPyramid::AddFetureListToRestricRange(EKFeatureList* pList)
{
    EKRestrictPolygons::Collect(pList, m_restrictPolygons, m_restrictedRange);
    UpdateClipper();
}

void EKTerrainCacheToPyramid::AddFetureToRestricRange(EKFeature* pFeature)
{
    EKRestrictPolygons::Collect(pFeature, m_restrictPolygons, m_restrictedRange);
    UpdateClipper();
}

void EKTerrainCacheToPyramid::UpdateClipper()
{
    m_clipper.SetRestricBounds(m_restrictedRange);
    m_clipper.SetRestricFeatureList(m_restrictPolygons.IsEmpty() ? nullptr : &m_restrictPolygons);
}

bool EKTerrainCacheToPyramid::LoadGTT(const EKString& strPath)
{
    EKMarkup xml;
    if (!xml.Load(strPath) || !xml.FindElem("DataDefine"))
        return false;
    xml.IntoElem();
    // A missing "TileSize" leaves the position where it was for "FileSize".
    if (xml.FindElem("TileSize") || xml.FindElem("FileSize"))
        m_header.SetTileSampleSize(std::atoi(xml.GetData().Cstr()));
    // Starting from the header's current shape keeps whichever of the two counts the description
    // lacks.
    int nBagRows = m_header.GetTileBagRows(), nBagCols = m_header.GetTileBagCols();
    if (xml.FindElem("BagSubRows"))
        nBagRows = std::atoi(xml.GetData().Cstr());
    if (xml.FindElem("BagSubCols"))
        nBagCols = std::atoi(xml.GetData().Cstr());
    m_header.SetTileBagInfo(nBagRows, nBagCols);
    // The path is resolved against the folder that holds the description.
    if (xml.FindElem("LocalPath"))
        m_strCachePath = EKFile::GetFttpAbsolutePath(EKFile::GetDir(strPath), xml.GetData());
    if (xml.FindElem("FileExt"))
    {
        m_strCacheTileFileExt = xml.GetData();
        // The header's type comes from the fixed "zbz" whatever extension was read; the extension
        // itself goes into the file names ReadBag builds.
        m_header.SetTileFileType(EKUtility::GetTileFileTypeFromExt("zbz"));
    }
    if (xml.FindElem("Range"))
    {
        xml.IntoElem();
        double west, south, east, north;
        // The current bounds are read first so that an edge missing from the description keeps its
        // value. The search needs the elements in the order west, east, south, north, followed by
        // the two levels.
        m_header.GetBounds(west, south, east, north);
        const char* names[4] = {"west", "east", "south", "north"};
        double* values[4] = {&west, &east, &south, &north};
        for (int i = 0; i < 4; ++i)
        {
            if (xml.FindElem(names[i]))
                *values[i] = std::atof(xml.GetData().Cstr());
        }
        m_header.SetBounds(west, south, east, north);
        if (xml.FindElem("levelBegin"))
            m_header.SetBeginLevel(std::atoi(xml.GetData().Cstr()));
        if (xml.FindElem("levelEnd"))
            m_header.SetEndLevel(std::atoi(xml.GetData().Cstr()));
    }
    // This replaces a grid type set before the load, so a different one has to be set afterwards.
    m_header.SetGeoGridType(EKEGeoGridType(0));
    return true;
}

uint64_t EKTerrainCacheToPyramid::CaclTotalTiles() const
{
    if (!m_header.IsUsable())
        return 0;
    // A local array takes the records, so counting does not disturb those GetIndexPos reads.
    EKArray<EKLeveIndexlInfo> records;
    return EKZRPGrid::LevelRecords(m_header, records);
}

void EKTerrainCacheToPyramid::CalcIndexLevelInfo()
{
    // With an unusable header the old records are dropped, so that no position is computed from an
    // outdated layout.
    if (m_header.IsUsable())
        EKZRPGrid::LevelRecords(m_header, m_levelIndexInfo);
    else
        m_levelIndexInfo.RemoveAll();
}

void EKTerrainCacheToPyramid::GetRC(int& nRow, int& nCol, double dLon, double dLat, int nLevel) const
{
    EKZRPGrid::ItemRC(m_header, nRow, nCol, dLon, dLat, nLevel);
}

void EKTerrainCacheToPyramid::GetDestTileBounds(EKRect2d& bounds, int nLevel, int nRow, int nCol) const
{
    bounds = EKZRPGrid::ItemBounds(m_header, nLevel, nRow, nCol);
}

uint64_t EKTerrainCacheToPyramid::GetIndexPos(int nLevel, int nRow, int nCol) const
{
    uint64_t nPos = 0;
    EKZRPLayoutWriter::EntryPos(m_levelIndexInfo, nLevel, nRow, nCol, nPos);
    return nPos;
}

int EKTerrainCacheToPyramid::GetRegionValidTerrainData(EKTerrainTileBag* pBag, const EKRect2d& bounds,
                                                       unsigned char*& pOut, unsigned int& nSize)
{
    pOut = nullptr;
    nSize = 0;
    if (!pBag || !pBag->UnCompressData())
        return 0;
    // A tile spans d degrees and its n samples include both edges, hence n - 1 steps: at level 3
    // with 33 samples, d is 45 and step is 1.40625. For n = 1 the step is 0, which avoids a
    // division by zero and puts the sample on the tile's south-west corner.
    const double d = 360.0 / std::ldexp(1.0, pBag->GetLevel());
    const int n = pBag->GetSampleSize();
    const double step = n > 1 ? d / (n - 1) : 0.0;
    bool bHasData = false;
    for (int i = pBag->GetFirstTileRow(); i < pBag->GetFirstTileRow() + pBag->GetTileRows(); ++i)
    {
        for (int j = pBag->GetFirstTileCol(); j < pBag->GetFirstTileCol() + pBag->GetTileCols(); ++j)
        {
            for (int k = 0; k < n; ++k)
            {
                // Offsets count from the corner of the whole bag, even when the stored tiles start
                // past 0: with d = 45, tile row 2 begins 90 degrees above bounds.bottom.
                const double lat = bounds.bottom + i * d + k * step;
                for (int l = 0; l < n; ++l)
                {
                    // Masking changes the caller's bag in place. Only a sample inside the region
                    // with a magnitude of at least 1e-10 counts as data, so a bag that is flat
                    // zero there is reported as empty.
                    if (!IsPointInRestricRegion(bounds.left + j * d + l * step, lat))
                        pBag->SetValue(i, j, k, l, 0.0);
                    else if (std::fabs(pBag->GetValue(i, j, k, l)) >= 1e-10)
                        bHasData = true;
                }
            }
        }
    }
    if (!bHasData || !pBag->CompressData(pBag->GetCompressType()))
        return 0;
    // The stream writes into fixed memory, so the buffer has to hold the compressed data and
    // whatever else Save writes.
    const uint64_t nCapacity = uint64_t(pBag->GetCompressedSize()) + 80;
    std::unique_ptr<unsigned char[]> bytes(new unsigned char[nCapacity]);
    EKMemStream stream;
    if (!stream.Open(bytes.get(), nCapacity, 1) || !pBag->Save(stream))
        return 0;
    nSize = unsigned(stream.GetLength());
    // The caller now owns the array and frees it with delete[]; on the returns above, pOut is
    // still null and nSize 0.
    pOut = bytes.release();
    return 2;
}

// Returns null for a file that is missing, empty, too long or read short, and for a bag with
// nothing left after masking. nLength is nonzero only together with a returned array.
unsigned char* EKTerrainCacheToPyramid::ReadBag(int nLevel, int nRow, int nCol, uint32_t& nLength)
{
    nLength = 0;
    EKString tail;
    tail.Format("/%d/%d/%d.%s", nLevel, nRow, nCol, m_strCacheTileFileExt.Cstr());
    EKFStream file;
    if (!file.Open(m_strCachePath + tail, 2, 8192))
        return nullptr;
    const uint64_t nSize = file.GetLength();
    // Entries hold 32-bit lengths.
    if (nSize == 0 || nSize > 0xFFFFFFFFu)
        return nullptr;
    std::unique_ptr<unsigned char[]> bytes(new unsigned char[nSize]);
    if (file.Load(bytes.get(), nSize) != nSize)
        return nullptr;
    // With the restriction off, the file's bytes are handed over without being parsed as a bag.
    if (!m_bUseRestrictedRegion)
    {
        nLength = uint32_t(nSize);
        return bytes.release();
    }
    EKTerrainTileBag bag(nLevel, nRow, nCol);
    if (!bag.Load(bytes.get(), uint32_t(nSize)))
        return nullptr;
    unsigned char* pOut = nullptr;
    unsigned int nOut = 0;
    if (GetRegionValidTerrainData(&bag, EKZRPGrid::ItemBounds(m_header, nLevel, nRow, nCol), pOut, nOut) != 2)
        return nullptr;
    nLength = nOut;
    return pOut;
}

bool EKTerrainCacheToPyramid::Convert()
{
    m_header.ClampLatLonBounds();
    // Without polygons the full bounds apply; otherwise the box is cut to them, so a box from 10
    // to 50 against bounds from 30 to 90 leaves 30 to 50. The result stays in m_restrictedRange
    // and, further down, in the header, so a later Convert starts from it.
    if (m_restrictedRange.IsEmpty())
        m_restrictedRange = m_header.GetBounds();
    else if (!m_restrictedRange.IntersectRect(m_header.GetBounds()))
        m_restrictedRange.SetEmpty();
    UpdateClipper();
    // Polygons that miss the bounds leave no range: nothing to pack, and no file replaced.
    if (m_restrictedRange.IsEmpty())
        return false;
    m_header.SetBounds(m_restrictedRange);
    m_header.SetIndexSizePos(EKZRPLayoutWriter::INDEX_SIZE_POS);
    if (!m_header.IsUsable())
        return false;
    // The records depend on the header's bounds, so they come after SetBounds; their total sizes
    // the index, which is written before the bags.
    const uint64_t nTotal = EKZRPGrid::LevelRecords(m_header, m_levelIndexInfo);
    if (nTotal == 0)
        return false;

    EKZRPLayoutWriter writer;
    if (!writer.Open(m_strSavePath, m_header) || !writer.WriteIndex(nTotal))
        return false;
    // The box test spares opening files of bags that lie outside; the polygon test follows per
    // sample inside ReadBag.
    auto produce = [&](int level, int row, int col, const EKRect2d& bounds, uint32_t& nLength) -> unsigned char* {
        // Touching counts as overlapping.
        if (m_bUseRestrictedRegion && !bounds.IsIntersect(m_restrictedRange))
            return nullptr;
        return ReadBag(level, row, col, nLength);
    };
    return WriteItems(writer, m_header, m_levelIndexInfo, nTotal, false, false, produce);
}

} // namespace EKC
