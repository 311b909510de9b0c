/*
 * Turns surface points into texture coordinates in two stages. AddFace() and AddWall() append four
 * numbers per point that do not depend on the parameter; Apply() then scales, rotates and shifts
 * them into two floats per point.
 */
#include "ektextureplacement.h"

#include <algorithm>
#include <cmath>

#include "ekspherecamera.h"
#include "ektextureparam.h"
#include "ektrianglemesh.h"

namespace EKC {

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;

} // namespace

void EKTexturePlacement::Clear()
{
    m_base.clear();
    m_bApplied = false;
}

void EKTexturePlacement::AddFace(const std::vector<EKPoint3d>& geo)
{
    if (geo.empty())
        return;
    double west = geo[0].x, east = west, south = geo[0].y, north = south;
    for (const EKPoint3d& p : geo) {
        west = std::min(west, p.x);
        east = std::max(east, p.x);
        south = std::min(south, p.y);
        north = std::max(north, p.y);
    }
    // The floor avoids dividing by zero when all points share a longitude or latitude; their
    // fractions are then 0.
    const double width = std::max(east - west, 1e-12), height = std::max(north - south, 1e-12);
    const double metresPerDegree = EKSphereCamera::EARTH_RADIUS * kDeg;
    // One cosine, taken at the middle latitude, serves the whole face: at 60 degrees it is 0.5, so
    // a degree east counts half the metres of a degree north.
    const double squeeze = std::cos((south + north) * 0.5 * kDeg);
    for (const EKPoint3d& p : geo)
        m_base.insert(m_base.end(), {(p.x - west) / width, (p.y - south) / height,
                                     (p.x - west) * metresPerDegree * squeeze, (p.y - south) * metresPerDegree});
    m_bApplied = false;
}

void EKTexturePlacement::AddWall(const std::vector<EKVec3d>& bottom, const std::vector<EKVec3d>& top)
{
    const size_t n = std::min(bottom.size(), top.size());
    if (n < 2)
        return;
    // Running length of the bottom strip: segments of 3 and 4 give 0, 3, 7. The top point reuses
    // its bottom point's value.
    std::vector<double> along(n, 0.0);
    for (size_t i = 1; i < n; ++i)
        along[i] = along[i - 1] + (bottom[i] - bottom[i - 1]).Length();
    const double length = std::max(along.back(), 1e-12);
    for (size_t i = 0; i < n; ++i) {
        const double height = (top[i] - bottom[i]).Length();
        m_base.insert(m_base.end(), {along[i] / length, 0.0, along[i], 0.0});
        m_base.insert(m_base.end(), {along[i] / length, 1.0, along[i], height});
    }
    m_bApplied = false;
}

void EKTexturePlacement::Apply(EKTriangleMesh& mesh, const EKTextureParam& param)
{
    // The key covers the parameter only. A mesh that was Set again gets coordinates only after
    // Clear() or another add resets m_bApplied.
    const std::array<float, 7> key = {(float)param.GetUSizeType(), (float)param.GetVSizeType(), param.GetUSize(),
                                      param.GetVSize(), param.GetStartU(), param.GetStartV(), param.GetRotation()};
    if (m_bApplied && key == m_key)
        return;
    m_key = key;
    m_bApplied = true;
    // At the far edge of a 10 metre surface, size 2 gives 2 repeats by fraction, or 10 / 2 = 5 by
    // metres.
    const auto scale = [](int type, float size, double fraction, double metres) {
        if (type == EKTextureParam::SIZE_METRES_PER_REPEAT)
            return size > 0.0f ? metres / size : 0.0;
        return fraction * size;
    };
    const double c = std::cos(param.GetRotation() * kDeg), s = std::sin(param.GetRotation() * kDeg);
    std::vector<float> coords;
    coords.reserve(m_base.size() / 2);
    for (size_t i = 0; i + 3 < m_base.size(); i += 4) {
        const double u = scale(param.GetUSizeType(), param.GetUSize(), m_base[i], m_base[i + 2]);
        const double v = scale(param.GetVSizeType(), param.GetVSize(), m_base[i + 1], m_base[i + 3]);
        // The shift is added after the rotation, so the start values are not turned with the
        // picture.
        coords.push_back(float(u * c - v * s + param.GetStartU()));
        coords.push_back(float(u * s + v * c + param.GetStartV()));
    }
    mesh.SetTexCoords(coords);
}

} // namespace EKC
