/*
 * Turns a scene graph into nodes and meshes in stages. ReadNodeToBinModelNode sends groups through
 * WalkGroup, which gets the same function for recursion, paged LODs to ReadPagedLOD and geodes to
 * ReadGeode. Each geometry is smoothed in place, then ReadGeometryToBinMesh fills its mesh in a
 * fixed order: positions give the vertex count that repeated values and the index width depend on,
 * and texture coordinates must be stored before the state set is read. The matrix is passed down
 * beside the target, and one state set list serves the whole walk so that material indices agree
 * between meshes.
 */
#include "ekbinnodeconverter.h"

#include <osg/Geode>
#include <osg/Geometry>
#include <osg/PagedLOD>
#include <osg/Texture>
#include <osgUtil/SmoothingVisitor>

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

#include "ekbbox.h"
#include "ekbinmodelnode.h"
#include "ekbsphere.h"
#include "ekcolor3.h"
#include "ekmatrix4d.h"
#include "eknodewalk.h"
#include "ekprimitivetriangles.h"
#include "ekscenegrapharrays.h"
#include "ekscenegraphmapping.h"
#include "ekscenegraphstoredenums.h"

namespace EKC {

namespace {

// With 65535 vertices the largest valid index is 65534 and 16 bits are used; 65536 vertices go to
// the 32-bit list.
constexpr uint32_t kMax16BitVertices = std::numeric_limits<uint16_t>::max();

// Grows the node's box and sphere by the same box. The sphere is rebuilt from the stored centre
// and radius, so bounds left by an earlier geode or paged LOD are extended, not replaced.
void WidenBounds(EKBinModelNode* target, const EKBBox& box)
{
    if (box.IsEmpty())
        return;
    target->m_BBox.Merge(box);
    EKBSphere sphere(target->m_vCentre, target->m_dRadius);
    sphere.ExpandBy(box);
    target->m_vCentre = sphere.GetCenter();
    target->m_dRadius = sphere.GetRadius();
}

EKBBox ToBox(const osg::BoundingBox& box)
{
    // An invalid osg box has its minimum above its maximum, so its corners must not be copied.
    if (!box.valid())
        return EKBBox();
    return EKBBox(EKVec3d(box.xMin(), box.yMin(), box.zMin()), EKVec3d(box.xMax(), box.yMax(), box.zMax()));
}

// Puts the LOD's sphere and range mode on target, appends one child per range, then fills names
// and loaded children by position. With three ranges, three names and one loaded child, three
// nodes are added and only the first is walked; the others keep just their range and name.
void ReadPagedLOD(osg::PagedLOD* lod, EKBinModelNode* target, const EKMatrix4d& matrix, EKStateSetList& stateSets)
{
    const osg::Vec3d centre = SelectionCentre(*lod);
    target->m_vCentre = EKVec3d(centre.x(), centre.y(), centre.z());
    target->m_dRadius = lod->getRadius();
    target->m_nRangeMode = StoredRangeMode(*lod);
    // Children an earlier sibling walked into the same target keep their places.
    const size_t base = target->GetChildren().size();
    for (unsigned i = 0; i < lod->getNumRanges(); ++i)
    {
        target->m_ranges.Add(EKPoint2d(lod->getMinRange(i), lod->getMaxRange(i)));
        target->AddChild(new EKBinModelNode);
    }
    // Offsetting by base meets the nodes just added: with two children already there, the name of
    // level 0 goes to slot 2. Names beyond the array's current size are dropped.
    EKArray<EKString>& names = target->GetFileNames();
    for (unsigned i = 0; i < lod->getNumFileNames() && base + i < size_t(names.GetSize()); ++i)
        names[EKint(base + i)] = lod->getFileName(i).c_str();
    const auto& children = target->GetChildren();
    // The recursion adds below the level's own node, not to target, so this reference stays valid
    // during the loop.
    for (unsigned i = 0; i < lod->getNumChildren() && base + i < children.size(); ++i)
        ReadNodeToBinModelNode(lod->getChild(i), children[base + i].get(), matrix, stateSets);
}

// Under an identity matrix the vertices are final and the geode's own box serves. Otherwise that
// box would be in untransformed coordinates, so the moved vertices are merged into a local one. A
// drawable that is no geometry yields null, which the callee ignores.
void ReadGeode(osg::Geode* geode, EKBinModelNode* target, const EKMatrix4d& matrix, EKStateSetList& stateSets)
{
    if (matrix == EKMatrix4d::IDENTITY)
    {
        for (unsigned i = 0; i < geode->getNumDrawables(); ++i)
            ReadGeometryToBinModelNode(geode->getDrawable(i)->asGeometry(), target, stateSets, matrix, false, nullptr);
        // After smoothing, so the box is of the converted geometries.
        geode->dirtyBound();
        WidenBounds(target, ToBox(geode->getBoundingBox()));
        return;
    }
    EKBBox box;
    for (unsigned i = 0; i < geode->getNumDrawables(); ++i)
        ReadGeometryToBinModelNode(geode->getDrawable(i)->asGeometry(), target, stateSets, matrix, true, &box);
    WidenBounds(target, box);
}

// Vertices of a vec3 array, or a third of a float array's elements; 0 for other arrays.
uint32_t VertexCount(const osg::Array* vertices)
{
    if (vertices == nullptr)
        return 0;
    if (vertices->getType() == osg::Array::Vec3ArrayType)
        return vertices->getNumElements();
    if (vertices->getType() == osg::Array::FloatArrayType)
        return vertices->getNumElements() / 3;
    return 0;
}

// Moves (or turns) triples in place, widening box by each result; without write the floats
// are left as they were.
void TransformTriples(std::vector<float>& floats, size_t from, const EKMatrix4d& matrix, bool write, bool isNormal,
                      bool rotated, EKBBox* box)
{
    // Normals take the rotation part alone, as a translation would shift a direction as if it were
    // a point.
    const EKMatrix3d rotation = matrix.GetRotationMatrix();
    // Starting at from keeps floats of an earlier copy from being moved twice. An incomplete last
    // triple is passed over: with 7 floats, i takes 0 and 3 and stops at 6.
    for (size_t i = from; i + 3 <= floats.size(); i += 3)
    {
        EKVec3d v(floats[i], floats[i + 1], floats[i + 2]);
        if (!isNormal)
            v = v.MultiplyMatrix(matrix);
        else if (rotated)
        {
            v = v.MultiplyMatrix(rotation);
            v.Normalize();
        }
        if (write)
        {
            floats[i] = float(v.x);
            floats[i + 1] = float(v.y);
            floats[i + 2] = float(v.z);
        }
        if (box != nullptr)
            box->Merge(v);
    }
}

// Unsigned ints count as already packed and are returned unchanged; float and byte colours go
// through EKColor3. The default branch casts to a vec4ub array untested, so the array must have
// passed IsColourArray, and i must be below its element count.
uint32_t PackedColour(const osg::Array* array, unsigned i)
{
    EKColor3 colour;
    switch (array->getType())
    {
    case osg::Array::UIntArrayType:
        return (*static_cast<const osg::UIntArray*>(array))[i];
    case osg::Array::Vec4ArrayType:
    {
        const osg::Vec4& c = (*static_cast<const osg::Vec4Array*>(array))[i];
        colour.SetValue4f(c.r(), c.g(), c.b(), c.a());
        break;
    }
    default:
    {
        const osg::Vec4ub& c = (*static_cast<const osg::Vec4ubArray*>(array))[i];
        colour.SetValue4i(c.r(), c.g(), c.b(), c.a());
        break;
    }
    }
    return colour.GetAsRGBA();
}

// Admits exactly the types PackedColour reads; one added here needs its own case there, or it
// would be read as vec4ub.
bool IsColourArray(const osg::Array* array)
{
    const osg::Array::Type type = array->getType();
    return type == osg::Array::UIntArrayType || type == osg::Array::Vec4ArrayType ||
           type == osg::Array::Vec4ubArrayType;
}

} // namespace

void ReadNodeToBinModelNode(osg::Node* node, EKBinModelNode* target, const EKMatrix4d& matrix,
                            EKStateSetList& stateSets)
{
    if (node == nullptr || target == nullptr)
        return;
    // The two tests are independent because a geode can also answer asGroup. A geometry reached as
    // a plain child matches neither and adds nothing.
    if (osg::Group* group = node->asGroup())
        WalkGroup(group, target, matrix, stateSets, &ReadNodeToBinModelNode,
                  [&](osg::PagedLOD* lod) { ReadPagedLOD(lod, target, matrix, stateSets); });
    if (osg::Geode* geode = node->asGeode())
        ReadGeode(geode, target, matrix, stateSets);
}

void ReadGeometryToBinModelNode(osg::Geometry* geometry, EKBinModelNode* node, EKStateSetList& stateSets,
                                const EKMatrix4d& matrix, bool transform, EKBBox* box)
{
    if (geometry == nullptr || node == nullptr)
        return;
    osgUtil::SmoothingVisitor::smooth(*geometry, osg::PI);
    // The mesh joins the node before it is filled, so a geometry without vertices still leaves a
    // mesh behind.
    node->m_meshes.push_back(std::make_unique<EKBinMesh>());
    ReadGeometryToBinMesh(geometry, node->m_meshes.back().get(), stateSets, matrix, transform, box);
}

void ReadGeometryToBinMesh(osg::Geometry* geometry, EKBinMesh* mesh, EKStateSetList& stateSets,
                           const EKMatrix4d& matrix, bool transform, EKBBox* box)
{
    if (geometry == nullptr || mesh == nullptr)
        return;
    // A missing or unsupported position array gives 0, and overall normals and colours are then
    // repeated zero times.
    const uint32_t n = VertexCount(geometry->getVertexArray());
    const bool rotated = !(matrix.GetRotationMatrix() == EKMatrix3d::IDENTITY);
    constexpr int kPerVertex = osg::Array::BIND_PER_VERTEX;
    CopyArrayToBinMesh(geometry->getVertexArray(), mesh->m_vertices, n, kPerVertex, 3, matrix, transform, false,
                       rotated, box);
    if (const osg::Array* normals = geometry->getNormalArray())
        CopyArrayToBinMesh(normals, mesh->m_normals, n, StoredBinding(*normals), 3, matrix, transform, true, rotated,
                           nullptr);
    if (const osg::Array* colours = geometry->getColorArray())
        CopyColorsToBinMesh(colours, mesh->m_colours, n, StoredBinding(*colours));
    if (const osg::Array* colours = geometry->getSecondaryColorArray())
        CopyColorsToBinMesh(colours, mesh->m_secondColours, n, StoredBinding(*colours));
    for (unsigned unit = 0; unit < geometry->getNumTexCoordArrays(); ++unit)
    {
        const osg::Array* texCoords = geometry->getTexCoordArray(unit);
        // Empty units leave no placeholder, so layers close up: with units 0 and 2 filled, unit 2
        // becomes layer 1. The limit below therefore counts filled units.
        if (texCoords == nullptr || texCoords->getNumElements() == 0)
            continue;
        if (mesh->m_texCoords.size() == size_t(EKBinMesh::MAX_TEXCOORD_LAYERS))
            break;
        mesh->m_texCoords.emplace_back();
        CopyArrayToBinMesh(texCoords, mesh->m_texCoords.back(), n, kPerVertex, 2, matrix, false, false, false,
                           nullptr);
    }
    for (unsigned i = 0; i < geometry->getNumPrimitiveSets(); ++i)
        if (osg::PrimitiveSet* set = geometry->getPrimitiveSet(i))
            AddTrianglesToBinMesh(set, mesh, n);
    mesh->m_indices16.shrink_to_fit();
    mesh->m_indices32.shrink_to_fit();
    if (osg::StateSet* stateSet = geometry->getStateSet())
        AddStateSetToBinMesh(mesh, stateSet, stateSets);
}

void CopyArrayToBinMesh(const osg::Array* array, EKBinArray& record, uint32_t vertexCount, int binding,
                        int components, const EKMatrix4d& matrix, bool transform, bool isNormal, bool rotated,
                        EKBBox* box)
{
    if (array == nullptr || array->getNumElements() == 0)
        return;
    // Set before the type test, so an array of another type leaves a record marked as floats with
    // nothing added.
    record.m_nKind = EKBinArray::KIND_FLOATS;
    const size_t from = record.m_floats.size();
    const bool isFloats = array->getType() == osg::Array::FloatArrayType;
    const bool isVectors = array->getType() == osg::Array::Vec2ArrayType ||
                           array->getType() == osg::Array::Vec3ArrayType;
    if (!isFloats && !isVectors)
        return;
    // Pairs such as texture coordinates are never moved. A box alone is reason enough to run the
    // triples, since it needs the moved positions.
    const bool moves = (transform || box != nullptr) && components > 2;
    // Bindings other than these two, such as one per primitive set, add no floats.
    if (binding == osg::Array::BIND_PER_VERTEX)
    {
        // Counts floats, not elements: 4 vec3 elements of size 3 give 12, as do 12 single floats
        // of size 1.
        const uint32_t floats = array->getNumElements() * array->getDataSize();
        if (isFloats || int(array->getDataSize()) == components)
        {
            const auto* src = static_cast<const float*>(array->getDataPointer());
            record.m_floats.insert(record.m_floats.end(), src, src + floats);
        }
        else if (HasTuples(array, components))
        {
            // A vec3 array read for two components: its leading two.
            const uint32_t count = array->getNumElements();
            record.m_floats.resize(from + size_t(count) * components);
            CopyTuplesInto(array, record.m_floats.data() + from, count, components);
        }
        if (moves)
            TransformTriples(record.m_floats, from, matrix, transform, isNormal, rotated, box);
    }
    else if (binding == osg::Array::BIND_OVERALL)
    {
        // Zeros fill components the array lacks: a vec2 (5, 6) read for three gives (5, 6, 0). The
        // copy is limited by the element count for a float array but by the element's width for
        // vectors, so it stays within the data.
        std::vector<float> first(size_t(components), 0.0f);
        const auto* src = static_cast<const float*>(array->getDataPointer());
        std::copy(src, src + std::min<size_t>(size_t(components), isFloats ? array->getNumElements() : array->getDataSize()),
                  first.begin());
        // Moved once before being repeated, so the matrix is applied a single time.
        if (moves)
            TransformTriples(first, 0, matrix, transform, isNormal, rotated, box);
        record.m_floats.reserve(from + size_t(vertexCount) * components);
        for (uint32_t i = 0; i < vertexCount; ++i)
            record.m_floats.insert(record.m_floats.end(), first.begin(), first.end());
    }
}

void CopyColorsToBinMesh(const osg::Array* array, EKBinArray& record, uint32_t vertexCount, int binding)
{
    if (array == nullptr || array->getNumElements() == 0)
        return;
    record.m_nKind = EKBinArray::KIND_COLOURS;
    if (!IsColourArray(array))
        return;
    if (binding == osg::Array::BIND_PER_VERTEX)
    {
        record.m_colours.reserve(record.m_colours.size() + array->getNumElements());
        for (unsigned i = 0; i < array->getNumElements(); ++i)
            record.m_colours.push_back(PackedColour(array, i));
    }
    else if (binding == osg::Array::BIND_OVERALL)
    {
        // Concerns unsigned int arrays alone: an overall vec4 or vec4ub colour packing to the same
        // value is still repeated for each vertex.
        if (array->getType() == osg::Array::UIntArrayType && PackedColour(array, 0) == 0xFFFFFFFFu)
            return;
        record.m_colours.insert(record.m_colours.end(), vertexCount, PackedColour(array, 0));
    }
}

void AddTrianglesToBinMesh(osg::PrimitiveSet* set, EKBinMesh* mesh, uint32_t vertexCount)
{
    if (set == nullptr || mesh == nullptr)
        return;
    // Strips and fans come back as separate triples, so sets of different modes can share one
    // list: a strip of 5 distinct vertices adds 3 triangles, or 9 indices.
    const std::vector<uint32_t> triangles = CollectTriangles({set});
    if (triangles.empty())
        return;
    // The width follows the mesh's vertex count, not this set's indices, so all sets of a mesh
    // reach the same list. Narrowing loses nothing while every index is below vertexCount.
    if (vertexCount <= kMax16BitVertices)
    {
        mesh->m_nIndexKind = EKBinMesh::INDEX_16;
        mesh->m_indices16.insert(mesh->m_indices16.end(), triangles.begin(), triangles.end());
    }
    else
    {
        mesh->m_nIndexKind = EKBinMesh::INDEX_32;
        mesh->m_indices32.insert(mesh->m_indices32.end(), triangles.begin(), triangles.end());
    }
}

void AddStateSetToBinMesh(EKBinMesh* mesh, osg::StateSet* stateSet, EKStateSetList& stateSets)
{
    if (mesh == nullptr || stateSet == nullptr)
        return;
    mesh->m_nMaterialIndex = StateSetIndex(stateSets, stateSet);
    // The unit number is not kept: textures on units 0 and 1 both refer to coordinate layer 0, or
    // to -1 when the mesh has no coordinates.
    const int texCoordSet = mesh->m_texCoords.empty() ? -1 : 0;
    const osg::StateSet::TextureAttributeList& units = stateSet->getTextureAttributeList();
    for (unsigned unit = 0; unit < units.size(); ++unit)
    {
        const auto* texture =
            dynamic_cast<const osg::Texture*>(stateSet->getTextureAttribute(unit, osg::StateAttribute::TEXTURE));
        // An image held only in memory has no file name and so adds no reference.
        const osg::Image* image = texture != nullptr ? texture->getImage(0) : nullptr;
        if (image != nullptr && !image->getFileName().empty())
            mesh->m_texRefs.push_back(EKBinTexRef{0, texCoordSet});
    }
}

} // namespace EKC
