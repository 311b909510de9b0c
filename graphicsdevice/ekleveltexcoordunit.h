// EKLevelTexCoordUnit: one texture-coordinate array of a render element.
#pragma once

#include <cstdint>

namespace EKC {

// m_nComponents floats per vertex; the unit frees (and deep-copies) its data only when it owns
// it, otherwise copies share the pointer.
class EKLevelTexCoordUnit
{
public:
    explicit EKLevelTexCoordUnit(int components = 2);
    // Takes the pointer over without copying.
    EKLevelTexCoordUnit(float* data, int count, unsigned char ownData, int stride, int components);
    EKLevelTexCoordUnit(const EKLevelTexCoordUnit& other);
    EKLevelTexCoordUnit& operator=(const EKLevelTexCoordUnit& other);
    ~EKLevelTexCoordUnit();

    // An empty owning unit; the data held before is forgotten, not freed.
    void Initialize(int components);

    float* m_pData = nullptr;
    int32_t m_nStride = 0;
    uint32_t m_nCount = 0;
    int32_t m_nComponents = 2;
    unsigned char m_bOwnData = 1;

private:
    void CopyFrom(const EKLevelTexCoordUnit& other);
};

} // namespace EKC
