// EKMatrix3d and EKMatrix4d: rotation and transform matrices of the row-vector convention.
#pragma once

#include "ekvec.h"

namespace EKC {

// A 3 × 3 rotation or linear map; a direction v maps to v × M.
class EKMatrix3d
{
public:
    static const EKMatrix3d IDENTITY;

    constexpr EKMatrix3d() : m_m{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}} {}
    constexpr EKMatrix3d(double m00, double m01, double m02, double m10, double m11, double m12, double m20,
                         double m21, double m22)
        : m_m{{m00, m01, m02}, {m10, m11, m12}, {m20, m21, m22}}
    {
    }

    // Row i.
    double* operator[](int i) { return m_m[i]; }
    const double* operator[](int i) const { return m_m[i]; }

    EKMatrix3d operator*(const EKMatrix3d& o) const;
    bool operator==(const EKMatrix3d& o) const;
    bool operator!=(const EKMatrix3d& o) const { return !(*this == o); }
    EKMatrix3d Transpose() const;

    // The rotation of EKMatrix4d::RotationXYZ(ax, ay, az): about x, then y, then z (radians).
    void FromEulerAnglesXYZ(double ax, double ay, double az);

private:
    double m_m[3][3];
};

// A 4 × 4 transform of row vectors: point' = point × M, so A × B applies A first; the
// translation sits in row 3 and world × view × projection maps a world point to clip space.
class EKMatrix4d
{
public:
    static const EKMatrix4d IDENTITY;
    static const EKMatrix4d ZERO;

    // The identity.
    constexpr EKMatrix4d() : m_m{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}} {}
    // Row by row.
    constexpr EKMatrix4d(double m00, double m01, double m02, double m03, double m10, double m11, double m12,
                         double m13, double m20, double m21, double m22, double m23, double m30, double m31,
                         double m32, double m33)
        : m_m{{m00, m01, m02, m03}, {m10, m11, m12, m13}, {m20, m21, m22, m23}, {m30, m31, m32, m33}}
    {
    }
    // The rotation in the upper left, no translation.
    explicit EKMatrix4d(const EKMatrix3d& r);

    // Row i.
    double* operator[](int i) { return m_m[i]; }
    const double* operator[](int i) const { return m_m[i]; }

    EKMatrix4d operator*(const EKMatrix4d& o) const;
    bool operator==(const EKMatrix4d& o) const;
    bool operator!=(const EKMatrix4d& o) const { return !(*this == o); }

    // The inverse; ZERO when the matrix is singular.
    EKMatrix4d Invert() const;
    EKMatrix4d Transpose() const;
    bool isIdentity() const { return *this == IDENTITY; }
    // The upper-left 3 × 3 part.
    EKMatrix3d GetRotationMatrix() const;
    EKVec3d GetTranslation() const { return EKVec3d(m_m[3][0], m_m[3][1], m_m[3][2]); }

    static EKMatrix4d Translation(double x, double y, double z);
    static EKMatrix4d Translation(const EKVec3d& v) { return Translation(v.x, v.y, v.z); }
    static EKMatrix4d scale(double sx, double sy, double sz);
    // Rx(a) × Ry(b) × Rz(c) (radians): a row vector turns about x first, then y, then z. With
    // Rx(a) = [[1,0,0],[0,cos a,sin a],[0,−sin a,cos a]], Ry(b) = [[cos b,0,−sin b],[0,1,0],
    // [sin b,0,cos b]], Rz(c) = [[cos c,sin c,0],[−sin c,cos c,0],[0,0,1]]. On the globe,
    // local (east, north, up) × RotationXYZ(−lat, lon, 0) gives the world directions at (lon, lat).
    static EKMatrix4d RotationXYZ(double a, double b, double c);
    // The shortest-arc rotation carrying the direction of from onto that of to (from × M is
    // along to). Opposite directions: a half turn about x, or about y when from lies along x.
    // A zero vector gives the identity.
    static EKMatrix4d ComputeRotateMatrix(const EKVec3d& from, const EKVec3d& to);

private:
    double m_m[4][4];
};

inline EKVec3d EKVec3d::MultiplyMatrix(const EKMatrix4d& m) const
{
    const EKVec3d r(x * m[0][0] + y * m[1][0] + z * m[2][0] + m[3][0],
                    x * m[0][1] + y * m[1][1] + z * m[2][1] + m[3][1],
                    x * m[0][2] + y * m[1][2] + z * m[2][2] + m[3][2]);
    const double w = x * m[0][3] + y * m[1][3] + z * m[2][3] + m[3][3];
    if (w == 1.0 || w == 0.0) {
        return r;
    }
    return r / w;
}

inline EKVec3d EKVec3d::MultiplyMatrix(const EKMatrix3d& m) const
{
    return EKVec3d(x * m[0][0] + y * m[1][0] + z * m[2][0], x * m[0][1] + y * m[1][1] + z * m[2][1],
                   x * m[0][2] + y * m[1][2] + z * m[2][2]);
}

} // namespace EKC
