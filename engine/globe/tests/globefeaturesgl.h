// The fixture of the feature drawing tests: a 400 × 300 window looking straight down, features
// added to the memory layer, and pixel helpers.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <QImage>

#include "ekfeature.h"
#include "ekgeopolygon3d.h"
#include "ekglobe3dscene.h"
#include "ekmemorylayer.h"
#include "globeglwindow.h"

namespace GlobeTest {

using namespace EKC;

inline bool IsRed(const EKColor3& c)
{
    return c.r > 0.7f && c.g < 0.3f && c.b < 0.3f;
}

inline bool IsBlue(const EKColor3& c)
{
    return c.b > 0.7f && c.r < 0.3f && c.g < 0.3f;
}

inline bool IsGreen(const EKColor3& c)
{
    return c.g > 0.6f && c.r < 0.3f && c.b < 0.3f;
}

inline bool Differs(const EKColor3& a, const EKColor3& b)
{
    return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b) > 0.1f;
}

inline EKGeoPolygon3D* Square(double west, double south, double size)
{
    auto* polygon = new EKGeoPolygon3D;
    const EKPoint3d ring[] = {{west, south}, {west + size, south}, {west + size, south + size}, {west, south + size}};
    polygon->Make(ring, 4);
    return polygon;
}

class GlobeFeaturesGl : public GlobeGlFixture
{
protected:
    // A 400 × 300 window looking straight down at (116.3, 39.9) from the distance, everything
    // loaded; m_Ground keeps that frame.
    bool Start(double distance)
    {
        MakeWindow(400, 300);
        LookAt(116.3, 39.9, distance);
        if (!RenderUntilIdle())
            return false;
        m_Ground = Frame();
        return true;
    }

    EKFeature* Add(EKGeometry* geometry)
    {
        auto* feature = new EKFeature;
        feature->SetGeometryDirectly(geometry);
        EXPECT_TRUE(Scene()->GetMemoryLayer()->AddFeature(feature));
        return feature;
    }

    // A solid picture of the colour (RGBA) written as PNG.
    EKString WriteImage(const std::string& name, int width, int height, QRgb colour) const
    {
        QImage image(width, height, QImage::Format_ARGB32);
        image.fill(colour);
        const EKString path = PathOf(name);
        EXPECT_TRUE(image.save(QString::fromUtf8(path.Cstr()), "PNG"));
        return path;
    }

    // The rectangle (left, top, right, bottom) of the pixels within the box that differ from
    // the reference frame.
    EKRect2i ChangedBox(const std::vector<EKColor3>& reference, int x0, int y0, int x1, int y1) const
    {
        EKRect2i box(1 << 30, 1 << 30, -1, -1);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (Differs(Pixel(x, y), reference[(size_t)y * m_nWidth + x])) {
                    box.left = std::min(box.left, x);
                    box.top = std::min(box.top, y);
                    box.right = std::max(box.right, x + 1);
                    box.bottom = std::max(box.bottom, y + 1);
                }
        return box;
    }

    std::vector<EKColor3> Frame() const
    {
        std::vector<EKColor3> frame;
        frame.reserve((size_t)m_nWidth * m_nHeight);
        for (int y = 0; y < m_nHeight; ++y)
            for (int x = 0; x < m_nWidth; ++x)
                frame.push_back(Pixel(x, y));
        return frame;
    }

    int CountIf(int x0, int y0, int x1, int y1, const std::function<bool(const EKColor3&)>& test) const
    {
        int n = 0;
        for (int y = std::max(y0, 0); y < std::min(y1, m_nHeight); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, m_nWidth); ++x)
                n += test(Pixel(x, y)) ? 1 : 0;
        return n;
    }

    std::vector<EKColor3> m_Ground;
};

} // namespace GlobeTest
