// EKIndexPackage: an extra index list of a render element with its own primitive.
#pragma once

#include <cstdint>

namespace EKC {

// 16-bit (type 0) or 32-bit (type 1) indices; the primitive is a GL primitive mode value.
struct EKIndexPackage
{
    EKIndexPackage() = default;
    EKIndexPackage(const EKIndexPackage& other);
    EKIndexPackage& operator=(const EKIndexPackage& other);
    ~EKIndexPackage();

    // Sets the count and replaces the list by a zero-filled one of n entries of the current type.
    void SetIndexNum(int n);

    int32_t m_nIndexNum = 0;
    // Owned; 2 or 4 bytes per index by m_nIndexType.
    void* m_pIndices = nullptr;
    uint32_t m_nIndexType = 0;
    unsigned char m_bPackageFlag = 1;
    uint32_t m_nPrimitiveType = 4;

private:
    void FreeIndices();
};

} // namespace EKC
