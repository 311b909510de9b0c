/*
 * Stands in for an opened raster with pixels held in memory. The constructor sets the base class's
 * fields directly and zeroes the pixels, Fill writes them, and ReadColors copies rectangles out of
 * them. SetProjection switches the source from degrees to projected units, after which
 * LatLonToProBounds converts extents instead of passing them through. Storage starts with the
 * southernmost row, and Fill and Pixel count rows the same way.
 */
#include "fakerastersource.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ekpixeldatamultiband.h"
#include "ekprojmanager.h"

using namespace EKC;

namespace ScTest {

FakeRasterSource::FakeRasterSource(int nWidth, int nHeight, int nBands, const EKRect2d& latLonBounds)
{
    m_nTotalPixelWidth = uint64_t(nWidth);
    m_nTotalPixelHeight = uint64_t(nHeight);
    m_nBandCount = nBands;
    m_ePixelFormat = nBands == 4 ? EKPF_BYTE_BGRA : EKPF_BYTE_BGR;
    m_eGeoReferenceType = EKGRT_LATLON;
    m_LatLonBBox.SetGeoBounds(latLonBounds);
    // Both boxes start out equal; SetProjection later replaces only this one and leaves the
    // longitude/latitude box alone.
    m_GeoBBox.SetGeoBounds(latLonBounds);
    m_strDataPath = "fake.tif";
    m_bOpened = true;
    m_pixels.assign(size_t(nWidth) * size_t(nHeight) * size_t(nBands), 0);
}

void FakeRasterSource::SetProjection(const std::string& strProj4, const EKRect2d& projectedBounds)
{
    m_strProj4 = strProj4;
    // LatLonToProBounds converts only when this ID is positive.
    m_nProjectID = EKProjManager::Instance()->AddProject(strProj4.c_str());
    m_eGeoReferenceType = EKGRT_PROJECTED;
    m_GeoBBox.SetGeoBounds(projectedBounds);
}

void FakeRasterSource::Fill(const std::function<void(int, int, unsigned char*)>& pixel)
{
    for (uint64_t r = 0; r < m_nTotalPixelHeight; ++r)
        for (uint64_t c = 0; c < m_nTotalPixelWidth; ++c)
            pixel(int(r), int(c), &m_pixels[(r * m_nTotalPixelWidth + c) * size_t(m_nBandCount)]);
}

const unsigned char* FakeRasterSource::Pixel(int nRow, int nCol) const
{
    // There is no range check here; ReadColors tests its rectangle before calling. With 4 columns
    // of 3 bytes, row 1, column 2 starts at (4 + 2) × 3 = 18.
    return &m_pixels[(uint64_t(nRow) * m_nTotalPixelWidth + uint64_t(nCol)) * size_t(m_nBandCount)];
}

void FakeRasterSource::SetPresetLevels(int nBegin, int nEnd)
{
    m_bPreset = true;
    m_nPresetBegin = nBegin;
    m_nPresetEnd = nEnd;
}

unsigned char FakeRasterSource::ComputeTQLatLonLevel(int& nBeginLevel, int& nEndLevel, int nTileSize, int nMinPixels)
{
    // Noted before the branch, so AskedTileSize answers with or without preset levels.
    m_nAskedTileSize = nTileSize;
    if (!m_bPreset)
        return EKRasterSource::ComputeTQLatLonLevel(nBeginLevel, nEndLevel, nTileSize, nMinPixels);
    nBeginLevel = m_nPresetBegin;
    nEndLevel = m_nPresetEnd;
    return true;
}

void FakeRasterSource::LatLonToProBounds(const EKRect2d& latLonRect, EKRect2d& proRect)
{
    if (m_nProjectID <= 0)
    {
        proRect = latLonRect;
        return;
    }
    // Edges sampled, so curved projected edges are held.
    const int kSteps = 16;
    const double kDegToRad = 0.017453292519943295;
    // Starts inside out, so the first sample replaces all four sides.
    EKRect2d out(1e100, -1e100, -1e100, 1e100);
    auto add = [&](double lon, double lat) {
        // The corners come in degrees and are turned into radians for Forward.
        const EKPoint2d p = EKProjManager::Instance()->Forward(m_nProjectID, EKPoint2d(lon * kDegToRad, lat * kDegToRad));
        out.left = std::min(out.left, p.x);
        out.right = std::max(out.right, p.x);
        out.bottom = std::min(out.bottom, p.y);
        out.top = std::max(out.top, p.y);
    };
    // Each edge gets 17 samples, corners included. One loop walks all four: x moves along the
    // bottom and top while y moves along the left and right.
    for (int i = 0; i <= kSteps; ++i)
    {
        const double x = latLonRect.left + latLonRect.Width() * i / kSteps;
        const double y = latLonRect.bottom + latLonRect.Height() * i / kSteps;
        add(x, latLonRect.bottom);
        add(x, latLonRect.top);
        add(latLonRect.left, y);
        add(latLonRect.right, y);
    }
    proRect = out;
}

EKString FakeRasterSource::ExportProjectionRefToProj4()
{
    return EKString(m_strProj4.c_str());
}

EKPixelDataMultiBand* FakeRasterSource::ReadColors(int nFirstRow, int nLastRow, int nFirstCol, int nLastCol,
                                                   unsigned char)
{
    // First and last are both inclusive, and a rectangle reaching past the raster is refused
    // whole, not clipped.
    if (!m_bOpened || nFirstRow > nLastRow || nFirstCol > nLastCol || nFirstRow < 0 || nFirstCol < 0 ||
        uint64_t(nLastRow) >= m_nTotalPixelHeight || uint64_t(nLastCol) >= m_nTotalPixelWidth)
        return nullptr;
    const int nWidth = nLastCol - nFirstCol + 1;
    const int nHeight = nLastRow - nFirstRow + 1;
    auto* pBlock = new EKPixelDataMultiBand(nWidth, nHeight, m_nBandCount, EKRDF_UINT8);
    for (int r = 0; r < nHeight; ++r)
    {
        // Turns the south-first storage into a block with its top row first: for rows 2 to 5, r =
        // 0 copies row 5 and r = 3 copies row 2.
        const int nSourceRow = nLastRow - r;
        std::memcpy(pBlock->GetData() + size_t(r) * size_t(nWidth) * size_t(m_nBandCount), Pixel(nSourceRow, nFirstCol),
                    size_t(nWidth) * size_t(m_nBandCount));
    }
    return pBlock;
}

} // namespace ScTest
