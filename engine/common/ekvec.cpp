/*
 * Defines the shared constant vectors and maps points between world and window coordinates.
 * Project and UnProject form the same world × view × projection product; one applies it and the
 * other its inverse, both through Transform and a division by w. They share one convention, −1 to
 * 1 on each axis before the viewport is applied, so a change to one must be mirrored in the other.
 */
#include "ekvec.h"

#include <cmath>

namespace EKC {

// Constexpr constructors with constant arguments set these before any dynamic initialisation, so
// other static objects can use them.
const EKVec3d EKVec3d::ZERO(0, 0, 0);
const EKVec3d EKVec3d::UNIT_X(1, 0, 0);
const EKVec3d EKVec3d::UNIT_Y(0, 1, 0);
const EKVec3d EKVec3d::UNIT_Z(0, 0, 1);
const EKVec3d EKVec3d::NEGATIVE_UNIT_Z(0, 0, -1);
const EKVec3d EKVec3d::UNIT_SCALE(1, 1, 1);

namespace {

// [v 1] × m as a homogeneous row.
EKVec4d Transform(const EKVec4d& v, const EKMatrix4d& m)
{
    EKVec4d r;
    for (int j = 0; j < 4; ++j) {
        r[j] = v.x * m[0][j] + v.y * m[1][j] + v.z * m[2][j] + v.w * m[3][j];
    }
    return r;
}

} // namespace

EKVec3d EKVec3d::Project(const EKVec4d& viewport, const EKMatrix4d& projection, const EKMatrix4d& view,
                         const EKMatrix4d& world, unsigned char fromTop) const
{
    const EKVec4d clip = Transform(EKVec4d(x, y, z, 1.0), world * view * projection);
    if (clip.w == 0.0) {
        return ZERO;
    }
    const double nx = clip.x / clip.w;
    const double ny = clip.y / clip.w;
    const double nz = clip.z / clip.w;
    // With x 0 and width 800, nx = 0 lands at 400.
    const double wx = viewport.x + (nx + 1.0) * 0.5 * viewport.z;
    double wy = viewport.y + (ny + 1.0) * 0.5 * viewport.w;
    if (fromTop) {
        wy = viewport.y + viewport.w - wy;
    }
    return EKVec3d(wx, wy, (nz + 1.0) * 0.5);
}

EKVec3d EKVec3d::UnProject(const EKVec4d& viewport, const EKMatrix4d& projection, const EKMatrix4d& view,
                           const EKMatrix4d& world, unsigned char fromTop) const
{
    if (viewport.z == 0.0 || viewport.w == 0.0) {
        return ZERO;
    }
    const EKMatrix4d inverse = (world * view * projection).Invert();
    // A zero matrix from Invert is taken to mean that no inverse exists.
    if (inverse == EKMatrix4d::ZERO) {
        return ZERO;
    }
    // The same flip as in Project undoes itself: with y 0 and height 600, 100 becomes 500 and 500
    // becomes 100.
    const double wy = fromTop ? viewport.y + viewport.w - y : y;
    const EKVec4d ndc((x - viewport.x) / viewport.z * 2.0 - 1.0, (wy - viewport.y) / viewport.w * 2.0 - 1.0,
                      z * 2.0 - 1.0, 1.0);
    const EKVec4d p = Transform(ndc, inverse);
    if (p.w == 0.0) {
        return ZERO;
    }
    return EKVec3d(p.x / p.w, p.y / p.w, p.z / p.w);
}

} // namespace EKC
