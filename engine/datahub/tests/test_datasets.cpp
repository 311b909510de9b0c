// Opening files as datasets by extension, removing them, and the feature and memory datasets.
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "ekdatamanager.h"
#include "ekfeature.h"
#include "ekfeaturedataset.h"
#include "ekfeaturefolder.h"
#include "ekfeaturelist.h"
#include "ekmemorydataset.h"
#include "ekrasterdataset.h"
#include "ekfile.h"
#include "enginelog.h"
#include "globetestdata.h"

using namespace EKC;

namespace {

// Every test gets a new fixture and with it a new manager, so dataset counts start afresh.
class DatasetTest : public GlobeTest::GlobeDataFixture
{
protected:
    EKDataManager m_manager;
};

// Counts a folder as one item whatever it holds, and a dataset without a list as 0.
int TopLevelCount(EKFeatureDataset* dataset)
{
    return dataset->GetAllFeature() ? dataset->GetAllFeature()->GetCount() : 0;
}

// Runs the files through one manager, so each case also sees the datasets left by those before it.
// That is why the same raster can be opened as image and as terrain in turn.
TEST_F(DatasetTest, OpenPicksTheReaderByExtension)
{
    WriteFile("roads.fakevec", "bounds 110 30 120 40\nfeature a\nfeature b\n");
    WriteFile("image.fakeras", "100 20 110 30 4096 4096\n");
    WriteFile("broken.kml", "nonsense line\n");
    struct Case
    {
        const char* name;
        int flag;
        EKDataset::DatasetType type; // EKDT_NONE: no dataset
        int features;
    } cases[] = {
        {"roads.fakevec", 0, EKDataset::EKDT_FEATURE, 2},
        {"image.fakeras", EKDataManager::EKOF_IMAGE, EKDataset::EKDT_RASTER, 0},
        {"image.fakeras", EKDataManager::EKOF_TERRAIN, EKDataset::EKDT_RASTER, 0},
        // A new file: the layer starts empty and a save creates it.
        {"new.kml", 0, EKDataset::EKDT_FEATURE, 0},
        {"missing.fakevec", 0, EKDataset::EKDT_NONE, 0},
        {"broken.kml", 0, EKDataset::EKDT_NONE, 0},
        {"x.unknown", 0, EKDataset::EKDT_NONE, 0},
        {"city.zrc", 0, EKDataset::EKDT_NONE, 0},
        {"model.zfp", 0, EKDataset::EKDT_NONE, 0},
        {"cloud.zpc", 0, EKDataset::EKDT_NONE, 0},
        {"cache.gft", 0, EKDataset::EKDT_NONE, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A failed open must leave the data source as it was, so the count is compared with this
        // one.
        const int before = m_manager.GetDataSource()->GetDatasetCount();
        EKDataset* dataset = m_manager.Open(PathOf(c.name), "", c.flag);
        if (c.type == EKDataset::EKDT_NONE)
        {
            EXPECT_EQ(nullptr, dataset);
            EXPECT_EQ(before, m_manager.GetDataSource()->GetDatasetCount());
            continue;
        }
        ASSERT_NE(nullptr, dataset);
        EXPECT_EQ(c.type, dataset->GetDatasetType());
        EXPECT_EQ(PathOf(c.name), dataset->GetDataPath());
        EXPECT_EQ(m_manager.GetDataSource(), dataset->GetDataSource());
        if (c.type == EKDataset::EKDT_FEATURE)
        {
            EXPECT_EQ(c.features, TopLevelCount(static_cast<EKFeatureDataset*>(dataset)));
        }
    }
}

TEST_F(DatasetTest, AnUnknownExtensionLogsOneLine)
{
    // The log folder is new for each test, so the single line counted next comes from this call.
    EXPECT_EQ(nullptr, m_manager.Open(PathOf("x.unknown"), "", 0));
    EXPECT_EQ(1u, TestSupport::CountInEngineLog(".unknown"));
}

TEST_F(DatasetTest, DatasetsCarryTheExtentAndLevelsOfTheirData)
{
    auto* features = m_manager.Open(WriteFile("a.fakevec", "bounds 110 30 120 40\nfeature a\n"), "", 0);
    ASSERT_NE(nullptr, features);
    // EKRect2d takes left, top, right, bottom, so "bounds 110 30 120 40" becomes 110, 40, 120, 30.
    EXPECT_EQ(EKRect2d(110, 40, 120, 30), features->GetLatLonBBox().GetGeoBounds());
    EXPECT_EQ("a", features->GetName());

    // 0.01° pixels over 10°: 256-pixel image tiles reach them at level 8, 33-sample terrain tiles
    // at level 11; terrain tiles cover 5 samples of the extent from level 3.
    const EKString raster = WriteFile("r.fakeras", "100 20 110 30 1000 1000\n");
    auto* image = static_cast<EKRasterDataset*>(m_manager.Open(raster, "named", EKDataManager::EKOF_IMAGE));
    auto* terrain = static_cast<EKRasterDataset*>(m_manager.Open(raster, "", EKDataManager::EKOF_TERRAIN));
    ASSERT_NE(nullptr, image);
    ASSERT_NE(nullptr, terrain);
    EXPECT_EQ("named", image->GetName());
    EXPECT_FALSE(image->IsTerrain());
    EXPECT_TRUE(terrain->IsTerrain());
    EXPECT_EQ(EKRect2d(100, 30, 110, 20), image->GetLatLonBBox().GetGeoBounds());
    EXPECT_EQ(0, image->GetBeginLevel());
    // A level 8 tile spans 360/256 = 1.40625°, or about 0.0055° per pixel, finer than the raster's
    // 0.01°; level 7 gives only about 0.011°.
    EXPECT_EQ(8, image->GetEndLevel());
    // Neighbouring samples of a 33-sample tile are 1/32 of it apart: 45°/32, about 1.41°, at level
    // 3, so 10° hold about 7 steps. At level 2 they hold only about 3.6, fewer than the 5 needed.
    EXPECT_EQ(3, terrain->GetBeginLevel());
    // At level 11 the step is 0.17578°/32, about 0.0055°; at level 10 it is still about 0.011°.
    EXPECT_EQ(11, terrain->GetEndLevel());

    // Moving the extent is what a layer over the dataset reports afterwards.
    EKGeoBBox moved;
    moved.SetValue(1, 2, 3, 4, 0, 0);
    image->SetLatLonBBox(moved);
    EXPECT_EQ(moved, image->GetLatLonBBox());
}

// A dataset counts its layers and its terrains separately, and either kind of use alone is enough
// to keep it in the source.
TEST_F(DatasetTest, RemoveDatasetKeepsOneInUse)
{
    EKDataset* used = m_manager.Open(WriteFile("a.fakevec", "feature a\n"), "", 0);
    EKDataset* unused = m_manager.Open(WriteFile("b.fakevec", "feature b\n"), "", 0);
    ASSERT_NE(nullptr, used);
    ASSERT_NE(nullptr, unused);
    EKDataSource* source = used->GetDataSource();

    used->AttachLayer();
    used->AttachTerrain();
    EXPECT_FALSE(source->RemoveDataset(used));
    EXPECT_EQ(1u, TestSupport::CountInEngineLog("still used by 1 layers and 1 terrains"));
    used->DetachTerrain();
    // One layer is still attached to the first dataset, so only the second one goes. The pointer
    // to the second must not be used from here on.
    m_manager.RemoveAllDataset();
    ASSERT_EQ(1, source->GetDatasetCount());
    EXPECT_EQ(used, source->GetDataset(0));

    used->DetachLayer();
    // With the last user detached the same call now succeeds, and the pointer is no longer valid
    // afterwards.
    EXPECT_TRUE(source->RemoveDataset(used));
    EXPECT_EQ(0, source->GetDatasetCount());
    EXPECT_FALSE(source->RemoveDataset(nullptr));
}

TEST_F(DatasetTest, OpenSourceServesWorkerThreads)
{
    const EKString path = WriteFile("r.fakeras", "100 20 110 30 64 64\n");
    // Sized before the threads start, so the elements never move and each worker writes only to
    // its own slot without a lock.
    std::vector<std::unique_ptr<EKRasterSource>> sources(4);
    std::vector<std::thread> workers;
    for (auto& source : sources)
        workers.emplace_back([&source, &path] {
            source.reset(EKRasterDataset::OpenSource(path, EKRasterDataset::EKRK_IMAGE));
        });
    // All workers must be done before the slots are read and before the captured path goes out of
    // scope.
    for (std::thread& worker : workers)
        worker.join();
    for (const auto& source : sources)
    {
        ASSERT_NE(nullptr, source);
        EXPECT_EQ(EKRect2d(100, 30, 110, 20), source->GetLatLonBounds());
    }
    // A vector file is no raster, so the answer is null and not a source of another kind.
    EXPECT_EQ(nullptr, EKRasterDataset::OpenSource(WriteFile("a.fakevec", "feature a\n"),
                                                   EKRasterDataset::EKRK_IMAGE));
    // The fake reader needs six numbers; with only one its open fails, and no half-opened source
    // may come back.
    EXPECT_EQ(nullptr, EKRasterDataset::OpenSource(WriteFile("bad.fakeras", "100\n"), EKRasterDataset::EKRK_IMAGE));
}

// A feature that no list holds yet gets the dataset's next ID, while one already stored in another
// list keeps its own.
TEST_F(DatasetTest, AddedFeaturesAreNumberedUnlessStoredElsewhere)
{
    auto* dataset =
        static_cast<EKFeatureDataset*>(m_manager.Open(WriteFile("a.fakevec", "feature a\nfolder f\nend\n"), "", 0));
    ASSERT_NE(nullptr, dataset);
    // The reader numbered the feature 1 and the folder 2, so the next free ID is 3.
    ASSERT_EQ(2, dataset->GetMaxFeatureID());

    EKFeature* floating = new EKFeature();
    EXPECT_TRUE(dataset->AddFeature(floating));
    EXPECT_EQ(3, floating->GetID());
    EXPECT_TRUE(dataset->IsModified());

    EKFeatureList elsewhere;
    EKFeature* shared = new EKFeature();
    shared->SetID(77);
    elsewhere.Add(shared);
    EXPECT_TRUE(dataset->AddFeature(shared));
    EXPECT_EQ(77, shared->GetID());
    // One reference belongs to the other list and one to the dataset: the feature is shared, not
    // copied.
    EXPECT_EQ(2, shared->GetRefCount());
    EXPECT_FALSE(dataset->AddFeature(nullptr));

    // Both went into the trailing top-level folder, as the readers' documents keep them.
    auto* folder = static_cast<EKFeatureFolder*>(dataset->GetAllFeature()->GetTail());
    ASSERT_EQ(EKFeature::TYPE_FOLDER, folder->GetType());
    EXPECT_EQ(2, folder->GetFeatureList()->GetCount());
}

// Follows one new feature through Save, SaveAs to another extension and SaveAs with a projection
// file, reading each result back as text.
TEST_F(DatasetTest, SavesWriteThroughTheWriterOfTheExtension)
{
    const EKString path = PathOf("new.kml");
    auto* dataset = static_cast<EKFeatureDataset*>(m_manager.Open(path, "", 0));
    ASSERT_NE(nullptr, dataset);
    EKFeature* feature = new EKFeature();
    feature->SetName("one");
    dataset->AddFeature(feature);
    // Taken after the open, which has loaded the plug-in; the counter runs on through the whole
    // process, so only the difference counts.
    const int writes = FakeVectorWrites();
    EXPECT_TRUE(dataset->Save());
    EXPECT_EQ(writes + 1, FakeVectorWrites());
    // The new file had no folder to take the feature, so it is written at the top level.
    EXPECT_EQ("feature one\n", ReadFile(path));
    EXPECT_FALSE(dataset->IsModified());

    EXPECT_TRUE(dataset->SaveAs(PathOf("copy.fakevec")));
    EXPECT_EQ("feature one\n", ReadFile(PathOf("copy.fakevec")));
    // Saving a copy does not move the dataset: it still belongs to its first path.
    EXPECT_EQ(path, dataset->GetDataPath());
    EXPECT_FALSE(dataset->SaveAs(PathOf("copy.unknown")));

    // Data first; a source without a coordinate system has no projection file to add.
    EXPECT_TRUE(dataset->SaveAs(PathOf("pair.fakevec"), PathOf("pair.prj"), 1));
    EXPECT_EQ("feature one\n", ReadFile(PathOf("pair.fakevec")));
    EXPECT_FALSE(EKFile::IsExist(PathOf("pair.prj")));
}

TEST_F(DatasetTest, MemoryDatasetHoldsItsFeaturesAndSavesAs)
{
    EKFeature* kept = new EKFeature();
    kept->SetName("kept");
    // The test's own reference keeps the feature alive after the dataset below is gone, so its
    // count can still be read.
    kept->AddRef();
    {
        EKMemoryDataset memory;
        // There is no list at all before the first feature is added, so callers must expect null
        // here.
        EXPECT_EQ(nullptr, memory.GetAllFeature());
        memory.AddFeature(kept);
        EKFeature* second = new EKFeature();
        second->SetName("second");
        memory.AddFeature(second);
        // One reference is the test's and one the dataset's.
        EXPECT_EQ(2, kept->GetRefCount());
        EXPECT_TRUE(memory.SaveAs(PathOf("out.fakevec")));
        EXPECT_EQ("feature kept\nfeature second\n", ReadFile(PathOf("out.fakevec")));
        // Save still answers false after a successful SaveAs, so a memory dataset can be written
        // only by naming a path.
        EXPECT_FALSE(memory.Save());
    }
    // The dataset's destructor gave back its reference, which leaves the test's own.
    EXPECT_EQ(1, kept->GetRefCount());
    kept->DecRef();
}

} // namespace
