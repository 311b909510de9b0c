// What the mouse interaction draws on the real OpenGL device: tracked rectangles until they are
// cleared, the line being drawn with its rubber band, and the vertex handles of action 5.
#include <gtest/gtest.h>

#include <cmath>

#include "ekfeature.h"
#include "ekgeopolygon3d.h"
#include "ekglobe3dscene.h"
#include "ekglobe3dwindow.h"
#include "ekmemorylayer.h"
#include "globeglwindow.h"
#include "mousedriver.h"

using namespace EKC;

namespace {

bool Differs(const EKColor3& a, const EKColor3& b)
{
    return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b) > 0.1f;
}

class InteractionGl : public GlobeTest::GlobeGlFixture
{
protected:
    bool Start()
    {
        MakeWindow(400, 300);
        LookAt(116.3, 39.9, 20000.0);
        if (!RenderUntilIdle())
            return false;
        for (int y = 0; y < m_nHeight; ++y)
            for (int x = 0; x < m_nWidth; ++x)
                m_Ground.push_back(Pixel(x, y));
        m_pMouse = std::make_unique<MouseDriver>(*Window(), *Scene());
        return true;
    }

    int CountChanged(int x0, int y0, int x1, int y1) const
    {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += Differs(Pixel(x, y), m_Ground[(size_t)y * m_nWidth + x]) ? 1 : 0;
        return n;
    }

    std::vector<EKColor3> m_Ground;
    std::unique_ptr<MouseDriver> m_pMouse;
};

TEST_F(InteractionGl, TrackedRectangleStaysDrawnUntilCleared)
{
    ASSERT_TRUE(Start());
    Window()->SetAction(EKEA_TRACK_RECT);
    m_pMouse->Drag(EKPoint2i(100, 80), EKPoint2i(300, 220));
    // Only the finished rectangle shows.
    RenderFrame();
    const EKColor3 inside = Pixel(200, 150), ground = m_Ground[(size_t)150 * m_nWidth + 200];
    // A translucent yellow fill: more red and green, less blue than the ground.
    EXPECT_GT(inside.r + inside.g - 2 * inside.b, ground.r + ground.g - 2 * ground.b + 0.1f);
    EXPECT_GT(CountChanged(110, 90, 290, 210), 180 * 120 * 9 / 10);
    EXPECT_EQ(CountChanged(0, 0, 90, 300), 0);

    Scene()->ClearLastTrackRect();
    RenderFrame();
    EXPECT_EQ(CountChanged(0, 0, m_nWidth, m_nHeight), 0);
}

TEST_F(InteractionGl, DrawnLineAndRubberBandShowInRed)
{
    ASSERT_TRUE(Start());
    Window()->SetAction(EKEA_DRAW_LINE);
    m_pMouse->Click(EKPoint2i(80, 150));
    m_pMouse->Click(EKPoint2i(200, 150));
    Window()->OnMouseMove(0, EKPoint2i(200, 260));
    RenderFrame();
    auto redAt = [this](int x, int y) {
        int n = 0;
        for (int dy = -2; dy <= 2; ++dy) {
            const EKColor3 c = Pixel(x, y + dy);
            n += c.r > 0.7f && c.g < 0.3f && c.b < 0.3f ? 1 : 0;
        }
        return n > 0;
    };
    // Along the line and along the rubber band down to the mouse.
    EXPECT_TRUE(redAt(140, 150));
    EXPECT_TRUE(redAt(200, 205) || redAt(199, 205) || redAt(201, 205));

    // Ended: the rubber band goes, the line stays.
    m_pMouse->Key(27);
    RenderFrame();
    EXPECT_TRUE(redAt(140, 150));
    EXPECT_EQ(CountChanged(190, 190, 210, 250), 0);
}

TEST_F(InteractionGl, VertexHandlesShowAtTheVerticesAndFollowADrag)
{
    ASSERT_TRUE(Start());
    auto* polygon = new EKGeoPolygon3D;
    const EKPoint3d ring[] = {{116.28, 39.89, 0}, {116.32, 39.89, 0}, {116.32, 39.91, 0}, {116.28, 39.91, 0}};
    polygon->Make(ring, 4);
    auto* feature = new EKFeature;
    feature->SetGeometryDirectly(polygon);
    ASSERT_TRUE(Scene()->GetMemoryLayer()->AddFeature(feature));
    Window()->SetAction(EKEA_SELECT);
    m_pMouse->Click(m_pMouse->PixelOf(116.30, 39.90));
    RenderFrame();
    auto whiteAround = [this](const EKPoint2i& p, int reach) {
        int n = 0;
        for (int dy = -reach; dy <= reach; ++dy)
            for (int dx = -reach; dx <= reach; ++dx) {
                const EKColor3 c = Pixel(p.x + dx, p.y + dy);
                n += c.r > 0.9f && c.g > 0.9f && c.b > 0.9f ? 1 : 0;
            }
        return n;
    };
    // The 8-px white dot centred on a pixel (a pixel off for rounding).
    auto handleAt = [&](const EKPoint2i& p) { return whiteAround(p, 2) >= 16; };
    for (const EKPoint3d& corner : ring) {
        const EKPoint2i p = m_pMouse->PixelOf(corner.x, corner.y);
        EXPECT_TRUE(handleAt(p)) << corner.x << ", " << corner.y;
        EXPECT_EQ(whiteAround(p, 8), 64) << corner.x << ", " << corner.y;
    }
    EXPECT_FALSE(handleAt(m_pMouse->PixelOf(116.30, 39.90)));

    const EKPoint2i from = m_pMouse->PixelOf(ring[2].x, ring[2].y), to(from.x + 30, from.y - 20);
    m_pMouse->Drag(from, to);
    RenderFrame();
    EXPECT_TRUE(handleAt(to));
    EXPECT_FALSE(handleAt(from));
    EXPECT_TRUE(handleAt(m_pMouse->PixelOf(ring[0].x, ring[0].y)));

    // Out of action 5 they go.
    Window()->SetAction(EKEA_NONE);
    RenderFrame();
    EXPECT_FALSE(handleAt(to));
    EXPECT_FALSE(handleAt(m_pMouse->PixelOf(ring[0].x, ring[0].y)));
}

} // namespace
