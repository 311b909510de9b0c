/*
 * Handles rotations as quaternions: normalising, building from an angle and axis, turning into a
 * matrix and interpolating. Zero-length input becomes IDENTITY, which avoids a division by zero.
 */
#include "ekqua4d.h"

#include <cmath>

namespace EKC {

const EKQua4d EKQua4d::IDENTITY(1, 0, 0, 0);

double EKQua4d::Normalize()
{
    const double len = Norm();
    if (len > 0.0) {
        w /= len;
        x /= len;
        y /= len;
        z /= len;
    } else {
        *this = IDENTITY;
    }
    return len;
}

void EKQua4d::FromAngleAxis(double angle, const EKVec3d& axis)
{
    EKVec3d a = axis;
    if (a.Normalize() == 0.0) {
        *this = IDENTITY;
        return;
    }
    // Half the angle, in radians: pi about z gives w = 0 and z = 1.
    const double s = std::sin(angle * 0.5);
    *this = EKQua4d(std::cos(angle * 0.5), a.x * s, a.y * s, a.z * s);
}

EKMatrix3d EKQua4d::ToRotationMatrix() const
{
    // These products give a pure rotation only for a unit quaternion.
    const double xx = x * x, yy = y * y, zz = z * z;
    const double xy = x * y, xz = x * z, yz = y * z;
    const double wx = w * x, wy = w * y, wz = w * z;
    // Transpose of the column-vector matrix.
    return EKMatrix3d(1 - 2 * (yy + zz), 2 * (xy + wz), 2 * (xz - wy), 2 * (xy - wz), 1 - 2 * (xx + zz),
                      2 * (yz + wx), 2 * (xz + wy), 2 * (yz - wx), 1 - 2 * (xx + yy));
}

EKQua4d EKQua4d::Slerp(const EKQua4d& p, const EKQua4d& q, double t, bool shortestPath)
{
    double c = p.Dot(q);
    EKQua4d r = q;
    // q and -q are the same rotation; negating picks the nearer one.
    if (shortestPath && c < 0.0) {
        c = -c;
        r = EKQua4d(-q.w, -q.x, -q.y, -q.z);
    }
    double a = 1.0 - t;
    double b = t;
    // Near-parallel inputs make s almost zero, so they keep the linear weights and are normalised
    // afterwards. With c = 0 and t = 0.5 both weights are about 0.707.
    if (std::fabs(c) < 1.0 - 1e-9) {
        const double angle = std::acos(c);
        const double s = std::sin(angle);
        a = std::sin((1.0 - t) * angle) / s;
        b = std::sin(t * angle) / s;
    }
    EKQua4d out(a * p.w + b * r.w, a * p.x + b * r.x, a * p.y + b * r.y, a * p.z + b * r.z);
    if (std::fabs(c) >= 1.0 - 1e-9) {
        out.Normalize();
    }
    return out;
}

} // namespace EKC
