// Feature tiles: features appended to XML tile files and read back, with linked model files.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <string>

#include "ekdatapumpassistant.h"
#include "ekfeature.h"
#include "ekfeaturelist.h"
#include "ekfile.h"
#include "ekgeomodel.h"
#include "ekgeopoint3d.h"
#include "ekiconpointstyle3d.h"
#include "ekmarkup.h"
#include "ektilefeatureparser.h"
#include "testfiles.h"

using namespace EKC;

namespace {

// Builds the marker feature the tile tests write. The caller owns it and deletes it after the
// write, because adding to a tile does not take it over. The coordinates carry nine decimals so
// that lost precision shows when the tile is read back.
EKFeature* MakeMarker(const char* name, const char* text, const char* icon)
{
    auto* marker = new EKGeoMarker();
    marker->SetPosition(116.391234567, 39.907654321, 12.5);
    marker->SetAltitudeMode(EKGeometry::ALTITUDE_ABSOLUTE);
    marker->SetText(text);
    auto* style = new EKMarkerStyle3D();
    style->SetIconPath(icon);
    marker->SetStyleDirectly(style);
    auto* feature = new EKFeature();
    feature->SetGeometryDirectly(marker);
    feature->SetName(name);
    feature->SetID(7);
    return feature;
}

// Builds a model feature that the caller must delete. Negative coordinates, three different scales
// and three different angles make a lost sign or swapped axis visible. The file need not exist, as
// the tests work with its path alone.
EKFeature* MakeModel(const EKString& file)
{
    auto* model = new EKGeoModel();
    model->SetPosition(-73.5, -12.25, 300.0);
    model->SetAltitudeMode(EKGeometry::ALTITUDE_RELATIVE);
    model->SetFilePath(file);
    model->SetScale(EKPoint3d(2.0, 0.5, 1.25));
    model->SetRotateX(0.0);
    model->SetRotateY(15.0);
    model->SetRotateZ(-90.0);
    auto* feature = new EKFeature();
    feature->SetGeometryDirectly(model);
    feature->SetName("楼");
    feature->SetID(8);
    return feature;
}

// Restores the process-wide linked-data folder a case changes.
struct DefaultLinkDir
{
    // The old folder is saved in the initializer, before the body sets the new one. Tests must
    // give the object a name: an unnamed temporary would restore the folder at the end of its own
    // statement.
    explicit DefaultLinkDir(const EKString& folder) : saved(EKFile::GetDefaultLinkDataDir())
    {
        EKFile::SetDefaultRelativeDir(folder);
    }
    ~DefaultLinkDir() { EKFile::SetDefaultRelativeDir(saved); }
    EKString saved;
};

// Returns the text of one child element of the feature at a zero-based index. Failures come back
// as a text in angle brackets, so a failed comparison shows which step went wrong.
EKString ChildOfFeature(const EKString& tile, int index, const char* name)
{
    EKMarkup xml;
    if (!xml.Load(tile) || !xml.FindElem("Features"))
        return "<no tile>";
    xml.IntoElem();
    // Each FindElem moves on to the next match, so index 1 takes two steps. The loop stops early
    // if the tile has fewer features.
    for (int i = 0; i <= index; ++i)
        if (!xml.FindElem("Feature"))
            return "<no feature>";
    xml.IntoElem();
    return xml.FindElem(name) ? xml.GetData() : EKString("<missing>");
}

// Reads the number stored in the Count element, not the number of Feature elements; tests compare
// the two because an append has to keep both in step.
EKString CountText(const EKString& tile)
{
    EKMarkup xml;
    if (!xml.Load(tile) || !xml.FindElem("Features"))
        return "<no tile>";
    xml.IntoElem();
    return xml.FindElem("Count") ? xml.GetData() : EKString("<missing>");
}

class TileFeatures : public ::testing::Test
{
protected:
    EKString PathOf(const char* name) const { return QDir(m_dir.path()).filePath(name).toStdString(); }

    QTemporaryDir m_dir;
};

TEST_F(TileFeatures, TwoAppendsCountAndReadBack)
{
    const EKString tile = PathOf("12/3/4.xft");
    // Creates the nested folders 12/3 before the first write.
    ASSERT_TRUE(EKFile::MkDir(EKFile::GetDir(tile)));
    const EKString modelFile = PathOf("models/a.gcm");
    EKDataPumpAssistant assistant;
    // Model paths are stored relative to this folder, and the read below passes the same folder to
    // make them whole again.
    assistant.SetDataDir(PathOf(""));

    EKFeature* marker = MakeMarker("地标", "天安门", "/icons/pin.png");
    EKFeature* model = MakeModel(modelFile);
    ASSERT_TRUE(EKTileFeatureParser::AddToTileXML(marker, tile, &assistant));
    ASSERT_TRUE(EKTileFeatureParser::AddToTileXML(model, tile, &assistant));
    // The tile is on disk by now, so the features can go before anything is read back.
    delete marker;
    delete model;

    EKMarkup xml;
    ASSERT_TRUE(xml.Load(tile));
    ASSERT_TRUE(xml.FindElem("Features"));
    xml.IntoElem();
    // Without a name this stops at the first child whatever it is, which is how the position of
    // Count is checked.
    ASSERT_TRUE(xml.FindElem());
    EXPECT_STREQ("Count", xml.GetTagName().Cstr()) << "Count comes first";
    EXPECT_STREQ("2", CountText(tile).Cstr());
    int features = 0;
    // Goes on after Count from the same position. CountText opened the file with a parser of its
    // own and did not move this one.
    while (xml.FindElem("Feature"))
        ++features;
    EXPECT_EQ(2, features);
    // Longitude and latitude are written with nine decimals and the height with three, so 12.5
    // becomes 12.500. The tolerances used after reading follow from this.
    EXPECT_STREQ("116.391234567,39.907654321,12.500", ChildOfFeature(tile, 0, "Position").Cstr());
    EXPECT_STREQ("2,0.5,1.25", ChildOfFeature(tile, 1, "Scale").Cstr());
    EXPECT_STREQ("0,15,-90", ChildOfFeature(tile, 1, "Rotate").Cstr());
    EXPECT_STREQ("models/a.gcm", ChildOfFeature(tile, 1, "FilePath").Cstr());

    EKFeatureList list;
    ASSERT_TRUE(EKTileFeatureParser::ReadTileXML(tile, list, PathOf("")));
    ASSERT_EQ(2, list.GetCount());

    const EKFeature* readMarker = list.GetAt(0);
    EXPECT_EQ(7, readMarker->GetID());
    EXPECT_STREQ("地标", readMarker->GetName().Cstr());
    // A wrong geometry kind gives null here, and the fatal check stops the test before the pointer
    // is used.
    const auto* m = dynamic_cast<const EKGeoMarker*>(readMarker->GetGeometry());
    ASSERT_NE(nullptr, m);
    EXPECT_STREQ("天安门", m->GetText().Cstr());
    EXPECT_NEAR(116.391234567, m->GetX(), 1e-9);
    EXPECT_NEAR(39.907654321, m->GetY(), 1e-9);
    EXPECT_NEAR(12.5, m->GetZ(), 1e-3);
    EXPECT_EQ(EKGeometry::ALTITUDE_ABSOLUTE, m->GetAltitudeMode());
    const auto* icon = dynamic_cast<const EKIconPointStyle3D*>(m->GetStyle());
    ASSERT_NE(nullptr, icon);
    EXPECT_STREQ("/icons/pin.png", icon->GetIconPath().Cstr());

    const EKFeature* readModel = list.GetAt(1);
    EXPECT_EQ(8, readModel->GetID());
    const auto* g = dynamic_cast<const EKGeoModel*>(readModel->GetGeometry());
    ASSERT_NE(nullptr, g);
    // MakeModel sets the id on the feature alone; after reading, the geometry carries it too.
    EXPECT_EQ(8, g->GetID());
    EXPECT_STREQ(modelFile.Cstr(), g->GetFilePath().Cstr());
    EXPECT_DOUBLE_EQ(2.0, g->GetScaleX());
    EXPECT_DOUBLE_EQ(0.5, g->GetScaleY());
    EXPECT_DOUBLE_EQ(1.25, g->GetScaleZ());
    EXPECT_DOUBLE_EQ(15.0, g->GetRotateY());
    EXPECT_DOUBLE_EQ(-90.0, g->GetRotateZ());
    EXPECT_NEAR(-12.25, g->GetPosition().y, 1e-9);
    EXPECT_EQ(EKGeometry::ALTITUDE_RELATIVE, g->GetAltitudeMode());
}

TEST_F(TileFeatures, DisposableWritesReadBackAndLeaveNoTemporaryFile)
{
    const EKString tile = PathOf("5/6/7.xft");
    ASSERT_TRUE(EKFile::MkDir(EKFile::GetDir(tile)));
    for (int i = 0; i < 3; ++i)
    {
        EKFeature* marker = MakeMarker("a", "b", "");
        // A null assistant is accepted, and the last argument selects the disposable way of
        // writing. Each pass appends to the same tile, so three passes must give three features.
        EXPECT_TRUE(EKTileFeatureParser::AddToTileXML(marker, tile, nullptr, true));
        delete marker;
    }
    EKFeatureList list;
    ASSERT_TRUE(EKTileFeatureParser::ReadTileXML(tile, list));
    EXPECT_EQ(3, list.GetCount());
    EXPECT_STREQ("3", CountText(tile).Cstr());
    // Hidden files are listed too, so a leftover temporary file with a leading dot would be
    // noticed.
    EXPECT_EQ(QStringList{"7.xft"}, QDir(m_dir.filePath("5/6")).entryList(QDir::Files | QDir::Hidden));
}

TEST_F(TileFeatures, ModelFilePathFollowsTheLinkedDataFolder)
{
    struct Case
    {
        const char* what;
        const char* assistantDir; // null: no assistant
        const char* defaultDir;
        const char* file;
        // The path expected in the tile's FilePath element.
        const char* stored;
    };
    // An assistant's folder wins over the default one: with /c and /elsewhere/ the file /c/m/a.gcm
    // is stored as m/a.gcm. For /c/cache.xml the folder part /c counts. From /c/d/ the path climbs
    // out as ../m/a.gcm. With neither folder the full path is stored.
    const Case cases[] = {
        {"assistant folder", "/c", "/elsewhere/", "/c/m/a.gcm", "m/a.gcm"},
        {"assistant named by a file", "/c/cache.xml", "", "/c/m/a.gcm", "m/a.gcm"},
        {"assistant, file outside", "/c/d/", "", "/c/m/a.gcm", "../m/a.gcm"},
        {"no assistant, default folder", nullptr, "/c/m/", "/c/m/a.gcm", "a.gcm"},
        {"assistant without a folder, default folder", "", "/c/", "/c/m/a.gcm", "m/a.gcm"},
        {"no assistant, no default folder", nullptr, "", "/c/m/a.gcm", "/c/m/a.gcm"},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Destroyed at the end of each pass, so no case sees the default folder of the one before.
        const DefaultLinkDir defaultDir(c.defaultDir);
        EKDataPumpAssistant assistant;
        // An empty string differs from null here: the assistant is still passed on, but has no
        // folder.
        if (c.assistantDir)
            assistant.SetDataDir(c.assistantDir);
        // A new tile for every case; with a shared one the features would pile up and index 0
        // would show the first case's path.
        const EKString tile = PathOf((std::to_string(n++) + ".xft").c_str());
        EKFeature* model = MakeModel(c.file);
        ASSERT_TRUE(EKTileFeatureParser::AddToTileXML(model, tile, c.assistantDir ? &assistant : nullptr));
        delete model;
        EXPECT_STREQ(c.stored, ChildOfFeature(tile, 0, "FilePath").Cstr());

        // Read back against the folder it was written relative to, the file comes back whole.
        EKFeatureList list;
        const EKString dataDir = assistant.HasDataDir() ? assistant.GetDataDir() : EKString(c.defaultDir);
        // When no folder is set the stored path is absolute, and /x/ shows that the reader leaves
        // such a path alone instead of joining it to the folder.
        ASSERT_TRUE(EKTileFeatureParser::ReadTileXML(tile, list, dataDir.IsEmpty() ? EKString("/x/") : dataDir));
        ASSERT_EQ(1, list.GetCount());
        EXPECT_STREQ(c.file, static_cast<EKGeoModel*>(list.GetHead()->GetGeometry())->GetFilePath().Cstr());
    }
}

TEST_F(TileFeatures, RelativeFilePathDefaultsToTheTileFolder)
{
    const EKString tile = PathOf("r/1.xft");
    ASSERT_TRUE(EKFile::MkDir(PathOf("r")));
    // The default folder equals the folder of the tile, so the path is stored relative to the
    // place where the tile itself lies.
    const DefaultLinkDir defaultDir(PathOf("r/"));
    EKFeature* model = MakeModel(PathOf("r/house.gcm"));
    ASSERT_TRUE(EKTileFeatureParser::AddToTileXML(model, tile, nullptr));
    delete model;
    EKFeatureList list;
    // No data folder is passed, and the relative path must still come back whole.
    ASSERT_TRUE(EKTileFeatureParser::ReadTileXML(tile, list));
    ASSERT_EQ(1, list.GetCount());
    EXPECT_STREQ(PathOf("r/house.gcm").Cstr(),
                 static_cast<EKGeoModel*>(list.GetHead()->GetGeometry())->GetFilePath().Cstr());
}

TEST_F(TileFeatures, DamagedOrForeignFilesAndUnstorableFeatures)
{
    struct Case
    {
        const char* what;
        const char* content;
    };
    const Case cases[] = {
        {"not XML", "<Features><Count>3</Count"},
        {"another root", "<?xml version=\"1.0\"?><Other/>"},
        {"empty", ""},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const EKString tile = PathOf((std::to_string(n++) + ".xft").c_str());
        ASSERT_TRUE(TestSupport::WriteFile(QString::fromStdString(tile.Str()), QByteArray(c.content)));
        // The failed read must leave this list empty, because the same list is filled again after
        // the repair and then has to hold exactly one feature.
        EKFeatureList list;
        EXPECT_FALSE(EKTileFeatureParser::ReadTileXML(tile, list));
        EXPECT_EQ(0, list.GetCount());
        // Writing replaces what is not a tile with a tile of one feature.
        EKFeature* marker = MakeMarker("a", "b", "");
        EXPECT_TRUE(EKTileFeatureParser::AddToTileXML(marker, tile, nullptr));
        delete marker;
        ASSERT_TRUE(EKTileFeatureParser::ReadTileXML(tile, list));
        EXPECT_EQ(1, list.GetCount());
        // The first damaged file claimed a count of 3. The new tile starts again at 1 instead of
        // adding to that number.
        EXPECT_STREQ("1", CountText(tile).Cstr());
    }

    const EKString tile = PathOf("line.xft");
    // A feature without geometry and a null feature are both refused, and neither attempt may
    // create the file.
    EKFeature bare;
    EXPECT_FALSE(EKTileFeatureParser::AddToTileXML(&bare, tile, nullptr));
    EXPECT_FALSE(EKTileFeatureParser::AddToTileXML(nullptr, tile, nullptr));
    EXPECT_FALSE(EKFile::IsExist(tile));

    // A feature of unknown kind in a tile is skipped, its neighbours are read.
    ASSERT_TRUE(TestSupport::WriteFile(
        QString::fromStdString(tile.Str()),
        QByteArray("<Features><Count>2</Count><Feature><ID>1</ID><GeoType>302</GeoType></Feature>"
                   "<Feature><ID>2</ID><GeoType>300</GeoType><Position>1,2</Position></Feature></Features>")));
    EKFeatureList list;
    ASSERT_TRUE(EKTileFeatureParser::ReadTileXML(tile, list));
    // The tile claims two features, so the stored Count does not decide how many are returned.
    ASSERT_EQ(1, list.GetCount());
    EXPECT_EQ(2, list.GetHead()->GetID());
    // Two numbers are not enough for a position: x stays 0 rather than taking the 1 from the text.
    EXPECT_DOUBLE_EQ(0.0, list.GetHead()->GetGeometry()->GetPosition().x) << "a short position is ignored";
}

} // namespace
