// EKPoint2i, EKPoint2d, EKPoint3d and EKSize2d: the engine's small coordinate records.
#pragma once

#include <cmath>

namespace EKC {

// A pixel position.
class EKPoint2i
{
public:
    int x = 0;
    int y = 0;

    EKPoint2i() = default;
    constexpr EKPoint2i(int nx, int ny) : x(nx), y(ny) {}

    bool operator==(const EKPoint2i& o) const { return x == o.x && y == o.y; }
    bool operator!=(const EKPoint2i& o) const { return !(*this == o); }
};

// A plane position in doubles (longitude/latitude or projected metres).
class EKPoint2d
{
public:
    double x = 0.0;
    double y = 0.0;

    EKPoint2d() = default;
    constexpr EKPoint2d(double dx, double dy) : x(dx), y(dy) {}

    bool operator==(const EKPoint2d& o) const { return x == o.x && y == o.y; }
    bool operator!=(const EKPoint2d& o) const { return !(*this == o); }
};

// A position in space: (longitude, latitude, height) or (x, y, z).
class EKPoint3d
{
public:
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    // Tolerance of operator==, per component.
    static constexpr double EQUAL_TOLERANCE = 1e-10;

    EKPoint3d() = default;
    constexpr EKPoint3d(double dx, double dy, double dz = 0.0) : x(dx), y(dy), z(dz) {}

    void SetValue(double dx, double dy, double dz)
    {
        x = dx;
        y = dy;
        z = dz;
    }
    // Every component within tolerance of the other's.
    bool IsEqual(const EKPoint3d& o, double tolerance) const
    {
        return std::fabs(x - o.x) <= tolerance && std::fabs(y - o.y) <= tolerance && std::fabs(z - o.z) <= tolerance;
    }
    bool operator==(const EKPoint3d& o) const { return IsEqual(o, EQUAL_TOLERANCE); }
    bool operator!=(const EKPoint3d& o) const { return !(*this == o); }

    EKPoint3d operator+(const EKPoint3d& o) const { return EKPoint3d(x + o.x, y + o.y, z + o.z); }
    EKPoint3d operator-(const EKPoint3d& o) const { return EKPoint3d(x - o.x, y - o.y, z - o.z); }
    EKPoint3d operator*(double s) const { return EKPoint3d(x * s, y * s, z * s); }
    EKPoint3d& operator+=(const EKPoint3d& o)
    {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    EKPoint3d& operator-=(const EKPoint3d& o)
    {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
};

// A width and a height in doubles.
class EKSize2d
{
public:
    double width = 0.0;
    double height = 0.0;

    EKSize2d() = default;
    constexpr EKSize2d(double w, double h) : width(w), height(h) {}

    bool operator==(const EKSize2d& o) const { return width == o.width && height == o.height; }
    bool operator!=(const EKSize2d& o) const { return !(*this == o); }
};

} // namespace EKC
