/*
 * Works out a viewport's pixel rectangle, passes drawing to the owned camera and turns frame times
 * into rates. A relative rectangle takes its pixels from the window, so a window must be set, or
 * the actual sides filled in, before Render draws. BeginFrame has to precede EndFrame, which
 * measures from the start time stored there.
 */
#include "ekviewport.h"

#include "ekcamera.h"
#include "ekdeviceclock.h"
#include "ekrenderwindow.h"
#include "ektexture.h"

namespace EKC {

EKViewport::EKViewport() : EKViewport(0.0, 0.0, 1.0, 1.0, DIMENSION_RELATIVE)
{
}

EKViewport::EKViewport(double left, double bottom, double width, double height, DimensionType type)
    : m_eDimensionType(type)
{
    if (m_eDimensionType == DIMENSION_RELATIVE) {
        m_dRelLeft = left;
        m_dRelBottom = bottom;
        m_dRelWidth = width;
        m_dRelHeight = height;
    } else {
        m_nActualLeft = int32_t(left);
        m_nActualBottom = int32_t(bottom);
        m_nActualWidth = int32_t(width);
        m_nActualHeight = int32_t(height);
    }
    ResetStatistics();
}

EKViewport::~EKViewport() = default;

void EKViewport::SetCamera(EKCamera* camera)
{
    // Resetting the smart pointer to the camera it already holds would delete that camera and keep
    // its address.
    if (camera == m_pCamera.get()) {
        return;
    }
    m_pCamera.reset(camera);
    if (camera) {
        camera->NotifyViewport(this);
    }
}

void EKViewport::SetRenderWindow(EKRenderWindow* window)
{
    m_pRenderWindow = window;
    UpdateDimensions();
}

void EKViewport::UpdateDimensions()
{
    // In an 800 x 600 window, fractions (0.5, 0, 0.5, 1) give left 400, bottom 0, width 400 and
    // height 600; remainders are cut off.
    if (m_eDimensionType == DIMENSION_RELATIVE && m_pRenderWindow) {
        const double width = m_pRenderWindow->GetWidth();
        const double height = m_pRenderWindow->GetHeight();
        m_nActualLeft = int32_t(width * m_dRelLeft);
        m_nActualBottom = int32_t(height * m_dRelBottom);
        m_nActualWidth = int32_t(width * m_dRelWidth);
        m_nActualHeight = int32_t(height * m_dRelHeight);
    }
    // Also runs for absolute rectangles and without a window.
    if (m_pCamera) {
        m_pCamera->UpdateProMatrix();
    }
}

unsigned char EKViewport::Render()
{
    if (m_pCamera && m_nActualHeight > 5 && m_nActualWidth > 5) {
        return m_pCamera->RenderScene(this, m_bRenderFlag);
    }
    return 0;
}

void EKViewport::BeginFrame()
{
    m_nFrameStart = EKDeviceClock::GetMillisecond();
    // This counter is static, so a new frame on one viewport clears it for all of them.
    EKTexture::m_sCurMemOneFrame = 0.0;
}

void EKViewport::EndFrame()
{
    UpdateStats();
}

void EKViewport::ResetStatistics()
{
    m_stats = FrameStats();
    m_nFrameStart = 0;
}

void EKViewport::GetStatistics(double& lastFPS, double& avgFPS, double& bestFPS, double& worstFPS) const
{
    lastFPS = m_stats.lastFPS;
    avgFPS = m_stats.avgFPS;
    bestFPS = m_stats.bestFPS;
    worstFPS = m_stats.worstFPS;
}

EKPoint2i EKViewport::WindowToGLCoord(const EKPoint2i& point) const
{
    // Flips y by the height alone, without adding the bottom offset: with height 600, y 10 becomes
    // 590.
    return EKPoint2i(point.x, m_nActualHeight - point.y);
}

EKPoint2i EKViewport::GetActualCenter() const
{
    return EKPoint2i(m_nActualWidth / 2 + m_nActualLeft, m_nActualHeight / 2 + m_nActualBottom);
}

EKVec4d EKViewport::GetVecViewport() const
{
    return EKVec4d(m_nActualLeft, m_nActualBottom, m_nActualWidth, m_nActualHeight);
}

void EKViewport::SetZOrder(int)
{
}

void EKViewport::UpdateStats()
{
    // Both clocks are cut to 32 bits, so the difference survives their wrap.
    const uint32_t delta = uint32_t(EKDeviceClock::GetMillisecond()) - uint32_t(m_nFrameStart);
    // A frame shorter than one clock tick has no rate; skipping it avoids dividing by zero and
    // keeps the earlier figures.
    if (delta == 0) {
        return;
    }
    const double last = 1000.0 / delta;
    m_stats.lastFPS = last;
    // The first rate is taken whole, then each new one weighs half: 50, 100, 25 give averages 50,
    // 75, 50.
    m_stats.avgFPS = m_stats.avgFPS == 0.0 ? last : (m_stats.avgFPS + last) * 0.5;
    if (last > m_stats.bestFPS) {
        m_stats.bestFPS = last;
    }
    if (last < m_stats.worstFPS) {
        m_stats.worstFPS = last;
    }
}

} // namespace EKC
