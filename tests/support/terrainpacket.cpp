/*
 * Meshes are streamed one after another into a single byte array, with sizes and counts worked out
 * from their vertex and index lists.
 */
#include "terrainpacket.h"

#include <QDataStream>
#include <QIODevice>

namespace TestSupport {

QByteArray MakeTerrainPacket(const QVector<PacketMesh>& meshes)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    // QDataStream would otherwise write a float as eight bytes, and a vertex must take 1 + 1 + 4 =
    // 6.
    out.setFloatingPointPrecision(QDataStream::SinglePrecision);
    for (const PacketMesh& mesh : meshes)
    {
        const int faces = mesh.indices.size() / 3;
        // The size leaves out its own four bytes: 4 vertices and 2 faces give 48 + 24 + 12 - 4 =
        // 80. Leftover indices that make no whole triangle are dropped.
        out << qint32(48 + 6 * mesh.vertices.size() + 6 * faces - 4);
        for (int i = 0; i < 32; ++i)
            out << quint8(0);
        out << qint32(mesh.vertices.size()) << qint32(faces) << qint32(mesh.level);
        for (const PacketMesh::Vertex& v : mesh.vertices)
            out << quint8(v.x) << quint8(v.y) << v.z;
        for (int i = 0; i < faces * 3; ++i)
            out << quint16(mesh.indices[i]);
    }
    return bytes;
}

PacketMesh FlatPacketMesh(float z, int level)
{
    PacketMesh mesh;
    mesh.vertices = {{0, 0, z}, {128, 0, z}, {128, 128, z}, {0, 128, z}};
    mesh.indices = {0, 1, 2, 0, 2, 3};
    mesh.level = level;
    return mesh;
}

} // namespace TestSupport
