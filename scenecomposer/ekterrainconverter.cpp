/*
 * Samples terrain sources into a folder tree of bag files, with a description beside it. Convert
 * and ConvertToProCache share one path: Prepare checks the folder, caps the end level and writes
 * the description, ConvertLevel walks the bags the range touches, and WriteBag has FillBag gather
 * the tiles before it compresses and saves them. The bProjected flag selects the grid and also
 * decides how empty bags, progress and cancel are handled. The sources live in m_registry, which
 * receives the region settings too, and one sample buffer is reused from bag to bag.
 */
#include "ekterrainconverter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "ekfile.h"
#include "ekleveindexlinfo.h"
#include "ekmath.h"
#include "ekmemstream.h"
#include "ekterrainaccessor.h"
#include "ekterraintilebag.h"
#include "ektilesdata.h"
#include "ekutility.h"

namespace EKC {

namespace {

// Bag of a tile: floor division, so a tile west of −180 is not counted in bag 0.
int BagOf(int nTile, int nPerBag)
{
    // Plain division rounds toward zero and would put tile -1 in bag 0. With 4 tiles per bag, -1
    // and -4 give bag -1, and -5 gives bag -2.
    return nTile >= 0 ? nTile / nPerBag : -((-nTile + nPerBag - 1) / nPerBag);
}

} // namespace

EKTerrainConverter::EKTerrainConverter() : m_range(-180.0, 90.0, 180.0, -90.0) {}

EKTerrainConverter::EKTerrainConverter(const EKString& strNasaPath, const EKString& strSavePath, int,
                                       int nNasaBeginLevel, int nNasaEndLevel, EKRect2d range)
    : EKTerrainConverter()
{
    m_strNasaPath = strNasaPath;
    m_strSavePath = strSavePath;
    m_nNasaBeginLevel = nNasaBeginLevel;
    m_nNasaEndLevel = nNasaEndLevel;
    // The range is only stored here; the registry gets it when AddTerrainAccessor is called.
    m_range = range;
}

void EKTerrainConverter::SetRectFilledIn(const EKRect2d& rect)
{
    m_rectFilledIn = rect;
    m_registry.SetRectFilledIn(rect);
}

void EKTerrainConverter::SetSmoothRangeFilledIn(double dRange)
{
    m_dSmoothRange = dRange;
    m_registry.SetSmoothRangeFilledIn(dRange);
}

void EKTerrainConverter::SetConverRange(const EKRect2d& range)
{
    m_range = range;
    m_registry.SetRestricRegion(range);
}

void EKTerrainConverter::SetUseRestricRegion(bool bUse)
{
    m_bUseRestric = bUse;
    m_registry.SetUseRestricRegion(bUse);
}

// All settings are sent again after each added source, so callers may configure the converter
// before or after adding sources.
void EKTerrainConverter::AddTerrainAccessor(EKTerrainAccessor* pAccessor)
{
    m_registry.AddTerrainAccessor(pAccessor);
    m_registry.SetRectFilledIn(m_rectFilledIn);
    m_registry.SetSmoothRangeFilledIn(m_dSmoothRange);
    m_registry.SetRestricRegion(m_range);
    m_registry.SetUseRestricRegion(m_bUseRestric);
}

bool EKTerrainConverter::Prepare()
{
    // Trimming first turns a path of blanks into an empty one, which is then rejected. The save
    // folder must already exist; the level and row folders below it are created during the run.
    m_strSavePath.TrimLeft();
    EKFile::EKFileStatus status;
    if (m_strSavePath.IsEmpty() || !EKFile::GetStatus(m_strSavePath, status) || !status.m_bDirectory)
        return false;
    // BagOf divides by these counts, so zero must not get past this point.
    if (m_nBagSubRows < 1 || m_nBagSubCols < 1)
        return false;
    // The end level can only go down here, and the lowered value stays in the member for later
    // runs. It is capped before the description is saved, so the description names the levels that
    // are converted.
    m_nDestEndLevel = std::min(m_nDestEndLevel, m_registry.ComputeSkyfoldEndLevel(m_nTileSamples));
    EKSLevelBounds levelBounds;
    levelBounds.bounds = m_range;
    levelBounds.beginLevel = m_nDestBeginLevel;
    levelBounds.endLevel = m_nDestEndLevel;
    return EKUtility::SaveGTT(m_strSavePath + "/" + m_strDestDataName + ".gtt", levelBounds, m_nTileSamples,
                              m_nBagSubRows, m_nBagSubCols, std::atoi(m_strVersion.Cstr()), m_strDestDataName, "./",
                              " ");
}

// Gives the first and last tile of the range, both inclusive. In the longitude/latitude grid at
// level 2, d is 90, so longitude 10 falls in column 2, which spans 0 to 90.
EKTerrainConverter::LevelRange EKTerrainConverter::RangeOf(int nLevel, bool bProjected) const
{
    LevelRange r;
    if (bProjected)
    {
        EKMath::GetProColRow(r.c0, r.r0, m_range.left, m_range.bottom, nLevel);
        EKMath::GetProColRow(r.c1, r.r1, m_range.right, m_range.top, nLevel);
        return r;
    }
    const double d = 360.0 / std::ldexp(1.0, nLevel);
    r.c0 = EKMath::GetColFromLongitudeD(m_range.left, d);
    r.c1 = EKMath::GetColFromLongitudeD(m_range.right, d);
    r.r0 = EKMath::GetRowFromLatitudeD(m_range.bottom, d);
    r.r1 = EKMath::GetRowFromLatitudeD(m_range.top, d);
    return r;
}

uint64_t EKTerrainConverter::CountBags(bool bProjected) const
{
    uint64_t nTotal = 0;
    for (int level = m_nDestBeginLevel; level <= m_nDestEndLevel; ++level)
    {
        const LevelRange r = RangeOf(level, bProjected);
        // Both end bags count, hence the + 1: columns 2 to 9 with 4 per bag touch bags 0 to 2,
        // which makes 3. An inverted range gives no positive count and adds nothing.
        const int64_t cols = int64_t(BagOf(r.c1, m_nBagSubCols)) - BagOf(r.c0, m_nBagSubCols) + 1;
        const int64_t rows = int64_t(BagOf(r.r1, m_nBagSubRows)) - BagOf(r.r0, m_nBagSubRows) + 1;
        if (cols > 0 && rows > 0)
            nTotal += uint64_t(cols) * uint64_t(rows);
    }
    return nTotal;
}

bool EKTerrainConverter::Convert()
{
    if (!Prepare())
        return false;
    m_nBagsDone = 0;
    // Counting is skipped when nobody listens; ConvertLevel reads the total only for its progress
    // report.
    m_nTotalBags = m_pProgressFunc ? CountBags(false) : 0;
    for (int level = m_nDestBeginLevel; level <= m_nDestEndLevel; ++level)
    {
        if (!ConvertLevel(level, false))
            return false;
    }
    if (m_pProgressFunc)
        m_pProgressFunc(m_nUserData, 1.0, EKString());
    return true;
}

bool EKTerrainConverter::ConvertToProCache()
{
    if (!Prepare())
        return false;
    // ConvertLevel returns false only on a cancel, which it does not check in the projected grid,
    // so its result is not needed.
    for (int level = m_nDestBeginLevel; level <= m_nDestEndLevel; ++level)
        ConvertLevel(level, true);
    return true;
}

bool EKTerrainConverter::ConvertLevel(int nLevel, bool bProjected)
{
    if (!bProjected && IsEscape())
        return false;
    m_nCurrentLevel = nLevel;
    const LevelRange r = RangeOf(nLevel, bProjected);
    EKString levelDir;
    levelDir.Format("%s/%d", m_strSavePath.Cstr(), nLevel);
    EKFile::MkDirEx(levelDir);
    // Sized for a full bag, so a bag cut by the range fits as well: 4 × 4 tiles take 16 × 1089 =
    // 17424 samples.
    m_buffer.assign(size_t(m_nBagSubRows) * size_t(m_nBagSubCols) * TILE_SAMPLES * TILE_SAMPLES, 0);
    const int y0 = BagOf(r.r0, m_nBagSubRows), y1 = BagOf(r.r1, m_nBagSubRows);
    const int x0 = BagOf(r.c0, m_nBagSubCols), x1 = BagOf(r.c1, m_nBagSubCols);
    for (int y = y0; y <= y1; ++y)
    {
        if (!bProjected && IsEscape())
            return false;
        m_nCurrentBagRow = y;
        EKString rowDir;
        rowDir.Format("%s/%d", levelDir.Cstr(), y);
        EKFile::MkDirEx(rowDir);
        // Only the first and last bag are cut; those between keep all their rows. With 4 rows per
        // bag, tile rows 6 to 9 become rows 2 to 3 of bag 1 and rows 0 to 1 of bag 2. Floor
        // division in BagOf keeps the result in 0 to 3 for negative rows too: row -1 is row 3 of
        // bag -1.
        const int subRow0 = y == y0 ? r.r0 - y * m_nBagSubRows : 0;
        const int subRow1 = y == y1 ? r.r1 - y * m_nBagSubRows : m_nBagSubRows - 1;
        for (int x = x0; x <= x1; ++x)
        {
            if (!bProjected)
            {
                if (IsEscape())
                    return false;
                // The report comes before the bag is built and leaves it out of the count, so a
                // run starts at 0 and the value 1 is left to Convert.
                if (m_pProgressFunc)
                    m_pProgressFunc(m_nUserData, m_nTotalBags ? double(m_nBagsDone) / double(m_nTotalBags) : 0.0,
                                    EKString());
                ++m_nBagsDone;
            }
            m_nCurrentBagCol = x;
            const int subCol0 = x == x0 ? r.c0 - x * m_nBagSubCols : 0;
            const int subCol1 = x == x1 ? r.c1 - x * m_nBagSubCols : m_nBagSubCols - 1;
            EKString bagPath;
            bagPath.Format("%s/%d.gttz", rowDir.Cstr(), x);
            // The result is not checked because false is the normal answer for a
            // longitude/latitude bag that no source reaches.
            WriteBag(bagPath, nLevel, y, x, subRow0, subRow1, subCol0, subCol1, bProjected);
        }
    }
    return true;
}

int EKTerrainConverter::FillBag(int nLevel, int nBagRow, int nBagCol, int nSubRow0, int nSubRow1, int nSubCol0,
                                int nSubCol1, bool bProjected)
{
    const double d = 360.0 / std::ldexp(1.0, nLevel);
    const size_t nTileSamples = size_t(TILE_SAMPLES) * TILE_SAMPLES;
    // Clearing makes a tile without a source read as 0 instead of showing samples of the previous
    // bag.
    std::fill(m_buffer.begin(), m_buffer.end(), short(0));
    int nPlaced = 0;
    size_t nTile = 0;
    for (int sr = nSubRow0; sr <= nSubRow1; ++sr)
    {
        const int row = nBagRow * m_nBagSubRows + sr;
        // nTile is the slot in the packed buffer, not the place in the full bag, and it advances
        // even when no source answers. For rows 2 to 3 and columns 1 to 3, the tile at row 3,
        // column 1 goes to slot 3, at sample 3267.
        for (int sc = nSubCol0; sc <= nSubCol1; ++sc, ++nTile)
        {
            const int col = nBagCol * m_nBagSubCols + sc;
            double west, east, south, north;
            if (bProjected)
                EKMath::GetProGeoRange(west, east, south, north, nLevel, row, col);
            else
            {
                // Rows start at -180 just like columns, so at level 2 row 1 spans -90 to 0.
                south = row * d - 180.0;
                north = south + d;
                west = col * d - 180.0;
                east = west + d;
            }
            const std::unique_ptr<EKTileSTerrain> record(
                m_registry.GetTerrainTileAt(nLevel, north, south, west, east, TILE_SAMPLES, m_fScale));
            if (record && record->GetElevationData())
            {
                // Copies 33 × 33 shorts, 2178 bytes, so a record has to hold at least that many;
                // TILE_SAMPLES is passed in the request for this reason.
                std::memcpy(&m_buffer[nTile * nTileSamples], record->GetElevationData(), TILE_BYTES);
                ++nPlaced;
            }
        }
    }
    return nPlaced;
}

bool EKTerrainConverter::WriteBag(const EKString& strPath, int nLevel, int nBagRow, int nBagCol, int nSubRow0,
                                  int nSubRow1, int nSubCol0, int nSubCol1, bool bProjected)
{
    const int nRows = nSubRow1 - nSubRow0 + 1, nCols = nSubCol1 - nSubCol0 + 1;
    const int nPlaced = nRows > 0 && nCols > 0
                            ? FillBag(nLevel, nBagRow, nBagCol, nSubRow0, nSubRow1, nSubCol0, nSubCol1, bProjected)
                            : 0;
    if (nPlaced == 0)
    {
        // A longitude/latitude bag without tiles gets no file, and
        // EKTerrainCacheToPyramid::ReadBag answers null for a bag it cannot open.
        if (!bProjected)
            return false;
        const unsigned char zero[4] = {0, 0, 0, 0};
        return EKFile::WriteDisposable(strPath, zero, sizeof zero);
    }
    EKTerrainTileBag bag;
    if (bProjected)
    {
        bag.SetLevel(nLevel);
        bag.SetBagRow(nBagRow);
        bag.SetBagCol(nBagCol);
    }
    // These four values tell a reader which part of the bag is stored; they must match the packing
    // order used by FillBag.
    bag.SetTileRows(nRows);
    bag.SetTileCols(nCols);
    bag.SetFirstTileRow(nSubRow0);
    bag.SetFirstTileCol(nSubCol0);
    bag.SetDataFormat(m_nDataFormat);
    bag.SetScale(m_fScale);
    bag.SetSampleSize(m_nTileSamples);
    // Only the filled slots are passed on: 2 rows of 3 tiles make 13068 bytes, whatever the
    // buffer's full size.
    bag.SetData(m_buffer.data(), uint32_t(nRows * nCols * TILE_BYTES));
    if (!bag.CompressData(m_nCompressType))
        return false;
    std::vector<unsigned char> bytes(size_t(bag.GetCompressedSize()) + EKTerrainTileBag::HEADER_SIZE);
    EKMemStream stream;
    if (!stream.Open(bytes.data(), bytes.size(), 1) || !bag.Save(stream))
        return false;
    // The length comes from the stream, so just the bytes Save produced reach the file.
    return EKFile::WriteDisposable(strPath, bytes.data(), size_t(stream.GetLength()));
}

} // namespace EKC
