/*
 * Flattens primitive sets into a list of triangle indices and picks the sets that can become index
 * lists. CollectTriangles tells the sets apart by kind, writes draw arrays out as counted
 * sequences, and lets AppendTriangles cut the indices into triangles through EKMath. Indices are
 * not compared with the vertex count here, so the caller has to deal with those that lie past it.
 */
#include "ekprimitivetriangles.h"

#include <osg/Geometry>
#include <osg/PrimitiveSet>

#include "ekmath.h"
#include "ekscenegraphmapping.h"
#include "eksimplemesh.h"

namespace EKC {

namespace {

bool IsTriangleType(int type)
{
    return type == EKSimpleMesh::OP_TRIANGLES || type == EKSimpleMesh::OP_TRIANGLE_STRIP ||
           type == EKSimpleMesh::OP_TRIANGLE_FAN;
}

// EKMath unrolls strips and fans from the index count and the type. A triangle for which it
// returns false is left out, so fewer than triangles × 3 indices may be added.
template <typename Index>
void AppendTriangles(std::vector<uint32_t>& out, const Index* indices, uint32_t count, int type)
{
    const uint32_t triangles = EKMath::ComputeTraingleNum(count, count, true, type);
    for (uint32_t k = 0; k < triangles; ++k)
    {
        uint32_t i0 = 0, i1 = 0, i2 = 0;
        if (EKMath::GetTraingleVerticeIndex(k, i0, i1, i2, indices, true, type))
            out.insert(out.end(), {i0, i1, i2});
    }
}

// Writes the run out as indices so that it can share AppendTriangles: first 10 and count 4 give
// 10, 11, 12, 13.
void AppendSequenceTriangles(std::vector<uint32_t>& out, uint32_t first, uint32_t count, int type)
{
    std::vector<uint32_t> run(count);
    for (uint32_t i = 0; i < count; ++i)
        run[i] = first + i;
    AppendTriangles(out, run.data(), count, type);
}

} // namespace

// Entries must not be null; IndexableSets leaves nulls out of its list.
std::vector<uint32_t> CollectTriangles(const std::vector<osg::PrimitiveSet*>& sets)
{
    std::vector<uint32_t> out;
    for (osg::PrimitiveSet* set : sets)
    {
        const int type = ToEnginePrimitiveType(set->getMode());
        if (!IsTriangleType(type))
            continue;
        if (const auto* lengths = dynamic_cast<const osg::DrawArrayLengths*>(set))
        {
            // Lengths follow one another in the vertex array: from first 10, lengths 3 and 4 cover
            // 10 to 12 and 13 to 16, and no triangle spans the two.
            uint32_t first = uint32_t(lengths->getFirst());
            for (const GLsizei length : *lengths)
            {
                AppendSequenceTriangles(out, first, uint32_t(length), type);
                first += uint32_t(length);
            }
        }
        else if (const auto* arrays = dynamic_cast<const osg::DrawArrays*>(set))
            AppendSequenceTriangles(out, uint32_t(arrays->getFirst()), uint32_t(arrays->getCount()), type);
        else if (const auto* shorts = dynamic_cast<const osg::DrawElementsUShort*>(set))
            AppendTriangles(out, shorts->empty() ? nullptr : &shorts->front(), uint32_t(shorts->size()), type);
        else if (const auto* ints = dynamic_cast<const osg::DrawElementsUInt*>(set))
            AppendTriangles(out, ints->empty() ? nullptr : &ints->front(), uint32_t(ints->size()), type);
        else if (const auto* bytes = dynamic_cast<const osg::DrawElementsUByte*>(set))
        {
            const std::vector<uint32_t> wide(bytes->begin(), bytes->end());
            AppendTriangles(out, wide.data(), uint32_t(wide.size()), type);
        }
    }
    return out;
}

std::vector<osg::PrimitiveSet*> IndexableSets(osg::Geometry* geometry, int& runs)
{
    std::vector<osg::PrimitiveSet*> sets;
    runs = 0;
    for (unsigned i = 0; i < geometry->getNumPrimitiveSets(); ++i)
    {
        osg::PrimitiveSet* set = geometry->getPrimitiveSet(i);
        if (set == nullptr)
            continue;
        switch (set->getType())
        {
        case osg::PrimitiveSet::DrawArrayLengthsPrimitiveType:
            // Three lengths count as 3 runs though the set is added once, so runs can exceed the
            // size of the returned list.
            runs += int(static_cast<osg::DrawArrayLengths*>(set)->size());
            break;
        case osg::PrimitiveSet::DrawArraysPrimitiveType:
        case osg::PrimitiveSet::DrawElementsUShortPrimitiveType:
        case osg::PrimitiveSet::DrawElementsUIntPrimitiveType:
            runs += 1;
            break;
        default:
            // Continues the for loop, so the set is neither counted nor added; a break here would
            // add it.
            continue;
        }
        sets.push_back(set);
    }
    return sets;
}

} // namespace EKC
