// EKGeTerrainTileBag: the meshes of one quadtree terrain packet.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "ekgeterrainmesh.h"

namespace EKC {

// The parsed packet of bag (level, row, column): up to 64 meshes in packet order, owned by the
// bag. Packet: records of little-endian fields, each [i32 size − 4][32 bytes][i32 vertex count P]
// [i32 face count F][i32 mesh level] then P × (u8 x, u8 y, f32 z in Earth radii) and 3·F u16
// vertex indices, 48 + 6·P + 6·F bytes in all.
class EKGeTerrainTileBag
{
public:
    static constexpr int MAX_MESHES = 64;
    static constexpr int RECORD_HEADER_SIZE = 48;

    EKGeTerrainTileBag(int bagLevel = 0, int bagRow = 0, int bagCol = 0);
    EKGeTerrainTileBag(const EKGeTerrainTileBag&) = delete;
    EKGeTerrainTileBag& operator=(const EKGeTerrainTileBag&) = delete;
    ~EKGeTerrainTileBag();

    int GetBagLevel() const { return m_nBagLevel; }
    int GetBagRow() const { return m_nBagRow; }
    int GetBagCol() const { return m_nBagCol; }
    int GetMeshCount() const { return m_nMeshCount; }
    EKGeTerrainMesh* GetMesh(int index) const;

    // Appends the packet's meshes; false for a packet shorter than one record header. A record
    // that does not fit, disagrees with its size field or has a negative count ends the walk,
    // keeping the meshes read so far, as does the 64th mesh.
    bool ParsePacket(const unsigned char* pBytes, size_t nLength);
    // The mesh of quadtree tile (level, row, col), which lies one or two levels below the bag;
    // null for other levels or a mesh the packet lacks. The bag keeps the mesh.
    EKGeTerrainMesh* GetTile(int level, int row, int col) const;

private:
    std::unique_ptr<EKGeTerrainMesh> m_pMeshes[MAX_MESHES];
    int m_nMeshCount = 0;
    int m_nBagLevel = 0;
    int m_nBagRow = 0;
    int m_nBagCol = 0;
};

} // namespace EKC
