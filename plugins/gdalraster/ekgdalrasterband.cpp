// Band buffers, read windows and transparency settings of EKGdalRasterPlugin, shared by the
// image and terrain fetches.
#include "ekgdalrasterplugin.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>

namespace EKC {

namespace {

// GDAL type of a buffer of the given data format; GDAL converts whatever the band holds.
GDALDataType GdalTypeOf(int nDataFormat)
{
    switch (nDataFormat)
    {
    case EKRDF_UINT8: return GDT_Byte;
    case EKRDF_INT16: return GDT_Int16;
    case EKRDF_UINT16: return GDT_UInt16;
    case EKRDF_FLOAT32: return GDT_Float32;
    case EKRDF_INT32: return GDT_Int32;
    case EKRDF_UINT32: return GDT_UInt32;
    case EKRDF_INT64: return GDT_Int64;
    case EKRDF_FLOAT64: return GDT_Float64;
    default: return GDT_Unknown;
    }
}

// Truncated towards zero and clamped to [lo, hi]; not-a-number gives lo.
int TruncateInto(double v, int lo, int hi)
{
    // Written as a negated comparison because every comparison with not-a-number is false, which
    // brings that value here too.
    if (!(v >= lo))
        return lo;
    if (v > hi)
        return hi;
    // The value now lies within [lo, hi], so the cast cannot overflow; 7.9 gives 7 and -2.7 gives
    // -2.
    return int(v);
}

template <class T>
T ReadAs(const unsigned char* p)
{
    T v;
    // Copying the bytes avoids reading through a cast pointer, which would need p to be aligned
    // for T.
    std::memcpy(&v, p, sizeof(T));
    return v;
}

// The low byte of a float truncated to an integer (0 when it is not finite).
unsigned char LowByteOfTruncated(double v)
{
    if (!std::isfinite(v))
        return 0;
    // Casting a double outside the int64_t range is undefined, and 9.0e18 stays just below 2^63,
    // about 9.22e18. An ordinary value such as 300.7 becomes 300 and keeps the low byte 44.
    const double limit = 9.0e18;
    return (unsigned char)(int64_t)std::max(-limit, std::min(limit, v));
}

} // namespace

// Complex types map to a real format of the same total size: GDT_CInt16 is two 16-bit halves and
// gets a 32-bit format. ReadWindowInto then asks GDAL for that real type, so the imaginary part is
// dropped on reading.
enumRasterDataFromat EKGdalRasterPlugin::DataFormatOf(GDALDataType eType)
{
    switch (eType)
    {
    case GDT_Byte: return EKRDF_UINT8;
    case GDT_UInt16: return EKRDF_UINT16;
    case GDT_Int16: return EKRDF_INT16;
    case GDT_UInt32: return EKRDF_UINT32;
    case GDT_Int32: return EKRDF_INT32;
    case GDT_Float32: return EKRDF_FLOAT32;
    case GDT_Float64: return EKRDF_FLOAT64;
    case GDT_CInt16: return EKRDF_INT32;
    case GDT_CInt32: return EKRDF_INT64;
    case GDT_CFloat32: return EKRDF_FLOAT64;
    default: return EKRDF_UNKNOWN;
    }
}

enumPixelFormat EKGdalRasterPlugin::PixelFormatOf(GDALDataType eType)
{
    switch (eType)
    {
    case GDT_Byte: return EKPF_BAND_8;
    case GDT_UInt16:
    case GDT_Int16: return EKPF_BAND_16;
    case GDT_UInt32:
    case GDT_Int32:
    case GDT_CInt16: return EKPF_BYTE_RGBA;
    case GDT_Float32: return EKPF_BAND_FLOAT32;
    case GDT_Float64:
    case GDT_CFloat32: return EKPF_BAND_FLOAT64;
    case GDT_CInt32: return EKPF_BAND_INT64;
    default: return EKPF_UNKNOWN;
    }
}

// The format follows m_pCurBand and not the band about to be read, so the buffers of one fetch
// share a format. Null stands for no current band, an empty size, an unsupported type or a failed
// allocation.
std::unique_ptr<EKTerrainData> EKGdalRasterPlugin::CreateBandRasterData(int nWidth, int nHeight) const
{
    if (!m_pCurBand || nWidth <= 0 || nHeight <= 0)
        return nullptr;
    const enumRasterDataFromat eFormat = DataFormatOf(m_pCurBand->GetRasterDataType());
    if (eFormat == EKRDF_UNKNOWN)
        return nullptr;
    auto pBuffer = std::make_unique<EKTerrainData>(nWidth, nHeight, eFormat);
    // CreateData can fail by its return value or by an exception; both end as null, so callers
    // have one case to test.
    try
    {
        if (!pBuffer->CreateData())
            return nullptr;
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
    return pBuffer;
}

std::unique_ptr<unsigned char[]> EKGdalRasterPlugin::CreateBandData(int nWidth, int nHeight) const
{
    if (!m_pCurBand || nWidth <= 0 || nHeight <= 0)
        return nullptr;
    const int nBytes = GDALGetDataTypeSizeBytes(m_pCurBand->GetRasterDataType());
    // Unknown types have size 0 and the widest complex type has 16 bytes; both are turned away
    // here.
    if (nBytes != 1 && nBytes != 2 && nBytes != 4 && nBytes != 8)
        return nullptr;
    // The sizes are widened before multiplying so that a large image does not overflow int, and
    // nothrow makes a failed allocation a null pointer.
    return std::unique_ptr<unsigned char[]>(new (std::nothrow) unsigned char[size_t(nWidth) * size_t(nHeight) * nBytes]);
}

unsigned char EKGdalRasterPlugin::GetBandDataImgValue(const unsigned char* pData, int nWidth, int nRow, int nCol) const
{
    if (!m_pCurBand || !pData)
        return 0;
    const GDALDataType eType = m_pCurBand->GetRasterDataType();
    // The buffer must have the layout of CreateBandData for the same current band, and the indices
    // are not checked. In a 2-byte band of width 256, row 2 and column 3 start at byte (512 + 3) *
    // 2 = 1030.
    const unsigned char* p = pData + (size_t(nRow) * size_t(nWidth) + size_t(nCol)) * GDALGetDataTypeSizeBytes(eType);
    switch (eType)
    {
    case GDT_Byte: return p[0];
    case GDT_UInt16: return (unsigned char)ReadAs<uint16_t>(p);
    case GDT_Int16:
    // GDAL stores the real half of a complex pair first, so reading one component at p takes the
    // real part.
    case GDT_CInt16: return (unsigned char)ReadAs<int16_t>(p);
    case GDT_UInt32: return (unsigned char)ReadAs<uint32_t>(p);
    case GDT_Int32:
    case GDT_CInt32: return (unsigned char)ReadAs<int32_t>(p);
    case GDT_Float32:
    case GDT_CFloat32: return LowByteOfTruncated(ReadAs<float>(p));
    case GDT_Float64: return LowByteOfTruncated(ReadAs<double>(p));
    default: return 0;
    }
}

double EKGdalRasterPlugin::PixelPosition(double x, double dEdge, double dExtent, int n)
{
    if (n < 2 || !(dExtent > 0.0))
        return 0.0;
    // Position 0 is the centre of the first pixel, hence the half-pixel shift. With n = 256 over
    // an extent of 256, a point 10.5 from the edge gives 10. Points beyond the outer centres are
    // held at 0 or n - 1.
    const double u = n * (x - dEdge) / dExtent - 0.5;
    if (!(u > 0.0))
        return 0.0;
    return std::min(u, double(n - 1));
}

EKRect2i EKGdalRasterPlugin::ComputePixelBounds(const EKRect2d& rect)
{
    const EKRect2d& geo = m_GeoBBox.GetGeoBounds();
    const double dGw = geo.Width(), dGh = geo.Height();
    // The negated tests also catch a not-a-number extent, and they keep the divisions below away
    // from zero.
    if (!(std::fabs(dGw) > 1e-16) || !(std::fabs(dGh) > 1e-16))
        return EKRect2i();
    const double W = double(m_nTotalPixelWidth), H = double(m_nTotalPixelHeight);
    // Pixel k's centre lies at edge + (k + 0.5) · extent / W.
    const double dLeft = std::floor(W * (rect.left - geo.left) / dGw - 0.5);
    // Lower sides are rounded down and upper sides up, so the bounds grow outwards. For 100 pixels
    // over 10 units, a request from 1 to 2 gives 9.5 and 19.5, hence pixels 9 to 20.
    const double dRight = std::ceil(W * (rect.right - geo.left) / dGw - 0.5);
    const double dBottom = std::floor(H * (rect.bottom - geo.bottom) / dGh - 0.5);
    const double dTop = std::ceil(H * (rect.top - geo.bottom) / dGh - 0.5);
    // TruncateInto would turn not-a-number into INT_MIN, which would look like a real bound far
    // outside the raster.
    if (std::isnan(dLeft) || std::isnan(dRight) || std::isnan(dBottom) || std::isnan(dTop))
        return EKRect2i();
    return EKRect2i(TruncateInto(dLeft, INT_MIN, INT_MAX), TruncateInto(dTop, INT_MIN, INT_MAX),
                    TruncateInto(dRight, INT_MIN, INT_MAX), TruncateInto(dBottom, INT_MIN, INT_MAX));
}

bool EKGdalRasterPlugin::ComputeReadWindow(const EKRect2d& rect, ReadWindow& window)
{
    const int64_t W = (int64_t)m_nTotalPixelWidth, H = (int64_t)m_nTotalPixelHeight;
    if (W <= 0 || H <= 0)
        return false;
    const EKRect2i px = ComputePixelBounds(rect);
    // Two extra pixels on each side give the resampling neighbours beyond the request. The 64-bit
    // type matters because the bounds may already be INT_MIN or INT_MAX.
    int64_t left = int64_t(px.left) - 2, right = int64_t(px.right) + 2;
    int64_t bottom = int64_t(px.bottom) - 2, top = int64_t(px.top) + 2;

    // The flags are taken before the clamping that would hide them. They include the margin, so a
    // request inside the raster but within two pixels of its edge also counts as clipped.
    const bool bLeftClamped = left < 0, bRightClamped = right > W - 1;
    const bool bBottomClamped = bottom < 0, bTopClamped = top > H - 1;
    left = std::max<int64_t>(left, 0);
    right = std::min<int64_t>(right, W - 1);
    bottom = std::max<int64_t>(bottom, 0);
    top = std::min<int64_t>(top, H - 1);
    if (left > right || bottom > top)
        return false;

    const EKRect2d& geo = m_GeoBBox.GetGeoBounds();
    window.pixels = EKRect2i(int(left), int(top), int(right), int(bottom));
    window.bClipped = bLeftClamped || bRightClamped || bBottomClamped || bTopClamped;
    // A clamped side takes the raster's exact edge. Other sides are computed from pixel numbers,
    // where right and top need + 1 because those pixels are inclusive and the outer border is
    // wanted.
    window.ownRect.left = bLeftClamped ? geo.left : geo.left + double(left) * m_dGeoResolutionX;
    window.ownRect.right = bRightClamped ? geo.right : geo.left + double(right + 1) * m_dGeoResolutionX;
    window.ownRect.bottom = bBottomClamped ? geo.bottom : geo.bottom + double(bottom) * m_dGeoResolutionY;
    window.ownRect.top = bTopClamped ? geo.top : geo.bottom + double(top + 1) * m_dGeoResolutionY;
    return true;
}

bool EKGdalRasterPlugin::ReadWindowInto(GDALRasterBand* pBand, const ReadWindow& window, bool bFromNorth,
                                        EKTerrainData& buffer) const
{
    const GDALDataType eType = GdalTypeOf(buffer.GetDataFormat());
    if (!pBand || !buffer.HasData() || eType == GDT_Unknown)
        return false;
    const EKRect2i& px = window.pixels;
    // Window rows count from the south and, with bFromNorth, file rows count from the north. With
    // 100 rows and top = 22 the read starts at file row 77, and buffer row 0 is then the
    // northernmost one.
    const int nY = bFromNorth ? int(m_nTotalPixelHeight) - 1 - px.top : px.bottom;
    const CPLErr err = pBand->RasterIO(GF_Read, px.left, nY, px.right - px.left + 1, px.top - px.bottom + 1,
                                       buffer.GetData(), buffer.GetWidth(), buffer.GetHeight(), eType, 0, 0, nullptr);
    return err == CE_None;
}

EKGdalRasterPlugin::OutputRange EKGdalRasterPlugin::ComputeOutputRange(const EKRect2d& rect, int nWidth,
                                                                       int nHeight) const
{
    OutputRange range;
    if (nWidth <= 0 || nHeight <= 0)
        return range;
    const EKRect2d& geo = m_GeoBBox.GetGeoBounds();
    const int wLast = nWidth - 1, hLast = nHeight - 1;
    // Output columns run from rect.left at 0 to rect.right at wLast. For 256 columns over 0 to 10
    // and a raster starting at 2, c0 is 2 * 255 / 10 = 51. Truncation may admit a column just
    // outside, which PixelPosition then clamps.
    range.c0 = geo.left > rect.left ? TruncateInto((geo.left - rect.left) * wLast / rect.Width(), 0, wLast) : 0;
    range.c1 = geo.right < rect.right ? TruncateInto((geo.right - rect.left) * wLast / rect.Width(), 0, wLast) : wLast;
    range.r0 = geo.bottom > rect.bottom ? TruncateInto((geo.bottom - rect.bottom) * hLast / rect.Height(), 0, hLast) : 0;
    range.r1 = geo.top < rect.top ? TruncateInto((geo.top - rect.bottom) * hLast / rect.Height(), 0, hLast) : hLast;
    return range;
}

void EKGdalRasterPlugin::UpdateTransparentSettings()
{
    m_TransparentValues.RemoveAll();
    // The filter colour takes precedence over the no-data values. One value per band is stored,
    // and bands after the fourth get 0 because the colour has four components.
    if (m_bFilterColorUsed)
    {
        m_bTransparentActive = true;
        m_dTransparentTolerance = m_dFilterColorTolerance;
        for (int b = 0; b < m_nBandCount; ++b)
            m_TransparentValues.Add(b < 4 ? m_dFilterColor[b] : 0.0);
        return;
    }
    // No-data transparency needs a value for each band; if one band lacks it, the setting stays
    // inactive and the list stays empty.
    m_bTransparentActive = m_nBandCount > 0 && m_bAllBandsNoData && m_BandNoData.GetSize() == m_nBandCount;
    m_dTransparentTolerance = 1e-10;
    if (m_bTransparentActive)
        m_TransparentValues = m_BandNoData;
}

} // namespace EKC
