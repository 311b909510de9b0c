// Terrain tiles of EKGdalRasterPlugin: band 1 of a GDAL raster or the heights of a text DEM.
#include "ekgdalrasterplugin.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "ekfile.h"
#include "ekmath.h"
#include "ektextdem.h"

namespace EKC {

namespace {

// 33 samples make 32 intervals with the outer samples on the tile's edges, so neighbouring tiles
// have sample points in common along their shared border.
const int kTileSamples = 33;
// Set on the grid read from a text DEM and handed to FilterHeight for its samples, so both must
// use the same marker.
const double kTextDemNoData = -9999.0;

// No-data and non-finite values become 0; the rest is kept to the heights the globe draws.
double FilterHeight(double v, double dNoData)
{
    // The no-data test allows a tiny tolerance because the value comes out of floating-point
    // resampling. It runs before the clamp, which could move a marker such as -32768 to -12000 and
    // make it look like a height.
    if (!std::isfinite(v) || std::fabs(dNoData - v) < 1e-10)
        return 0.0;
    // 12500 becomes 10000, while -9999 is inside the limits and is kept when the no-data value is
    // a different one.
    return std::max(-12000.0, std::min(10000.0, v));
}

// Gives the caller's grid its samples when it has none yet.
bool PrepareGrid(EKTerrainData* pTerrain)
{
    if (pTerrain->GetWidth() < 1 || pTerrain->GetHeight() < 1)
        return false;
    // Samples the grid already has are reused; the fetch methods zero them before they write.
    if (pTerrain->HasData())
        return true;
    try
    {
        return pTerrain->CreateData();
    }
    catch (const std::bad_alloc&)
    {
        // Running out of memory becomes a plain refusal, which the fetch methods answer with
        // EKGR_NOTHING.
        return false;
    }
}

// Distance between neighbouring samples of a grid of n samples over extent.
double SampleStep(double dExtent, int n)
{
    // The outer samples lie on the edges, hence n - 1 intervals: 33 samples over 3.2 degrees are
    // 0.1 apart. A single sample takes the whole extent as its step, which avoids dividing by
    // zero.
    return n < 2 ? dExtent : dExtent / (n - 1);
}

// Latitude of grid row i: rows run from the south with row flag 0 and from the north otherwise.
double RowLatitude(const EKRect2d& rect, int i, double rowStep, unsigned char bRowFlag)
{
    // For a rectangle from 0 to 32 with a step of 1, row 2 lies at latitude 2 with row flag 0 and
    // at latitude 30 otherwise.
    return bRowFlag == 0 ? rect.bottom + i * rowStep : rect.top - i * rowStep;
}

// Longitude/latitude of every sample of a tw × th grid over rect, transformed in one call.
void TransformGridPoints(const EKRect2d& rect, int tw, int th, unsigned char bRowFlag,
                         OGRCoordinateTransformation* pTransform, std::vector<double>& xs, std::vector<double>& ys,
                         std::vector<int>& ok)
{
    const double colStep = SampleStep(rect.Width(), tw), rowStep = SampleStep(rect.Height(), th);
    const size_t n = size_t(tw) * size_t(th);
    xs.resize(n);
    ys.resize(n);
    ok.assign(n, FALSE);
    for (int i = 0; i < th; ++i)
    {
        for (int c = 0; c < tw; ++c)
        {
            // Points are stored row by row, so index k here is also the sample index in the
            // caller's terrain grid; the projected fetches pass it straight to SetValue. The index
            // is widened to size_t before the multiplication.
            xs[size_t(i) * tw + c] = rect.left + c * colStep;
            ys[size_t(i) * tw + c] = RowLatitude(rect, i, rowStep, bRowFlag);
        }
    }
    // On return xs and ys hold coordinates in the target system, and they may be used only where
    // ok is set.
    pTransform->Transform((int)n, xs.data(), ys.data(), nullptr, ok.data());
}

} // namespace

// Gives the rows and columns of a grid over rect that the fetch loops have to fill, numbered in
// the row order that bRowFlag selects. Both ends are inclusive.
EKGdalRasterPlugin::OutputRange EKGdalRasterPlugin::ComputeGridRange(const EKRect2d& rect, int nWidth, int nHeight,
                                                                     unsigned char bRowFlag) const
{
    OutputRange range = ComputeOutputRange(rect, nWidth, nHeight);
    if (bRowFlag != 0)
    {
        // The range counts rows from the south; these grids count them from the north.
        const int r0 = range.r0;
        // Flipping swaps the ends, so the old r0 is saved first. With 33 rows, 2 to 10 becomes 22
        // to 30, and an empty range 0 to -1 becomes 33 to 32, which is still empty.
        range.r0 = nHeight - 1 - range.r1;
        range.r1 = nHeight - 1 - r0;
    }
    return range;
}

// Opens a text DEM from its header alone; the heights wait until EnsureTextDemGrid is first
// called. A header that cannot be read closes the object again.
unsigned char EKGdalRasterPlugin::OpenTextDem()
{
    EKTextDem::Header header;
    if (!EKTextDem::ReadHeader(m_strDataPath, header))
    {
        Close();
        return false;
    }
    m_bTextDem = true;
    // Metric data can be placed on the globe only if a projection was imported before this call,
    // since ResetProjection is what creates m_pFromLatLon. Without one the type is EKGRT_NONE and
    // no terrain is delivered.
    m_eGeoReferenceType = header.IsDegrees() ? EKGRT_LATLON : (m_pFromLatLon ? EKGRT_PROJECTED : EKGRT_NONE);
    // X0/Y0 is the first sample's centre: the extent reaches half a spacing beyond the outer samples.
    const EKRect2d geo(header.dX0 - 0.5 * header.dDX, header.dY0 + 0.5 * header.dDY,
                       header.dX0 + (header.nCols - 0.5) * header.dDX, header.dY0 - (header.nRows - 0.5) * header.dDY);
    m_GeoBBox.SetGeoBounds(geo);
    m_nTotalPixelWidth = (uint64_t)header.nCols;
    m_nTotalPixelHeight = (uint64_t)header.nRows;
    m_nBandCount = 1;
    m_ePixelFormat = EKPF_BAND_FLOAT32;
    // The extent spans whole cells, so this gives back the sample spacing: a first centre at 100,
    // a spacing of 1 and 10 columns reach from 99.5 to 109.5, and 10 / 10 is 1.
    m_dPixelSizeX = geo.Width() / header.nCols;
    const double dPixelHeight = geo.Height() / header.nRows;
    // The sign carries the row order: the fetch methods take a negative value to mean that the
    // first row is the northernmost and flip their row positions accordingly.
    m_dPixelSizeY = (header.dAngle > -1e-10 && header.dAngle < 1e-10) ? -dPixelHeight : dPixelHeight;
    UpdateLatLonBoundsAndResolutions();
    UpdateTransparentSettings();
    m_bOpened = true;
    return true;
}

// Reads the heights on first use and keeps them in m_pDemData for later tiles. Returns false when
// no grid is available.
bool EKGdalRasterPlugin::EnsureTextDemGrid()
{
    if (m_pDemData)
        return true;
    // A failed read is remembered, so later tiles do not parse the same file again.
    if (m_bTextDemUnreadable)
        return false;
    // Cleared before the read, so that a failure leaves the value range marked as unknown.
    m_bMinMaxKnown = false;
    double dMin = 0.0, dMax = 0.0;
    std::unique_ptr<EKTerrainData> pGrid =
        EKTextDem::ReadGrid(m_strDataPath, int(m_nTotalPixelHeight), int(m_nTotalPixelWidth), dMin, dMax);
    if (!pGrid)
    {
        m_bTextDemUnreadable = true;
        return false;
    }
    pGrid->SetNoDataValue(kTextDemNoData);
    m_dMinValue = dMin;
    m_dMaxValue = dMax;
    m_bMinMaxKnown = true;
    // The grid is stored only after its no-data value and the value range are in place, because a
    // non-null m_pDemData is what marks the load as done.
    m_pDemData = std::move(pGrid);
    return true;
}

// Delivers the heights of one globe tile as a new grid. pOutTerrain is null unless the result is
// EKGR_DELIVERED, and then the caller owns the grid.
GetchResult EKGdalRasterPlugin::FetchTerrainData(EKTerrainData*& pOutTerrain, int nLevel, int nRow, int nCol)
{
    pOutTerrain = nullptr;
    const EKRect2d tile = EKMath::CalcTileBounds(nLevel, nRow, nCol);
    // Tiles away from the data are turned down before any memory is allocated or file read.
    if (!tile.IsIntersect(m_LatLonBBox.GetGeoBounds(), 1e-16))
        return EKGR_NOTHING;
    auto pGrid = std::make_unique<EKTerrainData>(kTileSamples, kTileSamples, EKRDF_FLOAT32);
    if (!pGrid->CreateData())
        return EKGR_NOTHING;
    // Row flag 0 puts the southernmost row first in the tile.
    const GetchResult result = FetchTerrainData(pGrid.get(), tile, 0);
    if (result == EKGR_DELIVERED)
        pOutTerrain = pGrid.release();
    return result;
}

// Fills the caller's grid over rect, which is in degrees, choosing the method by source and
// georeference type. Data of type EKGRT_NONE has no known place on the globe and delivers nothing.
GetchResult EKGdalRasterPlugin::FetchTerrainData(EKTerrainData* pTerrain, const EKRect2d& rect,
                                                 unsigned char bRowFlag)
{
    if (!pTerrain)
        return EKGR_NOTHING;
    if (m_eGeoReferenceType == EKGRT_LATLON)
        return m_bTextDem ? FetchTextDemLatLonTerrain(pTerrain, rect, bRowFlag)
                          : FetchGdalLatLonTerrain(pTerrain, rect, bRowFlag);
    // This is where the transforms are checked; the projected methods use m_pFromLatLon without
    // testing it again.
    if (m_eGeoReferenceType == EKGRT_PROJECTED && m_pToLatLon && m_pFromLatLon)
        return m_bTextDem ? FetchTextDemProjectedTerrain(pTerrain, rect, bRowFlag)
                          : FetchGdalProjectedTerrain(pTerrain, rect, bRowFlag);
    return EKGR_NOTHING;
}

// Reads band 1 around rect into out.pBuffer and zeroes pTerrain, ready for the caller to resample.
// rect must be in the raster's own coordinates, and m_pDataset must be set, which both callers
// check first.
GetchResult EKGdalRasterPlugin::ReadTerrainWindow(EKTerrainData* pTerrain, const EKRect2d& rect, TerrainWindow& out)
{
    const int tw = pTerrain->GetWidth(), th = pTerrain->GetHeight();
    if (tw < 1 || th < 1 || !ComputeReadWindow(rect, out.window))
        return EKGR_NOTHING;
    // The buffer is no finer than the grid or the pixels behind it: for 33 columns, a window with
    // a Width() of 500 is read into 33 columns and one with a Width() of 10 into 11. GDAL scales
    // the window while reading, which keeps coarse tiles cheap.
    out.pBuffer = CreateBandRasterData(std::min(tw, out.window.pixels.Width() + 1),
                                       std::min(th, out.window.pixels.HeightBigTop() + 1));
    if (!out.pBuffer || !PrepareGrid(pTerrain))
        return EKGR_NOTHING;

    // Samples that the fetch loops later skip keep this zero, so the parts of a tile beyond the
    // data come out as height 0.
    pTerrain->ZeroAll();
    GDALRasterBand* pBand = m_pDataset->GetRasterBand(1);
    if (!pBand)
    {
        // Without a band the zeroed grid counts as delivered. The empty buffer tells the caller
        // that there is nothing to resample, so callers have to test both the result and the
        // buffer.
        out.pBuffer.reset();
        return EKGR_DELIVERED;
    }
    out.pBuffer->SetNoDataValue(pBand->GetNoDataValue());
    if (!ReadWindowInto(pBand, out.window, m_dPixelSizeY < 0.0, *out.pBuffer))
    {
        EKFile::WriteLogInfo("GdalRasterPlugin: cannot read the heights of %s", m_strDataPath.Cstr());
        return EKGR_NOTHING;
    }
    return EKGR_DELIVERED;
}

// Resamples a raster in degrees. Grid and raster share one coordinate system, so row and column
// positions can be worked out separately and no transform is needed.
GetchResult EKGdalRasterPlugin::FetchGdalLatLonTerrain(EKTerrainData* pTerrain, const EKRect2d& rect,
                                                       unsigned char bRowFlag)
{
    if (!m_pDataset || !rect.IsIntersect(m_GeoBBox.GetGeoBounds(), 1e-16))
        return EKGR_NOTHING;
    TerrainWindow read;
    const GetchResult readResult = ReadTerrainWindow(pTerrain, rect, read);
    if (readResult != EKGR_DELIVERED || !read.pBuffer)
        return readResult;
    const int tw = pTerrain->GetWidth(), th = pTerrain->GetHeight();
    const bool bFromNorth = m_dPixelSizeY < 0.0;
    const EKTerrainData* pBuffer = read.pBuffer.get();
    const int bw = pBuffer->GetWidth(), bh = pBuffer->GetHeight();
    const double dNoData = pBuffer->GetNoDataValue();

    const OutputRange range = ComputeGridRange(rect, tw, th, bRowFlag);
    const double colStep = SampleStep(rect.Width(), tw), rowStep = SampleStep(rect.Height(), th);
    const EKRect2d& S = read.window.ownRect;
    for (int i = range.r0; i <= range.r1; ++i)
    {
        // Positions are measured against the area the read window covers, not against rect,
        // because that is the area the buffer's samples are spread over.
        double rowPos = PixelPosition(RowLatitude(rect, i, rowStep, bRowFlag), S.bottom, S.Height(), bh);
        // The position was counted from the south, but this buffer starts in the north: in 11
        // rows, position 2 becomes 8.
        if (bFromNorth)
            rowPos = bh - 1 - rowPos;
        for (int c = range.c0; c <= range.c1; ++c)
        {
            const double colPos = PixelPosition(rect.left + c * colStep, S.left, S.Width(), bw);
            pTerrain->SetValue(i * tw + c, FilterHeight(pBuffer->GetBRasampleValue(rowPos, colPos, 0), dNoData));
        }
    }
    return EKGR_DELIVERED;
}

// Resamples a raster in projected coordinates. The tile's bounds are projected first to find what
// to read, then each grid sample is projected on its own, since a row of constant latitude need
// not follow a raster row.
GetchResult EKGdalRasterPlugin::FetchGdalProjectedTerrain(EKTerrainData* pTerrain, const EKRect2d& rect,
                                                          unsigned char bRowFlag)
{
    if (!m_pDataset)
        return EKGR_NOTHING;
    const EKRect2d P = TransformBounds(rect, kLatLonBoundsSamples, m_pFromLatLon.get());
    // Written as a negated test so that NaN sizes are refused as well as empty ones.
    if (!(P.Width() > 0.0 && P.Height() > 0.0) || !P.IsIntersect(m_GeoBBox.GetGeoBounds(), 1e-16))
        return EKGR_NOTHING;
    TerrainWindow read;
    const GetchResult readResult = ReadTerrainWindow(pTerrain, P, read);
    if (readResult != EKGR_DELIVERED || !read.pBuffer)
        return readResult;
    const int tw = pTerrain->GetWidth(), th = pTerrain->GetHeight();
    const bool bFromNorth = m_dPixelSizeY < 0.0;
    const EKTerrainData* pBuffer = read.pBuffer.get();
    const int bw = pBuffer->GetWidth(), bh = pBuffer->GetHeight();
    const double dNoData = pBuffer->GetNoDataValue();

    std::vector<double> xs, ys;
    std::vector<int> ok;
    TransformGridPoints(rect, tw, th, bRowFlag, m_pFromLatLon.get(), xs, ys, ok);
    const EKRect2d& S = read.window.ownRect;
    const EKRect2d& geo = m_GeoBBox.GetGeoBounds();
    for (size_t k = 0; k < xs.size(); ++k)
    {
        // Samples that cannot be projected or that fall outside the raster keep height 0 instead
        // of repeating the nearest edge value.
        if (!ok[k] || !geo.PtInRect(xs[k], ys[k]))
            continue;
        double rowPos = PixelPosition(ys[k], S.bottom, S.Height(), bh);
        const double colPos = PixelPosition(xs[k], S.left, S.Width(), bw);
        if (bFromNorth)
            rowPos = bh - 1 - rowPos;
        pTerrain->SetValue(int(k), FilterHeight(pBuffer->GetBRasampleValue(rowPos, colPos, 0), dNoData));
    }
    return EKGR_DELIVERED;
}

// Works like the GDAL method for degrees, but resamples the whole grid held in memory, so
// positions refer to the full extent of the data rather than to a read window.
GetchResult EKGdalRasterPlugin::FetchTextDemLatLonTerrain(EKTerrainData* pTerrain, const EKRect2d& rect,
                                                          unsigned char bRowFlag)
{
    const EKRect2d& geo = m_GeoBBox.GetGeoBounds();
    // The order matters: the overlap test comes first, so a tile elsewhere on the globe does not
    // cause the text file to be loaded.
    if (!rect.IsIntersect(geo, 1e-16) || !EnsureTextDemGrid() || !PrepareGrid(pTerrain))
        return EKGR_NOTHING;
    pTerrain->ZeroAll();

    const int tw = pTerrain->GetWidth(), th = pTerrain->GetHeight();
    const int W = m_pDemData->GetWidth(), H = m_pDemData->GetHeight();
    const bool bFromNorth = m_dPixelSizeY < 0.0;
    const OutputRange range = ComputeGridRange(rect, tw, th, bRowFlag);
    const double colStep = SampleStep(rect.Width(), tw), rowStep = SampleStep(rect.Height(), th);
    for (int i = range.r0; i <= range.r1; ++i)
    {
        const double lat = RowLatitude(rect, i, rowStep, bRowFlag);
        // Checks the exact coordinate, since a range row can still lie just outside the data; such
        // rows keep height 0.
        if (!(lat >= geo.bottom && lat <= geo.top))
            continue;
        double h = PixelPosition(lat, geo.bottom, geo.Height(), H);
        if (bFromNorth)
            h = (H - 1) - h;
        for (int c = range.c0; c <= range.c1; ++c)
        {
            const double lon = rect.left + c * colStep;
            if (!(lon >= geo.left && lon <= geo.right))
                continue;
            const double u = PixelPosition(lon, geo.left, geo.Width(), W);
            pTerrain->SetValue(i * tw + c, FilterHeight(m_pDemData->GetBRasampleValue(h, u, 0), kTextDemNoData));
        }
    }
    return EKGR_DELIVERED;
}

// Combines the per-sample projection of the GDAL method with the in-memory grid of a text DEM.
GetchResult EKGdalRasterPlugin::FetchTextDemProjectedTerrain(EKTerrainData* pTerrain, const EKRect2d& rect,
                                                             unsigned char bRowFlag)
{
    const EKRect2d& geo = m_GeoBBox.GetGeoBounds();
    const EKRect2d P = TransformBounds(rect, kLatLonBoundsSamples, m_pFromLatLon.get());
    // The grid is loaded only once the projected box is known to be usable and to touch the data,
    // and the caller's samples are created last.
    if (!(P.Width() > 0.0 && P.Height() > 0.0) || !P.IsIntersect(geo, 1e-16) || !EnsureTextDemGrid() ||
        !PrepareGrid(pTerrain))
        return EKGR_NOTHING;
    pTerrain->ZeroAll();

    const int tw = pTerrain->GetWidth(), th = pTerrain->GetHeight();
    const int W = m_pDemData->GetWidth(), H = m_pDemData->GetHeight();
    const bool bFromNorth = m_dPixelSizeY < 0.0;
    std::vector<double> xs, ys;
    std::vector<int> ok;
    TransformGridPoints(rect, tw, th, bRowFlag, m_pFromLatLon.get(), xs, ys, ok);
    for (size_t k = 0; k < xs.size(); ++k)
    {
        if (!ok[k] || !geo.PtInRect(xs[k], ys[k]))
            continue;
        // geo reaches half a spacing beyond the outer sample centres, and the grid's full height
        // is passed along with it, so extent and sample count describe the same area.
        double h = PixelPosition(ys[k], geo.bottom, geo.Height(), H);
        const double u = PixelPosition(xs[k], geo.left, geo.Width(), W);
        if (bFromNorth)
            h = (H - 1) - h;
        pTerrain->SetValue(int(k), FilterHeight(m_pDemData->GetBRasampleValue(h, u, 0), kTextDemNoData));
    }
    return EKGR_DELIVERED;
}

} // namespace EKC
