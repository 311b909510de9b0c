// Index readers shared by the geo-model and SP-node conversions, over either kind of mesh.
#pragma once

#include <osg/Geometry>
#include <osg/PrimitiveSet>

#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "ekprimitivetriangles.h"
#include "ekscenegraphmapping.h"

namespace EKC {

class EKSimpleMesh;
class EKSPNodeMesh;

// Replace the mesh's index list (and mark it indexed) and its engine primitive type.
void StoreIndices(EKSimpleMesh* mesh, std::vector<uint16_t> indices, int type);
void StoreIndices(EKSimpleMesh* mesh, std::vector<uint32_t> indices, int type);
void StoreIndices(EKSPNodeMesh* mesh, std::vector<uint16_t> indices, int type);
void StoreIndices(EKSPNodeMesh* mesh, std::vector<uint32_t> indices, int type);

// 16-bit indices while largest fits, else 32-bit.
template <class Mesh>
void StoreIndicesSized(Mesh* mesh, const std::vector<uint32_t>& indices, uint32_t largest, int type)
{
    if (largest <= std::numeric_limits<uint16_t>::max())
        StoreIndices(mesh, std::vector<uint16_t>(indices.begin(), indices.end()), type);
    else
        StoreIndices(mesh, indices, type);
}

// Draw arrays (and array lengths, as one run): first .. first + count - 1.
template <class Mesh>
bool ReadDrawArraysIndices(osg::PrimitiveSet* set, Mesh* mesh)
{
    if (set == nullptr || mesh == nullptr)
        return false;
    const uint32_t count = set->getNumIndices();
    const uint32_t first = count > 0 ? set->index(0) : 0;
    std::vector<uint32_t> indices(count);
    for (uint32_t i = 0; i < count; ++i)
        indices[i] = first + i;
    StoreIndicesSized(mesh, indices, count > 0 ? first + count - 1 : 0, ToEnginePrimitiveType(set->getMode()));
    return true;
}

// Element sets: the indices unchanged (count = data bytes / index size).
template <typename Index, class Mesh>
bool ReadDrawElementsIndices(osg::PrimitiveSet* set, Mesh* mesh)
{
    if (set == nullptr || mesh == nullptr)
        return false;
    std::vector<Index> indices(set->getTotalDataSize() / sizeof(Index));
    if (!indices.empty())
        std::memcpy(indices.data(), set->getDataPointer(), indices.size() * sizeof(Index));
    StoreIndices(mesh, std::move(indices), ToEnginePrimitiveType(set->getMode()));
    return true;
}

// Several runs become one triangle list of all their faces (16-bit while vertexCount fits); one
// run, or several without a triangle, are read set by set, each replacing the one before.
template <class Mesh>
void ReadIndexableSets(osg::Geometry* geometry, Mesh* mesh, uint32_t vertexCount)
{
    int runs = 0;
    const std::vector<osg::PrimitiveSet*> sets = IndexableSets(geometry, runs);
    if (runs > 1)
    {
        const std::vector<uint32_t> triangles = CollectTriangles(sets);
        if (!triangles.empty())
        {
            constexpr int kTriangles = 4;
            StoreIndicesSized(mesh, triangles, vertexCount > 0 ? vertexCount - 1 : 0, kTriangles);
            return;
        }
    }
    for (osg::PrimitiveSet* set : sets)
    {
        if (set->getType() == osg::PrimitiveSet::DrawElementsUShortPrimitiveType)
            ReadDrawElementsIndices<uint16_t>(set, mesh);
        else if (set->getType() == osg::PrimitiveSet::DrawElementsUIntPrimitiveType)
            ReadDrawElementsIndices<uint32_t>(set, mesh);
        else
            ReadDrawArraysIndices(set, mesh);
    }
}

} // namespace EKC
