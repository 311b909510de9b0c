// Frame time of a paged model at 1280 x 800 on the OpenGL device (Mesa llvmpipe under Xvfb): a
// three-level tree over 64 leaves of 100 cubes each, every leaf in range and loaded, against the
// same view with the layer hidden, in the same run; prints both and their ratio.
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "ekcamerastate.h"
#include "ekfile.h"
#include "ekglobe3dscene.h"
#include "ekglobe3dwindow.h"
#include "eklayers.h"
#include "ekpluginmanager.h"
#include "ekspherecamera.h"
#include "ekworkspace.h"

using namespace EKC;

namespace {

const int kWidth = 1280;
const int kHeight = 800;
const int kFrames = 200;
// The model spans 400 m; level L has 4^L nodes, level 3 the 64 leaves.
const double kSpan = 400.0;
// Depth of the leaves, counted from root level 0. The triangle and node counts in the printed
// texts are fixed, so they must be changed along with this.
const int kLevels = 3;

double Milliseconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

std::string NodeName(int level, int row, int col)
{
    return "n" + std::to_string(level) + "_" + std::to_string(row) + "_" + std::to_string(col) + ".tlod";
}

// Node (level, row, col) of the cube plug-in's text form: a leaf holds a 10 x 10 grid of
// cubes, an inner node one coarse cube from afar and its four children close up.
void WriteNode(const std::string& folder, int level, int row, int col)
{
    // Each level halves the side: 400, 200, 100 and 50 m. Node (3, 0, 1) therefore starts at x0 =
    // -150, y0 = -200.
    const double size = kSpan / (1 << level);
    const double x0 = -kSpan / 2 + col * size, y0 = -kSpan / 2 + row * size;
    std::ofstream out(folder + "/" + NodeName(level, row, col));
    // The last number, 0.75 * size, exceeds the half diagonal of the node's square, about 0.707 *
    // size, so the sphere reaches past its corners.
    out << "sphere " << x0 + size / 2 << " " << y0 + size / 2 << " 5 " << size * 0.75 << "\nmode 0\n";
    // Cube i sits in column i % 10 and row i / 10, at the middle of its grid cell. In leaf (0, 0)
    // the cells are 5 m wide, so cube 23 lands at x = -182.5, y = -187.5.
    if (level == kLevels) {
        for (int i = 0; i < 100; ++i)
            out << "cube " << x0 + (i % 10 + 0.5) * size / 10 << " " << y0 + (i / 10 + 0.5) * size / 10 << " 2 "
                << size / 20 << " 200 " << 40 + 2 * i << " 60\n";
        return;
    }
    // The switching distance halves with the node size: 3000 for the root, then 1500 and 750 for
    // the last inner level.
    const double near = 3000.0 / (1 << level);
    for (int k = 0; k < 4; ++k) {
        // Child k takes its row from k / 2 and its column from k % 2, so children of (row, col)
        // cover the same square: node (1, 1, 0) has children in rows 2 and 3, columns 0 and 1.
        const int r = row * 2 + k / 2, c = col * 2 + k % 2;
        out << "range 0 " << near << " " << NodeName(level + 1, r, c) << "\n";
        WriteNode(folder, level + 1, r, c);
    }
    // Takes over exactly where the ranges of the four children end, so no distance is left without
    // something to draw.
    out << "range " << near << " 1e30 -\nchild " << x0 + size / 2 << " " << y0 + size / 2 << " 5 " << size / 2
        << " 128 128 128\n";
}

struct Stats
{
    double mean = 0.0;
    double p95 = 0.0;
};

// Times kFrames forced frames. kFrames must be above zero, as the mean divides by the number of
// samples and the percentile indexes into them.
Stats Measure(EKGlobe3DWindow& window)
{
    std::vector<double> times;
    for (int i = 0; i < kFrames; ++i) {
        const auto start = std::chrono::steady_clock::now();
        // Without this an unchanged view could let Render return without drawing, and the time
        // would be that of an empty call.
        window.Refresh();
        window.Render();
        times.push_back(Milliseconds(start));
    }
    Stats stats;
    for (double t : times)
        stats.mean += t;
    stats.mean /= times.size();
    std::sort(times.begin(), times.end());
    // Nearest-rank percentile: for 200 samples ceil(190) - 1 = 189, the 190th smallest time. The
    // vector must be sorted first.
    stats.p95 = times[(size_t)std::ceil(0.95 * times.size()) - 1];
    return stats;
}

} // namespace

int main()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        fprintf(stderr, "no X display\n");
        return 1;
    }
    const Window xwindow = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, kWidth, kHeight, 0, 0, 0);
    XMapWindow(display, xwindow);
    // Waits until the X server has handled the creation and mapping, before the render window is
    // built on this window.
    XSync(display, False);

    // A writable array, because mkdtemp replaces the six X characters in place.
    char folder[] = "/tmp/bench_models_pagelodXXXXXX";
    if (!mkdtemp(folder)) {
        fprintf(stderr, "no scratch folder\n");
        return 1;
    }
    WriteNode(folder, 0, 0, 0);
    const std::string zfp = std::string(folder) + "/model.zfp";
    // The temporary stream closes at the end of this statement, so the file is complete before
    // AddLayer opens it.
    std::ofstream(zfp) << "<DataDefine><Position>116.3,39.9,0</Position><NodeList><Node>" << NodeName(0, 0, 0)
                       << "</Node></NodeList></DataDefine>\n";

    // The cube node reader is the globe tests' plug-in.
    m_gPluginManager.SetPluginDir(EKFile::GetAppPath() + "testplugins-globe/");
    // Has to come before the window is constructed, since a window acquires its graphics device
    // from the workspace in its constructor.
    EKWorkSpace::Instance()->SetGraphicsDeviceType(1);
    int result = 0;
    {
        // The inner block destroys the globe window while the X window and display it draws to
        // still exist.
        EKGlobe3DWindow window((HWND)xwindow);
        window.AttachWorkSpace(EKWorkSpace::Instance());
        EKGlobe3DScene* scene = window.GetGlobe3DScene();
        if (!scene || !window.AddViewport(0.0, 0.0, 1.0, 1.0, 0)) {
            fprintf(stderr, "no globe window\n");
            return 1;
        }
        window.OnSize(kWidth, kHeight);
        EKLayer* layer = scene->GetLayers()->AddLayer(zfp.c_str(), "", 0);
        if (!layer) {
            fprintf(stderr, "the model did not open\n");
            return 1;
        }
        EKCameraState state;
        state.m_dLongitude = 116.3;
        state.m_dLatitude = 39.9;
        // Below 750, the smallest switching distance WriteNode gives an inner node.
        state.m_dDistance = 600.0;
        state.m_nAltitudeMode = 2;
        scene->GetSphereCamera()->JumpTo(state, false);

        const auto loadStart = std::chrono::steady_clock::now();
        int loadFrames = 0;
        // Needs two idle frames in a row, because a frame drawn after the loader went idle can
        // request further nodes. A busy frame resets the count, and after 60 s the measurement
        // goes ahead regardless.
        for (int idle = 0; idle < 2 && Milliseconds(loadStart) < 60000.0; ++loadFrames) {
            window.Refresh();
            window.Render();
            idle = scene->IsLoaderIdle() ? idle + 1 : 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // The 85 nodes are 1 + 4 + 16 + 64 over the four levels.
        printf("loading 85 nodes: %.0f ms, %d frames\n", Milliseconds(loadStart), loadFrames);

        const Stats model = Measure(window);
        // Hiding the layer leaves camera, window and loaded globe as they were, so the difference
        // between the two runs is the cost of the model.
        layer->SetVisible(false);
        const Stats globe = Measure(window);
        // 64 leaves x 100 cubes x 12 triangles = 76,800.
        printf("paged model (64 leaves, 76,800 triangles): mean %.2f ms, p95 %.2f ms\n", model.mean, model.p95);
        printf("same view, layer hidden: mean %.2f ms, p95 %.2f ms\n", globe.mean, globe.p95);
        printf("ratio model / hidden: %.2f\n", model.mean / globe.mean);
        if (model.mean <= 0.0)
            result = 1;
    }
    XDestroyWindow(display, xwindow);
    XCloseDisplay(display);
    std::error_code error;
    // The overload with an error code does not throw on a file system error, so a failed cleanup
    // leaves the result unchanged.
    std::filesystem::remove_all(folder, error);
    return result;
}
