// The contour dialogs against GDAL's tools on the same DEMs, in one run:
// - the preview of a 30,000-sample grid over a 10 km DEM loaded as the globe's terrain (OpenGL
//   device under Xvfb), against gdalwarp to the same grid followed by gdal_contour;
// - the elevation-file dialog's generation of a 2000 x 2000 DEM at interval 10 (smoothing off,
//   attribute repair included), against gdal_contour -i 10 on the same file.
#include "benchapplication.h"

#include "dialog/kvrcontourgeneratedialog.h"
#include "dialog/kvrcontourspreviewdialog.h"
#include "dialog/kvrprompt.h"
#include "ekdatahubutility.h"
#include "ekgeopolygon3d.h"
#include "ekggrid.h"
#include "eklayers.h"
#include "ekrenderargs.h"
#include "engine/kvrengine.h"
#include "tool/kvrlayertool.h"
#include "thread/kvrupdateprogressbarthread.h"
#include "tool/kvrregiongrid.h"

#include <QCheckBox>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

// Last: Xlib defines names that Qt headers use.
#include "benchglobe.h"

using namespace EKC;

namespace {

using namespace BenchDem;

// Converts through the locale's 8-bit encoding. The temporary byte array lives until the end of
// the full expression, so the pointer is valid while the EKString is constructed.
EKString Ek(const QString& path)
{
    return EKString(path.toLocal8Bit().constData());
}

// The preview over the whole DEM; the phases are timed again one by one on the same inputs.
bool BenchPreview(BenchGlobe& bench, KVR::KVREngine& engine, const std::string& demPath)
{
    // The bounds come from the same constants as the DEM, and gdalwarp gets them again below, so
    // both sides cover one area. The ring is closed by repeating its first corner as the fifth
    // point.
    const double west = kCentreLon - kHalfLon, east = kCentreLon + kHalfLon;
    const double south = kCentreLat - kHalfLat, north = kCentreLat + kHalfLat;
    const EKPoint3d ring[] = {
        {west, south, 0.0}, {east, south, 0.0}, {east, north, 0.0}, {west, north, 0.0}, {west, south, 0.0}};
    // Declared before the dialog, which is handed its address, so the polygon outlives it.
    EKGeoPolygon3D square;
    square.Make(ring, 5);
    KVR::KVRContoursPreviewDialog dialog(nullptr);
    dialog.SetEngine(&engine);
    // gdal_contour does not smooth its lines, so smoothing has to be off for a fair comparison.
    dialog.GetSmoothBox()->setChecked(false);
    dialog.SetGeometry(&square);
    // A denser grid than the limit: the preview samples the largest grid it allows.
    dialog.GetDensityEdit()->setText("10");
    // Read from the dialog rather than fixed here, so that the repeated phase and gdal_contour use
    // the interval the preview used.
    const QString interval = dialog.GetIntervalEdit()->text();

    auto start = std::chrono::steady_clock::now();
    // Emitting the signal runs the directly connected slots without a mouse event, and they have
    // finished when this returns.
    emit dialog.GetAnalyseButton()->released();
    const double oursMs = Milliseconds(start);
    // The grid the dialog settled on, not the density typed in. The repeated sampling and gdalwarp
    // -ts both use it, so the sides contour equally many samples.
    const int64_t columns = dialog.GetUsedColumns(), rows = dialog.GetUsedRows();
    EKLayer* layer = dialog.GetPreviewLayer();
    if (!layer) {
        fprintf(stderr, "the preview made no layer\n");
        return false;
    }
    const QString gridPath = dialog.GetGridFilePath();
    const QString contourPath = dialog.GetPreviewFilePath();

    // Phase by phase, as the preview runs them.
    EKGGrid* grid = engine.scene->GetRenderArgs()->GetGGrid();
    std::vector<EKPoint3d> samples(size_t(columns * rows));
    double lowest = 0.0, highest = 0.0;
    start = std::chrono::steady_clock::now();
    KVR::KVRRegionGrid::Sample(grid, square.GetGeoBounds(), columns, rows, samples.data(), lowest, highest);
    const double samplingMs = Milliseconds(start);
    // A separate file keeps the repeated generation from overwriting the one behind the dialog's
    // layer.
    const QString again = QString::fromStdString(bench.PathOf("again.shp"));
    float progress = 0.0f;
    start = std::chrono::steady_clock::now();
    EKDataHubUtility::EKGenerateContourFromDem(Ek(gridPath), Ek(again), progress, interval.toFloat());
    const double generationMs = Milliseconds(start);
    start = std::chrono::steady_clock::now();
    EKLayer* reloaded = engine.scene->GetLayers()->AddLayer(Ek(again), "", 0);
    const double loadMs = Milliseconds(start);
    // Takes the extra layer out of the scene again, after its loading time has been read.
    KVR::KVRLayerTool(&engine).RemoveLayer(reloaded);
    // What remains after the three phases timed separately. They are second runs and can add up to
    // more than the whole: 500 ms in all against 100 + 350 + 60 gives -10, which is shown as 0.
    const double writeMs = std::max(0.0, oursMs - samplingMs - generationMs - loadMs);
    printf("KVRContoursPreviewDialog %lld x %lld samples, interval %s m: %.1f ms in all "
           "(sampling %.1f, grid write and labels %.1f, generation %.1f, layer load %.1f)\n",
           (long long)columns, (long long)rows, interval.toUtf8().constData(), oursMs, samplingMs, writeMs,
           generationMs, loadMs);

    const std::string warped = bench.PathOf("warped.tif");
    const std::string lines = bench.PathOf("gdal_preview.shp");
    start = std::chrono::steady_clock::now();
    // The tools are chained, so contouring starts only if warping worked. The time covers both,
    // with their process starts. -te takes west, south, east, north.
    const bool gdalOk =
        RunProgram({"gdalwarp", "-q", "-overwrite", "-ts", std::to_string(columns), std::to_string(rows), "-te",
                    Number(west), Number(south), Number(east), Number(north), "-r", "bilinear", demPath, warped}) &&
        RunProgram({"gdal_contour", "-q", "-i", interval.toStdString(), warped, lines});
    const double gdalMs = Milliseconds(start);
    printf("gdalwarp -ts %lld %lld + gdal_contour -i %s: %.1f ms%s\n", (long long)columns, (long long)rows,
           interval.toUtf8().constData(), gdalMs, gdalOk ? "" : " (failed)");
    printf("preview ratio (ours / gdal): %.3f (target <= 1.0)\n", oursMs / gdalMs);
    // Closed before the return because the check below expects the preview's shapefile to be gone
    // by then.
    dialog.close();
    // Passes only if GDAL succeeded, the preview really sampled a grid near its limit (more than
    // 25,000 points) and its contour file no longer exists. The ratio itself is not judged.
    return gdalOk && columns * rows > 25000 && QFile::exists(contourPath) == false;
}

// From the start button to the closing question, which follows the attribute repair.
bool BenchFileGeneration(BenchGlobe& bench, KVR::KVREngine& engine)
{
    const int size = 2000;
    const std::string demPath = bench.PathOf("dem2000.tif");
    // One step serves both axes, so pixels are square in degrees. The origin is the north-west
    // corner, 1000 steps from the centre each way, and the row step is negative because rows run
    // south.
    const double step = 2.0 * kHalfLat / size;
    const double transform[6] = {kCentreLon - size * step / 2, step, 0.0, kCentreLat + size * step / 2, 0.0, -step};
    if (!WriteGeoTiff(demPath, GDT_Float32, 1, size, size, transform, kWgs84Wkt,
                      [](int x, int y, int) { return Height(x, y); })) {
        fprintf(stderr, "could not write the 2000 x 2000 DEM\n");
        return false;
    }
    const QString out = QString::fromStdString(bench.PathOf("ours_contours.shp"));
    QEventLoop loop;
    std::chrono::steady_clock::time_point asked;
    // Plays the user: the DEM for the open prompt, out for the save prompt, OK for a plain
    // message. A prompt with its own buttons is the closing question. It stops the clock, ends the
    // wait in loop.exec() and is answered with cancel.
    KVR::KVRPrompt::SetAnswerer([&](const KVR::KVRPromptRequest& request) -> QVariant {
        if (request.kind == KVR::KVRPromptRequest::OpenFile)
            return QString::fromStdString(demPath);
        if (request.kind == KVR::KVRPromptRequest::SaveFile)
            return out;
        if (!request.buttons.isEmpty()) {
            asked = std::chrono::steady_clock::now();
            loop.quit();
            return QStringLiteral("取消");
        }
        return int(QMessageBox::Ok);
    });
    double oursMs = 0.0;
    {
        KVR::KVRContourGenerateDialog dialog;
        dialog.SetEngine(&engine);
        dialog.GetSmoothBox()->setChecked(false);
        dialog.GetIntervalEdit()->setText("10");
        emit dialog.GetOpenButton()->released();
        emit dialog.GetSaveButton()->released();
        std::chrono::steady_clock::time_point generated;
        // Marks where generation ends, so the total can be split: generated - start is the
        // worker's part, asked - generated the repair.
        QObject::connect(dialog.GetGenerateThread(), &KVR::KVRUpDateProgressBarThread::SignalContourGenerateFinished,
                         [&] { generated = std::chrono::steady_clock::now(); });
        const auto start = std::chrono::steady_clock::now();
        emit dialog.GetStartButton()->released();
        // The work goes on after the start signal returns. The loop keeps events flowing until the
        // closing question quits it.
        loop.exec();
        // Measured up to the moment the question was asked, so leaving the loop is not counted.
        oursMs = std::chrono::duration<double, std::milli>(asked - start).count();
        printf("KVRContourGenerateDialog 2000 x 2000 DEM, interval 10: %.1f ms in all (generation on the worker "
               "%.1f, attribute repair %.1f)\n",
               oursMs, std::chrono::duration<double, std::milli>(generated - start).count(),
               std::chrono::duration<double, std::milli>(asked - generated).count());
    }
    const std::string lines = bench.PathOf("gdal_contours.shp");
    const auto start = std::chrono::steady_clock::now();
    // The same DEM file and the same interval of 10 as typed into the dialog.
    const bool gdalOk = RunProgram({"gdal_contour", "-q", "-i", "10", demPath, lines});
    const double gdalMs = Milliseconds(start);
    printf("gdal_contour -i 10: %.1f ms%s\n", gdalMs, gdalOk ? "" : " (failed)");
    printf("file generation ratio (ours / gdal): %.3f (target <= 0.9)\n", oursMs / gdalMs);
    return gdalOk && QFile::exists(out);
}

} // namespace

int main(int argc, char** argv)
{
    ViewerBench::BenchApplication app(argc, argv);

    BenchGlobe bench("bench_viewer_contours", 800, 600);
    if (!bench.IsReady())
        return 1;
    // Written and loaded as terrain by LoadBenchDem. The preview samples that terrain, while
    // gdalwarp reads the file directly.
    const std::string demPath = bench.PathOf("dem.tif");
    if (!bench.LoadBenchDem(demPath))
        return 1;

    KVR::KVREngine engine;
    // The engine only borrows the window and the scene from bench. Both pointers are cleared at
    // the end, so nothing in the engine refers to them when it is destroyed.
    engine.window = &bench.GlobeWindow();
    engine.scene = bench.Scene();
    const bool previewOk = BenchPreview(bench, engine, demPath);
    // Runs even if the preview failed, since the results are combined only in the return value.
    const bool fileOk = BenchFileGeneration(bench, engine);
    // The answerer captured locals of BenchFileGeneration by reference. They are gone now, so it
    // must not be called again.
    KVR::KVRPrompt::SetAnswerer(nullptr);
    engine.window = nullptr;
    engine.scene = nullptr;
    return previewOk && fileOk ? 0 : 1;
}
