// Timings of the coordinate offset worker: 1,000,000 points inside China with each of the six
// methods, run on the worker's own thread with its progress counted on the main thread (as the
// dialog's bar takes it) until the result arrives there, against a bare loop over the same EKMath
// function in the same run (no outside tool converts these offsets; PROJ has none). Best of
// three; prints points per second and the ratio worker/bare loop (target <= 3).
#include "dialog/kvrcorrectcoordinateworker.h"
#include "ekmath.h"

#include "benchbest.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTextCodec>

#include <clocale>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace KVR;

namespace {

const int kPoints = 1000000;
const int kRounds = 3;

using Offset = void (*)(double, double, double&, double&);

struct Method
{
    int type;
    const char* name;
    Offset offset;
};

const Method kMethods[] = {
    {0, "WGS84->GCJ02", &EKC::EKMath::WGS84ToGCJ02},     {1, "GCJ02->WGS84", &EKC::EKMath::GCJ02ToWGS84Exact},
    {2, "WGS84->BD09", &EKC::EKMath::WGS84ToBD09},       {3, "BD09->WGS84", &EKC::EKMath::BD09ToWGS84Exact},
    {4, "GCJ02->BD09", &EKC::EKMath::GCJ02ToBD09},       {5, "BD09->GCJ02", &EKC::EKMath::BD09ToGCJ02},
};

// One run through the worker on its thread; false when the result or the progress is not whole.
bool WorkerRun(KVRCorrectCoordinateWorker& worker, const QList<QPointF>& points, int type)
{
    int progressSignals = 0;
    int lastProgress = 0;
    int resultSize = -1;
    QEventLoop loop;
    QObject receiver;
    QObject::connect(&worker, &KVRCorrectCoordinateWorker::SignalCorrectProgress, &receiver, [&](int value) {
        ++progressSignals;
        lastProgress = value;
    });
    QObject::connect(&worker, &KVRCorrectCoordinateWorker::SignalCorrectResult, &receiver,
                     [&](const QList<QPointF>& result) {
                         resultSize = result.size();
                         loop.quit();
                     });
    QMetaObject::invokeMethod(
        &worker, [&worker, points, type] { worker.CorrectCoordinates(points, type); }, Qt::QueuedConnection);
    loop.exec();
    return resultSize == points.size() && lastProgress == points.size() && progressSignals == 100;
}

} // namespace

int main(int argc, char** argv)
{
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");

    QList<QPointF> points;
    points.reserve(kPoints);
    for (int i = 0; i < kPoints; ++i)
        points.append(QPointF(100.0 + (i % 3001) * 0.01, 22.0 + (i % 1999) * 0.01));

    KVRCorrectCoordinateWorker worker;
    QThread thread;
    worker.moveToThread(&thread);
    thread.start();

    std::printf("%d points per run, best of %d\n", kPoints, kRounds);
    bool ok = true;
    double worst = 0;
    for (const Method& method : kMethods) {
        const double viaWorker =
            ViewerBench::BestSeconds(kRounds, [&] { return WorkerRun(worker, points, method.type); });
        if (viaWorker < 0) {
            std::printf("%-13s the worker's result or progress was incomplete\n", method.name);
            ok = false;
            continue;
        }
        std::vector<QPointF> out;
        const double bare = ViewerBench::BestSeconds(kRounds, [&] {
            out.clear();
            out.reserve(kPoints);
            for (const QPointF& point : points) {
                double lon = 0.0;
                double lat = 0.0;
                method.offset(point.x(), point.y(), lon, lat);
                out.push_back(QPointF(lon, lat));
            }
            return true;
        });
        const double ratio = viaWorker / bare;
        worst = std::max(worst, ratio);
        std::printf("%-13s worker %.3f s (%.2f M points/s), bare loop %.3f s (%.2f M points/s), ratio %.2f\n",
                    method.name, viaWorker, kPoints / viaWorker / 1e6, bare, kPoints / bare / 1e6, ratio);
    }
    std::printf("worst ratio worker/bare loop %.2f (target <= 3)\n", worst);
    thread.quit();
    thread.wait();
    return ok ? 0 : 1;
}
