// Elevation point extraction of a 172 × 172 grid (29,584 points, just under the question) over a
// GDAL-made 10 km DEM loaded as the globe's terrain (OpenGL device under Xvfb), with its table
// and the Surfer grid export, against gdalwarp to the same grid (bilinear) followed by
// gdal_translate to a Surfer ASCII grid, on the same DEM and extent in the same run.
#include "benchapplication.h"

#include "dialog/kvrgetaltitudepointsdialog.h"
#include "dialog/kvrprompt.h"
#include "ekcamerastate.h"
#include "ekgeopolygon3d.h"
#include "ekggrid.h"
#include "ekrenderargs.h"
#include "ekspherecamera.h"
#include "ekterrains.h"
#include "engine/kvrengine.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

// Last: Xlib defines names that Qt headers use.
#include "benchglobe.h"

using namespace EKC;

namespace {

using namespace BenchDem;

const int kGrid = 172;

} // namespace

int main(int argc, char** argv)
{
    ViewerBench::BenchApplication app(argc, argv);

    BenchGlobe bench("bench_viewer_elevation_points", 800, 600);
    if (!bench.IsReady())
        return 1;
    const std::string demPath = bench.PathOf("dem.tif");
    const double west = kCentreLon - kHalfLon, east = kCentreLon + kHalfLon;
    const double south = kCentreLat - kHalfLat, north = kCentreLat + kHalfLat;
    if (!bench.LoadBenchDem(demPath))
        return 1;
    EKGlobe3DScene* scene = bench.Scene();

    KVR::KVREngine engine;
    // The engine only borrows the window and scene, which belong to the bench; both pointers are
    // cleared again before the engine is destroyed.
    engine.window = &bench.GlobeWindow();
    engine.scene = scene;
    const QString oursPath = QString::fromStdString(bench.PathOf("ours.grd"));
    // Answers prompts in code so that no message box waits for a user. The lambda refers to
    // oursPath by reference, hence the reset to nullptr before main returns.
    KVR::KVRPrompt::SetAnswerer([&](const KVR::KVRPromptRequest& request) -> QVariant {
        if (request.kind == KVR::KVRPromptRequest::SaveFile)
            return oursPath;
        return int(QMessageBox::Ok);
    });
    // The ring is closed, its fifth point repeating the first, and covers the same extent that
    // gdalwarp gets through -te.
    const EKPoint3d ring[] = {
        {west, south, 0.0}, {east, south, 0.0}, {east, north, 0.0}, {west, north, 0.0}, {west, south, 0.0}};
    EKGeoPolygon3D square;
    square.Make(ring, 5);
    int result = 0;
    {
        KVR::KVRGetAltitudePointsDialog dialog(nullptr);
        dialog.SetEngine(&engine);
        dialog.SetGeometry(&square);
        // Rounding the interval down to a whole number makes the grid slightly finer rather than
        // coarser. A region width of 10,000, for example, gives 58.14, cut to 58, and 10,000 / 58
        // is about 172.4 steps.
        dialog.GetIntervalEdit()->setText(QString::number(int(std::floor(dialog.GetRegionWidth() / kGrid))));
        auto start = std::chrono::steady_clock::now();
        // Emitting the signal runs directly connected slots before the next line, so the elapsed
        // time covers their work without simulated mouse events.
        emit dialog.GetExtractButton()->released();
        const double extractMs = Milliseconds(start);
        start = std::chrono::steady_clock::now();
        emit dialog.GetExportButton()->released();
        const double exportMs = Milliseconds(start);
        const double oursMs = extractMs + exportMs;
        printf("KVRGetAltitudePointsDialog %lld x %lld points: extraction and table %.1f ms, DSAA export %.1f ms, "
               "%.1f ms in all (%lld bytes)\n",
               (long long)dialog.GetUsedColumns(), (long long)dialog.GetUsedRows(), extractMs, exportMs, oursMs,
               (long long)QFileInfo(oursPath).size());

        const std::string warped = bench.PathOf("warped.tif");
        const std::string surfer = bench.PathOf("gdal.grd");
        // The grid size is taken from what the dialog really used, not from kGrid, so that
        // gdalwarp produces the same number of points.
        const std::string columns = std::to_string(dialog.GetUsedColumns());
        const std::string rows = std::to_string(dialog.GetUsedRows());
        start = std::chrono::steady_clock::now();
        // The && skips the translation when the warp fails; gdalMs then covers only the failed
        // step, and the run is reported as failed.
        const bool gdalOk = RunProgram({"gdalwarp", "-q", "-overwrite", "-ts", columns, rows, "-te", Number(west),
                                 Number(south), Number(east), Number(north), "-r", "bilinear", demPath, warped}) &&
            RunProgram({"gdal_translate", "-q", "-of", "GSAG", warped, surfer});
        const double gdalMs = Milliseconds(start);
        printf("gdalwarp -ts %s %s -r bilinear + gdal_translate -of GSAG: %.1f ms%s\n", columns.c_str(), rows.c_str(),
               gdalMs, gdalOk ? "" : " (failed)");
        printf("ratio (ours / gdal): %.3f (target <= 1.0)\n", oursMs / gdalMs);
        // The exit code depends on GDAL succeeding and on the grid being large enough, not on the
        // ratio. A 172 × 172 grid has 29,584 points and passes, while 158 × 158 has 24,964 and
        // fails.
        if (!gdalOk || dialog.GetUsedColumns() * dialog.GetUsedRows() < 25000)
            result = 1;
    }
    KVR::KVRPrompt::SetAnswerer(nullptr);
    engine.window = nullptr;
    engine.scene = nullptr;
    return result;
}
