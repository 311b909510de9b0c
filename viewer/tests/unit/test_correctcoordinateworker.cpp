// The offset conversion worker called as its thread calls it: the six methods, unknown codes,
// the stop flag and the throttled progress.
#include "dialog/kvrcorrectcoordinateworker.h"

#include <QSignalSpy>
#include <QVector>
#include <gtest/gtest.h>

using namespace KVR;

namespace {

// Ten places spread over China, longitude first.
const QList<QPointF> kChina = {
    {116.397128, 39.916527}, {121.473701, 31.230416}, {113.264385, 23.129112}, {104.065735, 30.659462},
    {87.617733, 43.792818},  {126.642464, 45.756967}, {91.132212, 29.660361},  {110.33119, 20.031971},
    {108.948024, 34.263161}, {120.153576, 30.287459},
};

// What one run emitted. The signals are counted apart from the points because an empty result can
// mean either a signal with an empty list or no signal at all.
struct Conversion
{
    QList<QPointF> result;
    QList<int> progress;
    int resultSignals = 0;
};

// Runs the worker in the calling thread. The spies record directly, so everything emitted is there
// when CorrectCoordinates returns and no event loop is needed. With stopFirst the flag is set
// before the run, so the worker must not clear it on entry.
Conversion Convert(const QList<QPointF>& points, int type, bool stopFirst = false)
{
    KVRCorrectCoordinateWorker worker;
    QSignalSpy progress(&worker, &KVRCorrectCoordinateWorker::SignalCorrectProgress);
    QSignalSpy result(&worker, &KVRCorrectCoordinateWorker::SignalCorrectResult);
    if (stopFirst)
        worker.Stop();
    worker.CorrectCoordinates(points, type);
    Conversion run;
    for (const QList<QVariant>& args : progress)
        run.progress << args.at(0).toInt();
    run.resultSignals = result.size();
    if (!result.isEmpty())
        run.result = result.first().at(0).value<QList<QPointF>>();
    return run;
}

// Feeds the output of each step into the next, with a new worker for every step.
QList<QPointF> Through(const QList<QPointF>& points, std::initializer_list<int> types)
{
    QList<QPointF> current = points;
    for (int type : types)
        current = Convert(current, type).result;
    return current;
}

} // namespace

// Codes 0 and 1, 2 and 3, 4 and 5 undo each other. The lower bound on the forward shift is needed
// because a worker that returned its input unchanged would pass the round trip.
TEST(CorrectCoordinateWorker, ForwardAndBackReturnToTheStart)
{
    struct Case
    {
        int forward;
        int back;
        double tolerance;
    };
    // BD09->GCJ02 is the plain published inverse, good to about 1e-6 degrees.
    const Case cases[] = {{0, 1, 1e-6}, {2, 3, 1e-6}, {4, 5, 1e-5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.forward << " then " << c.back);
        const QList<QPointF> forward = Through(kChina, {c.forward});
        const QList<QPointF> back = Through(kChina, {c.forward, c.back});
        ASSERT_EQ(back.size(), kChina.size());
        for (int i = 0; i < kChina.size(); ++i) {
            SCOPED_TRACE(i);
            // The offset moves every point inside China by tens of metres at least.
            EXPECT_GT(std::abs(forward[i].x() - kChina[i].x()) + std::abs(forward[i].y() - kChina[i].y()), 1e-4);
            EXPECT_NEAR(back[i].x(), kChina[i].x(), c.tolerance);
            EXPECT_NEAR(back[i].y(), kChina[i].y(), c.tolerance);
        }
    }
}

// A point outside China comes back exactly as given, hence the tolerance of 0. An unknown code
// yields (0, 0) for the point, not the input, and still reports progress and a result.
TEST(CorrectCoordinateWorker, KnownPointsAndCodes)
{
    const QPointF paris(2.3522, 48.8566);
    struct Case
    {
        const char* name;
        QPointF input;
        int type;
        QPointF expected;
        double tolerance;
    };
    const Case cases[] = {
        {"Tiananmen to GCJ02", {116.397128, 39.916527}, 0, {116.403372, 39.917931}, 1e-5},
        {"Paris to GCJ02", paris, 0, paris, 0.0},
        {"Paris to WGS84", paris, 1, paris, 0.0},
        {"code 7", {116.397128, 39.916527}, 7, {0.0, 0.0}, 0.0},
        {"code -1", {116.397128, 39.916527}, -1, {0.0, 0.0}, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Conversion run = Convert({c.input}, c.type);
        ASSERT_EQ(run.result.size(), 1);
        EXPECT_NEAR(run.result[0].x(), c.expected.x(), c.tolerance);
        EXPECT_NEAR(run.result[0].y(), c.expected.y(), c.tolerance);
        EXPECT_EQ(run.progress, QList<int>{1});
    }
}

// An empty list still ends with one result signal, so a receiver waiting for it is told. A stopped
// run sends neither progress nor a result, not even a partial one.
TEST(CorrectCoordinateWorker, EmptyListAndStopFlag)
{
    const Conversion empty = Convert({}, 0);
    EXPECT_EQ(empty.resultSignals, 1);
    EXPECT_TRUE(empty.result.isEmpty());
    EXPECT_TRUE(empty.progress.isEmpty());

    const Conversion stopped = Convert(kChina, 0, true);
    EXPECT_EQ(stopped.resultSignals, 0);
    EXPECT_TRUE(stopped.progress.isEmpty());
}

// The signal carries the number of points done, not the percentage, and is sent only when the
// whole percentage changes. Of 200 points the first is 0.5 percent, which rounds down to 0 and is
// not reported; the second reaches 1 percent, so the values run 2, 4, 6 up to 200. With 1000
// points every tenth is reported.
TEST(CorrectCoordinateWorker, ProgressFollowsTheWholePercent)
{
    struct Case
    {
        int count;
        QList<int> expected;
    };
    QList<int> tenths;
    for (int value = 10; value <= 1000; value += 10)
        tenths << value;
    QList<int> halves;
    for (int value = 2; value <= 200; value += 2)
        halves << value;
    // 7 points: the shares 14, 28, 42, 57, 71, 85, 100 all differ.
    const Case cases[] = {{1000, tenths}, {3, {1, 2, 3}}, {200, halves}, {7, {1, 2, 3, 4, 5, 6, 7}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        const Conversion run = Convert(QVector<QPointF>(c.count, kChina[0]).toList(), 0);
        EXPECT_EQ(run.result.size(), c.count);
        EXPECT_EQ(run.progress, c.expected);
    }
}
