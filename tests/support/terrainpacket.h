// Quadtree terrain packets made in code, as a terrain server sends them.
#pragma once

#include <QByteArray>
#include <QVector>

namespace TestSupport {

// One mesh record: vertices (x, y on the 0…128 lattice, z in Earth radii) and triangles.
struct PacketMesh
{
    struct Vertex
    {
        int x;
        int y;
        float z;
    };
    QVector<Vertex> vertices;
    QVector<int> indices; // three per triangle
    int level = 0;
};

// The records one after another, little-endian, each with its size field.
QByteArray MakeTerrainPacket(const QVector<PacketMesh>& meshes);

// Two triangles over the whole 129 × 129 lattice at height z (Earth radii).
PacketMesh FlatPacketMesh(float z, int level = 0);

} // namespace TestSupport
