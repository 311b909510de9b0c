// The profile of a 100 km line at a 2 m step (50,000 samples) over a GDAL-made DEM loaded as the
// globe's terrain (OpenGL device under Xvfb): the sampling plus the dialog's CSV export, against
// gdallocationinfo -valonly -wgs84 reading the same coordinates from its standard input, less its
// start-up (a 1-point run), on the same DEM in the same run. The table and chart fill of ShowGraph
// are printed apart.
#include "dialog/kvrprofileanalysisdialog.h"
#include "dialog/kvrprompt.h"
#include "ek3danalysis.h"
#include "ekgeopolyline3d.h"
#include "engine/kvrengine.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QTableWidget>
#include <QTextCodec>

#include <clocale>
#include <fstream>

// Last: Xlib defines names that Qt headers use.
#include "benchglobe.h"

using namespace EKC;

namespace {

// A meridian line, so its great circle and its metres are exact: 100 km from 39.45°N.
constexpr double kLon = 116.3;
constexpr double kSouth = 39.45;
constexpr double kLineMetres = 100000.0;
constexpr double kStep = 2.0;
// The DEM: a strip around the line with margins, 200 × 2400 pixels of rolling hills.
constexpr int kColumns = 200;
constexpr int kRows = 2400;
constexpr double kDemWest = kLon - 0.05;
constexpr double kDemEast = kLon + 0.05;
constexpr double kDemSouth = kSouth - 0.05;
constexpr double kDemNorth = 40.45;

double NorthOf(double metres)
{
    return kSouth + metres / (BenchDem::kRadius * BenchDem::kDegree);
}

float DemHeight(int x, int y)
{
    return float(300.0 + 120.0 * std::sin(x * 0.05) * std::cos(y * 0.013) + 0.02 * y);
}

// The lines of a file.
long long LineCount(const std::string& path)
{
    std::ifstream in(path);
    long long lines = 0;
    for (std::string line; std::getline(in, line);)
        ++lines;
    return lines;
}

} // namespace

int main(int argc, char** argv)
{
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");

    BenchGlobe bench("bench_viewer_profile", 800, 600);
    if (!bench.IsReady())
        return 1;
    const std::string demPath = bench.PathOf("dem.tif");
    const double transform[6] = {kDemWest, (kDemEast - kDemWest) / kColumns, 0.0, kDemNorth, 0.0,
                                 -(kDemNorth - kDemSouth) / kRows};
    if (!WriteGeoTiff(demPath, GDT_Float32, 1, kColumns, kRows, transform, kWgs84Wkt,
                      [](int x, int y, int) { return DemHeight(x, y); })) {
        fprintf(stderr, "could not write the DEM\n");
        return 1;
    }
    EKGlobe3DScene* scene = bench.Scene();
    if (!scene->GetTerrains()->AddTerrain(demPath.c_str())) {
        fprintf(stderr, "the DEM did not open\n");
        return 1;
    }
    // The whole line in view, then every tile it asks for.
    EKCameraState state;
    state.m_dLongitude = kLon;
    state.m_dLatitude = NorthOf(kLineMetres / 2);
    state.m_dDistance = 150000.0;
    state.m_nAltitudeMode = 2;
    scene->GetSphereCamera()->JumpTo(state, false);
    auto start = std::chrono::steady_clock::now();
    bench.RenderUntilIdle(60000.0);
    const double centre = scene->GetRenderArgs()->GetGGrid()->GetHeight(kLon, NorthOf(kLineMetres / 2));
    printf("terrain loaded in %.0f ms; height at the line's middle %.1f m\n", Milliseconds(start), centre);
    if (centre == 0.0) {
        fprintf(stderr, "no terrain heights were loaded\n");
        return 1;
    }

    KVR::KVREngine engine;
    engine.window = &bench.GlobeWindow();
    engine.scene = scene;
    const QString csvPath = QString::fromStdString(bench.PathOf("profile.csv"));
    KVR::KVRPrompt::SetAnswerer([&](const KVR::KVRPromptRequest& request) -> QVariant {
        if (request.kind == KVR::KVRPromptRequest::SaveFile)
            return csvPath;
        return int(QMessageBox::Ok);
    });
    const EKPoint3d ends[] = {{kLon, kSouth, 0.0}, {kLon, NorthOf(kLineMetres), 0.0}};
    EKGeoPolyline3D line;
    line.Make(ends, 2);
    int result = 0;
    {
        KVR::KVRProfileAnalysisDialog dialog(nullptr);
        dialog.SetScriptRunner([](const QString&) {});
        dialog.SetEngine(&engine);
        dialog.SetPolyline(&line);
        dialog.GetStepEdit()->setText(QString::number(kStep));

        // The engine's sampling alone, then the dialog's whole ShowGraph.
        EKArray<EKProfilePoint> points;
        double length = 0.0;
        EKPoint3d highest, lowest, first, last;
        start = std::chrono::steady_clock::now();
        scene->Get3DAnalysis()->ProfileAnalyse(&line, points, length, highest, lowest, first, last, kStep);
        const double samplingMs = Milliseconds(start);
        start = std::chrono::steady_clock::now();
        dialog.ShowGraph();
        const double showGraphMs = Milliseconds(start);
        start = std::chrono::steady_clock::now();
        dialog.SlotOutPutOperate();
        const double exportMs = Milliseconds(start);
        const long long rows = dialog.GetTable()->rowCount();
        const double oursMs = samplingMs + exportMs;
        printf("ProfileAnalyse %.0f m at step %.0f: %lld samples in %.1f ms; CSV export %.1f ms (%lld bytes); "
               "%.1f ms in all\n",
               kLineMetres, kStep, rows, samplingMs, exportMs, (long long)QFileInfo(csvPath).size(), oursMs);
        printf("ShowGraph %.1f ms, of which table and chart fill %.1f ms\n", showGraphMs, showGraphMs - samplingMs);

        // The same coordinates for gdallocationinfo, and one for its start-up.
        const std::string coordinates = bench.PathOf("points.txt");
        const std::string one = bench.PathOf("one.txt");
        {
            std::ofstream all(coordinates);
            for (long long row = 0; row < rows; ++row) {
                const QTableWidgetItem* lon = dialog.GetTable()->item(int(row), 2);
                const QTableWidgetItem* lat = dialog.GetTable()->item(int(row), 3);
                all << lon->text().toStdString() << ' ' << lat->text().toStdString() << '\n';
            }
            std::ofstream(one) << kLon << ' ' << kSouth << '\n';
        }
        const std::string values = bench.PathOf("values.txt");
        const std::vector<std::string> gdal = {"gdallocationinfo", "-valonly", "-wgs84", demPath};
        start = std::chrono::steady_clock::now();
        bool gdalOk = RunProgram(gdal, one, values);
        const double startupMs = Milliseconds(start);
        start = std::chrono::steady_clock::now();
        gdalOk = RunProgram(gdal, coordinates, values) && gdalOk;
        const double gdalAllMs = Milliseconds(start);
        const double gdalMs = gdalAllMs - startupMs;
        printf("gdallocationinfo -valonly -wgs84: %lld points %.1f ms, 1 point %.1f ms, %.1f ms less start-up "
               "(%lld values)%s\n",
               rows, gdalAllMs, startupMs, gdalMs, LineCount(values), gdalOk ? "" : " (failed)");
        printf("ratio (ours / gdallocationinfo): %.3f (target <= 1.0)\n", oursMs / gdalMs);
        if (!gdalOk || rows < 50000)
            result = 1;
    }
    KVR::KVRPrompt::SetAnswerer(nullptr);
    engine.window = nullptr;
    engine.scene = nullptr;
    return result;
}
