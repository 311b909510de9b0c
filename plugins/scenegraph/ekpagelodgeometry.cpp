/*
 * Copies an osg::Geometry into an EKRenderElement: vertices, normals, colours, texture coordinates
 * and indices first, then placement and box, then the state set. The vertex count must be set
 * before the primitive sets are read, because indices are checked against it. A single primitive
 * set fills the element's own index buffer; several become 16-bit packages, or one 32-bit triangle
 * list when the vertices are too many for 16 bits. Element indices past the last vertex become 0
 * and are counted per thread until TakeClampedIndexCount collects them.
 */
#include "ekpagelodgeometry.h"

#include <osg/Geometry>

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

#include "ekbbox.h"
#include "ekcolor3.h"
#include "ekfeaturepagelodnode.h"
#include "ekindexpackage.h"
#include "ekpagelodgeoreference.h"
#include "ekpagelodmaterial.h"
#include "ekprimitivetriangles.h"
#include "ekrenderelement.h"
#include "ekscenegrapharrays.h"
#include "ekscenegraphmapping.h"
#include "ekscenegraphstoredenums.h"

namespace EKC {

namespace {

// Largest index, not largest count: 65535 still fits 16 bits, which allows 65536 vertices.
constexpr uint32_t kMax16BitIndex = std::numeric_limits<uint16_t>::max();
// Packages hold 16-bit indices: more vertices than this get one 32-bit triangle list instead.
constexpr uint32_t kMaxPackageVertices = 65536;
constexpr int kPrimitiveTriangles = 4;

// Grows over all geometries read on this thread until TakeClampedIndexCount sets it back to 0.
thread_local uint32_t t_nClamped = 0;

// Replaces a bad index instead of dropping it, so the index count and the grouping into primitives
// stay as they were. With 100 vertices, 99 is kept and 100 becomes 0.
uint32_t Clamp(uint32_t index, uint32_t vertexCount)
{
    if (index < vertexCount)
        return index;
    ++t_nClamped;
    return 0;
}

// The consecutive run of a draw-arrays set, cut at the vertex count.
void ArrayRun(const osg::PrimitiveSet* set, uint32_t vertexCount, uint32_t& first, uint32_t& count)
{
    count = set->getNumIndices();
    first = count > 0 ? set->index(0) : 0;
    // The first test also keeps the subtraction from wrapping below zero. With 100 vertices, a run
    // of 20 from 90 is cut to 10, and a run from 100 is empty. Indices cut here are not added to
    // the clamped count.
    count = first >= vertexCount ? 0 : std::min(count, vertexCount - first);
}

bool IsArraySet(const osg::PrimitiveSet* set)
{
    return set->getType() == osg::PrimitiveSet::DrawArraysPrimitiveType ||
           set->getType() == osg::PrimitiveSet::DrawArrayLengthsPrimitiveType;
}

// The caller must have checked that the set's type matches Index, as the data pointer is cast
// unchecked. An empty set gives null with count 0, so loops and range copies over it do nothing.
template <typename Index>
const Index* ElementData(const osg::PrimitiveSet* set, uint32_t& count)
{
    count = set->getNumIndices();
    return count > 0 ? static_cast<const Index*>(set->getDataPointer()) : nullptr;
}

// Shared by the 16-bit and 32-bit readers. A null argument or a set of another type returns false
// and leaves the element untouched.
template <typename Index>
bool ReadElements(osg::PrimitiveSet* set, EKRenderElement* element, osg::PrimitiveSet::Type type)
{
    if (set == nullptr || element == nullptr || set->getType() != type)
        return false;
    uint32_t count = 0;
    const Index* src = ElementData<Index>(set, count);
    // The vertex count must already be set on the element; while it is 0, every index would be
    // clamped.
    const uint32_t n = element->m_nVertexNum;
    // The width of the source decides the buffer: a 32-bit set stays 32-bit even when its indices
    // are small.
    if constexpr (sizeof(Index) == 2)
    {
        element->SetIndexNum(count);
        for (uint32_t i = 0; i < count; ++i)
            element->m_pIndices16[i] = uint16_t(Clamp(src[i], n));
    }
    else
    {
        element->SetBigIndexNum(count);
        for (uint32_t i = 0; i < count; ++i)
            element->m_pIndices32[i] = Clamp(src[i], n);
    }
    element->m_bIndexed = 1;
    element->m_nPrimitiveType = ToEnginePrimitiveType(set->getMode());
    return true;
}

// Writes into the element's own index buffer with the engine's primitive type, unlike MakePackage,
// which keeps the GL mode.
void ReadSingleSet(osg::PrimitiveSet* set, EKRenderElement* element)
{
    switch (set->getType())
    {
    case osg::PrimitiveSet::DrawArraysPrimitiveType:
    case osg::PrimitiveSet::DrawArrayLengthsPrimitiveType:
        ReadDrawArraysToMesh(set, element);
        break;
    case osg::PrimitiveSet::DrawElementsUShortPrimitiveType:
        ReadDrawElementsUShortToMesh(set, element);
        break;
    case osg::PrimitiveSet::DrawElementsUIntPrimitiveType:
        ReadDrawElementsUIntToMesh(set, element);
        break;
    default:
        break;
    }
}

// One 16-bit package of the set, its mode the set's GL mode; other kinds give an empty one.
EKIndexPackage* MakePackage(osg::PrimitiveSet* set, uint32_t vertexCount)
{
    // Held by a unique_ptr while it is filled, then released to the caller, which puts it into the
    // element's package list.
    auto package = std::make_unique<EKIndexPackage>();
    package->m_nIndexType = 0;
    package->m_bPackageFlag = 1;
    package->m_nPrimitiveType = set->getMode();
    if (IsArraySet(set))
    {
        uint32_t first = 0, count = 0;
        ArrayRun(set, vertexCount, first, count);
        package->SetIndexNum(int(count));
        auto* out = static_cast<uint16_t*>(package->m_pIndices);
        // The cast loses nothing: ArrayRun ends the run at the vertex count, which
        // ReadPrimitiveSets limits to 65536 for packages, so the last index is at most 65535.
        for (uint32_t i = 0; i < count; ++i)
            out[i] = uint16_t(first + i);
        return package.release();
    }
    uint32_t count = 0;
    // Both element widths are gathered as 32-bit values so that one loop can check and narrow
    // them.
    std::vector<uint32_t> wide;
    if (set->getType() == osg::PrimitiveSet::DrawElementsUShortPrimitiveType)
    {
        const uint16_t* src = ElementData<uint16_t>(set, count);
        wide.assign(src, src + count);
    }
    else if (set->getType() == osg::PrimitiveSet::DrawElementsUIntPrimitiveType)
    {
        const uint32_t* src = ElementData<uint32_t>(set, count);
        wide.assign(src, src + count);
    }
    package->SetIndexNum(int(wide.size()));
    auto* out = static_cast<uint16_t*>(package->m_pIndices);
    // The check must come before the cast. With 100 vertices, index 70000 becomes 0 and is
    // counted; cast first, it would wrap to 4464 and the count would show a different fault or
    // none for other values.
    for (size_t i = 0; i < wide.size(); ++i)
        out[i] = uint16_t(Clamp(wide[i], vertexCount));
    return package.release();
}

void ReadPrimitiveSets(osg::Geometry* geometry, EKRenderElement* element)
{
    // Null sets are left out before counting, so a geometry with one real set still takes the
    // single-set path.
    std::vector<osg::PrimitiveSet*> sets;
    for (unsigned i = 0; i < geometry->getNumPrimitiveSets(); ++i)
        if (osg::PrimitiveSet* set = geometry->getPrimitiveSet(i))
            sets.push_back(set);
    if (sets.size() == 1)
    {
        ReadSingleSet(sets[0], element);
        return;
    }
    if (sets.empty())
        return;
    const uint32_t n = element->m_nVertexNum;
    element->m_bIndexed = 1;
    // With 65537 vertices the last index, 65536, no longer fits a package. All sets are then
    // joined into one list, which needs one common primitive type, hence triangles.
    if (n > kMaxPackageVertices)
    {
        const std::vector<uint32_t> triangles = CollectTriangles(sets);
        element->SetBigIndexNum(uint32_t(triangles.size()));
        for (size_t i = 0; i < triangles.size(); ++i)
            element->m_pIndices32[i] = Clamp(triangles[i], n);
        element->m_nPrimitiveType = kPrimitiveTriangles;
        return;
    }
    for (osg::PrimitiveSet* set : sets)
        element->m_IndexPackages.Add(MakePackage(set, n));
}

// Copies the array's colours when they are packed integers or float RGBA; true when the
// geometry has the array at all.
bool ReadColours(const osg::Array* colours, uint32_t n, EKRenderElement* element, bool specular)
{
    if (colours == nullptr)
        return false;
    const bool packed = colours->getType() == osg::Array::UIntArrayType;
    const bool floats = colours->getType() == osg::Array::Vec4ArrayType;
    if (!packed && !floats)
        return true;
    // Sized by the vertex count and filled with 0, so an array of 2 colours for 4 vertices leaves
    // the last two at 0, and surplus colours are ignored.
    std::vector<uint32_t> values(n, 0);
    const uint32_t m = std::min<uint32_t>(n, colours->getNumElements());
    if (packed)
    {
        const auto* src = static_cast<const uint32_t*>(colours->getDataPointer());
        std::copy(src, src + m, values.begin());
    }
    else
    {
        const auto* src = static_cast<const osg::Vec4*>(colours->getDataPointer());
        for (uint32_t i = 0; i < m; ++i)
            values[i] = EKColor3(src[i].r(), src[i].g(), src[i].b(), src[i].a()).GetAsRGBA();
    }
    // Both colour buffers are allocated for n entries, the length of values, so the copies fill
    // them exactly.
    if (specular)
    {
        element->SetSpecularColourNum(n);
        std::copy(values.begin(), values.end(), element->m_pSpecularColours);
    }
    else
    {
        element->SetDiffuseColorNum(n);
        std::copy(values.begin(), values.end(), element->m_pDiffuseColors);
    }
    return true;
}

// Expects normals accepted by HasUsableNormals and an element already sized by SetNormalVertexNum.
// Per-vertex normals are copied one to one; an overall normal is repeated for each vertex.
void ReadNormals(const osg::Array* normals, uint32_t n, EKRenderElement* element)
{
    if (StoredBinding(*normals) == osg::Array::BIND_PER_VERTEX)
    {
        // Zeroed first so that vertices the copy does not reach hold a zero normal rather than
        // leftover memory.
        std::fill(element->m_pNormals, element->m_pNormals + 3 * size_t(n), 0.0f);
        CopyTuplesInto(normals, element->m_pNormals, n, 3);
        return;
    }
    float first[3] = {0.0f, 0.0f, 0.0f};
    CopyTuplesInto(normals, first, 1, 3);
    for (uint32_t i = 0; i < n; ++i)
        std::copy(first, first + 3, element->m_pNormals + 3 * size_t(i));
}

// Decides before allocation whether the element gets a normal array. Null counts as unbound, and
// other bindings, such as one normal per primitive set, are refused because they do not map to
// vertices.
bool HasUsableNormals(const osg::Array* normals)
{
    const int binding = normals != nullptr ? StoredBinding(*normals) : osg::Array::BIND_OFF;
    return normals != nullptr && normals->getNumElements() > 0 &&
           (binding == osg::Array::BIND_PER_VERTEX || binding == osg::Array::BIND_OVERALL);
}

// Geo-references the element's vertices when the target asks for it, and widens its box by them.
void PlaceVertices(EKRenderElement* element, EKFeaturePageLODNode* target, unsigned char flag)
{
    const EKPageLODGeoReference geo(target, flag);
    // Starts from the box the target already has, so several geometries in one node add up.
    EKBBox box = target->GetBBox();
    WidenBox(element, box, geo.IsActive() ? &geo : nullptr);
    target->SetBBox(box);
}

void ReadTexCoords(osg::Geometry* geometry, uint32_t n, EKRenderElement* element)
{
    for (unsigned unit = 0; unit < unsigned(EKRenderElement::kMaxUnits); ++unit)
    {
        const osg::Array* coords = geometry->getTexCoordArray(unit);
        // Stops at the first unit without data instead of skipping it, so the added units have no
        // gaps: with arrays in units 0 and 2, only unit 0 is read.
        if (coords == nullptr || coords->getNumElements() == 0 || coords->getDataPointer() == nullptr)
            return;
        // Three components are kept for Vec3 arrays; other types are read as two. The copied
        // buffer is released to the element.
        const int components = coords->getType() == osg::Array::Vec3ArrayType ? 3 : 2;
        element->AddTexCoordUnit(CopyFloatTuples(coords, n, components).release(), int(n), 1, 0, components);
    }
}

} // namespace

// Widens the box by the element's vertices and, with a geo-reference, rewrites them in place as
// local coordinates. It must therefore run once per element with a geo-reference, since a second
// run would transform local values again.
void WidenBox(EKRenderElement* element, EKBBox& box, const EKPageLODGeoReference* geo)
{
    EKVec3d minimum = box.GetMinimum(), maximum = box.GetMaximum();
    bool empty = box.IsEmpty();
    float* v = element->m_pVertices;
    for (uint32_t i = 0; i < element->m_nVertexNum; ++i, v += 3)
    {
        EKVec3d p(v[0], v[1], v[2]);
        if (geo != nullptr)
        {
            p = geo->ToLocal(p.x, p.y, p.z);
            // Stored as float, while the box below is widened with the double values before
            // rounding.
            v[0] = float(p.x);
            v[1] = float(p.y);
            v[2] = float(p.z);
        }
        // The first vertex seeds an empty box, so the extents of an empty box never enter the
        // minimum and maximum. Without vertices an empty box stays empty.
        if (empty)
        {
            minimum = maximum = p;
            empty = false;
        }
        minimum = EKVec3d(std::min(minimum.x, p.x), std::min(minimum.y, p.y), std::min(minimum.z, p.z));
        maximum = EKVec3d(std::max(maximum.x, p.x), std::max(maximum.y, p.y), std::max(maximum.z, p.z));
    }
    if (!empty)
        box.SetExtents(minimum, maximum);
}

void ReadGeometryToPageLODNode(osg::Geometry* geometry, EKFeaturePageLODNode* target, const EKMatrix4d&,
                               unsigned char flag)
{
    if (geometry == nullptr || target == nullptr)
        return;
    auto* element = new EKRenderElement;
    // Added before it is filled, so a geometry without usable vertices still leaves an element in
    // the list, and a caller that counts elements sees it.
    target->GetRenderElementList().AddTail(element);
    ReadGeometryToRenderElement(geometry, element, target, flag);
    target->UpdateFlatten(element);
    target->SetUpdateFlatten(false);
}

void ReadGeometryToRenderElement(osg::Geometry* geometry, EKRenderElement* element, EKFeaturePageLODNode* target,
                                 unsigned char flag)
{
    if (geometry == nullptr || element == nullptr || target == nullptr)
        return;
    element->m_nFrontFace = 1;
    // Without vertices neither placement nor state set is read, and the target's box stays as it
    // was.
    if (!ReadGeometryArraysToRenderElement(geometry, element))
        return;
    PlaceVertices(element, target, flag);
    if (osg::StateSet* stateSet = geometry->getStateSet())
        ReadStateSetToRenderElement(element, stateSet, target);
}

// Reads the arrays in their own coordinates, without geo-reference or material. False means no
// usable vertex array, and the element has not been changed.
bool ReadGeometryArraysToRenderElement(osg::Geometry* geometry, EKRenderElement* element)
{
    const osg::Array* vertices = geometry->getVertexArray();
    if (!HasTuples(vertices, 3) || vertices->getNumElements() == 0)
        return false;
    const uint32_t n = vertices->getNumElements();
    const osg::Array* normals = geometry->getNormalArray();
    const bool withNormals = HasUsableNormals(normals);
    // The normal array's allocation also makes the vertex array.
    if (withNormals)
        element->SetNormalVertexNum(n);
    else
        element->SetVertexNum(n);
    // From here on the element's vertex count is set, which ReadPrimitiveSets relies on for its
    // checks and its choice of index width.
    CopyTuplesInto(vertices, element->m_pVertices, n, 3);
    if (withNormals)
        ReadNormals(normals, n, element);
    if (ReadColours(geometry->getColorArray(), n, element, false))
        element->m_nRenderFlags |= EKRenderElement::RF_DIFFUSE_COLORS;
    if (ReadColours(geometry->getSecondaryColorArray(), n, element, true))
        element->m_nRenderFlags |= EKRenderElement::RF_SPECULAR_COLORS;
    ReadTexCoords(geometry, n, element);
    ReadPrimitiveSets(geometry, element);
    return true;
}

bool ReadDrawArraysToMesh(osg::PrimitiveSet* set, EKRenderElement* element)
{
    if (set == nullptr || element == nullptr)
        return false;
    uint32_t first = 0, count = 0;
    ArrayRun(set, element->m_nVertexNum, first, count);
    // The count test guards the sum, which would wrap for an empty run at 0. A run of 10 from
    // 65530 ends at 65539 and needs 32-bit indices; a run of 6 ends at 65535 and still fits 16.
    if (count == 0 || first + count - 1 <= kMax16BitIndex)
    {
        element->SetIndexNum(count);
        // The run is written out as explicit indices, so the element is indexed just as one read
        // from an element set.
        for (uint32_t i = 0; i < count; ++i)
            element->m_pIndices16[i] = uint16_t(first + i);
    }
    else
    {
        element->SetBigIndexNum(count);
        for (uint32_t i = 0; i < count; ++i)
            element->m_pIndices32[i] = first + i;
    }
    element->m_bIndexed = 1;
    element->m_nPrimitiveType = ToEnginePrimitiveType(set->getMode());
    return true;
}

bool ReadDrawElementsUShortToMesh(osg::PrimitiveSet* set, EKRenderElement* element)
{
    return ReadElements<uint16_t>(set, element, osg::PrimitiveSet::DrawElementsUShortPrimitiveType);
}

bool ReadDrawElementsUIntToMesh(osg::PrimitiveSet* set, EKRenderElement* element)
{
    return ReadElements<uint32_t>(set, element, osg::PrimitiveSet::DrawElementsUIntPrimitiveType);
}

// Reading also resets, so a second call directly after returns 0. It covers the calling thread
// only and must run on the thread that read the geometry.
uint32_t TakeClampedIndexCount()
{
    const uint32_t count = t_nClamped;
    t_nClamped = 0;
    return count;
}

} // namespace EKC
