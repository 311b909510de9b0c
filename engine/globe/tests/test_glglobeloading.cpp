// Tile loading on the real OpenGL device: frames never wait for fetches, unwanted jobs are
// dropped, a layer may go while its fetches run, and a zero cache budget keeps the view drawn.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "ekdeviceclock.h"
#include "ekglobe3dscene.h"
#include "ekglobe3dwindow.h"
#include "ekglobetiles.h"
#include "eklayer.h"
#include "eklayers.h"
#include "ekrawdatatypecachemanager.h"
#include "globeglwindow.h"

using namespace EKC;

namespace GlobeTest {

namespace {

// Loads tiles through a hook that can hold fetches back, so a test decides when they may finish
// and watches what frames do meanwhile. The fixture installs a clock that adds this shared offset
// to the steady clock, which lets a test jump forward in time without sleeping. Tests make the
// window, set the view and add the blocked layer, then release the hook and render until idle
// before judging the result. The offset is atomic, so the clock functions can be called from any
// thread while a test changes it.
std::atomic<int64_t> g_clockOffset{0};

int64_t TestMilliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() + g_clockOffset.load();
}

uint64_t TestNanoseconds()
{
    using namespace std::chrono;
    // The offset is kept in milliseconds and scaled here, so both clocks jump together: 2500
    // becomes 2,500,000,000 ns.
    return (uint64_t)duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count() +
           (uint64_t)g_clockOffset.load() * 1000000u;
}

bool IsPure(const EKColor3& c, float r, float g, float b)
{
    return std::fabs(c.r - r) < 0.1f && std::fabs(c.g - g) < 0.1f && std::fabs(c.b - b) < 0.1f;
}

class GlobeLoading : public GlobeGlFixture
{
protected:
    void SetUp() override
    {
        GlobeGlFixture::SetUp();
        // The offset is cleared before the clock is installed, so a jump made by an earlier test
        // does not carry over.
        g_clockOffset = 0;
        EKDeviceClock::SetClock(&TestMilliseconds, &TestNanoseconds);
    }
    void TearDown() override
    {
        // A test that stops at a failed assertion may leave fetches blocked. They are released
        // before the base teardown so that no worker is still held when the scene goes.
        if (Hook())
            Hook()->release();
        GlobeGlFixture::TearDown();
        EKDeviceClock::SetClock(nullptr, nullptr);
        // The cache manager is a global and one test sets its limit to 0, so the limit is raised
        // again for whatever runs next.
        m_gRawDataTypeCacheManager.SetCacheMaxSize(0, 1024);
    }

    // A red layer around (117, 40), its fetches blocked, seen from close by.
    EKLayer* AddBlockedLayer()
    {
        const EKString path = WriteTileSource("red.tileimg", 100.0, 30.0, 130.0, 50.0);
        EKLayer* layer = Scene()->GetLayers()->AddLayer(path, "", 0);
        EXPECT_NE(layer, nullptr);
        EXPECT_NE(Hook(), nullptr);
        // ASSERT macros need a void function, so failures are recorded with EXPECT and a null
        // return lets the caller's ASSERT_NE stop the test.
        if (!layer || !Hook())
            return nullptr;
        Hook()->setColour(path.Cstr(), 0xFF0000);
        Hook()->resetCounts();
        Hook()->block();
        return layer;
    }

    // Frames until every worker waits in a blocked fetch.
    bool WaitForBlockedFetches()
    {
        // The limit is measured on the steady clock itself, so the test offset cannot shorten or
        // stretch the ten seconds.
        const auto start = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
            RenderFrame();
            // Blocked fetches alone are not enough: at least one more job must still be queued, or
            // there would be nothing left to drop.
            if (Hook()->blockedCount() >= 2 && Scene()->GetGlobeTiles()->GetQueuedJobCount() > 0)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
};

TEST_F(GlobeLoading, FramesNeverWaitAndUnwantedJobsAreDropped)
{
    MakeWindow(320, 240);
    LookAt(117.0, 40.0, 3000000.0);
    ASSERT_NE(AddBlockedLayer(), nullptr);
    // Nothing releases the hook during these frames, so a Render that waited for a fetch would
    // hang here. The view moves from 117 to 120.8 degrees east and from 3,000,000 down to
    // 2,050,000 m, which keeps changing the tiles wanted.
    for (int i = 0; i < 20; ++i) {
        LookAt(117.0 + 0.2 * i, 40.0, 3000000.0 - 50000.0 * i);
        Scene()->Refresh();
        Window()->Render();
    }
    ASSERT_TRUE(WaitForBlockedFetches());
    const int running = Hook()->blockedCount();
    const int queued = Scene()->GetGlobeTiles()->GetQueuedJobCount();

    // The far side, and later than the drop time: what was queued for the layer is not wanted.
    LookAt(-63.0, -40.0, 3000000.0);
    // The hook is still blocked while time jumps and the next frame runs. Releasing it earlier
    // would let the workers take queued jobs before that frame could drop them.
    g_clockOffset += 2500;
    RenderFrame();
    Hook()->release();
    ASSERT_TRUE(RenderUntilIdle());
    // Fetches already running cannot be taken back, so they count in full. With 2 running and 10
    // queued, a total of 2 to 11 passes, while 12 would mean that no queued job was dropped.
    EXPECT_GE(Hook()->fetchCount(), running);
    EXPECT_LT(Hook()->fetchCount(), running + queued);
}

TEST_F(GlobeLoading, ALayerRemovedWhileItsFetchesRunLeavesCleanly)
{
    MakeWindow(320, 240);
    LookAt(117.0, 40.0, 3000000.0);
    EKLayer* layer = AddBlockedLayer();
    ASSERT_NE(layer, nullptr);
    ASSERT_TRUE(WaitForBlockedFetches());
    ASSERT_TRUE(Scene()->GetLayers()->RemoveLayer(layer));
    // This frame runs after the removal but before the release, so the fetches finish for a layer
    // the scene has already let go.
    RenderFrame();
    Hook()->release();
    ASSERT_TRUE(RenderUntilIdle());
    int x = 0, y = 0;
    ASSERT_TRUE(ProjectToWidget(117.0, 40.0, 0.0, x, y));
    EXPECT_FALSE(IsPure(Pixel(x, y), 1, 0, 0));
}

TEST_F(GlobeLoading, ReloadAndAZeroCacheBudgetKeepTheViewDrawn)
{
    MakeWindow(320, 240);
    LookAt(117.0, 40.0, 3000000.0);
    EKLayer* layer = AddBlockedLayer();
    ASSERT_NE(layer, nullptr);
    Hook()->release();
    ASSERT_TRUE(RenderUntilIdle());
    int x = 0, y = 0;
    ASSERT_TRUE(ProjectToWidget(117.0, 40.0, 0.0, x, y));
    ASSERT_TRUE(IsPure(Pixel(x, y), 1, 0, 0));

    // Counts are cleared after the first load, so a count above zero must come from the reload.
    Hook()->resetCounts();
    Scene()->ReloadLayerTiles(layer);
    ASSERT_TRUE(RenderUntilIdle());
    EXPECT_GT(Hook()->fetchCount(), 0);
    EXPECT_TRUE(IsPure(Pixel(x, y), 1, 0, 0));

    // The layer is already loaded when the budget drops to zero; the following frames must keep
    // drawing the red view although nothing may be retained within the limit.
    m_gRawDataTypeCacheManager.SetCacheMaxSize(0, 0);
    for (int i = 0; i < 3; ++i)
        RenderFrame();
    ASSERT_TRUE(RenderUntilIdle());
    EXPECT_TRUE(IsPure(Pixel(x, y), 1, 0, 0));
    EXPECT_GT(Scene()->GetGlobeTiles()->GetDrawnTileCount(), 0);
}

} // namespace

} // namespace GlobeTest
