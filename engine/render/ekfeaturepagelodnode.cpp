/*
 * Reads a node of a paged model and turns it into render elements and child nodes. Load picks the
 * source: a ZOB file, a model plug-in, or the compact file when the path is missing on disk.
 * TakeSPNode converts a ZOB tree and queues the textures it wants; ApplyTextures empties that
 * queue later, once a texture manager is at hand. TakeContent moves a finished load into another
 * node. GetSlotChild maps ranges to children through m_Slots, a cache that AddChild, Load,
 * TakeContent and UnLoad clear.
 */
#include "ekfeaturepagelodnode.h"

#include <algorithm>
#include <memory>

#include "ekfeaturepagelodnodedataaccessor.h"
#include "ekfile.h"
#include "ekimagedata.h"
#include "ekmemstream.h"
#include "ekpluginmanager.h"
#include "ekrenderelement.h"
#include "eksimgunit.h"
#include "ekspnode.h"
#include "ektexture.h"
#include "ektexturemanager.h"
#include "ektilestorage.h"

namespace EKC {

namespace {

// The returned accessor is the same object that plugin owns, so the caller must keep plugin alive
// while using it. Null when no plug-in matches or it is of another type.
EKFeaturePageLODNodeDataAccessor* FindAccessor(const EKString& path, std::unique_ptr<EKPlugin>& plugin)
{
    plugin.reset(m_gPluginManager.FindPluginByExt("AccessorPlugin", EKFile::GetExt(path)));
    auto* accessor = dynamic_cast<EKFeaturePageLODNodeDataAccessor*>(plugin.get());
    if (!accessor)
        EKFile::WriteLogInfo("EKFeaturePageLODNode: no model plug-in reads %s", path.Cstr());
    return accessor;
}

// A render element of a ZOB mesh: its arrays, one constant colour (the material's diffuse)
// unless it carries vertex colours.
EKRenderElement* MakeElement(const EKSPNodeMesh& mesh, const EKSPNodeMat* material)
{
    auto* e = new EKRenderElement;
    e->m_nPrimitiveType = mesh.m_nPrimitiveType;
    e->m_nFrontFace = 1;
    const uint32_t n = mesh.GetVertexCount();
    e->SetVertexNum(n);
    for (uint32_t i = 0; i < n; ++i)
        e->SetVertexValue(i, mesh.m_vertices[3 * i], mesh.m_vertices[3 * i + 1], mesh.m_vertices[3 * i + 2]);
    // Normals are used only when there is one per vertex; a partial array is ignored.
    if (mesh.m_normals.size() == mesh.m_vertices.size())
    {
        e->SetNormalVertexNum(n);
        for (uint32_t i = 0; i < n; ++i)
            e->SetNormalValue(i, mesh.m_normals[3 * i], mesh.m_normals[3 * i + 1], mesh.m_normals[3 * i + 2]);
    }
    if (mesh.GetIndexCount() > 0)
    {
        e->m_bIndexed = 1;
        e->SetBigIndexNum(mesh.GetIndexCount());
        for (uint32_t i = 0; i < mesh.GetIndexCount(); ++i)
        {
            // The 32-bit indices win when present, else the 16-bit ones are read. An index beyond
            // the vertices becomes 0, so with 4 vertices an index of 7 draws vertex 0 instead of
            // reading past the array.
            const uint32_t index = mesh.m_indices32.empty() ? mesh.m_indices16[i] : mesh.m_indices32[i];
            e->SetBigIndexValue(i, n > 0 && index < n ? index : 0);
        }
    }
    if (mesh.m_colors.size() == n && n > 0)
    {
        e->SetDiffuseColorNum(n);
        for (uint32_t i = 0; i < n; ++i)
            e->SetDiffuseColorValue(i, mesh.m_colors[i]);
        e->m_nRenderFlags = EKRenderElement::RF_DIFFUSE_COLORS;
    }
    else
        e->m_nRenderFlags = EKRenderElement::RF_CONSTANT_COLOR;
    if (material)
        e->m_Color = EKColor3(material->m_diffuse[0], material->m_diffuse[1], material->m_diffuse[2],
                              material->m_diffuse[3]);
    // Only the first coordinate set is used, and only with exactly two floats per vertex. The cast
    // keeps the product from wrapping in 32 bits.
    if (!mesh.m_texCoords.empty() && mesh.m_texCoords[0].size() == 2 * (size_t)n && n > 0)
    {
        auto* coords = new float[2 * (size_t)n];
        std::copy(mesh.m_texCoords[0].begin(), mesh.m_texCoords[0].end(), coords);
        e->AddTexCoordUnit(coords, (int)n, 1, 0, 2);
    }
    return e;
}

bool IsWebAddress(const EKString& path)
{
    EKString lower = path.Left(8);
    lower.MakeLower();
    return lower.Left(7) == "http://" || lower == "https://" || lower.Left(6) == "ftp://";
}

} // namespace

namespace {

// ".zop" is shared with the model plug-in's tiles: only the bytes tell them apart.
enum class ZOBExt { None, Always, ZopTile };

ZOBExt ZOBExtKind(const EKString& path)
{
    EKString ext = EKFile::GetExt(path);
    ext.MakeLower();
    if (ext == ".zop")
        return ZOBExt::ZopTile;
    return ext == ".zob" || ext == ".zobz" || ext == ".zobi" || ext == ".zozi" ? ZOBExt::Always : ZOBExt::None;
}

} // namespace

bool EKFeaturePageLODNode::IsZOBKind(const EKString& path)
{
    const ZOBExt kind = ZOBExtKind(path);
    // The file is opened only for ".zop"; the other extensions settle the matter alone.
    return kind == ZOBExt::Always || (kind == ZOBExt::ZopTile && EKSPNode::FileHasSignature(path));
}

bool EKFeaturePageLODNode::IsZOBKind(const EKString& path, const uint8_t* bytes, uint64_t size)
{
    // For entries of a compact file, which have no file on disk to look into.
    const ZOBExt kind = ZOBExtKind(path);
    return kind == ZOBExt::Always || (kind == ZOBExt::ZopTile && EKSPNode::HasSignature(bytes, size));
}

// A texture an element waits for: a file, or pixels read from the node file.
struct EKFeaturePageLODNode::PendingTexture
{
    // Borrowed: the element belongs to the node or to one of its embedded children, so the entry
    // must not outlive it.
    EKRenderElement* element = nullptr;
    EKString name;
    // When set, name is just the key the texture is shared under; when null, name is the file to
    // load.
    std::unique_ptr<EKSImgUnit> image;
};

EKFeaturePageLODNode::EKFeaturePageLODNode() = default;

EKFeaturePageLODNode::~EKFeaturePageLODNode()
{
    m_Elements.Release();
}

void EKFeaturePageLODNode::AddChild(EKFeaturePageLODNode* child)
{
    if (!child)
        return;
    child->SetParent(this);
    child->SetRoot(GetRoot());
    child->SetFeaturePageLOD(m_pPageLOD);
    m_Children.emplace_back(child);
    // A new own child can change which slot each one fills, so the mapping is rebuilt on next use.
    m_Slots.clear();
}

void EKFeaturePageLODNode::SetBoundingSphere(const EKVec3d& centre, double radius)
{
    m_vCentre = centre;
    m_dRadius = radius;
}

void EKFeaturePageLODNode::GetBoundingSphere(EKVec3d& centre, double& radius) const
{
    centre = m_vCentre;
    radius = m_dRadius;
}

bool EKFeaturePageLODNode::Load(bool)
{
    // The order of the tests matters: web addresses are turned away before the disk is asked, and
    // a file's signature is read only once the file is known to exist.
    const EKString path = m_strDataPath;
    bool read = false;
    if (IsWebAddress(path))
        EKFile::WriteLogInfo("EKFeaturePageLODNode: %s is not fetched", path.Cstr());
    else if (!EKFile::IsExist(path))
        read = LoadFromCompactFile(path);
    else if (IsZOBKind(path))
    {
        // A temporary: TakeSPNode copies what the node needs, including embedded pixels.
        EKSPNode source;
        read = source.Load(path);
        if (read)
            TakeSPNode(source, m_PendingTextures, path);
    }
    else
    {
        std::unique_ptr<EKPlugin> plugin;
        if (EKFeaturePageLODNodeDataAccessor* accessor = FindAccessor(path, plugin))
            read = accessor->ReadNodeFile(this, path, 0) != 0;
    }
    // The ranges and file names may have been replaced, so the old mapping no longer holds.
    m_Slots.clear();
    // A node that could not be read counts as loaded too: it stays empty instead of being
    // asked for again every frame.
    SetLoadStatus(EKLS_LOADED);
    return read;
}

bool EKFeaturePageLODNode::LoadFromCompactFile(const EKString& path)
{
    EKTileStorage storage;
    EKTileContent content;
    // Entries are looked up by bare file name, without the folder. No compact path, a missing or
    // unreadable compact file and an absent entry all end in the same log line.
    const EKString name = EKFile::GetName(path);
    if (m_strCompactPath.IsEmpty() || !EKFile::IsExist(m_strCompactPath) || !storage.Open(m_strCompactPath) ||
        !storage.ReadData(name, content))
    {
        EKFile::WriteLogInfo("EKFeaturePageLODNode: %s is neither on disk nor in the compact file", path.Cstr());
        return false;
    }
    if (IsZOBKind(path, content.GetData(), content.GetSize()))
    {
        EKSPNode source;
        if (!source.LoadFromMemory(content.GetData(), content.GetSize(), EKFile::GetDir(path)))
            return false;
        TakeSPNode(source, m_PendingTextures, path);
        return true;
    }
    std::unique_ptr<EKPlugin> plugin;
    EKFeaturePageLODNodeDataAccessor* accessor = FindAccessor(path, plugin);
    EKMemStream stream;
    if (!accessor || !stream.Open(content.GetBytes().data(), content.GetSize(), 2))
        return false;
    return accessor->ReadNode(this, stream) != 0;
}

// Embedded children are converted by recursion and push into the same textures vector, so one
// ApplyTextures call on the outermost node serves the whole tree. The key grows with the depth to
// keep texture names apart.
void EKFeaturePageLODNode::TakeSPNode(EKSPNode& source, std::vector<PendingTexture>& textures, const EKString& key)
{
    m_nNodeType = source.GetNodeType();
    m_nRangeMode = source.GetRangeMode();
    m_Ranges = source.GetRangeList();
    m_vCentre = source.GetBoundingSphere().GetCenter();
    m_dRadius = source.GetBoundingSphere().GetRadius();
    const EKArray<EKSPNodeMat*>& materials = source.GetMaterials();
    const EKArray<EKSPNodeMesh*>& meshes = source.GetMeshes();
    // Covers this node's own meshes, not those of its children.
    EKBBox box;
    for (int m = 0; m < meshes.GetSize(); ++m)
    {
        const EKSPNodeMesh* mesh = meshes[m];
        if (!mesh || mesh->GetVertexCount() == 0)
            continue;
        // An index outside the list, such as -1, means no material: the element keeps its default
        // colour and gets no texture.
        const int index = mesh->m_nMatIndex;
        const EKSPNodeMat* material = index >= 0 && index < materials.GetSize() ? materials[index] : nullptr;
        EKRenderElement* element = MakeElement(*mesh, material);
        for (uint32_t i = 0; i < mesh->GetVertexCount(); ++i)
            box.Merge(element->GetVertexValue(i));
        m_Elements.AddTail(element);
        EKSImgUnit* image = material && material->m_images.GetSize() > 0 ? material->m_images[0] : nullptr;
        // Without texture coordinates, or with neither pixels nor a path, the image is of no use
        // and the element stays untextured.
        if (image && element->m_nTexCoordUnitNum > 0 && (image->HasPixels() || !image->m_strPath.IsEmpty()))
        {
            PendingTexture pending;
            pending.element = element;
            if (image->HasPixels())
            {
                // Material 2 of "a.zob" is named "a.zob#2", and in its embedded child 1
                // "a.zob/1#2". Meshes sharing a material get the same name and so ask the manager
                // for the same texture.
                pending.name.Format("%s#%d", key.Cstr(), index);
                pending.image = std::make_unique<EKSImgUnit>(*image);
            }
            else
                pending.name = image->m_strPath;
            textures.push_back(std::move(pending));
        }
    }
    m_BBox = box;
    // Children read from files get their slots later; the others are converted now.
    const EKArray<EKSPNode*>& children = source.GetChildren();
    const EKArray<EKString>& names = source.GetFileNames();
    m_FileNames.RemoveAll();
    for (int i = 0; i < children.GetSize(); ++i)
    {
        // An empty name is stored for an own child too, so that the names stay parallel to the
        // slots.
        const EKString name = i < names.GetSize() ? names[i] : EKString();
        m_FileNames.Add(name);
        // Named slots are left to RebuildSlots, which makes their nodes on demand.
        if (!name.IsEmpty() || !children[i])
            continue;
        auto* child = new EKFeaturePageLODNode;
        EKString childKey;
        childKey.Format("%s/%d", key.Cstr(), i);
        child->TakeSPNode(*children[i], textures, childKey);
        // Its content came with the parent's file, so there is nothing left to load.
        child->SetLoadStatus(EKLS_LOADED);
        AddChild(child);
    }
}

void EKFeaturePageLODNode::ApplyTextures(EKTextureManager* manager)
{
    // The queue is taken out first, so an entry is tried once; with a null manager the entries are
    // dropped.
    std::vector<PendingTexture> pending = std::move(m_PendingTextures);
    m_PendingTextures.clear();
    if (!manager)
        return;
    for (PendingTexture& p : pending)
    {
        EKTexture* texture = manager->GetTexture(p.name);
        if (!texture)
            continue;
        // A texture already loaded under this name is used as it is, which saves copying the
        // pixels again.
        if (!texture->IsLoaded())
        {
            if (p.image)
            {
                const auto format = p.image->m_nFormat == 21 ? EKPF_BYTE_BGRA : EKPF_BYTE_BGR;
                EKImageData data;
                if (!data.CreateData(p.image->m_nWidth, p.image->m_nHeight, format))
                    continue;
                const size_t row = (size_t)p.image->m_nWidth * p.image->GetPixelBytes();
                const size_t stride = data.GetSize() / (size_t)p.image->m_nHeight;
                for (int y = 0; y < p.image->m_nHeight; ++y)
                    std::copy(p.image->m_pixels.begin() + y * row, p.image->m_pixels.begin() + (y + 1) * row,
                              data.GetData() + y * stride);
                texture->SetImageDataCopy(&data);
            }
            else if (!texture->LoadImageData(p.name))
                continue;
        }
        // Reached only with a loaded texture; the failures above leave the element its constant
        // colour. White replaces the material's diffuse, but its alpha is kept.
        p.element->AddTextureUnit(texture, 0, EKVec3d(1, 1, 1), EKVec3d::ZERO, EKVec3d::ZERO, 1.0f, 0);
        p.element->m_nRenderFlags |= EKRenderElement::RF_TEXTURED;
        p.element->m_nRenderFlags &= ~(uint32_t)EKRenderElement::RF_CONSTANT_COLOR;
        p.element->m_Color = EKColor3(1, 1, 1, p.element->m_Color.a);
    }
}

// Parent, root, data path and file slot stay this node's own; only what was read moves over.
void EKFeaturePageLODNode::TakeContent(EKFeaturePageLODNode& other)
{
    // Released before the swap, so other is left with an empty list instead of this node's old
    // meshes.
    m_Elements.Release();
    m_Elements.Swap(other.m_Elements);
    m_Children = std::move(other.m_Children);
    other.m_Children.clear();
    // The children still point at other, which may not live much longer.
    for (auto& child : m_Children)
    {
        child->SetParent(this);
        child->SetRoot(GetRoot());
        child->SetFeaturePageLOD(m_pPageLOD);
    }
    m_nRangeMode = other.m_nRangeMode;
    m_Ranges = other.m_Ranges;
    m_FileNames = other.m_FileNames;
    m_vCentre = other.m_vCentre;
    m_dRadius = other.m_dRadius;
    m_BBox = other.m_BBox;
    m_vOrg = other.m_vOrg;
    m_nNodeType = other.m_nNodeType;
    // The entries point into the elements just taken, so they must travel with them; ApplyTextures
    // is then due on this node.
    m_PendingTextures = std::move(other.m_PendingTextures);
    other.m_PendingTextures.clear();
    m_Slots.clear();
    // Set last, so the status does not report the node loaded before its content is in place.
    SetLoadStatus(other.GetLoadStatus());
}

void EKFeaturePageLODNode::UnLoad()
{
    // Dropped before the elements they point to. Data path, sphere and box are kept, so the node
    // can still be measured and loaded again.
    m_PendingTextures.clear();
    m_Elements.Release();
    m_Children.clear();
    m_Slots.clear();
    m_Ranges.RemoveAll();
    m_FileNames.RemoveAll();
    SetLoadStatus(EKLS_NONE);
}

EKFeaturePageLODNode* EKFeaturePageLODNode::GetSlotChild(int slot)
{
    // A cleared cache differs in size from the ranges and is rebuilt here. With no ranges both
    // sizes are 0 and the answer is null.
    if (m_Slots.size() != (size_t)m_Ranges.GetSize())
        RebuildSlots();
    return slot >= 0 && (size_t)slot < m_Slots.size() ? m_Slots[slot] : nullptr;
}

EKString EKFeaturePageLODNode::GetFileFolder() const
{
    const EKFeaturePageLODNode* node = this;
    // Embedded children have no data path of their own, so the search climbs; it gives an empty
    // string if no ancestor has one.
    while (node && node->m_strDataPath.IsEmpty())
        node = node->m_pParent;
    return node ? EKFile::GetDir(node->m_strDataPath) : EKString();
}

void EKFeaturePageLODNode::RebuildSlots()
{
    m_Slots.assign(m_Ranges.GetSize(), nullptr);
    // Own children fill the unnamed slots in the order they were added. With names {"", "b", ""}
    // and own children c0 and c1, the slots become c0, the node for "b", and c1; once they run
    // out, slots stay null.
    std::vector<EKFeaturePageLODNode*> own;
    for (auto& child : m_Children)
        if (child->m_nFileSlot < 0)
            own.push_back(child.get());
    size_t nextOwn = 0;
    for (int i = 0; i < m_Ranges.GetSize(); ++i)
    {
        const bool fromFile = i < m_FileNames.GetSize() && !m_FileNames[i].IsEmpty();
        if (!fromFile)
        {
            m_Slots[i] = nextOwn < own.size() ? own[nextOwn++] : nullptr;
            continue;
        }
        // A file child made earlier is found again by its slot, so a rebuild keeps what it has
        // loaded.
        for (auto& child : m_Children)
            if (child->m_nFileSlot == i)
                m_Slots[i] = child.get();
        if (m_Slots[i])
            continue;
        // Made empty once; the frame's walk asks the loader to fill it.
        auto child = std::make_unique<EKFeaturePageLODNode>();
        // Without the slot number the next rebuild would take it for an own child.
        child->m_nFileSlot = i;
        child->SetDataPath(EKFile::GetFttpAbsolutePath(GetFileFolder(), m_FileNames[i]));
        child->SetName(m_FileNames[i]);
        child->SetParent(this);
        child->SetRoot(GetRoot());
        child->SetFeaturePageLOD(m_pPageLOD);
        m_Slots[i] = child.get();
        // Moving the pointer leaves the node where it is, so the raw pointer in m_Slots stays
        // valid even when the vector grows.
        m_Children.push_back(std::move(child));
    }
}

} // namespace EKC
