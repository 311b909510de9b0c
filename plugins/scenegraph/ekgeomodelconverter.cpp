#include "ekgeomodelconverter.h"

#include <osg/Geode>
#include <osg/Geometry>
#include <osg/Group>
#include <osgUtil/SmoothingVisitor>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "ekgeomodel.h"
#include "ekgeomodelmaterial.h"
#include "ekmath.h"
#include "ekprimitivetriangles.h"
#include "ekscenegrapharrays.h"
#include "ekscenegraphmapping.h"
#include "ekscenegraphstoredenums.h"
#include "eksimplemesh.h"

namespace EKC {

namespace {

constexpr uint32_t kMax16BitIndex = std::numeric_limits<uint16_t>::max();

template <typename Index>
void SetIndexArray(EKSimpleMesh* mesh, const std::vector<uint32_t>& indices)
{
    std::unique_ptr<Index[]> out(new Index[indices.size()]);
    for (size_t i = 0; i < indices.size(); ++i)
        out[i] = Index(indices[i]);
    mesh->SetIndexes(out.release(), uint32_t(indices.size()));
}

void ReadSetToMesh(osg::PrimitiveSet* set, EKSimpleMesh* mesh)
{
    switch (set->getType())
    {
    case osg::PrimitiveSet::DrawElementsUShortPrimitiveType:
        ReadDrawElementsUShortToMesh(set, mesh);
        break;
    case osg::PrimitiveSet::DrawElementsUIntPrimitiveType:
        ReadDrawElementsUIntToMesh(set, mesh);
        break;
    default:
        ReadDrawArraysToMesh(set, mesh);
        break;
    }
}

void ReadPrimitiveSets(osg::Geometry* geometry, EKSimpleMesh* mesh, uint32_t vertexCount)
{
    int runs = 0;
    const std::vector<osg::PrimitiveSet*> sets = IndexableSets(geometry, runs);
    if (runs > 1)
    {
        const std::vector<uint32_t> triangles = CollectTriangles(sets);
        if (!triangles.empty())
        {
            if (vertexCount <= kMax16BitIndex)
                SetIndexArray<uint16_t>(mesh, triangles);
            else
                SetIndexArray<uint32_t>(mesh, triangles);
            mesh->SetUseIndex(1);
            mesh->SetOpType(EKSimpleMesh::OP_TRIANGLES);
            return;
        }
    }
    // One run, or several without a triangle among them: each set replaces the one before.
    for (osg::PrimitiveSet* set : sets)
        ReadSetToMesh(set, mesh);
}

void WidenModelBox(EKGeoModel* model, const float* vertices, uint32_t count)
{
    EKBBox box = model->GetBBox();
    EKVec3d minimum = box.GetMinimum();
    EKVec3d maximum = box.GetMaximum();
    for (uint32_t i = 0; i < count; ++i)
    {
        const EKVec3d v(vertices[3 * i], vertices[3 * i + 1], vertices[3 * i + 2]);
        if (i == 0 && box.IsEmpty())
            minimum = maximum = v;
        EKMath::UpdateMaxMin(maximum, minimum, v);
    }
    box.SetExtents(minimum, maximum);
    model->SetBBox(box);
}

// Copies the set's indices unchanged (count = data bytes / index size).
template <typename Index>
bool ReadDrawElementsToMesh(osg::PrimitiveSet* set, EKSimpleMesh* mesh)
{
    if (set == nullptr || mesh == nullptr)
        return false;
    const uint32_t count = set->getTotalDataSize() / sizeof(Index);
    std::unique_ptr<Index[]> out(new Index[count]);
    if (count > 0)
        std::memcpy(out.get(), set->getDataPointer(), size_t(count) * sizeof(Index));
    mesh->SetIndexes(out.release(), count);
    mesh->SetUseIndex(1);
    mesh->SetOpType(ToEnginePrimitiveType(set->getMode()));
    return true;
}

} // namespace

void ReadNodeToGeoModel(EKGeoModel* model, osg::Node* node)
{
    if (model == nullptr || node == nullptr)
        return;
    if (osg::Group* group = node->asGroup())
        for (unsigned i = 0; i < group->getNumChildren(); ++i)
            ReadNodeToGeoModel(model, group->getChild(i));
    if (osg::Geode* geode = node->asGeode())
        for (unsigned i = 0; i < geode->getNumDrawables(); ++i)
            ReadGeometryToGeoModel(model, geode->getDrawable(i)->asGeometry());
}

void ReadGeometryToGeoModel(EKGeoModel* model, osg::Geometry* geometry)
{
    if (model == nullptr || geometry == nullptr)
        return;
    osgUtil::SmoothingVisitor::smooth(*geometry, osg::PI);
    ReadGeometryToSimpleMesh(model, geometry);
}

void ReadGeometryToSimpleMesh(EKGeoModel* model, osg::Geometry* geometry)
{
    if (model == nullptr || geometry == nullptr)
        return;
    const osg::Array* vertexArray = geometry->getVertexArray();
    if (!HasTuples(vertexArray, 3) || vertexArray->getNumElements() == 0)
        return;
    const uint32_t count = vertexArray->getNumElements();
    auto mesh = std::make_unique<EKSimpleMesh>();
    std::unique_ptr<float[]> vertices = CopyFloatTuples(vertexArray, count, 3);
    WidenModelBox(model, vertices.get(), count);

    int options = 0;
    const osg::Array* normals = geometry->getNormalArray();
    if (normals != nullptr && normals->getNumElements() > 0)
    {
        const int binding = StoredBinding(*normals);
        if (binding == osg::Array::BIND_PER_VERTEX)
        {
            mesh->SetNormals(CopyFloatTuples(normals, count, 3).release(), count);
            options |= EKSimpleMesh::VO_NORMALS;
        }
        else if (binding == osg::Array::BIND_OVERALL)
        {
            std::unique_ptr<float[]> first = CopyFloatTuples(normals, 1, 3);
            std::unique_ptr<float[]> out(new float[size_t(count) * 3]);
            for (uint32_t i = 0; i < count; ++i)
                std::copy(first.get(), first.get() + 3, out.get() + size_t(i) * 3);
            mesh->SetNormals(out.release(), count);
            options |= EKSimpleMesh::VO_NORMALS;
        }
    }
    if (const osg::Array* texCoords = geometry->getTexCoordArray(0))
        mesh->SetTexCoords(CopyFloatTuples(texCoords, count, 2).release(), count);
    mesh->SetVertexOptions(options);

    ReadPrimitiveSets(geometry, mesh.get(), count);
    mesh->SetVertices(vertices.release(), count);

    EKSimpleMesh* added = mesh.get();
    model->AddMesh(mesh.release());
    if (osg::StateSet* stateSet = geometry->getStateSet())
        ReadStateSetToMaterial(model, added, stateSet);
}

bool ReadDrawArraysToMesh(osg::PrimitiveSet* set, EKSimpleMesh* mesh)
{
    if (set == nullptr || mesh == nullptr)
        return false;
    const uint32_t count = set->getNumIndices();
    const uint32_t first = count > 0 ? set->index(0) : 0;
    std::vector<uint32_t> indices(count);
    for (uint32_t i = 0; i < count; ++i)
        indices[i] = first + i;
    if (count == 0 || first + count - 1 <= kMax16BitIndex)
        SetIndexArray<uint16_t>(mesh, indices);
    else
        SetIndexArray<uint32_t>(mesh, indices);
    mesh->SetUseIndex(1);
    mesh->SetOpType(ToEnginePrimitiveType(set->getMode()));
    return true;
}

bool ReadDrawElementsUShortToMesh(osg::PrimitiveSet* set, EKSimpleMesh* mesh)
{
    return ReadDrawElementsToMesh<uint16_t>(set, mesh);
}

bool ReadDrawElementsUIntToMesh(osg::PrimitiveSet* set, EKSimpleMesh* mesh)
{
    return ReadDrawElementsToMesh<uint32_t>(set, mesh);
}

} // namespace EKC
