// Model file to gcm conversion through the ".skp" test reader: files and progress, instance
// expansion, baked transforms, merging by material, textures and the refusals.
#include <gtest/gtest.h>

#include <gdal.h>

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ekgeomodel.h"
#include "ekimagedata.h"
#include "ekimagesource.h"
#include "ekimgutility.h"
#include "ekmaterial.h"
#include "ekskptogcm.h"
#include "eksimplemesh.h"
#include "gridconvfixtures.h"
#include "scenecomposerfixtures.h"

using namespace EKC;
using GridConvTest::IndexesOf;
using GridConvTest::MakeMesh;
using GridConvTest::VertexOf;

namespace {

// Global because the progress callback is a plain function and cannot reach the fixture; SetUp
// empties it so that reports of one test do not count in the next.
std::vector<std::pair<double, std::string>> g_reports;

// The user value must come back as the 77 given in SetUp.
void Record(int64_t user, double fraction, const EKString& message)
{
    EXPECT_EQ(user, 77);
    g_reports.emplace_back(fraction, message.Str());
}

const std::vector<float> kTriangle = {0, 0, 0, 1, 0, 0, 0, 1, 0};

EKGeoModel* OneMeshModel(EKSimpleMesh* mesh)
{
    auto* model = new EKGeoModel;
    model->AddMesh(mesh);
    return model;
}

// Only red varies, so two materials of the same name can still be told apart after a merge.
EKMaterial* NamedMaterial(const char* name, float red = 1.0f)
{
    auto* material = new EKMaterial;
    material->SetName(name);
    material->SetDiffuse(red, 0.5f, 0.25f, 1.0f);
    return material;
}

// A w × h image of one colour (bytes B, G, R[, A]).
EKImageData* Picture(int w, int h, enumPixelFormat format, unsigned char blue, unsigned char red)
{
    auto* image = new EKImageData(w, h, format);
    image->CreateData();
    const int bytes = image->GetPixelSize();
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) {
            // Rows are stepped by the stored row width, which may be larger than the pixels need.
            unsigned char* p = image->GetData() + size_t(row) * image->GetWidthBytes() + size_t(col) * bytes;
            p[0] = blue;
            p[1] = 0;
            p[2] = red;
            if (bytes == 4)
                p[3] = 255;
        }
    return image;
}

// Without an image the material has only its path, so the converter has to find the texture on
// disk.
EKMaterial* TexturedMaterial(const char* name, const char* texturePath, EKImageData* image)
{
    EKMaterial* material = NamedMaterial(name);
    material->SetTexPath(texturePath);
    if (image != nullptr)
        material->SetImageSourthDirectly(new EKBufferImageSource(image));
    return material;
}

// Models() tells the fake reader what to return, Build() converts it, and Saved() and Written()
// look at what reached the disk. The converter is declared last, so it is destroyed before the
// plug-ins and the folder it works with.
class ScSkpToGcm : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        g_reports.clear();
        m_converter.SetSourceFile(Source());
        m_converter.SetOutputFolder(Output());
        m_converter.SetGetProgressInfoFunc(&Record, 77);
    }

    // No test writes this file: the hook supplies the models. The path matters for its extension,
    // which picks the reader, and for its folder, where relative texture paths are looked up.
    EKString Source() const { return ScTest::Ek(m_dir.path() + "/src/house.skp"); }
    EKString Output() const { return ScTest::Ek(m_dir.path() + "/out"); }
    QStringList Written(const QString& sub = QString()) const { return ScTest::Entries(m_dir.path() + "/out/" + sub); }
    // The models the reader gives, made anew on every read.
    void Models(std::function<std::vector<EKGeoModel*>()> make)
    {
        // The factory is captured by value because the reader calls it later, during Build(), when
        // the argument of Models() is gone.
        m_plugins.Hook().models = [make](EKArray<EKGeoModel*>& models, const std::string&) {
            for (EKGeoModel* model : make())
                models.Add(model);
        };
    }
    std::unique_ptr<EKGeoModel> Saved(int i) const
    {
        return ScTest::ReadModel(Output() + "/" + std::to_string(i).c_str() + ".gcm");
    }

    QTemporaryDir m_dir;
    GridConvTest::GridConvPlugins m_plugins;
    EKSkpToGcm m_converter;
};

} // namespace

// The model without meshes and the null entry are skipped, but they keep their numbers, so the
// files are 0 and 2 and not 0 and 1.
TEST_F(ScSkpToGcm, ModelsWithMeshesAreSavedUnderTheirIndex)
{
    Models([] {
        return std::vector<EKGeoModel*>{OneMeshModel(MakeMesh(kTriangle)), new EKGeoModel,
                                        OneMeshModel(MakeMesh(kTriangle)), nullptr};
    });
    ASSERT_TRUE(m_converter.Build());
    EXPECT_EQ(Written(), QStringList({"0.gcm", "2.gcm"}));
    EXPECT_EQ(m_plugins.Hook().reads, 1);
    // One report for the whole run, at the end with fraction 1.0, not one for each model.
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_EQ(g_reports[0].first, 1.0);
    EXPECT_EQ(g_reports[0].second, "所有数据处理完成！");
    // The folder does not exist yet at the first run and is made with its parents.
    m_converter.SetOutputFolder(ScTest::Ek(m_dir.path() + "/deep/er/out"));
    ASSERT_TRUE(m_converter.Build());
    EXPECT_EQ(ScTest::Entries(m_dir.path() + "/deep/er/out"), QStringList({"0.gcm", "2.gcm"}));
}

TEST_F(ScSkpToGcm, RefusalsWriteNothingAndReportNothing)
{
    Models([] { return std::vector<EKGeoModel*>{OneMeshModel(MakeMesh(kTriangle))}; });
    struct Case
    {
        const char* what;
        EKString source;
        EKString output;
        bool noModels;
    } cases[] = {
        {"no plug-in for the extension", ScTest::Ek(m_dir.path() + "/model.nosuch"), Output(), false},
        {"a plug-in that is not a model reader", ScTest::Ek(m_dir.path() + "/model.fakedem"), Output(), false},
        {"no source", EKString(), Output(), false},
        {"no output folder", Source(), EKString(), false},
        {"no model read", Source(), Output(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The empty hook stays set afterwards, so this case has to be the last one; any case after
        // it would fail for want of models.
        if (c.noModels)
            Models([] { return std::vector<EKGeoModel*>{}; });
        m_converter.SetSourceFile(c.source);
        m_converter.SetOutputFolder(c.output);
        EXPECT_FALSE(m_converter.Build());
        // Even the output folder must not appear, so a refusal has to come before the folder is
        // made.
        EXPECT_FALSE(QDir(m_dir.path() + "/out").exists());
        EXPECT_TRUE(g_reports.empty());
    }
}

// Three meshes under two instances give six meshes, all of the first instance before those of the
// second. The mesh's own matrix applies first, then the instance's scale, rotation and
// translation.
TEST_F(ScSkpToGcm, InstancesExpandIntoPlacedMeshes)
{
    Models([] {
        auto* model = new EKGeoInstanceModel;
        // Mesh m starts with the vertex (1, 0, m); mesh 1 is lifted by 5 first.
        for (int m = 0; m < 3; ++m) {
            EKSimpleMesh* mesh = MakeMesh({1, 0, float(m), 0, 0, 0, 0, 1, 0}, {0, 1, 2});
            if (m == 1)
                mesh->SetMatrix(EKMatrix4d::Translation(0, 0, 5));
            model->AddMesh(mesh);
        }
        EKGeoInstanceModel::InstanceGeometry scaled;
        scaled.tx = 10;
        scaled.sx = scaled.sy = scaled.sz = 2;
        model->AddInstance(scaled);
        EKGeoInstanceModel::InstanceGeometry turned;
        // In degrees: a quarter turn takes (1, 0, z) to (0, 1, z), and the shift by 100 then gives
        // y = 101.
        turned.rz = 90;
        turned.ty = 100;
        model->AddInstance(turned);
        return std::vector<EKGeoModel*>{model};
    });
    ASSERT_TRUE(m_converter.Build());
    const std::unique_ptr<EKGeoModel> model = Saved(0);
    ASSERT_TRUE(model);
    ASSERT_EQ(model->GetMeshArray().GetSize(), 6);
    // For mesh 1 in the scaled instance, (1, 0, 1) is lifted to (1, 0, 6), doubled to (2, 0, 12)
    // and moved to (12, 0, 12). Were the shift applied before the scale, x would be 22.
    const EKPoint3d expected[6] = {{12, 0, 0}, {12, 0, 12}, {12, 0, 4}, {0, 101, 0}, {0, 101, 6}, {0, 101, 2}};
    for (int m = 0; m < 6; ++m) {
        SCOPED_TRACE(m);
        const EKSimpleMesh& mesh = *model->GetMesh(m);
        EXPECT_TRUE(mesh.GetMatrix().isIdentity());
        EXPECT_TRUE(VertexOf(mesh, 0).IsEqual(expected[m], 1e-6))
            << VertexOf(mesh, 0).x << " " << VertexOf(mesh, 0).y << " " << VertexOf(mesh, 0).z;
    }
}

// A mirror turns triangles inside out, so the first and third index of each triangle are swapped
// to keep the front in front: 0, 1, 2 becomes 2, 1, 0 and 2, 3, 0 becomes 0, 3, 2. The leftover
// seventh index belongs to no full triangle and stays as it is.
TEST_F(ScSkpToGcm, TransformsAreBakedAndMirrorsKeepTheirFacing)
{
    struct Case
    {
        const char* what;
        EKMatrix4d matrix;
        bool wide;
        std::vector<uint32_t> indexes;
        EKPoint3d vertex1;
        // Normals follow the inverse of the scale and are not brought back to unit length:
        // doubling x turns 1 into 0.5, mirroring turns it into -1, and moving leaves it alone.
        float normalX;
    } cases[] = {
        {"mirrored, 16-bit", EKMatrix4d::scale(-1, 1, 1), false, {2, 1, 0, 0, 3, 2, 1}, {-1, 0, 0}, -1},
        {"mirrored, 32-bit", EKMatrix4d::scale(-1, 1, 1), true, {2, 1, 0, 0, 3, 2, 1}, {-1, 0, 0}, -1},
        {"moved only", EKMatrix4d::Translation(0, 0, 3), false, {0, 1, 2, 2, 3, 0, 1}, {1, 0, 3}, 1},
        {"stretched", EKMatrix4d::scale(2, 1, 1), false, {0, 1, 2, 2, 3, 0, 1}, {2, 0, 0}, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Capturing the case by reference works because Build() runs the factory within the same
        // turn of the loop.
        Models([&c] {
            // Two triangles and an incomplete third one.
            EKSimpleMesh* mesh = MakeMesh({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, {0, 1, 2, 2, 3, 0, 1});
            if (c.wide)
                mesh->SetIndexes(new uint32_t[7]{0, 1, 2, 2, 3, 0, 1}, 7);
            mesh->SetNormals(new float[12]{1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0}, 4);
            mesh->SetMatrix(c.matrix);
            // A value other than zero, to show that the saved mesh starts with a cleared flag.
            mesh->SetFlag(9);
            return std::vector<EKGeoModel*>{OneMeshModel(mesh)};
        });
        ASSERT_TRUE(m_converter.Build());
        const std::unique_ptr<EKGeoModel> model = Saved(0);
        ASSERT_TRUE(model);
        const EKSimpleMesh& mesh = *model->GetMesh(0);
        EXPECT_EQ(mesh.IsIndex32(), c.wide);
        EXPECT_EQ(IndexesOf(mesh), c.indexes);
        EXPECT_TRUE(VertexOf(mesh, 1).IsEqual(c.vertex1, 1e-6));
        // Element 3 is the x of the second vertex's normal, since each normal takes three floats.
        EXPECT_FLOAT_EQ(mesh.GetNormals()[3], c.normalX);
        EXPECT_TRUE(mesh.GetMatrix().isIdentity());
        EXPECT_EQ(mesh.GetFlag(), 0);
    }
}

// Triangle meshes are grouped by the name of their material, not by its number, so the two
// materials called "wood" end up in one mesh. Line meshes are kept apart from the triangles even
// when they use the same material.
TEST_F(ScSkpToGcm, MeshesMergeByMaterialName)
{
    Models([] {
        auto* model = new EKGeoModel;
        model->AddMaterial(NamedMaterial("wood", 0.1f));
        model->AddMaterial(NamedMaterial("wood", 0.9f));
        model->AddMaterial(NamedMaterial("brick"));
        EKSimpleMesh* a = MakeMesh(kTriangle, {0, 1, 2}, 0);
        a->SetNormals(new float[9]{0, 0, 1, 0, 0, 1, 0, 0, 1}, 3);
        a->SetVertexOptions(EKSimpleMesh::VO_NORMALS);
        // Has normals but no vertex options; the merged mesh still reports the options of the
        // first mesh in its group.
        EKSimpleMesh* b = MakeMesh(kTriangle, {2, 1, 0}, 1);
        b->SetNormals(new float[9]{0, 0, 1, 0, 0, 1, 0, 0, 1}, 3);
        model->AddMesh(a);
        model->AddMesh(MakeMesh(kTriangle, {0, 1, 2}, 2));
        model->AddMesh(b);
        model->AddMesh(MakeMesh(kTriangle, {0, 1, 2}, -1));
        // There is no material 7. An id out of range is treated like -1, so this mesh and the one
        // before it share the group without a material.
        model->AddMesh(MakeMesh(kTriangle, {0, 1, 2}, 7));
        model->AddMesh(MakeMesh({0, 0, 0, 5, 0, 0}, {0, 1}, 0, EKSimpleMesh::OP_LINES));
        return std::vector<EKGeoModel*>{model};
    });
    ASSERT_TRUE(m_converter.Build());
    const std::unique_ptr<EKGeoModel> model = Saved(0);
    ASSERT_TRUE(model);
    // Groups by name ("NULL_MATERIAL" < "brick" < "wood"), then the lines.
    ASSERT_EQ(model->GetMeshArray().GetSize(), 4);
    ASSERT_EQ(model->GetMaterialArray().GetSize(), 3);

    const EKSimpleMesh& none = *model->GetMesh(0);
    EXPECT_EQ(none.GetMaterialID(), -1);
    EXPECT_EQ(none.GetVerticesCount(), 6u);
    EXPECT_EQ(IndexesOf(none), std::vector<uint32_t>({0, 1, 2, 3, 4, 5}));

    const EKSimpleMesh& brick = *model->GetMesh(1);
    ASSERT_EQ(brick.GetMaterialID(), 0);
    EXPECT_EQ(model->GetMaterial(0)->GetName().Str(), "brick");

    const EKSimpleMesh& wood = *model->GetMesh(2);
    ASSERT_EQ(wood.GetMaterialID(), 1);
    EXPECT_EQ(model->GetMaterial(1)->GetName().Str(), "wood");
    // The first "wood" gives the group its look; the second one, with red 0.9, is dropped.
    EXPECT_FLOAT_EQ(model->GetMaterial(1)->GetDiffuse().r, 0.1f);
    EXPECT_EQ(wood.GetVerticesCount(), 6u);
    EXPECT_EQ(wood.GetNormalCount(), 6u);
    EXPECT_EQ(wood.GetVertexOptions(), EKSimpleMesh::VO_NORMALS);
    EXPECT_FALSE(wood.IsIndex32());
    // Indexes of the second mesh are raised by the 3 vertices before it, so 2, 1, 0 becomes 5, 4,
    // 3 and keeps its reversed order.
    EXPECT_EQ(IndexesOf(wood), std::vector<uint32_t>({0, 1, 2, 5, 4, 3}));

    const EKSimpleMesh& lines = *model->GetMesh(3);
    EXPECT_EQ(lines.GetOpType(), EKSimpleMesh::OP_LINES);
    EXPECT_EQ(lines.GetNormalCount(), 0u);
    // The lines lose their "wood" material and get an extra, opaque black one, which is why there
    // are three materials for two names.
    ASSERT_EQ(lines.GetMaterialID(), 2);
    EXPECT_EQ(model->GetMaterial(2)->GetDiffuse().GetAsRGBA(), EKColor3(0, 0, 0, 1).GetAsRGBA());
}

TEST_F(ScSkpToGcm, LargeGroupsGetWideIndexes)
{
    struct Case
    {
        uint32_t vertices;
        bool wide;
    } cases[] = {{30000, false}, {32767, false}, {40000, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vertices);
        Models([&c] {
            auto* model = new EKGeoModel;
            for (int m = 0; m < 2; ++m) {
                const std::vector<float> xyz(size_t(c.vertices) * 3, float(m));
                // Each mesh on its own stays within 16 bits, the largest index being 39999, so the
                // need for wide ones arises only in the merge.
                model->AddMesh(MakeMesh(xyz, {0, uint16_t(c.vertices - 1), 1}));
            }
            return std::vector<EKGeoModel*>{model};
        });
        ASSERT_TRUE(m_converter.Build());
        const std::unique_ptr<EKGeoModel> model = Saved(0);
        ASSERT_TRUE(model);
        ASSERT_EQ(model->GetMeshArray().GetSize(), 1);
        const EKSimpleMesh& mesh = *model->GetMesh(0);
        EXPECT_EQ(mesh.GetVerticesCount(), 2 * c.vertices);
        EXPECT_EQ(mesh.IsIndex32(), c.wide);
        // In the widest case the second mesh's 0, 39999, 1 becomes 40000, 79999, 40001; cut to 16
        // bits, 79999 would point at the wrong vertex.
        EXPECT_EQ(IndexesOf(mesh), std::vector<uint32_t>({0, c.vertices - 1, 1, c.vertices, 2 * c.vertices - 1,
                                                          c.vertices + 1}));
    }
}

TEST_F(ScSkpToGcm, TexturesBecomePowerOfTwoFiles)
{
    QDir().mkpath(m_dir.path() + "/src/tex");
    // The only texture that exists on disk; it lies under the source folder because the material
    // below names it by a relative path.
    std::unique_ptr<EKImageData> tile(Picture(64, 32, EKPF_BYTE_BGRA, 0, 200));
    ASSERT_TRUE(EKImgUtility::SaveImageFile(tile.get(), ScTest::Ek(m_dir.path() + "/src/tex/tile.png")));
    Models([] {
        auto* model = new EKGeoModel;
        model->AddMaterial(TexturedMaterial("facade", "skins/facade.tga", Picture(2000, 600, EKPF_BYTE_BGRA, 9, 9)));
        model->AddMaterial(TexturedMaterial("roof", "roof.png", Picture(256, 256, EKPF_BYTE_BGR, 9, 9)));
        model->AddMaterial(TexturedMaterial("tile", "tex/tile.png", nullptr));
        model->AddMaterial(TexturedMaterial("gone", "tex/missing.png", nullptr));
        for (int m = 0; m < 4; ++m)
            model->AddMesh(MakeMesh(kTriangle, {0, 1, 2}, m));
        return std::vector<EKGeoModel*>{model};
    });
    ASSERT_TRUE(m_converter.Build());
    // The pixel format decides the file type: images with alpha become PNG and the one without
    // becomes JPEG, even though its path said .png. The missing texture leaves no file.
    EXPECT_EQ(Written("texture"), QStringList({"facade.png", "roof.jpg", "tile.png"}));
    const struct
    {
        const char* file;
        // Sides that are powers of two stay as they are, so 64 by 32 is kept and need not be
        // square, while 2000 by 600 is brought to 512 by 512.
        int width, height;
    } files[] = {{"facade.png", 512, 512}, {"roof.jpg", 256, 256}, {"tile.png", 64, 32}};
    for (const auto& f : files) {
        SCOPED_TRACE(f.file);
        std::unique_ptr<EKImageData> image(
            EKImgUtility::LoadImageData(Output() + "/texture/" + EKString(f.file)));
        ASSERT_TRUE(image);
        EXPECT_EQ(image->GetWidth(), f.width);
        EXPECT_EQ(image->GetHeight(), f.height);
        // An outside reader agrees.
        GDALAllRegister();
        GDALDatasetH dataset = GDALOpen((Output().Str() + "/texture/" + f.file).c_str(), GA_ReadOnly);
        ASSERT_NE(dataset, nullptr);
        EXPECT_EQ(GDALGetRasterXSize(dataset), f.width);
        EXPECT_EQ(GDALGetRasterYSize(dataset), f.height);
        GDALClose(dataset);
    }
    const std::unique_ptr<EKGeoModel> model = Saved(0);
    ASSERT_TRUE(model);
    std::vector<std::string> paths;
    for (EKint i = 0; i < model->GetMaterialArray().GetSize(); ++i)
        paths.push_back(model->GetMaterial(i)->GetTexPath().Str());
    // Sorted so that the check does not depend on the order of the materials in the saved model.
    std::sort(paths.begin(), paths.end());
    const std::string out = Output().Str();
    // A texture that does not load keeps its path as it was.
    EXPECT_EQ(paths, std::vector<std::string>({out + "/tex/missing.png", out + "/texture/facade.png",
                                               out + "/texture/roof.jpg", out + "/texture/tile.png"}));
}

// Four textures share a file name but come from different folders. The first and third have the
// same pixels and share one file; each different picture gets the next free number, so nothing is
// overwritten within the run.
TEST_F(ScSkpToGcm, TexturesOfOneNameGetOneFileEach)
{
    Models([] {
        std::vector<EKGeoModel*> models;
        const struct
        {
            const char* path;
            unsigned char red;
        } textures[] = {{"a/wood.png", 200}, {"b/wood.png", 20}, {"c/wood.png", 200}, {"d/wood.png", 90}};
        for (const auto& t : textures) {
            auto* model = new EKGeoModel;
            model->AddMaterial(TexturedMaterial("wood", t.path, Picture(8, 8, EKPF_BYTE_BGRA, 0, t.red)));
            model->AddMesh(MakeMesh(kTriangle, {0, 1, 2}, 0));
            models.push_back(model);
        }
        return models;
    });
    ASSERT_TRUE(m_converter.Build());
    EXPECT_EQ(Written("texture"), QStringList({"wood.png", "wood_1.png", "wood_2.png"}));
    const struct
    {
        int model;
        // The third model points back to wood.png, and the fourth gets _2 rather than _3 because
        // the shared picture used up no number.
        const char* file;
        int red;
    } cases[] = {{0, "wood.png", 200}, {1, "wood_1.png", 20}, {2, "wood.png", 200}, {3, "wood_2.png", 90}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        const std::unique_ptr<EKGeoModel> model = Saved(c.model);
        ASSERT_TRUE(model);
        const EKString path = model->GetMaterial(0)->GetTexPath();
        EXPECT_EQ(path.Str(), Output().Str() + "/texture/" + c.file);
        std::unique_ptr<EKImageData> image(EKImgUtility::LoadImageData(path));
        ASSERT_TRUE(image);
        // Byte 2 is red in the B, G, R order. PNG loses nothing, so the value must match exactly
        // and proves which picture the path leads to.
        EXPECT_EQ(image->GetData()[2], c.red);
    }
}
