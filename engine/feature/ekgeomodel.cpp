/*
 * Loads a model file into meshes and materials the model owns, and lays out and moves their
 * vertices. LoadDirectly empties the model, lets ReadFile choose a reader by extension (GCM, node
 * file or plug-in), then derives the box, the projected origin and the geographic box from the
 * result. Node files are flattened from a tree into the two flat arrays, where a mesh refers to
 * its material by index, so the order of the material array must not change. The instance model at
 * the end turns stored placements into matrices.
 */
#include "ekgeomodel.h"

#include <memory>

#include "ekfeaturedataaccessor.h"
#include "ekfile.h"
#include "ekgcmfile.h"
#include "ekimagedata.h"
#include "ekmaterial.h"
#include "ekpluginmanager.h"
#include "eksimplemesh.h"
#include "ekspnode.h"

namespace EKC {

EKGeoModel::EKGeoModel() = default;

// Copies meshes and materials as new objects, since both models delete their own. Null entries are
// copied as null to keep the indices, on which the meshes' material IDs depend.
EKGeoModel::EKGeoModel(const EKGeoModel& other) : EKGeoEntity(other), m_bUnitized(other.m_bUnitized)
{
    for (EKint i = 0; i < other.m_meshes.GetSize(); ++i) {
        const EKSimpleMesh* mesh = other.m_meshes[i];
        m_meshes.Add(mesh ? new EKSimpleMesh(*mesh) : nullptr);
    }
    for (EKint i = 0; i < other.m_materials.GetSize(); ++i) {
        const EKMaterial* material = other.m_materials[i];
        m_materials.Add(material ? new EKMaterial(*material) : nullptr);
    }
}

EKGeoModel::~EKGeoModel()
{
    UnLoad();
}

// Takes ownership: UnLoad deletes the mesh. Null is ignored and takes no slot, so the indices of
// later entries do not count it.
void EKGeoModel::AddMesh(EKSimpleMesh* mesh)
{
    if (mesh != nullptr) {
        m_meshes.Add(mesh);
    }
}

void EKGeoModel::AddMaterial(EKMaterial* material)
{
    if (material != nullptr) {
        m_materials.Add(material);
    }
}

// Answers null for an index out of range. The model keeps ownership, and the pointer dies with the
// next UnLoad or load.
EKSimpleMesh* EKGeoModel::GetMesh(int i) const
{
    return i >= 0 && i < m_meshes.GetSize() ? m_meshes[i] : nullptr;
}

EKMaterial* EKGeoModel::GetMaterial(int i) const
{
    return i >= 0 && i < m_materials.GetSize() ? m_materials[i] : nullptr;
}

EKString EKGeoModel::GetTexRelativePath() const
{
    return EKFile::GetDir(GetFilePath());
}

// The arrays are emptied after the deletes, so a second call, such as the destructor's after a
// failed load, finds nothing to delete twice.
void EKGeoModel::UnLoad()
{
    for (EKint i = 0; i < m_meshes.GetSize(); ++i) {
        delete m_meshes[i];
    }
    for (EKint i = 0; i < m_materials.GetSize(); ++i) {
        delete m_materials[i];
    }
    m_meshes.RemoveAll();
    m_materials.RemoveAll();
}

void EKGeoModel::ComputerNormals()
{
    for (EKint i = 0; i < m_meshes.GetSize(); ++i) {
        if (m_meshes[i] != nullptr) {
            m_meshes[i]->ComputerSmoothNormals();
        }
    }
}

namespace {

bool IsNodeFileExt(const EKString& ext)
{
    for (const char* known : {".zob", ".zobz", ".zobi", ".zozi", ".zop"})
        if (ext.CompareNoCase(known) == 0)
            return true;
    return false;
}

// The block comes from new[] and its ownership leaves with the pointer. An empty vector gives null
// rather than a zero-length block.
template <class T>
T* CopyOf(const std::vector<T>& values)
{
    if (values.empty())
        return nullptr;
    T* block = new T[values.size()];
    std::copy(values.begin(), values.end(), block);
    return block;
}

EKMaterial* ToMaterial(const EKSPNodeMat& source)
{
    auto material = std::make_unique<EKMaterial>();
    material->SetAmbient(source.m_ambient[0], source.m_ambient[1], source.m_ambient[2], source.m_ambient[3]);
    material->SetDiffuse(source.m_diffuse[0], source.m_diffuse[1], source.m_diffuse[2], source.m_diffuse[3]);
    material->SetSpecular(source.m_specular[0], source.m_specular[1], source.m_specular[2], source.m_specular[3]);
    material->SetEmmissive(source.m_emissive[0], source.m_emissive[1], source.m_emissive[2], source.m_emissive[3]);
    material->SetShininess(source.m_fShininess);
    // A model material shows one texture: the first image.
    const EKSImgUnit* image = source.m_images.GetSize() > 0 ? source.m_images[0] : nullptr;
    // Embedded pixels win over the path. If SetDataCopyAlign4Width refuses them, the material
    // stays without a texture; the path is used just for an image without pixels.
    if (image != nullptr && image->HasPixels())
    {
        auto pixels = std::make_unique<EKImageData>();
        if (pixels->SetDataCopyAlign4Width(image->m_pixels.data(), image->m_nWidth, image->m_nHeight,
                                           (enumPixelFormat)image->m_nFormat))
        {
            pixels->m_bHasData = 1;
            material->SetImageSourthDirectly(new EKBufferImageSource(pixels.release()));
        }
    }
    else if (image != nullptr)
        material->SetTexPath(image->m_strPath);
    return material.release();
}

// Builds a mesh from copies of the node's arrays, so it outlives the node. An optional array is
// taken when its length fits the vertex count, and its option bit is set along with it; otherwise
// it is left out.
EKSimpleMesh* ToMesh(const EKSPNodeMesh& source, int materialBase, int materialCount)
{
    auto mesh = std::make_unique<EKSimpleMesh>();
    mesh->SetOpType(source.m_nPrimitiveType);
    const uint32_t vertices = source.GetVertexCount();
    mesh->SetVertices(CopyOf(source.m_vertices), vertices);
    int options = 0;
    // Three floats make one normal: 24 vertices need 72 floats. Texture coordinates below take two
    // per vertex, 48 here, and come from the first set alone.
    if (source.m_normals.size() / 3 == vertices && vertices > 0)
    {
        mesh->SetNormals(CopyOf(source.m_normals), vertices);
        options |= EKSimpleMesh::VO_NORMALS;
    }
    if (!source.m_texCoords.empty() && source.m_texCoords[0].size() / 2 == vertices && vertices > 0)
    {
        mesh->SetTexCoords(CopyOf(source.m_texCoords[0]), vertices);
        options |= EKSimpleMesh::VO_TEXCOORDS;
    }
    if (source.m_colors.size() == vertices && vertices > 0)
    {
        mesh->SetColors(CopyOf(source.m_colors), vertices);
        options |= EKSimpleMesh::VO_COLORS;
    }
    if (source.m_secondColors.size() == vertices && vertices > 0)
    {
        mesh->SetSecondColors(CopyOf(source.m_secondColors), vertices);
        options |= EKSimpleMesh::VO_SECOND_COLORS;
    }
    mesh->SetVertexOptions(options);
    // The 32-bit indices take precedence; the 16-bit ones are read when there are none.
    if (!source.m_indices32.empty())
        mesh->SetIndexes(CopyOf(source.m_indices32), (uint32_t)source.m_indices32.size());
    else if (!source.m_indices16.empty())
        mesh->SetIndexes(CopyOf(source.m_indices16), (uint32_t)source.m_indices16.size());
    mesh->SetUseIndex(source.GetIndexCount() > 0);
    // The node's index counts within its own materials and is shifted to the model's array: with
    // base 3, index 1 becomes 4. An index outside the node's range gives -1, no material.
    const bool hasMaterial = source.m_nMatIndex >= 0 && source.m_nMatIndex < materialCount;
    mesh->SetMaterialID(hasMaterial ? materialBase + source.m_nMatIndex : -1);
    return mesh.release();
}

// Meshes and materials of the node and its in-file descendants, pre-order.
void Flatten(const EKSPNode& node, EKGeoModel& model)
{
    // Must be read before this node's materials are added: it is the slot the first of them will
    // get. With two materials already in the model, a node's three go to slots 2, 3 and 4.
    const int base = model.GetMaterialArray().GetSize();
    const auto& materials = node.GetMaterials();
    // A null material is replaced by a default one because AddMaterial skips null; a missing slot
    // would shift the later materials away from the indices of their meshes.
    for (EKint i = 0; i < materials.GetSize(); ++i)
        model.AddMaterial(materials[i] ? ToMaterial(*materials[i]) : new EKMaterial);
    const auto& meshes = node.GetMeshes();
    for (EKint i = 0; i < meshes.GetSize(); ++i)
        if (meshes[i] != nullptr)
            model.AddMesh(ToMesh(*meshes[i], base, materials.GetSize()));
    const auto& children = node.GetChildren();
    for (EKint i = 0; i < children.GetSize(); ++i)
        if (children[i] != nullptr)
            Flatten(*children[i], model);
}

} // namespace

bool EKGeoModel::SaveAsGCM(const EKString& path) const
{
    return EKGcmFile::Save(*this, path);
}

// Accepts the .gcm extension in any letter case; another extension answers false without trying to
// write.
bool EKGeoModel::SaveAs(const EKString& path) const
{
    return EKFile::GetExt(path).CompareNoCase(".gcm") == 0 && SaveAsGCM(path);
}

bool EKGeoModel::Load()
{
    return LoadDirectly(GetFilePath());
}

// Unlike LoadDirectly, does not unload first, so meshes already held are not dropped here.
bool EKGeoModel::LoadGCMCoordInfo(const EKString& path)
{
    return EKFile::GetExt(path).CompareNoCase(".gcm") == 0 && EKGcmFile::Load(*this, path, true);
}

// Replaces the contents with those of the file. The old model is gone even when the load fails,
// and the path is not stored here: Load passes the entity's own path.
bool EKGeoModel::LoadDirectly(const EKString& path)
{
    UnLoad();
    const bool read = ReadFile(path);
    // A reader may succeed without producing a mesh; that counts as failure, and the second UnLoad
    // drops whatever materials it left behind.
    if (!read || m_meshes.GetSize() == 0)
    {
        UnLoad();
        EKFile::WriteLogInfo("EKGeoModel: no model read from %s", path.Cstr());
        return false;
    }
    SetBBox(ComputeVertexBox());
    const EKBBox& box = GetBBox();
    // The extension is tested as well as the flag, since the flag may remain from an earlier .gcm
    // load. Other files get the bottom centre of the vertex box as projected origin: x 0..10, y
    // 0..4, z 2..8 gives (5, 2, 2).
    const bool placed = EKFile::GetExt(path).CompareNoCase(".gcm") == 0 && IsCoordInfoValid();
    if (!placed && !box.IsEmpty())
        SetProCoordPos(EKPoint3d(box.GetCenter().x, box.GetCenter().y, box.GetMinimum().z));
    ComputeGeoBBox();
    SetAsynLoaded(true);
    return true;
}

// Picks the reader by extension, ignoring case; an extension neither GCM nor node file is left to
// the plug-ins.
bool EKGeoModel::ReadFile(const EKString& path)
{
    if (path.IsEmpty() || !EKFile::IsExist(path))
        return false;
    const EKString ext = EKFile::GetExt(path);
    if (ext.CompareNoCase(".gcm") == 0)
        return EKGcmFile::Load(*this, path, false);
    // A ".zop" without the ZOB signature is a scene-graph tile.
    if (IsNodeFileExt(ext) && (ext.CompareNoCase(".zop") != 0 || EKSPNode::FileHasSignature(path)))
        return ReadNodeFile(path);
    return ReadThroughPlugin(path);
}

bool EKGeoModel::ReadNodeFile(const EKString& path)
{
    // The node tree lives until the end of this call, which is enough because Flatten copies what
    // it takes.
    EKSPNode node;
    if (!node.Load(path))
        return false;
    Flatten(node, *this);
    return true;
}

bool EKGeoModel::ReadThroughPlugin(const EKString& path)
{
    std::unique_ptr<EKPlugin> plugin(m_gPluginManager.FindPluginByExt("AccessorPlugin", EKFile::GetExt(path)));
    // The accessor check must precede the cast below, which itself verifies nothing. The plug-in
    // object is owned here and released on return.
    if (!plugin || !plugin->IsFeatureDataAccessorPlugin())
        return false;
    // Plug-ins answer 1 even when they read nothing; the caller looks at the meshes.
    static_cast<EKFeatureDataAccessor*>(plugin.get())->ReadFileToEntity(this, path);
    return true;
}

// Box over the vertices of the meshes in their own coordinates; it stays empty when no mesh has
// vertices, which callers test with IsEmpty.
EKBBox EKGeoModel::ComputeVertexBox() const
{
    EKBBox box;
    for (EKint i = 0; i < m_meshes.GetSize(); ++i)
    {
        const EKSimpleMesh* mesh = m_meshes[i];
        if (mesh == nullptr || mesh->GetVertices() == nullptr)
            continue;
        const float* v = mesh->GetVertices();
        for (uint32_t k = 0; k < mesh->GetVerticesCount(); ++k)
            box.Merge(EKVec3d(v[3 * k], v[3 * k + 1], v[3 * k + 2]));
    }
    return box;
}

void EKGeoModel::UnitizeBaseBottom()
{
    UnitizeBaseBottom(EKPoint3d());
}

// Shifts the vertices so that the bottom centre of their box lands on offset. For x 0..10, y 0..4,
// z 2..8 and a zero offset the shift is (-5, -2, -2), giving x -5..5, y -2..2, z 0..6. Without
// vertices nothing changes and the model is not marked unitized.
void EKGeoModel::UnitizeBaseBottom(const EKPoint3d& offset)
{
    // Measured from the vertices, not taken from the stored box, which SetBBox may have set to
    // something else.
    const EKBBox box = ComputeVertexBox();
    if (box.IsEmpty())
        return;
    const EKVec3d centre = box.GetCenter();
    const double dx = offset.x - centre.x;
    const double dy = offset.y - centre.y;
    const double dz = offset.z - box.GetMinimum().z;
    for (EKint i = 0; i < m_meshes.GetSize(); ++i)
    {
        EKSimpleMesh* mesh = m_meshes[i];
        if (mesh == nullptr || mesh->GetVertices() == nullptr)
            continue;
        float* v = mesh->GetVertices();
        for (uint32_t k = 0; k < mesh->GetVerticesCount(); ++k)
        {
            // The sum is formed in double and then narrowed, so rounding to float happens once per
            // coordinate.
            v[3 * k] = float(v[3 * k] + dx);
            v[3 * k + 1] = float(v[3 * k + 1] + dy);
            v[3 * k + 2] = float(v[3 * k + 2] + dz);
        }
    }
    // The vertices have moved, so the stored box is measured again to match them.
    SetBBox(ComputeVertexBox());
    m_bUnitized = true;
}

EKGeoInstanceModel::EKGeoInstanceModel() = default;

EKGeoInstanceModel::EKGeoInstanceModel(const EKGeoInstanceModel& other) = default;

EKGeoInstanceModel::~EKGeoInstanceModel() = default;

// An index out of range answers a default-constructed placement instead of failing;
// GetInstanceMatrix relies on this and does no check of its own.
EKGeoInstanceModel::InstanceGeometry EKGeoInstanceModel::GetInstanceGeometry(int i) const
{
    return i >= 0 && i < m_instances.GetSize() ? m_instances[i] : InstanceGeometry();
}

EKMatrix4d EKGeoInstanceModel::GetInstanceMatrix(int i) const
{
    constexpr double kDeg = 3.14159265358979323846 / 180.0;
    const InstanceGeometry g = GetInstanceGeometry(i);
    EKMatrix3d rotation;
    rotation.FromEulerAnglesXYZ(g.rx * kDeg, g.ry * kDeg, g.rz * kDeg);
    // Scale, rotation and translation are multiplied in this order; matrix products do not
    // commute, so swapping factors would change the placement. The angles are converted to radians
    // above: 90 degrees becomes about 1.5708.
    return EKMatrix4d::scale(g.sx, g.sy, g.sz) * EKMatrix4d(rotation) * EKMatrix4d::Translation(g.tx, g.ty, g.tz);
}

} // namespace EKC
