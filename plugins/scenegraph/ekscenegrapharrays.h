// Copies of scene-graph vertex attribute arrays into the engine's float arrays.
#pragma once

#include <cstdint>
#include <memory>

namespace osg {
class Array;
} // namespace osg

namespace EKC {

// Whether the array holds float or double tuples of at least dims components.
bool HasTuples(const osg::Array* array, int dims);
// Copies count entries of the array's first dims components into out (dims floats each);
// entries the array lacks are left alone. Nothing is copied unless HasTuples.
void CopyTuplesInto(const osg::Array* array, float* out, uint32_t count, int dims);
// The same into a new array whose missing entries are 0.
std::unique_ptr<float[]> CopyFloatTuples(const osg::Array* array, uint32_t count, int dims);

} // namespace EKC
