// The triangles of a geometry's triangle, strip and fan sets as one list.
#pragma once

#include <cstdint>
#include <vector>

namespace osg {
class PrimitiveSet;
} // namespace osg

namespace EKC {

// Every triangle of the triangle, strip and fan sets, three indices each, in set order; point
// and line sets (and kinds without indices) are left out. Draw-array-lengths runs each count on
// their own.
std::vector<uint32_t> CollectTriangles(const std::vector<osg::PrimitiveSet*>& sets);

} // namespace EKC
