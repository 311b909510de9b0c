/*
 * Answers terrain questions by reading grid heights at sample points, spaced along a line or at
 * cell centres inside a polygon. The polygon analyses share Sample, which collects the heights,
 * their common cell area and the extreme points. Cut and fill uses that set once and drops it,
 * while the flood analysis keeps it in m_pFlood. FetchNoSourceFloodAnalyseResult can then count
 * another level without touching the terrain, but needs a successful NoSourceFloodAnalyse first.
 */
#include "ek3danalysis.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "ekgeomeasure.h"
#include "ekgeopolygon3d.h"
#include "ekgeopolyline3d.h"
#include "ekggrid.h"
#include "ekpolygongrid.h"

namespace EKC {

namespace {

// Cells a cut-and-fill or flood grid aims at.
const double kTargetCells = 250000.0;
// Ground-length samples along a whole line at most.
const double kGroundSamples = 20000.0;
// Pieces of a line of sight.
const int kSightPieces = 200;
// A profile of more samples is refused rather than filling memory.
const double kMaxProfileSamples = 1e6;

} // namespace

// Terrain heights at the inside cells of a polygon grid.
struct EK3DAnalysis::Samples
{
    // One height per inside cell, without its position.
    std::vector<double> heights;
    double cellArea = 0.0;
    EKPoint3d highest;
    EKPoint3d lowest;
};

// The grid is not owned, so it has to outlive this object.
EK3DAnalysis::EK3DAnalysis(EKGGrid* grid)
    : m_pGrid(grid)
{
}

// Defaulted here because deleting m_pFlood needs the complete Samples type, which the header only
// declares.
EK3DAnalysis::~EK3DAnalysis() = default;

bool EK3DAnalysis::ProfileAnalyse(EKGeoPolyline3D* line, EKArray<EKProfilePoint>& points, double& length,
                                  EKPoint3d& highest, EKPoint3d& lowest, EKPoint3d& start, EKPoint3d& end,
                                  double step)
{
    // Written as !(step > 0.0) so that a NaN step is refused too.
    if (!line || !m_pGrid || !(step > 0.0) || line->GetSubPntCount(0) < 2)
        return false;
    const EKPoint3d* vertices = line->GetPoints(0);
    const int n = line->GetSubPntCount(0);
    // along[i] is the horizontal distance from the first vertex to vertex i.
    std::vector<double> along(size_t(n), 0.0);
    for (int i = 1; i < n; ++i)
        along[size_t(i)] = along[size_t(i - 1)] + EKGeoMeasure::Horizontal(vertices[i - 1], vertices[i]);
    const double total = along.back();
    // The slack keeps a sample that rounding would lose: a ratio of 2.9999999999 still gives 4
    // samples.
    const double samples = std::floor(total / step + 1e-6) + 1.0;
    // Checked while still a double, before the cast to int in the loop, and before any output is
    // changed. The negated test also refuses NaN.
    if (!(samples <= kMaxProfileSamples))
        return false;

    points.RemoveAll();
    auto add = [&](EKPoint3d p, uint8_t marker) {
        // The line's own height is replaced by the terrain's.
        p.z = m_pGrid->GetHeight(p.x, p.y);
        EKProfilePoint sample;
        sample.m_Point = p;
        sample.m_nMarker = marker;
        points.Add(sample);
    };
    int segment = 1;
    for (int j = 0; j < int(samples); ++j) {
        const double s = std::min(j * step, total);
        // s does not decrease, so segment just moves forward and the vertices are walked once for
        // the whole profile.
        while (segment < n - 1 && along[size_t(segment)] < s)
            ++segment;
        const double span = along[size_t(segment)] - along[size_t(segment - 1)];
        // Repeated vertices give a zero span, which must not be divided by.
        const double t = span > 0.0 ? (s - along[size_t(segment - 1)]) / span : 0.0;
        add(EKGeoMeasure::Interpolate(vertices[segment - 1], vertices[segment], t), 0);
    }
    // For a total of 25 and a step of 10 the loop gave 0, 10 and 20; the remaining 5 adds the end
    // point. For a total of 30 the loop already reached the end.
    if (total - (samples - 1.0) * step > 1e-6 * step)
        add(vertices[n - 1], 1);

    length = total;
    // At least the sample at distance 0 exists here. The strict comparisons below keep the first
    // of equally high or low points.
    highest = lowest = points[0].m_Point;
    for (int i = 1; i < points.GetSize(); ++i) {
        if (points[i].m_Point.z > highest.z)
            highest = points[i].m_Point;
        if (points[i].m_Point.z < lowest.z)
            lowest = points[i].m_Point;
    }
    start = vertices[0];
    start.z = m_pGrid->GetHeight(start.x, start.y);
    end = vertices[n - 1];
    end.z = m_pGrid->GetHeight(end.x, end.y);
    return true;
}

double EK3DAnalysis::GetGroundLength(EKGeoPolyline3D* line, bool, double step)
{
    if (!line || !m_pGrid || line->GetSubPntCount(0) < 2)
        return 0.0;
    const EKPoint3d* vertices = line->GetPoints(0);
    const int n = line->GetSubPntCount(0);
    const double horizontal = EKGeoMeasure::ProjectedLength(vertices, n);
    // The spacing grows with the line: 100 km at a step of 1 m is sampled every 5 m. This bounds
    // the number of terrain reads.
    return EKGeoMeasure::GroundLength(vertices, n, *m_pGrid, std::max(step, horizontal / kGroundSamples), 1);
}

bool EK3DAnalysis::Sample(EKGeoPolygon3D* polygon, double cell, Samples& out)
{
    if (!polygon || !m_pGrid || polygon->GetSubPntCount(0) < 3)
        return false;
    EKPolygonGrid grid;
    if (!grid.Build(polygon->GetPoints(0), polygon->GetSubPntCount(0), cell, kTargetCells))
        return false;
    // A grid can be built and still have no cell centre inside the polygon, which counts as
    // failure. Until this check has passed, out is untouched.
    const std::vector<int64_t>& cells = grid.GetInsideCells();
    if (cells.empty())
        return false;
    out.heights.resize(cells.size());
    out.cellArea = grid.GetCellArea();
    // Indices into both centres and heights, which run parallel to cells; both start at the first
    // cell, so no sentinel height is needed.
    size_t high = 0, low = 0;
    std::vector<EKPoint2d> centres(cells.size());
    for (size_t i = 0; i < cells.size(); ++i) {
        centres[i] = grid.GetCellCentre(cells[i]);
        out.heights[i] = m_pGrid->GetHeight(centres[i].x, centres[i].y);
        if (out.heights[i] > out.heights[high])
            high = i;
        if (out.heights[i] < out.heights[low])
            low = i;
    }
    out.highest = EKPoint3d(centres[high].x, centres[high].y, out.heights[high]);
    out.lowest = EKPoint3d(centres[low].x, centres[low].y, out.heights[low]);
    return true;
}

bool EK3DAnalysis::DigFillAnalyse(EKGeoPolygon3D* polygon, double base, double& cut, double& fill, double& cutArea,
                                  double& fillArea, double& totalArea, EKPoint3d& highest, EKPoint3d& lowest, bool,
                                  double cell)
{
    Samples samples;
    if (!Sample(polygon, cell, samples))
        return false;
    cut = fill = cutArea = fillArea = 0.0;
    for (double h : samples.heights) {
        // Ground exactly at base adds to the fill area with no volume. With base 100, cell area 4
        // and heights 103 and 98, cut is 12, fill is 8 and both areas are 4.
        if (h > base) {
            cut += (h - base) * samples.cellArea;
            cutArea += samples.cellArea;
        } else {
            fill += (base - h) * samples.cellArea;
            fillArea += samples.cellArea;
        }
    }
    totalArea = cutArea + fillArea;
    highest = samples.highest;
    lowest = samples.lowest;
    return true;
}

bool EK3DAnalysis::NoSourceFloodAnalyse(EKGeoPolygon3D* polygon, double level, double& flooded, double& region,
                                        EKPoint3d& highest, EKPoint3d& lowest, bool, double cell)
{
    auto samples = std::make_unique<Samples>();
    if (!Sample(polygon, cell, *samples)) {
        // Dropping the earlier samples makes a later fetch return false instead of reporting the
        // previous polygon.
        m_pFlood.reset();
        return false;
    }
    m_pFlood = std::move(samples);
    return FetchNoSourceFloodAnalyseResult(level, flooded, region, highest, lowest);
}

bool EK3DAnalysis::FetchNoSourceFloodAnalyseResult(double level, double& flooded, double& region,
                                                   EKPoint3d& highest, EKPoint3d& lowest)
{
    if (!m_pFlood)
        return false;
    const Samples& s = *m_pFlood;
    // Ground exactly at level stays dry: heights 1, 2 and 3 at level 2 give one flooded cell.
    const auto below = std::count_if(s.heights.begin(), s.heights.end(), [level](double h) { return h < level; });
    flooded = double(below) * s.cellArea;
    region = double(s.heights.size()) * s.cellArea;
    highest = s.highest;
    lowest = s.lowest;
    return true;
}

bool EK3DAnalysis::LineOfSight(const EKPoint3d& from, const EKPoint3d& to, EKPoint3d& obstruction)
{
    // Without a grid nothing can block the view.
    if (!m_pGrid)
        return true;
    // Interpolating in world coordinates follows the straight chord; interpolating longitude,
    // latitude and height would bend with the globe.
    const EKVec3d a = EKGeoMeasure::ToWorld(from);
    const EKVec3d b = EKGeoMeasure::ToWorld(to);
    // The ends are the given points themselves, which may touch the ground.
    for (int k = 1; k < kSightPieces; ++k) {
        const EKPoint3d p = EKGeoMeasure::ToGeo(a + (b - a) * (double(k) / kSightPieces));
        if (p.z < m_pGrid->GetHeight(p.x, p.y)) {
            // This is the point on the sight line, not on the ground above it. When the view is
            // clear, obstruction is left unchanged.
            obstruction = p;
            return false;
        }
    }
    return true;
}

} // namespace EKC
