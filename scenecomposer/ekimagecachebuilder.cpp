/*
 * Cuts a raster's finest level into tile files, then makes the coarser levels by reading child
 * tiles back from disk and shrinking four into one. Build finds an accessor by the file's
 * extension and hands it to ImportLatLonImgData, which calls BuildImgPyramid once the finest level
 * is done. The levels have to run from fine to coarse, because the files under the save path are
 * what links one level to the next. GetTileRange and GetTilePath serve both stages, so writing and
 * reading agree on which tiles belong to a level and where they lie.
 */
#include "ekimagecachebuilder.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "ekcachetilefile.h"
#include "ekfile.h"
#include "ekimagedata.h"
#include "ekimgutility.h"
#include "ekmath.h"
#include "ekpluginmanager.h"
#include "ekquadtilecomposer.h"
#include "ekrastersource.h"

namespace EKC {

namespace {

double TileSpan(int nLevel)
{
    // The divisor is an exact power of two: level 3 gives 180 / 8 = 22.5 degrees.
    return 180.0 / std::ldexp(1.0, nLevel);
}

// The delivered pixels in 4 bytes: a raster without alpha fills only 3-byte images with
// their coverage (a 4-byte one would stay transparent), so PNG tiles are widened afterwards.
const EKImageData& Widened(const EKImageData& image, EKImageData& wide)
{
    // The result refers to one of the two arguments, so it has to be used before either changes.
    // An image that is not 3 bytes per pixel, or one for which no wide copy can be made, comes
    // back as it is.
    if (image.GetPixelSize() != 3 || !wide.CreateData(image.GetWidth(), image.GetHeight(), EKPF_BYTE_BGRA))
        return image;
    for (int r = 0; r < image.GetHeight(); ++r)
    {
        const unsigned char* pSrc = image.GetData() + size_t(r) * image.GetWidthBytes();
        unsigned char* pDst = wide.GetData() + size_t(r) * wide.GetWidthBytes();
        for (int c = 0; c < image.GetWidth(); ++c, pSrc += 3, pDst += 4)
        {
            pDst[0] = pSrc[0];
            pDst[1] = pSrc[1];
            pDst[2] = pSrc[2];
            pDst[3] = 255;
        }
    }
    return wide;
}

} // namespace

EKImageCacheBuilder::~EKImageCacheBuilder()
{
    delete m_pRasterSource;
}

void EKImageCacheBuilder::SetSavePath(const EKString& strPath)
{
    std::string path = strPath.Str();
    // A path made only of "/" ends up empty; GetTilePath then still starts with the "/" of its own
    // format.
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    m_strSavePath = EKString(path);
}

bool EKImageCacheBuilder::Build()
{
    delete m_pRasterSource;
    // Cleared at once, since the returns below would otherwise leave a deleted pointer for the
    // destructor to delete again.
    m_pRasterSource = nullptr;
    EKPlugin* pPlugin = m_gPluginManager.FindPluginByExt("AccessorPlugin", EKFile::GetExt(m_strTIFFName));
    if (!pPlugin)
        return false;
    if (!pPlugin->IsRasterSourcePlugin())
    {
        // The plug-in found belongs to this method until it is stored in the member, so one of the
        // wrong kind is deleted here. The cast below relies on this check.
        delete pPlugin;
        return false;
    }
    m_pRasterSource = static_cast<EKRasterSource*>(pPlugin);
    if (!m_pRasterSource->OpenForRead(m_strTIFFName))
        return false;
    return ImportLatLonImgData(m_pRasterSource);
}

void EKImageCacheBuilder::Report(uint64_t nDone, uint64_t nTotal) const
{
    // A total of 0 reports 0 instead of dividing by it.
    if (m_pProgressFunc)
        m_pProgressFunc(m_nUserData, nTotal ? double(nDone) / double(nTotal) : 0.0, EKString());
}

bool EKImageCacheBuilder::ImportLatLonImgData(EKRasterSource* pSource)
{
    if (!pSource || pSource->GetBandCount() < 1)
        return false;
    int nFirstLevel = 0, nLastLevel = 0;
    pSource->ComputeTQLatLonLevel(nFirstLevel, nLastLevel, m_nTileSampleSize, 5);
    const EKRect2d bounds = pSource->GetLatLonBounds();
    if (nFirstLevel < 0 || nLastLevel < nFirstLevel || nLastLevel > 30 || bounds.IsEmpty())
        return false;
    const bool bPng = m_strTileFileType.CompareNoCase(".png") == 0;
    const enumPixelFormat eFormat = bPng ? EKPF_BYTE_BGRA : EKPF_BYTE_BGR;
    const bool bSourceAlpha = pSource->GetBandCount() >= 4 && !pSource->IsIgnoreAlpha();
    const int n = m_nTileSampleSize;
    EKImageData working, wide;
    // The 4-byte size is tested even when the working image has 3 bytes, because Widened may later
    // make a 4-byte image of the same size.
    if (!EKImageData::IsSizeAllowed(n, n, EKPF_BYTE_BGRA) ||
        !working.CreateData(n, n, bPng && bSourceAlpha ? EKPF_BYTE_BGRA : EKPF_BYTE_BGR))
        return false;
    std::fill(working.GetData(), working.GetData() + working.GetSize(), 0xFF);

    // The total covers both stages. BuildImgPyramid goes on counting from nDone, so the progress
    // does not start again.
    const uint64_t nTotal = CalcKVLatLonGridTotalTiles(bounds, nFirstLevel, nLastLevel);
    uint64_t nDone = 0;
    // Swaps the first and third band for the blue-first pixel formats; the fourth keeps its place.
    int bandOrder[4] = {2, 1, 0, 3};
    int r0, c0, r1, c1;
    GetTileRange(bounds, nLastLevel, r0, c0, r1, c1);
    for (int r = r0; r <= r1; ++r)
    {
        // The count goes up in the loop header, so a tile skipped by "continue" still moves the
        // progress on.
        for (int c = c0; c <= c1; ++c, ++nDone)
        {
            if (IsEscape())
                return false;
            Report(nDone, nTotal);
            EKRect2d tile;
            CalcTileBounds(tile, nLastLevel, r, c);
            const EKString path = GetTilePath(nLastLevel, r, c);
            const EKString dir = EKFile::GetDir(path);
            if (!EKFile::IsExist(dir))
                EKFile::MkDir(dir);
            EKImageData* pOut = nullptr;
            const GetchResult result = pSource->FetchImageData(&working, pOut, tile, bandOrder, false);
            // Takes over an image handed back through pOut before the result is tested, so it is
            // freed on the skipping path too.
            const std::unique_ptr<EKImageData> out(pOut);
            if (result != EKGR_DELIVERED)
                continue;
            const EKImageData& delivered = out ? *out : working;
            EKCacheTileFile::WriteImage(path, bPng ? Widened(delivered, wide) : delivered);
        }
    }
    working.Release();
    // The finest level is already on disk, so this starts one level above it. With a single level
    // the range is empty and the call returns at once.
    BuildImgPyramid(nFirstLevel, nLastLevel - 1, n, eFormat, nDone, nTotal, m_strTileFileType);
    if (!IsEscape() && m_pProgressFunc)
        m_pProgressFunc(m_nUserData, 1.0, EKString());
    return true;
}

void EKImageCacheBuilder::BuildImgPyramid(int nFirstLevel, int nLastLevel, int nTileSize, enumPixelFormat ePixelFormat,
                                          uint64_t nDone, uint64_t nTotal, const EKString& strTileFileType)
{
    EKQuadTileComposer composer;
    if (nLastLevel < nFirstLevel || !composer.Init(nTileSize, ePixelFormat))
        return;
    const EKRect2d bounds = m_pRasterSource->GetLatLonBounds();
    for (int level = nLastLevel; level >= nFirstLevel; --level)
    {
        int r0, c0, r1, c1;
        GetTileRange(bounds, level, r0, c0, r1, c1);
        for (int r = r0; r <= r1; ++r)
        {
            for (int c = c0; c <= c1; ++c, ++nDone)
            {
                Report(nDone, nTotal);
                // South-west, south-east, north-west, north-east: the southern row fills the
                // composite's first rows.
                std::unique_ptr<EKImageData> children[4];
                // Row 3, column 5 takes rows 6 and 7 and columns 10 and 11 of the finer level; q =
                // 2 is row 7, column 10, the north-west child.
                for (int q = 0; q < 4; ++q)
                    children[q].reset(LoadImageData(level + 1, 2 * r + q / 2, 2 * c + q % 2, strTileFileType, 0));
                const EKImageData* pComposite = composer.Compose(children);
                if (!pComposite)
                    continue;
                const std::unique_ptr<EKImageData> scaled(pComposite->GetScaleImage(nTileSize, nTileSize, true, 1));
                if (!scaled)
                    continue;
                const EKString path = GetTilePath(level, r, c);
                const EKString dir = EKFile::GetDir(path);
                if (!EKFile::IsExist(dir))
                    EKFile::MkDir(dir);
                EKCacheTileFile::WriteImage(path, *scaled);
            }
        }
    }
}

uint64_t EKImageCacheBuilder::CalcKVLatLonGridTotalTiles(const EKRect2d& bounds, int nFirstLevel, int nLastLevel)
{
    uint64_t nTotal = 0;
    for (int level = nFirstLevel; level <= nLastLevel; ++level)
    {
        int r0, c0, r1, c1;
        GetTileRange(bounds, level, r0, c0, r1, c1);
        // Both ends count, and the sums are done in 64 bits: rows 2 to 5 and columns 1 to 3 give 4
        // * 3 = 12 tiles.
        nTotal += uint64_t(int64_t(r1) - r0 + 1) * uint64_t(int64_t(c1) - c0 + 1);
    }
    return nTotal;
}

void EKImageCacheBuilder::CalcTileBounds(EKRect2d& bounds, int nLevel, int nRow, int nCol)
{
    const double t = TileSpan(nLevel);
    const double west = nCol * t - 180.0;
    const double south = nRow * t - 90.0;
    // At level 1 a tile spans 90 degrees, so row 1, column 2 runs from 0 to 90 both ways.
    bounds = EKRect2d(west, south + t, west + t, south);
}

void EKImageCacheBuilder::GetDestRC(int& nRow, int& nCol, double dLon, double dLat, int nLevel)
{
    const double t = TileSpan(nLevel);
    const int nCols = int(std::ldexp(1.0, nLevel + 1));
    // Clamping keeps a point on or beyond the grid's edge in the outermost tile. Level 1 has 4
    // columns and 2 rows, so the indices end at 3 and 1.
    nCol = std::min(std::max(EKMath::GetColFromLonDNasa(dLon, t), 0), nCols - 1);
    nRow = std::min(std::max(EKMath::GetRowFromLatDNasa(dLat, t), 0), nCols / 2 - 1);
}

void EKImageCacheBuilder::GetTileRange(const EKRect2d& bounds, int nLevel, int& nFirstRow, int& nFirstCol,
                                       int& nLastRow, int& nLastCol)
{
    GetDestRC(nFirstRow, nFirstCol, bounds.left, bounds.bottom, nLevel);
    GetDestRC(nLastRow, nLastCol, bounds.right, bounds.top, nLevel);
    const double t = TileSpan(nLevel);
    // With an east edge of 90 at level 1, column 3 starts at 3 * 90 - 180 = 90 and would hold
    // nothing of the bounds, so the last column becomes 2. The first test keeps at least one
    // column.
    if (nLastCol > nFirstCol && nLastCol * t - 180.0 >= bounds.right)
        --nLastCol;
    if (nLastRow > nFirstRow && nLastRow * t - 90.0 >= bounds.top)
        --nLastRow;
}

EKString EKImageCacheBuilder::GetTilePath(int nLevel, int nRow, int nCol) const
{
    EKString path;
    // Four digits are a minimum, not a limit: level 2, row 3, column 12 ends in
    // "2/0003/0003_0012.jpg".
    path.Format("%s/%s/%d/%04d/%04d_%04d%s", m_strSavePath.Cstr(), EKFile::GetTitle(m_strTIFFName).Cstr(), nLevel,
                nRow, nRow, nCol, m_strTileFileType.Cstr());
    return path;
}

EKImageData* EKImageCacheBuilder::LoadImageData(int nLevel, int nRow, int nCol, const EKString&, int) const
{
    const EKString path = GetTilePath(nLevel, nRow, nCol);
    return EKFile::IsExist(path) ? EKImgUtility::LoadImageData(path) : nullptr;
}

} // namespace EKC
