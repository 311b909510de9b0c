/*
 * Resamples image accessors level by level into a folder of encoded tiles, with an XML description
 * beside them. Convert writes the description, counts the tiles for the progress and runs
 * ConvertLevel from the begin level up until one reports a cancel. ConvertLevel asks the accessor
 * manager for the pixels of a tile and, when clipping applies, sends a tile that reaches over the
 * range through FetchValidDataFromImage. The range and the restriction flag are held here and in
 * the accessors alike, so later changes have to go through the setters.
 */
#include "ekimagecacheconverter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "ekcachetilefile.h"
#include "ekfile.h"
#include "ekimageaccessor.h"
#include "ekimagedata.h"
#include "ekmarkup.h"
#include "ekmath.h"
#include "ekutility.h"

namespace EKC {

namespace {

const double kInsideTolerance = 1e-16;

double TileSpan(int nLevel)
{
    // Twice the span that the other tile builder uses for the same level: level 3 gives 360 / 8 =
    // 45 degrees.
    return 360.0 / std::ldexp(1.0, nLevel);
}

// Both ends are included. When a last index is below its first, CaclTotalTiles counts nothing and
// the loops of ConvertLevel write no tile.
struct TileRange
{
    int firstRow, firstCol, lastRow, lastCol;
};

TileRange RangeAt(const EKRect2d& range, int nLevel)
{
    const double s = TileSpan(nLevel);
    // The order follows the fields of TileRange. Rows grow northwards, so the bottom edge gives
    // the first row.
    return {EKMath::GetRowFromLatitudeD(range.bottom, s), EKMath::GetColFromLongitudeD(range.left, s),
            EKMath::GetRowFromLatitudeD(range.top, s), EKMath::GetColFromLongitudeD(range.right, s)};
}

EKString Formatted(const char* format, double v)
{
    EKString text;
    text.Format(format, v);
    return text;
}

} // namespace

EKImageCacheConverter::EKImageCacheConverter(const EKString& strSavePath, const EKString& strFileExt,
                                             int nSampleSize, int nBeginLevel, int nEndLevel, const EKRect2d& range,
                                             const EKString& strDataName, const EKString& strDataVersion)
    : m_strSavePath(strSavePath), m_strDataName(strDataName), m_strFileExt(strFileExt), m_nEndLevel(nEndLevel),
      m_nBeginLevel(nBeginLevel), m_nSampleSize(nSampleSize), m_strDataVersion(strDataVersion),
      m_convertRange(range)
{
}

void EKImageCacheConverter::SetConverRange(const EKRect2d& range)
{
    m_convertRange = range;
    m_accessorManager.SetRestrictedRegion(range);
}

void EKImageCacheConverter::SetUseRestrictedRegion(bool bUse)
{
    m_bUseRestrictedRegion = bUse;
    m_accessorManager.SetUseRestrictedRegion(bUse);
}

void EKImageCacheConverter::AddImageAccessor(EKImageAccessor* pAccessor)
{
    if (pAccessor)
    {
        // An accessor added after SetConverRange or SetUseRestrictedRegion has missed those calls,
        // so it gets the current values here.
        pAccessor->SetRestrictedRegion(m_convertRange);
        pAccessor->SetUseRestrictedRegion(m_bUseRestrictedRegion);
    }
    m_accessorManager.AddImageAccessor(pAccessor);
}

void EKImageCacheConverter::Convert()
{
    // The trimmed path is kept in the member; one made only of blanks becomes empty and ends the
    // run.
    m_strSavePath.TrimLeft();
    if (m_strSavePath.IsEmpty() || !EKFile::IsExist(m_strSavePath))
        return;
    // Written before the tiles, so a cancelled run has already tried to save it.
    WriteDescriptionFile();
    m_nTotalTiles = CaclTotalTiles();
    m_nDoneTiles = 0;
    for (int level = m_nBeginLevel; level <= m_nEndLevel; ++level)
    {
        if (!ConvertLevel(level))
            return;
    }
    if (m_pProgressFunc)
        m_pProgressFunc(m_nUserData, 1.0, EKString());
}

bool EKImageCacheConverter::WriteDescriptionFile()
{
    EKMarkup xml;
    xml.SetDoc(EKUtility::GetDefaultXmlFileHeader());
    xml.AddElem("DataDefine");
    xml.IntoElem();
    xml.AddElem("Name", m_strDataName);
    xml.AddElem("Version", m_strDataVersion);
    xml.AddElem("FileSize", EKString::From(m_nSampleSize));
    xml.AddElem("LocalPath", "./");
    xml.AddElem("NetPath", " ");
    xml.AddElem("FileExt", m_strFileExt);
    xml.AddElem("Range");
    xml.IntoElem();
    // "%f" keeps six decimals, so an edge of 12.3456789 is stored as 12.345679.
    xml.AddElem("west", Formatted("%f", m_convertRange.left));
    xml.AddElem("east", Formatted("%f", m_convertRange.right));
    xml.AddElem("south", Formatted("%f", m_convertRange.bottom));
    xml.AddElem("north", Formatted("%f", m_convertRange.top));
    // The levels go inside "Range" because LoadGIT looks for them after stepping into that
    // element.
    xml.AddElem("levelBegin", EKString::From(m_nBeginLevel));
    xml.AddElem("levelEnd", EKString::From(m_nEndLevel));
    return xml.Save(m_strSavePath + "/" + m_strDataName + ".git");
}

uint64_t EKImageCacheConverter::CaclTotalTiles() const
{
    uint64_t nTotal = 0;
    for (int level = m_nBeginLevel; level <= m_nEndLevel; ++level)
    {
        const TileRange t = RangeAt(m_convertRange, level);
        // Rows 4 to 6 and columns 2 to 5 give 3 * 4 = 12. Without the test, a reversed range would
        // turn a negative count into a huge unsigned one.
        if (t.lastRow >= t.firstRow && t.lastCol >= t.firstCol)
            nTotal += uint64_t(int64_t(t.lastRow) - t.firstRow + 1) * uint64_t(int64_t(t.lastCol) - t.firstCol + 1);
    }
    return nTotal;
}

bool EKImageCacheConverter::IsInsideRange(const EKRect2d& tile) const
{
    const EKRect2d& r = m_convertRange;
    // The whole tile has to lie in the range; sharing an edge from the inside is allowed, and such
    // a tile is written without clipping.
    return tile.left >= r.left - kInsideTolerance && tile.top <= r.top + kInsideTolerance &&
           tile.right <= r.right + kInsideTolerance && tile.bottom >= r.bottom - kInsideTolerance;
}

bool EKImageCacheConverter::ConvertLevel(int nLevel)
{
    // A cancelled run makes no further folder.
    if (IsEscape())
        return false;
    const TileRange t = RangeAt(m_convertRange, nLevel);
    EKString levelDir;
    levelDir.Format("%s/%d", m_strSavePath.Cstr(), nLevel);
    EKFile::MkDir(levelDir);
    const int n = m_nSampleSize;
    const enumPixelFormat eFormat = m_strFileExt.CompareNoCase("png") == 0 ? EKPF_BYTE_BGRA : EKPF_BYTE_BGR;
    EKImageData image;
    // The 4-byte size is tested for 3-byte formats too, because the clip buffer below takes n * n
    // * 4 bytes.
    if (!EKImageData::IsSizeAllowed(n, n, EKPF_BYTE_BGRA) || !image.CreateData(n, n, eFormat))
        return true;
    std::vector<unsigned char> clip(size_t(n) * size_t(n) * 4);
    // JPEG has no alpha channel, so transparent pixels could not be stored and its tiles are
    // written whole.
    const bool bClipping = m_bUseRestrictedRegion && m_strFileExt.CompareNoCase("jpeg") != 0;
    const double s = TileSpan(nLevel);
    m_nCurLevel = nLevel;
    for (int row = t.firstRow; row <= t.lastRow; ++row)
    {
        if (IsEscape())
            return false;
        EKString rowDir;
        rowDir.Format("%s/%d", levelDir.Cstr(), row);
        EKFile::MkDir(rowDir);
        m_nCurRow = row;
        for (int col = t.firstCol; col <= t.lastCol; ++col)
        {
            if (IsEscape())
                return false;
            if (m_pProgressFunc)
                m_pProgressFunc(m_nUserData, m_nTotalTiles ? double(m_nDoneTiles) / double(m_nTotalTiles) : 0.0,
                                EKString());
            // Raised before the fetch, so tiles left out count as well. With four tiles the
            // reports are 0, 0.25, 0.5 and 0.75, and Convert adds the final 1.
            ++m_nDoneTiles;
            m_nCurCol = col;
            // At level 3, row 5, column 2 has its west edge at 2 * 45 - 180 = -90 and its south
            // edge at 5 * 45 - 180 = 45.
            const double west = col * s - 180.0, south = row * s - 180.0;
            const EKRect2d tile(west, south + s, west + s, south);
            // One image serves the whole level. Without this reset, the flag of the tile before
            // could pass old pixels off as new ones.
            image.m_bHasData = 0;
            if (!m_accessorManager.GetImageData(&image, nLevel, tile.top, tile.bottom, tile.left, tile.right, n,
                                                true) ||
                !image.m_bHasData)
                continue;
            EKString path;
            path.Format("%s/%d.%s", rowDir.Cstr(), col, m_strFileExt.Cstr());
            if (bClipping && !IsInsideRange(tile))
            {
                FetchValidDataFromImage(clip.data(), &image, m_convertRange, tile);
                // The clip buffer has 32 bits per pixel whatever the format of the image it was
                // filled from.
                EKCacheTileFile::WritePixels(path, clip.data(), n, n, 32);
            }
            else
                EKCacheTileFile::WritePixels(path, image.GetData(), n, n, 8 * image.GetPixelSize());
        }
    }
    return true;
}

void EKImageCacheConverter::FetchValidDataFromImage(unsigned char* pBuffer, const EKImageData* pImage,
                                                    const EKRect2d& range, const EKRect2d& tile)
{
    const int n = pImage->GetWidth();
    // Zero is transparent, so whatever the copying below does not reach, including after an early
    // return, stays clear.
    std::memset(pBuffer, 0, size_t(n) * size_t(n) * 4);
    const double dx = tile.Width() / n, dy = tile.Height() / n;
    int c0 = 0, c1 = n, r0 = 0, r1 = n;
    // Rounding inwards drops pixels that are only partly in the range. With a tile from 0 to 8, n
    // = 4 and a range from 3 to 7, dx is 2, c0 = ceil(1.5) = 2 and c1 = floor(3.5) = 3, so only
    // column 2 is kept.
    if (tile.left < range.left)
        c0 = int(std::ceil((range.left - tile.left) / dx));
    if (tile.right > range.right)
        c1 = int(std::floor(n - (tile.right - range.right) / dx));
    // Row 0 is the southern row, so the bottom edge sets the first row and the top edge the last.
    if (tile.bottom < range.bottom)
        r0 = int(std::ceil((range.bottom - tile.bottom) / dy));
    if (tile.top > range.top)
        r1 = int(std::floor(n - (tile.top - range.top) / dy));
    c0 = std::max(c0, 0);
    r0 = std::max(r0, 0);
    c1 = std::min(c1, n);
    // The image may have fewer rows than columns, and reading must end with its own height. A tile
    // wholly outside the range ends with an empty row or column span.
    r1 = std::min(r1, std::min(n, pImage->GetHeight()));
    const int nPixel = pImage->GetPixelSize();
    if (nPixel != 3 && nPixel != 4)
        return;
    for (int r = r0; r < r1; ++r)
    {
        const unsigned char* pSrc = pImage->GetData() + int64_t(r) * pImage->GetWidthBytes();
        unsigned char* pDst = pBuffer + int64_t(r) * n * 4;
        if (nPixel == 4)
        {
            // A negative count would turn into a huge size_t in memcpy.
            if (c1 > c0)
                std::memcpy(pDst + c0 * 4, pSrc + c0 * 4, size_t(c1 - c0) * 4);
            continue;
        }
        for (int c = c0; c < c1; ++c)
        {
            std::memcpy(pDst + c * 4, pSrc + c * 3, 3);
            pDst[c * 4 + 3] = 255;
        }
    }
}

} // namespace EKC
