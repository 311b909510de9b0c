// BenchGlobe: the X window, scratch folder and globe window that the globe benchmarks share,
// and the GeoTIFF writer they make their data with.
#pragma once

#include <X11/Xlib.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gdal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ekcamerastate.h"
#include "ekfile.h"
#include "ekggrid.h"
#include "ekglobe3dscene.h"
#include "ekglobe3dwindow.h"
#include "ekpluginmanager.h"
#include "ekrenderargs.h"
#include "ekspherecamera.h"
#include "ekterrains.h"
#include "ekworkspace.h"

inline double Milliseconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Mean and 95th percentile of frame times (ms); times is not empty.
struct FrameTimes
{
    double mean = 0.0;
    double p95 = 0.0;
};

inline FrameTimes SummariseFrames(std::vector<double> times)
{
    FrameTimes result;
    for (double t : times)
        result.mean += t;
    result.mean /= times.size();
    std::sort(times.begin(), times.end());
    result.p95 = times[std::min(times.size() - 1, (size_t)std::ceil(0.95 * times.size()) - 1)];
    return result;
}

// A raster of width × height with the geotransform and spatial reference (WKT), band values
// from fill(x, y, band) written as Float32 rows.
template <class Fill>
bool WriteGeoTiff(const std::string& path, GDALDataType type, int bands, int width, int height,
                  const double transform[6], const char* wkt, Fill fill)
{
    GDALDriverH driver = GDALGetDriverByName("GTiff");
    GDALDatasetH dataset = driver ? GDALCreate(driver, path.c_str(), width, height, bands, type, nullptr) : nullptr;
    if (!dataset)
        return false;
    GDALSetGeoTransform(dataset, const_cast<double*>(transform));
    GDALSetProjection(dataset, wkt);
    std::vector<float> row((size_t)width);
    bool ok = true;
    for (int band = 1; band <= bands && ok; ++band)
        for (int y = 0; y < height && ok; ++y) {
            for (int x = 0; x < width; ++x)
                row[(size_t)x] = fill(x, y, band);
            ok = GDALRasterIOEx(GDALGetRasterBand(dataset, band), GF_Write, 0, y, width, 1, row.data(), width, 1,
                                GDT_Float32, 0, 0, nullptr) == CE_None;
        }
    GDALClose(dataset);
    return ok;
}

// Runs the program with the arguments (no shell), its standard input and output from and to the
// files when named; true when it exits with 0.
inline bool RunProgram(const std::vector<std::string>& arguments, const std::string& inputPath = std::string(),
                       const std::string& outputPath = std::string())
{
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        if (!inputPath.empty()) {
            const int in = open(inputPath.c_str(), O_RDONLY);
            if (in < 0 || dup2(in, 0) < 0)
                _exit(126);
        }
        if (!outputPath.empty()) {
            const int out = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out < 0 || dup2(out, 1) < 0)
                _exit(126);
        }
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The 10 km square DEM of the terrain benchmarks: kSize² pixels of rolling hills around
// (116.3°E, 39.9°N).
namespace BenchDem {
constexpr int kSize = 1000;
constexpr double kCentreLon = 116.3;
constexpr double kCentreLat = 39.9;
constexpr double kRadius = 6378137.0;
constexpr double kDegree = 3.14159265358979323846 / 180.0;
// Half the square's side in degrees.
const double kHalfLat = 5000.0 / (kRadius * kDegree);
const double kHalfLon = kHalfLat / std::cos(kCentreLat * kDegree);

// A coordinate as the GDAL tools' arguments take it.
inline std::string Number(double value)
{
    char text[64];
    snprintf(text, sizeof text, "%.12f", value);
    return text;
}

inline float Height(int x, int y)
{
    return float(200.0 + 80.0 * std::sin(x * 0.02) * std::cos(y * 0.017) + 0.05 * x);
}
} // namespace BenchDem

// WGS 84 longitude/latitude in degrees.
constexpr const char* kWgs84Wkt = "GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,298.257223563]],"
                                  "PRIMEM[\"Greenwich\",0],UNIT[\"degree\",0.0174532925199433]]";

// A mapped X window of the size with a globe window on the OpenGL device over it (one full
// viewport, plug-ins from the build), and a scratch folder removed at the end. IsReady is false,
// with the reason on stderr, when a step failed.
class BenchGlobe
{
public:
    BenchGlobe(const char* name, int width, int height)
    {
        m_pDisplay = XOpenDisplay(nullptr);
        if (!m_pDisplay) {
            fprintf(stderr, "no X display\n");
            return;
        }
        m_XWindow = XCreateSimpleWindow(m_pDisplay, DefaultRootWindow(m_pDisplay), 0, 0, width, height, 0, 0, 0);
        XMapWindow(m_pDisplay, m_XWindow);
        XSync(m_pDisplay, False);
        std::string folder = "/tmp/" + std::string(name) + "XXXXXX";
        if (!mkdtemp(folder.data())) {
            fprintf(stderr, "no scratch folder\n");
            return;
        }
        m_strFolder = folder;
        GDALAllRegister();
        EKC::m_gPluginManager.SetPluginDir(EKC::EKFile::GetAppPath() + "plugins/");
        EKC::EKWorkSpace::Instance()->SetGraphicsDeviceType(1);
        m_pWindow = std::make_unique<EKC::EKGlobe3DWindow>((HWND)m_XWindow);
        m_pWindow->AttachWorkSpace(EKC::EKWorkSpace::Instance());
        if (!m_pWindow->GetGlobe3DScene() || !m_pWindow->AddViewport(0.0, 0.0, 1.0, 1.0, 0)) {
            fprintf(stderr, "no globe window\n");
            return;
        }
        m_pWindow->OnSize(width, height);
        m_bReady = true;
    }

    ~BenchGlobe()
    {
        m_pWindow.reset();
        if (m_pDisplay) {
            XDestroyWindow(m_pDisplay, m_XWindow);
            XCloseDisplay(m_pDisplay);
        }
        std::error_code error;
        if (!m_strFolder.empty())
            std::filesystem::remove_all(m_strFolder, error);
    }

    bool IsReady() const { return m_bReady; }
    // A path in the scratch folder.
    std::string PathOf(const std::string& name) const { return m_strFolder + "/" + name; }
    EKC::EKGlobe3DWindow& GlobeWindow() { return *m_pWindow; }
    EKC::EKGlobe3DScene* Scene() { return m_pWindow->GetGlobe3DScene(); }

    // Draws frames until the loader was idle twice in a row (the frame after the last result may
    // still ask for more) or the time is up; the frames drawn.
    int RenderUntilIdle(double timeoutMs)
    {
        const auto start = std::chrono::steady_clock::now();
        int frames = 0;
        for (int idle = 0; idle < 2 && Milliseconds(start) < timeoutMs; ++frames) {
            m_pWindow->Refresh();
            m_pWindow->Render();
            idle = Scene()->IsLoaderIdle() ? idle + 1 : 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return frames;
    }

    // Writes the benchmark DEM (kSize² float pixels over the 10 km square) to path and loads it
    // as terrain; false, said on stderr, when either step failed.
    bool LoadBenchDem(const std::string& path)
    {
        using namespace BenchDem;
        const double transform[6] = {kCentreLon - kHalfLon, 2 * kHalfLon / kSize, 0.0,
                                     kCentreLat + kHalfLat, 0.0, -2 * kHalfLat / kSize};
        if (!WriteGeoTiff(path, GDT_Float32, 1, kSize, kSize, transform, kWgs84Wkt,
                          [](int x, int y, int) { return Height(x, y); })) {
            fprintf(stderr, "could not write the DEM\n");
            return false;
        }
        return LoadDemTerrain(path);
    }

    // Adds the benchmark DEM at path as terrain, looks at its centre from 15 km and draws until
    // its tiles have loaded; false, said on stderr, when no height arrived.
    bool LoadDemTerrain(const std::string& path)
    {
        if (!Scene()->GetTerrains()->AddTerrain(path.c_str())) {
            fprintf(stderr, "the DEM did not open\n");
            return false;
        }
        EKC::EKCameraState state;
        state.m_dLongitude = BenchDem::kCentreLon;
        state.m_dLatitude = BenchDem::kCentreLat;
        state.m_dDistance = 15000.0;
        state.m_nAltitudeMode = 2;
        Scene()->GetSphereCamera()->JumpTo(state, false);
        const auto start = std::chrono::steady_clock::now();
        RenderUntilIdle(60000.0);
        const double centre = Scene()->GetRenderArgs()->GetGGrid()->GetHeight(BenchDem::kCentreLon, BenchDem::kCentreLat);
        printf("terrain loaded in %.0f ms; height at the centre %.1f m (DEM %.1f m)\n", Milliseconds(start), centre,
               BenchDem::Height(BenchDem::kSize / 2, BenchDem::kSize / 2));
        if (centre == 0.0)
            fprintf(stderr, "no terrain heights were loaded\n");
        return centre != 0.0;
    }

private:
    Display* m_pDisplay = nullptr;
    Window m_XWindow = 0;
    std::string m_strFolder;
    std::unique_ptr<EKC::EKGlobe3DWindow> m_pWindow;
    bool m_bReady = false;
};
