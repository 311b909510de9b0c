/*
 * Turns the entities an accessor plug-in reads from a source file into numbered gcm models with
 * their textures beside them. Build owns the models from reading to deletion and passes those with
 * meshes through ProcessModel, which expands instances, bakes matrices into vertices, merges
 * meshes by material and writes the images, in that order. The order matters because merging
 * copies raw vertices and drops matrices, and because merging rebuilds the material list whose
 * texture paths are rewritten last. The record of written textures is shared by the models of one
 * Build, so equal images share a file and different images of the same name get separate ones.
 */
#include "ekskptogcm.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "ekfeaturedataaccessor.h"
#include "ekfile.h"
#include "ekgeomodel.h"
#include "ekimagedata.h"
#include "ekimagesource.h"
#include "ekimgutility.h"
#include "ekmaterial.h"
#include "ekmath.h"
#include "ekpluginmanager.h"
#include "eksimplemesh.h"

namespace EKC {

namespace {

constexpr uint32_t kMaxTextureSide = 1024;
// With 65535 vertices the highest index is 65534, which still fits 16 bits; one vertex more
// switches the merged mesh to 32-bit indexes.
constexpr uint32_t kMax16BitVertices = 65535;
const char* const kNullMaterial = "NULL_MATERIAL";

// Guards the static_cast in ProcessModel and keeps instance models out of ModelOptimize.
bool IsInstanceModel(const EKGeoModel* model)
{
    return model->GetType() == EKGeometry::GEO_INSTANCE_MODEL;
}

// Meshes merged into one, with the totals their arrays need.
struct MeshGroup
{
    // Borrowed from the model, so the group is usable only until the model is unloaded.
    std::vector<const EKSimpleMesh*> members;
    // Totals count elements, not floats: a vertex or normal takes three floats, a texture
    // coordinate two. They are 64-bit so that sums of 32-bit counts do not wrap.
    uint64_t vertices = 0;
    uint64_t normals = 0;
    uint64_t texCoords = 0;
    uint64_t indexes = 0;
    // Null for meshes without a material and for the line group; otherwise still the model's own
    // object, which must be copied before UnLoad.
    const EKMaterial* material = nullptr;
};

// One mesh of the members' arrays appended in order, each member's indexes moved past the
// vertices before it; drawing settings from the first member. Normals and texture coordinates
// only when withSurface is set.
std::unique_ptr<EKSimpleMesh> MergeGroup(const MeshGroup& group, bool withSurface)
{
    auto merged = std::make_unique<EKSimpleMesh>();
    // The group must have at least one member.
    const EKSimpleMesh& first = *group.members.front();
    merged->SetOpType(first.GetOpType());
    merged->SetVertexOptions(first.GetVertexOptions());
    merged->SetUseIndex(first.IsUseIndex());
    merged->SetPolygonFrontFace(first.GetPolygonFrontFace());
    merged->SetSingleColor(first.GetSingleColor());
    merged->SetFlag(first.GetFlag());

    const uint64_t normalTotal = withSurface ? group.normals : 0;
    const uint64_t texTotal = withSurface ? group.texCoords : 0;
    // Room for at least one vertex, so the merged mesh gets a non-null array even when the members
    // have no vertices.
    std::unique_ptr<float[]> vertices(new float[3 * std::max<uint64_t>(group.vertices, 1)]);
    std::unique_ptr<float[]> normals(normalTotal > 0 ? new float[3 * normalTotal] : nullptr);
    std::unique_ptr<float[]> texCoords(texTotal > 0 ? new float[2 * texTotal] : nullptr);
    const bool wide = group.vertices > kMax16BitVertices;
    // At most one of the two index arrays is allocated, and neither when the group has no indexes;
    // the copying and handing over below rely on that.
    std::unique_ptr<uint32_t[]> indexes32(group.indexes > 0 && wide ? new uint32_t[group.indexes] : nullptr);
    std::unique_ptr<uint16_t[]> indexes16(group.indexes > 0 && !wide ? new uint16_t[group.indexes] : nullptr);

    // Elements written so far: vertices, normals, texture coordinates and indexes.
    uint64_t v = 0, n = 0, t = 0, k = 0;
    for (const EKSimpleMesh* mesh : group.members) {
        if (mesh->GetVertices() != nullptr)
            std::memcpy(vertices.get() + 3 * v, mesh->GetVertices(), sizeof(float) * 3 * mesh->GetVerticesCount());
        if (normals && mesh->GetNormals() != nullptr)
            std::memcpy(normals.get() + 3 * n, mesh->GetNormals(), sizeof(float) * 3 * mesh->GetNormalCount());
        if (texCoords && mesh->GetTexCoords() != nullptr)
            std::memcpy(texCoords.get() + 2 * t, mesh->GetTexCoords(), sizeof(float) * 2 * mesh->GetTexCoordsCount());
        const uint32_t count = mesh->GetIndexsCount();
        for (uint32_t i = 0; i < count && group.indexes > 0; ++i) {
            // Members may mix 16-bit and 32-bit indexes, so each is read in its own width and
            // written in the group's. After a member with 4 vertices, index 2 of the next one
            // becomes 6.
            const uint64_t index =
                v + (mesh->IsIndex32() ? mesh->GetIndexes32()[i] : uint64_t(mesh->GetIndexes16()[i]));
            if (wide)
                indexes32[k + i] = uint32_t(index);
            else
                indexes16[k + i] = uint16_t(index);
        }
        // The offsets advance under the same null tests as the copies above, so a member without
        // an array leaves no gap in the merged one.
        v += mesh->GetVertices() != nullptr ? mesh->GetVerticesCount() : 0;
        n += normals && mesh->GetNormals() != nullptr ? mesh->GetNormalCount() : 0;
        t += texCoords && mesh->GetTexCoords() != nullptr ? mesh->GetTexCoordsCount() : 0;
        k += count;
    }
    // From here the merged mesh holds the arrays; release keeps the smart pointers from freeing
    // them on return.
    merged->SetVertices(vertices.release(), uint32_t(v));
    if (normals)
        merged->SetNormals(normals.release(), uint32_t(n));
    if (texCoords)
        merged->SetTexCoords(texCoords.release(), uint32_t(t));
    if (indexes32)
        merged->SetIndexes(indexes32.release(), uint32_t(k));
    else if (indexes16)
        merged->SetIndexes(indexes16.release(), uint32_t(k));
    return merged;
}

// Counts an array only if it exists, matching what MergeGroup copies, so the totals are the sizes
// to allocate.
void AddToGroup(MeshGroup& group, const EKSimpleMesh* mesh)
{
    group.members.push_back(mesh);
    group.vertices += mesh->GetVertices() != nullptr ? mesh->GetVerticesCount() : 0;
    group.normals += mesh->GetNormals() != nullptr ? mesh->GetNormalCount() : 0;
    group.texCoords += mesh->GetTexCoords() != nullptr ? mesh->GetTexCoordsCount() : 0;
    group.indexes += (mesh->GetIndexes16() != nullptr || mesh->GetIndexes32() != nullptr) ? mesh->GetIndexsCount() : 0;
}

// x, y, z triples (none when null) replaced by their product with the matrix, in doubles.
template <class Matrix>
void TransformTriples(float* xyz, uint32_t count, const Matrix& matrix)
{
    for (uint32_t i = 0; xyz != nullptr && i < count; ++i, xyz += 3) {
        // The product is finished before the first write, as all three inputs are needed for each
        // output coordinate.
        const EKVec3d p = EKVec3d(xyz[0], xyz[1], xyz[2]).MultiplyMatrix(matrix);
        xyz[0] = float(p.x);
        xyz[1] = float(p.y);
        xyz[2] = float(p.z);
    }
}

// Reverses the winding of each triangle: (0, 1, 2) becomes (2, 1, 0). One or two indexes left over
// at the end stay as they are.
template <class Index>
void SwapTriangleEnds(Index* indexes, uint32_t count)
{
    for (uint32_t i = 0; i + 2 < count; i += 3)
        std::swap(indexes[i], indexes[i + 2]);
}

// The texture extension the image is written with: its pixel format's, else the path's own.
EKString TextureExt(const EKString& texturePath, enumPixelFormat format)
{
    // Three-channel formats go to JPEG; those with a fourth channel need PNG, as JPEG would lose
    // the alpha.
    switch (format) {
    case EKPF_B8G8R8:
    case EKPF_R8G8B8:
    case EKPF_BYTE_RGB:
    case EKPF_BYTE_BGR:
        return ".jpg";
    case EKPF_B8G8R8A8:
    case EKPF_R8G8B8A8:
    case EKPF_PACKED_BGRA:
    case EKPF_PACKED_RGBA:
    case EKPF_BYTE_BGRA:
    case EKPF_BYTE_RGBA:
        return ".png";
    default:
        return EKFile::GetExt(texturePath);
    }
}

// A side at most 1024 long and a power of two.
int TextureSide(int side)
{
    uint32_t s = std::min<uint32_t>(uint32_t(std::max(side, 0)), kMaxTextureSide);
    // Rounds down to a power of two: 300 gives 512 / 2 = 256, while 256 is kept. Longer sides than
    // the limit are clamped first and then take this branch too.
    if (!EKMath::IsPowerOfTwo(s) || uint32_t(side) > kMaxTextureSide)
        s = EKMath::NextPowerOfTwo(s) / 2;
    return int(s);
}

} // namespace

unsigned char EKSkpToGcm::Build()
{
    if (m_strSourceFile.IsEmpty() || m_strOutputFolder.IsEmpty())
        return false;
    // Raw pointers owned by this method; they are deleted after the saving loop, skipped models
    // included.
    EKArray<EKGeoModel*> models;
    {
        // The plug-in is destroyed at the end of this block, before the models are processed.
        std::unique_ptr<EKPlugin> plugin(
            m_gPluginManager.FindPluginByExt("AccessorPlugin", EKFile::GetExt(m_strSourceFile)));
        // The type test must come before the static_cast below.
        if (!plugin || !plugin->IsFeatureDataAccessorPlugin())
            return false;
        static_cast<EKFeatureDataAccessor*>(plugin.get())->ReadFileToEntities(models, m_strSourceFile);
    }
    if (models.GetSize() == 0)
        return false;

    // The folder itself: without textures nothing else would create it.
    EKFile::MkDirEx(m_strOutputFolder);
    // Names taken by an earlier Build must not force suffixes or pass for files already written in
    // this one.
    m_writtenTextures.clear();
    for (EKint i = 0; i < models.GetSize(); ++i) {
        EKGeoModel* model = models[i];
        // Skipped models still use up their number: if model 1 is empty, the output is 0.gcm and
        // 2.gcm.
        if (model == nullptr || model->GetMeshArray().GetSize() == 0)
            continue;
        ProcessModel(model);
        EKString path;
        path.Format("%s/%d%s", m_strOutputFolder.Cstr(), int(i), ".gcm");
        // Relative texture paths are then kept relative to the output folder.
        model->SetFilePath(path);
        model->SaveAsGCM(path);
    }
    for (EKint i = 0; i < models.GetSize(); ++i)
        delete models[i];
    models.RemoveAll();
    // Frees the pixel copies kept for comparison, which can be large.
    m_writtenTextures.clear();
    if (m_pProgressFunc)
        m_pProgressFunc(m_nUserData, 1.0, EKString("所有数据处理完成！"));
    return true;
}

// Baking must precede merging, since MergeGroup takes only the first member's drawing settings and
// no matrix. Textures come last because merging replaces the model's materials with copies.
void EKSkpToGcm::ProcessModel(EKGeoModel* model)
{
    if (IsInstanceModel(model)) {
        auto* instances = static_cast<EKGeoInstanceModel*>(model);
        EKArray<EKSimpleMesh*>& meshes = model->GetMeshArray();
        // Collected apart because the mesh array is still being read for the next placement. Two
        // meshes in three placements give six copies; no placements leave the model without
        // meshes.
        std::vector<EKSimpleMesh*> copies;
        for (int p = 0; p < instances->GetInstancesNum(); ++p) {
            // The drawing of instance models places them with the same matrix.
            const EKMatrix4d placement = instances->GetInstanceMatrix(p);
            for (EKint m = 0; m < meshes.GetSize(); ++m) {
                if (meshes[m] == nullptr)
                    continue;
                auto* copy = new EKSimpleMesh(*meshes[m]);
                copy->SetMatrix(meshes[m]->GetMatrix() * placement);
                copies.push_back(copy);
            }
        }
        // The originals are freed once the last placement has been copied, and the array is
        // emptied so that no dangling pointer stays in it.
        for (EKint m = 0; m < meshes.GetSize(); ++m)
            delete meshes[m];
        meshes.RemoveAll();
        for (EKSimpleMesh* copy : copies)
            model->AddMesh(copy);
    }
    ProcessMesh(model);
    ModelOptimize(model);
    SaveMaterialImage(*model);
}

void EKSkpToGcm::ProcessMesh(EKGeoModel* model)
{
    for (EKint m = 0; m < model->GetMeshArray().GetSize(); ++m) {
        EKSimpleMesh* mesh = model->GetMesh(m);
        if (mesh == nullptr)
            continue;
        // A copy, since the mesh's own matrix is reset below.
        const EKMatrix4d M = mesh->GetMatrix();
        if (!M.isIdentity()) {
            TransformTriples(mesh->GetVertices(), mesh->GetVerticesCount(), M);
            // Normals are directions: only the upper 3 × 3 of the inverse transpose acts on them.
            TransformTriples(mesh->GetNormals(), mesh->GetNormalCount(), M.Invert().Transpose().GetRotationMatrix());
            if (mesh->GetOpType() == EKSimpleMesh::OP_TRIANGLES) {
                // The triple product of the columns is the determinant of the upper 3 × 3. Below
                // zero the matrix mirrors: a scale of (-1, 1, 1) gives -1. Baking it would turn
                // front faces into back faces, so the winding of plain triangles is reversed.
                const EKVec3d c0(M[0][0], M[1][0], M[2][0]), c1(M[0][1], M[1][1], M[2][1]),
                    c2(M[0][2], M[1][2], M[2][2]);
                if (c0.CrossProduct(c1).DotProduct(c2) < 0.0) {
                    if (mesh->GetIndexes16() != nullptr)
                        SwapTriangleEnds(mesh->GetIndexes16(), mesh->GetIndexsCount());
                    else if (mesh->GetIndexes32() != nullptr)
                        SwapTriangleEnds(mesh->GetIndexes32(), mesh->GetIndexsCount());
                }
            }
            // The transform now sits in the vertices; keeping the matrix would apply it twice.
            mesh->SetMatrix(EKMatrix4d::IDENTITY);
        }
        // Also done for meshes with an identity matrix, so the flag MergeGroup copies from a first
        // member is 0.
        mesh->SetFlag(0);
    }
}

void EKSkpToGcm::ModelOptimize(EKGeoModel* model)
{
    // An expanded instance model keeps its type, so its copies stay separate meshes here. A single
    // mesh has nothing to merge with.
    if (model == nullptr || IsInstanceModel(model) || model->GetMeshArray().GetSize() < 2)
        return;
    std::map<EKString, MeshGroup> groups;
    MeshGroup lines;
    for (EKint m = 0; m < model->GetMeshArray().GetSize(); ++m) {
        const EKSimpleMesh* mesh = model->GetMesh(m);
        if (mesh == nullptr)
            continue;
        // Lines are gathered whatever their material, as they end up in one black mesh without
        // normals or texture coordinates.
        if (mesh->GetOpType() == EKSimpleMesh::OP_LINES) {
            AddToGroup(lines, mesh);
            continue;
        }
        const EKMaterial* material = model->GetMaterial(mesh->GetMaterialID());
        // Grouped by name, not by material ID: materials sharing a name fall together and the
        // first one met is kept. The map also fixes the output order, sorted by name.
        MeshGroup& group = groups[material != nullptr ? material->GetName() : EKString(kNullMaterial)];
        if (group.members.empty())
            group.material = material;
        AddToGroup(group, mesh);
    }

    // Full copies of meshes and materials. The groups point into the model, so everything must be
    // copied before UnLoad.
    std::vector<std::pair<std::unique_ptr<EKSimpleMesh>, std::unique_ptr<EKMaterial>>> merged;
    for (const auto& entry : groups) {
        const MeshGroup& group = entry.second;
        merged.emplace_back(MergeGroup(group, true),
                            group.material != nullptr ? std::make_unique<EKMaterial>(*group.material) : nullptr);
    }
    if (!lines.members.empty()) {
        auto black = std::make_unique<EKMaterial>();
        black->SetDiffuse(0.0f, 0.0f, 0.0f, 1.0f);
        merged.emplace_back(MergeGroup(lines, false), std::move(black));
    }

    model->UnLoad();
    for (auto& entry : merged) {
        EKSimpleMesh* mesh = entry.first.release();
        model->AddMesh(mesh);
        if (entry.second) {
            model->AddMaterial(entry.second.release());
            // The material just added is the last one, so its index is the size less one. Meshes
            // of the group without a material skip this and keep their default ID.
            mesh->SetMaterialID(int(model->GetMaterialArray().GetSize() - 1));
        }
    }
}

// Tries the asked name, then numbered ones, until a name is free or holds the same image. If
// wood.jpg holds image A, image B gets wood_1.jpg, and a later B finds wood_1.jpg again.
EKString EKSkpToGcm::TexturePathFor(const EKString& relative, const EKImageData& image, bool& alreadyWritten)
{
    const unsigned char* pixels = image.GetData();
    const size_t size = pixels != nullptr ? image.GetSize() : 0;
    const EKString stem = EKFile::GetDir(relative) + EKFile::GetTitle(relative);
    const EKString ext = EKFile::GetExt(relative);
    EKString candidate = relative;
    for (int suffix = 1;; ++suffix) {
        const auto found = m_writtenTextures.find(candidate);
        if (found == m_writtenTextures.end())
            break;
        const WrittenTexture& written = found->second;
        // Size and format are compared before the bytes, which is cheap and also keeps memcmp
        // within both buffers. Empty images skip memcmp, as their pointers may be null.
        if (written.width == image.GetWidth() && written.height == image.GetHeight() &&
            written.format == int(image.GetPixelFormat()) && written.pixels.size() == size &&
            (size == 0 || std::memcmp(written.pixels.data(), pixels, size) == 0)) {
            alreadyWritten = true;
            return candidate;
        }
        candidate.Format("%s_%d%s", stem.Cstr(), suffix, ext.Cstr());
    }
    alreadyWritten = false;
    // Registers the name before the caller writes the file. The pixels are copied because the
    // caller's image does not outlive its material's turn.
    WrittenTexture& written = m_writtenTextures[candidate];
    written.width = image.GetWidth();
    written.height = image.GetHeight();
    written.format = int(image.GetPixelFormat());
    written.pixels.assign(pixels, pixels + size);
    return candidate;
}

void EKSkpToGcm::SaveMaterialImage(EKGeoModel& model)
{
    for (EKint i = 0; i < model.GetMaterialArray().GetSize(); ++i) {
        EKMaterial* material = model.GetMaterial(i);
        if (material == nullptr)
            continue;
        std::unique_ptr<EKImageData> image;
        const EKBufferImageSource* source = material->GetImageSourth();
        // An image held in memory wins over the file; it is copied so that scaling leaves the
        // material's own image alone. Otherwise the path is taken relative to the source file's
        // folder.
        if (source != nullptr && source->GetImageData() != nullptr)
            image = std::make_unique<EKImageData>(*source->GetImageData());
        else if (!material->GetTexPath().IsEmpty())
            image.reset(EKImgUtility::LoadImageData(EKFile::GetDir(m_strSourceFile) + material->GetTexPath()));
        // A material without an image keeps its texture path.
        if (!image)
            continue;

        const EKString& texturePath = material->GetTexPath();
        // The original folder is dropped, so a three-channel maps/wood.png becomes
        // texture/wood.jpg. Textures from different folders can thus ask for the same name, which
        // TexturePathFor sorts out.
        const EKString asked =
            "texture/" + EKFile::GetTitle(texturePath) + TextureExt(texturePath, image->GetPixelFormat());
        const int w = TextureSide(image->GetWidth());
        const int h = TextureSide(image->GetHeight());
        // Scaling comes before TexturePathFor, so the comparison is between images as they are
        // written.
        if (w != image->GetWidth() || h != image->GetHeight())
            image->Scale(w, h, 1);
        bool alreadyWritten = false;
        const EKString relative = TexturePathFor(asked, *image, alreadyWritten);
        const EKString full = m_strOutputFolder + "/" + relative;
        if (!alreadyWritten) {
            EKFile::MkDirEx(EKFile::GetDir(full));
            EKImgUtility::SaveImageFile(image.get(), full, 0);
        }
        // Set for a reused file too, so materials with equal images point to the same one.
        material->SetTexPath(relative);
    }
}

} // namespace EKC
