/*
 * Converts between an item's grid coordinates and those of the raster source. Both the bounds and
 * the sample functions go through Project, which relies on the projection currently set in the
 * shared projection manager, so that has to be set before they are called. SourcePixelsPerUnit
 * supplies the scale from source coordinates to pixels.
 */
#include "ekimportgeometry.h"

#include <algorithm>

#include "ekmath.h"
#include "ekprojmanager.h"
#include "ekrastersource.h"

namespace EKC {

namespace {

const double kDegToRad = 0.017453292519943295;
const double kRadToDeg = 57.29577951308232;

EKPoint2d Project(double x, double y, bool bWebMercator)
{
    EKProjManager* pManager = EKProjManager::Instance();
    // Forward is given radians, so degrees are scaled first.
    return bWebMercator ? pManager->WebMecator2Pro(EKPoint2d(x, y))
                        : pManager->Forward(EKPoint2d(x * kDegToRad, y * kDegToRad));
}

} // namespace

EKRect2d TileBoundsToProBounds(const EKRect2d& bounds, int nSteps, bool bWebMercator)
{
    const EKPoint2d start = Project(bounds.left, bounds.bottom, bWebMercator);
    EKRect2d out(start.x, start.y, start.x, start.y);
    auto extend = [&](double x, double y) {
        const EKPoint2d p = Project(x, y, bWebMercator);
        out.left = std::min(out.left, p.x);
        out.right = std::max(out.right, p.x);
        out.bottom = std::min(out.bottom, p.y);
        out.top = std::max(out.top, p.y);
    };
    // Points along the edges are needed because a straight edge can bulge once projected, beyond
    // its corners. With 4 steps the fractions are 0, 0.25, 0.5 and 0.75.
    for (int k = 0; k < nSteps; ++k)
    {
        const double xk = bounds.left + k * bounds.Width() / nSteps;
        const double yk = bounds.bottom + k * bounds.Height() / nSteps;
        extend(xk, bounds.bottom);
        extend(xk, bounds.top);
        extend(bounds.left, yk);
        extend(bounds.right, yk);
    }
    return out;
}

EKPoint2d SamplePointInSource(double x, double y, bool bWebMercator, bool bProjected)
{
    if (bProjected)
        return Project(x, y, bWebMercator);
    if (!bWebMercator)
        return EKPoint2d(x, y);
    const EKPoint2d ll = EKMath::WebMecator2LatLon(x, y);
    return EKPoint2d(ll.x * kRadToDeg, ll.y * kRadToDeg);
}

void SourcePixelsPerUnit(EKRasterSource& source, double& dPerX, double& dPerY)
{
    const EKRect2d& geo = source.GetGeoBounds();
    // Pixels 0 and last lie on the two edges: 101 pixels over 10 units give 10 per unit.
    dPerX = geo.Width() != 0 ? (double(source.GetTotalPixelWidth()) - 1) / geo.Width() : 0.0;
    dPerY = geo.Height() != 0 ? (double(source.GetTotalPixelHeight()) - 1) / geo.Height() : 0.0;
}

} // namespace EKC
