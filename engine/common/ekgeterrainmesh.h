// EKGeTerrainMesh: one triangle mesh of a quadtree terrain packet and its height grid.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ekterraindata.h"

namespace EKC {

// A mesh over one quadtree tile: vertices on a 0…128 lattice (x east, y north) with heights in
// metres, triangles as three vertex indices each. The 129 × 129 height grid (row 0 at the
// south, format 4) is built on first request and kept with the mesh.
class EKGeTerrainMesh
{
public:
    struct Vertex
    {
        uint8_t y = 0;
        uint8_t x = 0;
        float z = 0.0f; // metres
    };

    static constexpr int GRID_SIZE = 129;

    EKGeTerrainMesh() = default;
    EKGeTerrainMesh(const EKGeTerrainMesh&) = delete;
    EKGeTerrainMesh& operator=(const EKGeTerrainMesh&) = delete;

    std::vector<Vertex>& Vertices() { return m_vertices; }
    const std::vector<Vertex>& Vertices() const { return m_vertices; }
    std::vector<uint16_t>& Indices() { return m_indices; }
    const std::vector<uint16_t>& Indices() const { return m_indices; }
    int GetVertexCount() const { return (int)m_vertices.size(); }
    int GetIndexCount() const { return (int)m_indices.size(); }

    int GetMeshLevel() const { return m_nMeshLevel; }
    void SetMeshLevel(int level) { m_nMeshLevel = level; }
    int GetTileRow() const { return m_nTileRow; }
    int GetTileCol() const { return m_nTileCol; }
    void SetTile(int row, int col)
    {
        m_nTileRow = row;
        m_nTileCol = col;
    }

    // The grid built so far, owned by the mesh; null until BuildHeightGrid.
    EKTerrainData* GetHeightGrid() const { return m_pHeightGrid.get(); }
    // Rasterises the triangles into the grid: the last triangle holding a lattice point gives
    // its height, uncovered points stay 0. Triangles naming a vertex beyond the list are skipped.
    void BuildHeightGrid();
    // Height h at lattice point (x, y) on the plane of triangle Q1 Q2 Q3; false when the point
    // lies outside the triangle (its edges count as inside).
    static bool InterpolateHeight(int x, int y, const Vertex& q1, const Vertex& q2, const Vertex& q3, float& h);

private:
    std::unique_ptr<EKTerrainData> m_pHeightGrid;
    std::vector<uint16_t> m_indices;
    std::vector<Vertex> m_vertices;
    int m_nMeshLevel = 0;
    int m_nTileRow = 0;
    int m_nTileCol = 0;
};

} // namespace EKC
