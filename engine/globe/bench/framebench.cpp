// Frame time of the globe at 1280 x 800 on the OpenGL device (Mesa llvmpipe under Xvfb):
// (a) the default view over the base image, a GeoTIFF image layer and a DEM terrain, all tiles
// loaded; (b) 200 frames of a scripted flight over them with 1,000 labelled markers; (c) the same
// flight with 10,000 labelled markers avoiding each other's labels; (d) the same flight over 1,000
// polygons in plain fills, then with one 256 x 256 picture, and the ratio of the two. Each prints
// mean and 95th-percentile frame time, frames per second, draw calls and triangles.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "benchglobe.h"
#include "ekcamerastate.h"
#include "ekfeature.h"
#include "ekgeopoint3d.h"
#include "ekgeopolygon3d.h"
#include "ekglobetiles.h"
#include "ekgraphicsdevice.h"
#include "ekiconpointstyle3d.h"
#include "ekimgutility.h"
#include "eklayers.h"
#include "ekmemorylayer.h"
#include "ekpolygonstyle3d.h"
#include "ekspherecamera.h"
#include "ekterrains.h"
#include "ektextureparam.h"
#include "ekviewport.h"

using namespace EKC;

namespace {

const int kWidth = 1280;
const int kHeight = 800;
const int kFrames = 200;

// Times are in milliseconds; the draw calls and triangles are averages per frame.
struct Stats
{
    double mean = 0.0;
    double p95 = 0.0;
    double drawCalls = 0.0;
    double triangles = 0.0;
};

// Takes the totals of a whole run and divides them by the number of frames, so times must not be
// empty. SummariseFrames sorts its own copy, and the caller's order stays as it was.
Stats Summarise(const std::vector<double>& times, double drawCalls, double triangles)
{
    Stats stats;
    const FrameTimes frames = SummariseFrames(times);
    stats.mean = frames.mean;
    stats.p95 = frames.p95;
    stats.drawCalls = drawCalls / times.size();
    stats.triangles = triangles / times.size();
    return stats;
}

// The rate comes from the mean frame time, so 25 ms prints as 40 frames/s; it is not an average of
// single-frame rates.
void Print(const char* name, const Stats& stats)
{
    printf("%s: mean %.2f ms, p95 %.2f ms, %.1f frames/s, %.0f draw calls, %.0f triangles per frame\n", name,
           stats.mean, stats.p95, 1000.0 / stats.mean, stats.drawCalls, stats.triangles);
}

} // namespace

// The stages share one scene, one list of times and one pair of totals, so their order matters. A
// missed target sets result to 1 and the run goes on, while a failed setup step returns 1 at once.
int main()
{
    BenchGlobe bench("bench_globe_frame", kWidth, kHeight);
    if (!bench.IsReady())
        return 1;
    const std::string imagePath = bench.PathOf("image.tif");
    const std::string demPath = bench.PathOf("dem.tif");
    // Both rasters cover the same square, 100 to 140 degrees east and 20 to 60 north; the image
    // just has twice the pixels along each side.
    const double transform2048[6] = {100.0, 40.0 / 2048, 0.0, 60.0, 0.0, -40.0 / 2048};
    const double transform4096[6] = {100.0, 40.0 / 4096, 0.0, 60.0, 0.0, -40.0 / 4096};
    // The image is a checkerboard of 64-pixel squares. Over bands 1 to 3 its values are 60, 120,
    // 180 or 205, 155, 105, all within a byte, so writing the Float32 rows as GDT_Byte clips
    // nothing.
    const bool made =
        WriteGeoTiff(imagePath, GDT_Byte, 3, 4096, 4096, transform4096, kWgs84Wkt,
                     [](int x, int y, int band) { return (float)((x / 64 + y / 64) % 2 ? 60 * band : 255 - 50 * band); }) &&
        WriteGeoTiff(demPath, GDT_Float32, 1, 2048, 2048, transform2048, kWgs84Wkt, [](int x, int y, int) {
            // The product of sine and cosine stays within -1 and 1, which keeps the heights
            // between 0 and 3000.
            return (float)(1500.0 * (1.0 + std::sin(x * 0.01) * std::cos(y * 0.013)));
        });
    if (!made) {
        fprintf(stderr, "could not write the GeoTIFFs\n");
        return 1;
    }

    int result = 0;
    {
        EKGlobe3DWindow& window = bench.GlobeWindow();
        EKGlobe3DScene* scene = bench.Scene();
        EKGraphicsDevice* device = window.GetGraphicsDevice();
        if (!scene->GetLayers()->AddLayer(imagePath.c_str(), "", 0) || !scene->GetTerrains()->AddTerrain(demPath.c_str())) {
            fprintf(stderr, "the GeoTIFFs did not open\n");
            return 1;
        }
        EKCameraState state;
        state.m_dLongitude = 116.3;
        state.m_dLatitude = 39.9;
        // The flight below starts from this same distance, longitude and latitude; keep them equal
        // so that it begins at the default view.
        state.m_dDistance = 20598959.0;
        state.m_nAltitudeMode = 2;
        scene->GetSphereCamera()->JumpTo(state, false);

        double drawCalls = 0.0, triangles = 0.0;
        // Set once and left in place for all stages. It only ever adds, so each measured run has
        // to zero the totals first.
        scene->SetFrameDrawnFunc([&](EKViewport*) {
            drawCalls += device->GetDrawCallCount();
            triangles += device->GetFaceCount();
        });
        const auto loadStart = std::chrono::steady_clock::now();
        // Stops after two idle frames in a row or after 60 seconds, whichever comes first.
        const int loadFrames = bench.RenderUntilIdle(60000.0);
        printf("loading the default view: %.0f ms, %d frames, %d tiles drawn\n", Milliseconds(loadStart), loadFrames,
               scene->GetGlobeTiles()->GetDrawnTileCount());

        // (a) the default view, everything loaded.
        std::vector<double> times;
        // Drops what the loading frames added, so that only measured frames are counted.
        drawCalls = triangles = 0.0;
        for (int i = 0; i < kFrames; ++i) {
            const auto start = std::chrono::steady_clock::now();
            window.Refresh();
            window.Render();
            times.push_back(Milliseconds(start));
        }
        const Stats still = Summarise(times, drawCalls, triangles);
        Print("(a) default view, base + GeoTIFF layer + DEM terrain", still);
        // 30 frames per second is a mean of 33.3 ms.
        if (1000.0 / still.mean < 30.0) {
            fprintf(stderr, "(a) below 30 frames per second\n");
            result = 1;
        }

        // (b) a scripted flight over the same data with 1,000 labelled markers: from the default
        // view down to 300 km while turning and tilting, tiles loading as they are wanted.
        const std::string iconPath = bench.PathOf("marker.png");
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
        EKMemoryLayer* memory = scene->GetMemoryLayer();
        // Lays the markers out in rows from the south-west corner of the rasters. 1,000 markers
        // make 40 columns by 25 rows at 1 degree; 10,000 make 125 by 80 at 0.32 degrees, about the
        // same area at ten times the density. With 1,000 markers, number 41 is in column 1, row 1,
        // at 101.5 east and 22.1 north.
        const auto addMarkers = [&](int count, bool avoidance) {
            for (int i = 0; i < count; ++i) {
                auto* marker = new EKGeoMarker;
                const int columns = count > 1000 ? 125 : 40;
                const double step = count > 1000 ? 0.32 : 1.0;
                marker->SetPosition(100.5 + (i % columns) * step, 20.5 + (i / columns) * 1.6 * step, 0.0);
                // The number makes each label's text different.
                marker->SetText(("标注 " + std::to_string(i)).c_str());
                auto* style = new EKMarkerStyle3D;
                style->SetIconPath(iconPath.c_str());
                style->SetTextAvoidance(avoidance);
                marker->SetStyleDirectly(style);
                auto* feature = new EKFeature;
                feature->SetGeometryDirectly(marker);
                memory->AddFeature(feature);
            }
        };
        // Flies one fixed path and returns its averages, so runs differ by what the memory layer
        // holds and not by the camera. It clears the shared times and totals itself, and the
        // camera jump counts as part of the frame time.
        const auto fly = [&]() {
            times.clear();
            drawCalls = triangles = 0.0;
            for (int i = 0; i < kFrames; ++i) {
                // Dividing by kFrames - 1 makes the last frame land exactly on t = 1.
                const double t = (double)i / (kFrames - 1);
                EKCameraState pose;
                // Swings 8 degrees east by the middle of the flight and returns to 116.3 at the
                // end.
                pose.m_dLongitude = 116.3 + 8.0 * std::sin(t * M_PI);
                pose.m_dLatitude = 39.9 - 6.0 * t;
                // Interpolates the logarithm of the distance, so each frame comes closer by the
                // same factor, about 2.1 percent. Halfway the camera is at about 2,486 km, where a
                // linear path would still be at about 10,449 km and rush the close views into the
                // last frames.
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
            return Summarise(times, drawCalls, triangles);
        };
        addMarkers(1000, false);
        const Stats labelled = fly();
        Print("(b) scripted flight with 1,000 labelled markers", labelled);
        if (1000.0 / labelled.mean < 30.0) {
            fprintf(stderr, "(b) below 30 frames per second\n");
            result = 1;
        }

        // (c) the same flight with 10,000 labelled markers that avoid each other's labels.
        memory->RemoveAllFeature();
        // The 1,000 markers of (b) were removed just before; otherwise they would be drawn and
        // counted here too.
        addMarkers(10000, true);
        const Stats crowded = fly();
        Print("(c) scripted flight with 10,000 labelled markers, text avoidance on", crowded);
        // The target is half that of (a) and (b): a mean of 66.7 ms.
        if (1000.0 / crowded.mean < 15.0) {
            fprintf(stderr, "(c) below 15 frames per second\n");
            result = 1;
        }

        // (d) 1,000 polygons with one 256 x 256 picture against the same polygons in plain fills.
        memory->RemoveAllFeature();
        const std::string picturePath = bench.PathOf("picture.png");
        std::vector<unsigned char> picture(256 * 256 * 4);
        for (size_t i = 0; i < picture.size(); i += 4) {
            const size_t pixel = i / 4;
            // Squares of 32 pixels, 8 by 8 in the picture: pixel 40 is in square 1 of row 0 and
            // dark, while pixel 8232, in the same column 32 rows down, is light.
            const bool dark = ((pixel % 256) / 32 + (pixel / 256) / 32) % 2;
            picture[i] = dark ? 60 : 220;
            picture[i + 1] = dark ? 120 : 200;
            picture[i + 2] = dark ? 60 : 160;
            picture[i + 3] = 255;
        }
        if (!EKImgUtility::SaveImageFile(picture.data(), 256, 256, 32, picturePath.c_str())) {
            fprintf(stderr, "could not write the polygon picture\n");
            return 1;
        }
        // Keeps the styles so that the same polygons can be given the picture after the plain
        // flight. The layer must not be emptied between the two flights.
        std::vector<EKSimplePolygonStyle3D*> fills;
        for (int i = 0; i < 1000; ++i) {
            // 40 columns by 25 rows. Each polygon is 0.8 by 1.2 degrees in a cell of 1 by 1.6, so
            // neighbours never overlap.
            const double west = 100.5 + (i % 40), south = 20.5 + (i / 40) * 1.6;
            auto* polygon = new EKGeoPolygon3D;
            const EKPoint3d ring[] = {{west, south}, {west + 0.8, south}, {west + 0.8, south + 1.2}, {west, south + 1.2}};
            polygon->Make(ring, 4);
            auto* style = new EKSimplePolygonStyle3D;
            style->SetFillColor(EKColor3(0.9f, 0.8f, 0.6f, 1.0f));
            polygon->SetStyleDirectly(style);
            fills.push_back(style);
            auto* feature = new EKFeature;
            feature->SetGeometryDirectly(polygon);
            memory->AddFeature(feature);
        }
        // Has to be flown before the picture is set, as the styles are changed in place.
        const Stats plain = fly();
        Print("(d) scripted flight over 1,000 polygons in plain fills", plain);
        EKTextureParam param;
        // One parameter object with one path serves all 1,000 styles, so the flight measures a
        // shared picture and not 1,000 different ones.
        param.SetTexturePath(picturePath.c_str());
        for (EKSimplePolygonStyle3D* style : fills)
            style->SetTextureParamCopy(&param);
        const Stats textured = fly();
        Print("(d) the same polygons with one 256 x 256 picture", textured);
        // Both flights take the same path over the same polygons, so the ratio isolates the cost
        // of the picture better than a frame rate would. For example, 22 ms against 20 ms gives
        // 1.10 and passes, 25 ms gives 1.25 and fails.
        const double ratio = textured.mean / plain.mean;
        printf("(d) ratio of mean frame times, textured to plain: %.2f (target <= 1.2)\n", ratio);
        if (ratio > 1.2) {
            fprintf(stderr, "(d) textured polygons more than 1.2 times slower\n");
            result = 1;
        }
    }
    return result;
}
