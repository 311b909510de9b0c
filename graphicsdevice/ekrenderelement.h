// EKRenderElement: the mesh record the engine fills and the device draws and picks.
#pragma once

#include <cstdint>

#include "ekarray.h"
#include "ekcolor3.h"
#include "ekindexpackage.h"
#include "ekleveltexcoordunit.h"
#include "ekleveltextureunit.h"
#include "ekvbo.h"
#include "ekvec.h"

namespace EKC {

class EKMaterial;
class EKTexture;

// One vertex with its texture coordinates, as a setter argument.
class TextureVertex
{
public:
    TextureVertex() = default;
    TextureVertex(const TextureVertex&) = default;
    TextureVertex& operator=(const TextureVertex&) = default;
    virtual ~TextureVertex() = default;

    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double u = 0.0;
    double v = 0.0;
    double w = 0.0;
};

// Float vertex, normal and colour arrays, 16- or 32-bit index lists, up to eight texture
// layers with their coordinate arrays, a material, two sets of draw state (plain and entity),
// a double-precision origin and the GPU buffer state. Other libraries read and write the
// public fields in place, so their order and widths must not change. Arrays whose external
// bit is set belong to someone else: copies share them and nothing here frees them.
class EKRenderElement
{
public:
    enum ExternalData : int32_t
    {
        EXTERNAL_VERTEX = 0x01,
        EXTERNAL_NORMAL = 0x02,
        EXTERNAL_TEXCOORD = 0x04,
        EXTERNAL_INDEX = 0x08,
        EXTERNAL_MATERIAL = 0x10,
        EXTERNAL_DIFFUSE = 0x20,
        EXTERNAL_SPECULAR = 0x40
    };

    enum RenderFlag : uint32_t
    {
        RF_NORMALS = 0x01,
        RF_TEXTURED = 0x02,
        RF_DIFFUSE_COLORS = 0x04,
        RF_SPECULAR_COLORS = 0x08,
        RF_CONSTANT_COLOR = 0x20,
        RF_MATERIAL = 0x80
    };

    static constexpr int kMaxUnits = 8;

    EKRenderElement();
    // The last argument is not used.
    EKRenderElement(unsigned char indexed, int primitiveType, int renderFlags, int);
    // Deep copies, except for the arrays marked external; a copy has no GPU buffers.
    EKRenderElement(const EKRenderElement& other);
    EKRenderElement& operator=(const EKRenderElement& other);
    virtual ~EKRenderElement();

    // ---- vertices and normals (new arrays are not cleared) ----
    void SetVertexNum(unsigned int n);
    void SetNormalVertexNum(unsigned int n);
    // Also replaces the coordinate arrays by one owned array of n entries.
    void SetTexVertexNum(unsigned int n, int components);
    void SetTexNormalVertexNum(unsigned int n, int components);
    void SetVertexValue(unsigned int i, double x, double y, double z);
    void SetVertexValue(unsigned int i, const EKVec3d& vertex);
    void SetNormalValue(unsigned int i, double x, double y, double z);
    void SetNormalValue(unsigned int i, const EKVec3d& normal);
    EKVec3d GetVertexValue(unsigned int i) const;
    EKVec3d GetNormalValue(unsigned int i) const;
    // Vertex i and the coordinates of coordinate array 0 (w only for three components).
    void SetTexVertexValue(unsigned int i, double x, double y, double z, double u, double v, double w);
    void SetTexVertexValue(unsigned int i, const TextureVertex& vertex);
    void SetTexNormalVertexValue(unsigned int i, double x, double y, double z, double nx, double ny, double nz,
                                 double u, double v, double w);

    // ---- indices (the producer sets m_bIndexed) ----
    void SetIndexNum(unsigned int n);
    void SetIndexValue(unsigned int i, unsigned short index);
    void SetBigIndexNum(unsigned int n);
    void SetBigIndexValue(unsigned int i, unsigned int index);

    // ---- colours ----
    void SetDiffuseColorNum(unsigned int n);
    void SetDiffuseColorValue(unsigned int i, unsigned int colour);
    unsigned int GetDiffuseColorValue(unsigned int i) const;
    void SetSpecularColourNum(unsigned int n);

    // ---- texture layers ----
    // Replaces the layers by n default ones (at most 8).
    void SetTextureUnitNum(int n);
    // Appends when fewer than 8 layers are in use and the layer has a texture.
    void AddTextureUnit(const EKLevelTextureUnit& unit);
    void AddTextureUnit(EKTexture* texture, unsigned char transformFlags, const EKVec3d& scale,
                        const EKVec3d& translate, const EKVec3d& rotate, float opacity, unsigned char texCoordUnit);
    // Acts only below the layer count; an empty slot is filled only at 0.
    void SetTextureUnit(int i, EKTexture* texture, unsigned char transformFlags, const EKVec3d& scale,
                        const EKVec3d& translate, const EKVec3d& rotate, float opacity, unsigned char texCoordUnit);
    EKLevelTextureUnit* GetTextureUnit(int i) const { return m_pTextureUnits[i]; }
    uint32_t GetTextureUnitNum() const { return m_nTextureUnitNum; }
    EKTexture* GetTextureUnitDataPointer(int i) const;
    // Destroys the layers in use, giving their texture references back.
    void ReleaseTextureUnits();
    // Destroys the layers in use without giving the references back (the caller took them).
    void ClearTextureUnits();

    // ---- texture-coordinate arrays ----
    // Appends when fewer than 8 are in use and the unit has data.
    void AddTexCoordUnit(const EKLevelTexCoordUnit& unit);
    // The unit takes the pointer over without copying.
    void AddTexCoordUnit(float* data, int count, unsigned char ownData, int stride, int components);
    EKLevelTexCoordUnit* GetTexCoordUnit(int i) const { return m_pTexCoordUnits[i]; }
    float* GetTexCoordUnitDataPointer(int i) const;
    void ReleaseTexCoordUnits();

    // ---- external-data bits ----
    int32_t IsExternalVertex() const { return m_nExternalDataFlag & EXTERNAL_VERTEX; }
    void SetExternalVertex(unsigned char external) { SetExternalBit(EXTERNAL_VERTEX, external); }
    int32_t IsExternalNormal() const { return m_nExternalDataFlag & EXTERNAL_NORMAL; }
    void SetExternalNormal(unsigned char external) { SetExternalBit(EXTERNAL_NORMAL, external); }
    int32_t IsExternalTexCoord() const { return m_nExternalDataFlag & EXTERNAL_TEXCOORD; }
    void SetExternaTexCoord(unsigned char external) { SetExternalBit(EXTERNAL_TEXCOORD, external); }
    int32_t IsExternalIndex() const { return m_nExternalDataFlag & EXTERNAL_INDEX; }
    void SetExternalIndex(unsigned char external) { SetExternalBit(EXTERNAL_INDEX, external); }
    int32_t IsExternalMaterial() const { return m_nExternalDataFlag & EXTERNAL_MATERIAL; }
    void SetExternalMaterial(unsigned char external) { SetExternalBit(EXTERNAL_MATERIAL, external); }
    int32_t IsExternalDiffuse() const { return m_nExternalDataFlag & EXTERNAL_DIFFUSE; }
    void SetExternalDiffuse(unsigned char external) { SetExternalBit(EXTERNAL_DIFFUSE, external); }
    int32_t IsExternalSpecularColours() const { return m_nExternalDataFlag & EXTERNAL_SPECULAR; }
    void SetExternalSpecularColours(unsigned char external) { SetExternalBit(EXTERNAL_SPECULAR, external); }
    int32_t GetExternalDataFlag() const { return m_nExternalDataFlag; }
    void SetExternalDataFlag(int32_t flags) { m_nExternalDataFlag = flags; }

    // Back to empty: owned arrays, layers, coordinate arrays, material, GPU buffers and index
    // packages go; shared arrays are only forgotten.
    void Release();

    // Replaces the normals by smooth per-vertex normals computed from the triangles.
    void ComputeSmoothNormals();
    // Surface of the triangles (kinds 4 to 6); the origin does not matter.
    double ComputeArea() const;
    // Bytes held in main memory, texture images still waiting for upload included.
    double CalcMemUsed() const;
    // The texture image bytes still waiting for upload.
    double CalcTextureMemCurFrame() const;
    // Finds the first edge with distinct positions and distinct coordinates of array 0 and
    // records its texture and model lengths; repeat wraps coordinates into [0, 1).
    void CalcTextureResolutionParam(unsigned char repeat);
    // Texels per model unit along the measured edge for a texture of that size; cached.
    double CalcTextureResolution(int width, int height);
    double GetTexRatioResolution() const { return m_dTexRatioResolution; }

    // The first triangle the ray meets (culling by m_nFrontFace); hit receives the point.
    unsigned char IsIntersectWithRay(const EKVec3d& origin, const EKVec3d& direction, EKVec3d& hit,
                                     unsigned char cull) const;

    uint32_t m_nTextureUnitNum = 0;
    uint32_t m_nTexCoordUnitNum = 0;
    EKLevelTextureUnit* m_pTextureUnits[kMaxUnits] = {};
    EKLevelTexCoordUnit* m_pTexCoordUnits[kMaxUnits] = {};
    int32_t m_nPrimitiveType = 2;
    uint32_t m_nRenderFlags = 0;
    int32_t m_nExtraMode = 1;
    int32_t m_nFrontFace = 3;
    int32_t m_nPolygonMode = 3;
    float* m_pNormals = nullptr;
    uint32_t m_nNormalNum = 0;
    uint32_t m_nNormalStride = 0;
    uint32_t m_nVertexNum = 0;
    float* m_pVertices = nullptr;
    // Owned (new[]); freed on release, never copied.
    unsigned char* m_pAuxBuffer = nullptr;
    uint32_t m_nVertexStride = 0;
    unsigned char m_bIndexed = 0;
    uint32_t m_nIndexNum = 0;
    uint16_t* m_pIndices16 = nullptr;
    uint32_t* m_pIndices32 = nullptr;
    EKArray<EKIndexPackage*> m_IndexPackages;
    uint32_t m_nDiffuseColorNum = 0;
    uint32_t* m_pDiffuseColors = nullptr;
    uint32_t m_nDiffuseColorStride = 0;
    uint32_t m_nSpecularColourStride = 0;
    uint32_t m_nSpecularColourNum = 0;
    uint32_t* m_pSpecularColours = nullptr;
    EKMaterial* m_pMaterial = nullptr;
    EKColor3 m_Color{1.0f, 1.0f, 1.0f, 1.0f};
    EKVBO m_VBO;
    uint64_t m_nUserValue = 0;
    unsigned char m_bUserFlag = 0;
    unsigned char m_nEntityFlags = 0;
    EKColor3 m_EntityColor{1.0f, 1.0f, 1.0f, 1.0f};
    int32_t m_nEntityPolygonMode = 3;
    int32_t m_nEntityFrontFace = 3;
    float m_fOpacity = 1.0f;
    float m_fLineWidth = 1.0f;
    int32_t m_nLineType = 0;
    EKVec3d m_vOrigin;
    double m_dTexSpanU = 0.0;
    double m_dTexSpanV = 0.0;
    double m_dEdgeLength = 1.0;
    double m_dTexResolution = -1.0;
    double m_dTexRatioResolution = -1.0;
    int32_t m_nExternalDataFlag = 0;

private:
    friend class EKRenderElementList;

    // Receives the hits of a ray in triangle order; answering true stops the walk.
    class RayHitSink
    {
    public:
        virtual bool OnHit(const EKVec3d& hit) = 0;

    protected:
        ~RayHitSink() = default;
    };

    void SetExternalBit(int32_t bit, unsigned char set);
    void CopyFrom(const EKRenderElement& other);
    void FreeVertices();
    void FreeNormals();
    void FreeIndices();
    void FreeDiffuseColors();
    void FreeSpecularColours();
    // A new, uncleared normal array of n entries in place of the one held.
    void AllocateNormals(unsigned int n);
    void PlaceTextureUnit(uint32_t slot, EKLevelTextureUnit* unit);
    void PlaceTexCoordUnit(uint32_t slot, EKLevelTexCoordUnit* unit);
    void DestroyTextureUnits(bool giveBackReferences);
    double TextureImageBytes() const;

    // Triangles, strips and fans with vertices and, when indexed, a non-empty index list.
    bool IsPickable() const;
    // The triangles of the primitive and the corners of triangle k through whichever index
    // list is held; false for a triangle that cannot be formed.
    uint32_t TriangleCount() const;
    bool GetTriangle(uint32_t k, EKVec3d& a, EKVec3d& b, EKVec3d& c) const;
    // Tests every triangle against the ray, windings chosen by cull and frontFace, and hands
    // each triangle's hit to the sink; true when the sink stopped the walk.
    bool WalkRayHits(const EKVec3d& origin, const EKVec3d& direction, unsigned char cull, int32_t frontFace,
                     RayHitSink& sink) const;
};

} // namespace EKC
