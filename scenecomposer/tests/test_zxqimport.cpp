// ZXQ packages imported as gcm models, textures and a model tile cache.
#include <gtest/gtest.h>

#include <QColor>
#include <QFile>
#include <QImage>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <memory>

#include "ekbacheimportzxqtocache.h"
#include "ekdatamanager.h"
#include "ekfeaturecachedataset.h"
#include "ekfeaturelist.h"
#include "ekmaterial.h"
#include "ekprojmanager.h"
#include "featurecachefixtures.h"
#include "featurecachetest.h"
#include "zxqfixtures.h"

using namespace EKC;

namespace {

// A point of UTM zone 50 near Beijing.
const EKPoint3d kBeijing(448000.0, 4417000.0, 50.0);

// Each test builds a package in memory, passes it to Import, and then checks the files left under
// out. For a package src/p.zxq the models are expected at out/CacheData/p/<model>.gcm and the
// description at out/c.gft. Import can run several times in one test. It removes nothing
// beforehand, so a test that needs an empty output folder clears out itself.
class ZXQImport : public ::testing::Test, public ScTest::FeatureCacheTest
{
protected:
    // Writes the package src/<name> and imports it with the description out/c.gft.
    void Import(const char* name, const ScTest::ZxqPackage& package,
                const std::function<void(EKBacheImportZXQToCache&)>& configure = {})
    {
        QDir().mkpath(QString::fromStdString(PathOf("src").Str()));
        QDir().mkpath(QString::fromStdString(PathOf("out").Str()));
        const EKString path = PathOf((std::string("src/") + name).c_str());
        // A failed ASSERT leaves only Import, not the calling test, so the test goes on and its
        // own expectations then fail as well.
        ASSERT_TRUE(ScTest::WriteZxq(path, package));
        EKList<EKString> list;
        list.AddTail(path);
        EKBacheImportZXQToCache importer;
        // The importer gets a pointer to the list, which is declared first and therefore outlives
        // it.
        importer.SetSrcPathList(&list);
        importer.SetDestCacheFilePath(PathOf("out/c.gft"));
        // The hook runs after the default paths are set and before Process, so a test can add
        // settings or replace the paths. Calling an empty std::function would throw, hence the
        // check.
        if (configure)
            configure(importer);
        importer.Process();
    }
    bool Exists(const char* name) const { return EKFile::IsExist(PathOf(name)); }
    static int Utm50()
    {
        // The static local registers the projection on the first call only, and later calls in the
        // same process return the same ID.
        static const int id = EKProjManager::Instance()->AddProject("+proj=utm +zone=50 +datum=WGS84 +units=m +no_defs");
        return id;
    }
};

TEST_F(ZXQImport, NameModesChooseTheGcmFileNames)
{
    // Two of the three models share the name n. Naming by model must keep both, so the second
    // becomes n_1, while m stays as it is because nothing clashes with it.
    ScTest::ZxqPackage package;
    package.models = {ScTest::TriangleModel("n", kBeijing), ScTest::TriangleModel("n", kBeijing),
                      ScTest::TriangleModel("m", kBeijing)};
    Import("p.zxq", package);
    EXPECT_TRUE(Exists("out/CacheData/p/n.gcm"));
    EXPECT_TRUE(Exists("out/CacheData/p/n_1.gcm"));
    EXPECT_TRUE(Exists("out/CacheData/p/m.gcm"));

    // Mode 1 names by position in the package, counting from 0, so equal model names do not
    // matter. The package is called q here to get a folder of its own. Under p, the n.gcm of the
    // first import would break the check that no such file exists.
    Import("q.zxq", package, [](EKBacheImportZXQToCache& importer) { importer.SetNameMode(1); });
    for (const char* name : {"out/CacheData/q/0.gcm", "out/CacheData/q/1.gcm", "out/CacheData/q/2.gcm"})
        EXPECT_TRUE(Exists(name)) << name;
    EXPECT_FALSE(Exists("out/CacheData/q/n.gcm"));

    // Unknown modes name by the model as mode 0 does.
    Import("r.zxq", package, [](EKBacheImportZXQToCache& importer) { importer.SetNameMode(7); });
    EXPECT_TRUE(Exists("out/CacheData/r/n_1.gcm"));

    // The written models read back whole.
    EKGeoModel model;
    // The expected counts come from TriangleMesh: nine floats make 3 vertices, and there are 3
    // indexes.
    ASSERT_TRUE(model.LoadDirectly(PathOf("out/CacheData/p/m.gcm")));
    ASSERT_EQ(1, model.GetMeshArray().GetSize());
    EXPECT_EQ(3u, model.GetMesh(0)->GetVerticesCount());
    EXPECT_EQ(3u, model.GetMesh(0)->GetIndexsCount());
}

TEST_F(ZXQImport, TexturesAreConvertedOrCopiedByMode)
{
    // The images lie in a folder beside the package that carries its base name: src/t for
    // src/t.zxq.
    QDir().mkpath(QString::fromStdString(PathOf("src/t").Str()));
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(QColor(200, 30, 10));
    ASSERT_TRUE(image.save(QString::fromStdString(PathOf("src/t/roof.bmp").Str()), "BMP"));
    // An uncompressed 2 × 2 true-colour TGA.
    QByteArray tga(18, '\0');
    // In the TGA header, byte 2 is the image type (2 for uncompressed true colour), bytes 12 and
    // 14 are the low bytes of width and height, and byte 16 is the bits per pixel. The pixel data
    // is then 2 × 2 × 3 = 12 bytes.
    tga[2] = 2;
    tga[12] = 2;
    tga[14] = 2;
    tga[16] = 24;
    tga.append(QByteArray(12, '\x40'));
    QFile file(QString::fromStdString(PathOf("src/t/Wall.TGA").Str()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(tga);
    file.close();

    ScTest::ZxqPackage package;
    package.models = {ScTest::TriangleModel("house", kBeijing)};
    package.models[0].textures = {"roof.bmp", "C:\\old\\Wall.TGA", "missing.png"};
    // Modes 0 and 2 fold the old extension into the name, so roof.bmp becomes roof_bmp.zlq or
    // roof_bmp.jpg, while mode 1 keeps the name unchanged. The second texture is given with a
    // foreign absolute path, and only its file name Wall.TGA counts. The null third entry stands
    // for missing.png and is not read, as the loop below stops at 2.
    const struct
    {
        int mode;
        const char* files[3];
    } cases[] = {
        {0, {"roof_bmp.zlq", "Wall_TGA.zlq", nullptr}},
        {1, {"roof.bmp", "Wall.TGA", nullptr}},
        {2, {"roof_bmp.jpg", "Wall_TGA.png", nullptr}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mode);
        // Without this, files from the previous mode could satisfy the checks of the next one.
        // Import makes the folder again.
        QDir(QString::fromStdString(PathOf("out").Str())).removeRecursively();
        Import("t.zxq", package, [&](EKBacheImportZXQToCache& importer) { importer.SetTextureSaveMode(c.mode); });
        for (int i = 0; i < 2; ++i)
        {
            const EKString texture = PathOf("out/CacheData/t/Texture/") + c.files[i];
            EXPECT_TRUE(EKFile::IsExist(texture)) << c.files[i];
            std::vector<unsigned char> bytes;
            EXPECT_TRUE(EKFile::ReadAll(texture, bytes) && !bytes.empty());
        }
        EKGeoModel model;
        ASSERT_TRUE(model.LoadDirectly(PathOf("out/CacheData/t/house.gcm")));
        // All three materials must reach the model in package order, the one with the missing
        // image included, since the checks below address them by index.
        ASSERT_EQ(3, model.GetMaterialArray().GetSize());
        EXPECT_EQ(PathOf("out/CacheData/t/Texture/") + c.files[0], model.GetMaterial(0)->GetTexPath());
        EXPECT_EQ(PathOf("out/CacheData/t/Texture/") + c.files[1], model.GetMaterial(1)->GetTexPath());
        // A missing image still renames the material's texture.
        EXPECT_NE(std::string::npos, model.GetMaterial(2)->GetTexPath().Str().find("/Texture/missing"));
    }
}

// No project ID is set here. The models are still written as gcm files, but none is entered in the
// cache, so the description holds a highest ID of 0 and no levels.
TEST_F(ZXQImport, WithoutAProjectionNothingIsCachedButTheDescriptionIsSaved)
{
    ScTest::ZxqPackage package;
    package.models = {ScTest::TriangleModel("a", kBeijing), ScTest::TriangleModel("b", kBeijing)};
    Import("p.zxq", package);
    EXPECT_TRUE(Exists("out/CacheData/p/a.gcm"));
    EXPECT_TRUE(Exists("out/CacheData/p/b.gcm"));
    EXPECT_STREQ("0", ScTest::ElementText(PathOf("out/c.gft"), {"MaxID"}).Cstr());
    EXPECT_STREQ("0", ScTest::ElementText(PathOf("out/c.gft"), {"Levels", "Count"}).Cstr());
}

TEST_F(ZXQImport, PlacedModelsGoIntoTheCacheWithTheirOffsets)
{
    ScTest::ZxqPackage package;
    package.boxMin = EKPoint3d(447000.0, 4416000.0, 0.0);
    package.boxMax = EKPoint3d(449000.0, 4418000.0, 100.0);
    package.models = {ScTest::TriangleModel("a", kBeijing),
                      ScTest::TriangleModel("b", EKPoint3d(448500.0, 4417200.0, 20.0))};
    // Origin kind 0: offsets from the package centre (448000, 4417000).
    Import("o.zxq", package, [](EKBacheImportZXQToCache& importer) {
        // The centre is the middle of the package box: (447000 + 449000) / 2 = 448000 and (4416000
        // + 4418000) / 2 = 4417000.
        importer.SetProjectID(Utm50());
        importer.SetOrgSetted(true);
        importer.SetOrgType(0);
    });
    EKGeoModel model;
    ASSERT_TRUE(model.LoadDirectly(PathOf("out/CacheData/o/b.gcm")));
    // Model b lies at (448500, 4417200, 20), so its offsets are 448500 - 448000 = 500 and 4417200
    // - 4417000 = 200. The height is checked in the projected position, where it stays 20 because
    // the centre is not subtracted from it.
    EXPECT_DOUBLE_EQ(500.0, model.GetGCMOffsetMeters().x);
    EXPECT_DOUBLE_EQ(200.0, model.GetGCMOffsetMeters().y);
    EXPECT_DOUBLE_EQ(20.0, model.GetProCoordPos().z);

    // Placed at their own positions: filed into the cache, which reads back by ID.
    Import("p.zxq", package, [](EKBacheImportZXQToCache& importer) { importer.SetProjectID(Utm50()); });
    // Both imports of this test write to the same out/c.gft, and nothing is removed between them.
    // The highest ID here and the feature count at the end must agree on 4.
    EXPECT_STREQ("4", ScTest::ElementText(PathOf("out/c.gft"), {"MaxID"}).Cstr());
    ASSERT_TRUE(model.LoadDirectly(PathOf("out/CacheData/p/a.gcm")));
    // The position is now in degrees. Zone 50 has its central meridian at 117° with easting
    // 500000, so 448000 is 52 km west of it. At this latitude a degree of longitude is about 85
    // km, which gives 117 - 0.61 = 116.39.
    EXPECT_NEAR(116.39, model.GetGeoCoordPos().x, 0.01);
    EXPECT_NEAR(39.90, model.GetGeoCoordPos().y, 0.01);
    // The triangle keeps its size in metres around the position.
    const EKBBox box = model.ComputeVertexBox();
    // The vertices span -5 to 5 in x and y, hence 10. The tolerance leaves room for the slight
    // scale and direction difference between the UTM grid and true metres.
    EXPECT_NEAR(10.0, box.GetSize().x, 0.1);
    EXPECT_NEAR(10.0, box.GetSize().y, 0.1);
    EKDataManager manager;
    // The cast gives null both when opening yields nothing and when it yields another kind of
    // dataset, so one assertion covers the two.
    auto* dataset = dynamic_cast<EKFeatureCacheDataset*>(manager.Open(PathOf("out/c.gft"), "", 0));
    ASSERT_NE(nullptr, dataset);
    ASSERT_NE(nullptr, dataset->GetAllFeature());
    EXPECT_EQ(4, dataset->GetAllFeature()->GetCount());
}

// Import is not used because it handles one package and a single description file. Here the
// destination is a folder, and each package gets <name>gft/<name>.gft in it with its own
// CacheData. Both packages hold a model m, and each keeps the plain name m.gcm since they share no
// folder.
TEST_F(ZXQImport, MultiModeGivesEveryPackageItsOwnCache)
{
    ScTest::ZxqPackage package;
    package.models = {ScTest::TriangleModel("m", kBeijing)};
    QDir().mkpath(QString::fromStdString(PathOf("src").Str()));
    QDir().mkpath(QString::fromStdString(PathOf("out").Str()));
    ASSERT_TRUE(ScTest::WriteZxq(PathOf("src/a.zxq"), package));
    ASSERT_TRUE(ScTest::WriteZxq(PathOf("src/b.zxq"), package));
    EKList<EKString> list;
    list.AddTail(PathOf("src/a.zxq"));
    list.AddTail(PathOf("src/b.zxq"));
    EKBacheImportZXQToCache importer;
    importer.SetSrcPathList(&list);
    importer.SetDestCacheFilePath(PathOf("out"));
    importer.SetMultigft();
    ASSERT_TRUE(importer.IsMultigft());
    importer.Process();
    EXPECT_TRUE(Exists("out/agft/a.gft"));
    EXPECT_TRUE(Exists("out/bgft/b.gft"));
    EXPECT_TRUE(Exists("out/agft/CacheData/a/m.gcm"));
    EXPECT_TRUE(Exists("out/bgft/CacheData/b/m.gcm"));
}

// In the expected names a pair of dots becomes one underscore, and so does each slash, backslash
// or control character. "../evil" gives one for the dots and one for the slash: "__evil". In the
// second name the slash, the dots and the backslash give three before b, and the newline gives one
// after it: "a___b_".
TEST_F(ZXQImport, ModelNamesCannotLeaveTheModelFolder)
{
    ScTest::ZxqPackage package;
    package.models = {ScTest::TriangleModel("../evil", kBeijing), ScTest::TriangleModel("a/..\\b\n", kBeijing)};
    Import("p.zxq", package);
    EXPECT_TRUE(Exists("out/CacheData/p/__evil.gcm"));
    EXPECT_TRUE(Exists("out/CacheData/p/a___b_.gcm"));
    EXPECT_FALSE(Exists("out/CacheData/evil.gcm"));
    // Listing the whole folder also catches output under names that the checks above do not think
    // of.
    EXPECT_EQ(QStringList{"p"}, QDir(QString::fromStdString(PathOf("out/CacheData").Str())).entryList(QDir::AllEntries | QDir::NoDotAndDotDot));
}

// The middle of three models claims a count that its arrays do not match. The model before it must
// be kept, while that model and the one after it must not be written. An empty optional leaves the
// true count in place. The 1000 claimed indexes of two bytes need 2000 bytes, more than the rest
// of the file holds.
TEST_F(ZXQImport, ForgedCountsStopThePackageAtThatModel)
{
    const struct
    {
        const char* what;
        std::optional<int32_t> vertices;
        std::optional<int32_t> indexes;
    } cases[] = {
        {"huge vertex count", std::numeric_limits<int32_t>::max(), {}},
        {"negative vertex count", -1, {}},
        {"index count past the end", {}, 1000},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A good.gcm or c.gft left by the previous case would otherwise decide the checks of this
        // one.
        QDir(QString::fromStdString(PathOf("out").Str())).removeRecursively();
        ScTest::ZxqPackage package;
        package.models = {ScTest::TriangleModel("good", kBeijing), ScTest::TriangleModel("bad", kBeijing),
                          ScTest::TriangleModel("after", kBeijing)};
        package.models[1].meshes[0].claimedVertices = c.vertices;
        package.models[1].meshes[0].claimedIndexes = c.indexes;
        Import("p.zxq", package);
        EXPECT_TRUE(Exists("out/CacheData/p/good.gcm"));
        EXPECT_FALSE(Exists("out/CacheData/p/bad.gcm"));
        EXPECT_FALSE(Exists("out/CacheData/p/after.gcm"));
        // A stopped package leaves no Levels element to find. This differs from a complete import
        // without a projection, where Levels is present with a count of 0.
        EXPECT_STREQ("<missing>", ScTest::ElementText(PathOf("out/c.gft"), {"Levels"}).Cstr());
    }
}

TEST_F(ZXQImport, ProgressReportsPackagesAndItems)
{
    struct Calls
    {
        std::vector<double> overall, item;
        EKString last;
    };
    // The callbacks are lambdas without captures, and those can use a local variable only when it
    // is static. Being static, it outlives the test, so it is emptied before use in case the test
    // runs again in the same process.
    static Calls calls;
    calls = Calls();
    ScTest::ZxqPackage package;
    package.models = {ScTest::TriangleModel("a", kBeijing), ScTest::TriangleModel("b", kBeijing)};
    Import("p.zxq", package, [](EKBacheImportZXQToCache& importer) {
        importer.SetGetProgressInfoFunc(
            [](int64_t, double f, const EKString& message) {
                calls.overall.push_back(f);
                calls.last = message;
            },
            1);
        // Adding the user value to the fraction checks both at once: with user 10 and two models,
        // the reports 0, 1/2 and 1 arrive as 10, 10.5 and 11. These values are exact in binary, so
        // comparing the vectors with == is sound.
        importer.SetItemProgressInfoFunc([](int64_t user, double f, const EKString&) { calls.item.push_back(f + user); },
                                         10);
    });
    EXPECT_EQ((std::vector<double>{0.0, 1.0}), calls.overall);
    EXPECT_STREQ("所有数据处理完成！", calls.last.Cstr());
    EXPECT_EQ((std::vector<double>{10.0, 10.5, 11.0}), calls.item);
}

} // namespace
