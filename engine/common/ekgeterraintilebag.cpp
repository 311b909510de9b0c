/*
 * Turns the raw bytes of a terrain packet into meshes and finds the mesh of a given tile.
 * ParsePacket walks the records and appends one mesh for each good one. GetTile does no search: it
 * computes a slot from the tile's place under the bag, so the packet's record order is the
 * addressing scheme and must be kept.
 */
#include "ekgeterraintilebag.h"

#include <cstring>

namespace EKC {

namespace {

const double kEarthRadius = 6378137.0;

// Assembles the value byte by byte, so p needs no alignment and the host's byte order does not
// matter.
int32_t ReadI32(const unsigned char* p)
{
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

float ReadF32(const unsigned char* p)
{
    const uint32_t bits = uint32_t(ReadI32(p));
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace

EKGeTerrainTileBag::EKGeTerrainTileBag(int bagLevel, int bagRow, int bagCol)
    : m_nBagLevel(bagLevel), m_nBagRow(bagRow), m_nBagCol(bagCol)
{
}

EKGeTerrainTileBag::~EKGeTerrainTileBag() = default;

EKGeTerrainMesh* EKGeTerrainTileBag::GetMesh(int index) const
{
    return index >= 0 && index < m_nMeshCount ? m_pMeshes[index].get() : nullptr;
}

bool EKGeTerrainTileBag::ParsePacket(const unsigned char* pBytes, size_t nLength)
{
    if (!pBytes || nLength < (size_t)RECORD_HEADER_SIZE)
        return false;
    uint64_t offset = 0;
    while (offset + RECORD_HEADER_SIZE <= nLength && m_nMeshCount < MAX_MESHES)
    {
        const unsigned char* pRecord = pBytes + offset;
        const int32_t sizeField = ReadI32(pRecord);
        const int32_t vertexCount = ReadI32(pRecord + 36);
        const int32_t faceCount = ReadI32(pRecord + 40);
        if (vertexCount < 0 || faceCount < 0)
            break;
        // Computed in 64 bits so large counts cannot wrap. With 3 vertices and 1 face it is 48 +
        // 18 + 6 = 72, so the size field must hold 68. Checking this before the resizes bounds
        // them by the packet's length.
        const uint64_t size = RECORD_HEADER_SIZE + 6ull * uint64_t(vertexCount) + 6ull * uint64_t(faceCount);
        if (size != uint64_t(int64_t(sizeField) + 4) || size > nLength - offset)
            break;

        auto mesh = std::make_unique<EKGeTerrainMesh>();
        mesh->SetMeshLevel(ReadI32(pRecord + 44));
        std::vector<EKGeTerrainMesh::Vertex>& vertices = mesh->Vertices();
        vertices.resize(size_t(vertexCount));
        const unsigned char* p = pRecord + RECORD_HEADER_SIZE;
        for (EKGeTerrainMesh::Vertex& v : vertices)
        {
            // The packet stores x first while Vertex declares y first, so the fields are read one
            // by one.
            v.x = p[0];
            v.y = p[1];
            v.z = float(ReadF32(p + 2) * kEarthRadius);
            p += 6;
        }
        std::vector<uint16_t>& indices = mesh->Indices();
        indices.resize(size_t(faceCount) * 3);
        for (uint16_t& index : indices)
        {
            index = uint16_t(p[0] | p[1] << 8);
            p += 2;
        }
        m_pMeshes[m_nMeshCount++] = std::move(mesh);
        offset += size;
    }
    return true;
}

EKGeTerrainMesh* EKGeTerrainTileBag::GetTile(int level, int row, int col) const
{
    if (m_nMeshCount == 0)
        return nullptr;
    int index = -1;
    if (level == m_nBagLevel + 1)
    {
        // Only offsets 0 and 1 pass the mask; negative ones keep high bits set. The formula runs
        // round the quad: (dr, dc) = (0,0), (0,1), (1,1), (1,0) give 0, 1, 2, 3.
        const int dr = row - 2 * m_nBagRow, dc = col - 2 * m_nBagCol;
        if ((dr & ~1) == 0 && (dc & ~1) == 0)
            index = 2 * dr + (dr ^ dc);
    }
    else if (level == m_nBagLevel + 2)
    {
        // For bag row 5, column 3, tile (22, 13) has parent (11, 6), the north-west quarter with
        // base 16; dr = 0 and dc = 1 make the index 17.
        const int qr = row >> 1, qc = col >> 1;
        const bool southHalf = qr == 2 * m_nBagRow, westHalf = qc == 2 * m_nBagCol;
        const int base = southHalf ? (westHalf ? 4 : 8) : (westHalf ? 16 : 12);
        const int dr = row - 2 * qr, dc = col - 2 * qc;
        // A tile outside the bag would borrow a neighbour's mesh.
        if ((qr >> 1) == m_nBagRow && (qc >> 1) == m_nBagCol)
            index = base + 2 * dr + (dr ^ dc);
    }
    return GetMesh(index);
}

} // namespace EKC
