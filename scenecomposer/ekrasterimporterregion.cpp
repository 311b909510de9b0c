// EKRasterImporter: the restriction region and the clipping of tiles to it.
#include "ekrasterimporter.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "ekfeaturelist.h"
#include "ekimagedata.h"
#include "ekimgutility.h"
#include "ekmath.h"
#include "ekmemstream.h"
#include "ekrirastertile.h"
#include "ekterraintilebag.h"

namespace EKC {

namespace {

// Decides what lies inside the restriction region and blanks tile content that does not. The
// region is a longitude/latitude rectangle in degrees, narrowed to a set of polygons when
// restriction features exist. Whole tiles are first tested by their rectangle, and those that need
// clipping are then walked sample by sample, each position being computed from the tile's bounds
// and put to the same point test. Image clipping clears alpha or fills separate RGB and RGBA
// buffers for encoding, while terrain clipping writes zero heights and compresses the bag again.
const double kRadToDeg = 57.29577951308232;
const double kPolygonTolerance = 1e-16;

// Pixel rows of the region buffers, padded to 4 bytes as the encoder reads them.
int RowBytes(int nWidth, int nBytesPerPixel)
{
    // The width is passed in bits: 5 RGB pixels make 120 bits, or 15 bytes, and pad to 16.
    return EKImgUtility::GetAlignWidth4Bytes(nWidth * nBytesPerPixel * 8);
}

// Where pixel (row, col) of a w × h tile over rect is tested: corners on the rect's corners.
struct PixelSampler
{
    // A tile 256 pixels wide has 255 steps between its outer samples. A side of one pixel divides
    // by 1 instead of 0, and its only sample sits on the left or bottom edge.
    PixelSampler(const EKRect2d& r, int w, int h)
        : rect(r), dx(r.Width() / (w - 1 == 0 ? 1 : w - 1)), dy(r.Height() / (h - 1 == 0 ? 1 : h - 1))
    {
    }
    double X(int col) const { return rect.left + col * dx; }
    // Row 0 lies on the bottom edge, so image rows are taken to run from south to north.
    double Y(int row) const { return rect.bottom + row * dy; }

    EKRect2d rect;
    double dx;
    double dy;
};

} // namespace

bool EKRasterImporter::HasRestricFeatures() const
{
    return m_pRestricFeatures && !m_pRestricFeatures->IsEmpty();
}

bool EKRasterImporter::IsPointInRestricRegion(double x, double y) const
{
    // The rectangle limits the region even when there are polygons, and its edges count as inside.
    const EKRect2d& b = m_restricBounds;
    if (x < b.left || x > b.right || y > b.top || y < b.bottom)
        return false;
    if (!HasRestricFeatures())
        return true;
    const EKPoint3d point(x, y, 0.0);
    // Lying in one polygon is enough. The cheap test against the polygon's own bounds comes first
    // to spare most of the full tests.
    for (const RestricPolygon& polygon : m_restricPolygons)
    {
        if (polygon.bounds.PtInRect(x, y, kPolygonTolerance) &&
            EKMath::IsPointWithinPolygon(point, polygon.points.data(), polygon.parts.data(), int(polygon.parts.size()),
                                         nullptr, 0, kPolygonTolerance))
            return true;
    }
    return false;
}

bool EKRasterImporter::IsBoundsInRestricRegion(const EKRect2d& rect) const
{
    // The rectangle counts as inside when its four corners do; the interior is not sampled.
    return IsPointInRestricRegion(rect.left, rect.bottom) && IsPointInRestricRegion(rect.right, rect.bottom) &&
           IsPointInRestricRegion(rect.right, rect.top) && IsPointInRestricRegion(rect.left, rect.top);
}

// Three cases make an overlap, tried in turn: a rectangle corner inside the polygon, an edge
// crossing, and a polygon lying within the rectangle. For the last, one outline point decides, as
// crossings have been ruled out by then. The outline must hold at least one point.
bool EKRasterImporter::IsBoundsIntersectPolygon(const RestricPolygon& polygon, const EKRect2d& rect)
{
    // The fifth point repeats the first to close the ring, so the edge test sees all four sides;
    // the corner loop below therefore stops at four.
    const EKPoint2d ring[5] = {EKPoint2d(rect.left, rect.bottom), EKPoint2d(rect.right, rect.bottom),
                               EKPoint2d(rect.right, rect.top), EKPoint2d(rect.left, rect.top),
                               EKPoint2d(rect.left, rect.bottom)};
    for (int i = 0; i < 4; ++i)
    {
        if (EKMath::IsPointWithinPolygon(EKPoint3d(ring[i].x, ring[i].y, 0.0), polygon.points.data(),
                                         polygon.parts.data(), int(polygon.parts.size()), nullptr, 0,
                                         kPolygonTolerance))
            return true;
    }
    // Ring by ring, so no edge joins one ring's end to the next ring's start.
    size_t nFirst = 0;
    // Parts holds the point count of each ring, and the rings lie end to end in outline: with
    // counts 5 and 4 the second ring starts at index 5.
    for (int nCount : polygon.parts)
    {
        if (EKMath::IsLineIntersectPolygon(ring, 5, polygon.outline.data() + nFirst, nCount))
            return true;
        nFirst += size_t(nCount);
    }
    // A polygon wholly inside the rectangle touches neither its corners nor its edges.
    return rect.PtInRect(polygon.outline.front().x, polygon.outline.front().y);
}

bool EKRasterImporter::IsBoundsIntersectRestricRegion(const EKRect2d& rect) const
{
    // Without polygons this rectangle test is the whole answer; with them it only rules out
    // distant tiles early.
    if (!m_restricBounds.IsIntersect(rect, 1e-10))
        return false;
    if (!HasRestricFeatures())
        return true;
    for (const RestricPolygon& polygon : m_restricPolygons)
    {
        if (polygon.bounds.IsIntersect(rect) && IsBoundsIntersectPolygon(polygon, rect))
            return true;
    }
    return false;
}

bool EKRasterImporter::IsSampleRetained(double x, double y, bool bComplement) const
{
    // Web Mercator samples arrive in projected units, while the region is kept in degrees. The
    // conversion yields radians, hence the factor.
    if (m_header.GetGeoReferenceType() == EKGRT_WEBMERCATOR)
    {
        const EKPoint2d lonLat = EKMath::WebMecator2LatLon(x, y);
        x = lonLat.x * kRadToDeg;
        y = lonLat.y * kRadToDeg;
    }
    // The complement flag flips the answer: a point inside the region is kept when the flag is off
    // and dropped when it is on.
    return IsPointInRestricRegion(x, y) != bComplement;
}

// Clips in place and returns 1 if a visible pixel is left, otherwise 0. Only the alpha byte of a
// dropped pixel changes; its colour stays.
int EKRasterImporter::ClipImg32Tile(EKRIImageTile* pTile, const EKRect2d& rect, unsigned char bComplement) const
{
    EKImageData* pImage = pTile ? pTile->GetImage() : nullptr;
    if (!pImage || !pImage->HasPixels() || pImage->GetHeight() <= 0 || pImage->GetPixelSize() != 4)
    {
        if (pTile)
            pTile->SetTransparentFlag(false);
        return 0;
    }
    const int w = pImage->GetWidth();
    const int h = pImage->GetHeight();
    const PixelSampler sampler(rect, w, h);
    int nCount = pTile->GetPixelCount();
    bool bTransparent = false;
    bool bData = false;
    for (int r = 0; r < h; ++r)
    {
        // Rows are stepped by the image's own byte width, which may include padding, and the
        // 64-bit product keeps large images from overflowing.
        unsigned char* pRow = pImage->GetData() + int64_t(r) * pImage->GetWidthBytes();
        const double y = sampler.Y(r);
        for (int c = 0; c < w; ++c)
        {
            unsigned char& alpha = pRow[c * 4 + 3];
            if (!IsSampleRetained(sampler.X(c), y, bComplement != 0))
            {
                // Only a pixel that was still visible lowers the count, so clipping the same tile
                // twice does not subtract it twice.
                if (alpha != 0)
                    --nCount;
                alpha = 0;
                bTransparent = true;
            }
            else if (alpha == 0)
                bTransparent = true;
            else
                bData = true;
        }
    }
    pTile->SetPixelCount(nCount);
    pTile->SetTransparentFlag(bTransparent);
    return bData ? 1 : 0;
}

// Fills both buffers in one pass and returns which to encode: 3 for pRGB, 4 for pRGBA, 0 when
// nothing visible is left or the input is unusable. The buffers must hold the image's height times
// the padded row size for 3 and 4 bytes per pixel.
int EKRasterImporter::GetRegionValidImageData(unsigned char* pRGBA, unsigned char* pRGB, const EKImageData* pImage,
                                              const EKRect2d& rect, unsigned char bComplement) const
{
    if (!pImage || !pImage->HasPixels() || !pRGBA || !pRGB)
        return 0;
    const int w = pImage->GetWidth();
    const int h = pImage->GetHeight();
    const int nPixelSize = pImage->GetPixelSize();
    if (nPixelSize != 3 && nPixelSize != 4)
        return 0;
    const int nRGBARow = RowBytes(w, 4);
    const int nRGBRow = RowBytes(w, 3);
    // Dropped pixels are skipped in the loop, so this clearing is what makes them transparent; the
    // row padding becomes zero as well.
    std::memset(pRGBA, 0, size_t(nRGBARow) * size_t(h));
    std::memset(pRGB, 0, size_t(nRGBRow) * size_t(h));
    const PixelSampler sampler(rect, w, h);
    bool bTransparent = false;
    bool bData = false;
    for (int r = 0; r < h; ++r)
    {
        const unsigned char* pSrc = pImage->GetData() + int64_t(r) * pImage->GetWidthBytes();
        unsigned char* pDst4 = pRGBA + int64_t(r) * nRGBARow;
        unsigned char* pDst3 = pRGB + int64_t(r) * nRGBRow;
        const double y = sampler.Y(r);
        for (int c = 0; c < w; ++c)
        {
            if (!IsSampleRetained(sampler.X(c), y, bComplement != 0))
            {
                bTransparent = true; // its RGBA pixel stays zero: alpha 0
                continue;
            }
            const unsigned char* pPixel = pSrc + c * nPixelSize;
            std::memcpy(pDst4 + c * 4, pPixel, 3);
            // A source without alpha is opaque wherever it is kept.
            pDst4[c * 4 + 3] = nPixelSize == 4 ? pPixel[3] : 255;
            std::memcpy(pDst3 + c * 3, pPixel, 3);
            if (nPixelSize == 4 && pPixel[3] == 0)
                bTransparent = true;
            else
                bData = true;
        }
    }
    if (!bData)
        return 0;
    if (bTransparent)
        return 4;
    // A fully opaque tile goes out without alpha only for these two types; for the others it stays
    // at four channels.
    const EKETileFileType eType = m_header.GetTileFileType();
    return eType == EKTFT_JPEG || eType == EKTFT_ZMQ ? 3 : 4;
}

int EKRasterImporter::GetRegionValidImageData(unsigned char* pRGBA, unsigned char* pRGB, const EKImageData* pImage,
                                              const EKRect2d& rect, unsigned char*& pOut, unsigned int& nOutLength,
                                              const EKString& strExt, unsigned char bComplement) const
{
    // Cleared first, so a tile with nothing to encode leaves a null pointer and zero length.
    pOut = nullptr;
    nOutLength = 0;
    const int nResult = GetRegionValidImageData(pRGBA, pRGB, pImage, rect, bComplement);
    if (nResult == 3)
        EKImgUtility::SaveImageToMemory(pRGB, pImage->GetWidth(), pImage->GetHeight(), 24, pOut, nOutLength, strExt, 0);
    else if (nResult == 4)
        EKImgUtility::SaveImageToMemory(pRGBA, pImage->GetWidth(), pImage->GetHeight(), 32, pOut, nOutLength, strExt,
                                        0);
    return 0;
}

int EKRasterImporter::GetRegionValidImageData(unsigned char* pRGBA, unsigned char* pRGB, const unsigned char* pBytes,
                                              unsigned int nLength, const EKString& strSrcExt, const EKRect2d& rect,
                                              unsigned char*& pOut, unsigned int& nOutLength,
                                              const EKString& strOutExt) const
{
    // A tile whose corners all lie inside needs no clipping, so the decoding is saved and 1 is
    // returned. The output arguments are not written on this path.
    if (IsBoundsInRestricRegion(rect))
        return 1;
    std::unique_ptr<EKImageData> pImage(EKImgUtility::LoadImageData(pBytes, nLength, strSrcExt, 1, 0));
    if (!pImage)
        return 0;
    return GetRegionValidImageData(pRGBA, pRGB, pImage.get(), rect, pOut, nOutLength, strOutExt, false);
}

// Returns 2 with a new[] buffer that the caller must release with delete[], or 0 with a null pOut
// when no height is left or a step fails. The bag itself is changed: its outside samples are
// overwritten.
int EKRasterImporter::GetRegionValidTerrainData(EKTerrainTileBag* pBag, const EKRect2d& rect, unsigned char*& pOut,
                                                unsigned int& nOutLength) const
{
    pOut = nullptr;
    nOutLength = 0;
    if (!pBag || !pBag->UnCompressData())
        return 0;
    const int n = pBag->GetSampleSize();
    const double dTile = 360.0 / std::ldexp(1.0, pBag->GetLevel());
    // Neighbouring tiles share their edge samples, so n samples span n - 1 steps: 33 samples of a
    // 45 degree tile lie 1.40625 degrees apart.
    const double dStep = dTile / (n - 1 == 0 ? 1 : n - 1);
    bool bData = false;
    for (int i = pBag->GetFirstTileRow(); i < pBag->GetFirstTileRow() + pBag->GetTileRows(); ++i)
    {
        for (int j = pBag->GetFirstTileCol(); j < pBag->GetFirstTileCol() + pBag->GetTileCols(); ++j)
        {
            for (int k = 0; k < n; ++k)
            {
                // Tile rows count from the bag's south edge, so rect must be the bounds of the
                // full bag even when its first tile row is not 0.
                const double lat = rect.bottom + i * dTile + k * dStep;
                for (int l = 0; l < n; ++l)
                {
                    const double lon = rect.left + j * dTile + l * dStep;
                    // Zero stands for no data here: a bag whose kept heights are all below 1e-10
                    // in size is treated as empty.
                    if (!IsPointInRestricRegion(lon, lat))
                        pBag->SetValue(i, j, k, l, 0.0);
                    else if (std::fabs(pBag->GetValue(i, j, k, l)) >= 1e-10)
                        bData = true;
                }
            }
        }
    }
    if (!bData || !pBag->CompressData(pBag->GetCompressType()))
        return 0;
    // The saved form is the compressed samples behind a 64-byte header.
    std::vector<unsigned char> buffer(size_t(pBag->GetCompressedSize()) + 80);
    EKMemStream stream;
    stream.Open(buffer.data(), buffer.size(), EKStreamWrite);
    if (!pBag->Save(stream))
        return 0;
    // The position after saving is the true length; the buffer was sized with some bytes to spare.
    nOutLength = unsigned(stream.GetPosition());
    pOut = new unsigned char[nOutLength];
    std::memcpy(pOut, buffer.data(), nOutLength);
    return 2;
}

} // namespace EKC
