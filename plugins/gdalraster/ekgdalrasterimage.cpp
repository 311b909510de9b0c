// Image side of EKGdalRasterPlugin: palette, 16-bit stretch, filter colour and image fetches.
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "ekgdalrasterplugin.h"
#include "ekimagedata.h"
#include "ekmath.h"
#include "ekcolordicttable.h"

namespace EKC {

namespace {

const int kTileSize = 256;

// An image of the passed one's size with alpha (RGBA beside RGB, else BGRA); null when it
// cannot be allocated.
std::unique_ptr<EKImageData> NewAlphaImage(const EKImageData* pImage)
{
    // The channel order of the passed image is kept, so the same band order indices fit both
    // images and colours can be copied back byte for byte.
    const enumPixelFormat eFormat = pImage->GetPixelFormat() == EKPF_BYTE_RGB ? EKPF_BYTE_RGBA : EKPF_BYTE_BGRA;
    auto pAlpha = std::make_unique<EKImageData>(pImage->GetWidth(), pImage->GetHeight(), eFormat);
    if (!pAlpha->CreateData())
        return nullptr;
    return pAlpha;
}

// Low byte of a value truncated to an integer; a resampled value a rounding error below an
// integer (189.9999999 between neighbours of 190) counts as that integer.
double Snap(double v)
{
    const double nearest = std::round(v);
    return std::fabs(v - nearest) < 1e-6 ? nearest : v;
}

unsigned char ToByte(double v)
{
    // The value goes through int64_t because casting an out-of-range double straight to a byte is
    // undefined. Values outside 0 to 255 wrap, so 300.0 gives 44.
    return (unsigned char)int64_t(Snap(v));
}

// Band orders come from the caller or from settings and may name a fourth byte. In a 3-byte image,
// index 3 would write into the next pixel.
bool InPixel(int nIndex, int nPixelBytes)
{
    return nIndex >= 0 && nIndex < nPixelBytes;
}

} // namespace

EKColorset EKGdalRasterPlugin::BuildPalette(const GDALColorTable* pTable, GDALColorInterp eInterp)
{
    EKColorset palette;
    if (!pTable)
        return palette;
    const int nCount = pTable->GetColorEntryCount();
    // For a gray band the colours in the table are not looked at; its entry count alone sets the
    // size of the palette.
    if (eInterp == GCI_GrayIndex)
    {
        for (int i = 0; i < nCount; ++i)
        {
            const int g = i == 0 ? 255 : (i == nCount - 1 ? 0 : i);
            palette.Add(EKRGB(g, g, g));
        }
        return palette;
    }
    for (int i = 0; i < nCount; ++i)
    {
        const GDALColorEntry* e = pTable->GetColorEntry(i);
        // The components go in as c3, c2, c1, which puts blue in the place that EKREDVAL returns.
        // FetchResampledImage writes that value to byte 0, as a BGR image needs.
        palette.Add(e ? EKRGB(e->c3 & 0xFF, e->c2 & 0xFF, e->c1 & 0xFF) : 0u);
    }
    return palette;
}

void EKGdalRasterPlugin::CheckInitColorInfo()
{
    // Without a current band nothing is marked as done, so a later call tries again once a band is
    // set.
    if (m_bColorInfoInited || !m_pCurBand)
        return;
    m_Colorset = BuildPalette(m_pCurBand->GetColorTable(), m_pCurBand->GetColorInterpretation());
    // Stretch type 2 needs histograms, which means reading up to four whole bands, so the work is
    // left until the first fetch and done once.
    if (m_nStretchType == 2)
        AnalyseStretch();
    m_bColorInfoInited = true;
}

void EKGdalRasterPlugin::AnalyseStretch()
{
    if (m_bHistogramDone || !m_pDataset)
        return;
    m_Histograms.clear();
    const int nBands = std::min(4, m_pDataset->GetRasterCount());
    const int W = m_pDataset->GetRasterXSize(), H = m_pDataset->GetRasterYSize();
    for (int b = 0; b < nBands; ++b)
    {
        GDALRasterBand* pBand = m_pDataset->GetRasterBand(b + 1);
        // An empty histogram is added before any continue can skip the band, so index b keeps
        // matching the band.
        m_Histograms.emplace_back();
        if (!pBand)
            continue;
        if (!m_bBandMinKnown[b] || m_dBandMax[b] == 0.0)
        {
            // Exact range without GDAL's statistics, which would write an .aux.xml beside the file.
            double range[2] = {0.0, 0.0};
            // FALSE asks for the exact range rather than an estimate from samples. If it fails,
            // the band keeps its old limits and its empty histogram.
            if (GDALComputeRasterMinMax(GDALRasterBand::ToHandle(pBand), FALSE, range) != CE_None)
                continue;
            m_dBandMin[b] = range[0];
            m_dBandMax[b] = range[1];
            m_bBandMinKnown[b] = m_bBandMaxKnown[b] = true;
            m_bMinMaxKnown = true;
        }
        const double dMax = m_dBandMax[b];
        // One bucket per integer is kept, so a maximum that is negative or above 65535 gets no
        // histogram and the band keeps its plain minimum and maximum.
        if (!std::isfinite(dMax) || dMax < 0.0 || dMax > 65535.0)
            continue;
        const int N = int(dMax);
        std::vector<uint64_t> buckets(size_t(N) + 1, 0);
        int bHasNoData = FALSE;
        const double dNoData = pBand->GetNoDataValue(&bHasNoData);
        // A strip holds about four million samples, 32 MiB as doubles, however tall the raster is.
        // A width of 10000 gives 419 rows, and a very wide raster still gets one row.
        const int nStrip = std::max(1, std::min(H, int(4 * 1024 * 1024 / std::max(1, W))));
        std::vector<double> strip(size_t(W) * size_t(nStrip));
        bool bOk = true;
        for (int y = 0; y < H && bOk; y += nStrip)
        {
            const int nRows = std::min(nStrip, H - y);
            bOk = pBand->RasterIO(GF_Read, 0, y, W, nRows, strip.data(), W, nRows, GDT_Float64, 0, 0, nullptr) ==
                  CE_None;
            for (size_t i = 0; bOk && i < size_t(W) * size_t(nRows); ++i)
            {
                const double v = strip[i];
                if (bHasNoData && v == dNoData)
                    continue;
                // Values are rounded to the nearest integer, and these limits keep the index
                // between 0 and N. Values that round below 0 or above N are not counted.
                if (v >= -0.5 && v < N + 0.5)
                    ++buckets[size_t(std::floor(v + 0.5))];
            }
        }
        // After a failed read the counts are partial, so the limits are left as they were and the
        // histogram stays empty.
        if (!bOk)
            continue;
        // The threshold is 0.25% of the pixel count less bucket 0. For a 1000 x 1000 raster with
        // 200000 zeros it is 800000 * 0.0025 = 2000.
        const uint64_t t = uint64_t(double(uint64_t(W) * uint64_t(H) - buckets[0]) * 0.0025);
        uint64_t sum = 0;
        // The scan starts at 1 so that zeros do not pull the lower limit down. The first value at
        // which the running sum reaches t becomes the minimum; the second scan finds the maximum
        // in the same way from the top.
        for (int i = 1; i <= N; ++i)
        {
            sum += buckets[size_t(i)];
            if (sum >= t)
            {
                m_dBandMin[b] = i;
                break;
            }
        }
        sum = 0;
        for (int i = N; i >= 0; --i)
        {
            sum += buckets[size_t(i)];
            if (sum >= t)
            {
                m_dBandMax[b] = i;
                break;
            }
        }
        // The buckets are moved out, so this has to come after both scans.
        m_Histograms.back() = std::move(buckets);
    }
    // Set even if a band was skipped, so a failing band is not read again on each fetch and
    // narrowed limits are not narrowed twice.
    m_bHistogramDone = true;
}

double EKGdalRasterPlugin::StretchValue(double v, int nBand) const
{
    // The limits exist for four bands, so other band numbers get their value back unchanged, as do
    // the other stretch types.
    if (!m_bMinMaxKnown || (m_nStretchType != 1 && m_nStretchType != 2) || nBand < 0 || nBand > 3)
        return v;
    const double lo = m_dBandMin[nBand], hi = m_dBandMax[nBand];
    if (v < lo)
        return 0.0;
    if (v > hi)
        return 255.0;
    if (hi <= lo) // single-valued range: no 0/0
        return 255.0;
    // With limits 100 and 300, the value 200 lies at 0.5 and gives 127.5 for gamma 1, or about
    // 180.3 for gamma 2.
    return 255.0 * std::pow((v - lo) / (hi - lo), 1.0 / double(m_fStretchGama));
}

void EKGdalRasterPlugin::SetFilterColor(const EKColor3& color)
{
    // Components are kept on the 0 to 255 scale of the band values they are compared with, and the
    // transparency settings are rebuilt because they hold a copy.
    m_dFilterColor[0] = color.r * 255.0;
    m_dFilterColor[1] = color.g * 255.0;
    m_dFilterColor[2] = color.b * 255.0;
    m_dFilterColor[3] = color.a * 255.0;
    UpdateTransparentSettings();
}

EKColor3 EKGdalRasterPlugin::GetFilterColor()
{
    EKColor3 c;
    // The stored values are cut to whole steps first, so a component set as 0.5 is held as 127.5
    // and comes back as 127 / 255.
    c.SetValue4f(float(int(m_dFilterColor[0]) / 255.0), float(int(m_dFilterColor[1]) / 255.0),
                 float(int(m_dFilterColor[2]) / 255.0), float(int(m_dFilterColor[3]) / 255.0));
    return c;
}

void EKGdalRasterPlugin::SetFilterColorTolerance(double dTolerance)
{
    m_dFilterColorTolerance = dTolerance;
    UpdateTransparentSettings();
}

double EKGdalRasterPlugin::GetFilterColorTolerance()
{
    return m_dFilterColorTolerance;
}

void EKGdalRasterPlugin::SetFilterColorUsed(unsigned char bUsed)
{
    m_bFilterColorUsed = bUsed != 0;
    // Switching the colour off brings the no-data values and their own tolerance back into force.
    UpdateTransparentSettings();
}

unsigned char EKGdalRasterPlugin::IsFilterColorUsed()
{
    return m_bFilterColorUsed;
}

GetchResult EKGdalRasterPlugin::FetchImageData(EKImageData*& pOutImage, int nLevel, int nRow, int nCol)
{
    pOutImage = nullptr;
    const EKRect2d tile = EKMath::CalcTileBounds(nLevel, nRow, nCol);
    if (!tile.IsIntersect(m_LatLonBBox.GetGeoBounds(), 1e-16))
        return EKGR_NOTHING;
    // The alpha channel is asked for only when the raster has at least four bands and its alpha is
    // not being ignored.
    const enumPixelFormat eFormat = (m_nBandCount < 4 || m_bIgnoreAlpha) ? EKPF_BYTE_BGR : EKPF_BYTE_BGRA;
    auto pImage = std::make_unique<EKImageData>(kTileSize, kTileSize, eFormat);
    if (!pImage->CreateData())
        return EKGR_NOTHING;
    EKImageData* pFetched = nullptr;
    const GetchResult result = FetchImageData(pImage.get(), pFetched, tile, nullptr, 0);
    if (result != EKGR_DELIVERED)
    {
        delete pFetched;
        return result;
    }
    // The fetch returns a second image only if transparency called for one; that image then
    // replaces pImage, which is freed on return. Either way the caller owns the result.
    pOutImage = pFetched ? pFetched : pImage.release();
    return result;
}

GetchResult EKGdalRasterPlugin::FetchImageData(EKImageData* pImage, EKImageData*& pOutImage, const EKRect2d& rect,
                                               int* pBandOrder, unsigned char bRowFlag)
{
    pOutImage = nullptr;
    // The palette and the stretch limits have to be ready before pixels are coloured.
    CheckInitColorInfo();
    if (m_eGeoReferenceType == EKGRT_LATLON)
        return FetchResampledImage(pImage, pOutImage, rect, pBandOrder, bRowFlag, false);
    if (m_eGeoReferenceType == EKGRT_PROJECTED && m_pToLatLon && m_pFromLatLon)
        return FetchResampledImage(pImage, pOutImage, rect, pBandOrder, bRowFlag, true);
    return EKGR_NOTHING;
}

GetchResult EKGdalRasterPlugin::FetchResampledImage(EKImageData* pImage, EKImageData*& pOutImage, const EKRect2d& rect,
                                                    int* pBandOrder, unsigned char bRowFlag, bool bProjected)
{
    pOutImage = nullptr;
    if (!pImage || !m_pDataset)
        return EKGR_NOTHING;
    const int w = pImage->GetWidth(), h = pImage->GetHeight();
    // The output step divides by w - 1 and h - 1, so a single row or column cannot be handled.
    if (w < 2 || h < 2 || !pImage->HasPixels())
        return EKGR_NOTHING;
    // From here on P is in the raster's own system, while rect stays in the coordinates of the
    // output image.
    const EKRect2d P = bProjected ? TransformBounds(rect, kTileSize, m_pFromLatLon.get()) : rect;
    ReadWindow window;
    if (!P.IsIntersect(m_GeoBBox.GetGeoBounds(), 1e-16) || !ComputeReadWindow(P, window))
    {
        pImage->m_bHasData = 0;
        return EKGR_NOTHING;
    }
    const int* order = pBandOrder ? pBandOrder : m_nBindOrder;
    // True if the flag is 0 and m_dPixelSizeY is negative, or if neither holds. The same value
    // picks the first file row and the reversal of buffer rows below, and the two have to agree.
    const bool bFlip = (bRowFlag == 0) == (m_dPixelSizeY < 0);
    const int a = (m_nBandCount > 3 && m_bIgnoreAlpha) ? 3 : m_nBandCount;
    const int nChannels = std::min(a, pImage->GetPixelSize());
    // The buffer is no larger than the output or the window. A window 1000 pixels wide is reduced
    // to 256 by GDAL during the read, while one of 40 is read as it is and enlarged by the
    // sampling.
    const int bw = std::min(w, window.pixels.right - window.pixels.left + 1);
    const int bh = std::min(h, window.pixels.top - window.pixels.bottom + 1);

    std::unique_ptr<EKImageData> pAlpha;
    EKImageData* pTarget = pImage;
    // Clipping or transparent values need an alpha channel. If the passed image has none, the
    // pixels go to a separate image, and the choice of which one to hand back waits until the end.
    if (!((!window.bClipped && !m_bTransparentActive) || pImage->GetPixelSize() == 4))
    {
        pAlpha = NewAlphaImage(pImage);
        if (!pAlpha)
            return EKGR_NOTHING;
        pTarget = pAlpha.get();
    }
    bool bTransparentSeen = window.bClipped;
    // Pixels that the loops skip keep these zeros, including a zero alpha.
    pTarget->ZeroAll();

    std::vector<std::unique_ptr<EKTerrainData>> owned;
    EKArray<EKTerrainData*> bands;
    for (int b = 1; b <= a; ++b)
    {
        GDALRasterBand* pBand = m_pDataset->GetRasterBand(b);
        std::unique_ptr<EKTerrainData> pBuffer = CreateBandRasterData(bw, bh);
        if (!pBand || !pBuffer)
            continue;
        // An unreadable band gives no tile rather than a black one over the globe.
        if (!ReadWindowInto(pBand, window, bFlip, *pBuffer))
        {
            pImage->m_bHasData = 0;
            return EKGR_NOTHING;
        }
        // The plain pointer is stored before the move, which leaves pBuffer empty. owned keeps the
        // buffers alive while bands lends them to the sampling calls.
        bands.Add(pBuffer.get());
        owned.push_back(std::move(pBuffer));
    }
    if (bands.GetSize() == 0)
    {
        pImage->m_bHasData = 0;
        return EKGR_NOTHING;
    }

    const int nPixel = pTarget->GetPixelSize();
    const bool bAlphaTarget = pAlpha != nullptr;
    const int nAlphaIndex = order[3];
    const int nFormat = owned.front()->GetDataFormat();
    const bool bStretch16 = nFormat == EKRDF_INT16 || nFormat == EKRDF_UINT16;
    auto stretched = [&](double v, int nBand) { return bStretch16 ? StretchValue(v, nBand) : v; };
    const EKRect2d& S = window.ownRect;
    const EKRect2d& geo = m_GeoBBox.GetGeoBounds();
    // Output pixels 0 and w - 1 lie exactly on the two sides of rect, so 256 pixels span 255
    // steps.
    const double dx = rect.Width() / (w - 1), dy = rect.Height() / (h - 1);
    OutputRange range;
    if (bProjected)
    {
        // Under a projection the raster's outline need not follow rows and columns, so the whole
        // image is visited and each point is tested against the raster.
        range.c0 = 0;
        range.c1 = w - 1;
        range.r0 = 0;
        range.r1 = h - 1;
    }
    else
        range = ComputeOutputRange(rect, w, h);
    const bool bIgnore = !m_bTransparentActive;
    std::vector<double> values(size_t(std::max(4, int(bands.GetSize()))), 0.0);
    unsigned char* pData = pTarget->GetData();
    const int nRowBytes = pTarget->GetWidthBytes();
    // The projected path carries a whole output row through the transform at once.
    std::vector<double> xs, ys;
    std::vector<int> ok;
    if (bProjected)
    {
        xs.resize(size_t(w));
        ys.resize(size_t(w));
        ok.resize(size_t(w));
    }
    for (int i = range.r0; i <= range.r1; ++i)
    {
        const double lat = rect.bottom + i * dy;
        if (bProjected)
        {
            // Transform overwrites the arrays in place, so both have to be filled again for each
            // row.
            for (int c = 0; c < w; ++c)
            {
                xs[size_t(c)] = rect.left + c * dx;
                ys[size_t(c)] = lat;
            }
            m_pFromLatLon->Transform(w, xs.data(), ys.data(), nullptr, ok.data());
        }
        for (int c = range.c0; c <= range.c1; ++c)
        {
            double x = rect.left + c * dx, y = lat;
            if (bProjected)
            {
                // A point that cannot be transformed has no valid coordinates; its pixel stays
                // zero.
                if (!ok[size_t(c)])
                    continue;
                x = xs[size_t(c)];
                y = ys[size_t(c)];
            }
            if (bProjected && !geo.PtInRect(x, y))
                continue;
            // Positions are relative to the area that was read, not to rect, and rows count from
            // its south side.
            double row = PixelPosition(y, S.bottom, S.Height(), bh);
            const double col = PixelPosition(x, S.left, S.Width(), bw);
            int nAlpha;
            if (bProjected)
            {
                // A buffer read from the north has its rows the other way round; with bh = 100,
                // position 10 becomes 89.
                if (bFlip)
                    row = bh - 1 - row;
                nAlpha = EKTerrainData::GetValue(row, col, bands, m_TransparentValues, bIgnore,
                                                 m_dTransparentTolerance, values.data());
            }
            else
            {
                if (bFlip)
                    row = bh - 1 - row;
                nAlpha = EKTerrainData::GetBRasampleValue(row, col, bands, m_TransparentValues, bIgnore,
                                                          m_dTransparentTolerance, values.data());
            }
            if (nAlpha == 0)
                bTransparentSeen = true;
            unsigned char* px = pData + size_t(i) * nRowBytes + size_t(c) * nPixel;
            if (a == 1)
            {
                // Snapping before and after the stretch keeps a value such as 189.9999999 from
                // being looked up as entry 189. The colour then comes from the dictionary table,
                // else the palette, else gray for 0 to 255; other values are used as a packed
                // colour.
                const double v = Snap(stretched(Snap(values[0]), 0));
                uint32_t colour = 0;
                if (m_pColorDictTable && m_pColorDictTable->HasEntries())
                    m_pColorDictTable->GetColor(v, colour);
                else if (m_Colorset.GetSize() > 0)
                {
                    if (!m_Colorset.GetColor(v, colour))
                        colour = 0;
                }
                else if (v >= 0.0 && v <= 255.0)
                {
                    const uint32_t g = uint32_t(v);
                    colour = EKRGB(g, g, g);
                }
                else
                    colour = uint32_t(int64_t(v));
                if (nPixel >= 3)
                {
                    px[0] = EKREDVAL(colour);
                    px[1] = EKGREENVAL(colour);
                    px[2] = EKBLUEVAL(colour);
                }
            }
            else
            {
                // Band j goes to byte order[j] of the pixel, and an order entry outside the pixel
                // drops that band.
                for (int j = 0; j < nChannels; ++j)
                    if (InPixel(order[j], nPixel))
                        px[order[j]] = ToByte(stretched(values[size_t(j)], j));
            }
            if (bAlphaTarget && InPixel(nAlphaIndex, nPixel))
                px[nAlphaIndex] = (unsigned char)nAlpha;
        }
    }
    pTarget->m_bHasData = 1;
    if (bAlphaTarget)
    {
        // If no transparency turned up, the alpha image was not needed after all. The first nOut
        // bytes of each pixel go back to the caller's image and pOutImage stays null.
        if (!bTransparentSeen)
        {
            const int nOut = pImage->GetPixelSize();
            for (int i = 0; i < h; ++i)
                for (int c = 0; c < w; ++c)
                    pImage->SetValue(i, c, pData + size_t(i) * nRowBytes + size_t(c) * nPixel, nOut);
            pImage->m_bHasData = 1;
        }
        else
            pOutImage = pAlpha.release();
    }
    return EKGR_DELIVERED;
}

GetchResult EKGdalRasterPlugin::QucikFetchImageData(EKImageData* pImage, EKImageData*& pOutImage, const EKRect2d& rect,
                                                    int* pBandOrder, unsigned char bRowFlag)
{
    pOutImage = nullptr;
    if (!pImage || !m_pDataset || !pImage->HasPixels())
        return EKGR_NOTHING;
    const EKRect2d& geo = m_GeoBBox.GetGeoBounds();
    if (!rect.IsIntersect(geo, 1e-16))
    {
        pImage->m_bHasData = 0;
        return EKGR_NOTHING;
    }
    // Bands 1 to 3 go to bytes 2, 1 and 0, which is blue first in memory for a raster stored as
    // red, green, blue.
    static int kDefaultOrder[4] = {2, 1, 0, 3};
    const int* order = pBandOrder ? pBandOrder : kDefaultOrder;
    const bool bFlip = (bRowFlag == 0) == (m_dPixelSizeY < 0);
    const int64_t W = int64_t(m_nTotalPixelWidth), H = int64_t(m_nTotalPixelHeight);
    const int w = pImage->GetWidth(), h = pImage->GetHeight();
    // Edges are truncated to whole pixels, and right and top are exclusive here, unlike in
    // ReadWindow. For 1000 pixels over 10 units, a request from 1 to 3 gives 100 to 300, a width
    // of 200.
    int64_t left = int64_t((rect.left - geo.left) * W / geo.Width());
    int64_t right = int64_t((rect.right - geo.left) * W / geo.Width());
    int64_t bottom = int64_t((rect.bottom - geo.bottom) * H / geo.Height());
    int64_t top = int64_t((rect.top - geo.bottom) * H / geo.Height());
    const int64_t width = right - left, height = top - bottom;
    if (width <= 0 || height <= 0)
        return EKGR_NOTHING;
    int64_t c0 = 0, c1 = w, r0 = 0, r1 = h;
    bool bClipped = false;
    // left and bottom may be set to 0 below, but the right and top formulas still need the
    // original values.
    const int64_t left0 = left, bottom0 = bottom;
    if (left < 0)
    {
        // The output columns before the raster starts are skipped. With w = 256, left = -100 and a
        // width of 400, c0 is 256 * 100 / 400 = 64.
        c0 = -w * left / width;
        left = 0;
        bClipped = true;
    }
    if (right > W)
    {
        // With W = 1000, left0 = 800 and a width of 400, half of the request lies inside, so c1 is
        // 200 * 256 / 400 = 128.
        c1 = (W - left0) * w / width;
        right = W;
        bClipped = true;
    }
    if (bottom < 0)
    {
        r0 = -h * bottom / height;
        bottom = 0;
        bClipped = true;
    }
    if (top > H)
    {
        r1 = (H - bottom0) * h / height;
        top = H;
        bClipped = true;
    }
    c0 = std::max<int64_t>(0, c0);
    r0 = std::max<int64_t>(0, r0);
    c1 = std::min<int64_t>(w, c1);
    r1 = std::min<int64_t>(h, r1);
    if (c1 <= c0 || r1 <= r0 || right <= left || top <= bottom)
        return EKGR_NOTHING;
    // The buffer matches the covered part of the output one to one, so GDAL does the scaling and
    // the copy below needs no sampling.
    const int cw = int(c1 - c0), ch = int(r1 - r0);
    std::unique_ptr<unsigned char[]> pBuffer = CreateBandData(cw, ch);
    if (!pBuffer)
        return EKGR_NOTHING;
    std::unique_ptr<EKImageData> pAlpha;
    EKImageData* pTarget = pImage;
    if (bClipped && pImage->GetPixelSize() < 4)
    {
        pAlpha = NewAlphaImage(pImage);
        if (!pAlpha)
            return EKGR_NOTHING;
        pTarget = pAlpha.get();
    }
    pTarget->ZeroAll();
    const int nPixel = pTarget->GetPixelSize();
    const int nRowBytes = pTarget->GetWidthBytes();
    unsigned char* pData = pTarget->GetData();
    // This has to be the type that CreateBandData sized the buffer for and that
    // GetBandDataImgValue decodes, so it comes from the current band even while other bands are
    // read.
    const GDALDataType eType = m_pCurBand ? m_pCurBand->GetRasterDataType() : GDT_Byte;
    const int nBands = std::min(m_nBandCount, nPixel);
    for (int b = 1; b <= nBands; ++b)
    {
        GDALRasterBand* pBand = m_pDataset->GetRasterBand(b);
        if (!pBand || !InPixel(order[b - 1], nPixel))
            continue;
        // top is exclusive, so the northernmost row needed is H - top with no further - 1. For H =
        // 1000 and top = 300 the read starts at file row 700.
        const int nY = int(bFlip ? H - top : bottom);
        // An unreadable band gives no tile rather than a black one over the globe.
        if (pBand->RasterIO(GF_Read, int(left), nY, int(right - left), int(top - bottom), pBuffer.get(), cw, ch, eType,
                            0, 0, nullptr) != CE_None)
        {
            pImage->m_bHasData = 0;
            return EKGR_NOTHING;
        }
        for (int i = int(r0); i < int(r1); ++i)
        {
            // Output row r0 takes the last buffer row when the read came from the north, for
            // example row 99 of 100.
            const int nSrcRow = bFlip ? ch - 1 - (i - int(r0)) : i - int(r0);
            for (int c = int(c0); c < int(c1); ++c)
                pData[size_t(i) * nRowBytes + size_t(c) * nPixel + order[b - 1]] =
                    GetBandDataImgValue(pBuffer.get(), cw, nSrcRow, c - int(c0));
        }
    }
    if (pAlpha)
    {
        // The covered part becomes opaque, while the border outside the raster keeps the zero
        // alpha from ZeroAll.
        if (InPixel(order[3], nPixel))
            for (int i = int(r0); i < int(r1); ++i)
                for (int c = int(c0); c < int(c1); ++c)
                    pData[size_t(i) * nRowBytes + size_t(c) * nPixel + order[3]] = 255;
        pAlpha->m_bHasData = 1;
        // Ownership passes to the caller; the passed image was not written to in this case.
        pOutImage = pAlpha.release();
    }
    else
        pImage->m_bHasData = 1;
    return EKGR_DELIVERED;
}

} // namespace EKC
