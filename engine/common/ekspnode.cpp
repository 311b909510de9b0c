/*
 * Turns a tree of model nodes into the bytes of one ZOB file and back. Saving walks the tree in
 * pre-order with a writer that collects the payload in memory, then puts the header in front,
 * deflates on request and replaces the target file in one go. Loading checks the header, inflates
 * if the flags say so and rebuilds the tree recursively through the read functions. The write and
 * read functions mirror each other field by field, so a change of order, width or count in one
 * needs the same change in its partner. Images travel as a path, an encoded file or raw pixels.
 */
#include "ekspnode.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>

#include <zlib.h>

#include "ekbytestream.h"
#include "ekfile.h"
#include "ekimgutility.h"

namespace EKC {

namespace {

const char MAGIC[4] = {'Z', 'O', 'B', '1'};
const uint32_t VERSION = 1;
const uint32_t FLAG_DEFLATED = 1;
const uint32_t FLAG_INDEXED = 2;
// Only recorded: the pixels are never DXT-compressed.
const uint32_t FLAG_DXT_ASKED = 4;
// Four signature bytes and three 32-bit numbers: version, flags and payload size.
const uint64_t HEADER_SIZE = 16;
// Deeper trees than this are damaged files, not models (and would exhaust the stack).
const int MAX_DEPTH = 256;
// Smallest records, so that a count can be checked against the bytes left before allocating.
const uint64_t MIN_NODE = 1 + 32 + 4 + 5 * 4;
// Sixteen colour floats and the shininess, then the image count, so 72 bytes for a material
// without images.
const uint64_t MIN_MATERIAL = 17 * 4 + 4;
// Material index and primitive type, five counts (vertices, normals, both colour arrays, layers),
// the index width byte and the index count: 33 bytes for an empty mesh.
const uint64_t MIN_MESH = 2 * 4 + 5 * 4 + 1 + 4;
// The kind byte and the length of an empty path.
const uint64_t MIN_IMAGE = 1 + 4;
// zlib cannot expand data by more than about 1032 : 1.
const uint64_t MAX_DEFLATE_RATIO = 1032;

// Tag byte at the head of an image record. The values are stored in files, so renumbering them
// would make existing files unreadable.
enum ImageKind
{
    KIND_PATH = 0,
    KIND_ENCODED = 1,
    KIND_RAW = 2
};

// Picks the formats whose file bytes may be embedded untouched; EmbedFile decodes and encodes
// anything else again.
bool IsJpegOrPng(const EKString& sniffed)
{
    return sniffed == "jpg" || sniffed == "png";
}

// Writes one node tree into the payload; image files of save type 2 go beside the node file.
class NodeWriter
{
public:
    // An accepted ratio becomes a whole percentage: 0.75 gives 75, while 0.004 rounds to 0 and is
    // raised to 1.
    NodeWriter(const EKString& path, int imgSaveType, bool jpgRecompress, float jpgRatio)
        : m_strFolder(EKFile::GetDir(path)), m_strTitle(EKFile::GetTitle(path)), m_nType(imgSaveType),
          m_bRecompress(jpgRecompress)
    {
        // Ratios outside (0, 1] (or not a number) keep the usual quality.
        m_nQuality = jpgRatio > 0.0f && jpgRatio <= 1.0f ? std::max(1, (int)std::lround(jpgRatio * 100.0f)) : 90;
    }

    // Appends this node and then, recursively, its children. Null children, materials and meshes
    // are written as empty records rather than skipped, so the counts written ahead of them stay
    // true and later entries keep their positions.
    void WriteNode(const EKSPNode& node, EKByteWriter& out)
    {
        // Taken before the type byte, so the offset is where the node's record starts in the
        // payload. ReadNode notes the same position, which lets the index be compared on loading.
        m_offsets.push_back(out.GetSize());
        out.PutU8((uint8_t)node.GetNodeType());
        const EKBSphere& sphere = node.GetBoundingSphere();
        for (int i = 0; i < 3; ++i)
            out.PutF64(sphere.GetCenter()[i]);
        out.PutF64(sphere.GetRadius());
        out.PutI32(node.GetRangeMode());
        const auto& ranges = node.GetRangeList();
        out.PutU32((uint32_t)ranges.GetSize());
        for (EKint i = 0; i < ranges.GetSize(); ++i)
        {
            out.PutF64(ranges[i].x);
            out.PutF64(ranges[i].y);
        }
        // One name per child, whatever the caller filled.
        const auto& children = node.GetChildren();
        const auto& names = node.GetFileNames();
        out.PutU32((uint32_t)children.GetSize());
        for (EKint i = 0; i < children.GetSize(); ++i)
            out.PutString(i < names.GetSize() ? names[i] : EKString());
        const auto& materials = node.GetMaterials();
        out.PutU32((uint32_t)materials.GetSize());
        for (EKint i = 0; i < materials.GetSize(); ++i)
            WriteMaterial(materials[i], out);
        const auto& meshes = node.GetMeshes();
        out.PutU32((uint32_t)meshes.GetSize());
        for (EKint i = 0; i < meshes.GetSize(); ++i)
            WriteMesh(meshes[i], out);
        out.PutU32((uint32_t)children.GetSize());
        // Stands in for a null child and is written as a group with nothing in it.
        static const EKSPNode empty;
        for (EKint i = 0; i < children.GetSize(); ++i)
            WriteNode(children[i] ? *children[i] : empty, out);
    }

    const std::vector<uint64_t>& GetOffsets() const { return m_offsets; }
    bool IsFailed() const { return m_bFailed; }

private:
    // A null material is written with the default colours and no images, which keeps the index of
    // the materials after it.
    void WriteMaterial(const EKSPNodeMat* mat, EKByteWriter& out)
    {
        static const EKSPNodeMat plain;
        if (mat == nullptr)
            mat = &plain;
        out.PutF32s(mat->m_ambient, 4);
        out.PutF32s(mat->m_diffuse, 4);
        out.PutF32s(mat->m_specular, 4);
        out.PutF32s(mat->m_emissive, 4);
        out.PutF32(mat->m_fShininess);
        out.PutU32((uint32_t)mat->m_images.GetSize());
        for (EKint i = 0; i < mat->m_images.GetSize(); ++i)
            WriteImage(mat->m_images[i], out);
    }

    // Writes each array behind its own count. Vertex, normal and texture counts are in whole
    // elements, so leftover floats are dropped: 10 vertex floats give a count of 3 and 9 floats
    // written.
    void WriteMesh(const EKSPNodeMesh* mesh, EKByteWriter& out)
    {
        static const EKSPNodeMesh none;
        if (mesh == nullptr)
            mesh = &none;
        out.PutI32(mesh->m_nMatIndex);
        out.PutI32(mesh->m_nPrimitiveType);
        out.PutU32(mesh->GetVertexCount());
        out.PutF32s(mesh->m_vertices.data(), mesh->GetVertexCount() * 3);
        const uint32_t normals = uint32_t(mesh->m_normals.size() / 3);
        out.PutU32(normals);
        out.PutF32s(mesh->m_normals.data(), normals * 3);
        out.PutU32((uint32_t)mesh->m_colors.size());
        out.PutU32s(mesh->m_colors.data(), mesh->m_colors.size());
        out.PutU32((uint32_t)mesh->m_secondColors.size());
        out.PutU32s(mesh->m_secondColors.data(), mesh->m_secondColors.size());
        // Layers past the eighth are left out, because ReadMesh refuses a mesh that claims more
        // than MAX_TEXCOORD_LAYERS.
        const size_t layers = std::min<size_t>(mesh->m_texCoords.size(), EKSPNodeMesh::MAX_TEXCOORD_LAYERS);
        out.PutU32((uint32_t)layers);
        for (size_t i = 0; i < layers; ++i)
        {
            const uint32_t count = uint32_t(mesh->m_texCoords[i].size() / 2);
            out.PutU32(count);
            out.PutF32s(mesh->m_texCoords[i].data(), count * 2);
        }
        // The byte before the count is the width of one index: 4, 2, or 0 for a mesh without
        // indices. If both arrays are filled the 32-bit one wins, the same preference
        // GetIndexCount has.
        if (!mesh->m_indices32.empty())
        {
            out.PutU8(4);
            out.PutU32((uint32_t)mesh->m_indices32.size());
            out.PutU32s(mesh->m_indices32.data(), mesh->m_indices32.size());
        }
        else if (!mesh->m_indices16.empty())
        {
            out.PutU8(2);
            out.PutU32((uint32_t)mesh->m_indices16.size());
            out.PutU16s(mesh->m_indices16.data(), mesh->m_indices16.size());
        }
        else
        {
            out.PutU8(0);
            out.PutU32(0);
        }
    }

    // Paths are stored relative to the node file's folder, and ReadImage resolves them against the
    // folder it loads from, so the two can be moved together. An empty path is kept as it is,
    // since it stands for no image.
    void WritePath(const EKString& path, EKByteWriter& out)
    {
        out.PutU8(KIND_PATH);
        out.PutString(path.IsEmpty() ? path : EKFile::GetRelativePath(m_strFolder, path, true));
    }

    // Width and height are stored next to the encoded bytes so that ReadImage can compare them
    // with what the bytes decode to.
    void WriteEncoded(const EKString& ext, int w, int h, int format, const std::vector<uint8_t>& bytes,
                      EKByteWriter& out)
    {
        out.PutU8(KIND_ENCODED);
        out.PutString(ext);
        out.PutI32(w);
        out.PutI32(h);
        out.PutI32(format);
        out.PutU32((uint32_t)bytes.size());
        out.PutBytes(bytes.data(), bytes.size());
    }

    // Stores pixels in the form the save type asks for: raw values for type 1, a separate file for
    // type 2, otherwise encoded bytes inside the payload.
    void WritePixels(const EKSImgUnit& unit, EKByteWriter& out)
    {
        if (m_nType == EKSPNode::IMAGE_RAW)
        {
            out.PutU8(KIND_RAW);
            out.PutI32(unit.m_nWidth);
            out.PutI32(unit.m_nHeight);
            out.PutI32(unit.m_nFormat);
            out.PutU32((uint32_t)unit.m_pixels.size());
            out.PutBytes(unit.m_pixels.data(), unit.m_pixels.size());
            return;
        }
        std::vector<uint8_t> encoded;
        EKString ext;
        // Nothing is written for this image, which leaves the payload incomplete. The failure flag
        // makes SaveFile drop the whole payload, so the gap does not reach a file.
        if (!unit.Encode(m_nQuality, encoded, ext))
        {
            EKFile::WriteLogInfo("ZOB: an image of %d x %d could not be encoded", unit.m_nWidth, unit.m_nHeight);
            m_bFailed = true;
            return;
        }
        // A JPEG is recorded as format 20 whatever the unit held before, since JPEG carries no
        // alpha channel.
        const int format = ext == ".jpg" ? 20 : unit.m_nFormat;
        if (m_nType == EKSPNode::IMAGE_FILES)
        {
            // The counter runs through the whole tree, so names do not repeat within one save:
            // title "roof" gives roof_0.jpg, then roof_1.png. The bare name is stored, which
            // ReadImage later resolves against the node file's folder. These files are written
            // while the payload is still being built, ahead of the node file.
            EKString name;
            name.Format("%s_%d%s", m_strTitle.Cstr(), m_nImageFiles++, ext.Cstr());
            if (!EKFile::WriteReplacing(m_strFolder + name, encoded.data(), encoded.size()))
            {
                EKFile::WriteLogInfo("ZOB: cannot write the image file %s", (m_strFolder + name).Cstr());
                m_bFailed = true;
            }
            out.PutU8(KIND_PATH);
            out.PutString(name);
            return;
        }
        WriteEncoded(ext, unit.m_nWidth, unit.m_nHeight, format, encoded, out);
    }

    // Save type 0 makes the file self-contained: the image file's bytes go in.
    void EmbedFile(const EKString& path, EKByteWriter& out)
    {
        std::vector<uint8_t> bytes;
        EKSImgUnit decoded;
        // Decoding before embedding shows that the bytes can be read back and supplies the size
        // and format for the record. A file that fails here is kept as a path and does not fail
        // the save.
        if (!EKFile::ReadAll(path, bytes) || !decoded.Decode(bytes.data(), bytes.size(), EKFile::GetExt(path)))
        {
            EKFile::WriteLogInfo("ZOB: the image %s cannot be read; it stays a path", path.Cstr());
            WritePath(path, out);
            return;
        }
        // The format is judged by the content, so a PNG named .jpg is still embedded as a PNG.
        const EKString sniffed = EKImgUtility::SniffImageFormat(bytes.data(), bytes.size());
        if (IsJpegOrPng(sniffed) && !(sniffed == "jpg" && m_bRecompress))
        {
            WriteEncoded(sniffed == "jpg" ? EKString(".jpg") : EKString(".png"), decoded.m_nWidth,
                         decoded.m_nHeight, decoded.m_nFormat, bytes, out);
            return;
        }
        // What gets here is either a JPEG to be recompressed or a file in some other format. As
        // this method runs for save type 0, WritePixels encodes the decoded pixels into the
        // payload.
        decoded.m_strExt = sniffed == "jpg" ? ".jpg" : "";
        WritePixels(decoded, out);
    }

    // Chooses the record by what the unit holds. Pixels in memory come before a path; a unit with
    // just a path is embedded for save type 0 and stays a path for the other types. A null unit
    // becomes an empty path so that the image count still holds.
    void WriteImage(const EKSImgUnit* unit, EKByteWriter& out)
    {
        if (unit == nullptr)
            WritePath(EKString(), out);
        else if (unit->HasPixels())
            WritePixels(*unit, out);
        else if (m_nType == EKSPNode::IMAGE_ENCODED && !unit->m_strPath.IsEmpty())
        {
            if (EKFile::IsExist(unit->m_strPath))
                EmbedFile(unit->m_strPath, out);
            else
            {
                EKFile::WriteLogInfo("ZOB: the image %s is missing; it stays a path", unit->m_strPath.Cstr());
                WritePath(unit->m_strPath, out);
            }
        }
        else
            WritePath(unit->m_strPath, out);
    }

    // Folder of the node file: base for relative paths and target for the image files of save type
    // 2.
    EKString m_strFolder;
    EKString m_strTitle;
    int m_nType;
    bool m_bRecompress;
    int m_nQuality = 90;
    int m_nImageFiles = 0;
    // Set once an image could not be encoded or written and not cleared again. Writing goes on
    // regardless, and SaveFile looks at the flag at the end.
    bool m_bFailed = false;
    // Payload offset of each node in the order written, which becomes the index of the index form.
    std::vector<uint64_t> m_offsets;
};

// Reads one record written by WriteImage into unit. False means damaged data and makes the whole
// load fail; a path is taken over without looking whether the file exists.
bool ReadImage(EKByteReader& in, const EKString& folder, EKSImgUnit& unit)
{
    const uint8_t kind = in.GetU8();
    if (kind == KIND_PATH)
    {
        const EKString path = in.GetString();
        unit.m_strPath = path.IsEmpty() ? path : EKFile::GetAbsolutePath(folder, path);
        return !in.IsFailed();
    }
    if (kind != KIND_ENCODED && kind != KIND_RAW)
        return false;
    if (kind == KIND_ENCODED)
        unit.m_strExt = in.GetString();
    const int w = in.GetI32();
    const int h = in.GetI32();
    const int format = in.GetI32();
    const uint32_t n = in.GetCount(1);
    if (in.IsFailed() || (format != 20 && format != 21))
        return false;
    // Points straight into the payload, so the bytes are used without a copy first. The reader is
    // moved past them before decoding, which leaves it at the next record.
    const uint8_t* bytes = in.GetCurrent();
    if (!in.SetPosition(in.GetPosition() + n))
        return false;
    if (kind == KIND_ENCODED)
        return unit.Decode(bytes, n, unit.m_strExt) && unit.m_nWidth == w && unit.m_nHeight == h;
    unit.m_strExt = format == 21 ? ".png" : ".jpg";
    const uint64_t row = (uint64_t)(format == 21 ? 4 : 3) * (uint64_t)(w > 0 ? w : 0);
    // Raw pixels must fill the rows exactly: 2 x 2 in format 21 makes rows of 8 bytes, so n has to
    // be 16. The product is formed in 64 bits, where even the largest int sizes cannot wrap round
    // to a matching n.
    return w > 0 && h > 0 && row * (uint64_t)h == n && unit.SetPixels(bytes, w, h, format, (int)std::min<uint64_t>(row, 0x7FFFFFFF));
}

bool ReadMaterial(EKByteReader& in, const EKString& folder, EKSPNodeMat& mat)
{
    for (float* colour : {mat.m_ambient, mat.m_diffuse, mat.m_specular, mat.m_emissive})
        for (int i = 0; i < 4; ++i)
            colour[i] = in.GetF32();
    mat.m_fShininess = in.GetF32();
    const uint32_t images = in.GetCount(MIN_IMAGE);
    for (uint32_t i = 0; i < images && !in.IsFailed(); ++i)
    {
        // Held by a smart pointer until the material takes it over, so a failed read frees it.
        auto unit = std::make_unique<EKSImgUnit>();
        if (!ReadImage(in, folder, *unit))
            return false;
        mat.m_images.Add(unit.release());
    }
    return !in.IsFailed();
}

// Reads the arrays in the order WriteMesh put them. Counts are widened to 64 bits before they are
// multiplied: 0x60000000 vertices times 3 would wrap to 0x20000000 in 32 bits.
bool ReadMesh(EKByteReader& in, EKSPNodeMesh& mesh)
{
    mesh.m_nMatIndex = in.GetI32();
    mesh.m_nPrimitiveType = in.GetI32();
    in.GetF32s(mesh.m_vertices, (uint64_t)in.GetU32() * 3);
    in.GetF32s(mesh.m_normals, (uint64_t)in.GetU32() * 3);
    in.GetU32s(mesh.m_colors, in.GetU32());
    in.GetU32s(mesh.m_secondColors, in.GetU32());
    const uint32_t layers = in.GetU32();
    // Checked before the resize, so a damaged count cannot cause a huge allocation.
    if (in.IsFailed() || layers > (uint32_t)EKSPNodeMesh::MAX_TEXCOORD_LAYERS)
        return false;
    mesh.m_texCoords.resize(layers);
    for (auto& layer : mesh.m_texCoords)
        in.GetF32s(layer, (uint64_t)in.GetU32() * 2);
    // Width 0 is accepted with a count of 0 alone; other widths than 0, 2 and 4 are refused.
    const uint8_t width = in.GetU8();
    const uint32_t count = in.GetU32();
    if (width == 4)
        in.GetU32s(mesh.m_indices32, count);
    else if (width == 2)
        in.GetU16s(mesh.m_indices16, count);
    else if (width != 0 || count != 0)
        return false;
    return !in.IsFailed();
}

} // namespace

// The 32-bit array has to go, because GetIndexCount and WriteMesh look at it first and stale
// contents would hide the new indices.
void EKSPNodeMesh::SetIndices16(std::vector<uint16_t> indices)
{
    m_indices16 = std::move(indices);
    m_indices32.clear();
}

void EKSPNodeMesh::SetIndices32(std::vector<uint32_t> indices)
{
    m_indices32 = std::move(indices);
    m_indices16.clear();
}

EKSPNodeMat::~EKSPNodeMat()
{
    for (EKint i = 0; i < m_images.GetSize(); ++i)
        delete m_images[i];
}

EKSPNode::~EKSPNode()
{
    Clear();
}

// Deleting a child runs its destructor, which clears that child in turn, so the whole subtree
// goes. The lists are emptied afterwards so that a later Clear or the destructor does not delete
// the same pointers again.
void EKSPNode::Clear()
{
    for (EKint i = 0; i < m_children.GetSize(); ++i)
        delete m_children[i];
    for (EKint i = 0; i < m_materials.GetSize(); ++i)
        delete m_materials[i];
    for (EKint i = 0; i < m_meshes.GetSize(); ++i)
        delete m_meshes[i];
    m_children.RemoveAll();
    m_fileNames.RemoveAll();
    m_ranges.RemoveAll();
    m_materials.RemoveAll();
    m_meshes.RemoveAll();
    m_nRangeMode = 0;
    m_sphere.SetEmpty();
}

// The type is worked out from the contents on each call, not stored. Ranges decide first, so a
// node with ranges and meshes is paged; a node with meshes and children counts as a group.
int EKSPNode::GetNodeType() const
{
    if (m_ranges.GetSize() > 0)
        return PAGED_LOD;
    if (m_meshes.GetSize() > 0 && m_children.GetSize() == 0)
        return MESH_LEAF;
    return GROUP;
}

// With 3 children and 1 name, the names are first brought to 3 and then both lists grow to 4, so
// the new name sits beside its child. A null child is ignored, which leaves the name list
// untouched too.
void EKSPNode::AddChild(EKSPNode* child, const EKString& fileName)
{
    if (child == nullptr)
        return;
    // Names stay parallel to the children even when a caller set fewer.
    m_fileNames.SetSize(m_children.GetSize());
    m_children.Add(child);
    m_fileNames.Add(fileName);
}

bool EKSPNode::Save(const EKString& path, int imgSaveType, bool jpgRecompress, float jpgRatio, bool dxt, bool zip) const
{
    return SaveFile(path, imgSaveType, jpgRecompress, jpgRatio, dxt, zip, false);
}

bool EKSPNode::Save2(const EKString& path, int, int, int imgSaveType, bool jpgRecompress, float jpgRatio, bool dxt,
                     bool zip) const
{
    return SaveFile(path, imgSaveType, jpgRecompress, jpgRatio, dxt, zip, true);
}

// Builds the complete payload before touching the target, because the header needs its size and a
// failure anywhere in the tree has to leave the old file alone.
bool EKSPNode::SaveFile(const EKString& path, int imgSaveType, bool jpgRecompress, float jpgRatio, bool dxt,
                        bool zip, bool indexForm) const
{
    if (path.IsEmpty())
        return false;
    NodeWriter writer(path, imgSaveType, jpgRecompress, jpgRatio);
    EKByteWriter payload;
    writer.WriteNode(*this, payload);
    // The index follows the last node, so readers of the nodes need not skip it. Three nodes add 4
    // + 3 x 8 = 28 bytes, which count towards the payload size.
    if (indexForm)
    {
        payload.PutU32((uint32_t)writer.GetOffsets().size());
        for (uint64_t offset : writer.GetOffsets())
            payload.PutU64(offset);
    }
    // The header holds the payload size in 32 bits, so a larger payload cannot be described. The
    // limit also keeps the later casts to uLong exact where that type has 32 bits.
    if (writer.IsFailed() || payload.GetSize() > 0xFFFFFFFFu)
    {
        EKFile::WriteLogInfo("ZOB: %s not written", path.Cstr());
        return false;
    }

    EKByteWriter file;
    file.PutBytes(MAGIC, 4);
    file.PutU32(VERSION);
    file.PutU32((zip ? FLAG_DEFLATED : 0) | (indexForm ? FLAG_INDEXED : 0) | (dxt ? FLAG_DXT_ASKED : 0));
    file.PutU32((uint32_t)payload.GetSize());
    if (zip)
    {
        // compressBound gives the worst case, so the buffer is made that large and zlib writes
        // directly behind the header. compress2 then sets packed to the real length, and the
        // second resize cuts off the unused rest.
        uLongf packed = compressBound((uLong)payload.GetSize());
        std::vector<uint8_t>& bytes = file.GetBytes();
        bytes.resize(HEADER_SIZE + packed);
        if (compress2(bytes.data() + HEADER_SIZE, &packed, payload.GetBytes().data(), (uLong)payload.GetSize(),
                      Z_DEFAULT_COMPRESSION) != Z_OK)
        {
            EKFile::WriteLogInfo("ZOB: %s could not be compressed", path.Cstr());
            return false;
        }
        bytes.resize(HEADER_SIZE + packed);
    }
    else
        file.PutBytes(payload.GetBytes().data(), payload.GetSize());
    if (!EKFile::WriteReplacing(path, file.GetBytes().data(), file.GetSize()))
    {
        EKFile::WriteLogInfo("ZOB: cannot write %s", path.Cstr());
        return false;
    }
    return true;
}

bool EKSPNode::Load(const EKString& path)
{
    std::vector<uint8_t> bytes;
    if (!EKFile::ReadAll(path, bytes))
    {
        // LoadFromMemory clears the node itself, but it is not reached when the file cannot be
        // read.
        Clear();
        EKFile::WriteLogInfo("ZOB: cannot open %s", path.Cstr());
        return false;
    }
    if (!LoadFromMemory(bytes.data(), bytes.size(), EKFile::GetDir(path)))
    {
        EKFile::WriteLogInfo("ZOB: %s is not a valid node file", path.Cstr());
        return false;
    }
    return true;
}

// Looks at the signature alone; version, flags and sizes are left for LoadFromMemory to judge.
bool EKSPNode::HasSignature(const uint8_t* bytes, uint64_t size)
{
    return bytes != nullptr && size >= 4 && std::memcmp(bytes, MAGIC, 4) == 0;
}

bool EKSPNode::FileHasSignature(const EKString& path)
{
    std::ifstream in(path.Cstr(), std::ios::binary);
    uint8_t head[4] = {};
    // A file shorter than four bytes fails the read and so counts as having no signature.
    return in.read(reinterpret_cast<char*>(head), 4) && HasSignature(head, 4);
}

// Replaces whatever the node held. The steps run from cheap to costly: header checks, inflating,
// the tree, then the index, and failing at one of them leaves the node empty.
bool EKSPNode::LoadFromMemory(const uint8_t* bytes, uint64_t size, const EKString& folder)
{
    Clear();
    if (bytes == nullptr || size < HEADER_SIZE || std::memcmp(bytes, MAGIC, 4) != 0)
        return false;
    EKByteReader header(bytes + 4, HEADER_SIZE - 4);
    const uint32_t version = header.GetU32();
    const uint32_t flags = header.GetU32();
    const uint64_t rawSize = header.GetU32();
    const uint64_t stored = size - HEADER_SIZE;
    // An unknown flag may change the layout of the payload, so it is refused rather than ignored:
    // flags 7 pass, 8 does not.
    if (version != VERSION || (flags & ~(FLAG_DEFLATED | FLAG_INDEXED | FLAG_DXT_ASKED)) != 0)
        return false;

    std::vector<uint8_t> inflated;
    const uint8_t* payload = bytes + HEADER_SIZE;
    if (flags & FLAG_DEFLATED)
    {
        // The claimed size is checked against what the stored bytes can inflate to before allocating.
        if (rawSize > stored * MAX_DEFLATE_RATIO + 64)
            return false;
        inflated.resize((size_t)rawSize);
        uLongf length = (uLongf)rawSize;
        // uncompress sets length to the bytes it produced. A stream that ends short of the claimed
        // size is refused as well, since the reader is given rawSize bytes.
        if (uncompress(inflated.data(), &length, payload, (uLong)stored) != Z_OK || length != rawSize)
            return false;
        payload = inflated.data();
    }
    else if (rawSize != stored)
        return false;

    EKByteReader in(payload, rawSize);
    std::vector<uint64_t> offsets;
    bool ok = ReadNode(in, folder, offsets, 0);
    // The index is not used to find nodes. It is compared with the offsets gathered while reading,
    // and a difference in count or in one offset rejects the file.
    if (ok && (flags & FLAG_INDEXED))
    {
        const uint32_t count = in.GetCount(8);
        ok = count == offsets.size();
        for (uint32_t i = 0; ok && i < count; ++i)
            ok = in.GetU64() == offsets[i];
    }
    // Bytes left over mean that the payload and the reader disagree about the layout, so they
    // count as damage too. Clear then frees the part of the tree already built.
    if (!ok || in.IsFailed() || in.GetRemaining() != 0)
    {
        Clear();
        return false;
    }
    return true;
}

// Fills this node and recurses for its children. On false the node may be partly filled; what was
// added is owned by it and freed by the caller's Clear or by the destructor. The root has depth 0,
// so a node at depth 256 is still read and one at 257 is refused.
bool EKSPNode::ReadNode(EKByteReader& in, const EKString& folder, std::vector<uint64_t>& offsets, int depth)
{
    if (depth > MAX_DEPTH)
        return false;
    offsets.push_back(in.GetPosition());
    const uint8_t type = in.GetU8();
    EKVec3d centre;
    for (int i = 0; i < 3; ++i)
        centre[i] = in.GetF64();
    const double radius = in.GetF64();
    m_sphere = EKBSphere(centre, radius);
    m_nRangeMode = in.GetI32();
    // The stored type is checked for range and then dropped, because GetNodeType derives it from
    // the contents.
    if (type > MESH_LEAF)
        return false;
    const uint32_t ranges = in.GetCount(16);
    for (uint32_t i = 0; i < ranges; ++i)
    {
        const double minimum = in.GetF64();
        const double maximum = in.GetF64();
        m_ranges.Add(EKPoint2d(minimum, maximum));
    }
    // A name takes at least the four bytes of its length, and a range above takes two doubles,
    // hence the 4 and the 16 as smallest sizes.
    const uint32_t names = in.GetCount(4);
    for (uint32_t i = 0; i < names && !in.IsFailed(); ++i)
        m_fileNames.Add(in.GetString());
    const uint32_t materials = in.GetCount(MIN_MATERIAL);
    for (uint32_t i = 0; i < materials && !in.IsFailed(); ++i)
    {
        auto mat = std::make_unique<EKSPNodeMat>();
        if (!ReadMaterial(in, folder, *mat))
            return false;
        m_materials.Add(mat.release());
    }
    const uint32_t meshes = in.GetCount(MIN_MESH);
    for (uint32_t i = 0; i < meshes && !in.IsFailed(); ++i)
    {
        auto mesh = std::make_unique<EKSPNodeMesh>();
        if (!ReadMesh(in, *mesh))
            return false;
        m_meshes.Add(mesh.release());
    }
    const uint32_t children = in.GetCount(MIN_NODE);
    // The names were written one per child, so a differing count shows damage and would break the
    // pairing by index.
    if (in.IsFailed() || children != names)
        return false;
    for (uint32_t i = 0; i < children; ++i)
    {
        auto child = std::make_unique<EKSPNode>();
        if (!child->ReadNode(in, folder, offsets, depth + 1))
            return false;
        m_children.Add(child.release());
    }
    return !in.IsFailed();
}

} // namespace EKC
