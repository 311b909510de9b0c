/*
 * Copies float or double vertex attributes into plain float arrays with a chosen number of
 * components. HasTuples decides whether an array can be read, and CopyTuplesInto repeats that test
 * before it picks the component type, so a null or unsuitable array copies nothing.
 */
#include "ekscenegrapharrays.h"

#include <osg/Array>

#include <algorithm>

namespace EKC {

namespace {

template <typename Component>
void CopyTuples(const osg::Array* array, float* out, uint32_t count, int dims)
{
    const auto* src = static_cast<const Component*>(array->getDataPointer());
    // Components past dims are stepped over: for a Vec4 array and dims 3, entry 1 is read from
    // src[4] to src[6] and written to out[3] to out[5].
    const unsigned stride = array->getDataSize();
    const uint32_t n = std::min<uint32_t>(count, array->getNumElements());
    for (uint32_t i = 0; i < n; ++i)
        for (int d = 0; d < dims; ++d)
            out[size_t(i) * dims + d] = float(src[size_t(i) * stride + d]);
}

} // namespace

bool HasTuples(const osg::Array* array, int dims)
{
    return array != nullptr && array->getDataSize() >= dims &&
           (array->getDataType() == GL_FLOAT || array->getDataType() == GL_DOUBLE);
}

void CopyTuplesInto(const osg::Array* array, float* out, uint32_t count, int dims)
{
    if (!HasTuples(array, dims))
        return;
    if (array->getDataType() == GL_DOUBLE)
        CopyTuples<double>(array, out, count, dims);
    else
        CopyTuples<float>(array, out, count, dims);
}

std::unique_ptr<float[]> CopyFloatTuples(const osg::Array* array, uint32_t count, int dims)
{
    // The trailing () zeroes the new array; without it, entries the source lacks would be
    // undefined.
    std::unique_ptr<float[]> out(new float[size_t(count) * dims]());
    CopyTuplesInto(array, out.get(), count, dims);
    return out;
}

} // namespace EKC
