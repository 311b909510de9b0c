// Model tile caches: the description they write and read, the tile each model lands in, and
// datasets read through the vector plug-in.
#include <gtest/gtest.h>

#include <QFile>

#include <memory>
#include <set>

#include "ekdatamanager.h"
#include "ekfeaturecachedataset.h"
#include "ekfeaturelist.h"
#include "ekmath.h"
#include "ekmodelcachebuilder.h"
#include "ekpluginmanager.h"
#include "featurecachefixtures.h"
#include "featurecachetest.h"

using namespace EKC;

namespace {

// Each test opens a cache description in the fixture's directory, adds model features to the
// builder and checks the ids, the tile files or the description read back as XML. Opening already
// puts a new description on disk; SaveCacheInfo later records the highest id and the levels in
// use. WriteDescription stands in for a cache that already exists, so that a test can choose its
// starting id and level. The last test goes through whole datasets instead of single features and
// reads the result back.
class ModelCacheBuilder : public ::testing::Test, public ScTest::FeatureCacheTest
{
protected:
    void WriteText(const char* name, const char* text)
    {
        QFile file(QString::fromStdString(PathOf(name).Str()));
        // A failed ASSERT leaves only this helper, not the test that called it. The file is closed
        // when the QFile goes out of scope, so the text is on disk on return.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // A description as an older run left it: MaxID, levels and an optional MinZ.
    void WriteDescription(const char* name, int maxID, int beginLevel, bool withMinZ)
    {
        EKString text;
        // The %s takes the whole MinZ element or nothing, so the element is really absent and not
        // just empty. There is no Levels element either.
        text.Format("<?xml version=\"1.0\" encoding=\"UTF-8\"?><DataDefine><Type>FeatureCache</Type>"
                    "<MaxID>%d</MaxID><FileExt>xft</FileExt><LocalPath>./</LocalPath><Range>"
                    "<West>-180</West><East>180</East><South>-90</South><North>90</North>%s"
                    "<MaxZ>0</MaxZ><BeginLevel>%d</BeginLevel><EndLevel>-1</EndLevel></Range></DataDefine>",
                    maxID, withMinZ ? "<MinZ>0</MinZ>" : "", beginLevel);
        WriteText(name, text.Cstr());
    }
};

TEST_F(ModelCacheBuilder, NewDescriptionHasTheWholeGlobeAndNoLevels)
{
    EKModelCacheBuilder builder;
    ASSERT_TRUE(builder.OpenCacheForWrite(PathOf("c.gft")));
    EKMarkup xml;
    ASSERT_TRUE(xml.Load(PathOf("c.gft")));
    // Nothing was added or saved, so this is what opening alone writes. BeginLevel 100 above
    // EndLevel -1 is an empty range, which the first model's level replaces.
    EXPECT_STREQ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                 "<DataDefine>\n"
                 "<Type>FeatureCache</Type>\n"
                 "<Name/>\n"
                 "<Version>1.0</Version>\n"
                 "<MaxID>0</MaxID>\n"
                 "<FileExt>xft</FileExt>\n"
                 "<LocalPath>./</LocalPath>\n"
                 "<NetPath/>\n"
                 "<Range>\n"
                 "<West>-180.000000</West>\n"
                 "<East>180.000000</East>\n"
                 "<South>-90.000000</South>\n"
                 "<North>90.000000</North>\n"
                 "<MinZ>0.000000</MinZ>\n"
                 "<MaxZ>0.000000</MaxZ>\n"
                 "<BeginLevel>100</BeginLevel>\n"
                 "<EndLevel>-1</EndLevel>\n"
                 "</Range>\n"
                 "</DataDefine>\n",
                 xml.GetDoc().Cstr());
}

TEST_F(ModelCacheBuilder, SavedIdsAndLevelsContinueAfterReopening)
{
    {
        EKModelCacheBuilder builder;
        ASSERT_TRUE(builder.OpenCacheForWrite(PathOf("c.gft")));
        std::unique_ptr<EKFeature> model(ScTest::MakeModelFeature(116.391, 39.907, 30.0));
        builder.AddFeatureToCache(model.get(), false);
        // MaxID starts at 0 and the next id is one more; the feature and its geometry get the same
        // one.
        EXPECT_EQ(1, model->GetID());
        EXPECT_EQ(1, model->GetGeometry()->GetID());
        ASSERT_TRUE(builder.SaveCacheInfo());
    }
    const EKString description = PathOf("c.gft");
    // MaxID holds the last id given out, not the next free one.
    EXPECT_STREQ("1", ScTest::ElementText(description, {"MaxID"}).Cstr());
    EXPECT_STREQ("1", ScTest::ElementText(description, {"Levels", "Count"}).Cstr());
    EXPECT_STREQ("18", ScTest::ElementText(description, {"Levels", "LevelInfo", "Level"}).Cstr());
    // Rows follow the latitude; the model is on level 18, so that is the grid used.
    EXPECT_EQ(ScTest::GridIndex(39.907, 18),
              ScTest::ElementText(description, {"Levels", "LevelInfo", "BeginRow"}).ToInt());
    EXPECT_STREQ("18", ScTest::ElementText(description, {"Range", "BeginLevel"}).Cstr());

    // With 41 as the last id used, the next model must get 42; starting again at 1 would collide
    // with ids already in the cache.
    WriteDescription("old.gft", 41, 14, true);
    EKModelCacheBuilder reopened;
    ASSERT_TRUE(reopened.OpenCacheForWrite(PathOf("old.gft")));
    std::unique_ptr<EKFeature> model(ScTest::MakeModelFeature(116.391, 39.907, 30.0));
    reopened.AddFeatureToCache(model.get(), false);
    EXPECT_EQ(42, model->GetID());
}

TEST_F(ModelCacheBuilder, ModelsLandOnLevelsTwelveToEighteen)
{
    // Common proposes the finest level whose tiles are as tall as the model.
    const struct
    {
        double width;
        int proposed;
        int level;
    } cases[] = {{30.0, 20, 18}, {50000.0, 9, 12}, {2000.0, 14, 14}};
    int n = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.width);
        // A new description for each case, so that no case starts from another's state.
        const std::string name = "c" + std::to_string(n++) + ".gft";
        EKModelCacheBuilder builder;
        ASSERT_TRUE(builder.OpenCacheForWrite(PathOf(name.c_str())));
        std::unique_ptr<EKFeature> model(ScTest::MakeModelFeature(-73.9851, 40.7589, c.width));
        int proposed = 0, row = 0, col = 0;
        EKMath::ComputeTileByPos(proposed, row, col, EKVec3d(-73.9851, 40.7589, 0.0), model->GetGeometry()->GetBBox());
        // Checked first, so that a change in the shared level calculation shows up here and not as
        // a wrong limit in the builder.
        ASSERT_EQ(c.proposed, proposed);
        builder.AddFeatureToCache(model.get(), false);
        // The row comes from the latitude and the column from the longitude, both on the limited
        // level and not on the proposed one.
        EXPECT_TRUE(EKFile::IsExist(Tile(name.c_str(), c.level, ScTest::GridIndex(40.7589, c.level),
                                         ScTest::GridIndex(-73.9851, c.level))));
        // Textures are saved by level and row only, with no column in the path.
        EXPECT_EQ(EKFile::GetDir(PathOf(name.c_str())) + EKString::From(c.level) + "/" +
                      EKString::From(ScTest::GridIndex(40.7589, c.level)) + "/x.jpg",
                  builder.GetModelSavePath(static_cast<EKGeoModel*>(model->GetGeometry()), "x.jpg"));
    }
}

TEST_F(ModelCacheBuilder, OnlyModelsTakeAnIdAndNothingHappensBeforeOpening)
{
    EKModelCacheBuilder closed;
    std::unique_ptr<EKFeature> early(ScTest::MakeModelFeature(116.391, 39.907, 30.0));
    // An id that the builder would never give, so any change to it shows.
    early->SetID(-7);
    closed.AddFeatureToCache(early.get(), false);
    EXPECT_EQ(-7, early->GetID());
    // Without an open cache the directory part of a tile path would be empty, and level 18 would
    // land at the root of the file system.
    EXPECT_FALSE(EKFile::IsExist("/18"));
    EXPECT_TRUE(QDir(m_dir.path()).isEmpty());

    EKModelCacheBuilder builder;
    ASSERT_TRUE(builder.OpenCacheForWrite(PathOf("c.gft")));
    std::unique_ptr<EKFeature> point(ScTest::MakePointFeature(116.391, 39.907));
    builder.AddFeatureToCache(point.get(), false);
    builder.AddFeatureToCache(nullptr, false);
    EXPECT_EQ(0, point->GetID());
    std::unique_ptr<EKFeature> model(ScTest::MakeModelFeature(116.391, 39.907, 30.0));
    builder.AddFeatureToCache(model.get(), true);
    // Still 1, so neither the point nor the null used up an id.
    EXPECT_EQ(1, model->GetID());
}

TEST_F(ModelCacheBuilder, OpeningWidensLevelsAndSavingKeepsMissingElementsMissing)
{
    // Levels start at 14 and MinZ is left out; both matter below.
    WriteDescription("d.gft", 0, 14, false);
    const struct
    {
        int preset; // 0: the builder's default
        int expected;
    } cases[] = {{12, 12}, {0, 14}};
    // Opening keeps the lower of the builder's level and the one in the file: 12 against 14 gives
    // 12, and the default against 14 gives 14.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.preset);
        EKModelCacheBuilder builder;
        // The preset has to be set before opening, because opening is where the two levels are
        // compared.
        if (c.preset)
            builder.SetBeginLevel(c.preset);
        ASSERT_TRUE(builder.OpenCacheForWrite(PathOf("d.gft")));
        EXPECT_EQ(c.expected, builder.GetBeginLevel());
    }

    EKModelCacheBuilder builder;
    ASSERT_TRUE(builder.OpenCacheForWrite(PathOf("d.gft")));
    std::unique_ptr<EKFeature> model(ScTest::MakeModelFeature(116.391, 39.907, 30.0));
    builder.AddFeatureToCache(model.get(), false);
    ASSERT_TRUE(builder.SaveCacheInfo());
    // Saving fills in elements that exist but does not add a missing MinZ, whereas the Levels
    // element, also absent before, is created.
    EXPECT_STREQ("<missing>", ScTest::ElementText(PathOf("d.gft"), {"Range", "MinZ"}).Cstr());
    // The level the model landed on, not the 14 read from the file.
    EXPECT_STREQ("18", ScTest::ElementText(PathOf("d.gft"), {"Range", "BeginLevel"}).Cstr());
    EXPECT_STREQ("1", ScTest::ElementText(PathOf("d.gft"), {"Levels", "Count"}).Cstr());
}

TEST_F(ModelCacheBuilder, DatasetsAreReadThroughTheVectorPlugin)
{
    m_gPluginManager.SetPluginDir(EKFile::GetAppPath() + "testplugins-featurecache/");
    // The files are empty; the features come from the test plug-in, which only needs the files to
    // exist.
    WriteText("a.fcfake", "");
    WriteText("b.fcfake", "");
    EKModelCacheBuilder builder(PathOf("c.gft"));
    builder.AddDataset(PathOf("missing.fcfake"));
    builder.AddDataset(PathOf("a.fcfake"));
    builder.AddDataset(PathOf("b.fcfake"));
    // Both -1 and 3 are outside the list, whether or not the missing file was taken in, so they
    // must remove nothing.
    builder.RemovelDataset(-1);
    builder.RemovelDataset(3);
    builder.BuildCacheByDatasets();
    // The plug-in manager is shared, so the test directory must not stay set for later tests.
    m_gPluginManager.SetPluginDir("");
    // Each dataset gives its two models, numbered in list order; its point is not a model.
    EXPECT_STREQ("4", ScTest::ElementText(PathOf("c.gft"), {"MaxID"}).Cstr());

    // The saved cache reads back through the feature cache dataset, each model once.
    EKDataManager manager;
    // The cast gives null if the file was opened as some other kind of dataset.
    auto* dataset = dynamic_cast<EKFeatureCacheDataset*>(manager.Open(PathOf("c.gft"), "", 0));
    ASSERT_NE(nullptr, dataset);
    std::set<int64_t> ids;
    EKFeatureList* all = dataset->GetAllFeature();
    ASSERT_NE(nullptr, all);
    for (auto pos = all->GetHeadPosition(); !all->IsEOF(pos);)
    {
        EKFeature* feature = all->GetNext(pos);
        EXPECT_EQ(EKGeometry::GEO_MODEL, feature->GetGeometry()->GetType());
        ids.insert(feature->GetID());
    }
    // The set alone would hide a model returned twice, so the count is checked as well: four
    // features with four different ids.
    EXPECT_EQ(4, all->GetCount());
    EXPECT_EQ((std::set<int64_t>{1, 2, 3, 4}), ids);

    // Emptied, the list builds nothing more.
    builder.RemovelAllDataset();
    // If the datasets were still listed, this build would number their models again and MaxID
    // would go past 4.
    builder.BuildCacheByDatasets();
    EXPECT_STREQ("4", ScTest::ElementText(PathOf("c.gft"), {"MaxID"}).Cstr());
}

} // namespace
