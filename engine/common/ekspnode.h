// EKSPNode, EKSPNodeMesh, EKSPNodeMat: the model node tree of ZOB node files.
#pragma once

#include <cstdint>
#include <vector>

#include "ekarray.h"
#include "ekbsphere.h"
#include "ekpoint.h"
#include "eksimgunit.h"
#include "ekstring.h"

namespace EKC {

class EKByteReader;

// One mesh of plain arrays. The primitive type is the engine's kind (EKSimpleMesh::OpType:
// 4 triangles, 5 strip, 6 fan).
class EKSPNodeMesh
{
public:
    // Either index array is in use, never both; the setters clear the other.
    void SetIndices16(std::vector<uint16_t> indices);
    void SetIndices32(std::vector<uint32_t> indices);
    uint32_t GetIndexCount() const { return uint32_t(m_indices32.empty() ? m_indices16.size() : m_indices32.size()); }
    uint32_t GetVertexCount() const { return uint32_t(m_vertices.size() / 3); }
    int GetTexCoordLayers() const { return (int)m_texCoords.size(); }

    static constexpr int MAX_TEXCOORD_LAYERS = 8;

    int m_nMatIndex = -1;
    int m_nPrimitiveType = 0;
    std::vector<uint16_t> m_indices16;
    std::vector<uint32_t> m_indices32;
    // Three floats a vertex, three a normal, two a texture coordinate; colours packed RGBA.
    std::vector<float> m_vertices;
    std::vector<float> m_normals;
    std::vector<uint32_t> m_colors;
    std::vector<uint32_t> m_secondColors;
    std::vector<std::vector<float>> m_texCoords;
};

// A material of a node: four colours, shininess and its texture images (owned).
class EKSPNodeMat
{
public:
    EKSPNodeMat() = default;
    ~EKSPNodeMat();
    EKSPNodeMat(const EKSPNodeMat&) = delete;
    EKSPNodeMat& operator=(const EKSPNodeMat&) = delete;

    float m_ambient[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float m_diffuse[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float m_specular[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float m_emissive[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float m_fShininess = 0.0f;
    EKArray<EKSImgUnit*> m_images;
};

// A node of a model tree: a group, a paged level of detail (ranges select its children, which
// may live in files of their own) or a mesh leaf. Owns its children, materials and meshes.
//
// ZOB file: 16-byte header "ZOB1", u32 version 1, u32 flags (bit 0 payload deflated, bit 1
// index form, bit 2 DXT was asked for), u32 payload size before deflating. The payload holds
// the nodes in pre-order: {u8 type; f64×3 centre; f64 radius; i32 range mode; u32 n + (f64,
// f64) ranges; u32 n + file names; u32 n + materials; u32 n + meshes; u32 n + children}; the
// index form appends u32 node count + the u64 payload offset of each node. Numbers are
// little-endian; a string is u32 length + UTF-8 bytes.
class EKSPNode
{
public:
    enum NodeType
    {
        GROUP = 0,
        PAGED_LOD = 2,
        MESH_LEAF = 3
    };
    // How Save stores pixels: 0 embedded encoded (JPEG, PNG), 1 embedded raw, 2 image files
    // beside the node file.
    enum ImageSaveType
    {
        IMAGE_ENCODED = 0,
        IMAGE_RAW = 1,
        IMAGE_FILES = 2
    };

    EKSPNode() = default;
    ~EKSPNode();
    EKSPNode(const EKSPNode&) = delete;
    EKSPNode& operator=(const EKSPNode&) = delete;

    // Ranges make it paged, meshes without children a mesh leaf, anything else a group.
    int GetNodeType() const;

    // Adopts child; fileName names the file a paged child is read from ("" = held here).
    void AddChild(EKSPNode* child, const EKString& fileName = EKString());
    EKArray<EKSPNode*>& GetChildren() { return m_children; }
    const EKArray<EKSPNode*>& GetChildren() const { return m_children; }
    // One name per child, in child order.
    EKArray<EKString>& GetFileNames() { return m_fileNames; }
    const EKArray<EKString>& GetFileNames() const { return m_fileNames; }
    // (minimum, maximum) per child of a paged node.
    EKArray<EKPoint2d>& GetRangeList() { return m_ranges; }
    const EKArray<EKPoint2d>& GetRangeList() const { return m_ranges; }
    // 0 distance in metres, 1 size on screen in pixels.
    int GetRangeMode() const { return m_nRangeMode; }
    void SetRangeMode(int mode) { m_nRangeMode = mode; }
    const EKBSphere& GetBoundingSphere() const { return m_sphere; }
    void SetBoundingSphere(const EKBSphere& sphere) { m_sphere = sphere; }
    EKArray<EKSPNodeMat*>& GetMaterials() { return m_materials; }
    const EKArray<EKSPNodeMat*>& GetMaterials() const { return m_materials; }
    EKArray<EKSPNodeMesh*>& GetMeshes() { return m_meshes; }
    const EKArray<EKSPNodeMesh*>& GetMeshes() const { return m_meshes; }
    // Deletes everything the node holds.
    void Clear();

    // Writes the plain (zip false) or deflated (zip true) form. jpgRecompress re-encodes JPEG
    // files that are embedded at quality round(jpgRatio × 100), which also encodes pixels;
    // dxt is only recorded in the header. False (and the old file kept) when anything could
    // not be written.
    bool Save(const EKString& path, int imgSaveType, bool jpgRecompress, float jpgRatio, bool dxt, bool zip) const;
    // The same in the index form; the two leading values change nothing.
    bool Save2(const EKString& path, int a, int b, int imgSaveType, bool jpgRecompress, float jpgRatio, bool dxt,
               bool zip) const;
    // Reads any ZOB kind (the header's flags decide, not the extension); image paths are
    // resolved against the file's folder. On failure the node is empty and a line is logged.
    bool Load(const EKString& path);
    // The same from a whole file's bytes in memory, image paths resolved against folder.
    bool LoadFromMemory(const uint8_t* bytes, uint64_t size, const EKString& folder);

    // Whether the bytes, or the file's first bytes, start with the ZOB signature "ZOB1".
    static bool HasSignature(const uint8_t* bytes, uint64_t size);
    static bool FileHasSignature(const EKString& path);

private:
    bool SaveFile(const EKString& path, int imgSaveType, bool jpgRecompress, float jpgRatio, bool dxt, bool zip,
                  bool indexForm) const;
    bool ReadNode(EKByteReader& in, const EKString& folder, std::vector<uint64_t>& offsets, int depth);

    EKArray<EKSPNode*> m_children;
    EKArray<EKString> m_fileNames;
    EKArray<EKPoint2d> m_ranges;
    int m_nRangeMode = 0;
    EKBSphere m_sphere;
    EKArray<EKSPNodeMat*> m_materials;
    EKArray<EKSPNodeMesh*> m_meshes;
};

} // namespace EKC
