// Terrain caches (".gtt" descriptions over ".gttz" bags, and single bags) opened as terrain.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ekdatamanager.h"
#include "ekfile.h"
#include "ekfstream.h"
#include "ekleveindexlinfo.h"
#include "ekrasterdataset.h"
#include "ekterraindata.h"
#include "ekterraintilebag.h"
#include "ekutility.h"
#include "globetestdata.h"

using namespace EKC;

namespace {

// Level 4 tiles span 22.5°: tile (row 9, column 12) covers 90°..112.5° E, 22.5°..45° N and lies
// in bag (row 2, column 3) of 4 × 4 tiles, at sub-row 1, sub-column 0.
const int kLevel = 4;
// Rows and columns both count from -180° in steps of 22.5°: -180 + 9 × 22.5 = 22.5° N and -180 +
// 12 × 22.5 = 90° E. Dividing by the 4 tiles of a bag side gives 9 / 4 = 2 remainder 1 and 12 / 4
// = 3 remainder 0.
const int kRow = 9;
const int kCol = 12;

class TerrainCacheTest : public GlobeTest::GlobeDataFixture
{
protected:
    // The cache folder's description, with one bag holding the tile above; sample i is i / 2 m.
    EKString MakeCache()
    {
        EKSLevelBounds range;
        // The rectangle is given as west, north, east, south.
        range.bounds = EKRect2d(90, 45, 112.5, 22.5);
        range.beginLevel = 3;
        range.endLevel = kLevel;
        const EKString description = PathOf("cache/dem.gtt");
        // Bags lie under level/row/column.gttz, and the folder has to exist before the stream
        // below creates "3.gttz" in it.
        EKFile::MkDir(PathOf("cache/4/2"));
        EXPECT_TRUE(EKUtility::SaveGTT(description, range, 33, 4, 4, 0, "dem", "./", ""));

        EKTerrainTileBag bag(kLevel, 2, 3);
        // The bag declares one tile instead of the full 4 × 4, which is what makes its neighbour
        // (9, 13) a miss in the first test.
        bag.SetTileRows(1);
        bag.SetTileCols(1);
        bag.SetFirstTileRow(1);
        bag.SetFirstTileCol(0);
        // Heights are the stored samples divided by the scale, so sample 1088 comes back as 544 m.
        bag.SetScale(2.0f);
        std::vector<int16_t> samples(33 * 33);
        // The largest value is 33 × 33 - 1 = 1088, well within int16_t.
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = (int16_t)i;
        // The size is in bytes: 1089 samples of 2 bytes make 2178.
        bag.SetData(samples.data(), (uint32_t)(samples.size() * 2));
        EXPECT_TRUE(bag.CompressData(1));
        EKFStream stream;
        EXPECT_TRUE(stream.Open(PathOf("cache/4/2/3.gttz"), EKStreamWrite));
        EXPECT_TRUE(bag.Save(stream));
        // Closed here so that the file is complete before a test opens it for reading.
        stream.Close();
        return description;
    }

    EKDataManager m_manager;
};

// The tile's heights, or an empty vector when nothing was delivered.
std::vector<float> Fetch(EKRasterSource* source, int level, int row, int col)
{
    EKTerrainData* tile = nullptr;
    if (source->FetchTerrainData(tile, level, row, col) != EKGR_DELIVERED || !tile)
        return {};
    // A delivered tile belongs to the caller. The returned vector is a copy, so it outlives the
    // tile, which is deleted on return.
    std::unique_ptr<EKTerrainData> owned(tile);
    const float* heights = static_cast<const float*>(tile->GetData());
    return std::vector<float>(heights, heights + tile->GetWidth() * tile->GetHeight());
}

TEST_F(TerrainCacheTest, DescriptionOpensAsTerrainAndServesItsBags)
{
    const EKString path = MakeCache();
    auto* dataset = static_cast<EKRasterDataset*>(m_manager.Open(path, "", EKDataManager::EKOF_TERRAIN));
    ASSERT_NE(nullptr, dataset);
    EXPECT_TRUE(dataset->IsTerrain());
    EXPECT_EQ(EKRect2d(90, 45, 112.5, 22.5), dataset->GetLatLonBBox().GetGeoBounds());
    EXPECT_EQ(3, dataset->GetBeginLevel());
    EXPECT_EQ(kLevel, dataset->GetEndLevel());

    const std::vector<float> heights = Fetch(dataset->GetRasterSource(), kLevel, kRow, kCol);
    // Guards the indexing below: a failed fetch gives an empty vector and ends the test here.
    ASSERT_EQ(33u * 33u, heights.size());
    EXPECT_FLOAT_EQ(0.0f, heights[0]);
    // Index 1088 is the last sample, 32 × 33 + 32, so both ends of the grid are checked.
    EXPECT_FLOAT_EQ(1088 / 2.0f, heights[1088]);

    // Each entry misses for a different reason. Column 13 is still in bag 13 / 4 = 3 but at
    // sub-column 1, which the bag lacks; tile (0, 0) belongs to a bag that was never written;
    // level 5 with doubled row and column is a child of the stored tile; level 4 has rows 0 to 15,
    // so 16 is the first one outside.
    struct Miss
    {
        const char* what;
        int level, row, col;
    } misses[] = {
        {"a tile of the bag that it does not hold", kLevel, kRow, kCol + 1},
        {"a tile without a bag file", kLevel, 0, 0},
        {"a level outside the cache", kLevel + 1, kRow * 2, kCol * 2},
        {"a row beyond the grid", kLevel, 16, kCol},
        {"a negative column", kLevel, kRow, -1},
    };
    for (const Miss& m : misses)
    {
        SCOPED_TRACE(m.what);
        EXPECT_TRUE(Fetch(dataset->GetRasterSource(), m.level, m.row, m.col).empty());
    }

    // A terrain cache holds no imagery.
    EXPECT_EQ(nullptr, m_manager.Open(path, "", EKDataManager::EKOF_IMAGE));
}

TEST_F(TerrainCacheTest, SingleBagOpensWhereItsHeaderPlacesIt)
{
    MakeCache();
    // The test owns the source returned here and has to delete it, unlike the dataset that the
    // manager hands out above.
    std::unique_ptr<EKRasterSource> source(
        EKRasterDataset::OpenSource(PathOf("cache/4/2/3.gttz"), EKRasterDataset::EKRK_TERRAIN));
    ASSERT_NE(nullptr, source);
    // The bounds are those of the one tile held, not of the whole bag, which at 4 × 22.5° a side
    // would span 90°..180° E and 0°..90° N.
    EXPECT_EQ(EKRect2d(90, 45, 112.5, 22.5), source->GetLatLonBounds());
    // With no description to give a range, both levels are the bag's own.
    EXPECT_EQ(kLevel, source->GetBeginLevel());
    EXPECT_EQ(kLevel, source->GetEndLevel());
    EXPECT_EQ(33u * 33u, Fetch(source.get(), kLevel, kRow, kCol).size());
}

TEST_F(TerrainCacheTest, DamagedDescriptionsAndBagsAreRefused)
{
    const std::string good = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DataDefine><FileSize>33</FileSize>"
                             "<BagSubRows>4</BagSubRows><BagSubCols>4</BagSubCols><LocalPath>./</LocalPath>"
                             "<FileExt>gttz</FileExt><Range><west>0</west><east>10</east><south>0</south>"
                             "<north>10</north><levelBegin>1</levelBegin><levelEnd>5</levelEnd></Range></DataDefine>";
    // Works on a copy of the good text and replaces the first match only. The searched text must
    // occur in it: otherwise find gives npos and replace throws.
    auto edit = [&good](const std::string& from, const std::string& to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // The unedited text must open, or the refusals below would prove nothing about the edits.
    ASSERT_NE(nullptr, std::unique_ptr<EKRasterSource>(EKRasterDataset::OpenSource(
                           WriteFile("good.gtt", good), EKRasterDataset::EKRK_TERRAIN)));
    struct Case
    {
        const char* what;
        // The "no range" case needs both tags renamed. "<Other>" is as long as "<Range>", so the
        // position of "</Range>" found in the good text still holds in the edited one.
        std::string text;
    } cases[] = {
        {"no sample count", edit("<FileSize>33</FileSize>", "")},
        {"no bag rows", edit("<BagSubRows>4</BagSubRows>", "<BagSubRows>0</BagSubRows>")},
        {"levels reversed", edit("<levelBegin>1</levelBegin>", "<levelBegin>9</levelBegin>")},
        {"level beyond the grid", edit("<levelEnd>5</levelEnd>", "<levelEnd>99</levelEnd>")},
        {"empty range", edit("<east>10</east>", "<east>0</east>")},
        {"no range", edit("<Range>", "<Other>").replace(good.find("</Range>"), 8, "</Other>")},
        {"image tiles", edit("gttz", "png")},
        {"another root", edit("DataDefine>", "Other>")},
        {"not XML", "west=0 east=10"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The same file name is written again for every case, and one manager sees all the
        // attempts.
        EXPECT_EQ(nullptr, m_manager.Open(WriteFile("bad.gtt", c.text), "", EKDataManager::EKOF_TERRAIN));
    }
    // Eighty bytes of 'x' stand in for a bag without a valid header.
    EXPECT_EQ(nullptr, m_manager.Open(WriteFile("bad.gttz", std::string(80, 'x')), "", EKDataManager::EKOF_TERRAIN));
    // A refused file must not leave a dataset behind in the manager's data source.
    EXPECT_EQ(0, m_manager.GetDataSource()->GetDatasetCount());
}

} // namespace
