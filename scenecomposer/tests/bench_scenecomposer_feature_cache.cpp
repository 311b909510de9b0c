// Marker cache of 100,000 points (levels 3–8, 10 a tile) read from a shapefile through the GDAL
// vector plug-in, against ogr2ogr writing the same points as vector tiles of zooms 3–8; then
// 10,000 models into a model cache (reported only).
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>

#include <gdal.h>
#include <ogr_api.h>
#include <ogr_srs_api.h>

#include "benchsupport.h"
#include "ekfeature.h"
#include "ekfile.h"
#include "ekmarkercachebuilder.h"
#include "ekmodelcachebuilder.h"
#include "featurecachefixtures.h"

using namespace EKC;

namespace {

const int kPoints = 100000;
const int kModels = 10000;

// Points spread over the inhabited latitudes, the same every run.
bool WriteShapefile(const std::string& path)
{
    // Drivers have to be registered before one can be looked up by name.
    GDALAllRegister();
    GDALDatasetH dataset =
        GDALCreate(GDALGetDriverByName("ESRI Shapefile"), path.c_str(), 0, 0, 0, GDT_Unknown, nullptr);
    if (!dataset)
        return false;
    OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
    OSRSetWellKnownGeogCS(srs, "WGS84");
    OGRLayerH layer = GDALDatasetCreateLayer(dataset, "points", srs, wkbPoint, nullptr);
    // The layer keeps its own hold on the reference, so ours can go now.
    OSRDestroySpatialReference(srs);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> lon(-180.0, 180.0), lat(-60.0, 75.0);
    bool ok = layer != nullptr;
    for (int i = 0; ok && i < kPoints; ++i)
    {
        OGRFeatureH feature = OGR_F_Create(OGR_L_GetLayerDefn(layer));
        OGRGeometryH point = OGR_G_CreateGeometry(wkbPoint);
        OGR_G_SetPoint_2D(point, 0, lon(random), lat(random));
        // The feature takes ownership of the point, so destroying the feature frees both; the
        // point must not be destroyed separately.
        OGR_F_SetGeometryDirectly(feature, point);
        ok = OGR_L_CreateFeature(layer, feature) == OGRERR_NONE;
        OGR_F_Destroy(feature);
    }
    // Closing writes out what GDAL still buffers, so it has to come before either side reads the
    // shapefile.
    GDALClose(dataset);
    return ok;
}

} // namespace

int main()
{
    // $TMPDIR chooses the file system the tiles are written to.
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/bench_feature_cache_XXXXXX";
    // The directory name is written into the string itself, so the paths are built only
    // afterwards.
    if (!mkdtemp(&folder[0]))
        return 1;
    const std::string root = folder + "/";
    const std::string shapefile = root + "points.shp";
    if (!WriteShapefile(shapefile))
    {
        std::printf("cannot write %s\n", shapefile.c_str());
        EKFile::RmDir(EKString(root));
        return 1;
    }
    // Set before a dataset is added, because the shapefile is read through a plug-in from this
    // folder.
    m_gPluginManager.SetPluginDir(EKFile::GetAppPath() + "plugins/");

    EKFile::MkDir(EKString(root + "markers"));
    // The clock covers the set-up of the builder and the reading of the shapefile, just as
    // ogr2ogr's time includes its start and its reading.
    double start = ScBench::Now();
    EKMarkerCacheBuilder markers(EKString(root + "markers/points.gft"));
    markers.AddDataset(shapefile.c_str());
    markers.SetBeginLevel(3);
    markers.SetEndLevel(8);
    markers.SetMaxCountOneTile(10);
    markers.BuildCacheByDatasets();
    const double ours = ScBench::Now() - start;
    // The quotes keep the command whole when the temporary path contains spaces.
    const double theirs = ScBench::RunCommand("ogr2ogr -f MVT -dsco MINZOOM=3 -dsco MAXZOOM=8 '" + root + "mvt' '" +
                                              shapefile + "'");
    std::printf("marker cache: %d points in %.2f s, %.0f points/s\n", kPoints, ours, kPoints / ours);
    // This is a ratio of times, so lower is better: 3 s against 2 s prints 1.50.
    if (theirs > 0)
        std::printf("ogr2ogr MVT zooms 3-8: %.2f s; ratio ours/ogr2ogr %.2f (target <= 2.0)\n", theirs, ours / theirs);
    else
        std::printf("ogr2ogr MVT failed\n");

    EKFile::MkDir(EKString(root + "models"));
    std::mt19937 random(11);
    std::uniform_real_distribution<double> lon(-180.0, 180.0), lat(-60.0, 75.0), width(5.0, 200.0);
    EKModelCacheBuilder models;
    models.OpenCacheForWrite(EKString(root + "models/models.gft"));
    start = ScBench::Now();
    for (int i = 0; i < kModels; ++i)
    {
        // Each feature is destroyed at the end of its turn, so the cache gets a pointer that is
        // valid only during the call. Making the feature is part of the measured time.
        std::unique_ptr<EKFeature> model(ScTest::MakeModelFeature(lon(random), lat(random), width(random)));
        models.AddFeatureToCache(model.get(), false);
    }
    // Inside the clock, so that finishing the cache counts as well.
    models.SaveCacheInfo();
    const double modelSeconds = ScBench::Now() - start;
    std::printf("model cache: %d models in %.2f s, %.0f models/s\n", kModels, modelSeconds, kModels / modelSeconds);
    m_gPluginManager.SetPluginDir("");
    EKFile::RmDir(EKString(root));
    return 0;
}
