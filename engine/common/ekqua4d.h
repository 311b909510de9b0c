// EKQua4d: a rotation quaternion (w, x, y, z) for camera orientations and key-frame blending.
#pragma once

#include "ekmatrix4d.h"
#include "ekvec.h"

namespace EKC {

// A unit quaternion w + xi + yj + zk; q × v rotates v, and (q1 × q2) × v = q1 × (q2 × v).
class EKQua4d
{
public:
    double w = 1.0;
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    static const EKQua4d IDENTITY;

    EKQua4d() = default;
    constexpr EKQua4d(double dw, double dx, double dy, double dz) : w(dw), x(dx), y(dy), z(dz) {}

    EKQua4d operator*(const EKQua4d& q) const
    {
        return EKQua4d(w * q.w - x * q.x - y * q.y - z * q.z, w * q.x + x * q.w + y * q.z - z * q.y,
                       w * q.y + y * q.w + z * q.x - x * q.z, w * q.z + z * q.w + x * q.y - y * q.x);
    }
    // The vector rotated by this quaternion.
    EKVec3d operator*(const EKVec3d& v) const
    {
        const EKVec3d u(x, y, z);
        const EKVec3d t = u.CrossProduct(v) * 2.0;
        return v + t * w + u.CrossProduct(t);
    }
    bool operator==(const EKQua4d& q) const { return w == q.w && x == q.x && y == q.y && z == q.z; }
    bool operator!=(const EKQua4d& q) const { return !(*this == q); }

    double Dot(const EKQua4d& q) const { return w * q.w + x * q.x + y * q.y + z * q.z; }
    double Norm() const { return std::sqrt(Dot(*this)); }
    // Scales to unit length and answers the former length; a zero quaternion becomes IDENTITY.
    double Normalize();
    // The inverse rotation of a unit quaternion.
    EKQua4d Conjugate() const { return EKQua4d(w, -x, -y, -z); }

    // Rotation by angle (radians) about axis (normalised here; a zero axis gives IDENTITY).
    void FromAngleAxis(double angle, const EKVec3d& axis);
    // The same rotation as a row-vector matrix: v × M = q × v.
    EKMatrix3d ToRotationMatrix() const;

    // Spherical interpolation from p (t = 0) to q (t = 1); with shortestPath the arc of at
    // most half a turn is taken.
    static EKQua4d Slerp(const EKQua4d& p, const EKQua4d& q, double t, bool shortestPath);
};

} // namespace EKC
