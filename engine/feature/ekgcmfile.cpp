/*
 * Turns a model into one byte buffer for writing to disk, and parses such a buffer back into a
 * model. The records carry no tags, so the order of the calls is the format: Save with PutMaterial
 * and PutMesh must match Load with GetMesh field by field. A change to the layout touches both
 * sides, VERSION and the smallest record sizes. Load parses into local objects and changes the
 * model only after the last check, so a bad file leaves the model as it was.
 */
#include "ekgcmfile.h"

#include <cstring>
#include <memory>
#include <vector>

#include "ekbytestream.h"
#include "ekfile.h"
#include "ekgeomodel.h"
#include "ekmaterial.h"
#include "ekmemstream.h"
#include "eksimplemesh.h"

namespace EKC {

namespace {

const char MAGIC[4] = {'G', 'C', 'M', '1'};
// Load accepts this exact value only, so raising it shuts out files written before unless Load
// also learns to read them.
const uint32_t VERSION = 1;
// Smallest records, for checking counts against the bytes left.
const uint64_t MIN_MATERIAL = 4 + 16 * 4 + 4 + 4;
// A mesh whose arrays are all empty takes 12 + 1 + 4 + 4 + 128 + 1 + 20 + 1 + 4 = 175 bytes, so a
// count of 10 needs at least 1750 bytes. The 20 are the five array counts.
const uint64_t MIN_MESH = 4 * 3 + 1 + 4 + 4 + 16 * 8 + 1 + 5 * 4 + 1 + 4;

// The texture path as the file keeps it: below the file's folder relative, else absolute.
EKString StoredTexturePath(const EKGeoModel& model, const EKString& folder, const EKString& texture)
{
    // Stays empty, which Load recognises and does not resolve against a folder.
    if (texture.IsEmpty())
        return texture;
    const EKString absolute = EKFile::GetAbsolutePath(model.GetTexRelativePath(), texture);
    const EKString relative = EKFile::GetRelativePath(folder, absolute, true);
    // A result that starts with ".." leaves the folder, and one that starts with "/" is absolute
    // already; both are stored as the absolute path. The test looks at text only, so a name like
    // "..a.png" is stored absolute too.
    if (!relative.IsEmpty() && relative.Find("..") != 0 && relative[0] != '/')
        return relative;
    return absolute;
}

bool PutMaterial(EKByteWriter& out, const EKMaterial& material)
{
    // The stream writes into a block of fixed size, so the length is worked out beforehand: 76
    // bytes plus both strings. The name "wood" with the path "a.png" gives 76 + 4 + 5 = 85.
    const uint64_t size = 4 + (uint64_t)material.GetName().GetLength() + 16 * 4 + 4 + 4 +
                          (uint64_t)material.GetTexPath().GetLength();
    std::vector<uint8_t> bytes((size_t)size);
    EKMemStream stream;
    // A position other than size means that EKMaterial's stream form differs from the sum above;
    // failing here keeps a misaligned record out of the file.
    if (!stream.Open(bytes.data(), size, EKStreamWrite) || !material.Save(stream) || stream.GetPosition() != size)
        return false;
    out.PutBytes(bytes.data(), bytes.size());
    return true;
}

void PutMesh(EKByteWriter& out, const EKSimpleMesh& mesh)
{
    out.PutI32(mesh.GetOpType());
    out.PutI32(mesh.GetVertexOptions());
    out.PutI32(mesh.GetPolygonFrontFace());
    out.PutU8(mesh.IsUseIndex() ? 1 : 0);
    out.PutI32(mesh.GetMaterialID());
    out.PutU32(mesh.GetSingleColor().GetAsRGBA());
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out.PutF64(mesh.GetMatrix()[r][c]);
    out.PutU8(mesh.GetFlag());
    // A null array is written with count 0 whatever count the mesh reports, so that the count on
    // file always matches the elements after it. The other arrays follow the same rule.
    const uint32_t vertices = mesh.GetVertices() ? mesh.GetVerticesCount() : 0;
    out.PutU32(vertices);
    out.PutF32s(mesh.GetVertices(), (size_t)vertices * 3);
    const uint32_t normals = mesh.GetNormals() ? mesh.GetNormalCount() : 0;
    out.PutU32(normals);
    out.PutF32s(mesh.GetNormals(), (size_t)normals * 3);
    const uint32_t texCoords = mesh.GetTexCoords() ? mesh.GetTexCoordsCount() : 0;
    out.PutU32(texCoords);
    out.PutF32s(mesh.GetTexCoords(), (size_t)texCoords * 2);
    const uint32_t colours = mesh.GetColors() ? mesh.GetColorsCount() : 0;
    out.PutU32(colours);
    out.PutU32s(mesh.GetColors(), colours);
    const uint32_t seconds = mesh.GetSecondColors() ? mesh.GetSecondColorsCount() : 0;
    out.PutU32(seconds);
    out.PutU32s(mesh.GetSecondColors(), seconds);
    // The width byte tells GetMesh the element size. If both index arrays are present, only the
    // 32-bit one is written.
    if (mesh.GetIndexes32() != nullptr)
    {
        out.PutU8(4);
        out.PutU32(mesh.GetIndexsCount());
        out.PutU32s(mesh.GetIndexes32(), mesh.GetIndexsCount());
    }
    else if (mesh.GetIndexes16() != nullptr)
    {
        out.PutU8(2);
        out.PutU32(mesh.GetIndexsCount());
        out.PutU16s(mesh.GetIndexes16(), mesh.GetIndexsCount());
    }
    else
    {
        out.PutU8(0);
        out.PutU32(0);
    }
}

// The array as a new[] block the mesh adopts (null for none).
template <class T>
T* Adoptable(const std::vector<T>& values)
{
    if (values.empty())
        return nullptr;
    T* block = new T[values.size()];
    std::memcpy(block, values.data(), values.size() * sizeof(T));
    return block;
}

// Reads in PutMesh's order and relies on the reader keeping its failed state: single reads go
// unchecked and the test at the end catches them. On false the mesh may be partly filled, so the
// caller drops it.
bool GetMesh(EKByteReader& in, EKSimpleMesh& mesh)
{
    mesh.SetOpType(in.GetI32());
    mesh.SetVertexOptions(in.GetI32());
    mesh.SetPolygonFrontFace(in.GetI32());
    mesh.SetUseIndex(in.GetU8());
    mesh.SetMaterialID(in.GetI32());
    mesh.SetSingleColor(EKColor3(in.GetU32()));
    EKMatrix4d matrix;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            matrix[r][c] = in.GetF64();
    mesh.SetMatrix(matrix);
    mesh.SetFlag(in.GetU8());
    std::vector<float> floats;
    uint32_t n = in.GetU32();
    // The count is widened before multiplying, as 1431655766 * 3 would wrap to 2 in 32 bits and
    // the mesh would get a count far beyond its array.
    if (in.GetF32s(floats, (uint64_t)n * 3))
        mesh.SetVertices(Adoptable(floats), n);
    n = in.GetU32();
    if (in.GetF32s(floats, (uint64_t)n * 3))
        mesh.SetNormals(Adoptable(floats), n);
    n = in.GetU32();
    if (in.GetF32s(floats, (uint64_t)n * 2))
        mesh.SetTexCoords(Adoptable(floats), n);
    std::vector<uint32_t> words;
    n = in.GetU32();
    if (in.GetU32s(words, n))
        mesh.SetColors(Adoptable(words), n);
    n = in.GetU32();
    if (in.GetU32s(words, n))
        mesh.SetSecondColors(Adoptable(words), n);
    const uint8_t width = in.GetU8();
    n = in.GetU32();
    // Width 4 with no indices, or with a failed read, passes through the last branch without
    // returning; the final IsFailed tells the two apart. Width 0 is valid only with count 0, so
    // width 3, or width 0 with count 5, rejects the mesh.
    if (width == 4 && in.GetU32s(words, n) && n > 0)
        mesh.SetIndexes(Adoptable(words), n);
    else if (width == 2)
    {
        std::vector<uint16_t> shorts;
        if (in.GetU16s(shorts, n) && n > 0)
            mesh.SetIndexes(Adoptable(shorts), n);
    }
    else if (width != 4 && (width != 0 || n != 0))
        return false;
    return !in.IsFailed();
}

} // namespace

bool EKGcmFile::Save(const EKGeoModel& model, const EKString& path)
{
    if (path.IsEmpty())
        return false;
    const EKString folder = EKFile::GetDir(path);
    EKByteWriter out;
    out.PutBytes(MAGIC, 4);
    out.PutU32(VERSION);
    out.PutXYZ(model.GetGeoCoordPos());
    out.PutXYZ(model.GetProCoordPos());
    out.PutXYZ(model.GetGCMOffsetMeters());
    out.PutU8(model.IsCoordInfoValid() ? 1 : 0);
    out.PutI32(model.GetAltitudeMode());
    out.PutXYZ(model.GetOffsetMeters());
    out.PutXYZ(model.GetRotation());
    out.PutXYZ(model.GetScale());
    out.PutI32(model.GetAlign());
    out.PutU8(model.IsUnitized() ? 1 : 0);
    // An empty box is written as two default corners, so that six doubles stand here in every
    // file.
    const EKBBox box = model.ComputeVertexBox();
    const EKVec3d low = box.IsEmpty() ? EKVec3d() : box.GetMinimum();
    const EKVec3d high = box.IsEmpty() ? EKVec3d() : box.GetMaximum();
    for (const EKVec3d* corner : {&low, &high})
        for (int i = 0; i < 3; ++i)
            out.PutF64((*corner)[i]);

    const auto& materials = model.GetMaterialArray();
    out.PutU32((uint32_t)materials.GetSize());
    for (EKint i = 0; i < materials.GetSize(); ++i)
    {
        // Works on a copy, so the model keeps its own texture path. A null slot becomes a default
        // material, which keeps the number of records equal to the count written above and later
        // materials at their index.
        EKMaterial stored = materials[i] ? *materials[i] : EKMaterial();
        stored.SetTexPath(StoredTexturePath(model, folder, stored.GetTexPath()));
        if (!PutMaterial(out, stored))
            return false;
    }
    const auto& meshes = model.GetMeshArray();
    out.PutU32((uint32_t)meshes.GetSize());
    for (EKint i = 0; i < meshes.GetSize(); ++i)
        PutMesh(out, meshes[i] ? *meshes[i] : EKSimpleMesh());
    // The whole file has been built in memory by now, so a material that fails above returns
    // before anything is written to path.
    if (!EKFile::WriteReplacing(path, out.GetBytes().data(), out.GetSize()))
    {
        EKFile::WriteLogInfo("gcm: cannot write %s", path.Cstr());
        return false;
    }
    return true;
}

bool EKGcmFile::Load(EKGeoModel& model, const EKString& path, bool placementOnly)
{
    std::vector<uint8_t> bytes;
    if (!EKFile::ReadAll(path, bytes))
        return false;
    EKByteReader in(bytes.data(), bytes.size());
    uint8_t magic[4] = {0, 0, 0, 0};
    in.GetBytes(magic, 4);
    if (std::memcmp(magic, MAGIC, 4) != 0 || in.GetU32() != VERSION)
        return false;
    const EKPoint3d geo = in.GetXYZ<EKPoint3d>();
    const EKPoint3d projected = in.GetXYZ<EKPoint3d>();
    const EKPoint3d gcmOffset = in.GetXYZ<EKPoint3d>();
    const bool valid = in.GetU8() != 0;
    const int altitudeMode = in.GetI32();
    const EKPoint3d offset = in.GetXYZ<EKPoint3d>();
    const EKPoint3d rotation = in.GetXYZ<EKPoint3d>();
    const EKPoint3d scale = in.GetXYZ<EKPoint3d>();
    const int align = in.GetI32();
    const bool unitized = in.GetU8() != 0;
    // Steps over the box, which is not used here, to bring the reader to the material count.
    for (int i = 0; i < 6; ++i)
        in.GetF64();
    // One test covers all the placement reads above.
    if (in.IsFailed())
        return false;

    std::vector<std::unique_ptr<EKMaterial>> materials;
    std::vector<std::unique_ptr<EKSimpleMesh>> meshes;
    if (!placementOnly)
    {
        const EKString folder = EKFile::GetDir(path);
        const uint32_t materialCount = in.GetCount(MIN_MATERIAL);
        for (uint32_t i = 0; i < materialCount && !in.IsFailed(); ++i)
        {
            EKMemStream stream;
            auto material = std::make_unique<EKMaterial>();
            // A material record has no length in front, so the material reads from a stream laid
            // over all remaining bytes, and the reader then advances by what the stream consumed.
            // The cast only satisfies Open; the stream is opened for reading.
            if (!stream.Open(const_cast<uint8_t*>(in.GetCurrent()), in.GetRemaining(), EKStreamRead) ||
                !material->Load(stream) || stream.IsFailed() || !in.SetPosition(in.GetPosition() + stream.GetPosition()))
                return false;
            if (!material->GetTexPath().IsEmpty())
                material->SetTexPath(EKFile::GetAbsolutePath(folder, material->GetTexPath()));
            materials.push_back(std::move(material));
        }
        const uint32_t meshCount = in.GetCount(MIN_MESH);
        for (uint32_t i = 0; i < meshCount && !in.IsFailed(); ++i)
        {
            auto mesh = std::make_unique<EKSimpleMesh>();
            if (!GetMesh(in, *mesh))
                return false;
            meshes.push_back(std::move(mesh));
        }
        // Leftover bytes mean the content does not fit the layout, so the file is refused. With
        // placementOnly the rest stays unread on purpose and this test does not apply.
        if (in.IsFailed() || in.GetRemaining() != 0)
            return false;
    }

    // Without the flag the model keeps the three positions it had, while the flag itself and the
    // rest of the placement are still overwritten.
    if (valid)
    {
        model.SetGeoCoordPos(geo);
        model.SetProCoordPos(projected);
        model.SetGCMOffsetMeters(gcmOffset);
    }
    model.SetCoordInfoValid(valid);
    model.SetAltitudeMode(altitudeMode);
    // The second argument is true as soon as one component is non-zero: (0, 0, 2) gives true, (0,
    // 0, 0) false.
    model.SetOffsetMeters(offset, offset.x != 0.0 || offset.y != 0.0 || offset.z != 0.0);
    model.SetRotateX(rotation.x);
    model.SetRotateY(rotation.y);
    model.SetRotateZ(rotation.z);
    model.SetScale(scale);
    model.SetAlign(align);
    model.SetUnitized(unitized);
    // Ownership passes to the model only here, after the last failure exit; on an earlier return
    // the unique_ptrs free what was read.
    for (auto& material : materials)
        model.AddMaterial(material.release());
    for (auto& mesh : meshes)
        model.AddMesh(mesh.release());
    return true;
}

} // namespace EKC
