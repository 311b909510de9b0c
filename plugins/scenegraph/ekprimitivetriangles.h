// The triangles of a geometry's triangle, strip and fan sets as one list.
#pragma once

#include <cstdint>
#include <vector>

namespace osg {
class Geometry;
class PrimitiveSet;
} // namespace osg

namespace EKC {

// Every triangle of the triangle, strip and fan sets, three indices each, in set order; point
// and line sets (and kinds without indices) are left out. Draw-array-lengths runs each count on
// their own, from the set's first index.
std::vector<uint32_t> CollectTriangles(const std::vector<osg::PrimitiveSet*>& sets);

// The geometry's sets that the index readers take (draw arrays, draw array lengths, unsigned
// short and unsigned int elements), in order; runs counts what they draw one after another
// (every length of a draw-array-lengths set is its own run).
std::vector<osg::PrimitiveSet*> IndexableSets(osg::Geometry* geometry, int& runs);

} // namespace EKC
