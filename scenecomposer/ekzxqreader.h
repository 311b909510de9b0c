// EKZXQReader: reads a ZXQ model package record by record, checking every count against the file.
#pragma once

#include <memory>

#include "ekfstream.h"
#include "ekpoint.h"
#include "ekstring.h"

namespace EKC {

class EKMaterial;
class EKSimpleMesh;

// The stored form is described at EKBacheImportZXQToCache. Each call reads the next record;
// false means a short read or a count that is negative or needs more bytes than the file has
// left, after which the package is not to be read further.
class EKZXQReader
{
public:
    bool Open(const EKString& path) { return m_stream.Open(path, EKStreamRead); }
    void Close() { m_stream.Close(); }

    // The model count (below 1: nothing to read) and the package box.
    bool ReadHeader(int& modelCount, EKPoint3d& boxMin, EKPoint3d& boxMax);
    bool ReadModelHead(EKString& name, EKPoint3d& position, EKPoint3d& boxMin, EKPoint3d& boxMax);
    // The count of materials or meshes that follow.
    bool ReadMaterialCount(int& count) { return ReadCount(count, kMinMaterialBytes); }
    bool ReadMeshCount(int& count) { return ReadCount(count, kMinMeshBytes); }
    std::unique_ptr<EKMaterial> ReadMaterial();
    std::unique_ptr<EKSimpleMesh> ReadMesh();

private:
    // Smallest stored sizes: a model (empty name, nine doubles, two zero counts), a material
    // (two empty strings, four colours, shininess) and a mesh (all counts zero).
    static const uint64_t kMinModelBytes = 4 + 9 * 8 + 4 + 4;
    static const uint64_t kMinMaterialBytes = 4 + 16 * 4 + 4 + 4;
    static const uint64_t kMinMeshBytes = 6 * 8 + 4 * 4 + 4 * 4 + 1 + 4 + 4;

    bool ReadPoint(EKPoint3d& point);
    // A count of elements of at least elementBytes each that fit in the rest of the file.
    bool ReadCount(int& count, uint64_t elementBytes);
    // A count, then that many elements of components values of T.
    template <class T>
    bool ReadArray(std::unique_ptr<T[]>& values, uint32_t& count, int components);

    EKFStream m_stream;
};

} // namespace EKC
