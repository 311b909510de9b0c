// Times ReprojectRasterData on a 4096 × 4096 GeoTIFF and ReprojectVectorData on a 100,000-point
// shapefile (EPSG:4326 to EPSG:3857) against gdalwarp and ogr2ogr on the same inputs, in the
// same run, and prints both ratios.
#include <gdal.h>
#include <ogr_api.h>
#include <ogr_srs_api.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

#include <chrono>
#include <cstdio>
#include <vector>

#include "ekdataprocessutility.h"
#include "ekgdalenv.h"
#include "tempappdata.h"

using namespace EKC;

namespace {

const int kRasterSize = 4096;
const int kPoints = 100000;

// Uses the monotonic clock, so an adjustment of the system time during a run cannot distort a
// ratio.
double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

bool WriteRaster(const QString& path)
{
    GDALDatasetH ds = GDALCreate(GDALGetDriverByName("GTiff"), path.toUtf8().constData(), kRasterSize, kRasterSize, 1,
                                 GDT_Byte, nullptr);
    if (!ds)
        return false;
    // The image starts at 100° E, 50° N and spans 20 degrees each way, so a pixel is 20 / 4096,
    // about 0.0049 degrees. The last element is negative because rows run southwards; the image
    // ends at 120° E, 30° N, well inside the latitudes Web Mercator can show.
    double transform[6] = {100.0, 20.0 / kRasterSize, 0.0, 50.0, 0.0, -20.0 / kRasterSize};
    GDALSetGeoTransform(ds, transform);
    GDALSetProjection(ds, "EPSG:4326");
    std::vector<unsigned char> row(kRasterSize);
    for (int y = 0; y < kRasterSize; ++y)
    {
        // The pattern changes from pixel to pixel and repeats every 256: x = 5, y = 3 gives 6.
        for (int x = 0; x < kRasterSize; ++x)
            row[x] = (unsigned char)((x ^ y) & 0xff);
        if (GDALRasterIO(GDALGetRasterBand(ds, 1), GF_Write, 0, y, kRasterSize, 1, row.data(), kRasterSize, 1, GDT_Byte, 0, 0) != CE_None)
            return false;
    }
    // Closing writes out what GDAL still buffers, so it has to happen before a timed run opens the
    // file.
    GDALClose(ds);
    return true;
}

bool WritePoints(const QString& path)
{
    // A vector dataset has no raster size, bands or pixel type, hence the zeros and GDT_Unknown.
    GDALDatasetH ds = GDALCreate(GDALGetDriverByName("ESRI Shapefile"), path.toUtf8().constData(), 0, 0, 0, GDT_Unknown, nullptr);
    if (!ds)
        return false;
    OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
    OSRImportFromEPSG(srs, 4326);
    OGRLayerH layer = GDALDatasetCreateLayer(ds, "points", srs, wkbPoint, nullptr);
    OSRDestroySpatialReference(srs);
    // FALSE declines a slow emulated transaction. The result is not looked at, so the features are
    // written whether or not the driver offers one.
    GDALDatasetStartTransaction(ds, FALSE);
    for (int i = 0; i < kPoints; ++i)
    {
        OGRFeatureH feature = OGR_F_Create(OGR_L_GetLayerDefn(layer));
        OGRGeometryH point = OGR_G_CreateGeometry(wkbPoint);
        // Lays the points out in rows of 3400, 0.1 degrees apart, with 0.5 degrees between rows: i
        // = 3401 gives (-169.9, -79.5). The last point, i = 99999, falls in row 29 at latitude
        // -65.5, so every point has a finite Web Mercator position.
        OGR_G_SetPoint_2D(point, 0, -170.0 + (i % 3400) * 0.1, -80.0 + (i / 3400) * 0.5);
        // The feature takes ownership of the point, so OGR_F_Destroy frees both and the point must
        // not be destroyed on its own.
        OGR_F_SetGeometryDirectly(feature, point);
        OGR_L_CreateFeature(layer, feature);
        OGR_F_Destroy(feature);
    }
    GDALDatasetCommitTransaction(ds);
    GDALClose(ds);
    return true;
}

// Seconds of the program run, negative on failure.
double TimeProgram(const QString& program, const QStringList& args)
{
    const auto start = std::chrono::steady_clock::now();
    // The time includes starting the process, which the in-process calls do not pay. A program
    // that cannot start or crashes gives a negative code and so also ends as -1.
    return QProcess::execute(program, args) == 0 ? Seconds(start) : -1.0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TestSupport::TempAppData appData;
    EKGdalEnv::Init();
    const QString dir = appData.Path() + "/";
    // The two sides write into separate folders, so neither finds or overwrites the other's
    // output.
    if (!WriteRaster(dir + "in.tif") || !WritePoints(dir + "in.shp") || !QDir().mkpath(dir + "ours") ||
        !QDir().mkpath(dir + "tool"))
    {
        std::fprintf(stderr, "cannot write the inputs\n");
        return 1;
    }
    auto& utility = EKDataProcessUtility::Instance();

    auto start = std::chrono::steady_clock::now();
    const int rasterCode = utility.ReprojectRasterData((dir + "in.tif").toUtf8().constData(),
                                                       (dir + "ours/out.tif").toUtf8().constData(), "", "EPSG:3857",
                                                       nullptr, nullptr);
    const double ourRaster = Seconds(start);
    // No source system is named here, matching the empty source string given to
    // ReprojectRasterData: both sides take it from the file.
    const double toolRaster = TimeProgram("gdalwarp", {"-q", "-of", "GTiff", "-t_srs", "EPSG:3857", dir + "in.tif", dir + "tool/out.tif"});

    start = std::chrono::steady_clock::now();
    const int vectorCode = utility.ReprojectVectorData((dir + "in.shp").toUtf8().constData(),
                                                       (dir + "ours/out.shp").toUtf8().constData(), "", "EPSG:3857",
                                                       nullptr, nullptr);
    const double ourVector = Seconds(start);
    // ogr2ogr takes the output before the input, the reverse of gdalwarp above.
    const double toolVector = TimeProgram("ogr2ogr", {"-f", "ESRI Shapefile", "-t_srs", "EPSG:3857", dir + "tool/out.shp", dir + "in.shp"});

    // Checked only after all four runs, since a ratio with a failed run in it would mean nothing.
    if (rasterCode != 0 || vectorCode != 0 || toolRaster < 0 || toolVector < 0)
    {
        std::fprintf(stderr, "a run failed (raster %d, vector %d)\n", rasterCode, vectorCode);
        return 1;
    }
    // A ratio above 1 means the toolkit took longer than the program.
    std::printf("ReprojectRasterData 4096x4096: %.2f s, gdalwarp: %.2f s, ratio %.2f\n", ourRaster, toolRaster, ourRaster / toolRaster);
    std::printf("ReprojectVectorData 100000 points: %.2f s, ogr2ogr: %.2f s, ratio %.2f\n", ourVector, toolVector, ourVector / toolVector);
    return 0;
}
