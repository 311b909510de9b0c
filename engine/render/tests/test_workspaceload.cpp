// Restoring the layer and terrain lists from a workspace document.
#include <gtest/gtest.h>

#include <string>

#include "ekdatamanager.h"
#include "ekfile.h"
#include "eklayer.h"
#include "eklayers.h"
#include "ekmarkup.h"
#include "ekterrain.h"
#include "ekterrains.h"
#include "enginelog.h"
#include "globetestdata.h"

using namespace EKC;

namespace {

// Writes small data files and a workspace document that refers to them, then loads both lists
// through one data manager.
class WorkspaceLoadTest : public GlobeTest::GlobeDataFixture
{
protected:
    // Loads the workspace file as the scene tree does: into "GlobeWorkSpace", past its head.
    bool LoadWorkspace(const EKString& file)
    {
        EKMarkup markup;
        if (!markup.Load(file) || !markup.FindElem("GlobeWorkSpace") || !markup.IntoElem())
            return false;
        // The results are ignored, so a head without one of these does not by itself fail the
        // load.
        markup.FindElem("Name");
        markup.FindElem("Version");
        // Relative data paths in the document are resolved against the folder it lies in.
        const EKString base = EKFile::GetDir(file);
        // Both lists are loaded before the results are combined, so a failure in the layers does
        // not skip the terrains. An empty section counts as loaded; a missing one does not.
        const bool layers = m_layers.Load(markup, base);
        const bool terrains = m_terrains.Load(markup, base);
        return layers && terrains;
    }

    // Each entry carries the same ID, 7, and flags of differing values, so a reused ID or a
    // swapped property shows up. The opacity is passed as text to be written just as given.
    static std::string LayerEntry(const std::string& caption, const std::string& dataPath, int visible,
                                  const std::string& opaque)
    {
        return "<Layer><ID>7</ID><Caption>" + caption + "</Caption><Alias>alias-" + caption +
               "</Alias><Visible>" + std::to_string(visible) +
               "</Visible><Selectable>0</Selectable><Editable>1</Editable><Collidable>0</Collidable>"
               "<OnlyShowMostNearRange>0</OnlyShowMostNearRange><Opaque>" +
               opaque +
               "</Opaque><MaxVisibleAltitude>500000.000000</MaxVisibleAltitude>"
               "<MinVisibleAltitude>10.000000</MinVisibleAltitude>"
               "<ObjectMaxVisibleDistance>2000.000000</ObjectMaxVisibleDistance>"
               "<ObjectMinVisibleDistance>0.000000</ObjectMinVisibleDistance>"
               "<ObjectMaxVisiblePixelSize>64.000000</ObjectMaxVisiblePixelSize>"
               "<ObjectMinVisiblePixelSize>2.000000</ObjectMinVisiblePixelSize>"
               "<DataPath>" +
               dataPath + "</DataPath></Layer>";
    }

    // The encoding goes into the declaration only. Nothing is converted, so the caller must supply
    // bytes that match it.
    static std::string Document(const std::string& encoding, const std::string& layers, const std::string& terrains)
    {
        return "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?>\n<GlobeWorkSpace><Name>w.gws</Name>"
               "<Version>1.0</Version><Layers>" + layers + "</Layers><Terrains>" + terrains +
               "</Terrains></GlobeWorkSpace>\n";
    }

    // Must stay above the two lists, which take its address: it is then built before them and
    // destroyed after them.
    EKDataManager m_manager;
    EKLayers m_layers{&m_manager};
    EKTerrains m_terrains{&m_manager};
};

TEST_F(WorkspaceLoadTest, LayersComeBackInOrderWithTheirProperties)
{
    WriteFile("data/roads.fakevec", "feature r\n");
    // The rivers entry uses the path returned here, the roads entry one relative to the workspace
    // file, so both forms are covered.
    const EKString rivers = WriteFile("data/rivers.fakevec", "feature w\n");
    const std::string layers = LayerEntry("roads", "data/roads.fakevec", 1, "1.000000") +
                               LayerEntry("rivers", rivers.Str(), 0, "0.500000") +
                               LayerEntry("gone", "data/gone.kml", 1, "1.000000");
    const EKString file = WriteFile("w.gws", Document("UTF-8", layers, ""));
    // The log may already hold such a line, so the count is taken before the load and compared
    // with the count after it.
    const size_t skipped = TestSupport::CountInEngineLog("gone.kml is missing");

    ASSERT_TRUE(LoadWorkspace(file));
    // Three entries, two layers: a missing file costs only its own entry and the load still
    // succeeds.
    ASSERT_EQ(2, m_layers.GetLayerCount());
    EXPECT_EQ(skipped + 1, TestSupport::CountInEngineLog("gone.kml is missing"));
    // Later entries lie on top: rivers comes second in the document and so has index 0.
    EKLayer* top = m_layers.GetLayer(0);
    EKLayer* bottom = m_layers.GetLayer(1);
    EXPECT_EQ(rivers, top->GetName());
    EXPECT_EQ("rivers", top->GetCaption());
    EXPECT_EQ("alias-rivers", top->GetAlias());
    EXPECT_FALSE(top->IsVisible());
    EXPECT_FLOAT_EQ(0.5f, top->GetOpaque());
    EXPECT_EQ(PathOf("data/roads.fakevec"), bottom->GetName());
    EXPECT_TRUE(bottom->IsVisible());
    EXPECT_FLOAT_EQ(1.0f, bottom->GetOpaque());
    for (EKLayer* layer : {top, bottom})
    {
        SCOPED_TRACE(layer->GetCaption().Cstr());
        // Both entries say 7. Taking over the stored ID would give two layers the same one, so
        // each must get another.
        EXPECT_NE(7, layer->GetID());
        EXPECT_FALSE(layer->IsSelectable());
        EXPECT_TRUE(layer->IsEditable());
        EXPECT_EQ(500000.0, layer->GetMaxVisibleAltitude());
        EXPECT_EQ(10.0, layer->GetMinVisibleAltitude());
        EXPECT_EQ(2000.0, layer->GetObjectMaxVisibleDistance());
        EXPECT_FLOAT_EQ(64.0f, layer->GetObjectMaxVisiblePixelSize());
        EXPECT_FLOAT_EQ(2.0f, layer->GetObjectMinVisiblePixelSize());
    }
    EXPECT_EQ(0, m_terrains.GetTerrainCount());
}

TEST_F(WorkspaceLoadTest, ChineseCaptionsReadFromAGb2312Document)
{
    // The path in the document is just the file name, which leaves the caption and the alias as
    // the only text outside ASCII.
    WriteFile("roads.fakevec", "feature r\n");
    // 北京道路 in GB2312.
    const std::string caption = "\xB1\xB1\xBE\xA9\xB5\xC0\xC2\xB7";
    const EKString file =
        WriteFile("w.gws", Document("GB2312", LayerEntry(caption, "roads.fakevec", 1, "1.000000"), ""));
    ASSERT_TRUE(LoadWorkspace(file));
    ASSERT_EQ(1, m_layers.GetLayerCount());
    // The eight GB2312 bytes must have been converted by the declared encoding to equal this
    // literal, which is in the source file's own encoding.
    EXPECT_EQ("北京道路", m_layers.GetLayer(0)->GetCaption());
}

TEST_F(WorkspaceLoadTest, UnreadableEntriesAreSkipped)
{
    WriteFile("broken.kml", "nonsense\n");
    WriteFile("ok.fakevec", "feature r\n");
    // One file whose content cannot be parsed, one entry without a data path and one good layer;
    // the good one comes last to show that loading goes on past the others.
    const std::string layers = LayerEntry("broken", "broken.kml", 1, "1.000000") +
                               "<Layer><Caption>no path</Caption></Layer>" +
                               LayerEntry("ok", "ok.fakevec", 1, "1.000000");
    ASSERT_TRUE(LoadWorkspace(WriteFile("w.gws", Document("UTF-8", layers, ""))));
    ASSERT_EQ(1, m_layers.GetLayerCount());
    EXPECT_EQ("ok", m_layers.GetLayer(0)->GetCaption());
    // Two entries are dropped, but only one such line may appear in the log.
    EXPECT_EQ(1u, TestSupport::CountInEngineLog("cannot read"));
}

TEST_F(WorkspaceLoadTest, TerrainsComeBackFromTheirSection)
{
    WriteFile("dem1.fakeras", "100 20 110 30 64 64\n");
    WriteFile("dem2.fakeras", "0 0 1 1 64 64\n");
    // The second entry has neither ID nor alias and must load without them. The third names a file
    // that was never written and must be left out.
    const std::string terrains =
        "<Terrain><ID>3</ID><Caption>first</Caption><Alias>a</Alias><Visible>1</Visible><DataPath>dem1.fakeras"
        "</DataPath></Terrain><Terrain><Caption>second</Caption><Visible>0</Visible><DataPath>dem2.fakeras"
        "</DataPath></Terrain><Terrain><Caption>gone</Caption><DataPath>gone.fakeras</DataPath></Terrain>";
    ASSERT_TRUE(LoadWorkspace(WriteFile("w.gws", Document("UTF-8", "", terrains))));
    ASSERT_EQ(2, m_terrains.GetTerrainCount());
    // As with the layers, the entry loaded last is at index 0.
    EKTerrain* top = m_terrains.GetTerrain(0);
    EXPECT_EQ("second", top->GetCaption());
    EXPECT_FALSE(top->IsVisible());
    EXPECT_EQ("first", m_terrains.GetTerrain(1)->GetCaption());
    EXPECT_EQ("a", m_terrains.GetTerrain(1)->GetAlias());
    // The data file gives the lower latitude first (100 20 110 30), the rectangle takes the higher
    // one first.
    EXPECT_EQ(EKRect2d(100, 30, 110, 20), m_terrains.GetTerrain(1)->GetLatLonBounds());
}

TEST_F(WorkspaceLoadTest, ADocumentWithoutSectionsLoadsNothing)
{
    EKMarkup markup;
    ASSERT_TRUE(markup.SetDoc("<GlobeWorkSpace><Name>x</Name></GlobeWorkSpace>"));
    // The document is well formed but has no Layers or Terrains element, which makes Load return
    // false, unlike an empty section.
    EXPECT_FALSE(m_layers.Load(markup, PathOf("")));
    EXPECT_FALSE(m_terrains.Load(markup, PathOf("")));
    EXPECT_EQ(0, m_layers.GetLayerCount());
}

} // namespace
