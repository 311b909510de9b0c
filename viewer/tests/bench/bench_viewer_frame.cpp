// Frame time through the engine facade at 1280 x 800 on the OpenGL device (Mesa llvmpipe under
// Xvfb): start, fly to the default point over the built-in base imagery and draw 300 frames
// through KVREngine::Render. Compared in the same run with 300 empty frames on the same device and
// render window (begin, clear, end, swap): frames per second, median and 95th percentile of both,
// and the ratio of the medians.
#include "engine/kvrengine.h"

#include "ekcolor3.h"
#include "ekglobe3dscene.h"
#include "ekglobe3dwindow.h"
#include "ekgraphicsdevice.h"
#include "ekrenderwindow.h"
#include "ekworkspace.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

const int kWidth = 1280;
const int kHeight = 800;
const int kFrames = 300;

struct Stats
{
    double fps = 0.0;
    double median = 0.0;
    double p95 = 0.0;
};

Stats Time(const std::function<void()>& frame)
{
    std::vector<double> times;
    times.reserve(kFrames);
    const auto begin = std::chrono::steady_clock::now();
    for (int i = 0; i < kFrames; ++i) {
        const auto start = std::chrono::steady_clock::now();
        frame();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    std::sort(times.begin(), times.end());
    Stats stats;
    stats.fps = kFrames / total;
    stats.median = times[times.size() / 2];
    stats.p95 = times[std::min(times.size() - 1, (size_t)std::ceil(0.95 * times.size()) - 1)];
    return stats;
}

void Print(const char* name, const Stats& stats)
{
    printf("%s: %.1f frames/s, median %.2f ms, p95 %.2f ms\n", name, stats.fps, stats.median, stats.p95);
}

} // namespace

int main(int argc, char** argv)
{
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    QTemporaryDir appData;
    qputenv("APPDATA", QDir::toNativeSeparators(appData.path()).toUtf8());
    QApplication app(argc, argv);
    setlocale(LC_NUMERIC, "C");

    QWidget host;
    host.setAttribute(Qt::WA_NativeWindow);
    host.setAttribute(Qt::WA_PaintOnScreen);
    host.resize(kWidth, kHeight);
    host.show();
    QApplication::processEvents();

    EKC::EKWorkSpace::Instance()->SetGraphicsDeviceType(1);
    KVR::KVREngine engine;
    if (!engine.Init((HWND)host.winId())) {
        fprintf(stderr, "the engine did not start\n");
        return 1;
    }
    engine.window->OnSize(kWidth, kHeight);
    engine.InitUserOptionsSet();
    engine.SlotFlyToDefaultPoint();

    // The render widget refreshes on paint; each timed frame is a full redraw.
    const Stats facade = Time([&] {
        engine.window->Refresh();
        engine.Render();
    });

    EKC::EKGraphicsDevice* device = engine.window->GetGraphicsDevice();
    EKC::EKRenderWindow* renderWindow = engine.window->GetRenderWindow();
    const Stats empty = Time([&] {
        renderWindow->SetCurrent();
        device->BeginFrame();
        device->ClearFrameBuffer(3, EKC::EKColor3(0.0f, 0.0f, 0.0f, 1.0f), 1.0, 0);
        device->EndFrame();
        renderWindow->SwapBuffers(0);
    });

    Print("KVREngine::Render, default point", facade);
    Print("empty frames, same device and window", empty);
    printf("ratio of medians (facade / empty frames): %.2f\n", facade.median / empty.median);
    delete engine.window;
    return 0;
}
