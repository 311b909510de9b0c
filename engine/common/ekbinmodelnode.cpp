/*
 * Saves a model tree to one binary file with its pixels in separate image files, and reads it
 * back. Save writes a header and then lets WriteNode walk the tree in pre-order, appending to one
 * byte buffer and writing image files on the way; the model file itself comes last. Load checks
 * the header and rebuilds the tree through ReadNode. The Put and Get helpers form pairs that must
 * agree field by field, because the format holds no tags or offsets to recover by.
 */
#include "ekbinmodelnode.h"

#include <cstring>

#include "ekbytestream.h"
#include "ekfile.h"
#include "eksimgunit.h"

namespace EKC {

namespace {

const char kMagic[4] = {'Z', 'M', 'B', '1'};
// Load accepts exactly this value, so a changed layout needs a new number to keep older files from
// being misread.
const uint32_t kVersion = 1;
// Trees nest no deeper in practice; a hostile file cannot exhaust the stack.
const int kMaxDepth = 64;
const int kJpegQuality = 90;

void PutColour(EKByteWriter& out, const EKColor3& c)
{
    out.PutF32(c.r);
    out.PutF32(c.g);
    out.PutF32(c.b);
    out.PutF32(c.a);
}

EKColor3 GetColour(EKByteReader& in)
{
    EKColor3 c;
    c.r = in.GetF32();
    c.g = in.GetF32();
    c.b = in.GetF32();
    c.a = in.GetF32();
    return c;
}

// GetCount chooses the vector by kind just as the branch below does, so count and elements agree.
// A kind 0 array must have no floats, as GetArray accepts that kind only with a count of 0.
void PutArray(EKByteWriter& out, const EKBinArray& array)
{
    out.PutI32(array.m_nKind);
    out.PutU32(array.GetCount());
    if (array.m_nKind == EKBinArray::KIND_COLOURS)
        out.PutU32s(array.m_colours.data(), array.m_colours.size());
    else
        out.PutF32s(array.m_floats.data(), array.m_floats.size());
}

bool GetArray(EKByteReader& in, EKBinArray& array)
{
    array.m_nKind = in.GetI32();
    // Both element types take 4 bytes, which is the element size handed to GetCount.
    const uint32_t n = in.GetCount(4);
    if (in.IsFailed())
        return false;
    switch (array.m_nKind)
    {
    case EKBinArray::KIND_NONE: return n == 0;
    case EKBinArray::KIND_COLOURS: return in.GetU32s(array.m_colours, n);
    case EKBinArray::KIND_FLOATS: return in.GetF32s(array.m_floats, n);
    default: return false;
    }
}

void PutMesh(EKByteWriter& out, const EKBinMesh& mesh)
{
    out.PutI32(mesh.m_nMaterialIndex);
    PutArray(out, mesh.m_vertices);
    PutArray(out, mesh.m_normals);
    PutArray(out, mesh.m_colours);
    PutArray(out, mesh.m_secondColours);
    out.PutU32((uint32_t)mesh.m_texCoords.size());
    for (const EKBinArray& layer : mesh.m_texCoords)
        PutArray(out, layer);
    out.PutI32(mesh.m_nIndexKind);
    out.PutU32(mesh.GetIndexCount());
    if (mesh.m_nIndexKind == EKBinMesh::INDEX_32)
        out.PutU32s(mesh.m_indices32.data(), mesh.m_indices32.size());
    else if (mesh.m_nIndexKind == EKBinMesh::INDEX_16)
        out.PutU16s(mesh.m_indices16.data(), mesh.m_indices16.size());
    out.PutU32((uint32_t)mesh.m_texRefs.size());
    for (const EKBinTexRef& ref : mesh.m_texRefs)
    {
        out.PutI32(ref.m_nFlag);
        out.PutI32(ref.m_nTexCoordSet);
    }
}

bool GetMesh(EKByteReader& in, EKBinMesh& mesh)
{
    mesh.m_nMaterialIndex = in.GetI32();
    if (!GetArray(in, mesh.m_vertices) || !GetArray(in, mesh.m_normals) || !GetArray(in, mesh.m_colours) ||
        !GetArray(in, mesh.m_secondColours))
        return false;
    // An array takes at least 8 bytes, its kind and its count. The layer limit is tested before
    // the resize, so a bad count allocates nothing.
    const uint32_t layers = in.GetCount(8);
    if (in.IsFailed() || layers > EKBinMesh::MAX_TEXCOORD_LAYERS)
        return false;
    mesh.m_texCoords.resize(layers);
    for (EKBinArray& layer : mesh.m_texCoords)
        if (!GetArray(in, layer))
            return false;
    // The kind decides the width of the indices that follow. INDEX_NONE must still be followed by
    // a count of 0, and an unknown kind rejects the mesh.
    mesh.m_nIndexKind = in.GetI32();
    if (mesh.m_nIndexKind == EKBinMesh::INDEX_32)
    {
        if (!in.GetU32s(mesh.m_indices32, in.GetCount(4)))
            return false;
    }
    else if (mesh.m_nIndexKind == EKBinMesh::INDEX_16)
    {
        if (!in.GetU16s(mesh.m_indices16, in.GetCount(2)))
            return false;
    }
    else if (mesh.m_nIndexKind != EKBinMesh::INDEX_NONE || in.GetU32() != 0)
        return false;
    const uint32_t refs = in.GetCount(8);
    mesh.m_texRefs.resize(refs);
    for (EKBinTexRef& ref : mesh.m_texRefs)
    {
        ref.m_nFlag = in.GetI32();
        ref.m_nTexCoordSet = in.GetI32();
    }
    // The reader remembers a failure, so this one test covers the references read above.
    return !in.IsFailed();
}

// Writes the image's pixels as a file below folder; answers its path relative to folder.
bool WriteImageFile(const EKBinTImgData& image, const EKString& folder, const EKString& textureFolder,
                    const EKString& title, int index, EKString& file)
{
    EKSImgUnit unit;
    // Format 21 carries alpha, which JPEG cannot store, so it is forced to PNG; other formats keep
    // the extension of their record.
    unit.m_strExt = image.m_nFormat == 21 ? ".png" : image.m_strExt;
    std::vector<uint8_t> encoded;
    EKString ext;
    if (!unit.SetPixels(image.m_pixels.data(), image.m_nWidth, image.m_nHeight, image.m_nFormat,
                        (int)image.GetStride()) ||
        !unit.Encode(kJpegQuality, encoded, ext))
        return false;
    // The extension is the one Encode reports. Title "house", index 3 and ".jpg" give
    // "house_3.jpg".
    const EKString name = title + "_" + EKString::From(index) + ext;
    const EKString path = EKFile::GetAbsolutePath(textureFolder, name);
    if (!EKFile::WriteReplacing(path, encoded.data(), encoded.size()))
        return false;
    // The path is stored relative to the model's folder because ReadNode resolves it against the
    // folder the model is loaded from.
    file = EKFile::GetRelativePath(folder, path, true);
    return true;
}

// Pixels of the image's file, padded to the record's rows; false when they do not match it.
bool ReadImageFile(EKBinTImgData& image, const EKString& path)
{
    std::vector<uint8_t> bytes;
    EKSImgUnit unit;
    if (!EKFile::ReadAll(path, bytes) || !unit.Decode(bytes.data(), bytes.size(), EKFile::GetExt(path)) ||
        unit.m_nWidth != image.m_nWidth || unit.m_nHeight != image.m_nHeight)
        return false;
    // The record's format fixes the stride, so pixels decoded to another format would not fit its
    // rows. Up to here the image is unchanged, and a refusal leaves it without pixels.
    if (unit.m_nFormat != image.m_nFormat)
        return false;
    // Decoded rows are packed tightly while the record's rows are padded, so they are copied one
    // by one into a zeroed buffer. In format 20 a width of 5 copies 15 bytes into each 16-byte
    // row.
    const uint64_t stride = image.GetStride();
    const uint64_t row = (uint64_t)unit.m_nWidth * unit.GetPixelBytes();
    image.m_pixels.assign((size_t)(stride * (uint64_t)image.m_nHeight), 0);
    for (int y = 0; y < image.m_nHeight; ++y)
        std::memcpy(image.m_pixels.data() + stride * y, unit.m_pixels.data() + row * y, (size_t)row);
    return true;
}

} // namespace

// Pixels count 4 bytes in format 21 and 3 in any other, and the row is rounded up to a multiple of
// 4: width 3 in format 20 gives 9, then 12. A negative width counts as 0.
uint64_t EKBinTImgData::GetStride() const
{
    const uint64_t row = (uint64_t)(m_nWidth > 0 ? m_nWidth : 0) * (m_nFormat == 21 ? 4u : 3u);
    return (row + 3) / 4 * 4;
}

bool EKBinTImgData::HasPixels() const
{
    // The sign tests come first so that the height is positive when it is cast to unsigned for the
    // size comparison.
    return m_nWidth > 0 && m_nHeight > 0 && (m_nFormat == 20 || m_nFormat == 21) && !m_pixels.empty() &&
           m_pixels.size() == GetStride() * (uint64_t)m_nHeight;
}

EKBinModelNode::EKBinModelNode() = default;

EKBinModelNode::~EKBinModelNode()
{
    Clear();
}

// Returns the node to its freshly constructed state, for the destructor and for Load. Materials
// and images are held by raw pointer and must be deleted before their arrays are emptied; meshes
// and children free themselves through unique_ptr, children with their whole subtree.
void EKBinModelNode::Clear()
{
    for (int i = 0; i < m_materials.GetSize(); ++i)
        delete m_materials[i];
    for (int i = 0; i < m_images.GetSize(); ++i)
        delete m_images[i];
    m_materials.RemoveAll();
    m_images.RemoveAll();
    m_meshes.clear();
    m_children.clear();
    m_fileNames.RemoveAll();
    m_ranges.RemoveAll();
    m_BBox.SetEmpty();
    m_vCentre = EKVec3d();
    m_dRadius = -1.0;
    m_nRangeMode = 0;
    m_SaveArgs = SaveArgs();
}

// Child and name are added together, so index i means the same child in both lists; a null child
// must therefore add no name either.
void EKBinModelNode::AddChild(EKBinModelNode* child, const EKString& fileName)
{
    if (!child)
        return;
    m_children.emplace_back(child);
    m_fileNames.Add(fileName);
}

// Ranges take precedence over meshes, and a node with both meshes and children but no ranges
// counts as a group, 0.
int EKBinModelNode::GetNodeType() const
{
    if (m_ranges.GetSize() > 0)
        return 2;
    if (!m_meshes.empty() && m_children.empty())
        return 3;
    return 0;
}

bool EKBinModelNode::Save(const EKString& target, const EKVec3d& point, int first, const EKString& textureFolder,
                          int second, unsigned char flag, float factor) const
{
    const EKString folder = EKFile::GetDir(EKFile::PreDealPath(target, 1));
    const EKString texDir = EKFile::GetAbsolutePath(folder, textureFolder) + "/";
    // The folder is made before anything is written, because WriteNode puts image files there
    // while it is still building the model's bytes.
    if (!EKFile::MkDir(texDir))
    {
        EKFile::WriteLogInfo("ZMB %s: texture folder %s cannot be made", target.Cstr(), texDir.Cstr());
        return false;
    }
    EKByteWriter out;
    out.PutBytes(kMagic, sizeof(kMagic));
    out.PutU32(kVersion);
    out.PutXYZ(point);
    out.PutI32(first);
    out.PutI32(second);
    out.PutU8(flag);
    out.PutF32(factor);
    // One counter runs through the whole tree, so images of different nodes get different file
    // names under the shared title.
    int imageCounter = 0;
    bool ok = true;
    WriteNode(out, folder, EKFile::GetTitle(target), texDir, imageCounter, ok);
    // The model is written only after every image succeeded. On failure no new model file is
    // written, but image files already produced stay on disk.
    if (!ok || !EKFile::WriteReplacing(target, out.GetBytes().data(), out.GetSize()))
    {
        EKFile::WriteLogInfo("ZMB %s: cannot be written", target.Cstr());
        return false;
    }
    return true;
}

// Appends this node and then its children, in the exact order ReadNode consumes them. A failed
// image only clears ok; the walk goes on, and Save discards the buffer afterwards.
void EKBinModelNode::WriteNode(EKByteWriter& out, const EKString& folder, const EKString& title,
                               const EKString& textureFolder, int& imageCounter, bool& ok) const
{
    out.PutU8((uint8_t)GetNodeType());
    out.PutXYZ(m_vCentre);
    out.PutF64(m_dRadius);
    // Emptiness is its own byte because an empty box has zero corners, like a real box at the
    // origin. The corners are written either way to keep the layout fixed.
    out.PutU8(m_BBox.IsEmpty() ? 1 : 0);
    out.PutXYZ(m_BBox.GetMinimum());
    out.PutXYZ(m_BBox.GetMaximum());
    out.PutI32(m_nRangeMode);
    out.PutU32((uint32_t)m_ranges.GetSize());
    for (int i = 0; i < m_ranges.GetSize(); ++i)
    {
        out.PutF64(m_ranges[i].x);
        out.PutF64(m_ranges[i].y);
    }
    // One name per child, as AddChild keeps them.
    out.PutU32((uint32_t)m_children.size());
    // GetFileNames lets callers alter the list, so missing names are filled with empty strings;
    // ReadNode rejects a node whose name count differs from its child count.
    for (size_t i = 0; i < m_children.size(); ++i)
        out.PutString((int)i < m_fileNames.GetSize() ? m_fileNames[(int)i] : EKString());

    // Null materials are written as plain ones so material indices keep their places.
    out.PutU32((uint32_t)m_materials.GetSize());
    for (int i = 0; i < m_materials.GetSize(); ++i)
    {
        static const EKSimpleBinMat plain;
        // The cast also gives null for a material of another class, which is then written as a
        // plain one, since TYPE_SIMPLE is the one kind ReadNode accepts.
        const auto* material = dynamic_cast<const EKSimpleBinMat*>(m_materials[i]);
        if (!material)
            material = &plain;
        out.PutI32(EKBaseBinMat::TYPE_SIMPLE);
        PutColour(out, material->m_Ambient);
        PutColour(out, material->m_Diffuse);
        PutColour(out, material->m_Specular);
        PutColour(out, material->m_Emissive);
        out.PutF32(material->m_fShininess);
        out.PutU32((uint32_t)material->m_units.size());
        for (const EKBinTImgUnit& unit : material->m_units)
        {
            out.PutU8(unit.m_nFlag);
            out.PutI32(unit.m_nImageIndex);
            out.PutI32(unit.m_nValue);
        }
    }

    // Null images get a blank record for the same reason as null materials: texture units refer to
    // images by index.
    static const EKBinTImgData noImage;
    out.PutU32((uint32_t)m_images.GetSize());
    for (int i = 0; i < m_images.GetSize(); ++i)
    {
        const EKBinTImgData& image = m_images[i] ? *m_images[i] : noImage;
        // Stays empty for an image without pixels, which tells ReadNode that there is no file to
        // open. The counter advances only for images that have pixels.
        EKString file;
        if (image.HasPixels() && !WriteImageFile(image, folder, textureFolder, title, imageCounter++, file))
            ok = false;
        out.PutString(image.m_strPath);
        out.PutString(image.m_strPath2);
        out.PutI32(image.m_nWidth);
        out.PutI32(image.m_nHeight);
        out.PutI32(image.m_nFormat);
        out.PutString(image.m_strExt);
        out.PutString(file);
    }

    out.PutU32((uint32_t)m_meshes.size());
    for (const auto& mesh : m_meshes)
    {
        // A null mesh becomes an empty one, so the number of records matches the count written
        // above.
        static const EKBinMesh empty;
        PutMesh(out, mesh ? *mesh : empty);
    }
    out.PutU32((uint32_t)m_children.size());
    for (const auto& child : m_children)
        child->WriteNode(out, folder, title, textureFolder, imageCounter, ok);
}

// The old content is dropped before the file is opened, so a failed load never leaves the earlier
// tree in place.
bool EKBinModelNode::Load(const EKString& path)
{
    Clear();
    std::vector<uint8_t> bytes;
    if (!EKFile::ReadAll(path, bytes))
    {
        EKFile::WriteLogInfo("ZMB %s: cannot be read", path.Cstr());
        return false;
    }
    EKByteReader in(bytes.data(), bytes.size());
    char magic[4] = {};
    // Held locally until the whole tree has been read, so a failed load leaves the default
    // arguments in the node.
    SaveArgs args;
    // The tests run in file order and stop at the first mismatch, so the version is read only
    // after a matching magic.
    const bool header = in.GetBytes(magic, sizeof(magic)) && std::memcmp(magic, kMagic, sizeof(magic)) == 0 &&
                        in.GetU32() == kVersion;
    if (header)
    {
        args.point = in.GetXYZ<EKVec3d>();
        args.first = in.GetI32();
        args.second = in.GetI32();
        args.flag = in.GetU8();
        args.factor = in.GetF32();
    }
    // Bytes left over after the root node also reject the file, since a complete tree uses up the
    // whole buffer.
    if (!header || in.IsFailed() || !ReadNode(in, EKFile::GetDir(EKFile::PreDealPath(path, 1)), 0) ||
        in.GetRemaining() != 0)
    {
        // Drops whatever part of the tree was read before the failure.
        Clear();
        EKFile::WriteLogInfo("ZMB %s: not a readable model file", path.Cstr());
        return false;
    }
    m_SaveArgs = args;
    return true;
}

// Appends to the node's lists, so it needs a node that is new or just cleared. On false the node
// may be half filled; its owner clears or destroys it.
bool EKBinModelNode::ReadNode(EKByteReader& in, const EKString& folder, int depth)
{
    // The root has depth 0, so a tree of 65 levels is still read.
    if (depth > kMaxDepth)
        return false;
    in.GetU8(); // the node type follows from what the node holds
    m_vCentre = in.GetXYZ<EKVec3d>();
    m_dRadius = in.GetF64();
    const bool emptyBox = in.GetU8() != 0;
    EKVec3d corners[2];
    // The corners are read even for an empty box, to keep the reader in step with the layout; they
    // are then ignored and the box stays empty.
    for (EKVec3d& v : corners)
        v = in.GetXYZ<EKVec3d>();
    if (!emptyBox)
        m_BBox.SetExtents(corners[0], corners[1]);
    m_nRangeMode = in.GetI32();
    const uint32_t ranges = in.GetCount(16);
    for (uint32_t i = 0; i < ranges; ++i)
    {
        // Read in its own statement because C++ does not fix the order in which arguments are
        // evaluated; two reads in one call could swap minimum and maximum.
        const double low = in.GetF64();
        m_ranges.Add(EKPoint2d(low, in.GetF64()));
    }
    const uint32_t names = in.GetCount(4);
    std::vector<EKString> fileNames;
    for (uint32_t i = 0; i < names && !in.IsFailed(); ++i)
        fileNames.push_back(in.GetString());

    // The smallest material takes 76 bytes: its type, 17 floats (four colours of four and the
    // shininess) and the unit count.
    const uint32_t materials = in.GetCount(4 + 17 * 4 + 4);
    for (uint32_t i = 0; i < materials && !in.IsFailed(); ++i)
    {
        if (in.GetI32() != EKBaseBinMat::TYPE_SIMPLE)
            return false;
        auto* material = new EKSimpleBinMat;
        // Handed to the node before it is filled, so Clear frees it if a later read fails.
        m_materials.Add(material);
        material->m_Ambient = GetColour(in);
        material->m_Diffuse = GetColour(in);
        material->m_Specular = GetColour(in);
        material->m_Emissive = GetColour(in);
        material->m_fShininess = in.GetF32();
        // A unit takes 9 bytes: the flag byte and two 32-bit integers.
        material->m_units.resize(in.GetCount(9));
        for (EKBinTImgUnit& unit : material->m_units)
        {
            unit.m_nFlag = in.GetU8();
            unit.m_nImageIndex = in.GetI32();
            unit.m_nValue = in.GetI32();
        }
    }

    // The smallest image record takes 28 bytes: the lengths of four strings and three integers.
    const uint32_t images = in.GetCount(4 * 4 + 3 * 4);
    for (uint32_t i = 0; i < images && !in.IsFailed(); ++i)
    {
        auto* image = new EKBinTImgData;
        m_images.Add(image);
        image->m_strPath = in.GetString();
        image->m_strPath2 = in.GetString();
        image->m_nWidth = in.GetI32();
        image->m_nHeight = in.GetI32();
        image->m_nFormat = in.GetI32();
        image->m_strExt = in.GetString();
        const EKString file = in.GetString();
        // A missing or mismatched image file is only logged. The model still loads, and that image
        // keeps its record but holds no pixels.
        if (!in.IsFailed() && !file.IsEmpty() && !ReadImageFile(*image, EKFile::GetAbsolutePath(folder, file)))
            EKFile::WriteLogInfo("ZMB image %s%s: missing or not matching its record", folder.Cstr(), file.Cstr());
    }

    // The smallest mesh takes 52 bytes: material index 4, four empty arrays 32, layer count 4,
    // index kind and count 8, reference count 4.
    const uint32_t meshes = in.GetCount(4 + 4 * 8 + 4 + 8 + 4);
    for (uint32_t i = 0; i < meshes; ++i)
    {
        m_meshes.push_back(std::make_unique<EKBinMesh>());
        if (!GetMesh(in, *m_meshes.back()))
            return false;
    }
    const uint32_t children = in.GetCount(1);
    // The names were read far ahead of the children, so the counts must match before fileNames is
    // indexed below.
    if (in.IsFailed() || children != fileNames.size())
        return false;
    for (uint32_t i = 0; i < children; ++i)
    {
        // The unique_ptr frees a child whose reading fails; only a complete child is released to
        // AddChild, which takes ownership.
        auto child = std::make_unique<EKBinModelNode>();
        if (!child->ReadNode(in, folder, depth + 1))
            return false;
        AddChild(child.release(), fileNames[i]);
    }
    return !in.IsFailed();
}

} // namespace EKC
