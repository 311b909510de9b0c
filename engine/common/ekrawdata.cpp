/*
 * Manages the single new[] buffer of an object, with the size kept at 0 whenever the pointer is
 * null.
 */
#include "ekrawdata.h"

#include <cstring>

namespace EKC {

EKRawData::~EKRawData()
{
    Release();
}

void EKRawData::SetData(unsigned char* pData, unsigned int nSize)
{
    // Setting the buffer already held must not free it; only the size changes then.
    if (pData != m_pData)
        delete[] m_pData;
    m_pData = pData;
    m_nSize = pData ? nSize : 0;
}

void EKRawData::SetDataCopy(const unsigned char* pData, unsigned int nSize)
{
    unsigned char* pCopy = nullptr;
    if (pData && nSize > 0)
    {
        pCopy = new unsigned char[nSize];
        std::memcpy(pCopy, pData, nSize);
    }
    // The copy exists before SetData frees the old buffer, so pData may point into that buffer.
    // Empty input clears the object.
    SetData(pCopy, pCopy ? nSize : 0);
}

unsigned char* EKRawData::DetachData()
{
    unsigned char* p = m_pData;
    m_pData = nullptr;
    m_nSize = 0;
    return p;
}

void EKRawData::Release()
{
    delete[] m_pData;
    m_pData = nullptr;
    m_nSize = 0;
}

} // namespace EKC
