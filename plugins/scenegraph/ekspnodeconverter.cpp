/*
 * Walks a scene graph and copies its geometries into plain arrays on a tree of SP nodes.
 * ReadNodeToSPNode recurses through groups, sends paged LODs to ReadPagedLOD, which calls it again
 * for the loaded levels, and hands a geode's drawables to the geometry readers. The same state set
 * list travels through the whole walk, so it has to be kept for as long as the material indices
 * stored in the meshes are to be resolved.
 */
#include "ekspnodeconverter.h"

#include <osg/Geode>
#include <osg/Geometry>
#include <osg/PagedLOD>

#include <memory>
#include <vector>

#include "ekbsphere.h"
#include "ekcolor3.h"
#include "ekindexreading.h"
#include "ekmatrix4d.h"
#include "eknodewalk.h"
#include "ekscenegrapharrays.h"
#include "ekscenegraphmapping.h"
#include "ekscenegraphstoredenums.h"
#include "ekspnode.h"

namespace EKC {

namespace {

// Adds one range and one empty child per LOD level, then fills in file names and loaded children
// by position. A level that exists only as an external file keeps its empty child.
void ReadPagedLOD(osg::PagedLOD* lod, EKSPNode* target, const EKMatrix4d& matrix, EKStateSetList& stateSets)
{
    const osg::Vec3d centre = SelectionCentre(*lod);
    // The radius is the one stored in the LOD, negative while none was set, even where the centre
    // comes from the computed bound.
    target->SetBoundingSphere(EKBSphere(EKVec3d(centre.x(), centre.y(), centre.z()), lod->getRadius()));
    target->SetRangeMode(StoredRangeMode(*lod));
    // Children an earlier sibling walked into the same target keep their places.
    const EKint base = target->GetChildren().GetSize();
    for (unsigned i = 0; i < lod->getNumRanges(); ++i)
    {
        target->GetRangeList().Add(EKPoint2d(lod->getMinRange(i), lod->getMaxRange(i)));
        target->AddChild(new EKSPNode);
    }
    // Names and children are placed relative to base: with 2 children already present, file name 1
    // of this LOD goes to slot 3. The size checks drop entries that have no slot.
    EKArray<EKString>& names = target->GetFileNames();
    for (unsigned i = 0; i < lod->getNumFileNames() && base + EKint(i) < names.GetSize(); ++i)
        names[base + EKint(i)] = lod->getFileName(i).c_str();
    const EKArray<EKSPNode*>& children = target->GetChildren();
    for (unsigned i = 0; i < lod->getNumChildren() && base + EKint(i) < children.GetSize(); ++i)
        ReadNodeToSPNode(lod->getChild(i), children[base + EKint(i)], matrix, stateSets);
}

// Returns exactly count entries whatever the array's length: 3 colours for 5 vertices leave the
// last two at 0, and surplus colours are ignored. An array that is not of unsigned ints must be a
// Vec4Array, because the cast below is unchecked; callers test the type first.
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

// Bindings other than per vertex and overall leave the mesh's normals untouched, as does an array
// without three components per element.
void ReadNormals(const osg::Array* normals, EKSPNodeMesh* mesh, uint32_t n)
{
    if (normals == nullptr || normals->getNumElements() == 0 || !HasTuples(normals, 3))
        return;
    const int binding = StoredBinding(*normals);
    if (binding == osg::Array::BIND_PER_VERTEX)
    {
        // Filled with zeros first, so whatever the copy does not reach has a defined value.
        mesh->m_normals.assign(size_t(n) * 3, 0.0f);
        CopyTuplesInto(normals, mesh->m_normals.data(), n, 3);
    }
    else if (binding == osg::Array::BIND_OVERALL)
    {
        float first[3] = {0.0f, 0.0f, 0.0f};
        CopyTuplesInto(normals, first, 1, 3);
        // One normal (0, 0, 1) for two vertices becomes 0, 0, 1, 0, 0, 1.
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
    // Transforms are only carried down: SP meshes keep the model's own coordinates.
    if (osg::Group* group = node->asGroup())
        WalkGroup(group, target, matrix, stateSets, &ReadNodeToSPNode,
                  [&](osg::PagedLOD* lod) { ReadPagedLOD(lod, target, matrix, stateSets); });
    // A separate test and not an else, because a geode can be a group as well. Drawables that are
    // not geometries arrive as null and are ignored by the callee.
    if (osg::Geode* geode = node->asGeode())
        for (unsigned i = 0; i < geode->getNumDrawables(); ++i)
            ReadGeometryToSPNode(geode->getDrawable(i)->asGeometry(), target, stateSets);
}

void ReadGeometryToSPNode(osg::Geometry* geometry, EKSPNode* target, EKStateSetList& stateSets)
{
    // Tested before the mesh is created, so that a geometry without usable vertices appends no
    // empty mesh.
    if (geometry == nullptr || target == nullptr || !HasTuples(geometry->getVertexArray(), 3))
        return;
    auto mesh = std::make_unique<EKSPNodeMesh>();
    ReadGeometryToSPNodeMesh(geometry, mesh.get(), stateSets);
    // Until here the unique_ptr frees the mesh if reading throws; afterwards the target's list
    // holds the raw pointer.
    target->GetMeshes().Add(mesh.release());
}

void ReadGeometryToSPNodeMesh(osg::Geometry* geometry, EKSPNodeMesh* mesh, EKStateSetList& stateSets)
{
    if (geometry == nullptr || mesh == nullptr)
        return;
    const osg::Array* vertices = geometry->getVertexArray();
    if (!HasTuples(vertices, 3))
        return;
    // The vertex count sizes the normals, colours and texture coordinates below, which keeps them
    // parallel to the vertices.
    const uint32_t n = vertices->getNumElements();
    mesh->m_vertices.assign(size_t(n) * 3, 0.0f);
    CopyTuplesInto(vertices, mesh->m_vertices.data(), n, 3);
    ReadNormals(geometry->getNormalArray(), mesh, n);

    // Primary colours are taken only as packed unsigned ints, whereas secondary ones may also be
    // vec4 and are packed on the way.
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
        // Stopping at the first gap keeps a layer's position equal to its texture unit: with units
        // 0 and 2 filled, only unit 0 is read.
        if (texCoords == nullptr || texCoords->getNumElements() == 0 || !HasTuples(texCoords, 2))
            break;
        mesh->m_texCoords.emplace_back(size_t(n) * 2, 0.0f);
        CopyTuplesInto(texCoords, mesh->m_texCoords.back().data(), n, 2);
    }

    ReadIndexableSets(geometry, mesh, n);
    // Without a state set the mesh keeps the material index it already had.
    if (osg::StateSet* stateSet = geometry->getStateSet())
        AddStateSetToSPNodeMesh(mesh, stateSet, stateSets);
}

// Meshes that share a state set get the same index, as the list holds it once.
void AddStateSetToSPNodeMesh(EKSPNodeMesh* mesh, osg::StateSet* stateSet, EKStateSetList& stateSets)
{
    if (mesh != nullptr && stateSet != nullptr)
        mesh->m_nMatIndex = StateSetIndex(stateSets, stateSet);
}

bool ReadDrawArraysToMesh(osg::PrimitiveSet* set, EKSPNodeMesh* mesh)
{
    return ReadDrawArraysIndices(set, mesh);
}

bool ReadDrawElementsUShortToMesh(osg::PrimitiveSet* set, EKSPNodeMesh* mesh)
{
    return ReadDrawElementsIndices<uint16_t>(set, mesh);
}

bool ReadDrawElementsUIntToMesh(osg::PrimitiveSet* set, EKSPNodeMesh* mesh)
{
    return ReadDrawElementsIndices<uint32_t>(set, mesh);
}

} // namespace EKC
