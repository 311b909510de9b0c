/*
 * Holds the geometry, colours, indices, texture layers and material of one drawable mesh, and
 * measures and picks it on the CPU. Producers size an array first and then fill it by index;
 * resizing discards the old contents. A bit set in m_nExternalDataFlag marks an array or the
 * material as shared, so copying passes on its pointer and releasing leaves it alone, while
 * unmarked data is deep-copied and deleted. Area and picking both walk triangles through
 * GetTriangle, after IsPickable has confirmed that there is something to walk.
 */
#include "ekrenderelement.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "ekimagedata.h"
#include "ekmaterial.h"
#include "ekmath.h"
#include "ektexture.h"

namespace EKC {

namespace {

// A new[] copy of n values, or null when there is nothing to copy.
template <class T>
T* CopyArray(const T* source, size_t n)
{
    if (!source || n == 0)
        return nullptr;
    T* copy = new T[n];
    std::copy(source, source + n, copy);
    return copy;
}

// The elements are uninitialised for the plain number types used here; a count of 0 gives null, so
// a pointer test also tells whether there is data.
template <class T>
T* NewArray(size_t n)
{
    return n ? new T[n] : nullptr;
}

// Slots below a count that a producer may have written past the eight slots.
uint32_t SlotsInUse(uint32_t count)
{
    return std::min<uint32_t>(count, EKRenderElement::kMaxUnits);
}

// Brings a texture coordinate into [0, 1), 1 itself staying 1.
double WrapCoordinate(double c)
{
    // Tested before fmod, which would turn 1 into 0 and make an edge running from 0 to 1 look as
    // if it had no texture span.
    if (std::fabs(c - 1.0) <= 1e-10)
        return 1.0;
    double r = std::fmod(c, 1.0);
    if (std::fabs(r) <= 1e-10)
        return 0.0;
    // fmod keeps the sign of its argument: -0.25 stays -0.25 and becomes 0.75 here, while 1.25 has
    // already become 0.25.
    if (r < 0.0)
        r += 1.0;
    return r;
}

// Coordinates outside the image stick to its border: -0.2 becomes 0 and 1.7 becomes 1.
double ClampCoordinate(double c)
{
    return std::min(std::max(c, 0.0), 1.0);
}

} // namespace

EKRenderElement::EKRenderElement() = default;

// The last argument is ignored. The entity flags start as the low byte of the render flags, so
// 0x1FF gives 0xFF there while m_nRenderFlags keeps the whole value.
EKRenderElement::EKRenderElement(unsigned char indexed, int primitiveType, int renderFlags, int)
    : m_nPrimitiveType(primitiveType),
      m_nRenderFlags(static_cast<uint32_t>(renderFlags)),
      m_bIndexed(indexed),
      m_nEntityFlags(static_cast<unsigned char>(renderFlags & 0xff))
{
}

EKRenderElement::EKRenderElement(const EKRenderElement& other)
{
    CopyFrom(other);
}

EKRenderElement& EKRenderElement::operator=(const EKRenderElement& other)
{
    if (this == &other)
        return *this;
    // Release has to run while the old external marks are still in place, since CopyFrom replaces
    // them and overwrites the pointers without freeing anything.
    Release();
    CopyFrom(other);
    return *this;
}

EKRenderElement::~EKRenderElement()
{
    Release();
}

// Expects an element without storage of its own, either new or just released. m_pAuxBuffer, m_VBO
// and m_IndexPackages are not carried over.
void EKRenderElement::CopyFrom(const EKRenderElement& other)
{
    m_nPrimitiveType = other.m_nPrimitiveType;
    m_nRenderFlags = other.m_nRenderFlags;
    // Taken over before the arrays, because the IsExternal tests below ask this element whether to
    // share a pointer or to copy what it points at.
    m_nExternalDataFlag = other.m_nExternalDataFlag;
    m_nExtraMode = other.m_nExtraMode;
    m_nFrontFace = other.m_nFrontFace;
    m_nPolygonMode = other.m_nPolygonMode;
    m_Color = other.m_Color;
    m_nVertexStride = other.m_nVertexStride;

    m_nVertexNum = other.m_nVertexNum;
    // Three floats per vertex; widening the count before multiplying keeps a large one from
    // wrapping in 32 bits.
    m_pVertices = IsExternalVertex() ? other.m_pVertices : CopyArray(other.m_pVertices, 3 * size_t(m_nVertexNum));

    m_nNormalStride = other.m_nNormalStride;
    m_nNormalNum = other.m_nNormalNum;
    m_pNormals = IsExternalNormal() ? other.m_pNormals : CopyArray(other.m_pNormals, 3 * size_t(m_nNormalNum));

    m_nDiffuseColorStride = other.m_nDiffuseColorStride;
    m_nDiffuseColorNum = other.m_nDiffuseColorNum;
    m_pDiffuseColors =
        IsExternalDiffuse() ? other.m_pDiffuseColors : CopyArray(other.m_pDiffuseColors, m_nDiffuseColorNum);

    m_nSpecularColourStride = other.m_nSpecularColourStride;
    m_nSpecularColourNum = other.m_nSpecularColourNum;
    m_pSpecularColours = IsExternalSpecularColours() ? other.m_pSpecularColours
                                                     : CopyArray(other.m_pSpecularColours, m_nSpecularColourNum);

    m_bIndexed = other.m_bIndexed;
    m_nIndexNum = other.m_nIndexNum;
    if (IsExternalIndex())
    {
        m_pIndices16 = other.m_pIndices16;
        m_pIndices32 = other.m_pIndices32;
    }
    else if (other.m_pIndices16)
    {
        // Only one index width is copied, the 16-bit list first; the other pointer keeps the null
        // it had, and later code picks the width by testing these pointers.
        m_pIndices16 = CopyArray(other.m_pIndices16, m_nIndexNum);
    }
    else
    {
        m_pIndices32 = CopyArray(other.m_pIndices32, m_nIndexNum);
    }

    m_nTextureUnitNum = other.m_nTextureUnitNum;
    m_nTexCoordUnitNum = other.m_nTexCoordUnitNum;
    for (int i = 0; i < kMaxUnits; ++i)
    {
        // All slots are walked, not just the counted ones. Each copied layer takes its own texture
        // reference, and each coordinate unit copies or shares its floats by its own ownership
        // flag.
        m_pTextureUnits[i] = other.m_pTextureUnits[i] ? new EKLevelTextureUnit(*other.m_pTextureUnits[i]) : nullptr;
        m_pTexCoordUnits[i] =
            other.m_pTexCoordUnits[i] ? new EKLevelTexCoordUnit(*other.m_pTexCoordUnits[i]) : nullptr;
    }

    if (IsExternalMaterial())
        m_pMaterial = other.m_pMaterial;
    else if (other.m_pMaterial)
        m_pMaterial = new EKMaterial(*other.m_pMaterial);

    m_fOpacity = other.m_fOpacity;
    m_fLineWidth = other.m_fLineWidth;
    m_nLineType = other.m_nLineType;
    m_nUserValue = other.m_nUserValue;
    m_bUserFlag = other.m_bUserFlag;
    m_vOrigin = other.m_vOrigin;
    m_nEntityFlags = other.m_nEntityFlags;
    m_EntityColor = other.m_EntityColor;
    m_nEntityPolygonMode = other.m_nEntityPolygonMode;
    m_nEntityFrontFace = other.m_nEntityFrontFace;
    m_dTexSpanU = other.m_dTexSpanU;
    m_dTexSpanV = other.m_dTexSpanV;
    m_dEdgeLength = other.m_dEdgeLength;
    m_dTexResolution = other.m_dTexResolution;
    m_dTexRatioResolution = other.m_dTexRatioResolution;
}

// ---- owned arrays ----

void EKRenderElement::SetExternalBit(int32_t bit, unsigned char set)
{
    // Only the mark changes here. Whoever replaces an array must free the old one before changing
    // the bit, or the old array would be judged by the new owner.
    if (set)
        m_nExternalDataFlag |= bit;
    else
        m_nExternalDataFlag &= ~bit;
}

// Like the other Free methods, this clears the pointer but leaves the count and the external mark
// alone; the caller sets the new count.
void EKRenderElement::FreeVertices()
{
    if (!IsExternalVertex())
        delete[] m_pVertices;
    m_pVertices = nullptr;
}

void EKRenderElement::FreeNormals()
{
    if (!IsExternalNormal())
        delete[] m_pNormals;
    m_pNormals = nullptr;
}

void EKRenderElement::FreeIndices()
{
    if (!IsExternalIndex())
    {
        // Both widths are deleted because either may be in use; delete[] on the null one does
        // nothing.
        delete[] m_pIndices16;
        delete[] m_pIndices32;
    }
    m_pIndices16 = nullptr;
    m_pIndices32 = nullptr;
}

void EKRenderElement::FreeDiffuseColors()
{
    if (!IsExternalDiffuse())
        delete[] m_pDiffuseColors;
    m_pDiffuseColors = nullptr;
}

void EKRenderElement::FreeSpecularColours()
{
    if (!IsExternalSpecularColours())
        delete[] m_pSpecularColours;
    m_pSpecularColours = nullptr;
}

// Existing vertices are dropped, not carried over, and the new ones hold no defined values until
// SetVertexValue has written them. Normals, colours and coordinates keep their own counts.
void EKRenderElement::SetVertexNum(unsigned int n)
{
    FreeVertices();
    m_pVertices = NewArray<float>(3 * size_t(n));
    m_nVertexNum = n;
}

void EKRenderElement::AllocateNormals(unsigned int n)
{
    FreeNormals();
    m_pNormals = NewArray<float>(3 * size_t(n));
    m_nNormalNum = n;
}

void EKRenderElement::SetNormalVertexNum(unsigned int n)
{
    SetVertexNum(n);
    AllocateNormals(n);
}

// Removes every coordinate array and puts one owned array into slot 0, where SetTexVertexValue
// writes: 4 vertices with 2 components get 8 floats. With n or components at 0 no array is added,
// since AddTexCoordUnit refuses a null pointer.
void EKRenderElement::SetTexVertexNum(unsigned int n, int components)
{
    SetVertexNum(n);
    ReleaseTexCoordUnits();
    if (components > 0)
        AddTexCoordUnit(NewArray<float>(size_t(n) * size_t(components)), static_cast<int>(n), 1, 0, components);
}

void EKRenderElement::SetTexNormalVertexNum(unsigned int n, int components)
{
    SetTexVertexNum(n, components);
    AllocateNormals(n);
}

// The index is not checked: SetVertexNum must have made room for more than i vertices. Vertex 2
// fills floats 6 to 8.
void EKRenderElement::SetVertexValue(unsigned int i, double x, double y, double z)
{
    float* v = m_pVertices + 3 * size_t(i);
    v[0] = static_cast<float>(x);
    v[1] = static_cast<float>(y);
    v[2] = static_cast<float>(z);
}

void EKRenderElement::SetVertexValue(unsigned int i, const EKVec3d& vertex)
{
    SetVertexValue(i, vertex.x, vertex.y, vertex.z);
}

void EKRenderElement::SetNormalValue(unsigned int i, double x, double y, double z)
{
    float* n = m_pNormals + 3 * size_t(i);
    n[0] = static_cast<float>(x);
    n[1] = static_cast<float>(y);
    n[2] = static_cast<float>(z);
}

void EKRenderElement::SetNormalValue(unsigned int i, const EKVec3d& normal)
{
    SetNormalValue(i, normal.x, normal.y, normal.z);
}

EKVec3d EKRenderElement::GetVertexValue(unsigned int i) const
{
    const float* v = m_pVertices + 3 * size_t(i);
    return EKVec3d(v[0], v[1], v[2]);
}

EKVec3d EKRenderElement::GetNormalValue(unsigned int i) const
{
    const float* n = m_pNormals + 3 * size_t(i);
    return EKVec3d(n[0], n[1], n[2]);
}

// The position is written in any case; the coordinates only go in when slot 0 has data with at
// least two components, and w only when it has exactly three. With two components, vertex 5 fills
// floats 10 and 11.
void EKRenderElement::SetTexVertexValue(unsigned int i, double x, double y, double z, double u, double v, double w)
{
    SetVertexValue(i, x, y, z);
    const EKLevelTexCoordUnit* unit = m_pTexCoordUnits[0];
    if (!unit || !unit->m_pData || unit->m_nComponents < 2)
        return;
    float* c = unit->m_pData + size_t(i) * size_t(unit->m_nComponents);
    c[0] = static_cast<float>(u);
    c[1] = static_cast<float>(v);
    if (unit->m_nComponents == 3)
        c[2] = static_cast<float>(w);
}

void EKRenderElement::SetTexVertexValue(unsigned int i, const TextureVertex& vertex)
{
    SetTexVertexValue(i, vertex.x, vertex.y, vertex.z, vertex.u, vertex.v, vertex.w);
}

void EKRenderElement::SetTexNormalVertexValue(unsigned int i, double x, double y, double z, double nx, double ny,
                                              double nz, double u, double v, double w)
{
    SetTexVertexValue(i, x, y, z, u, v, w);
    SetNormalValue(i, nx, ny, nz);
}

// Switches the element to 16-bit indices, which reach vertex 65535 at most; larger meshes need
// SetBigIndexNum. Since both widths are freed first, only one list exists afterwards. m_bIndexed
// is left as it was.
void EKRenderElement::SetIndexNum(unsigned int n)
{
    FreeIndices();
    // Cleared after the old list is gone; the other way round, a shared list would be deleted
    // under its owner. The new list belongs to this element.
    SetExternalIndex(0);
    m_pIndices16 = NewArray<uint16_t>(n);
    m_nIndexNum = n;
}

void EKRenderElement::SetIndexValue(unsigned int i, unsigned short index)
{
    m_pIndices16[i] = index;
}

void EKRenderElement::SetBigIndexNum(unsigned int n)
{
    FreeIndices();
    SetExternalIndex(0);
    m_pIndices32 = NewArray<uint32_t>(n);
    m_nIndexNum = n;
}

void EKRenderElement::SetBigIndexValue(unsigned int i, unsigned int index)
{
    m_pIndices32[i] = index;
}

void EKRenderElement::SetDiffuseColorNum(unsigned int n)
{
    FreeDiffuseColors();
    m_pDiffuseColors = NewArray<uint32_t>(n);
    m_nDiffuseColorNum = n;
}

void EKRenderElement::SetDiffuseColorValue(unsigned int i, unsigned int colour)
{
    m_pDiffuseColors[i] = colour;
}

unsigned int EKRenderElement::GetDiffuseColorValue(unsigned int i) const
{
    return m_pDiffuseColors[i];
}

void EKRenderElement::SetSpecularColourNum(unsigned int n)
{
    FreeSpecularColours();
    m_pSpecularColours = NewArray<uint32_t>(n);
    m_nSpecularColourNum = n;
}

// ---- texture layers and coordinate arrays ----

void EKRenderElement::PlaceTextureUnit(uint32_t slot, EKLevelTextureUnit* unit)
{
    // A layer a producer left beyond the count would otherwise be lost.
    delete m_pTextureUnits[slot];
    m_pTextureUnits[slot] = unit;
}

// Takes ownership of the unit and deletes whatever the slot still held.
void EKRenderElement::PlaceTexCoordUnit(uint32_t slot, EKLevelTexCoordUnit* unit)
{
    delete m_pTexCoordUnits[slot];
    m_pTexCoordUnits[slot] = unit;
}

// Replaces all counted layers by n empty ones without a texture, to be filled through
// SetTextureUnit. The count is limited to the available slots, so -1 gives none and 12 gives
// eight.
void EKRenderElement::SetTextureUnitNum(int n)
{
    ReleaseTextureUnits();
    const uint32_t count = static_cast<uint32_t>(std::min(std::max(n, 0), kMaxUnits));
    for (uint32_t i = 0; i < count; ++i)
        PlaceTextureUnit(i, new EKLevelTextureUnit());
    m_nTextureUnitNum = count;
}

// Ignored without notice when the slots are full or the layer has no texture. The stored copy
// holds its own reference, so the caller keeps the one in its layer.
void EKRenderElement::AddTextureUnit(const EKLevelTextureUnit& unit)
{
    if (m_nTextureUnitNum >= uint32_t(kMaxUnits) || !unit.m_pTexture)
        return;
    PlaceTextureUnit(m_nTextureUnitNum, new EKLevelTextureUnit(unit));
    ++m_nTextureUnitNum;
}

void EKRenderElement::AddTextureUnit(EKTexture* texture, unsigned char transformFlags, const EKVec3d& scale,
                                     const EKVec3d& translate, const EKVec3d& rotate, float opacity,
                                     unsigned char texCoordUnit)
{
    if (m_nTextureUnitNum >= uint32_t(kMaxUnits) || !texture)
        return;
    PlaceTextureUnit(m_nTextureUnitNum,
                     new EKLevelTextureUnit(texture, transformFlags, scale, translate, rotate, opacity, texCoordUnit));
    ++m_nTextureUnitNum;
}

void EKRenderElement::SetTextureUnit(int i, EKTexture* texture, unsigned char transformFlags, const EKVec3d& scale,
                                     const EKVec3d& translate, const EKVec3d& rotate, float opacity,
                                     unsigned char texCoordUnit)
{
    // Only counted slots can be set; this call never extends the list.
    if (i < 0 || uint32_t(i) >= SlotsInUse(m_nTextureUnitNum))
        return;
    if (!m_pTextureUnits[i])
    {
        // A missing layer is created for slot 0 alone; elsewhere the call does nothing.
        if (i != 0)
            return;
        m_pTextureUnits[0] = new EKLevelTextureUnit();
        m_nTextureUnitNum = 1;
    }
    m_pTextureUnits[i]->SetValue(texture, transformFlags, scale, translate, rotate, opacity, texCoordUnit);
}

EKTexture* EKRenderElement::GetTextureUnitDataPointer(int i) const
{
    if (i < 0 || uint32_t(i) >= SlotsInUse(m_nTextureUnitNum) || !m_pTextureUnits[i])
        return nullptr;
    return m_pTextureUnits[i]->m_pTexture;
}

void EKRenderElement::DestroyTextureUnits(bool giveBackReferences)
{
    const uint32_t count = SlotsInUse(m_nTextureUnitNum);
    for (uint32_t i = 0; i < count; ++i)
    {
        EKLevelTextureUnit*& unit = m_pTextureUnits[i];
        if (!unit)
            continue;
        // The layer's destructor gives back the reference of a non-null texture, so clearing the
        // pointer first leaves the count untouched.
        if (!giveBackReferences)
            unit->m_pTexture = nullptr;
        delete unit;
        unit = nullptr;
    }
    m_nTextureUnitNum = 0;
}

void EKRenderElement::ReleaseTextureUnits()
{
    DestroyTextureUnits(true);
}

// For a caller that has taken over the layers' texture references; in other cases
// ReleaseTextureUnits is the one to call.
void EKRenderElement::ClearTextureUnits()
{
    DestroyTextureUnits(false);
}

// The copy follows the unit's ownership flag: owned floats are duplicated, while unowned ones are
// shared and must outlive this element.
void EKRenderElement::AddTexCoordUnit(const EKLevelTexCoordUnit& unit)
{
    if (m_nTexCoordUnitNum >= uint32_t(kMaxUnits) || !unit.m_pData)
        return;
    PlaceTexCoordUnit(m_nTexCoordUnitNum, new EKLevelTexCoordUnit(unit));
    ++m_nTexCoordUnitNum;
}

// Stores the pointer itself, and with ownData set it is later freed by delete[]. When the slots
// are full the array is refused and stays the caller's, whatever ownData says.
void EKRenderElement::AddTexCoordUnit(float* data, int count, unsigned char ownData, int stride, int components)
{
    if (m_nTexCoordUnitNum >= uint32_t(kMaxUnits) || !data)
        return;
    PlaceTexCoordUnit(m_nTexCoordUnitNum, new EKLevelTexCoordUnit(data, count, ownData, stride, components));
    ++m_nTexCoordUnitNum;
}

float* EKRenderElement::GetTexCoordUnitDataPointer(int i) const
{
    if (i < 0 || uint32_t(i) >= SlotsInUse(m_nTexCoordUnitNum) || !m_pTexCoordUnits[i])
        return nullptr;
    return m_pTexCoordUnits[i]->m_pData;
}

void EKRenderElement::ReleaseTexCoordUnits()
{
    const uint32_t count = SlotsInUse(m_nTexCoordUnitNum);
    for (uint32_t i = 0; i < count; ++i)
    {
        delete m_pTexCoordUnits[i];
        m_pTexCoordUnits[i] = nullptr;
    }
    m_nTexCoordUnitNum = 0;
}

// ---- release ----

void EKRenderElement::Release()
{
    // Serves both destruction and assignment, so pointers and counts are reset to leave an empty
    // element that CopyFrom can fill.
    FreeVertices();
    FreeNormals();
    FreeDiffuseColors();
    FreeSpecularColours();
    FreeIndices();
    delete[] m_pAuxBuffer;
    m_pAuxBuffer = nullptr;
    // Walks every slot rather than the counts, because a producer may have left units beyond them.
    for (int i = 0; i < kMaxUnits; ++i)
    {
        delete m_pTextureUnits[i];
        m_pTextureUnits[i] = nullptr;
        delete m_pTexCoordUnits[i];
        m_pTexCoordUnits[i] = nullptr;
    }
    if (!IsExternalMaterial())
        delete m_pMaterial;
    m_pMaterial = nullptr;
    m_VBO.Release();
    // The list holds plain pointers, so the packages must be deleted one by one before it is
    // emptied.
    for (int i = 0; i < m_IndexPackages.GetSize(); ++i)
        delete m_IndexPackages[i];
    m_IndexPackages.RemoveAll();
    m_fOpacity = 1.0f;
    m_nUserValue = 0;
    m_bUserFlag = 0;
    m_nNormalNum = 0;
    m_nVertexNum = 0;
    m_nIndexNum = 0;
    // Counts of storage that is gone would send later walks into empty slots.
    m_nTextureUnitNum = 0;
    m_nTexCoordUnitNum = 0;
    m_nDiffuseColorNum = 0;
    m_nSpecularColourNum = 0;
}

// ---- measures ----

void EKRenderElement::ComputeSmoothNormals()
{
    const bool indexed = m_bIndexed != 0;
    // The width follows from which list exists; without any index list the 16-bit form is called
    // with a null pointer.
    float* normals = m_pIndices32 ? EKMath::ComputerSmoothNormals(m_pVertices, m_pIndices32, m_nVertexNum,
                                                                  m_nIndexNum, indexed, m_nPrimitiveType)
                                  : EKMath::ComputerSmoothNormals(m_pVertices, m_pIndices16, m_nVertexNum,
                                                                  m_nIndexNum, indexed, m_nPrimitiveType);
    // Runs before the external mark is cleared, so that a shared array is let go and not deleted.
    FreeNormals();
    // The new array is ours, even where the old one was shared.
    SetExternalNormal(0);
    m_pNormals = normals;
    // One normal per vertex; a null result leaves no normals, and the count must say so.
    m_nNormalNum = normals ? m_nVertexNum : 0;
}

// Guards the triangle walks: there must be vertices, a primitive type from 4 to 6 and, for an
// indexed element, a list that is not empty.
bool EKRenderElement::IsPickable() const
{
    if (!m_pVertices || m_nVertexNum == 0 || m_nPrimitiveType < 4 || m_nPrimitiveType > 6)
        return false;
    return !m_bIndexed || ((m_pIndices16 || m_pIndices32) && m_nIndexNum != 0);
}

uint32_t EKRenderElement::TriangleCount() const
{
    return EKMath::ComputeTraingleNum(m_nVertexNum, m_nIndexNum, m_bIndexed != 0, m_nPrimitiveType);
}

// Gives the corners of triangle k as stored, without m_vOrigin added. Callers skip the triangle
// when the answer is false.
bool EKRenderElement::GetTriangle(uint32_t k, EKVec3d& a, EKVec3d& b, EKVec3d& c) const
{
    const bool indexed = m_bIndexed != 0;
    return m_pIndices16 ? EKMath::GetTraingleVertice(k, a, b, c, m_pVertices, m_pIndices16, m_nVertexNum, m_nIndexNum,
                                                     indexed, m_nPrimitiveType)
                        : EKMath::GetTraingleVertice(k, a, b, c, m_pVertices, m_pIndices32, m_nVertexNum, m_nIndexNum,
                                                     indexed, m_nPrimitiveType);
}

// Works on the stored corners; leaving out m_vOrigin makes no difference, since moving a triangle
// keeps its area.
double EKRenderElement::ComputeArea() const
{
    if (!IsPickable())
        return 0.0;
    const uint32_t triangles = TriangleCount();
    double area = 0.0;
    EKVec3d a, b, c;
    for (uint32_t k = 0; k < triangles; ++k)
    {
        if (GetTriangle(k, a, b, c))
            area += EKMath::ComputeTriangleArea(a, b, c);
    }
    return area;
}

double EKRenderElement::TextureImageBytes() const
{
    double bytes = 0.0;
    for (const EKLevelTextureUnit* unit : m_pTextureUnits)
    {
        const EKTexture* texture = unit ? unit->m_pTexture : nullptr;
        // Only an image still held in memory for a texture that is not bound counts. A texture
        // used by two layers is added twice.
        if (!texture || texture->IsBinded() || !texture->IsImageLoaded() || !texture->GetImageData())
            continue;
        bytes += texture->GetImageData()->GetSize();
    }
    return bytes;
}

// Sums bytes by element size: 12 for a vertex or normal of three floats, 4 for a colour, 2 or 4
// for an index. 100 owned vertices with normals and 300 16-bit indices give 1200 + 1200 + 600 =
// 3000. Arrays marked external are left out.
double EKRenderElement::CalcMemUsed() const
{
    double bytes = 0.0;
    if (m_pVertices && !IsExternalVertex())
        bytes += 12.0 * m_nVertexNum;
    if (m_pNormals && !IsExternalNormal())
        bytes += 12.0 * m_nNormalNum;
    if (m_pDiffuseColors && !IsExternalDiffuse())
        bytes += 4.0 * m_nDiffuseColorNum;
    if (m_pSpecularColours && !IsExternalSpecularColours())
        bytes += 4.0 * m_nSpecularColourNum;
    if (!IsExternalIndex())
    {
        if (m_pIndices16)
            bytes += 2.0 * m_nIndexNum;
        if (m_pIndices32)
            bytes += 4.0 * m_nIndexNum;
    }
    bytes += TextureImageBytes();
    for (const EKLevelTexCoordUnit* unit : m_pTexCoordUnits)
    {
        if (unit)
            bytes += 4.0 * double(unit->m_nCount) * double(unit->m_nComponents);
    }
    if (m_pMaterial && !IsExternalMaterial())
        bytes += m_pMaterial->CalcMemUsed();
    return bytes;
}

double EKRenderElement::CalcTextureMemCurFrame() const
{
    return TextureImageBytes();
}

// Looks for the first pair of neighbouring vertices that differ in both position and texture
// coordinates, and keeps its spans and length for CalcTextureResolution. The repeat flag chooses
// between wrapping and clamping the coordinates before they are compared.
void EKRenderElement::CalcTextureResolutionParam(unsigned char repeat)
{
    m_dTexSpanU = 0.0;
    m_dTexSpanV = 0.0;
    m_dEdgeLength = 1.0;
    // -1 means not computed yet, which also makes CalcTextureResolution drop its earlier answer.
    m_dTexResolution = -1.0;
    m_dTexRatioResolution = -1.0;
    const EKLevelTexCoordUnit* unit = m_pTexCoordUnits[0];
    if (!unit || !unit->m_pData || unit->m_nCount == 0 || unit->m_nComponents < 2)
        return;
    // From here on 0 says that coordinates exist but no usable edge has been found; -1 stays for
    // an element without them.
    m_dTexRatioResolution = 0.0;

    const size_t components = size_t(unit->m_nComponents);
    // Coordinates come from model files: an index must be valid for both arrays.
    const uint32_t limit = std::min(m_nVertexNum, unit->m_nCount);
    auto coordinate = [&](uint32_t i, size_t axis) {
        const double c = unit->m_pData[size_t(i) * components + axis];
        return repeat ? WrapCoordinate(c) : ClampCoordinate(c);
    };
    // True when the pair was the measuring edge.
    auto measure = [&](uint32_t i0, uint32_t i1) {
        if (!m_pVertices || i0 >= limit || i1 >= limit)
            return false;
        const EKVec3d p0 = GetVertexValue(i0);
        const EKVec3d p1 = GetVertexValue(i1);
        const double u0 = coordinate(i0, 0), v0 = coordinate(i0, 1);
        const double u1 = coordinate(i1, 0), v1 = coordinate(i1, 1);
        // Equal points would give a length of 0 to divide by, and equal coordinates say nothing
        // about scale. When repeating, u values 0 and 2 both wrap to 0, so with equal v that pair
        // is passed over.
        if ((p0.x == p1.x && p0.y == p1.y && p0.z == p1.z) || (u0 == u1 && v0 == v1))
            return false;
        m_dTexSpanU = std::fabs(u1 - u0);
        m_dTexSpanV = std::fabs(v1 - v0);
        m_dEdgeLength = (p1 - p0).Length();
        // Texture span per unit of length: points 4 apart with u going from 0 to 0.5 and v
        // constant give 0.5 / 4 = 0.125.
        m_dTexRatioResolution = std::sqrt(m_dTexSpanU * m_dTexSpanU + m_dTexSpanV * m_dTexSpanV) / m_dEdgeLength;
        return true;
    };

    if (m_bIndexed && (m_pIndices16 || m_pIndices32))
    {
        // Takes consecutive entries as edges whatever the primitive: 0, 1, 2 gives the pairs 0-1
        // and 1-2. Writing k + 1 < count instead of k < count - 1 keeps an empty list from
        // wrapping around.
        for (uint32_t k = 0; k + 1 < m_nIndexNum; ++k)
        {
            const uint32_t i0 = m_pIndices16 ? m_pIndices16[k] : m_pIndices32[k];
            const uint32_t i1 = m_pIndices16 ? m_pIndices16[k + 1] : m_pIndices32[k + 1];
            if (measure(i0, i1))
                return;
        }
        return;
    }
    for (uint32_t k = 0; k + 1 < m_nVertexNum; ++k)
    {
        if (measure(k, k + 1))
            return;
    }
}

double EKRenderElement::CalcTextureResolution(int width, int height)
{
    // Results are never negative, so anything from -0.5 up is a stored answer. The first valid
    // size fixes it; other sizes get the same value until CalcTextureResolutionParam resets it.
    if (m_dTexResolution >= -0.5 || width <= 0 || height <= 0)
        return m_dTexResolution;
    const double h = double(height) * m_dTexSpanV;
    const double w = double(width) * m_dTexSpanU;
    // Texels per unit of length along the measured edge: a 512 by 256 image with spans 0.5 and 0
    // over a length of 4 gives 256 / 4 = 64.
    m_dTexResolution = std::sqrt(h * h + w * w) / m_dEdgeLength;
    return m_dTexResolution;
}

// ---- picking ----

bool EKRenderElement::WalkRayHits(const EKVec3d& origin, const EKVec3d& direction, unsigned char cull,
                                  int32_t frontFace, RayHitSink& sink) const
{
    // Both sides are tested unless culling is asked for. Then frontFace 3 (counter-clockwise)
    // keeps the stored corner order, 2 (clockwise) keeps the reversed one, and other values still
    // test both.
    bool testFront = true;
    bool testBack = true;
    if (cull && frontFace == 3)
        testBack = false;
    else if (cull && frontFace == 2)
        testFront = false;

    const uint32_t triangles = TriangleCount();
    EKVec3d a, b, c, hit;
    for (uint32_t k = 0; k < triangles; ++k)
    {
        if (!GetTriangle(k, a, b, c))
            continue;
        // Stored vertices are relative to m_vOrigin, while the ray is given in the space that
        // includes it.
        a += m_vOrigin;
        b += m_vOrigin;
        c += m_vOrigin;
        bool met = testFront && EKMath::IsTriIntersetWithRayOneFace(origin, direction, a, b, c, hit);
        // The test sees one face only, so swapping b and c turns the winding round and checks the
        // other side. It is skipped after a front hit, so a triangle is reported once at most.
        if (!met && testBack)
            met = EKMath::IsTriIntersetWithRayOneFace(origin, direction, a, c, b, hit);
        // The sink decides whether to go on: true ends the walk, false moves to the next triangle.
        // Hits arrive in list order, not by distance, and a final false does not mean that nothing
        // was hit.
        if (met && sink.OnHit(hit))
            return true;
    }
    return false;
}

// Answers with the first triangle hit in list order, which need not be the nearest to the ray's
// origin. On a miss the caller's hit is left unchanged.
unsigned char EKRenderElement::IsIntersectWithRay(const EKVec3d& origin, const EKVec3d& direction, EKVec3d& hit,
                                                  unsigned char cull) const
{
    if (!IsPickable())
        return 0;
    class FirstHit : public RayHitSink
    {
    public:
        bool OnHit(const EKVec3d& point) override
        {
            m_Hit = point;
            // One hit is enough here, so the walk stops at once.
            return true;
        }
        EKVec3d m_Hit;
    } first;
    if (!WalkRayHits(origin, direction, cull, m_nFrontFace, first))
        return 0;
    hit = first.m_Hit;
    return 1;
}

} // namespace EKC
