// EKModelDrawable: the drawn form of a model's meshes.
#pragma once

#include <memory>
#include <vector>

#include "ekfeaturedrawable.h"
#include "ekmatrix4d.h"

namespace EKC {

class EKMaterial;
class EKRenderElement;
class EKSimpleMesh;

// Each mesh becomes a render element with its material and texture (texture manager keyed by
// the absolute path). Vertices are placed local × mesh matrix × scale × rotations about x, y, z
// (degrees; x east, y north, z up), shifted so the bottom centre, centre or top centre (align
// 0/1/2) lies at the position, then turned into the globe's axes there; the position itself is
// the origin. An EKEntityStyle3D overrides colour, polygon mode, faces, lighting and texturing.
// An instance model draws every mesh once per placement (placement × the model's own), from
// one vertex buffer per mesh. A model that only names a file draws nothing.
class EKModelDrawable : public EKFeatureDrawable
{
public:
    EKModelDrawable();
    ~EKModelDrawable() override;

    void Build(const EKGeometry& geometry, const EKDrawContext& context) override;
    void Draw(const EKDrawContext& context, const EKGeometry& geometry, float opacity, bool highlight) override;
    PickKind GetPickKind() const override { return PICK_MODEL; }
    // The bounding sphere first, then the triangles.
    bool PickRay(const EKVec3d& origin, const EKVec3d& direction, double& t) const override;

private:
    struct Part;
    // The element once, or once per instance.
    void RenderCopies(const EKDrawContext& context, EKRenderElement& element) const;

    std::vector<std::unique_ptr<Part>> m_parts;
    // World corners and triangles of every mesh, for picking.
    std::vector<EKVec3d> m_world;
    std::vector<uint32_t> m_triangles;
    // Per instance: mesh coordinates to coordinates relative to the origin (empty: not instanced).
    std::vector<EKMatrix4d> m_instances;
    EKVec3d m_vOrigin;
    double m_dRadius = 0.0;
    EKVec3d m_vCentre;
};

} // namespace EKC
