/*
 * Keeps a deep-copied list of 16-bit or 32-bit indices as raw bytes, where SetIndexNum drops the
 * old list and allocates a zeroed one sized by the current index type.
 */
#include "ekindexpackage.h"

#include <cstddef>
#include <cstring>

namespace EKC {

namespace {

size_t IndexBytes(uint32_t type)
{
    return type ? 4 : 2;
}

} // namespace

EKIndexPackage::EKIndexPackage(const EKIndexPackage& other)
{
    *this = other;
}

EKIndexPackage& EKIndexPackage::operator=(const EKIndexPackage& other)
{
    if (this == &other)
        return *this;
    m_nIndexType = other.m_nIndexType;
    m_bPackageFlag = other.m_bPackageFlag;
    m_nPrimitiveType = other.m_nPrimitiveType;
    if (other.m_pIndices && other.m_nIndexNum > 0)
    {
        // SetIndexNum sizes the buffer by m_nIndexType, so the type has to be copied first: 6
        // indices take 12 bytes as type 0 and 24 as any other type.
        SetIndexNum(other.m_nIndexNum);
        std::memcpy(m_pIndices, other.m_pIndices, size_t(other.m_nIndexNum) * IndexBytes(m_nIndexType));
    }
    else
    {
        FreeIndices();
        m_nIndexNum = 0;
    }
    return *this;
}

EKIndexPackage::~EKIndexPackage()
{
    FreeIndices();
}

void EKIndexPackage::SetIndexNum(int n)
{
    FreeIndices();
    m_nIndexNum = n > 0 ? n : 0;
    if (m_nIndexNum > 0)
        m_pIndices = new unsigned char[size_t(m_nIndexNum) * IndexBytes(m_nIndexType)]();
}

void EKIndexPackage::FreeIndices()
{
    delete[] static_cast<unsigned char*>(m_pIndices);
    m_pIndices = nullptr;
}

} // namespace EKC
