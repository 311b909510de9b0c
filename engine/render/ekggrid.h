// EKGGrid: the globe's terrain grid: ground heights and the contour display settings.
#pragma once

#include <functional>

#include "ekcolor3.h"

namespace EKC {

// Ground heights for the camera and picking, and how contours are drawn. Contour classes: 0 index,
// 1 intermediate, 2 half-interval, 3 extra.
class EKGGrid
{
public:
    enum { CONTOUR_CLASS_COUNT = 4 };

    EKGGrid();
    virtual ~EKGGrid() = default;

    // ---- ground heights ----
    // Height in metres above the sphere at a position in degrees: the provider's while one is
    // set, else the loaded terrain's, else 0.
    virtual double GetHeight(double lon, double lat);
    // A height function that wins over loaded terrain while set (an empty one removes it).
    void SetHeightProvider(std::function<double(double, double)> provider) { m_HeightProvider = std::move(provider); }
    // Where loaded terrain heights come from (the globe surface installs its own).
    void SetTerrainHeights(std::function<double(double, double)> terrain) { m_TerrainHeights = std::move(terrain); }

    void SetIndexContourColor(const EKColor3& color) { m_aContourColor[0] = color; }
    void SetIntermediateContourColor(const EKColor3& color) { m_aContourColor[1] = color; }
    void SetHalfIntervalContourColor(const EKColor3& color) { m_aContourColor[2] = color; }
    void SetExtraContourColor(const EKColor3& color) { m_aContourColor[3] = color; }
    const EKColor3& GetIndexContourColor() const { return m_aContourColor[0]; }
    const EKColor3& GetIntermediateContourColor() const { return m_aContourColor[1]; }
    const EKColor3& GetHalfIntervalContourColor() const { return m_aContourColor[2]; }
    const EKColor3& GetExtraContourColor() const { return m_aContourColor[3]; }

    void SetIndexContourWidth(float width) { m_aContourWidth[0] = width; }
    void SetIntermediateContourWidth(float width) { m_aContourWidth[1] = width; }
    void SetHalfIntervalContourWidth(float width) { m_aContourWidth[2] = width; }
    void SetExtraContourWidth(float width) { m_aContourWidth[3] = width; }
    float GetIndexContourWidth() const { return m_aContourWidth[0]; }
    float GetIntermediateContourWidth() const { return m_aContourWidth[1]; }
    float GetHalfIntervalContourWidth() const { return m_aContourWidth[2]; }
    float GetExtraContourWidth() const { return m_aContourWidth[3]; }

    // The globe draws the contour classes over the terrain only while this is on (off at first).
    void SetContourVisible(bool visible) { m_bContourVisible = visible; }
    bool IsContourVisible() const { return m_bContourVisible; }
    // Colour and width of a contour class (0 index … 3 extra).
    const EKColor3& GetContourColor(int contourClass) const { return m_aContourColor[contourClass]; }
    float GetContourWidth(int contourClass) const { return m_aContourWidth[contourClass]; }

    // Metres between contours.
    float m_fContourInterval = 20.0f;
    EKColor3 m_SelectedContourColor;
    // The deepest tile level drawn.
    static int ms_nMaxRenderLevel;

private:
    std::function<double(double, double)> m_HeightProvider;
    std::function<double(double, double)> m_TerrainHeights;
    EKColor3 m_aContourColor[CONTOUR_CLASS_COUNT];
    float m_aContourWidth[CONTOUR_CLASS_COUNT];
    bool m_bContourVisible = false;
};

} // namespace EKC
