/*
 * Flattens a scene graph into the meshes of one EKGeoModel. ReadNodeToGeoModel descends through
 * groups and passes the drawables of geodes on, ReadGeometryToGeoModel smooths each geometry in
 * place, and ReadGeometryToSimpleMesh copies its arrays and indices into a new mesh. The model
 * gathers the box, meshes and materials along the way. The three index readers at the end are thin
 * entries to shared templates and helpers.
 */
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
#include "ekindexreading.h"
#include "ekmath.h"
#include "ekprimitivetriangles.h"
#include "ekscenegrapharrays.h"
#include "ekscenegraphmapping.h"
#include "ekscenegraphstoredenums.h"
#include "eksimplemesh.h"

namespace EKC {

namespace {

// An empty box has no usable extents, so the first vertex seeds both corners: (1, 2, 3) then (-1,
// 5, 0) gives a minimum of (-1, 2, 0) and a maximum of (1, 5, 3). A box already filled only grows.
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

} // namespace

void ReadNodeToGeoModel(EKGeoModel* model, osg::Node* node)
{
    if (model == nullptr || node == nullptr)
        return;
    // A geode may also be walked as a group, but its drawables match neither test when visited as
    // nodes, so they are converted once, below. A node shared by two parents is visited through
    // both and gives its meshes twice.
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
            // The mesh wants one normal per vertex, so the single one is written count times. With
            // any binding but these two the mesh gets no normals and the option stays unset.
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

    ReadIndexableSets(geometry, mesh.get(), count);
    mesh->SetVertices(vertices.release(), count);

    // Taken before release, which empties the unique_ptr; the material step still needs the mesh
    // after the model has received it.
    EKSimpleMesh* added = mesh.get();
    model->AddMesh(mesh.release());
    if (osg::StateSet* stateSet = geometry->getStateSet())
        ReadStateSetToMaterial(model, added, stateSet);
}

bool ReadDrawArraysToMesh(osg::PrimitiveSet* set, EKSimpleMesh* mesh)
{
    return ReadDrawArraysIndices(set, mesh);
}

bool ReadDrawElementsUShortToMesh(osg::PrimitiveSet* set, EKSimpleMesh* mesh)
{
    return ReadDrawElementsIndices<uint16_t>(set, mesh);
}

bool ReadDrawElementsUIntToMesh(osg::PrimitiveSet* set, EKSimpleMesh* mesh)
{
    return ReadDrawElementsIndices<uint32_t>(set, mesh);
}

} // namespace EKC
