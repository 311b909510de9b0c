/*
 * Builds a dome mesh over the base's terrain wedges and colours its cells by comparing their
 * elevation with the horizon sines that Analyse stored. The base's Draw calls AddShapes once a
 * result exists. For a cell, AddShapes asks IsDomePointVisible, then puts the quad into the
 * reachable or the blind set, and both sets go to the shapes as translucent faces.
 */
#include "ekviewenvelopeanalysis.h"

#include <algorithm>
#include <cmath>

#include "ekdrawcontext.h"
#include "ekgeomeasure.h"
#include "ekmeasureshapes.h"

namespace EKC {

namespace {

const double kDeg = 3.14159265358979323846 / 180.0;
const EKColor3 kReachable(0.0f, 1.0f, 0.0f, 0.3f);
const EKColor3 kBlind(1.0f, 0.0f, 0.0f, 0.3f);

} // namespace

bool EKViewEnvelopeAnalysis::IsDomePointVisible(int ray, double elevation) const
{
    if (!HasResult())
        return false;
    // The terrain passed up to the point's horizontal distance.
    const double horizontal = std::cos(elevation * kDeg);
    // The 1e-9 stops rounding from losing a sample when the product falls just under a whole
    // number. At 60° the cosine 0.5 gives 50 samples, so index 49 is compared.
    const int samples = std::min(int(SAMPLE_COUNT), int(std::floor(horizontal * SAMPLE_COUNT + 1e-9)));
    if (samples < 1)
        return true;
    // Sine rises steadily from 0° to 90°, so comparing sines orders the angles without an arcsine.
    return std::sin(elevation * kDeg) >= GetHorizonSine(ray, samples - 1);
}

void EKViewEnvelopeAnalysis::AddShapes(const EKDrawContext& context, EKMeasureShapes& shapes) const
{
    EKViewshedAnalysis::AddShapes(context, shapes);
    const EKPoint3d& observer = GetObserver();
    const EKVec3d eye = context.ToWorldAtRealHeight(observer.x, observer.y, observer.z);
    const EKVec3d up = eye.NormalisedCopy();
    const EKVec3d north = EKGeoMeasure::ToWorld(EKGeoMeasure::Destination(observer, 0.0, 1.0)) -
                          EKGeoMeasure::ToWorld(observer);
    const EKVec3d east = EKGeoMeasure::ToWorld(EKGeoMeasure::Destination(observer, 90.0, 1.0)) -
                         EKGeoMeasure::ToWorld(observer);
    // Ray 72 lands on 360° and closes the dome; ring 18 is the zenith, where the top quads narrow
    // to triangles.
    auto point = [&](int ray, int ring) {
        const double azimuth = ray * 360.0 / RAY_COUNT * kDeg, elevation = ring * 90.0 / DOME_RINGS * kDeg;
        const EKVec3d across = north.NormalisedCopy() * std::cos(azimuth) + east.NormalisedCopy() * std::sin(azimuth);
        return eye + (across * std::cos(elevation) + up * std::sin(elevation)) * GetRadius();
    };
    std::vector<EKVec3d> world[2];
    std::vector<uint32_t> triangles[2];
    for (int ray = 0; ray < RAY_COUNT; ++ray) {
        for (int ring = 0; ring < DOME_RINGS; ++ring) {
            // The test uses the middle elevation of the cell, 2.5° for ring 0, but the azimuth of
            // its first ray.
            const int c = IsDomePointVisible(ray, (ring + 0.5) * 90.0 / DOME_RINGS) ? 0 : 1;
            const uint32_t base = (uint32_t)world[c].size();
            world[c].push_back(point(ray, ring));
            world[c].push_back(point(ray + 1, ring));
            world[c].push_back(point(ray + 1, ring + 1));
            world[c].push_back(point(ray, ring + 1));
            for (uint32_t v : {0u, 1u, 2u, 0u, 2u, 3u})
                triangles[c].push_back(base + v);
        }
    }
    shapes.AddFaces(std::move(world[0]), std::move(triangles[0]), kReachable);
    shapes.AddFaces(std::move(world[1]), std::move(triangles[1]), kBlind);
}

} // namespace EKC
