/*
 * Stores a mesh's arrays, each in a unique_ptr with its count, and makes deep copies of them. The
 * attribute setters go through StoreArray, which either adopts a new[] array or copies it. Setters
 * leave the vertex options alone, so the caller must keep those bits in step with the arrays; only
 * ComputerSmoothNormals sets its own bit.
 */
#include "eksimplemesh.h"

#include <algorithm>

#include "ekmath.h"

namespace EKC {

namespace {

template <class T>
std::unique_ptr<T[]> CopyArray(const T* source, size_t size)
{
    // An absent or empty source gives null, so a copied mesh has no zero-length arrays.
    if (source == nullptr || size == 0) {
        return nullptr;
    }
    std::unique_ptr<T[]> copy(new T[size]);
    std::copy(source, source + size, copy.get());
    return copy;
}

// Adopts or copies an array; handing back the array already held only changes the count.
template <class T>
void StoreArray(std::unique_ptr<T[]>& slot, uint32_t& slotCount, T* source, uint32_t count, size_t components,
                bool copy)
{
    // The new copy is complete before the assignment frees the old array, so source may be the
    // array already held. The size is in elements: 10 vertices of 3 components copy 30 floats.
    if (copy) {
        slot = CopyArray(source, size_t(count) * components);
    } else if (source != slot.get()) {
        // The slot will free this with delete[], so source must come from new[] and the caller
        // must not free it. The test above matters because resetting to the held pointer would
        // free the array and keep its address.
        slot.reset(source);
    }
    slotCount = slot ? count : 0;
}

} // namespace

EKSimpleMesh::EKSimpleMesh() = default;

EKSimpleMesh::EKSimpleMesh(const EKSimpleMesh& other)
{
    *this = other;
}

EKSimpleMesh& EKSimpleMesh::operator=(const EKSimpleMesh& other)
{
    // Returning early also keeps pointers taken from this mesh's getters valid, as copying would
    // replace the arrays.
    if (this == &other) {
        return *this;
    }
    m_nOpType = other.m_nOpType;
    m_nVertexOptions = other.m_nVertexOptions;
    m_nPolygonFrontFace = other.m_nPolygonFrontFace;
    m_bUseIndex = other.m_bUseIndex;
    m_nMaterialID = other.m_nMaterialID;
    m_SingleColor = other.m_SingleColor;
    m_Matrix = other.m_Matrix;
    m_nFlag = other.m_nFlag;
    SetVertices(other.m_pVertices.get(), other.m_nVertexCount, true);
    SetNormals(other.m_pNormals.get(), other.m_nNormalCount, true);
    SetTexCoords(other.m_pTexCoords.get(), other.m_nTexCoordCount, true);
    SetColors(other.m_pColors.get(), other.m_nColorCount, true);
    SetSecondColors(other.m_pSecondColors.get(), other.m_nSecondColorCount, true);
    // Copied directly because SetIndexes only adopts and frees the other width. The width that
    // other lacks comes out null.
    m_pIndexes16 = CopyArray(other.m_pIndexes16.get(), other.m_nIndexCount);
    m_pIndexes32 = CopyArray(other.m_pIndexes32.get(), other.m_nIndexCount);
    m_nIndexCount = (m_pIndexes16 || m_pIndexes32) ? other.m_nIndexCount : 0;
    return *this;
}

EKSimpleMesh::~EKSimpleMesh() = default;

void EKSimpleMesh::SetVertices(float* vertices, uint32_t count, bool copy)
{
    StoreArray(m_pVertices, m_nVertexCount, vertices, count, 3, copy);
}

void EKSimpleMesh::SetNormals(float* normals, uint32_t count, bool copy)
{
    StoreArray(m_pNormals, m_nNormalCount, normals, count, 3, copy);
}

void EKSimpleMesh::SetTexCoords(float* texCoords, uint32_t count, bool copy)
{
    StoreArray(m_pTexCoords, m_nTexCoordCount, texCoords, count, 2, copy);
}

void EKSimpleMesh::SetColors(uint32_t* colors, uint32_t count, bool copy)
{
    StoreArray(m_pColors, m_nColorCount, colors, count, 1, copy);
}

void EKSimpleMesh::SetSecondColors(uint32_t* colors, uint32_t count, bool copy)
{
    StoreArray(m_pSecondColors, m_nSecondColorCount, colors, count, 1, copy);
}

void EKSimpleMesh::SetIndexes(uint16_t* indexes, uint32_t count)
{
    // Both widths share m_nIndexCount, so the other array has to go before the count changes. A
    // null array leaves the mesh without indices.
    m_pIndexes32.reset();
    StoreArray(m_pIndexes16, m_nIndexCount, indexes, count, 1, false);
}

void EKSimpleMesh::SetIndexes(uint32_t* indexes, uint32_t count)
{
    m_pIndexes16.reset();
    StoreArray(m_pIndexes32, m_nIndexCount, indexes, count, 1, false);
}

bool EKSimpleMesh::ComputerSmoothNormals()
{
    // The 16-bit call also serves a mesh without indices, passing a null index pointer.
    float* normals = m_pIndexes32
                         ? EKMath::ComputerSmoothNormals(m_pVertices.get(), m_pIndexes32.get(), m_nVertexCount,
                                                         m_nIndexCount, m_bUseIndex, m_nOpType)
                         : EKMath::ComputerSmoothNormals(m_pVertices.get(), m_pIndexes16.get(), m_nVertexCount,
                                                         m_nIndexCount, m_bUseIndex, m_nOpType);
    if (normals == nullptr) {
        return false;
    }
    // Adopts the returned array, one normal per vertex, and frees the old normals. A null result
    // has already returned, leaving normals and options unchanged.
    SetNormals(normals, m_nVertexCount);
    m_nVertexOptions |= VO_NORMALS;
    return true;
}

} // namespace EKC
