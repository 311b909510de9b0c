// Frame time of the globe at 1280 x 800 on the OpenGL device (Mesa llvmpipe under Xvfb):
// (a) the default view over the base image, a GeoTIFF image layer and a DEM terrain, all tiles
// loaded; (b) 200 frames of a scripted flight over them with 1,000 labelled markers. Both print
// mean and 95th-percentile frame time, frames per second, draw calls and triangles.
#include <X11/Xlib.h>

#include <gdal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "ekcamerastate.h"
#include "ekfeature.h"
#include "ekfile.h"
#include "ekgeopoint3d.h"
#include "ekglobe3dscene.h"
#include "ekglobe3dwindow.h"
#include "ekglobetiles.h"
#include "ekgraphicsdevice.h"
#include "ekiconpointstyle3d.h"
#include "ekimgutility.h"
#include "eklayers.h"
#include "ekmemorylayer.h"
#include "ekpluginmanager.h"
#include "ekspherecamera.h"
#include "ekterrains.h"
#include "ekviewport.h"
#include "ekworkspace.h"

using namespace EKC;

namespace {

const int kWidth = 1280;
const int kHeight = 800;
const int kFrames = 200;

double Milliseconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// A north-up raster in degrees over west..east, south..north, band values from fill(x, y, band).
template <class Fill>
bool MakeGeoTiff(const std::string& path, GDALDataType type, int bands, int size, double west, double south,
                 double east, double north, Fill fill)
{
    GDALDriverH driver = GDALGetDriverByName("GTiff");
    if (!driver)
        return false;
    GDALDatasetH dataset = GDALCreate(driver, path.c_str(), size, size, bands, type, nullptr);
    if (!dataset)
        return false;
    double transform[6] = {west, (east - west) / size, 0.0, north, 0.0, -(north - south) / size};
    GDALSetGeoTransform(dataset, transform);
    GDALSetProjection(dataset, "GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,298.257223563]],"
                               "PRIMEM[\"Greenwich\",0],UNIT[\"degree\",0.0174532925199433]]");
    std::vector<float> row(size);
    bool ok = true;
    for (int band = 1; band <= bands && ok; ++band)
        for (int y = 0; y < size && ok; ++y) {
            for (int x = 0; x < size; ++x)
                row[x] = fill(x, y, band);
            ok = GDALRasterIOEx(GDALGetRasterBand(dataset, band), GF_Write, 0, y, size, 1, row.data(), size, 1,
                                GDT_Float32, 0, 0, nullptr) == CE_None;
        }
    GDALClose(dataset);
    return ok;
}

struct Stats
{
    double mean = 0.0;
    double p95 = 0.0;
    double drawCalls = 0.0;
    double triangles = 0.0;
};

Stats Summarise(std::vector<double> times, double drawCalls, double triangles)
{
    Stats stats;
    for (double t : times)
        stats.mean += t;
    stats.mean /= times.size();
    std::sort(times.begin(), times.end());
    stats.p95 = times[std::min(times.size() - 1, (size_t)std::ceil(0.95 * times.size()) - 1)];
    stats.drawCalls = drawCalls / times.size();
    stats.triangles = triangles / times.size();
    return stats;
}

void Print(const char* name, const Stats& stats)
{
    printf("%s: mean %.2f ms, p95 %.2f ms, %.1f frames/s, %.0f draw calls, %.0f triangles per frame\n", name,
           stats.mean, stats.p95, 1000.0 / stats.mean, stats.drawCalls, stats.triangles);
}

} // namespace

int main()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        fprintf(stderr, "no X display\n");
        return 1;
    }
    const Window xwindow =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, kWidth, kHeight, 0, 0, 0);
    XMapWindow(display, xwindow);
    XSync(display, False);

    char folder[] = "/tmp/bench_globe_frameXXXXXX";
    if (!mkdtemp(folder)) {
        fprintf(stderr, "no scratch folder\n");
        return 1;
    }
    const std::string imagePath = std::string(folder) + "/image.tif";
    const std::string demPath = std::string(folder) + "/dem.tif";
    GDALAllRegister();
    const bool made =
        MakeGeoTiff(imagePath, GDT_Byte, 3, 4096, 100.0, 20.0, 140.0, 60.0,
                    [](int x, int y, int band) { return (float)((x / 64 + y / 64) % 2 ? 60 * band : 255 - 50 * band); }) &&
        MakeGeoTiff(demPath, GDT_Float32, 1, 2048, 100.0, 20.0, 140.0, 60.0, [](int x, int y, int) {
            return (float)(1500.0 * (1.0 + std::sin(x * 0.01) * std::cos(y * 0.013)));
        });
    if (!made) {
        fprintf(stderr, "could not write the GeoTIFFs\n");
        return 1;
    }

    m_gPluginManager.SetPluginDir(EKFile::GetAppPath() + "plugins/");
    EKWorkSpace::Instance()->SetGraphicsDeviceType(1);
    int result = 0;
    {
        EKGlobe3DWindow window((HWND)xwindow);
        window.AttachWorkSpace(EKWorkSpace::Instance());
        EKGlobe3DScene* scene = window.GetGlobe3DScene();
        if (!scene || !window.AddViewport(0.0, 0.0, 1.0, 1.0, 0)) {
            fprintf(stderr, "no globe window\n");
            return 1;
        }
        window.OnSize(kWidth, kHeight);
        EKGraphicsDevice* device = window.GetGraphicsDevice();
        if (!scene->GetLayers()->AddLayer(imagePath.c_str(), "", 0) || !scene->GetTerrains()->AddTerrain(demPath.c_str())) {
            fprintf(stderr, "the GeoTIFFs did not open\n");
            return 1;
        }
        EKCameraState state;
        state.m_dLongitude = 116.3;
        state.m_dLatitude = 39.9;
        state.m_dDistance = 20598959.0;
        state.m_nAltitudeMode = 2;
        scene->GetSphereCamera()->JumpTo(state, false);

        double drawCalls = 0.0, triangles = 0.0;
        scene->SetFrameDrawnFunc([&](EKViewport*) {
            drawCalls += device->GetDrawCallCount();
            triangles += device->GetFaceCount();
        });
        auto loadStart = std::chrono::steady_clock::now();
        int loadFrames = 0;
        // Idle twice in a row: the frame after the last result may still ask for more.
        for (int idle = 0; idle < 2 && Milliseconds(loadStart) < 60000.0; ++loadFrames) {
            window.Refresh();
            window.Render();
            idle = scene->IsLoaderIdle() ? idle + 1 : 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        printf("loading the default view: %.0f ms, %d frames, %d tiles drawn\n", Milliseconds(loadStart), loadFrames,
               scene->GetGlobeTiles()->GetDrawnTileCount());

        // (a) the default view, everything loaded.
        std::vector<double> times;
        drawCalls = triangles = 0.0;
        for (int i = 0; i < kFrames; ++i) {
            const auto start = std::chrono::steady_clock::now();
            window.Refresh();
            window.Render();
            times.push_back(Milliseconds(start));
        }
        const Stats still = Summarise(times, drawCalls, triangles);
        Print("(a) default view, base + GeoTIFF layer + DEM terrain", still);
        if (1000.0 / still.mean < 30.0) {
            fprintf(stderr, "(a) below 30 frames per second\n");
            result = 1;
        }

        // (b) a scripted flight over the same data with 1,000 labelled markers: from the default
        // view down to 300 km while turning and tilting, tiles loading as they are wanted.
        const std::string iconPath = std::string(folder) + "/marker.png";
        std::vector<unsigned char> icon(16 * 16 * 4);
        for (size_t i = 0; i < icon.size(); i += 4) {
            icon[i] = 40;
            icon[i + 1] = 40;
            icon[i + 2] = 230;
            icon[i + 3] = 255;
        }
        if (!EKImgUtility::SaveImageFile(icon.data(), 16, 16, 32, iconPath.c_str())) {
            fprintf(stderr, "could not write the marker icon\n");
            return 1;
        }
        for (int i = 0; i < 1000; ++i) {
            auto* marker = new EKGeoMarker;
            marker->SetPosition(100.5 + i % 40, 20.5 + (i / 40) * 1.6, 0.0);
            marker->SetText(("标注 " + std::to_string(i)).c_str());
            auto* style = new EKMarkerStyle3D;
            style->SetIconPath(iconPath.c_str());
            marker->SetStyleDirectly(style);
            auto* feature = new EKFeature;
            feature->SetGeometryDirectly(marker);
            scene->GetMemoryLayer()->AddFeature(feature);
        }
        times.clear();
        drawCalls = triangles = 0.0;
        for (int i = 0; i < kFrames; ++i) {
            const double t = (double)i / (kFrames - 1);
            EKCameraState pose;
            pose.m_dLongitude = 116.3 + 8.0 * std::sin(t * M_PI);
            pose.m_dLatitude = 39.9 - 6.0 * t;
            pose.m_dDistance = std::exp(std::log(20598959.0) + (std::log(300000.0) - std::log(20598959.0)) * t);
            pose.m_dHeading = 60.0 * t;
            pose.m_dTilt = 45.0 * t;
            pose.m_nAltitudeMode = 2;
            const auto start = std::chrono::steady_clock::now();
            scene->GetSphereCamera()->JumpTo(pose, false);
            window.Refresh();
            window.Render();
            times.push_back(Milliseconds(start));
        }
        Print("(b) scripted flight with 1,000 labelled markers", Summarise(times, drawCalls, triangles));
    }
    XDestroyWindow(display, xwindow);
    XCloseDisplay(display);
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    return result;
}
