// Merge of the 24 one-degree SRTM3 tiles (1201 × 1201, written with GDAL's SRTMHGT driver) of
// block J50 into one GeoTIFF, against gdalbuildvrt + gdal_translate -of GTiff of the same block
// window in this run. The ratio is our wall time over theirs (target: at most 1.0).
#include "tool/kvrgdaltool.h"

#include "ekgdalenv.h"

#include <ogr_srs_api.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

using KVR::KVRGDALTool;

namespace {

// Samples lie on both edges of the degree, so a tile has 1200 steps and shares its border row and
// column with its neighbours.
constexpr int kSide = 1201;

// Builds the tile in memory first, because the SRTMHGT driver can only write a copy of an existing
// dataset.
bool WriteTile(const QString& path, int south, int west)
{
    GDALDatasetH memory = GDALCreate(GDALGetDriverByName("MEM"), "", kSide, kSide, 1, GDT_Int16, nullptr);
    const double step = 1.0 / (kSide - 1);
    // Samples sit at pixel centres on the degree lines, so the outer corner lies half a step
    // outside: for west 114 the left edge is 114 - 1/2400.
    double transform[6] = {west - step / 2, step, 0, south + 1 + step / 2, 0, -step};
    GDALSetGeoTransform(memory, transform);
    GDALSetProjection(memory, SRS_WKT_WGS84_LAT_LONG);
    std::vector<GInt16> values(size_t(kSide) * kSide);
    // Heights from 0 to 3999, shifted per tile: south 36, west 114 starts at 1230, 1237. Shared
    // borders of neighbouring tiles therefore don't agree, which is harmless here because only
    // time is compared.
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = GInt16((i * 7 + size_t(south * 31 + west)) % 4000);
    bool ok = GDALRasterIO(GDALGetRasterBand(memory, 1), GF_Write, 0, 0, kSide, kSide, values.data(), kSide, kSide,
                           GDT_Int16, 0, 0) == CE_None;
    GDALDatasetH tile = GDALCreateCopy(GDALGetDriverByName("SRTMHGT"), path.toUtf8().constData(), memory, FALSE,
                                       nullptr, nullptr, nullptr);
    ok = ok && tile;
    // Closing the dataset flushes the tile to disk.
    if (tile)
        GDALClose(tile);
    GDALClose(memory);
    return ok;
}

bool Run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(600000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    EKC::EKGdalEnv::Init();
    QTemporaryDir dir;
    const QString tiles = dir.filePath("J50");
    QDir().mkpath(tiles);
    QStringList list;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 6; ++column) {
            // An HGT file stores no position; GDAL derives it from the file name, so the name must
            // match the corner passed to WriteTile.
            const QString path = tiles + '/' + KVRGDALTool::TileName(36 + row, 114 + column);
            if (!WriteTile(path, 36 + row, 114 + column)) {
                std::printf("cannot write %s\n", qPrintable(path));
                return 1;
            }
            list << path;
        }
    }

    // Starts after the tiles are written, so creating them isn't counted.
    QElapsedTimer timer;
    timer.start();
    KVRGDALTool tool;
    if (!tool.MergeSRTMTiles(list, dir.filePath("J50.tif"))) {
        std::printf("merge failed\n");
        return 1;
    }
    const double ours = timer.nsecsElapsed() / 1e9;

    timer.restart();
    // The VRT spans 6 * 1200 + 1 = 7201 by 4801 pixels because of the shared borders; the window
    // drops the last column and row. The VRT must exist before gdal_translate reads it.
    const bool theirs = Run("gdalbuildvrt", QStringList{"-q", dir.filePath("J50.vrt")} + list)
                        && Run("gdal_translate", {"-q", "-of", "GTiff", "-srcwin", "0", "0", "7200", "4800",
                                                  dir.filePath("J50.vrt"), dir.filePath("J50-gdal.tif")});
    const double gdal = timer.nsecsElapsed() / 1e9;
    const double megabytes = 7200.0 * 4800 * 2 / (1024 * 1024);
    std::printf("24 tiles of %d x %d into 7200 x 4800 Int16 (%.0f MB)\n", kSide, kSide, megabytes);
    std::printf("ours         %6.2f s %8.1f MB/s\n", ours, megabytes / ours);
    // Without the GDAL programs our own time is still reported and the exit code stays 0, so
    // success doesn't prove that a ratio was measured.
    if (!theirs) {
        std::printf("gdalbuildvrt + gdal_translate failed or not installed\n");
        return 0;
    }
    std::printf("gdal         %6.2f s %8.1f MB/s   ours/gdal %.2f\n", gdal, megabytes / gdal, ours / gdal);
    return 0;
}
