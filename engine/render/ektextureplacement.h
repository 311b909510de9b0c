// EKTexturePlacement: texture coordinates of a face or a wall as a texture parameter places them.
#pragma once

#include <array>
#include <vector>

#include "ekpoint.h"
#include "ekvec.h"

namespace EKC {

class EKTextureParam;
class EKTriangleMesh;

// Keeps, per point of a mesh, where it lies across the surface (a fraction of its extent and
// metres from its start, in u and v); the coordinates follow from the parameter: size type 0
// repeats the picture that many times across, type 1 every that many metres, then the rotation
// (degrees) and the start shift.
class EKTexturePlacement
{
public:
    void Clear();
    // A face of longitude/latitude points: u east over the extent, v north.
    void AddFace(const std::vector<EKPoint3d>& geo);
    // A wall between two strips of world points (bottom first, as the walls were appended): u
    // along the strip's length, v from the first strip to the second.
    void AddWall(const std::vector<EKVec3d>& bottom, const std::vector<EKVec3d>& top);
    bool IsEmpty() const { return m_base.empty(); }

    // Gives the mesh its coordinates when the parameter's placement differs from the last one
    // given (the mesh must have been Set with the points added here, in order).
    void Apply(EKTriangleMesh& mesh, const EKTextureParam& param);

private:
    // Per point: fraction u, fraction v, metres u, metres v.
    std::vector<double> m_base;
    std::array<float, 7> m_key{};
    bool m_bApplied = false;
};

} // namespace EKC
