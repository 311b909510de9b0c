// EK3DAnalysis and EKProfilePoint: terrain analyses of the globe (profile, ground length, cut and
// fill, flooding, line of sight).
#pragma once

#include <cstdint>
#include <memory>

#include "ekarray.h"
#include "ekpoint.h"

namespace EKC {

class EKGeoPolygon3D;
class EKGeoPolyline3D;
class EKGGrid;
class EKPolygonGrid;

// One sample of a profile: marker 0 for an equidistant sample, 1 for the line's end point when
// it falls between samples.
struct EKProfilePoint
{
    EKPoint3d m_Point;
    uint8_t m_nMarker = 0;
};

// Reads the terrain through the grid's GetHeight (a test may install an analytic terrain there).
// Points are (longitude°, latitude°, height in metres); only the first part or ring counts.
class EK3DAnalysis
{
public:
    explicit EK3DAnalysis(EKGGrid* grid);
    ~EK3DAnalysis();
    EK3DAnalysis(const EK3DAnalysis&) = delete;
    EK3DAnalysis& operator=(const EK3DAnalysis&) = delete;

    // Samples at horizontal distances 0, step, 2·step, … ≤ L along the line's great circles
    // (L its horizontal length), then the end point with marker 1 when L is not a multiple of
    // step. highest/lowest are extreme points of the list; start/end the line's first and last
    // points at terrain height. False for fewer than 2 points, a step ≤ 0 or more than a
    // million samples.
    bool ProfileAnalyse(EKGeoPolyline3D* line, EKArray<EKProfilePoint>& points, double& length,
                        EKPoint3d& highest, EKPoint3d& lowest, EKPoint3d& start, EKPoint3d& end, double step);
    // Length along the terrain, sampled every max(step, length / 20000) metres.
    double GetGroundLength(EKGeoPolyline3D* line, bool, double step);
    // Cells of side max(cell, √(area / 250000)) whose centre lies inside: terrain above base
    // is cut, below it fill (volumes in m³, areas in m²). False for fewer than 3 distinct points.
    bool DigFillAnalyse(EKGeoPolygon3D* polygon, double base, double& cut, double& fill, double& cutArea,
                        double& fillArea, double& totalArea, EKPoint3d& highest, EKPoint3d& lowest, bool,
                        double cell);
    // Samples the same grid once and keeps it; flooded is the area of the cells below level.
    bool NoSourceFloodAnalyse(EKGeoPolygon3D* polygon, double level, double& flooded, double& region,
                              EKPoint3d& highest, EKPoint3d& lowest, bool, double cell);
    // The last flood analysis's outputs for another level, from the kept samples.
    bool FetchNoSourceFloodAnalyseResult(double level, double& flooded, double& region, EKPoint3d& highest,
                                         EKPoint3d& lowest);
    // Whether the straight segment stays above the terrain, checked every 1/200 of its length;
    // obstruction gets the first sample below the terrain.
    bool LineOfSight(const EKPoint3d& from, const EKPoint3d& to, EKPoint3d& obstruction);

private:
    struct Samples;
    // Samples the terrain at the cells of the polygon; false when no grid fits it.
    bool Sample(EKGeoPolygon3D* polygon, double cell, Samples& out);

    EKGGrid* m_pGrid;
    std::unique_ptr<Samples> m_pFlood;
};

} // namespace EKC
