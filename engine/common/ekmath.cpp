/*
 * Provides stateless geometry helpers: conversion between degrees on a sphere and Cartesian
 * points, view matrices and pixel sizes, powers of two, ray hits, and triangle lists, strips and
 * fans. The mesh functions for 16-bit and 32-bit indices share templates built in layers:
 * ComputeTraingleNum gives the triangle count, TriangleIndices maps a triangle to its vertices,
 * and TriangleCorners and SmoothNormals add range checks and read the positions. Matrices act on
 * row vectors.
 */
#include "ekmath.h"

#include <algorithm>
#include <cmath>

namespace EKC {

namespace {

constexpr double kDegToRad = 3.14159265358979323846 / 180.0;

} // namespace

EKVec3d EKMath::SphericalToCartesianD(double longitude, double latitude, double radius)
{
    const double lon = longitude * kDegToRad;
    const double lat = latitude * kDegToRad;
    const double c = std::cos(lat);
    // Latitude 90 is +y, longitude 0 on the equator is +z and longitude 90 is +x: (90, 0, 1) gives
    // x = 1 · cos 0 · sin 90 = 1.
    return EKVec3d(radius * c * std::sin(lon), radius * std::sin(lat), radius * c * std::cos(lon));
}

EKVec3d EKMath::CartesianToSphericalD(const EKVec3d& point)
{
    const double r = point.Length();
    if (r == 0.0) {
        return EKVec3d::ZERO;
    }
    const double lon = std::atan2(point.x, point.z);
    // Rounding can push the ratio just past 1, where asin would give NaN.
    const double lat = std::asin(std::clamp(point.y / r, -1.0, 1.0));
    return EKVec3d(lon / kDegToRad, lat / kDegToRad, r);
}

double EKMath::SphereDistance(double lon1, double lat1, double lon2, double lat2, double radius)
{
    const double p1 = lat1 * kDegToRad;
    const double p2 = lat2 * kDegToRad;
    const double sp = std::sin((p2 - p1) * 0.5);
    const double sl = std::sin((lon2 - lon1) * kDegToRad * 0.5);
    // The haversine formula. From (0, 0) to (90, 0) h is 0.5, so the result is 2 · radius · π/4, a
    // quarter circle. Longitudes 179 and -179 need no wrapping, since the squared sine gives the
    // short way round.
    const double h = sp * sp + std::cos(p1) * std::cos(p2) * sl * sl;
    return 2.0 * radius * std::asin(std::min(1.0, std::sqrt(h)));
}

EKMatrix4d EKMath::MakeViewMatrix(const EKVec3d& position, const EKQua4d& orientation)
{
    // The inverse of "rotate by orientation, then move to position": the transposed rotation
    // after a move by −position.
    const EKMatrix3d rt = orientation.ToRotationMatrix().Transpose();
    EKMatrix4d view(rt);
    // p · view must equal (p − position) · rt, so the move is rotated too and goes in the last
    // row.
    const EKVec3d t = (-position).MultiplyMatrix(rt);
    view[3][0] = t.x;
    view[3][1] = t.y;
    view[3][2] = t.z;
    return view;
}

EKVec4d EKMath::ComputePixelSizeVector(const EKVec4d& viewport, const EKMatrix4d& projection,
                                       const EKMatrix4d& view)
{
    // A world length s at clip depth w spans s·P00·width / (2w) pixels horizontally (P11 and
    // height vertically); w = [p 1] · (column 3 of view × projection).
    const EKMatrix4d vp = view * projection;
    const double spread = std::fabs(projection[0][0]) * viewport.z + std::fabs(projection[1][1]) * viewport.w;
    if (spread == 0.0) {
        return EKVec4d();
    }
    // The mean of both scales is spread / (4w) pixels per unit, so the result dotted with [p 1] is
    // the world length of one pixel at p. With P00 = 1, P11 = 2 and a 2000 × 1000 viewport, spread
    // is 4000 and k is 0.001; at w = 500 a pixel covers 0.5 units.
    const double k = 4.0 / spread;
    return EKVec4d(vp[0][3] * k, vp[1][3] * k, vp[2][3] * k, vp[3][3] * k);
}

bool EKMath::IsRealNaN(double value)
{
    return std::isnan(value);
}

double EKMath::Degree2Radian(double degree)
{
    return degree * kDegToRad;
}

bool EKMath::IsPowerOfTwo(uint32_t n)
{
    // n & (n - 1) clears the lowest set bit: 8 leaves 0, 12 leaves 8.
    return n != 0 && (n & (n - 1)) == 0;
}

uint32_t EKMath::NextPowerOfTwo(uint32_t n)
{
    if (n <= 1) {
        return 1;
    }
    uint32_t p = 1;
    // 5 gives 8 and 8 stays 8. The second test stops at the highest bit, because another shift
    // would give 0 and the loop would never end; larger n get 0x80000000.
    while (p < n && p < 0x80000000u) {
        p <<= 1;
    }
    return p;
}

uint32_t EKMath::ComputeTraingleNum(uint32_t vertexNum, uint32_t indexNum, bool indexed, int primitiveType)
{
    const uint32_t n = indexed ? indexNum : vertexNum;
    switch (primitiveType) {
    case 4:
        return n / 3;
    case 5:
    case 6:
        // Each vertex after the second adds a triangle: 7 vertices make 5, against 2 for type 4.
        // The test keeps n - 2 from wrapping below zero.
        return n >= 3 ? n - 2 : 0;
    default:
        return 0;
    }
}

namespace {

// k is not checked here: with indices it must be below ComputeTraingleNum, or the reads run past
// the array. The outputs are set only when true is returned.
template <typename Index>
bool TriangleIndices(uint32_t k, uint32_t& i0, uint32_t& i1, uint32_t& i2, const Index* indices, bool indexed,
                     int primitiveType)
{
    uint32_t p0, p1, p2;
    switch (primitiveType) {
    case 4:
        p0 = 3 * k;
        p1 = 3 * k + 1;
        p2 = 3 * k + 2;
        break;
    // Triangle 0 is 0, 1, 2 and triangle 1 is 2, 1, 3.
    case 5:
        // Odd strip triangles swap their first two corners to keep the winding.
        p0 = (k & 1) ? k + 1 : k;
        p1 = (k & 1) ? k : k + 1;
        p2 = k + 2;
        break;
    // Vertex 0 is shared throughout: triangle 2 is 0, 3, 4.
    case 6:
        p0 = 0;
        p1 = k + 1;
        p2 = k + 2;
        break;
    default:
        return false;
    }
    if (!indexed) {
        i0 = p0;
        i1 = p1;
        i2 = p2;
        return true;
    }
    if (indices == nullptr) {
        return false;
    }
    i0 = indices[p0];
    i1 = indices[p1];
    i2 = indices[p2];
    return true;
}

// Vertex i of a list of three floats per vertex.
EKVec3d VertexAt(const float* vertices, uint32_t i)
{
    const float* v = vertices + 3 * size_t(i);
    return EKVec3d(v[0], v[1], v[2]);
}

template <typename Index>
bool TriangleCorners(uint32_t k, EKVec3d& a, EKVec3d& b, EKVec3d& c, const float* vertices, const Index* indices,
                     uint32_t vertexNum, uint32_t indexNum, bool indexed, int primitiveType)
{
    if (vertices == nullptr || k >= EKMath::ComputeTraingleNum(vertexNum, indexNum, indexed, primitiveType)) {
        return false;
    }
    uint32_t i0, i1, i2;
    if (!TriangleIndices(k, i0, i1, i2, indices, indexed, primitiveType) || i0 >= vertexNum || i1 >= vertexNum ||
        i2 >= vertexNum) {
        return false;
    }
    a = VertexAt(vertices, i0);
    b = VertexAt(vertices, i1);
    c = VertexAt(vertices, i2);
    return true;
}

template <typename Index>
float* SmoothNormals(const float* vertices, const Index* indices, uint32_t vertexNum, uint32_t indexNum, bool indexed,
                     int primitiveType)
{
    // With the type limited to 4..6 and indices present, TriangleIndices cannot fail, so the loop
    // does not test its result.
    if (vertices == nullptr || vertexNum == 0 || primitiveType < 4 || primitiveType > 6 ||
        (indexed && indices == nullptr)) {
        return nullptr;
    }
    std::vector<EKVec3d> sums(vertexNum);
    const uint32_t count = EKMath::ComputeTraingleNum(vertexNum, indexNum, indexed, primitiveType);
    for (uint32_t k = 0; k < count; ++k) {
        uint32_t i0, i1, i2;
        TriangleIndices(k, i0, i1, i2, indices, indexed, primitiveType);
        if (i0 >= vertexNum || i1 >= vertexNum || i2 >= vertexNum) {
            continue;
        }
        const EKVec3d a = VertexAt(vertices, i0);
        // Unnormalised: larger triangles weigh more.
        const EKVec3d n = (VertexAt(vertices, i1) - a).CrossProduct(VertexAt(vertices, i2) - a);
        // Vertices shared through indices collect the sum of their triangles; type 4 without
        // indices shares none, so each triangle keeps its own face normal.
        sums[i0] += n;
        sums[i1] += n;
        sums[i2] += n;
    }
    // The caller owns the array and frees it with delete[].
    float* normals = new float[3 * size_t(vertexNum)];
    for (uint32_t i = 0; i < vertexNum; ++i) {
        sums[i].Normalize();
        normals[3 * size_t(i)] = float(sums[i].x);
        normals[3 * size_t(i) + 1] = float(sums[i].y);
        normals[3 * size_t(i) + 2] = float(sums[i].z);
    }
    return normals;
}

} // namespace

bool EKMath::GetTraingleVerticeIndex(uint32_t k, uint32_t& i0, uint32_t& i1, uint32_t& i2, const uint16_t* indices,
                                     bool indexed, int primitiveType)
{
    return TriangleIndices(k, i0, i1, i2, indices, indexed, primitiveType);
}

bool EKMath::GetTraingleVerticeIndex(uint32_t k, uint32_t& i0, uint32_t& i1, uint32_t& i2, const uint32_t* indices,
                                     bool indexed, int primitiveType)
{
    return TriangleIndices(k, i0, i1, i2, indices, indexed, primitiveType);
}

bool EKMath::GetTraingleVertice(uint32_t k, EKVec3d& a, EKVec3d& b, EKVec3d& c, const float* vertices,
                                const uint16_t* indices, uint32_t vertexNum, uint32_t indexNum, bool indexed,
                                int primitiveType)
{
    return TriangleCorners(k, a, b, c, vertices, indices, vertexNum, indexNum, indexed, primitiveType);
}

bool EKMath::GetTraingleVertice(uint32_t k, EKVec3d& a, EKVec3d& b, EKVec3d& c, const float* vertices,
                                const uint32_t* indices, uint32_t vertexNum, uint32_t indexNum, bool indexed,
                                int primitiveType)
{
    return TriangleCorners(k, a, b, c, vertices, indices, vertexNum, indexNum, indexed, primitiveType);
}

double EKMath::ComputeTriangleArea(const EKVec3d& a, const EKVec3d& b, const EKVec3d& c)
{
    return 0.5 * (b - a).CrossProduct(c - a).Length();
}

bool EKMath::IsTriIntersetWithRayOneFace(const EKVec3d& origin, const EKVec3d& direction, const EKVec3d& a,
                                         const EKVec3d& b, const EKVec3d& c, EKVec3d& hit)
{
    // Möller-Trumbore; det > 0 exactly when the ray meets the counter-clockwise side.
    const EKVec3d e1 = b - a;
    const EKVec3d e2 = c - a;
    const EKVec3d p = direction.CrossProduct(e2);
    const double det = e1.DotProduct(p);
    // Written this way round so that a NaN determinant is rejected too.
    if (!(det > 0.0)) {
        return false;
    }
    const EKVec3d s = origin - a;
    const double u = s.DotProduct(p);
    // u and v are still multiplied by det, so they are compared with det instead of 1. For corners
    // (0,0,0), (1,0,0), (0,1,0) and a ray from (0.25, 0.25, 1) along (0, 0, -1), det is 1, u and v
    // are 0.25, t is 1 and hit is (0.25, 0.25, 0).
    if (u < 0.0 || u > det) {
        return false;
    }
    const EKVec3d q = s.CrossProduct(e1);
    const double v = direction.DotProduct(q);
    if (v < 0.0 || u + v > det) {
        return false;
    }
    const double t = e2.DotProduct(q) / det;
    // t counts lengths of direction, which need not be normalised; a negative value lies behind
    // the origin.
    if (t < 0.0) {
        return false;
    }
    hit = origin + direction * t;
    return true;
}

float* EKMath::ComputerSmoothNormals(const float* vertices, const uint16_t* indices, uint32_t vertexNum,
                                     uint32_t indexNum, bool indexed, int primitiveType)
{
    return SmoothNormals(vertices, indices, vertexNum, indexNum, indexed, primitiveType);
}

float* EKMath::ComputerSmoothNormals(const float* vertices, const uint32_t* indices, uint32_t vertexNum,
                                     uint32_t indexNum, bool indexed, int primitiveType)
{
    return SmoothNormals(vertices, indices, vertexNum, indexNum, indexed, primitiveType);
}

// Only widens the box, so the caller must seed both corners, for example with the first point.
void EKMath::UpdateMaxMin(EKVec3d& vMax, EKVec3d& vMin, const EKVec3d& point)
{
    vMax.x = std::max(vMax.x, point.x);
    vMax.y = std::max(vMax.y, point.y);
    vMax.z = std::max(vMax.z, point.z);
    vMin.x = std::min(vMin.x, point.x);
    vMin.y = std::min(vMin.y, point.y);
    vMin.z = std::min(vMin.z, point.z);
}

EKGeoBBox EKMath::ComputeGeoBBox(const EKPoint3d* points, int count)
{
    EKGeoBBox box;
    // Null points, like a count of 0 or less, give the box as constructed.
    if (points == nullptr) {
        return box;
    }
    for (int i = 0; i < count; ++i) {
        box.Merge(points[i]);
    }
    return box;
}

} // namespace EKC
