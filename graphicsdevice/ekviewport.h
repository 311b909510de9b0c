// EKViewport: one rectangle of a render window, drawn through its own camera.
#pragma once

#include <cstdint>
#include <memory>

#include "ekpoint.h"
#include "ekvec.h"

namespace EKC {

class EKCamera;
class EKRenderWindow;

// A window rectangle in pixels with the origin at the bottom left, either fixed or a fraction of
// the window, owning its camera and measuring frame rates. Not copyable: it owns the camera.
// SetZOrder ignores its value, so every viewport keeps z-order 0 and only index 0 finds one.
class EKViewport
{
public:
    // 0 relative (fractions of the window), any other value absolute pixels.
    enum DimensionType : int32_t { DIMENSION_RELATIVE = 0, DIMENSION_ABSOLUTE = 1 };

    // Frames per second of the last frame, their running average, best and worst.
    struct FrameStats
    {
        double lastFPS = 0.0;
        double avgFPS = 0.0;
        double bestFPS = 0.0;
        double worstFPS = 999.0;
        int32_t triangleCount = 0;
    };

    // The whole window, relative.
    EKViewport();
    EKViewport(double left, double bottom, double width, double height, DimensionType type);
    ~EKViewport();
    EKViewport(const EKViewport&) = delete;
    EKViewport& operator=(const EKViewport&) = delete;

    // Takes ownership, deleting the camera held before; the camera is then told of this viewport.
    // Passing the camera already held changes nothing.
    void SetCamera(EKCamera* camera);
    EKCamera* GetCamera() const { return m_pCamera.get(); }
    EKRenderWindow* GetRenderWindow() const { return m_pRenderWindow; }
    // Not owned; recomputes the dimensions.
    void SetRenderWindow(EKRenderWindow* window);
    // Recomputes a relative rectangle from the window size, then calls the camera's
    // viewport-changed hook.
    void UpdateDimensions();

    // Draws through the camera when both sides exceed 5 pixels; true when it drew.
    unsigned char Render();
    void BeginFrame();
    void EndFrame();

    void ResetStatistics();
    void GetStatistics(double& lastFPS, double& avgFPS, double& bestFPS, double& worstFPS) const;
    const FrameStats& GetStatistics() const { return m_stats; }
    double GetLastFPS() const { return m_stats.lastFPS; }
    double GetAverageFPS() const { return m_stats.avgFPS; }
    double GetBestFPS() const { return m_stats.bestFPS; }
    double GetWorstFPS() const { return m_stats.worstFPS; }
    int GetTriangleCount() const { return m_stats.triangleCount; }

    // A top-down window point in the viewport's bottom-up coordinates.
    EKPoint2i WindowToGLCoord(const EKPoint2i& point) const;
    EKPoint2i ConvertToBigTopPoint(const EKPoint2i& point) const { return WindowToGLCoord(point); }
    EKPoint2i GetActualCenter() const;
    // (left, bottom, width, height) in pixels.
    EKVec4d GetVecViewport() const;

    int GetActualLeft() const { return m_nActualLeft; }
    void SetActualLeft(int left) { m_nActualLeft = left; }
    int GetActualBottom() const { return m_nActualBottom; }
    void SetActualBottom(int bottom) { m_nActualBottom = bottom; }
    int GetActualWidth() const { return m_nActualWidth; }
    void SetActualWidth(int width) { m_nActualWidth = width; }
    int GetActualHeight() const { return m_nActualHeight; }
    void SetActualHeight(int height) { m_nActualHeight = height; }
    double GetLeft() const { return m_dRelLeft; }
    void SetRelLeft(double left) { m_dRelLeft = left; }
    double GetBottom() const { return m_dRelBottom; }
    void SetRelBottom(double bottom) { m_dRelBottom = bottom; }
    double GetWidth() const { return m_dRelWidth; }
    void SetRelWidth(double width) { m_dRelWidth = width; }
    double GetHeight() const { return m_dRelHeight; }
    void SetRelHeight(double height) { m_dRelHeight = height; }

    int GetZOrder() const { return m_nZOrder; }
    int GetMinZ() const { return m_nMinZ; }
    int GetMaxZ() const { return m_nMaxZ; }
    void SetZOrder(int order);

private:
    void UpdateStats();

    std::unique_ptr<EKCamera> m_pCamera;
    EKRenderWindow* m_pRenderWindow = nullptr;
    DimensionType m_eDimensionType;
    unsigned char m_bRenderFlag = 1;
    int32_t m_nZOrder = 0;
    int32_t m_nMinZ = 0;
    int32_t m_nMaxZ = 1;
    double m_dRelLeft = 0.0;
    double m_dRelBottom = 0.0;
    double m_dRelWidth = 0.0;
    double m_dRelHeight = 0.0;
    int32_t m_nActualLeft = 0;
    int32_t m_nActualBottom = 0;
    int32_t m_nActualWidth = 0;
    int32_t m_nActualHeight = 0;
    FrameStats m_stats;
    int64_t m_nFrameStart = 0;
};

} // namespace EKC
