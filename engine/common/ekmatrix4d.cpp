/*
 * Implements products, inversion and the building of rotations for matrices that act on row
 * vectors, so the left factor of a product applies first. Translation, scale and RotationXYZ
 * create elementary transforms that callers chain with operator*. The 3 × 3 class takes its Euler
 * rotation from the 4 × 4 one, so the angle order is defined in a single place. Results are
 * returned by value, and a failed inversion is reported through the shared constant ZERO.
 */
#include "ekmatrix4d.h"

#include <cmath>
#include <utility>

namespace EKC {

const EKMatrix3d EKMatrix3d::IDENTITY;
const EKMatrix4d EKMatrix4d::IDENTITY;
const EKMatrix4d EKMatrix4d::ZERO(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);

EKMatrix3d EKMatrix3d::operator*(const EKMatrix3d& o) const
{
    // Collecting into a separate matrix keeps both operands intact while they are still being
    // read, as in m = m * m.
    EKMatrix3d r;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            r.m_m[i][j] = m_m[i][0] * o.m_m[0][j] + m_m[i][1] * o.m_m[1][j] + m_m[i][2] * o.m_m[2][j];
        }
    }
    return r;
}

bool EKMatrix3d::operator==(const EKMatrix3d& o) const
{
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            if (m_m[i][j] != o.m_m[i][j]) {
                return false;
            }
        }
    }
    return true;
}

EKMatrix3d EKMatrix3d::Transpose() const
{
    EKMatrix3d r;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            r.m_m[i][j] = m_m[j][i];
        }
    }
    return r;
}

void EKMatrix3d::FromEulerAnglesXYZ(double ax, double ay, double az)
{
    *this = EKMatrix4d::RotationXYZ(ax, ay, az).GetRotationMatrix();
}

EKMatrix4d::EKMatrix4d(const EKMatrix3d& r)
    : m_m{{r[0][0], r[0][1], r[0][2], 0}, {r[1][0], r[1][1], r[1][2], 0}, {r[2][0], r[2][1], r[2][2], 0}, {0, 0, 0, 1}}
{
}

EKMatrix4d EKMatrix4d::operator*(const EKMatrix4d& o) const
{
    EKMatrix4d r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            r.m_m[i][j] = m_m[i][0] * o.m_m[0][j] + m_m[i][1] * o.m_m[1][j] + m_m[i][2] * o.m_m[2][j] +
                          m_m[i][3] * o.m_m[3][j];
        }
    }
    return r;
}

bool EKMatrix4d::operator==(const EKMatrix4d& o) const
{
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            if (m_m[i][j] != o.m_m[i][j]) {
                return false;
            }
        }
    }
    return true;
}

EKMatrix4d EKMatrix4d::Invert() const
{
    // Gauss-Jordan elimination with partial pivoting on [M | I].
    double a[4][8];
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            a[i][j] = m_m[i][j];
            a[i][j + 4] = i == j ? 1.0 : 0.0;
        }
    }
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        for (int row = col + 1; row < 4; ++row) {
            // Dividing by the largest entry of the column limits rounding errors, and it also
            // handles a zero on the diagonal when a lower row has a usable value.
            if (std::fabs(a[row][col]) > std::fabs(a[pivot][col])) {
                pivot = row;
            }
        }
        // The negated comparison also catches NaN. The limit is absolute and tiny, so a matrix of
        // very small but independent rows is still inverted.
        if (!(std::fabs(a[pivot][col]) > 1e-300)) {
            return ZERO;
        }
        if (pivot != col) {
            for (int j = 0; j < 8; ++j) {
                std::swap(a[pivot][j], a[col][j]);
            }
        }
        const double inv = 1.0 / a[col][col];
        for (int j = 0; j < 8; ++j) {
            a[col][j] *= inv;
        }
        for (int row = 0; row < 4; ++row) {
            if (row == col || a[row][col] == 0.0) {
                continue;
            }
            const double f = a[row][col];
            for (int j = 0; j < 8; ++j) {
                a[row][j] -= f * a[col][j];
            }
        }
    }
    EKMatrix4d r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            r.m_m[i][j] = a[i][j + 4];
        }
    }
    return r;
}

EKMatrix4d EKMatrix4d::Transpose() const
{
    EKMatrix4d r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            r.m_m[i][j] = m_m[j][i];
        }
    }
    return r;
}

EKMatrix3d EKMatrix4d::GetRotationMatrix() const
{
    return EKMatrix3d(m_m[0][0], m_m[0][1], m_m[0][2], m_m[1][0], m_m[1][1], m_m[1][2], m_m[2][0], m_m[2][1],
                      m_m[2][2]);
}

EKMatrix4d EKMatrix4d::Translation(double x, double y, double z)
{
    // The offset sits in row 3, where the implied fourth component 1 of a point picks it up: (1,
    // 2, 3) becomes (11, 2, 3) under Translation(10, 0, 0).
    return EKMatrix4d(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1);
}

EKMatrix4d EKMatrix4d::scale(double sx, double sy, double sz)
{
    return EKMatrix4d(sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, sz, 0, 0, 0, 0, 1);
}

EKMatrix4d EKMatrix4d::RotationXYZ(double a, double b, double c)
{
    const double ca = std::cos(a), sa = std::sin(a);
    const double cb = std::cos(b), sb = std::sin(b);
    const double cc = std::cos(c), sc = std::sin(c);
    const EKMatrix4d rx(1, 0, 0, 0, 0, ca, sa, 0, 0, -sa, ca, 0, 0, 0, 0, 1);
    const EKMatrix4d ry(cb, 0, -sb, 0, 0, 1, 0, 0, sb, 0, cb, 0, 0, 0, 0, 1);
    const EKMatrix4d rz(cc, sc, 0, 0, -sc, cc, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    // The order must stay as it is, since rotations do not commute. With a = 90° and the other
    // angles 0, the y axis (0, 1, 0) maps to row 1 of rx, (0, 0, 1).
    return rx * ry * rz;
}

EKMatrix4d EKMatrix4d::ComputeRotateMatrix(const EKVec3d& from, const EKVec3d& to)
{
    EKVec3d f = from;
    EKVec3d t = to;
    // Normalizes the copies in place and uses the returned length to detect a zero vector, which
    // has no direction.
    if (f.Normalize() == 0.0 || t.Normalize() == 0.0) {
        return IDENTITY;
    }
    const double c = f.DotProduct(t);
    // Close to opposite directions 1 + c approaches 0 and k below would grow without bound, while
    // the cross product no longer gives a usable axis.
    if (c <= -1.0 + 1e-12) {
        // Half turn about x made perpendicular to f (x itself for f = +z); y when f lies along x.
        EKVec3d u = EKVec3d::UNIT_X - f * f.x;
        // For f along x the subtraction leaves almost nothing, so normalizing it would only
        // magnify rounding noise.
        if (u.Normalize() < 1e-6) {
            u = EKVec3d::UNIT_Y - f * f.y;
            u.Normalize();
        }
        // Row form of 2·u·uᵀ − I (symmetric).
        return EKMatrix4d(2 * u.x * u.x - 1, 2 * u.x * u.y, 2 * u.x * u.z, 0, 2 * u.y * u.x, 2 * u.y * u.y - 1,
                          2 * u.y * u.z, 0, 2 * u.z * u.x, 2 * u.z * u.y, 2 * u.z * u.z - 1, 0, 0, 0, 0, 1);
    }
    // Column form R = I + [v]× + [v]×² / (1 + c) with v = f × t; the row form is its transpose.
    const EKVec3d v = f.CrossProduct(t);
    // From x to y, v = (0, 0, 1), c = 0 and k = 1; the first row becomes (0, 1, 0), so x lands on
    // y. Equal directions give v = 0 and thus the identity.
    const double k = 1.0 / (1.0 + c);
    const double r00 = 1 - k * (v.y * v.y + v.z * v.z);
    const double r11 = 1 - k * (v.x * v.x + v.z * v.z);
    const double r22 = 1 - k * (v.x * v.x + v.y * v.y);
    const double r01 = -v.z + k * v.x * v.y;
    const double r10 = v.z + k * v.x * v.y;
    const double r02 = v.y + k * v.x * v.z;
    const double r20 = -v.y + k * v.x * v.z;
    const double r12 = -v.x + k * v.y * v.z;
    const double r21 = v.x + k * v.y * v.z;
    return EKMatrix4d(r00, r10, r20, 0, r01, r11, r21, 0, r02, r12, r22, 0, 0, 0, 0, 1);
}

} // namespace EKC
