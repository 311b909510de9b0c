// EKTriangleMesh: world triangles drawn in one colour relative to an origin, and picked by rays.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ekcolor3.h"
#include "ekvec.h"

namespace EKC {

class EKDrawContext;
class EKRenderElement;
class EKTexture;

// Polygon faces, extrusion walls and water surfaces: the world points and triangles are kept for
// picking, the element holds float vertices relative to the first point.
class EKTriangleMesh
{
public:
    EKTriangleMesh();
    ~EKTriangleMesh();
    EKTriangleMesh(const EKTriangleMesh&) = delete;
    EKTriangleMesh& operator=(const EKTriangleMesh&) = delete;

    // Three indices into world per triangle; empty input clears.
    void Set(std::vector<EKVec3d> world, std::vector<uint32_t> triangles);
    void Clear();
    bool IsEmpty() const { return m_triangles.empty(); }
    const std::vector<uint32_t>& GetTriangles() const { return m_triangles; }
    // Moves world point i (ignored when there is none), keeping the triangles.
    void MoveVertex(size_t i, const EKVec3d& world);

    // Two texture coordinates per world point, after Set (other sizes are ignored); replaces
    // earlier ones.
    void SetTexCoords(const std::vector<float>& coords);
    // Blended when colour alpha × opacity is below 1; both faces are drawn. A texture (when the
    // mesh has coordinates) is modulated by the colour.
    void Draw(const EKDrawContext& context, const EKColor3& colour, float opacity, EKTexture* texture = nullptr);
    // Distance along a unit ray to the nearest triangle.
    bool PickRay(const EKVec3d& origin, const EKVec3d& direction, double& t) const;

private:
    void MakeElement();

    EKVec3d m_vOrigin;
    std::vector<EKVec3d> m_world;
    std::vector<uint32_t> m_triangles;
    std::unique_ptr<EKRenderElement> m_pElement;
    bool m_bTexCoords = false;
    EKTexture* m_pTexture = nullptr;
};

} // namespace EKC
