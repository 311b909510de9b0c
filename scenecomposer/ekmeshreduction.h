// The steps of EKSimplygon's reduction path, exported for its tests and benchmark only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ekarray.h"

namespace EKC {

class EKSPNode;
class EKSPNodeMat;

// Every mesh of the inputs as one indexed triangle list: positions (3 floats a vertex), the UV
// of layer 0 (2 floats a vertex, 0 where a mesh has none) and each vertex's material (base +
// the mesh's index into its input node's materials, −1 for none). materials lists the input
// nodes' materials in the order the bases count them.
struct EKJoinedMesh
{
    std::vector<float> positions;
    std::vector<float> uvs;
    std::vector<int> materials;
    std::vector<uint32_t> indices;
    std::vector<const EKSPNodeMat*> materialTable;

    uint32_t VertexCount() const { return uint32_t(positions.size() / 3); }
};

// One 3-channel 8-bit image, rows bottom first, pixel bytes B, G, R.
struct EKBakedAtlas
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

// Joins the meshes with at least one vertex; triangles whose indices leave their mesh are
// dropped. The inputs are not changed.
void JoinMeshes(const EKArray<EKSPNode*>& inputs, EKJoinedMesh& joined);
// Simplifies to 3 × floor(triangles × ratio) indices (sloppy when the careful pass stays more
// than 10 % above), then drops unused vertices, keeping positions, UVs and materials together.
void SimplifyJoined(EKJoinedMesh& joined, float ratio);
// Bakes the diffuse colour of every material into a width × height atlas (each at least 32)
// and replaces the UVs by atlas coordinates. False when the rectangles cannot be placed.
bool BakeAtlas(EKJoinedMesh& joined, int width, int height, EKBakedAtlas& atlas);
// The reduced geometry as a node of one triangle mesh with the given material. cornerUVs, when
// given, holds 2 floats for every index: vertices are split where one position takes several
// UVs, and the indices are 32-bit. Without them the positions and indices are copied, 16-bit
// up to 65,535 vertices. No normals; range mode 1. Null without vertices or triangles.
std::unique_ptr<EKSPNode> ReducedGeometryToNode(const std::vector<float>& positions,
                                                const std::vector<uint32_t>& indices,
                                                const std::vector<float>* cornerUVs, int materialIndex);

} // namespace EKC
