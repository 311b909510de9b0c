// Level estimate and pixel rectangles over a 1° × 1° raster of 3600 × 3600 pixels.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <future>
#include <limits>
#include <thread>

#include "ekrastersource.h"

using namespace EKC;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// West 116, north 40, east 117, south 39: exact in binary, so both extents are exactly 1.
const EKRect2d kOwnBounds(116.0, 40.0, 117.0, 39.0);

EKRasterSource MakeRaster(const EKRect2d& bounds = kOwnBounds, uint64_t nWidth = 3600, uint64_t nHeight = 3600)
{
    EKRasterSource source;
    source.SetGeoBounds(bounds);
    source.SetLatLonBounds(bounds);
    source.SetTotalPixelWidth(nWidth);
    source.SetTotalPixelHeight(nHeight);
    return source;
}

// Runs call on its own thread; a call still running after a second cannot be joined, so the
// whole process ends with a failure instead of hanging the test run.
template <typename R, typename F>
R CallWithWatchdog(const char* pszWhat, F call)
{
    std::promise<R> result;
    std::future<R> future = result.get_future();
    std::thread worker([&result, &call] { result.set_value(call()); });
    if (future.wait_for(std::chrono::seconds(1)) != std::future_status::ready)
    {
        std::fprintf(stderr, "FAILED: %s did not return within 1 s\n", pszWhat);
        std::fflush(stderr);
        _exit(1);
    }
    worker.join();
    return future.get();
}

struct Levels
{
    bool bResult;
    int nBegin;
    int nEnd;
};

} // namespace

TEST(RasterSourceLevels, EstimateCoversTileSizesAndDegenerateBounds)
{
    struct Case
    {
        const char* name;
        EKRect2d bounds;
        uint64_t nWidth;
        uint64_t nHeight;
        int nTileSize;
        int nBegin;
        int nEnd;
    };
    const Case cases[] = {
        {"image tiles", kOwnBounds, 3600, 3600, 256, 3, 13},
        {"terrain tiles", kOwnBounds, 3600, 3600, 33, 6, 16},
        {"zero extent", EKRect2d(116.0, 39.0, 116.0, 39.0), 3600, 3600, 256, 0, 0},
        {"NaN bounds", EKRect2d(kNaN, kNaN, kNaN, kNaN), 3600, 3600, 256, 0, 0},
        {"NaN width", EKRect2d(116.0, 40.0, kNaN, 39.0), 3600, 3600, 256, 0, 0},
        {"infinite extent", EKRect2d(-kInf, 40.0, 117.0, 39.0), 3600, 3600, 256, 0, 0},
        // No pixels: no pixel size, so only the begin level is known.
        {"no pixels", kOwnBounds, 0, 0, 256, 3, 0},
        // One axis without pixels leaves the other to give the pixel size.
        {"no rows", kOwnBounds, 3600, 0, 256, 3, 13},
        // An extent that collapses to 0 in one axis makes the pixel size 0.
        {"flat", EKRect2d(116.0, 39.0, 117.0, 39.0), 3600, 3600, 256, 3, 0},
        {"no tile size", kOwnBounds, 3600, 3600, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        EKRasterSource source = MakeRaster(c.bounds, c.nWidth, c.nHeight);
        const Levels levels = CallWithWatchdog<Levels>(c.name, [&source, &c] {
            Levels l{false, -1, -1};
            l.bResult = source.ComputeTQLatLonLevel(l.nBegin, l.nEnd, c.nTileSize, 5);
            return l;
        });
        EXPECT_TRUE(levels.bResult) << c.name;
        EXPECT_EQ(levels.nBegin, c.nBegin) << c.name;
        EXPECT_EQ(levels.nEnd, c.nEnd) << c.name;
    }
}

TEST(RasterSourcePixelBounds, RectanglesMapToUnclampedPixelsFromTheSouth)
{
    struct Case
    {
        const char* name;
        EKRect2d geoBounds;
        EKRect2d rect;
        EKRect2i pixels; // left, top, right, bottom
    };
    const Case cases[] = {
        {"own bounds", kOwnBounds, kOwnBounds, EKRect2i(0, 3599, 3599, 0)},
        {"south-west half outside", kOwnBounds, EKRect2d(115.5, 39.5, 116.5, 38.5), EKRect2i(-1800, 1800, 1800, -1800)},
        {"north-east half outside", kOwnBounds, EKRect2d(116.5, 40.5, 117.5, 39.5), EKRect2i(1799, 5399, 5399, 1799)},
        {"east edge far away", kOwnBounds, EKRect2d(116.0, 40.0, 1e12, 39.0), EKRect2i(0, 3599, INT_MAX, 0)},
        {"west edge far away", kOwnBounds, EKRect2d(-1e12, 40.0, 117.0, 39.0), EKRect2i(INT_MIN, 3599, 3599, 0)},
        {"NaN edge", kOwnBounds, EKRect2d(116.0, kNaN, 117.0, 39.0), EKRect2i()},
        {"NaN bounds", EKRect2d(kNaN, kNaN, kNaN, kNaN), kOwnBounds, EKRect2i()},
        {"no width", EKRect2d(116.0, 40.0, 116.0, 39.0), kOwnBounds, EKRect2i()},
        {"width inside 1e-16", EKRect2d(0.0, 40.0, 5e-17, 39.0), kOwnBounds, EKRect2i()},
        {"height inside -1e-16", EKRect2d(0.0, 0.0, 1.0, 5e-17), EKRect2d(0.0, 0.0, 1.0, 0.0), EKRect2i()},
        // Just above the threshold the quotients leave the int range and saturate.
        {"height just above 1e-16", EKRect2d(0.0, 2e-16, 1.0, 0.0), EKRect2d(0.0, 1.0, 1.0, -1.0),
         EKRect2i(0, INT_MAX, 3599, INT_MIN)},
    };
    for (const Case& c : cases)
    {
        EKRasterSource source = MakeRaster(c.geoBounds);
        EXPECT_EQ(source.ComputePixelBounds(c.rect), c.pixels) << c.name;
    }
}
