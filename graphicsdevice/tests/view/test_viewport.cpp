// Viewport and render window: dimensions, coordinates, rendering and swapping, viewport list
// ownership, deactivation, camera ownership and frame statistics.
#include <gtest/gtest.h>

#include <type_traits>

#include "ekcamera.h"
#include "ekrenderwindow.h"
#include "ektexture.h"
#include "ekviewport.h"
#include "testclock.h"

using namespace EKC;

// Exercises viewports and the window that holds them without a real GL context: CountingWindow and
// CountingCamera take the place of the API window and the scene camera and record the calls they
// get. Ownership runs downwards, as the window deletes the viewports added to it and a viewport
// deletes its camera. Whatever is handed over is therefore made with new, and a viewport on the
// stack is never added to a window. Copies are refused at compile time because two owners would
// delete the same object.
static_assert(!std::is_copy_constructible<EKViewport>::value, "a viewport owns its camera");
static_assert(!std::is_copy_assignable<EKViewport>::value, "a viewport owns its camera");
static_assert(!std::is_copy_constructible<EKRenderWindow>::value, "a window owns its viewports");
static_assert(!std::is_copy_assignable<EKRenderWindow>::value, "a window owns its viewports");

namespace {

// Counts what the window asks of its API form.
class CountingWindow : public EKRenderWindow
{
public:
    // The size goes in through the base setters, since relative viewports work out their pixels
    // from it.
    CountingWindow(uint32_t width, uint32_t height)
    {
        SetWidth(width);
        SetHeight(height);
    }

    void Invalidate() override {}
    void SwapBuffers(unsigned char) override { ++m_nSwaps; }
    void SetCurrent() override { ++m_nSetCurrent; }
    void EndCurrent() override {}
    HGLRC CloneContext() override { return nullptr; }
    HDC GetDisplay3D() override { return nullptr; }
    void ChangeRenderWindow() override { ++m_nChanges; }

    int m_nSwaps = 0;
    int m_nSetCurrent = 0;
    int m_nChanges = 0;
};

// Counts its hooks and its destruction; draws when told to.
class CountingCamera : public EKCamera
{
public:
    // The counter behind deleted must outlive the camera, because the destructor writes to it;
    // with null nothing is counted.
    explicit CountingCamera(int* deleted = nullptr, unsigned char draws = 1) : m_pDeleted(deleted), m_bDraws(draws) {}
    ~CountingCamera() override
    {
        if (m_pDeleted) {
            ++*m_pDeleted;
        }
    }

    unsigned char RenderScene(EKViewport*, unsigned char render) override
    {
        ++m_nRenders;
        m_nLastRenderFlag = render;
        // Tells the caller whether anything was drawn, which decides if the window swaps.
        return m_bDraws;
    }
    void StopCamera() override { ++m_nStops; }
    void UpdateProMatrix() override { ++m_nViewportChanges; }

    int* m_pDeleted;
    unsigned char m_bDraws;
    int m_nRenders = 0;
    // Starts at -1 so that a camera never asked to render differs from one that was passed 0.
    int m_nLastRenderFlag = -1;
    int m_nStops = 0;
    int m_nViewportChanges = 0;
};

// The caller owns the result until it passes it to AddViewport.
EKViewport* AbsoluteViewport(int left, int bottom, int width, int height)
{
    return new EKViewport(left, bottom, width, height, EKViewport::DIMENSION_ABSOLUTE);
}

} // namespace

TEST(ViewportDimensions, RelativeRectanglesFollowTheWindowSize)
{
    const struct
    {
        // Fractions of the window, against the pixels expected from them. In the last row 0.333 *
        // 800 = 266.4 is cut to 266, while 0.25 * 800 = 200 and 0.5 * 600 = 300 come out whole.
        double left, bottom, width, height;
        int actual[4];
    } table[] = {{0, 0, 1, 1, {0, 0, 800, 600}},
                 {0.5, 0, 0.5, 1, {400, 0, 400, 600}},
                 {0.25, 0.5, 0.333, 0.5, {200, 300, 266, 300}}};
    CountingWindow window(800, 600);
    for (const auto& row : table) {
        EKViewport viewport(row.left, row.bottom, row.width, row.height, EKViewport::DIMENSION_RELATIVE);
        viewport.SetRenderWindow(&window);
        EXPECT_EQ(viewport.GetVecViewport(), EKVec4d(row.actual[0], row.actual[1], row.actual[2], row.actual[3]));
    }
}

TEST(ViewportDimensions, AbsoluteRectanglesStayAndTheCameraHearsOfEveryChange)
{
    CountingWindow window(800, 600);
    EKViewport viewport(10.7, 20.2, 300.9, 200, EKViewport::DIMENSION_ABSOLUTE);
    // Fractions of a pixel are cut off, not rounded: 10.7 gives 10 and 300.9 gives 300.
    EXPECT_EQ(viewport.GetVecViewport(), EKVec4d(10, 20, 300, 200));
    // The 300 pixels are not reported by GetWidth, which stays 0 for an absolute viewport; the
    // actual size comes from GetVecViewport.
    EXPECT_EQ(viewport.GetWidth(), 0.0);
    auto* camera = new CountingCamera;
    viewport.SetCamera(camera);
    EXPECT_EQ(camera->GetViewport(), &viewport);
    // Attaching a camera already notifies it once, so it can fit itself to a rectangle that was
    // set earlier.
    EXPECT_EQ(camera->m_nViewportChanges, 1);
    viewport.SetRenderWindow(&window);
    EXPECT_EQ(viewport.GetVecViewport(), EKVec4d(10, 20, 300, 200));
    // Setting the window notifies the camera again, even though the absolute rectangle came out
    // the same.
    EXPECT_EQ(camera->m_nViewportChanges, 2);
}

TEST(ViewportDimensions, WindowRecomputesEveryViewport)
{
    CountingWindow window(800, 600);
    auto* left = new EKViewport(0, 0, 0.5, 1, EKViewport::DIMENSION_RELATIVE);
    auto* right = new EKViewport(0.5, 0, 0.5, 1, EKViewport::DIMENSION_RELATIVE);
    left->SetRenderWindow(&window);
    right->SetRenderWindow(&window);
    window.AddViewport(left);
    window.AddViewport(right);
    window.SetWidth(1000);
    window.SetHeight(500);
    // Both new sizes are in place before this call, so one pass gives 0.5 * 1000 = 500 for the
    // widths and for the left edge of the second viewport.
    window.UpdateDimensions();
    EXPECT_EQ(left->GetVecViewport(), EKVec4d(0, 0, 500, 500));
    EXPECT_EQ(right->GetVecViewport(), EKVec4d(500, 0, 500, 500));
}

TEST(ViewportCoordinates, WindowPointsFlipAndTheCentreRoundsDown)
{
    EKViewport tall(0, 0, 800, 600, EKViewport::DIMENSION_ABSOLUTE);
    // The y axis turns over within the height, 600 - 20 = 580, and x is left alone.
    EXPECT_EQ(tall.WindowToGLCoord(EKPoint2i(10, 20)), EKPoint2i(10, 580));
    EXPECT_EQ(tall.ConvertToBigTopPoint(EKPoint2i(10, 20)), EKPoint2i(10, 580));
    EKViewport odd(0, 0, 801, 601, EKViewport::DIMENSION_ABSOLUTE);
    // Half of 801 is 400.5 and half of 601 is 300.5; both are cut down.
    EXPECT_EQ(odd.GetActualCenter(), EKPoint2i(400, 300));
    EKViewport shifted(10, 20, 801, 601, EKViewport::DIMENSION_ABSOLUTE);
    // The viewport's own origin is added to the half size: 10 + 400 and 20 + 300.
    EXPECT_EQ(shifted.GetActualCenter(), EKPoint2i(410, 320));
}

TEST(WindowRender, SwapsOnceAfterEachViewportThatDrew)
{
    const struct
    {
        const char* name;
        unsigned char first, second;
        int swaps;
    } table[] = {{"both draw", 1, 1, 2}, {"one draws", 0, 1, 1}, {"none draws", 0, 0, 0}};
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        CountingWindow window(800, 600);
        auto* a = AbsoluteViewport(0, 0, 400, 600);
        auto* b = AbsoluteViewport(400, 0, 400, 600);
        a->SetCamera(new CountingCamera(nullptr, row.first));
        b->SetCamera(new CountingCamera(nullptr, row.second));
        window.AddViewport(a);
        window.AddViewport(b);
        window.Render();
        // Swaps follow the viewports that drew, so two of them mean two swaps in one Render, while
        // SetCurrent and ChangeRenderWindow run once for the whole window.
        EXPECT_EQ(window.m_nSwaps, row.swaps);
        EXPECT_EQ(window.m_nSetCurrent, 1);
        EXPECT_EQ(window.m_nChanges, 1);
        // The cast is valid because this test attached a CountingCamera. The flag arrives as 1
        // even for a camera that then reports no drawing.
        EXPECT_EQ(static_cast<CountingCamera*>(a->GetCamera())->m_nLastRenderFlag, 1);
    }
}

TEST(WindowRender, ViewportsOfFivePixelsOrWithoutCameraDoNotDraw)
{
    // Both sides must exceed 5 pixels: 800 x 5 and 5 x 600 are refused without the camera being
    // called, and 6 x 6 is the smallest square that draws.
    const struct
    {
        int width, height;
        bool draws;
    } table[] = {{800, 5, false}, {5, 600, false}, {6, 6, true}};
    for (const auto& row : table) {
        EKViewport viewport(0, 0, row.width, row.height, EKViewport::DIMENSION_ABSOLUTE);
        EXPECT_EQ(viewport.Render(), 0) << "no camera";
        auto* camera = new CountingCamera;
        viewport.SetCamera(camera);
        EXPECT_EQ(viewport.Render(), row.draws ? 1 : 0) << row.width << " x " << row.height;
        EXPECT_EQ(camera->m_nRenders, row.draws ? 1 : 0);
    }
}

TEST(WindowViewports, PositionFindsTheFirstAddedOfOverlappingViewports)
{
    CountingWindow window(800, 600);
    auto* first = AbsoluteViewport(0, 0, 400, 300);
    auto* second = AbsoluteViewport(200, 100, 400, 300);
    window.AddViewport(first);
    window.AddViewport(second);
    EXPECT_EQ(window.GetViewportsCount(), 2);
    // The rectangles span 0 to 400 by 0 to 300 and 200 to 600 by 100 to 400. This point lies in
    // both, so the order of adding decides.
    EXPECT_EQ(window.GetViewportByPos(EKPoint2i(250, 150)), first);
    // Far edges count as inside: x = 400 and y = 300 are exactly the limits of the first
    // rectangle.
    EXPECT_EQ(window.GetViewportByPos(EKPoint2i(400, 300)), first);
    EXPECT_EQ(window.GetViewportByPos(EKPoint2i(500, 350)), second);
    EXPECT_EQ(window.GetViewportByPos(EKPoint2i(700, 500)), nullptr);
}

TEST(WindowViewports, ZOrderStaysZeroSoOnlyIndexZeroFindsAViewport)
{
    CountingWindow window(800, 600);
    auto* first = AbsoluteViewport(0, 0, 10, 10);
    auto* second = AbsoluteViewport(0, 0, 10, 10);
    window.AddViewport(first);
    window.AddViewport(second);
    EXPECT_EQ(second->GetZOrder(), 0);
    EXPECT_EQ(window.GetViewport(0), first);
    // The index is not a position in the list: two viewports are held, yet 1 finds nothing because
    // both have z-order 0. Removal by 1 likewise leaves the list alone.
    EXPECT_EQ(window.GetViewport(1), nullptr);
    window.RemoveViewport(1);
    EXPECT_EQ(window.GetViewportsCount(), 2);
    // Only the first match goes, although both viewports have z-order 0; the second then answers
    // to 0.
    window.RemoveViewport(0);
    EXPECT_EQ(window.GetViewportsCount(), 1);
    EXPECT_EQ(window.GetViewport(0), second);
}

TEST(WindowViewports, RemovingDeletesOnlyViewportsTheWindowHolds)
{
    // Declared before the viewports so that it still exists when the last camera counts its own
    // destruction.
    int deleted = 0;
    EKViewport foreign(0, 0, 10, 10, EKViewport::DIMENSION_ABSOLUTE);
    // Shares the counter with the held cameras, so a wrong deletion of the foreign viewport would
    // show in it.
    foreign.SetCamera(new CountingCamera(&deleted));
    {
        CountingWindow window(800, 600);
        auto* held = AbsoluteViewport(0, 0, 10, 10);
        held->SetCamera(new CountingCamera(&deleted));
        auto* kept = AbsoluteViewport(0, 0, 10, 10);
        kept->SetCamera(new CountingCamera(&deleted));
        window.AddViewport(held);
        window.AddViewport(kept);
        window.AddViewport(nullptr);
        // The same viewport twice would be deleted twice.
        window.AddViewport(kept);
        EXPECT_EQ(window.GetViewportsCount(), 2);

        window.RemoveViewport(&foreign);
        // The typed null selects the overload that takes a viewport, and it must remove nothing.
        window.RemoveViewport(static_cast<EKViewport*>(nullptr));
        EXPECT_EQ(window.GetViewportsCount(), 2);
        EXPECT_EQ(deleted, 0);

        window.RemoveViewport(held);
        EXPECT_EQ(window.GetViewportsCount(), 1);
        EXPECT_EQ(deleted, 1);
    }
    // The window deleted the viewport it still held, and that viewport its camera.
    EXPECT_EQ(deleted, 2);
    EXPECT_NE(foreign.GetCamera(), nullptr);
}

TEST(WindowActive, DeactivatingStopsEveryViewportsCamera)
{
    CountingWindow window(800, 600);
    auto* a = AbsoluteViewport(0, 0, 10, 10);
    auto* b = AbsoluteViewport(0, 0, 10, 10);
    // Has no camera and is added between the other two, so the walk must pass over it and still
    // reach the last one.
    auto* bare = AbsoluteViewport(0, 0, 10, 10);
    auto* cameraA = new CountingCamera;
    auto* cameraB = new CountingCamera;
    a->SetCamera(cameraA);
    b->SetCamera(cameraB);
    window.AddViewport(a);
    window.AddViewport(bare);
    window.AddViewport(b);
    window.SetActive(1);
    EXPECT_EQ(window.IsActive(), 1);
    EXPECT_EQ(cameraA->m_nStops, 0);
    window.SetActive(0);
    EXPECT_EQ(window.IsActive(), 0);
    EXPECT_EQ(cameraA->m_nStops, 1);
    EXPECT_EQ(cameraB->m_nStops, 1);
}

TEST(ViewportCamera, IsOwnedReplacedAndKeptWhenSetAgain)
{
    int deleted = 0;
    {
        EKViewport viewport;
        auto* first = new CountingCamera(&deleted);
        viewport.SetCamera(first);
        // Hands the viewport the camera it already owns. Deleting the old camera first would
        // destroy the new one too, and the change count of 1 below shows that the second call does
        // not notify it.
        viewport.SetCamera(viewport.GetCamera());
        EXPECT_EQ(deleted, 0);
        EXPECT_EQ(viewport.GetCamera(), first);
        // Still alive: ASan would report a use after free here.
        EXPECT_EQ(first->m_nViewportChanges, 1);

        viewport.SetCamera(new CountingCamera(&deleted));
        EXPECT_EQ(deleted, 1);
        viewport.SetCamera(nullptr);
        EXPECT_EQ(deleted, 2);
        EXPECT_EQ(viewport.GetCamera(), nullptr);
        // Left attached so that the viewport's destructor makes the third deletion.
        viewport.SetCamera(new CountingCamera(&deleted));
    }
    EXPECT_EQ(deleted, 3);
}

TEST(ViewportStatistics, FramesOfTwentyAndFortyMilliseconds)
{
    // Declared before the viewport, so the hand-set clock is in place for the viewport's whole
    // life.
    ScopedTestClock clock;
    EKViewport viewport;
    // The worst rate starts high, so that a slower first frame replaces it.
    EXPECT_EQ(viewport.GetWorstFPS(), 999.0);

    // A planted value: BeginFrame has to clear this static counter.
    EKTexture::m_sCurMemOneFrame = 1234.0;
    clock.SetMilliseconds(1000);
    viewport.BeginFrame();
    EXPECT_EQ(EKTexture::m_sCurMemOneFrame, 0.0);
    clock.SetMilliseconds(1020);
    viewport.EndFrame();
    // 1000 ms divided by the 20 ms frame gives 50.
    EXPECT_DOUBLE_EQ(viewport.GetLastFPS(), 50.0);
    EXPECT_DOUBLE_EQ(viewport.GetAverageFPS(), 50.0);

    // The 980 ms since the last EndFrame belong to no frame, so they must not lower the rates.
    clock.SetMilliseconds(2000);
    viewport.BeginFrame();
    clock.SetMilliseconds(2040);
    viewport.EndFrame();
    double last = 0, average = 0, best = 0, worst = 0;
    viewport.GetStatistics(last, average, best, worst);
    EXPECT_DOUBLE_EQ(last, 25.0);
    // The mean of the two rates, (50 + 25) / 2, and not two frames over 60 ms, which would be
    // 33.3.
    EXPECT_DOUBLE_EQ(average, 37.5);
    EXPECT_DOUBLE_EQ(best, 50.0);
    EXPECT_DOUBLE_EQ(worst, 25.0);

    // A frame of 0 ms changes nothing.
    viewport.BeginFrame();
    // The clock still stands at 2040, so a rate worked out here would divide by zero.
    viewport.EndFrame();
    const EKViewport::FrameStats& stats = viewport.GetStatistics();
    EXPECT_DOUBLE_EQ(stats.lastFPS, 25.0);
    EXPECT_DOUBLE_EQ(stats.avgFPS, 37.5);

    viewport.ResetStatistics();
    EXPECT_EQ(viewport.GetLastFPS(), 0.0);
    EXPECT_EQ(viewport.GetBestFPS(), 0.0);
    EXPECT_EQ(viewport.GetWorstFPS(), 999.0);
}

TEST(ViewportStatistics, SurviveTheThirtyTwoBitWrapOfTheClock)
{
    ScopedTestClock clock;
    EKViewport viewport;
    // This is 10 ms before the 32-bit limit and the next time 10 ms after it. Cut to 32 bits the
    // clock falls from 4294967286 to 10, yet the difference must still come out as 20 ms, or 50
    // frames per second.
    clock.SetMilliseconds(0xFFFFFFF6ll);
    viewport.BeginFrame();
    clock.SetMilliseconds(0x10000000Al);
    viewport.EndFrame();
    EXPECT_DOUBLE_EQ(viewport.GetLastFPS(), 50.0);
}
