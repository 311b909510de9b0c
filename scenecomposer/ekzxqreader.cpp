/*
 * Decodes a model package front to back from one stream, turning its records into materials and
 * meshes. No method seeks, so the caller must ask for records in their stored order, and a failed
 * read leaves the stream at no useful position. Counts are compared with the bytes left in the
 * file before anything is allocated for them, which keeps a damaged count from causing a huge
 * allocation.
 */
#include "ekzxqreader.h"

#include "ekmaterial.h"
#include "eksimplemesh.h"

// Arrays are read as stored, little-endian like the numbers around them.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "ZXQ arrays are read in place");

namespace EKC {

bool EKZXQReader::ReadPoint(EKPoint3d& point)
{
    m_stream >> point.x >> point.y >> point.z;
    return !m_stream.IsFailed();
}

bool EKZXQReader::ReadHeader(int& modelCount, EKPoint3d& boxMin, EKPoint3d& boxMax)
{
    unsigned int unused = 0;
    m_stream >> unused >> modelCount;
    if (m_stream.IsFailed())
        return false;
    // With no models the boxes are neither read nor set, so the caller must check modelCount
    // before using them.
    if (modelCount < 1)
        return true;
    if (!ReadPoint(boxMin) || !ReadPoint(boxMax))
        return false;
    const uint64_t position = m_stream.GetPosition();
    const uint64_t length = m_stream.GetLength();
    // A model takes at least 84 bytes, so a count of 10 needs 840 bytes left. Testing position
    // first keeps the subtraction from wrapping, and the 64-bit product cannot overflow for an int
    // count.
    return position <= length && (uint64_t)modelCount * kMinModelBytes <= length - position;
}

bool EKZXQReader::ReadModelHead(EKString& name, EKPoint3d& position, EKPoint3d& boxMin, EKPoint3d& boxMax)
{
    m_stream >> name;
    return !m_stream.IsFailed() && ReadPoint(position) && ReadPoint(boxMin) && ReadPoint(boxMax);
}

bool EKZXQReader::ReadCount(int& count, uint64_t elementBytes)
{
    m_stream >> count;
    if (m_stream.IsFailed() || count < 0)
        return false;
    const uint64_t position = m_stream.GetPosition();
    const uint64_t length = m_stream.GetLength();
    return position <= length && (uint64_t)count * elementBytes <= length - position;
}

template <class T>
bool EKZXQReader::ReadArray(std::unique_ptr<T[]>& values, uint32_t& count, int components)
{
    int stored = 0;
    const uint64_t elementBytes = sizeof(T) * (uint64_t)components;
    if (!ReadCount(stored, elementBytes))
        return false;
    count = (uint32_t)stored;
    // An empty array is a success that leaves values null.
    if (count == 0)
        return true;
    // For 100 vertices of 3 floats, elementBytes is 12 and 1200 bytes are loaded into 300 floats.
    const uint64_t bytes = count * elementBytes;
    values.reset(new T[count * (uint64_t)components]);
    return m_stream.Load(values.get(), bytes) == bytes;
}

std::unique_ptr<EKMaterial> EKZXQReader::ReadMaterial()
{
    auto material = std::make_unique<EKMaterial>();
    if (!material->Load(m_stream))
        return nullptr;
    return material;
}

std::unique_ptr<EKSimpleMesh> EKZXQReader::ReadMesh()
{
    // These six doubles are not used but must be read to bring the stream to the material ID.
    double unused[6];
    for (double& value : unused)
        m_stream >> value;
    int materialID = 0, opType = 0, vertexOptions = 0, frontFace = 0;
    m_stream >> materialID >> opType >> vertexOptions >> frontFace;
    if (m_stream.IsFailed())
        return nullptr;
    auto mesh = std::make_unique<EKSimpleMesh>();
    mesh->SetMaterialID(materialID);
    mesh->SetOpType(opType);
    mesh->SetVertexOptions(vertexOptions);
    mesh->SetPolygonFrontFace(frontFace);

    std::unique_ptr<float[]> vertices, normals, texCoords;
    uint32_t vertexCount = 0, normalCount = 0, texCoordCount = 0;
    if (!ReadArray(vertices, vertexCount, 3) || !ReadArray(normals, normalCount, 3) ||
        !ReadArray(texCoords, texCoordCount, 2))
        return nullptr;
    // The flag byte is stored between the texture coordinates and the indexes, so it has to be
    // read here.
    unsigned char flag = 0;
    m_stream >> flag;
    std::unique_ptr<uint16_t[]> indexes;
    std::unique_ptr<uint32_t[]> colours;
    uint32_t indexCount = 0, colourCount = 0;
    if (m_stream.IsFailed() || !ReadArray(indexes, indexCount, 1) || !ReadArray(colours, colourCount, 1))
        return nullptr;
    // The arrays are released to the mesh only after every read has succeeded; on an earlier
    // return the unique_ptrs free whatever was loaded.
    mesh->SetVertices(vertices.release(), vertexCount);
    mesh->SetNormals(normals.release(), normalCount);
    mesh->SetTexCoords(texCoords.release(), texCoordCount);
    mesh->SetFlag(flag);
    mesh->SetIndexes(indexes.release(), indexCount);
    // A mesh stored without indexes is marked as not indexed.
    mesh->SetUseIndex(indexCount > 0);
    mesh->SetColors(colours.release(), colourCount);
    return mesh;
}

} // namespace EKC
