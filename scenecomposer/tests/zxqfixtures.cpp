/*
 * Builds small model packages in memory and writes them as a binary stream, field by field in a
 * fixed order. Each model is written whole, with its materials before its meshes. The type of each
 * streamed value picks its stored width, so the casts to int are part of the format. Counts come
 * from the arrays unless a mesh claims another one, which yields a damaged file on purpose.
 */
#include "zxqfixtures.h"

#include "ekfstream.h"
#include "ekmaterial.h"

namespace ScTest {

namespace {

void PutPoint(EKC::EKStream& out, const EKC::EKPoint3d& p)
{
    out << p.x << p.y << p.z;
}

} // namespace

ZxqMesh TriangleMesh()
{
    ZxqMesh mesh;
    mesh.vertices = {-5, -5, 0, 5, -5, 0, 0, 5, 10};
    mesh.indexes = {0, 1, 2};
    return mesh;
}

ZxqModel TriangleModel(const std::string& name, const EKC::EKPoint3d& position)
{
    ZxqModel model;
    model.name = name;
    model.position = position;
    model.meshes.push_back(TriangleMesh());
    return model;
}

bool WriteZxq(const EKC::EKString& path, const ZxqPackage& package)
{
    EKC::EKFStream out;
    if (!out.Open(path, EKC::EKStreamWrite))
        return false;
    out << 1u << (int)package.models.size();
    PutPoint(out, package.boxMin);
    PutPoint(out, package.boxMax);
    for (const ZxqModel& model : package.models)
    {
        out << EKC::EKString(model.name);
        PutPoint(out, model.position);
        PutPoint(out, model.boxMin);
        PutPoint(out, model.boxMax);
        out << (int)model.textures.size();
        for (const std::string& texture : model.textures)
        {
            // The material writes itself, so this part follows the layout of EKMaterial and
            // changes with it.
            EKC::EKMaterial material;
            material.SetName(texture.c_str());
            material.SetTexPath(texture.c_str());
            material.Save(out);
        }
        out << (int)model.meshes.size();
        for (const ZxqMesh& mesh : model.meshes)
        {
            for (int i = 0; i < 6; ++i)
                out << 0.0;
            out << (model.textures.empty() ? -1 : 0) << 4 << 0 << 1;
            // Three floats make one vertex: the nine of TriangleMesh give 3. A claimed count
            // replaces only this number, and the floats that follow stay the same.
            out << mesh.claimedVertices.value_or((int32_t)(mesh.vertices.size() / 3));
            for (float v : mesh.vertices)
                out << v;
            out << 0 << 0 << (unsigned char)0;
            out << mesh.claimedIndexes.value_or((int32_t)mesh.indexes.size());
            for (uint16_t i : mesh.indexes)
                out << i;
            out << 0;
        }
    }
    // Closing comes first, so a failure that shows up only then is also reported.
    return out.Close() && !out.IsFailed();
}

} // namespace ScTest
