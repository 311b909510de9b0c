/*
 * Pushes source pixels into map tiles: instead of asking which pixel lies under a tile sample, it
 * places each pixel of its rectangle on the tile grid and sets the tile pixel it lands in. run
 * calls Process, which calls ImportImage, where the work happens; CalcLLRowCol and CaclWMRowCol
 * turn a position into a fractional tile row and column. Tiles come from the importer's cache, and
 * nothing is encoded or saved here. The setters, including the one for the level's tile count,
 * have to be called before the thread starts.
 */
#include "ekrasterimportthread3.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "ekmath.h"
#include "ekpixeldatamultiband.h"
#include "ekprojmanager.h"
#include "ekrasterimporter.h"
#include "ekrastersource.h"
#include "ekrirastertile.h"

namespace EKC {

namespace {

const double kWebMercatorHalf = 20037508.342789244;
const double kWebMercatorWorld = 40075016.68557849;
const double kDegToRad = 0.017453292519943295;
const double kRadToDeg = 57.29577951308232;
// Progress goes out once more than this share of the level's tiles gathered.
const double kProgressBatch = 20.0;

} // namespace

EKRasterImportThread3::~EKRasterImportThread3()
{
    join();
}

void EKRasterImportThread3::SetProcessPixelRange(int nLevel, int nBeginRow, int nEndRow, int nBeginCol, int nEndCol)
{
    m_nLevel = nLevel;
    m_nBeginRow = nBeginRow;
    m_nEndRow = nEndRow;
    m_nBeginCol = nBeginCol;
    m_nEndCol = nEndCol;
}

void EKRasterImportThread3::SetSrcPixelRange(int nBeginRow, int nEndRow, int nBeginCol, int nEndCol,
                                             int nTotalHeight, int nTotalWidth)
{
    m_nStripBeginRow = nBeginRow;
    m_nStripEndRow = nEndRow;
    m_nStripBeginCol = nBeginCol;
    m_nStripEndCol = nEndCol;
    m_nTotalHeight = nTotalHeight;
    m_nTotalWidth = nTotalWidth;
}

void EKRasterImportThread3::run()
{
    Process();
    if (m_pImporter)
        m_pImporter->ThreadSendFinishMsg();
}

void EKRasterImportThread3::Process()
{
    if (m_bImportImage)
        ImportImage();
}

// Rows start at -180 like columns, so the grid is a square of 360 degrees although latitudes end
// at 90. With 90-degree tiles the point x = 90, y = 45 gives column 3.0 and row 2.5. The tile size
// must not be zero.
bool EKRasterImportThread3::CalcLLRowCol(double& dRow, double& dCol, double x, double y, double dTileSize)
{
    dCol = (x + 180.0) / dTileSize;
    dRow = (y + 180.0) / dTileSize;
    return true;
}

// Same scheme in metres from the south-west corner of the Web Mercator square: x = 0, y = 0 at
// level 1 gives row 1 and column 1.
bool EKRasterImportThread3::CaclWMRowCol(double& dRow, double& dCol, double x, double y, double dTileSize)
{
    dCol = (x + kWebMercatorHalf) / dTileSize;
    dRow = (y + kWebMercatorHalf) / dTileSize;
    return true;
}

// A difference equal to the tolerance still matches: with tolerance 5 and a no-value byte of 255,
// 250 matches and 249 does not. One band outside the tolerance is enough to keep the pixel.
bool EKRasterImportThread3::IsPixelBelongThreshold(const unsigned char* pPixel, const unsigned char* pNoValueBGRA,
                                                   float fTolerance, int nBands, const int* pOrder)
{
    for (int i = 0; i < nBands; ++i)
    {
        const int nByte = pOrder ? pOrder[i] : i;
        if (nByte < 0 || nByte > 3 || std::abs(int(pPixel[nByte]) - int(pNoValueBGRA[i])) > fTolerance)
            return false;
    }
    return true;
}

bool EKRasterImportThread3::ImportImage()
{
    if (!m_pSource || !m_pImporter || !m_pPixels || m_nTotalWidth < 1 || m_nTotalHeight < 1)
        return false;
    int nBands = m_pSource->GetBandCount();
    if (nBands > 3 && m_pSource->IsIgnoreAlpha())
        nBands = 3;
    nBands = std::min(nBands, 4);
    const int nPixelBytes = m_pPixels->GetPixelBytes();
    if (nBands < 1 || nPixelBytes < nBands)
        return false;
    const int S = m_pImporter->GetTileSampleSize();
    const bool bReverse = m_pSource->IsDataReverse() != 0;
    const int* pOrder = m_pSource->GetBindOrder();
    const EKRect2d& G = m_pSource->GetGeoBounds();
    const bool bWebMercator = m_pImporter->GetGeoReferenceType() == EKGRT_WEBMERCATOR;
    const double t = (bWebMercator ? kWebMercatorWorld : 360.0) / std::ldexp(1.0, m_nLevel);
    // Progress of one pixel column, in tiles: 100 rows of a 1000 x 1000 source on a level of 400
    // tiles give 100 * 400 / 1000000 = 0.04.
    const double dStep = double(m_nEndRow - m_nBeginRow + 1) * m_nLevelTotalTiles /
                         (double(m_nTotalHeight) * double(m_nTotalWidth));
    // The first and last pixels lie on the source's bounds, hence one step fewer than pixels; the
    // test keeps a single column from dividing by zero.
    const double dx = m_nTotalWidth > 1 ? G.Width() / (m_nTotalWidth - 1) : G.Width();
    const double dy = m_nTotalHeight > 1 ? G.Height() / (m_nTotalHeight - 1) : G.Height();
    const int nStripHeight = m_nStripEndRow - m_nStripBeginRow + 1;
    const bool bFilter = m_pImporter->IsUseNoValueFilter();
    const float fTolerance = float(m_pImporter->GetThreshhold());

    std::vector<unsigned char> pixel(static_cast<size_t>(nPixelBytes));
    EKRIImageTile* pLast = nullptr;
    double dProgress = 0.0;
    for (int e = m_nBeginCol; e <= m_nEndCol; ++e)
    {
        for (int i = m_nBeginRow; i <= m_nEndRow; ++i)
        {
            if (m_pImporter->IsEscape())
                return false;
            const int nRow = bReverse ? (nStripHeight - 1) - (i - m_nStripBeginRow) : i - m_nStripBeginRow;
            if (!m_pPixels->GetPixelBytes(nRow, e - m_nStripBeginCol, pixel.data()))
                continue;
            if (nBands == 4 && pixel[3] == 0)
                continue;
            if (bFilter && IsPixelBelongThreshold(pixel.data(), m_pImporter->GetNoValueBGRA(), fTolerance, nBands, pOrder))
                continue;
            // Bytes that no band maps to stay 255, which makes a pixel without alpha opaque.
            unsigned char value[4] = {255, 255, 255, 255};
            for (int j = 0; j < nBands; ++j)
            {
                const int nByte = pOrder ? pOrder[j] : j;
                if (nByte >= 0 && nByte < 4)
                    value[nByte] = pixel[size_t(j)];
            }

            const double px = G.left + e * dx;
            const double py = G.bottom + i * dy;
            // Besides its own position the pixel is tried half a step east, half a step north and
            // both, which fills tile pixels finer than the source's. The last row and column have
            // nothing beyond them, so they write one point only.
            const bool bFour = e < m_nTotalWidth - 1 && i < m_nTotalHeight - 1;
            const double points[4][2] = {{px, py}, {px + dx / 2, py}, {px, py + dy / 2}, {px + dx / 2, py + dy / 2}};
            // Tile pixels this source pixel already wrote, whatever their tile.
            std::pair<int, int> done[4];
            int nDone = 0;
            for (int p = 0; p < (bFour ? 4 : 1); ++p)
            {
                double dRow = 0.0;
                double dCol = 0.0;
                const double x = points[p][0];
                const double y = points[p][1];
                if (m_nProjectID <= 0)
                {
                    if (bWebMercator)
                    {
                        // Without a projection the position is in degrees, while the conversion
                        // wants radians.
                        const EKPoint2d wm = EKMath::LatLon2WebMecator(x * kDegToRad, y * kDegToRad);
                        CaclWMRowCol(dRow, dCol, wm.x, wm.y, t);
                    }
                    else
                    {
                        CalcLLRowCol(dRow, dCol, x, y, t);
                    }
                }
                else if (bWebMercator)
                {
                    const EKPoint2d wm = EKProjManager::Instance()->Pro2WebMecator(EKPoint2d(x, y));
                    CaclWMRowCol(dRow, dCol, wm.x, wm.y, t);
                }
                else
                {
                    // Inverse returns radians; the grid counts in degrees.
                    const EKPoint2d ll = EKProjManager::Instance()->Inverse(EKPoint2d(x, y));
                    CalcLLRowCol(dRow, dCol, ll.x * kRadToDeg, ll.y * kRadToDeg, t);
                }
                if (!std::isfinite(dRow) || !std::isfinite(dCol))
                    continue;
                const double dTileRow = std::floor(dRow);
                const double dTileCol = std::floor(dCol);
                // The range is tested on the double, as converting a value too large for int is
                // undefined.
                if (dTileRow < INT32_MIN || dTileRow > INT32_MAX || dTileCol < INT32_MIN || dTileCol > INT32_MAX)
                    continue;
                const int nTileRow = int(dTileRow);
                const int nTileCol = int(dTileCol);
                // Neighbouring points often hit the same tile, so the last one is kept and the
                // cache asked only on a change. This relies on the cached tile staying alive while
                // the worker holds it.
                if (!pLast || !pLast->IsSameTile(m_nLevel, nTileRow, nTileCol))
                    pLast = dynamic_cast<EKRIImageTile*>(m_pImporter->FetchTileFromCache(m_nLevel, nTileRow, nTileCol));
                if (!pLast)
                    continue;
                // A fraction just below 1 can round up to S.
                const int A = std::min(S - 1, int(std::floor((dCol - dTileCol) * S)));
                // Counted from the tile's south edge: with S = 256, a dRow of 2.5 is tile row 2,
                // pixel row 128.
                const int B = std::min(S - 1, int(std::floor((dRow - dTileRow) * S)));
                const std::pair<int, int> at(A, B);
                if (std::find(done, done + nDone, at) != done + nDone)
                    continue;
                done[nDone++] = at;
                pLast->SetPixel(B, A, value);
            }
        }
        dProgress += dStep;
        if (dProgress > kProgressBatch)
        {
            m_pImporter->IncSendProcessMsg(dProgress);
            dProgress = 0.0;
        }
    }
    if (dProgress > 0.0)
        m_pImporter->IncSendProcessMsg(dProgress);
    return true;
}

} // namespace EKC
