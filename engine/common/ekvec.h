// EKVec3d, EKVec3f and EKVec4d: vectors of the engine's maths (row vectors: point × matrix).
#pragma once

#include <cmath>

#include "ekpoint.h"

namespace EKC {

class EKMatrix3d;
class EKMatrix4d;
class EKVec4d;

// A direction or a point in doubles; a point multiplies a matrix from the left.
class EKVec3d
{
public:
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    static const EKVec3d ZERO;
    static const EKVec3d UNIT_X;
    static const EKVec3d UNIT_Y;
    static const EKVec3d UNIT_Z;
    static const EKVec3d NEGATIVE_UNIT_Z;
    static const EKVec3d UNIT_SCALE;

    EKVec3d() = default;
    constexpr EKVec3d(double dx, double dy, double dz) : x(dx), y(dy), z(dz) {}
    constexpr EKVec3d(const EKPoint3d& p) : x(p.x), y(p.y), z(p.z) {}
    constexpr operator EKPoint3d() const { return EKPoint3d(x, y, z); }

    double& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    double operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

    EKVec3d operator+(const EKVec3d& o) const { return EKVec3d(x + o.x, y + o.y, z + o.z); }
    EKVec3d operator-(const EKVec3d& o) const { return EKVec3d(x - o.x, y - o.y, z - o.z); }
    EKVec3d operator-() const { return EKVec3d(-x, -y, -z); }
    EKVec3d operator*(double s) const { return EKVec3d(x * s, y * s, z * s); }
    // Component by component.
    EKVec3d operator*(const EKVec3d& o) const { return EKVec3d(x * o.x, y * o.y, z * o.z); }
    EKVec3d operator/(double s) const { return EKVec3d(x / s, y / s, z / s); }
    EKVec3d& operator+=(const EKVec3d& o)
    {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    EKVec3d& operator-=(const EKVec3d& o)
    {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    EKVec3d& operator*=(double s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    EKVec3d& operator/=(double s)
    {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }
    bool operator==(const EKVec3d& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const EKVec3d& o) const { return !(*this == o); }

    double DotProduct(const EKVec3d& o) const { return x * o.x + y * o.y + z * o.z; }
    EKVec3d CrossProduct(const EKVec3d& o) const
    {
        return EKVec3d(y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x);
    }
    double SquaredLength() const { return x * x + y * y + z * z; }
    double Length() const { return std::sqrt(SquaredLength()); }
    double Distance(const EKVec3d& o) const { return (*this - o).Length(); }
    // Scales to unit length and answers the former length; a zero vector stays zero.
    double Normalize()
    {
        const double len = Length();
        if (len > 0.0) {
            *this /= len;
        }
        return len;
    }
    EKVec3d NormalisedCopy() const
    {
        EKVec3d v(*this);
        v.Normalize();
        return v;
    }

    // This point times the matrix (w = 1), divided by the resulting w when that is not 0.
    inline EKVec3d MultiplyMatrix(const EKMatrix4d& m) const;
    // This direction times the 3 × 3 matrix.
    inline EKVec3d MultiplyMatrix(const EKMatrix3d& m) const;

    // World point to window coordinates: x, y in pixels of the viewport (x, y, width, height),
    // origin bottom left, z the depth 0..1; through world × view × projection. With fromTop
    // the y counts down from the viewport's top edge instead. A point in the eye plane (w = 0)
    // gives (0, 0, 0).
    EKVec3d Project(const EKVec4d& viewport, const EKMatrix4d& projection, const EKMatrix4d& view,
                    const EKMatrix4d& world, unsigned char fromTop) const;
    // The inverse of Project: window (x, y, depth) back to world; (0, 0, 0) when the matrices
    // cannot be inverted or the window point maps to infinity.
    EKVec3d UnProject(const EKVec4d& viewport, const EKMatrix4d& projection, const EKMatrix4d& view,
                      const EKMatrix4d& world, unsigned char fromTop) const;
};

inline EKVec3d operator*(double s, const EKVec3d& v)
{
    return v * s;
}

// A float vector for vertex data; widens to EKVec3d for anything heavier.
class EKVec3f
{
public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    EKVec3f() = default;
    constexpr EKVec3f(float fx, float fy, float fz) : x(fx), y(fy), z(fz) {}
    explicit EKVec3f(const EKVec3d& v) : x(float(v.x)), y(float(v.y)), z(float(v.z)) {}
    operator EKVec3d() const { return EKVec3d(x, y, z); }

    EKVec3f operator+(const EKVec3f& o) const { return EKVec3f(x + o.x, y + o.y, z + o.z); }
    EKVec3f operator-(const EKVec3f& o) const { return EKVec3f(x - o.x, y - o.y, z - o.z); }
    EKVec3f operator*(float s) const { return EKVec3f(x * s, y * s, z * s); }
    bool operator==(const EKVec3f& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const EKVec3f& o) const { return !(*this == o); }

    float DotProduct(const EKVec3f& o) const { return x * o.x + y * o.y + z * o.z; }
    EKVec3f CrossProduct(const EKVec3f& o) const
    {
        return EKVec3f(y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x);
    }
    float Length() const { return std::sqrt(x * x + y * y + z * z); }
    // Scales to unit length and answers the former length; a zero vector stays zero.
    float Normalize()
    {
        const float len = Length();
        if (len > 0.0f) {
            x /= len;
            y /= len;
            z /= len;
        }
        return len;
    }
};

// Four doubles: a homogeneous point, or a viewport (x, y, width, height).
class EKVec4d
{
public:
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double w = 0.0;

    EKVec4d() = default;
    constexpr EKVec4d(double dx, double dy, double dz, double dw) : x(dx), y(dy), z(dz), w(dw) {}

    double& operator[](int i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
    double operator[](int i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
    bool operator==(const EKVec4d& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
    bool operator!=(const EKVec4d& o) const { return !(*this == o); }
    double DotProduct(const EKVec4d& o) const { return x * o.x + y * o.y + z * o.z + w * o.w; }
};

} // namespace EKC

// The matrix products above are defined with the matrices.
#include "ekmatrix4d.h"
