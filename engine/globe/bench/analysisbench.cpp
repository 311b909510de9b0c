// Terrain analyses over a GDAL-made 10 km DEM loaded as the globe's terrain (OpenGL device under
// Xvfb): cut and fill and flooding of the whole square (250,000 cells), a 5 km viewshed and a
// 10 km profile at step 20. The viewshed is timed against gdal_viewshed over the same heights in
// the same run (a full 10 m raster there, 72 × 100 samples here).

#include <cpl_conv.h>
#include <ogr_srs_api.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "benchglobe.h"
#include "ek3danalysis.h"
#include "ekcamerastate.h"
#include "ekgeopolygon3d.h"
#include "ekgeopolyline3d.h"
#include "ekggrid.h"
#include "ekrenderargs.h"
#include "ekspherecamera.h"
#include "ekterrains.h"
#include "ekviewshedanalysis.h"

using namespace EKC;

namespace {

using namespace BenchDem;

// Returns the WKT of an EPSG code, or an empty string when the import or the export fails. The
// text is copied into a std::string before GDAL's buffer is released, so the caller has nothing to
// free.
std::string Wkt(int epsg)
{
    OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
    // Starts as null because a failed import skips the export, and CPLFree below accepts null.
    char* text = nullptr;
    std::string wkt;
    if (OSRImportFromEPSG(srs, epsg) == OGRERR_NONE && OSRExportToWkt(srs, &text) == OGRERR_NONE)
        wkt = text;
    CPLFree(text);
    OSRDestroySpatialReference(srs);
    return wkt;
}

} // namespace

// Runs in a fixed order: both DEMs are written, the terrain is loaded and drawn, then each
// analysis is timed. A failed setup returns 1 at once; a failed analysis still lets the later ones
// run and print.
int main()
{
    BenchGlobe bench("bench_globe_analysis", 800, 600);
    if (!bench.IsReady())
        return 1;
    // The same heights in degrees for the globe and in UTM metres (10 m pixels) for gdal_viewshed.
    const std::string demPath = bench.PathOf("dem.tif");
    const std::string metricPath = bench.PathOf("dem_utm.tif");
    // Row 0 is the northern edge, hence the negative last term. Dividing the square's full side by
    // kSize gives pixels of about 10 m on the ground, in degrees of different size for longitude
    // and latitude.
    const double geoTransform[6] = {kCentreLon - kHalfLon, 2 * kHalfLon / kSize, 0.0,
                                    kCentreLat + kHalfLat, 0.0,                  -2 * kHalfLat / kSize};
    // Puts the centre of the 1000 x 1000 raster at 440000 + 500 * 10 = 445000 east and 4420000 -
    // 500 * 10 = 4415000 north, the observer position given to gdal_viewshed below. Change both
    // together.
    const double utmTransform[6] = {440000.0, 10.0, 0.0, 4420000.0, 0.0, -10.0};
    // WriteGeoTiff also passes the band number, which the heights ignore.
    auto height = [](int x, int y, int) { return Height(x, y); };
    if (!WriteGeoTiff(demPath, GDT_Float32, 1, kSize, kSize, geoTransform, kWgs84Wkt, height) ||
        !WriteGeoTiff(metricPath, GDT_Float32, 1, kSize, kSize, utmTransform, Wkt(32650).c_str(), height)) {
        fprintf(stderr, "could not write the DEMs\n");
        return 1;
    }

    int result = 0;
    {
        EKGlobe3DScene* scene = bench.Scene();
        if (!bench.LoadDemTerrain(demPath))
            return 1;
        EKGGrid* grid = scene->GetRenderArgs()->GetGGrid();
        // Can only be read once LoadDemTerrain has drawn the tiles in; it refuses a height of 0,
        // so the viewshed has real ground to stand on.
        const double centreHeight = grid->GetHeight(kCentreLon, kCentreLat);

        EK3DAnalysis* analysis = scene->Get3DAnalysis();
        // The ring is closed: the fifth point repeats the first.
        const EKPoint3d ring[] = {{kCentreLon - kHalfLon, kCentreLat - kHalfLat, 0.0},
                                  {kCentreLon + kHalfLon, kCentreLat - kHalfLat, 0.0},
                                  {kCentreLon + kHalfLon, kCentreLat + kHalfLat, 0.0},
                                  {kCentreLon - kHalfLon, kCentreLat + kHalfLat, 0.0},
                                  {kCentreLon - kHalfLon, kCentreLat - kHalfLat, 0.0}};
        EKGeoPolygon3D square;
        square.Make(ring, 5);
        double cut = 0.0, fill = 0.0, cutArea = 0.0, fillArea = 0.0, total = 0.0;
        EKPoint3d highest, lowest;
        auto start = std::chrono::steady_clock::now();
        // The DEM's heights lie between about 120 and 330, so 220 falls inside them and there is
        // ground both above and below it.
        const bool dig = analysis->DigFillAnalyse(&square, 220.0, cut, fill, cutArea, fillArea, total, highest,
                                                  lowest, false, 1.0);
        printf("DigFillAnalyse (250,000 cells): %.1f ms; cut %.3g m³, fill %.3g m³, area %.4g m²\n",
               Milliseconds(start), cut, fill, total);

        double flooded = 0.0, region = 0.0;
        start = std::chrono::steady_clock::now();
        const bool flood = analysis->NoSourceFloodAnalyse(&square, 220.0, flooded, region, highest, lowest, false, 0.0);
        // Kept in a variable because start is reused for the next timing before anything is
        // printed.
        const double floodMs = Milliseconds(start);
        start = std::chrono::steady_clock::now();
        // Timed apart from the analysis, on the same object and with 240 in place of 220; it
        // overwrites the results of the first call.
        analysis->FetchNoSourceFloodAnalyseResult(240.0, flooded, region, highest, lowest);
        printf("NoSourceFloodAnalyse: %.1f ms; FetchNoSourceFloodAnalyseResult: %.2f ms\n", floodMs,
               Milliseconds(start));

        EKViewshedAnalysis* viewshed = scene->GetViewshedAnalysis();
        start = std::chrono::steady_clock::now();
        // The observer's height is the loaded ground height plus 3, to match the -oz 3 that
        // gdal_viewshed gets. Success is read later from HasResult.
        viewshed->Analyse(EKPoint3d(kCentreLon, kCentreLat, centreHeight + 3.0), 5000.0);
        const double oursMs = Milliseconds(start);
        const std::string outPath = bench.PathOf("viewshed.tif");
        start = std::chrono::steady_clock::now();
        // RunProgram waits for the child, so this time also holds process start, reading the
        // raster and writing the output file.
        const bool gdalOk = RunProgram({"gdal_viewshed", "-q", "-md", "5000", "-ox", "445000", "-oy", "4415000", "-oz", "3",
                                 metricPath, outPath});
        const double gdalMs = Milliseconds(start);
        // A ratio below 1 means the globe's viewshed was the faster. After a failed gdal_viewshed
        // the ratio means nothing, and the exit code becomes 1.
        printf("viewshed 5 km (72 x 100 samples): %.1f ms; gdal_viewshed 5 km on 10 m cells: %.1f ms%s; "
               "ratio %.3f\n",
               oursMs, gdalMs, gdalOk ? "" : " (failed)", oursMs / gdalMs);

        // West to east through the centre, the full width of the DEM: 10,000 m at step 20 is 500
        // intervals.
        const EKPoint3d ends[] = {{kCentreLon - kHalfLon, kCentreLat, 0.0}, {kCentreLon + kHalfLon, kCentreLat, 0.0}};
        EKGeoPolyline3D line;
        line.Make(ends, 2);
        EKArray<EKProfilePoint> profile;
        double length = 0.0;
        EKPoint3d startPoint, endPoint;
        start = std::chrono::steady_clock::now();
        const bool profiled =
            analysis->ProfileAnalyse(&line, profile, length, highest, lowest, startPoint, endPoint, 20.0);
        printf("ProfileAnalyse 10 km at step 20: %.1f ms; %d points\n", Milliseconds(start), profile.GetSize());
        // Only failures set the exit code; no timing is held against a limit here.
        if (!dig || !flood || !profiled || !viewshed->HasResult() || !gdalOk)
            result = 1;
    }
    return result;
}
