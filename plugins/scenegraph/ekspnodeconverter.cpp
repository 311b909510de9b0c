#include "ekspnodeconverter.h"

#include <osg/Geode>
#include <osg/Geometry>
#include <osg/MatrixTransform>
#include <osg/PagedLOD>

#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "ekbsphere.h"
#include "ekcolor3.h"
#include "ekmatrix4d.h"
#include "ekprimitivetriangles.h"
#include "ekscenegrapharrays.h"
#include "ekscenegraphmapping.h"
#include "ekscenegraphstoredenums.h"
#include "eksimplemesh.h"
#include "ekspnode.h"

namespace EKC {

namespace {

constexpr uint32_t kMax16BitIndex = std::numeric_limits<uint16_t>::max();

void ReadPagedLOD(osg::PagedLOD* lod, EKSPNode* target, const EKMatrix4d& matrix, EKStateSetList& stateSets)
{
    const osg::Vec3d centre = SelectionCentre(*lod);
    target->SetBoundingSphere(EKBSphere(EKVec3d(centre.x(), centre.y(), centre.z()), lod->getRadius()));
    target->SetRangeMode(StoredRangeMode(*lod));
    // Children an earlier sibling walked into the same target keep their places.
    const EKint base = target->GetChildren().GetSize();
    for (unsigned i = 0; i < lod->getNumRanges(); ++i)
    {
        target->GetRangeList().Add(EKPoint2d(lod->getMinRange(i), lod->getMaxRange(i)));
        target->AddChild(new EKSPNode);
    }
    EKArray<EKString>& names = target->GetFileNames();
    for (unsigned i = 0; i < lod->getNumFileNames() && base + EKint(i) < names.GetSize(); ++i)
        names[base + EKint(i)] = lod->getFileName(i).c_str();
    const EKArray<EKSPNode*>& children = target->GetChildren();
    for (unsigned i = 0; i < lod->getNumChildren() && base + EKint(i) < children.GetSize(); ++i)
        ReadNodeToSPNode(lod->getChild(i), children[base + EKint(i)], matrix, stateSets);
}

template <typename Index>
std::vector<Index> Narrowed(const std::vector<uint32_t>& indices)
{
    return std::vector<Index>(indices.begin(), indices.end());
}

void SetIndices(EKSPNodeMesh* mesh, const std::vector<uint32_t>& indices, uint32_t largest)
{
    if (largest <= kMax16BitIndex)
        mesh->SetIndices16(Narrowed<uint16_t>(indices));
    else
        mesh->SetIndices32(indices);
}

bool ReadSetToMesh(osg::PrimitiveSet* set, EKSPNodeMesh* mesh)
{
    switch (set->getType())
    {
    case osg::PrimitiveSet::DrawElementsUShortPrimitiveType:
        return ReadDrawElementsUShortToMesh(set, mesh);
    case osg::PrimitiveSet::DrawElementsUIntPrimitiveType:
        return ReadDrawElementsUIntToMesh(set, mesh);
    default:
        return ReadDrawArraysToMesh(set, mesh);
    }
}

void ReadPrimitiveSets(osg::Geometry* geometry, EKSPNodeMesh* mesh, uint32_t vertexCount)
{
    int runs = 0;
    const std::vector<osg::PrimitiveSet*> sets = IndexableSets(geometry, runs);
    if (runs > 1)
    {
        const std::vector<uint32_t> triangles = CollectTriangles(sets);
        if (!triangles.empty())
        {
            SetIndices(mesh, triangles, vertexCount > 0 ? vertexCount - 1 : 0);
            mesh->m_nPrimitiveType = EKSimpleMesh::OP_TRIANGLES;
            return;
        }
    }
    // One run, or several without a triangle among them: each set replaces the one before.
    for (osg::PrimitiveSet* set : sets)
        ReadSetToMesh(set, mesh);
}

template <typename Index>
bool ReadDrawElementsToMesh(osg::PrimitiveSet* set, EKSPNodeMesh* mesh)
{
    if (set == nullptr || mesh == nullptr)
        return false;
    std::vector<Index> indices(set->getTotalDataSize() / sizeof(Index));
    if (!indices.empty())
        std::memcpy(indices.data(), set->getDataPointer(), indices.size() * sizeof(Index));
    if constexpr (sizeof(Index) == 2)
        mesh->SetIndices16(std::move(indices));
    else
        mesh->SetIndices32(std::move(indices));
    mesh->m_nPrimitiveType = ToEnginePrimitiveType(set->getMode());
    return true;
}

std::vector<uint32_t> PackedColours(const osg::Array* array, uint32_t count)
{
    std::vector<uint32_t> out(count, 0);
    const uint32_t n = std::min<uint32_t>(count, array->getNumElements());
    if (array->getType() == osg::Array::UIntArrayType)
    {
        const auto* src = static_cast<const uint32_t*>(array->getDataPointer());
        std::copy(src, src + n, out.begin());
    }
    else
    {
        const auto& colours = *static_cast<const osg::Vec4Array*>(array);
        for (uint32_t i = 0; i < n; ++i)
            out[i] = EKColor3(colours[i].r(), colours[i].g(), colours[i].b(), colours[i].a()).GetAsRGBA();
    }
    return out;
}

void ReadNormals(const osg::Array* normals, EKSPNodeMesh* mesh, uint32_t n)
{
    if (normals == nullptr || normals->getNumElements() == 0 || !HasTuples(normals, 3))
        return;
    const int binding = StoredBinding(*normals);
    if (binding == osg::Array::BIND_PER_VERTEX)
    {
        mesh->m_normals.assign(size_t(n) * 3, 0.0f);
        CopyTuplesInto(normals, mesh->m_normals.data(), n, 3);
    }
    else if (binding == osg::Array::BIND_OVERALL)
    {
        float first[3] = {0.0f, 0.0f, 0.0f};
        CopyTuplesInto(normals, first, 1, 3);
        mesh->m_normals.resize(size_t(n) * 3);
        for (uint32_t i = 0; i < n; ++i)
            std::copy(first, first + 3, mesh->m_normals.begin() + size_t(i) * 3);
    }
}

} // namespace

void ReadNodeToSPNode(osg::Node* node, EKSPNode* target, const EKMatrix4d& matrix, EKStateSetList& stateSets)
{
    if (node == nullptr || target == nullptr)
        return;
    if (osg::Group* group = node->asGroup())
    {
        const std::string kind = node->className();
        auto* lod = kind == "PagedLOD" ? dynamic_cast<osg::PagedLOD*>(group) : nullptr;
        auto* transform = kind == "MatrixTransform" ? dynamic_cast<osg::MatrixTransform*>(group) : nullptr;
        if (lod != nullptr)
            ReadPagedLOD(lod, target, matrix, stateSets);
        else if (transform != nullptr)
        {
            // Only carried down: SP meshes keep the model's own coordinates.
            const EKMatrix4d local = ToEngineMatrix(transform->getMatrix()) * matrix;
            for (unsigned i = 0; i < group->getNumChildren(); ++i)
                ReadNodeToSPNode(group->getChild(i), target, local, stateSets);
        }
        else
            for (unsigned i = 0; i < group->getNumChildren(); ++i)
            {
                auto child = std::make_unique<EKSPNode>();
                ReadNodeToSPNode(group->getChild(i), child.get(), matrix, stateSets);
                target->AddChild(child.release());
            }
    }
    if (osg::Geode* geode = node->asGeode())
        for (unsigned i = 0; i < geode->getNumDrawables(); ++i)
            ReadGeometryToSPNode(geode->getDrawable(i)->asGeometry(), target, stateSets);
}

void ReadGeometryToSPNode(osg::Geometry* geometry, EKSPNode* target, EKStateSetList& stateSets)
{
    if (geometry == nullptr || target == nullptr || !HasTuples(geometry->getVertexArray(), 3))
        return;
    auto mesh = std::make_unique<EKSPNodeMesh>();
    ReadGeometryToSPNodeMesh(geometry, mesh.get(), stateSets);
    target->GetMeshes().Add(mesh.release());
}

void ReadGeometryToSPNodeMesh(osg::Geometry* geometry, EKSPNodeMesh* mesh, EKStateSetList& stateSets)
{
    if (geometry == nullptr || mesh == nullptr)
        return;
    const osg::Array* vertices = geometry->getVertexArray();
    if (!HasTuples(vertices, 3))
        return;
    const uint32_t n = vertices->getNumElements();
    mesh->m_vertices.assign(size_t(n) * 3, 0.0f);
    CopyTuplesInto(vertices, mesh->m_vertices.data(), n, 3);
    ReadNormals(geometry->getNormalArray(), mesh, n);

    const osg::Array* colours = geometry->getColorArray();
    if (colours != nullptr && colours->getType() == osg::Array::UIntArrayType)
        mesh->m_colors = PackedColours(colours, n);
    const osg::Array* second = geometry->getSecondaryColorArray();
    if (second != nullptr &&
        (second->getType() == osg::Array::UIntArrayType || second->getType() == osg::Array::Vec4ArrayType))
        mesh->m_secondColors = PackedColours(second, n);

    for (unsigned unit = 0; unit < unsigned(EKSPNodeMesh::MAX_TEXCOORD_LAYERS); ++unit)
    {
        const osg::Array* texCoords = geometry->getTexCoordArray(unit);
        if (texCoords == nullptr || texCoords->getNumElements() == 0 || !HasTuples(texCoords, 2))
            break;
        mesh->m_texCoords.emplace_back(size_t(n) * 2, 0.0f);
        CopyTuplesInto(texCoords, mesh->m_texCoords.back().data(), n, 2);
    }

    ReadPrimitiveSets(geometry, mesh, n);
    if (osg::StateSet* stateSet = geometry->getStateSet())
        AddStateSetToSPNodeMesh(mesh, stateSet, stateSets);
}

void AddStateSetToSPNodeMesh(EKSPNodeMesh* mesh, osg::StateSet* stateSet, EKStateSetList& stateSets)
{
    if (mesh != nullptr && stateSet != nullptr)
        mesh->m_nMatIndex = StateSetIndex(stateSets, stateSet);
}

bool ReadDrawArraysToMesh(osg::PrimitiveSet* set, EKSPNodeMesh* mesh)
{
    if (set == nullptr || mesh == nullptr)
        return false;
    const uint32_t count = set->getNumIndices();
    const uint32_t first = count > 0 ? set->index(0) : 0;
    std::vector<uint32_t> indices(count);
    for (uint32_t i = 0; i < count; ++i)
        indices[i] = first + i;
    SetIndices(mesh, indices, count > 0 ? first + count - 1 : 0);
    mesh->m_nPrimitiveType = ToEnginePrimitiveType(set->getMode());
    return true;
}

bool ReadDrawElementsUShortToMesh(osg::PrimitiveSet* set, EKSPNodeMesh* mesh)
{
    return ReadDrawElementsToMesh<uint16_t>(set, mesh);
}

bool ReadDrawElementsUIntToMesh(osg::PrimitiveSet* set, EKSPNodeMesh* mesh)
{
    return ReadDrawElementsToMesh<uint32_t>(set, mesh);
}

} // namespace EKC
