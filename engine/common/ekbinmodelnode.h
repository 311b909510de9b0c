// EKBinModelNode and its records: the binary model tree saved as a ZMB file.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ekarray.h"
#include "ekbbox.h"
#include "ekcolor3.h"
#include "ekpoint.h"
#include "ekstring.h"
#include "ekvec.h"

namespace EKC {

class EKByteReader;
class EKByteWriter;

// One array of a mesh: kind 7 holds 32-bit floats (three per vertex or normal, two per texture
// coordinate), kind 6 packed 32-bit colours (EKColor3::GetAsRGBA), kind 0 nothing.
struct EKBinArray
{
    enum Kind { KIND_NONE = 0, KIND_COLOURS = 6, KIND_FLOATS = 7 };

    int32_t m_nKind = KIND_NONE;
    std::vector<float> m_floats;
    std::vector<uint32_t> m_colours;

    // Elements held: floats for kind 7, colours for kind 6.
    uint32_t GetCount() const { return (uint32_t)(m_nKind == KIND_COLOURS ? m_colours.size() : m_floats.size()); }
    bool operator==(const EKBinArray& o) const
    {
        return m_nKind == o.m_nKind && m_floats == o.m_floats && m_colours == o.m_colours;
    }
};

// A material's texture unit: a flag byte, the index of the node's image (-1 none) and a value
// that is 1 as created.
struct EKBinTImgUnit
{
    uint8_t m_nFlag = 0;
    int32_t m_nImageIndex = -1;
    int32_t m_nValue = 1;
    bool operator==(const EKBinTImgUnit& o) const
    {
        return m_nFlag == o.m_nFlag && m_nImageIndex == o.m_nImageIndex && m_nValue == o.m_nValue;
    }
};

// A mesh's texture reference: a flag and the texture-coordinate set (0, or -1 without any).
struct EKBinTexRef
{
    int32_t m_nFlag = 0;
    int32_t m_nTexCoordSet = -1;
    bool operator==(const EKBinTexRef& o) const
    {
        return m_nFlag == o.m_nFlag && m_nTexCoordSet == o.m_nTexCoordSet;
    }
};

// An image of a node: the path it had in the model, a second path used when no pixels are
// held, and the pixels: format 20 (B, G, R) or 21 (B, G, R, A), rows padded to 4 bytes,
// saved with the extension (".jpg" or ".png").
class EKBinTImgData
{
public:
    // Bytes of one padded row of the record's width and format.
    uint64_t GetStride() const;
    // Whether the buffer holds exactly height padded rows.
    bool HasPixels() const;

    EKString m_strPath;
    EKString m_strPath2;
    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
    int32_t m_nFormat = 20;
    EKString m_strExt;
    std::vector<uint8_t> m_pixels;
};

// Base of node materials; the kind is written before each one.
class EKBaseBinMat
{
public:
    enum Type { TYPE_SIMPLE = 1 };
    virtual ~EKBaseBinMat() = default;
    virtual int GetType() const = 0;
};

// Ambient, diffuse, specular and emissive colours, shininess and texture units.
class EKSimpleBinMat : public EKBaseBinMat
{
public:
    int GetType() const override { return TYPE_SIMPLE; }

    EKColor3 m_Ambient;
    EKColor3 m_Diffuse;
    EKColor3 m_Specular;
    EKColor3 m_Emissive;
    float m_fShininess = 0.0f;
    std::vector<EKBinTImgUnit> m_units;
};

// A mesh of triangles: material index (-1 none), vertex, normal and colour arrays, up to 8
// texture-coordinate arrays, one index list (kind 5 16-bit, 6 32-bit, 0 none) and texture
// references.
class EKBinMesh
{
public:
    enum IndexKind { INDEX_NONE = 0, INDEX_16 = 5, INDEX_32 = 6 };
    static const int MAX_TEXCOORD_LAYERS = 8;

    uint32_t GetIndexCount() const
    {
        return (uint32_t)(m_nIndexKind == INDEX_32 ? m_indices32.size() : m_indices16.size());
    }

    int32_t m_nMaterialIndex = -1;
    EKBinArray m_vertices;
    EKBinArray m_normals;
    EKBinArray m_colours;
    EKBinArray m_secondColours;
    std::vector<EKBinArray> m_texCoords;
    int32_t m_nIndexKind = INDEX_NONE;
    std::vector<uint16_t> m_indices16;
    std::vector<uint32_t> m_indices32;
    std::vector<EKBinTexRef> m_texRefs;
};

// A node of the tree: children with their file names, bounding sphere, page ranges (range
// mode 0 metres, 1 pixels), box, meshes; the root also holds the materials and the images
// they share. It owns everything it holds.
//
// File: "ZMB1", u32 version 1, the save arguments (f64×3 point, i32, i32, u8 flag, f32 factor),
// then the nodes in pre-order: {u8 node type (0 group, 2 paged, 3 mesh leaf); f64×3 centre;
// f64 radius; u8 box empty + f64×6 box; i32 range mode; u32 n + (f64 min, f64 max); u32 n +
// file names; u32 n + materials {i32 type 1; f32×4 ambient, diffuse, specular, emissive; f32
// shininess; u32 n + units {u8, i32, i32}}; u32 n + images {path; path2; i32 w; i32 h; i32
// format; ext; file}; u32 n + meshes {i32 material; 4 arrays {i32 kind; u32 n + elements};
// u32 layers + arrays; i32 index kind + u32 n + indices; u32 n + refs {i32, i32}}; u32 n +
// children}. Numbers little-endian, strings u32 length + UTF-8. An image's pixels are saved
// beside, as its file (relative to the ZMB's folder; "" when it had none).
class EKBinModelNode
{
public:
    // What Save was called with, kept by Load.
    struct SaveArgs
    {
        EKVec3d point;
        int32_t first = 0;
        int32_t second = 0;
        uint8_t flag = 0;
        float factor = 0.0f;
    };

    EKBinModelNode();
    ~EKBinModelNode();
    EKBinModelNode(const EKBinModelNode&) = delete;
    EKBinModelNode& operator=(const EKBinModelNode&) = delete;

    // Adopts child (null is ignored) with the file it is paged in from ("" none).
    void AddChild(EKBinModelNode* child, const EKString& fileName = EKString());
    const std::vector<std::unique_ptr<EKBinModelNode>>& GetChildren() const { return m_children; }
    EKArray<EKString>& GetFileNames() { return m_fileNames; }
    const EKArray<EKString>& GetFileNames() const { return m_fileNames; }
    // 2 with ranges, 3 with meshes and no children, else 0.
    int GetNodeType() const;

    // Writes target (through a temporary file): images with pixels go to textureFolder
    // (relative to target's folder; "" = that folder) as "<target title>_<i>.jpg|.png". False,
    // with a log line, when a file cannot be written.
    bool Save(const EKString& target, const EKVec3d& point, int first, const EKString& textureFolder, int second,
              unsigned char flag, float factor) const;
    // Replaces the node with the file's tree; image pixels are read from their files. False
    // (and an empty node) for a missing, foreign or damaged file.
    bool Load(const EKString& path);
    const SaveArgs& GetSaveArgs() const { return m_SaveArgs; }

    EKVec3d m_vCentre;
    double m_dRadius = -1.0;
    int32_t m_nRangeMode = 0;
    EKArray<EKPoint2d> m_ranges;
    EKBBox m_BBox;
    std::vector<std::unique_ptr<EKBinMesh>> m_meshes;
    // Owned entries (null allowed).
    EKArray<EKBaseBinMat*> m_materials;
    EKArray<EKBinTImgData*> m_images;

private:
    void Clear();
    void WriteNode(EKByteWriter& out, const EKString& folder, const EKString& title, const EKString& textureFolder,
                   int& imageCounter, bool& ok) const;
    bool ReadNode(EKByteReader& in, const EKString& folder, int depth);

    std::vector<std::unique_ptr<EKBinModelNode>> m_children;
    EKArray<EKString> m_fileNames;
    SaveArgs m_SaveArgs;
};

} // namespace EKC
