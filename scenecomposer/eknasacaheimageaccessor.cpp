/*
 * Answers image requests from a folder of cached tiles numbered from the south-west corner.
 * OpenDataset fills the tile width, level 0 size, bounds and cache path from an XML description.
 * GetImageData checks the two sizes, maps the request's level to one of the cache's and hands a
 * temporary NasaLayout to SampleRect. The layout supplies the tile numbering, the region test and
 * the tile loading.
 */
#include "eknasacaheimageaccessor.h"

#include <cmath>
#include <cstdlib>

#include "ekfile.h"
#include "ekimgutility.h"
#include "ekmarkup.h"
#include "ektilelayout.h"

namespace EKC {

namespace {

const double kTolerance = 1e-10;
// Coarser than this the tile numbers would not fit an int.
const int kMaxLevel = 30;

class NasaLayout : public EKTileLayout
{
public:
    NasaLayout(const EKImageAccessor& accessor, const EKString& strFolder, const EKString& strExt, double dL0)
        : m_bRestrict(accessor.IsUseRestrictedRegion()), m_region(accessor.GetRestrictedRegion()),
          m_bounds(accessor.GetBounds()), m_strFolder(strFolder), m_strExt(strExt), m_dL0(dL0)
    {
    }
    unsigned char ClearByte() const override { return 0xFF; }
    bool Accept(double lon, double lat) const override
    {
        return (!m_bRestrict || m_region.PtInRect(lon, lat, kTolerance)) && m_bounds.PtInRect(lon, lat, kTolerance);
    }
    void Locate(double lon, double lat, int level, double& col, double& row) const override
    {
        // The tile width halves with each level: an L0 size of 36 degrees gives 9-degree tiles at
        // level 2, so longitude 0 is column 20.0 and latitude 0 is row 10.0.
        const double dTile = m_dL0 / std::ldexp(1.0, level);
        col = (lon + 180.0) / dTile;
        row = (lat + 90.0) / dTile;
    }
    void TileOf(double col, double row, int, int& nCol, int& nRow) const override
    {
        // Rounding down rather than towards zero keeps -0.2 in tile -1 instead of merging it with
        // tile 0. The level is not needed, as Locate has already scaled by it.
        nCol = ToIndex(std::floor(col));
        nRow = ToIndex(std::floor(row));
    }
    int LowestLevel() const override { return 0; }
    EKImageData* ReadTile(int level, int row, int col) override
    {
        return EKImgUtility::LoadImageData(EKFileCaheImageAccessor::CacheTilePath(m_strFolder, level, row, col, m_strExt));
    }

private:
    bool m_bRestrict;
    EKRect2d m_region;
    EKRect2d m_bounds;
    EKString m_strFolder;
    EKString m_strExt;
    double m_dL0;
};

// The text of child element name of the current main element, from any position.
bool ChildData(EKMarkup& markup, const char* name, EKString& strData)
{
    markup.ResetChildPos();
    if (!markup.FindChildElem(name))
        return false;
    strData = markup.GetChildData();
    return true;
}

} // namespace

int EKNasaCaheImageAccessor::MapLevel(int nLevel, int nCount) const
{
    // With equal tile and request widths and an L0 size of 36 the ratio is 0.1 and its log2 about
    // -3.32, rounded down to -4, so request level 10 maps to cache level 6.
    const double dRatio = m_nFileSize * m_dL0TileSize / (double(nCount) * 360.0);
    const double dLevel = nLevel + std::floor(std::log2(dRatio));
    // Negated so that NaN ends at level 0 too, as does the minus infinity of a zero ratio; neither
    // may reach the cast to int.
    if (!(dLevel > 0.0))
        return 0;
    // Beyond the finest level any cache can number; GetImageData answers false there.
    return dLevel > kMaxLevel ? kMaxLevel + 1 : int(dLevel);
}

bool EKNasaCaheImageAccessor::GetImageData(EKImageData* pImage, int nLevel, double dNorth, double dSouth,
                                           double dWest, double dEast, int nCount, bool bFallback)
{
    if (m_nFileSize <= 0 || !(m_dL0TileSize > 0.0) || !std::isfinite(m_dL0TileSize) || nCount < 2)
        return false;
    const int nLevelCache = MapLevel(nLevel, nCount);
    if (nLevelCache > kMaxLevel)
        return false;
    NasaLayout layout(*this, m_strCachePath, m_strNasaFileExt, m_dL0TileSize);
    return SampleRect(layout, pImage, nLevelCache, dNorth, dSouth, dWest, dEast, nCount, bFallback);
}

void EKNasaCaheImageAccessor::OpenDataset(const EKString& strPath)
{
    const EKString strFolder = EKFile::GetDir(strPath);
    EKMarkup markup;
    if (!markup.Load(strPath) || !markup.FindElem("DataDefine"))
        return;
    EKString strData;
    EKString strLocalPath;
    if (ChildData(markup, "Name", strData))
        m_strName = strData;
    if (ChildData(markup, "FileSize", strData))
        m_nFileSize = std::atoi(strData.Cstr());
    if (ChildData(markup, "FileExt", strData))
        m_strNasaFileExt = strData;
    // A missing element leaves strLocalPath empty, which selects the description's own folder
    // below.
    ChildData(markup, "LocalPath", strLocalPath);
    if (ChildData(markup, "L0LonDeg", strData))
        m_dL0TileSize = std::atof(strData.Cstr());
    markup.ResetChildPos();
    // ChildData searches the children of the current element, so Range has to be entered first and
    // left again afterwards.
    if (markup.FindChildElem("Range") && markup.IntoElem())
    {
        if (ChildData(markup, "west", strData))
            m_bounds.left = std::atof(strData.Cstr());
        if (ChildData(markup, "east", strData))
            m_bounds.right = std::atof(strData.Cstr());
        if (ChildData(markup, "south", strData))
            m_bounds.bottom = std::atof(strData.Cstr());
        if (ChildData(markup, "north", strData))
            m_bounds.top = std::atof(strData.Cstr());
        if (ChildData(markup, "levelBegin", strData))
            m_nLevelBegin = std::atoi(strData.Cstr());
        if (ChildData(markup, "levelEnd", strData))
            m_nLevelEnd = std::atoi(strData.Cstr());
        markup.OutOfElem();
    }
    // Trimmed first so that a blank path counts as empty. Either way a path set earlier through
    // SetCachePath is replaced.
    strLocalPath.TrimRight();
    m_strCachePath = strLocalPath.IsEmpty() ? strFolder : EKFile::GetFttpAbsolutePath(strFolder, strLocalPath);
}

} // namespace EKC
