// Model files: gcm round trips and damage, node files flattened, plug-in files and placement.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

#include "ekfile.h"
#include "ekgeomodel.h"
#include "ekmaterial.h"
#include "ekpluginmanager.h"
#include "eksimplemesh.h"
#include "ekspnode.h"
#include "enginelog.h"
#include "tempappdata.h"

using namespace EKC;

namespace {

// Writes model files into temporary folders, loads them into fresh models and compares the two.
// Sample assembles a model from Mesh and Place, and ExpectSameMesh and ExpectPlacement then check
// the loaded one value by value. Other tests feed in node files, whose tree must end up as flat
// mesh and material arrays, files read through a plug-in, and files cut short. The expected boxes
// and positions follow from the few vertices given here, so changing a vertex means recalculating
// them.
EKString In(const QTemporaryDir& dir, const char* name)
{
    return EKString((dir.path() + "/" + name).toUtf8().constData());
}

// Returns a new[] array because the mesh goes on using the data after Mesh has returned; nothing
// in these tests deletes it. T has to be named in the call, since a list mixing int and float
// values gives the compiler no single type to deduce.
template <class T>
T* Block(std::initializer_list<T> values)
{
    T* block = new T[values.size()];
    std::copy(values.begin(), values.end(), block);
    return block;
}

// wide picks 32-bit indexes, material 1 and z = 3; otherwise the mesh has 16-bit indexes, material
// 0 and z = -2. The fourth vertex stays at z = 1, so the two meshes together span z from -2 to 3.
EKSimpleMesh* Mesh(bool wide)
{
    auto* mesh = new EKSimpleMesh;
    mesh->SetOpType(EKSimpleMesh::OP_TRIANGLES);
    mesh->SetVertexOptions(EKSimpleMesh::VO_TEXCOORDS | EKSimpleMesh::VO_COLORS);
    mesh->SetPolygonFrontFace(2);
    mesh->SetUseIndex(1);
    mesh->SetMaterialID(wide ? 1 : 0);
    mesh->SetSingleColor(EKColor3(0.2f, 0.4f, 0.6f, 0.8f));
    // Two unequal entries off the diagonal, so a matrix that comes back transposed is noticed.
    EKMatrix4d matrix;
    matrix[3][0] = 12.5;
    matrix[0][1] = -0.25;
    mesh->SetMatrix(matrix);
    mesh->SetFlag(7);
    const float z = wide ? 3.0f : -2.0f;
    // The counts are in vertices, not floats: 4 vertices stand for 12 coordinates here and for 8
    // texture coordinates below.
    mesh->SetVertices(Block<float>({0, 0, z, 4, 0, z, 4, 6, z, 0, 6, 1}), 4);
    mesh->SetNormals(Block<float>({0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 1, 0}), 4);
    mesh->SetTexCoords(Block<float>({0, 0, 1, 0, 1, 1, 0, 1}), 4);
    mesh->SetColors(Block<uint32_t>({0xFF0000FFu, 0x00FF00FFu, 0x0000FFFFu, 0xFFFFFFFFu}), 4);
    mesh->SetSecondColors(Block<uint32_t>({1, 2, 3, 4}), 4);
    // The pointer type selects the index width, so the two branches cannot be merged into one
    // call.
    if (wide)
        mesh->SetIndexes(Block<uint32_t>({0, 1, 2, 0, 2, 3}), 6);
    else
        mesh->SetIndexes(Block<uint16_t>({0, 2, 1, 0, 3, 2}), 6);
    return mesh;
}

// Values differ from axis to axis, such as rotations 10, 20, 30 and scales 2, 3, 4, so components
// swapped between saving and loading are caught.
void Place(EKGeoModel& model)
{
    model.SetGeoCoordPos(EKPoint3d(116.3, 39.9, 50.0));
    model.SetProCoordPos(EKPoint3d(440000.5, 4417000.25, 50.0));
    model.SetGCMOffsetMeters(EKPoint3d(1, 2, 3));
    model.SetCoordInfoValid(true);
    model.SetAltitudeMode(EKGeometry::ALTITUDE_ABSOLUTE);
    model.SetOffsetMeters(EKPoint3d(0.5, -0.5, 2), true);
    model.SetRotateX(10);
    model.SetRotateY(20);
    model.SetRotateZ(30);
    model.SetScale(EKPoint3d(2, 3, 4));
    model.SetAlign(EKGeoEntity::ALIGN_CENTER);
    model.SetUnitized(true);
}

// Two meshes (16- and 32-bit indices), a texture below the file's folder and one elsewhere.
std::unique_ptr<EKGeoModel> Sample(const QTemporaryDir& dir, const QTemporaryDir& elsewhere)
{
    auto model = std::make_unique<EKGeoModel>();
    Place(*model);
    auto* brick = new EKMaterial;
    brick->SetName("brick");
    brick->SetDiffuse(0.5f, 0.25f, 0.125f, 1.0f);
    // Only the path matters: no texture file is created in either folder.
    brick->SetTexPath(In(dir, "tex/brick.jpg"));
    auto* roof = new EKMaterial;
    roof->SetName("roof");
    roof->SetShininess(9.0f);
    roof->SetTexPath(In(elsewhere, "roof.png"));
    // The order fixes the indexes the meshes refer to: brick is 0 and roof is 1.
    model->AddMaterial(brick);
    model->AddMaterial(roof);
    model->AddMesh(Mesh(false));
    model->AddMesh(Mesh(true));
    return model;
}

template <class T>
std::vector<T> Values(const T* data, size_t count)
{
    // A null pointer gives an empty vector whatever the count, so an array that a mesh lacks is
    // compared without being read.
    return data ? std::vector<T>(data, data + count) : std::vector<T>();
}

void ExpectSameMesh(const EKSimpleMesh& a, const EKSimpleMesh& b)
{
    EXPECT_EQ(a.GetOpType(), b.GetOpType());
    EXPECT_EQ(a.GetVertexOptions(), b.GetVertexOptions());
    EXPECT_EQ(a.GetPolygonFrontFace(), b.GetPolygonFrontFace());
    EXPECT_EQ(a.IsUseIndex(), b.IsUseIndex());
    EXPECT_EQ(a.GetMaterialID(), b.GetMaterialID());
    EXPECT_EQ(a.GetSingleColor().GetAsRGBA(), b.GetSingleColor().GetAsRGBA());
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(a.GetMatrix()[r][c], b.GetMatrix()[r][c]);
    EXPECT_EQ(a.GetFlag(), b.GetFlag());
    // Comparing vectors covers length and content together. The factor is the number of values per
    // vertex: 3 for positions and normals, 2 for texture coordinates, 1 for packed colours.
    EXPECT_EQ(Values(a.GetVertices(), a.GetVerticesCount() * 3), Values(b.GetVertices(), b.GetVerticesCount() * 3));
    EXPECT_EQ(Values(a.GetNormals(), a.GetNormalCount() * 3), Values(b.GetNormals(), b.GetNormalCount() * 3));
    EXPECT_EQ(Values(a.GetTexCoords(), a.GetTexCoordsCount() * 2), Values(b.GetTexCoords(), b.GetTexCoordsCount() * 2));
    EXPECT_EQ(Values(a.GetColors(), a.GetColorsCount()), Values(b.GetColors(), b.GetColorsCount()));
    EXPECT_EQ(Values(a.GetSecondColors(), a.GetSecondColorsCount()),
              Values(b.GetSecondColors(), b.GetSecondColorsCount()));
    EXPECT_EQ(a.IsIndex32(), b.IsIndex32());
    EXPECT_EQ(Values(a.GetIndexes16(), a.GetIndexsCount()), Values(b.GetIndexes16(), b.GetIndexsCount()));
    EXPECT_EQ(Values(a.GetIndexes32(), a.GetIndexsCount()), Values(b.GetIndexes32(), b.GetIndexsCount()));
}

void ExpectPlacement(const EKGeoModel& a, const EKGeoModel& b)
{
    // Exact equality without a tolerance: the doubles have to come back from the file unrounded.
    EXPECT_EQ(a.GetGeoCoordPos(), b.GetGeoCoordPos());
    EXPECT_EQ(a.GetProCoordPos(), b.GetProCoordPos());
    EXPECT_EQ(a.GetGCMOffsetMeters(), b.GetGCMOffsetMeters());
    EXPECT_EQ(a.IsCoordInfoValid(), b.IsCoordInfoValid());
    EXPECT_EQ(a.GetAltitudeMode(), b.GetAltitudeMode());
    EXPECT_EQ(a.GetOffsetMeters(), b.GetOffsetMeters());
    EXPECT_EQ(a.GetRotation(), b.GetRotation());
    EXPECT_EQ(a.GetScale(), b.GetScale());
    EXPECT_EQ(a.GetAlign(), b.GetAlign());
    EXPECT_EQ(a.IsUnitized(), b.IsUnitized());
}

// Points the plug-in manager at the test model plug-in for one test.
class PluginDir
{
public:
    // The manager is a global, so the directory set here would outlast the test. The destructor
    // sets it again even when a failed ASSERT leaves the test early.
    PluginDir() { m_gPluginManager.SetPluginDir(EKFile::GetAppPath() + "testplugins-model/"); }
    ~PluginDir() { m_gPluginManager.SetPluginDir(""); }
};

} // namespace

TEST(GcmModel, RoundTripKeepsMeshesMaterialsAndPlacement)
{
    TestSupport::TempAppData appData;
    QTemporaryDir dir, elsewhere;
    const auto model = Sample(dir, elsewhere);
    const EKString path = In(dir, "house.gcm");
    ASSERT_TRUE(model->SaveAsGCM(path));
    std::vector<unsigned char> bytes;
    ASSERT_TRUE(EKFile::ReadAll(path, bytes));
    // Built from iterators so that zero bytes are kept. The search for the brick path spans some:
    // a four-byte length, low byte first, of 0x0d = 13, then the 13 characters of tex/brick.jpg,
    // which is why it passes a length of 17.
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_EQ(0u, text.find("GCM1"));
    // Below the file's folder relative, elsewhere absolute.
    EXPECT_NE(std::string::npos, text.find("\x0d\0\0\0tex/brick.jpg", 0, 17));
    EXPECT_NE(std::string::npos, text.find(In(elsewhere, "roof.png").Cstr()));

    EKGeoModel back;
    ASSERT_TRUE(back.LoadDirectly(path));
    EXPECT_TRUE(back.IsAsynLoaded());
    ExpectPlacement(*model, back);
    ASSERT_EQ(2, back.GetMeshArray().GetSize());
    for (int i = 0; i < 2; ++i)
        ExpectSameMesh(*model->GetMesh(i), *back.GetMesh(i));
    ASSERT_EQ(2, back.GetMaterialArray().GetSize());
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(model->GetMaterial(i)->GetName(), back.GetMaterial(i)->GetName());
        // brick was written relative to the file's folder, so loading has to put that folder back
        // in front to match the original path.
        EXPECT_EQ(model->GetMaterial(i)->GetTexPath(), back.GetMaterial(i)->GetTexPath());
        EXPECT_EQ(model->GetMaterial(i)->GetDiffuse(), back.GetMaterial(i)->GetDiffuse());
        EXPECT_EQ(model->GetMaterial(i)->GetShininess(), back.GetMaterial(i)->GetShininess());
    }
    // These are the plain vertex coordinates of both meshes: the entries set in the mesh matrix do
    // not move the box.
    EXPECT_EQ(EKVec3d(0, 0, -2), back.GetBBox().GetMinimum());
    EXPECT_EQ(EKVec3d(4, 6, 3), back.GetBBox().GetMaximum());

    EKGeoModel placementOnly;
    // Reads the placement from the same file but leaves the model without meshes.
    ASSERT_TRUE(placementOnly.LoadGCMCoordInfo(path));
    ExpectPlacement(*model, placementOnly);
    EXPECT_EQ(0, placementOnly.GetMeshArray().GetSize());
    EXPECT_FALSE(placementOnly.LoadGCMCoordInfo(In(dir, "absent.gcm")));
}

TEST(GcmModel, SaveAsTakesOnlyGcm)
{
    TestSupport::TempAppData appData;
    QTemporaryDir dir, elsewhere;
    const auto model = Sample(dir, elsewhere);
    // The extension decides, in either case of letters. A refused name must leave no file behind,
    // which the second check covers.
    const struct
    {
        const char* name;
        bool saved;
    } cases[] = {{"a.gcm", true}, {"b.GCM", true}, {"c.obj", false}, {"d", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.saved, model->SaveAs(In(dir, c.name)));
        EXPECT_EQ(c.saved, EKFile::IsExist(In(dir, c.name)));
    }
}

TEST(GcmModel, CutFilesFailCleanly)
{
    TestSupport::TempAppData appData;
    QTemporaryDir dir, elsewhere;
    const EKString path = In(dir, "whole.gcm");
    ASSERT_TRUE(Sample(dir, elsewhere)->SaveAsGCM(path));
    std::vector<unsigned char> good;
    ASSERT_TRUE(EKFile::ReadAll(path, good));
    const EKString cutPath = In(dir, "cut.gcm");
    for (int k = 0; k < 10; ++k)
    {
        // Cuts at every tenth of the file, moved on by 0, 1 or 2 bytes so that they do not fall on
        // even steps alone. k = 0 gives an empty file.
        const size_t cut = good.size() * k / 10 + (k % 3);
        SCOPED_TRACE(cut);
        // The stream is a temporary, closed at the end of this statement, so the bytes are on disk
        // before the load.
        std::ofstream(cutPath.Cstr(), std::ios::binary | std::ios::trunc).write((const char*)good.data(), (std::streamsize)cut);
        EKGeoModel model;
        // The model starts with one mesh, so the count of 0 below shows that a failed load also
        // clears what was there.
        model.AddMesh(new EKSimpleMesh);
        EXPECT_FALSE(model.LoadDirectly(cutPath));
        EXPECT_EQ(0, model.GetMeshArray().GetSize());
        EXPECT_FALSE(model.IsAsynLoaded());
    }
}

TEST(GcmModel, NodeFilesAreFlattenedIntoTheModel)
{
    TestSupport::TempAppData appData;
    QTemporaryDir dir;
    EKSPNode root;
    // Gives root two children, each with a mesh and a material list of its own. Both meshes use
    // index 0, so flattening has to turn the second one into 1.
    for (int level = 0; level < 2; ++level)
    {
        auto* child = new EKSPNode;
        auto* mat = new EKSPNodeMat;
        mat->m_diffuse[1] = 0.1f * (level + 1);
        child->GetMaterials().Add(mat);
        auto* mesh = new EKSPNodeMesh;
        mesh->m_nMatIndex = 0;
        mesh->m_nPrimitiveType = 4;
        // Together the two triangles span 0 to 1 in x and y and 0 to 5 in z, which puts the centre
        // of the bottom at (0.5, 0.5, 0).
        mesh->m_vertices = {0, 0, 0, 1, 0, float(level), 0, 1, 5};
        mesh->SetIndices16({0, 1, 2});
        child->GetMeshes().Add(mesh);
        root.AddChild(child);
    }
    for (const char* name : {"t.zobz", "t.zop"})
    {
        SCOPED_TRACE(name);
        ASSERT_TRUE(root.Save(In(dir, name), 0, false, 0.9f, false, true));
        EKGeoModel model;
        ASSERT_TRUE(model.LoadDirectly(In(dir, name)));
        ASSERT_EQ(2, model.GetMeshArray().GetSize());
        ASSERT_EQ(2, model.GetMaterialArray().GetSize());
        EXPECT_EQ(1, model.GetMesh(1)->GetMaterialID());
        // Green is 0.1 * (level + 1), so 0.2 belongs to the second child and shows that the
        // materials kept their order.
        EXPECT_FLOAT_EQ(0.2f, model.GetMaterial(1)->GetDiffuse().g);
        EXPECT_EQ(3u, model.GetMesh(1)->GetIndexsCount());
        // Not a gcm: the projected position is the box's bottom centre.
        EXPECT_EQ(EKPoint3d(0.5, 0.5, 0), model.GetProCoordPos());
    }
}

TEST(GcmModel, PluginFilesLoadThroughTheirAccessor)
{
    TestSupport::TempAppData appData;
    PluginDir plugins;
    QTemporaryDir dir;
    // The content is a mere x, so the box that box.cube yields comes from the plug-in and not from
    // the file.
    for (const char* name : {"box.cube", "empty.none", "other.unknownmodel"})
        std::ofstream(In(dir, name).Cstr()) << "x";
    EKGeoModel model;
    model.SetFilePath(In(dir, "box.cube"));
    model.SetPosition(116.3, 39.9, 0);
    // Cleared first so that the check after Load shows the flag being set by the load.
    model.SetAsynLoaded(false);
    ASSERT_TRUE(model.Load());
    EXPECT_TRUE(model.IsAsynLoaded());
    ASSERT_EQ(1, model.GetMeshArray().GetSize());
    EXPECT_EQ(8u, model.GetMesh(0)->GetVerticesCount());
    // As with node files, the position is taken from the bottom of the box, here at z = -1.
    EXPECT_DOUBLE_EQ(-1.0, model.GetProCoordPos().z);
    const EKRect2d bounds = model.GetGeoBounds();
    EXPECT_LE(bounds.left, 116.3);
    EXPECT_GE(bounds.right, 116.3);
    EXPECT_LE(bounds.bottom, 39.9);
    EXPECT_GE(bounds.top, 39.9);
    // About 111319 m for a degree of latitude. A degree of longitude shrinks with the cosine of
    // the latitude, to about 85400 m at 39.9, so the width needs that factor to come out at 2 m
    // like the height.
    const double metresPerDegree = 6378137.0 * M_PI / 180.0;
    EXPECT_NEAR(2.0, bounds.Height() * metresPerDegree, 0.05);
    EXPECT_NEAR(2.0, bounds.Width() * metresPerDegree * std::cos(39.9 * M_PI / 180.0), 0.05);

    const struct
    {
        const char* name;
        // The first two files exist on disk, while absent.cube has an extension that loads above
        // but no file.
        const char* logged;
    } failures[] = {{"empty.none", "empty.none"}, {"other.unknownmodel", "other.unknownmodel"}, {"absent.cube", "absent.cube"}};
    for (const auto& f : failures)
    {
        SCOPED_TRACE(f.name);
        EKGeoModel failed;
        EXPECT_FALSE(failed.LoadDirectly(In(dir, f.name)));
        EXPECT_EQ(0, failed.GetMeshArray().GetSize());
        EXPECT_FALSE(failed.IsAsynLoaded());
        // Exactly one line per failure. The full path includes the temporary folder, which keeps
        // the search text specific to this test.
        EXPECT_EQ(1u, TestSupport::CountInEngineLog(std::string("no model read from ") + In(dir, f.name).Cstr()));
    }
}

TEST(GcmModel, UnitizeBaseBottomMovesTheBottomCentreToTheOffset)
{
    QTemporaryDir dir, elsewhere;
    const struct
    {
        EKPoint3d offset;
    } cases[] = {{EKPoint3d()}, {EKPoint3d(10, -20, 5)}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.offset.x);
        const auto model = Sample(dir, elsewhere);
        // Place has already set the flag, so it is cleared here to show that the call below sets
        // it.
        model->SetUnitized(false);
        model->UnitizeBaseBottom(c.offset);
        EXPECT_TRUE(model->IsUnitized());
        // The sample spans (0, 0, -2) to (4, 6, 3), with its bottom centre at (2, 3, -2). For the
        // offset (10, -20, 5) it moves by (8, -23, 7) and then spans (8, -23, 5) to (12, -17, 10).
        const EKBBox box = model->ComputeVertexBox();
        EXPECT_EQ(EKVec3d(c.offset.x, c.offset.y, c.offset.z),
                  EKVec3d(box.GetCenter().x, box.GetCenter().y, box.GetMinimum().z));
        // The size stays 4 by 6 by 5: the model is moved, not scaled to a unit box.
        EXPECT_EQ(EKVec3d(4, 6, 5), box.GetMaximum() - box.GetMinimum());
    }
}
