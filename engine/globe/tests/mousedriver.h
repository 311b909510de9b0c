// Drives a globe window's mouse the way the render widget does, and maps ground points to
// pixels and back.
#pragma once

#include <cmath>

#include <gtest/gtest.h>

#include "ek3dwindow.h"
#include "ekdrawcontext.h"
#include "ekglobe3dscene.h"
#include "ekmath.h"
#include "ekrenderargs.h"
#include "ekspherecamera.h"

class MouseDriver
{
public:
    MouseDriver(EKC::EK3DWindow& window, EKC::EKGlobe3DScene& scene) : m_window(window), m_scene(scene) {}

    void Click(const EKC::EKPoint2i& point)
    {
        m_window.OnMouseMove(0, point);
        m_window.OnLButtonDown(1, point);
        m_window.OnLButtonUp(0, point);
    }
    // Press, release, double click, release: its first half is an ordinary click.
    void DoubleClick(const EKC::EKPoint2i& point)
    {
        Click(point);
        m_window.OnLButtonDblClk(1, point);
        m_window.OnLButtonUp(0, point);
    }
    // A left drag in steps of at most 5 px.
    void Drag(const EKC::EKPoint2i& from, const EKC::EKPoint2i& to)
    {
        m_window.OnMouseMove(0, from);
        m_window.OnLButtonDown(1, from);
        const int steps = std::max(1, std::max(std::abs(to.x - from.x), std::abs(to.y - from.y)) / 5);
        for (int i = 1; i <= steps; ++i)
            m_window.OnMouseMove(1, EKC::EKPoint2i(from.x + (to.x - from.x) * i / steps,
                                                  from.y + (to.y - from.y) * i / steps));
        m_window.OnLButtonUp(0, to);
    }
    void Key(uint32_t key, uint32_t flags = 0) { m_window.OnKeyDown(key, 1, flags); }
    void Undo() { Key(0x5A, 2); }
    void Redo() { Key(0x59, 2); }

    // The pixel of a ground point.
    EKC::EKPoint2i PixelOf(double lon, double lat) const
    {
        EKC::EKDrawContext context(nullptr, m_scene.GetSphereCamera(), nullptr, 1.0);
        EKC::EKPoint2d pixel;
        EXPECT_TRUE(context.ToScreen(context.ToWorld(lon, lat, 0.0, 2), pixel));
        return EKC::EKPoint2i((int)std::lround(pixel.x), (int)std::lround(pixel.y));
    }
    // Longitude, latitude, height of the ground under a pixel, as picking finds it.
    EKC::EKPoint3d GroundAt(const EKC::EKPoint2i& point) const
    {
        EKC::EKVec3d hit;
        EXPECT_TRUE(m_scene.GetRenderArgs()->IntersectRayWithTerrain(point, hit, false));
        const EKC::EKVec3d geo = EKC::EKMath::CartesianToSphericalD(hit);
        return EKC::EKPoint3d(geo.x, geo.y, geo.z - EKC::EKSphereCamera::EARTH_RADIUS);
    }
    // Metres between two geographic points on the sphere (heights included).
    static double Metres(const EKC::EKPoint3d& a, const EKC::EKPoint3d& b)
    {
        const double r = EKC::EKSphereCamera::EARTH_RADIUS;
        return (EKC::EKMath::SphericalToCartesianD(a.x, a.y, r + a.z) -
                EKC::EKMath::SphericalToCartesianD(b.x, b.y, r + b.z))
            .Length();
    }

private:
    EKC::EK3DWindow& m_window;
    EKC::EKGlobe3DScene& m_scene;
};
