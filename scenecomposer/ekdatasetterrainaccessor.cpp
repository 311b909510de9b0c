/*
 * Samples an owned elevation grid into square tiles of 16-bit heights, with one rectangle
 * flattened to the height at its centre. UpdateRects derives the flat rectangle and the grown one
 * around it, and SampleAt chooses by them between flat height, blend and plain grid. SetDataset
 * does not recompute the rectangles, so they are cut to a dataset only when the rectangle or range
 * is set after it.
 */
#include "ekdatasetterrainaccessor.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "ekterraindataset.h"
#include "ektilesdata.h"

namespace EKC {

namespace {

const double kTolerance = 1e-10;

// Halvings of b until it is 1 or less; a width of nothing would never get there.
int Halvings(double b)
{
    // A start of 5 goes to 2.5, 1.25 and 0.625 and answers 3; the cap of 64 ends the loop for an
    // infinite value.
    int n = 0;
    while (b > 1.0 && n < 64) {
        b /= 2.0;
        ++n;
    }
    return n;
}

double CornerBlend(double z0, double a, double b, double p, double q)
{
    // The farther direction weighs more: z0 100, a 0.5, b 0.25, p 120 and q 110 give 2/3 of 110
    // plus 1/3 of 102.5, which is 107.5.
    const double j = a / (b + a);
    return j * (z0 + (p - z0) * a) + (1.0 - j) * (z0 + (q - z0) * b);
}

} // namespace

EKDatasetTerrainAccessor::~EKDatasetTerrainAccessor()
{
    delete m_pDataset;
}

void EKDatasetTerrainAccessor::SetDataset(EKTerrainDataset* pDataset)
{
    // Handing in the dataset already held must not delete it.
    if (pDataset != m_pDataset)
        delete m_pDataset;
    m_pDataset = pDataset;
}

short* EKDatasetTerrainAccessor::GetTerrainTile(int, int, int)
{
    return nullptr;
}

short* EKDatasetTerrainAccessor::GetTerrainTileData(int, int, int)
{
    return nullptr;
}

double EKDatasetTerrainAccessor::SampleAt(double x, double y, double z0, double k) const
{
    const EKRect2d& f = m_rectFilledIn;
    const EKRect2d& o = m_rectGrown;
    const double s = m_dSmoothRange;
    if (f.PtInRect(x, y, kTolerance))
        return z0;
    const auto v = [this, k](double px, double py) { return k * m_pDataset->GetValue(px, py); };
    // With a range of 0 both rectangles coincide, so points outside leave here and the divisions
    // by the range are not reached.
    if (!o.PtInRect(x, y, kTolerance))
        return v(x, y);
    const double l = f.left, t = f.top, r = f.right, b = f.bottom;
    const bool west = x < l, east = x > r;
    // Linear blend across the band: flat height 100, 140 at the outer edge and a point 3 into a
    // band of 10 give 100 + 3 * 40 / 10 = 112.
    if ((west || east) && y > b && y < t)
        return west ? z0 + (l - x) * (v(o.left, y) - z0) / s : z0 + (x - r) * (v(o.right, y) - z0) / s;
    if (x > l && x < r && y < b)
        return z0 + (b - y) * (v(x, o.bottom) - z0) / s;
    if (x > l && x < r && y > t)
        return z0 + (y - t) * (v(x, o.top) - z0) / s;
    if (west || east) {
        const double a = west ? (l - x) / s : (x - r) / s;
        const double p = west ? v(o.left, y) : v(o.right, y);
        if (y > t)
            return CornerBlend(z0, a, (y - t) / s, p, v(x, o.top));
        if (y <= b || y == t)
            return CornerBlend(z0, a, (b - y) / s, p, v(x, o.bottom));
    }
    return z0;
}

EKTileSTerrain* EKDatasetTerrainAccessor::GetTerrainTileAt(int, double dNorth, double dSouth, double dWest,
                                                           double dEast, int nSampleSize, float fScale)
{
    if (!m_pDataset || nSampleSize < 2)
        return nullptr;
    const EKRect2d& bounds = m_pDataset->GetBounds();
    if (dNorth < bounds.bottom || dSouth > bounds.top || dWest > bounds.right || dEast < bounds.left)
        return nullptr;

    const int n = nSampleSize;
    const double k = fScale;
    const EKPoint2d centre = m_rectFilledIn.CenterPoint();
    // Already scaled, like the grid heights inside SampleAt, so both sides of a blend are in the
    // same units.
    const double z0 = k * m_pDataset->GetValue(centre.x, centre.y);
    std::unique_ptr<short[]> heights(new short[(size_t)n * n]);
    double largest = -9999.0;
    double smallest = 9999.0;
    for (int i = 0; i < n; ++i) {
        // Dividing by n - 1 puts samples on both edges: south 0, north 10 and n 5 give 0, 2.5, 5,
        // 7.5 and 10. The check for n below 2 keeps the divisor above zero.
        const double y = dSouth + i * (dNorth - dSouth) / (n - 1);
        for (int j = 0; j < n; ++j) {
            const double x = dWest + j * (dEast - dWest) / (n - 1);
            double d = std::round(SampleAt(x, y, z0, k));
            // Held in 16 bits rather than wrapped.
            d = std::isnan(d) ? 0.0 : std::clamp(d, -32768.0, 32767.0);
            // NaN has become 0 by now; clamp would let it through, and converting it to short is
            // undefined.
            heights[(size_t)i * n + j] = (short)d;
            largest = std::max(largest, d);
            smallest = std::min(smallest, d);
        }
    }
    auto* tile = new EKTileSTerrain();
    tile->SetScale(fScale);
    tile->SetElevationData(heights.release());
    tile->SetSampleSize(n);
    tile->SetMaxValue(largest);
    tile->SetMinValue(smallest);
    return tile;
}

int EKDatasetTerrainAccessor::ComputeSkyfoldEndLevel(int nSamples)
{
    if (!m_pDataset || nSamples < 1 || m_pDataset->GetWidth() < 1)
        return 0;
    const double cell = m_pDataset->GetBounds().Width() / m_pDataset->GetWidth();
    // With cells of 0.01 and 100 samples the ratio is 360, which takes 9 halvings to fall to 1 or
    // less.
    return cell > 0.0 ? Halvings(360.0 / nSamples / cell) : 0;
}

int EKDatasetTerrainAccessor::ComputeSkyfoldStartLevel(int nSamples)
{
    if (!m_pDataset)
        return 100;
    const EKRect2d& bounds = m_pDataset->GetBounds();
    const double span = std::max(bounds.Width(), bounds.Height());
    // Uses the longer side of the dataset: a span of 2 with 20 samples gives 360 / 40 = 9, hence 4
    // halvings.
    return nSamples > 0 && span > 0.0 ? Halvings(360.0 / (nSamples * span)) : 0;
}

void EKDatasetTerrainAccessor::SetRectFilledIn(const EKRect2d& rect)
{
    m_rectFilledIn = rect;
    UpdateRects();
}

void EKDatasetTerrainAccessor::SetSmoothRangeFilledIn(double dRange)
{
    m_dSmoothRange = dRange;
    UpdateRects();
}

void EKDatasetTerrainAccessor::UpdateRects()
{
    // Grown before the flat rectangle is cut below. The cut overwrites that rectangle, so a range
    // set later grows from the cut one.
    m_rectGrown = m_rectFilledIn;
    m_rectGrown.Inflate(m_dSmoothRange);
    if (!m_pDataset)
        return;
    m_rectFilledIn.IntersectRect(m_pDataset->GetBounds());
    m_rectGrown.IntersectRect(m_pDataset->GetBounds());
}

} // namespace EKC
