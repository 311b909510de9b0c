// Start-up of the built program under Xvfb (Mesa llvmpipe, 1280 x 800 screen): milliseconds from
// process start to the running engine, as the program's quit-after-start hook logs them. Five
// first starts, each on a fresh app-data folder, against five later starts on one kept folder
// (started once beforehand): median and worst of each and the ratio of the medians, which shows
// what a first start (user database, options table, caches) costs over a later one.
#include "viewerrun.h"

#include "loopbackhttpserver.h"
#include "tempappdata.h"
#include "testfiles.h"

#include <QCoreApplication>
#include <QProcessEnvironment>
#include <QTextCodec>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <memory>
#include <vector>

using namespace ViewerRunTest;

namespace {

const int kRuns = 5;
const int kRunTimeoutMs = 120000;

// One start on the current app-data folder; -1 when it failed.
qint64 StartOnce(const QString& appData)
{
    const ViewerRun run = RunViewerUntilStarted(QProcessEnvironment::systemEnvironment(), kRunTimeoutMs);
    const qint64 ms = FindStartLine(QString::fromUtf8(TestSupport::ReadFile(ViewerLogPath(appData)))).milliseconds;
    if (!run.finished || run.exitCode != 0 || ms < 0) {
        std::fprintf(stderr, "bench_viewer_startup: a start failed (exit %d)\n%s\n", run.exitCode,
                     run.standardError.constData());
        return -1;
    }
    return ms;
}

void Print(const char* kind, std::vector<qint64> ms)
{
    std::sort(ms.begin(), ms.end());
    std::printf("%s: median %lld ms, worst %lld ms (runs:", kind, (long long)ms[ms.size() / 2], (long long)ms.back());
    for (qint64 value : ms)
        std::printf(" %lld", (long long)value);
    std::printf(")\n");
}

} // namespace

int main(int argc, char** argv)
{
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    QCoreApplication app(argc, argv);
    setlocale(LC_NUMERIC, "C");
    TestSupport::LoopbackHttpServer server;

    std::vector<qint64> first;
    for (int i = 0; i < kRuns; ++i) {
        TestSupport::TempAppData appData;
        PointAllServicesAt(server.BaseUrl());
        const qint64 ms = StartOnce(appData.Path());
        if (ms < 0)
            return 1;
        first.push_back(ms);
    }

    std::vector<qint64> later;
    TestSupport::TempAppData kept;
    PointAllServicesAt(server.BaseUrl());
    if (StartOnce(kept.Path()) < 0)
        return 1;
    for (int i = 0; i < kRuns; ++i) {
        const qint64 ms = StartOnce(kept.Path());
        if (ms < 0)
            return 1;
        later.push_back(ms);
    }

    std::printf("bench_viewer_startup: milliseconds from process start to the running engine\n");
    Print("first start (fresh app data)", first);
    Print("later start (kept app data)", later);
    std::sort(first.begin(), first.end());
    std::sort(later.begin(), later.end());
    std::printf("ratio of the medians, first / later start: %.2f\n",
                double(first[kRuns / 2]) / double(std::max<qint64>(1, later[kRuns / 2])));
    return 0;
}
