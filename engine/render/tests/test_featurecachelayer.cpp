// Feature tile caches (".gft") opened as layers: the features of every listed tile, once each.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "ekdatamanager.h"
#include "ekdatasource.h"
#include "ekfeature.h"
#include "ekfeaturearray.h"
#include "ekfeaturelayer.h"
#include "ekfile.h"
#include "ekgeomodel.h"
#include "ekgeopoint3d.h"
#include "eklayers.h"
#include "ektilefeatureparser.h"
#include "globetestdata.h"

using namespace EKC;

namespace {

// Writes tiles as folder/level/row/col.xft, opens a description lying beside them as a layer, and
// compares the IDs the layer returns.
class FeatureCacheLayerTest : public GlobeTest::GlobeDataFixture
{
protected:
    // Appends a marker (or a model naming file) with that ID to tile level/row/col below folder.
    void AddToTile(const std::string& folder, int level, int row, int col, int64_t id, const char* file = nullptr)
    {
        std::unique_ptr<EKFeature> feature(new EKFeature());
        if (file)
        {
            auto* model = new EKGeoModel();
            model->SetPosition(116.3, 39.9, 0.0);
            // Stored with the full directory of the folder, so that the path read back can be
            // compared with PathOf.
            model->SetFilePath(EKFile::GetDir(PathOf(folder + "/")) + file);
            feature->SetGeometryDirectly(model);
        }
        else
        {
            auto* marker = new EKGeoMarker();
            marker->SetPosition(116.3, 39.9, 0.0);
            marker->SetText(("m" + std::to_string(id)).c_str());
            feature->SetGeometryDirectly(marker);
        }
        feature->SetID(id);
        const std::string tile = folder + "/" + std::to_string(level) + "/" + std::to_string(row) + "/" +
                                 std::to_string(col) + ".xft";
        // The tile file is created empty on first use and left alone later, so several calls can
        // fill one tile: IDs 1 and 2 both go to c/12/1477/3371.xft.
        if (!EKFile::IsExist(PathOf(tile)))
            WriteFile(tile, "");
        // A failed ASSERT in a helper returns from the helper alone; the calling test is marked
        // failed but runs on.
        ASSERT_TRUE(EKTileFeatureParser::AddToTileXML(feature.get(), PathOf(tile), nullptr));
    }

    // Collects the IDs of the layer's features. A set would hide duplicates, so the result of
    // insert is checked and a repeated ID fails the test.
    std::set<int64_t> IDs(EKLayer* layer)
    {
        EKFeatureArray features;
        layer->GetAllFeature(features, true);
        std::set<int64_t> ids;
        for (int i = 0; i < features.GetSize(); ++i)
            EXPECT_TRUE(ids.insert(features[i]->GetID()).second) << "ID " << features[i]->GetID() << " twice";
        return ids;
    }

    EKDataManager m_manager;
    // Built from the address of m_manager, which therefore has to be declared first; it is then
    // also destroyed last.
    EKLayers m_layers{&m_manager};
};

// Lists four tiles: row 1477 with columns 3371 and 3372 on level 12, and rows 2954 and 2955 with
// column 6743 on level 13. The local path "./" matches the tests' layout, with the level folders
// next to the description.
const char* kDescription = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DataDefine>\n<Type>FeatureCache</Type>\n"
                           "<Name></Name>\n<Version>1.0</Version>\n<MaxID>5</MaxID>\n<FileExt>xft</FileExt>\n"
                           "<LocalPath>./</LocalPath>\n<NetPath></NetPath>\n<Range>\n<West>116</West>\n"
                           "<East>117</East>\n<South>39</South>\n<North>40</North>\n<MinZ>0</MinZ>\n<MaxZ>0</MaxZ>\n"
                           "<BeginLevel>12</BeginLevel>\n<EndLevel>13</EndLevel>\n</Range>\n"
                           "<Levels>\n<Count>2</Count>\n"
                           "<LevelInfo><Level>12</Level><BeginCol>3371</BeginCol><EndCol>3372</EndCol>"
                           "<BeginRow>1477</BeginRow><EndRow>1477</EndRow></LevelInfo>\n"
                           "<LevelInfo><Level>13</Level><BeginCol>6743</BeginCol><EndCol>6743</EndCol>"
                           "<BeginRow>2954</BeginRow><EndRow>2955</EndRow></LevelInfo>\n</Levels>\n</DataDefine>\n";

// Five IDs are written in six calls. ID 3 stands in two listed tiles and must come back once; ID 5
// lies in row 2956, past the listed end 2955, and must not come back.
TEST_F(FeatureCacheLayerTest, EveryListedTileAddsItsFeaturesOnce)
{
    AddToTile("c", 12, 1477, 3371, 1);
    AddToTile("c", 12, 1477, 3371, 2, "a.gcm");
    AddToTile("c", 12, 1477, 3372, 3);
    // The same feature kept in two tiles shows once.
    AddToTile("c", 13, 2954, 6743, 3);
    AddToTile("c", 13, 2955, 6743, 4);
    // A tile outside the listed rows and columns is not read.
    AddToTile("c", 13, 2956, 6743, 5);
    EKLayer* layer = m_layers.AddLayer(WriteFile("c/cache.gft", kDescription), "", 0);
    ASSERT_NE(nullptr, layer);
    EXPECT_EQ(EKLayer::EKLT_FEATURE_CACHE, layer->GetType());
    EXPECT_EQ((std::set<int64_t>{1, 2, 3, 4}), IDs(layer));

    EKFeatureArray features;
    layer->GetAllFeature(features, true);
    int models = 0;
    for (int i = 0; i < features.GetSize(); ++i)
    {
        // The cast gives null for the markers, so the path is checked on models alone.
        if (auto* model = dynamic_cast<EKGeoModel*>(features[i]->GetGeometry()))
        {
            EXPECT_EQ(PathOf("c/a.gcm"), model->GetFilePath());
            ++models;
        }
    }
    // Without this count the loop would also pass if the model had been lost.
    EXPECT_EQ(1, models);
}

TEST_F(FeatureCacheLayerTest, DescriptionsThatAreNoCacheOrListNothing)
{
    struct Case
    {
        const char* name;
        const char* text;
        // Whether AddLayer is expected to return a layer; those that open must hold no features.
        bool layer;
    };
    // Reversed rows run from 1478 to 1477 and so cover none, although tile 1477/3371 exists. The
    // whole level spans 2000000001 rows and as many columns, about 4e18 tiles, far too many to try
    // one by one and too many for a 32-bit count.
    const Case cases[] = {
        {"no levels", "<DataDefine><Type>FeatureCache</Type><LocalPath>./</LocalPath></DataDefine>", true},
        {"reversed rows", "<DataDefine><Levels><LevelInfo><Level>12</Level><BeginCol>3371</BeginCol>"
                          "<EndCol>3371</EndCol><BeginRow>1478</BeginRow><EndRow>1477</EndRow></LevelInfo>"
                          "</Levels></DataDefine>",
         true},
        {"a whole level", "<DataDefine><Levels><LevelInfo><Level>30</Level><BeginCol>0</BeginCol>"
                          "<EndCol>2000000000</EndCol><BeginRow>0</BeginRow><EndRow>2000000000</EndRow></LevelInfo>"
                          "</Levels></DataDefine>",
         true},
        {"not a description", "<Other/>", false},
        {"not XML", "<DataDefine>", false},
    };
    // A real tile lies in the folder, so an empty result comes from the description and not from
    // missing data.
    AddToTile("d", 12, 1477, 3371, 1);
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The counter gives each case its own file, cache0.gft to cache4.gft, in the folder that
        // holds the tile.
        EKLayer* layer = m_layers.AddLayer(WriteFile("d/cache" + std::to_string(n++) + ".gft", c.text), "", 0);
        // Stops the test on a mismatch, with the case name from SCOPED_TRACE in the message.
        ASSERT_EQ(c.layer, layer != nullptr);
        if (layer)
        {
            EXPECT_EQ(EKLayer::EKLT_FEATURE_CACHE, layer->GetType());
            EXPECT_TRUE(IDs(layer).empty());
        }
    }
}

} // namespace
