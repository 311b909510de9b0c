// Frames of the 3D view at 1280 x 800 on the OpenGL device (Mesa llvmpipe under Xvfb): the shown
// widget starts the engine, flies to the default point over the built-in base imagery and draws
// from its own 10 ms timer for 10 s, every tick a full redraw. Compared in the same run with as
// many frames drawn by direct KVREngine::Render calls on the same facade, timer stopped, as
// bench_viewer_frame draws them: frames per second and median ms per frame of both, and the
// ratio of the medians, which shows what the widget's pacing and event loop cost.
#include "engine/kvrengine.h"
#include "widget/kvrrenderwidget.h"

#include "ekglobe3dscene.h"
#include "ekglobe3dwindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <vector>

namespace {

const int kWidth = 1280;
const int kHeight = 800;
const int kRunMs = 10000;

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    QTemporaryDir appData;
    qputenv("APPDATA", QDir::toNativeSeparators(appData.path()).toUtf8());
    QApplication app(argc, argv);
    setlocale(LC_NUMERIC, "C");

    KVR::KVREngine engine;
    KVR::KVRRenderWidget widget(&engine);
    QObject::connect(&widget, &KVR::KVRRenderWidget::SignalFlyToDefaultPoint, &engine,
                     &KVR::KVREngine::SlotFlyToDefaultPoint);

    // When each frame was drawn, in ms since the start; read after the widget's own tick.
    std::vector<double> drawnAt;
    QElapsedTimer clock;
    int lastFrameCount = 0;
    QObject::connect(&widget, &KVR::KVRRenderWidget::EngineInitSuccess, [&] {
        QTimer* timer = widget.findChild<QTimer*>();
        QObject::connect(timer, &QTimer::timeout, [&] {
            const int frames = engine.window->GetFrameCount();
            if (frames != lastFrameCount) {
                lastFrameCount = frames;
                drawnAt.push_back(clock.nsecsElapsed() / 1e6);
            }
            engine.window->Refresh();
        });
        lastFrameCount = engine.window->GetFrameCount();
        clock.start();
        QTimer::singleShot(kRunMs, &app, &QApplication::quit);
    });
    widget.resize(kWidth, kHeight);
    widget.show();
    app.exec();
    if (!engine.IsInitialized() || drawnAt.size() < 2) {
        fprintf(stderr, "the widget drew no frames\n");
        return 1;
    }
    widget.StopRenderTimer();

    std::vector<double> widgetTimes;
    for (size_t i = 1; i < drawnAt.size(); ++i)
        widgetTimes.push_back(drawnAt[i] - drawnAt[i - 1]);
    const double widgetFps = widgetTimes.size() / ((drawnAt.back() - drawnAt.front()) / 1000.0);

    const size_t frames = drawnAt.size();
    std::vector<double> directTimes;
    directTimes.reserve(frames);
    const auto begin = std::chrono::steady_clock::now();
    for (size_t i = 0; i < frames; ++i) {
        const auto start = std::chrono::steady_clock::now();
        engine.window->Refresh();
        engine.Render();
        directTimes.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    const double directSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();

    const double widgetMedian = Median(widgetTimes);
    const double directMedian = Median(directTimes);
    printf("render widget, 10 ms timer: %zu frames, %.1f frames/s, median %.2f ms per frame\n", frames, widgetFps,
           widgetMedian);
    printf("KVREngine::Render, direct: %zu frames, %.1f frames/s, median %.2f ms per frame\n", frames,
           frames / directSeconds, directMedian);
    printf("ratio of medians (widget / direct): %.2f\n", widgetMedian / directMedian);
    return 0;
}
