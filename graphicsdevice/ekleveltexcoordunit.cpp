/*
 * Manages the lifetime of one coordinate array: an owning unit deep-copies and deletes its floats,
 * a non-owning one passes the bare pointer on and leaves freeing to somebody else.
 */
#include "ekleveltexcoordunit.h"

#include <algorithm>
#include <cstddef>

namespace EKC {

EKLevelTexCoordUnit::EKLevelTexCoordUnit(int components) : m_nComponents(components) {}

// A negative count becomes 0 instead of wrapping to a huge unsigned value.
EKLevelTexCoordUnit::EKLevelTexCoordUnit(float* data, int count, unsigned char ownData, int stride, int components)
    : m_pData(data),
      m_nStride(stride),
      m_nCount(count > 0 ? static_cast<uint32_t>(count) : 0u),
      m_nComponents(components),
      m_bOwnData(ownData)
{
}

EKLevelTexCoordUnit::EKLevelTexCoordUnit(const EKLevelTexCoordUnit& other)
{
    CopyFrom(other);
}

EKLevelTexCoordUnit& EKLevelTexCoordUnit::operator=(const EKLevelTexCoordUnit& other)
{
    if (this == &other)
        return *this;
    // The old flag decides about the old array, so this has to come before CopyFrom overwrites
    // m_bOwnData.
    if (m_bOwnData)
        delete[] m_pData;
    m_pData = nullptr;
    CopyFrom(other);
    return *this;
}

EKLevelTexCoordUnit::~EKLevelTexCoordUnit()
{
    if (m_bOwnData)
        delete[] m_pData;
}

void EKLevelTexCoordUnit::Initialize(int components)
{
    m_pData = nullptr;
    m_nStride = 0;
    m_nCount = 0;
    m_nComponents = components;
    m_bOwnData = 1;
}

void EKLevelTexCoordUnit::CopyFrom(const EKLevelTexCoordUnit& other)
{
    m_bOwnData = other.m_bOwnData;
    m_nCount = other.m_nCount;
    m_nStride = other.m_nStride;
    m_nComponents = other.m_nComponents;
    if (!other.m_bOwnData)
    {
        m_pData = other.m_pData;
        return;
    }
    // 4 vertices of 2 components give 8 floats; a component count of zero or less copies nothing
    // and leaves the pointer null.
    const size_t floats = other.m_nComponents > 0 ? size_t(other.m_nCount) * size_t(other.m_nComponents) : 0;
    if (!other.m_pData || floats == 0)
    {
        m_pData = nullptr;
        return;
    }
    m_pData = new float[floats];
    std::copy(other.m_pData, other.m_pData + floats, m_pData);
}

} // namespace EKC
