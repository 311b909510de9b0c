// Writing and reading the workspace file, and the save commands.
#include "scenetreefixture.h"

#include "widget/kvrscenetreecontextmenu.h"

#include "ekdataset.h"
#include "eklayer.h"
#include "ekterrain.h"

#include <QAction>
#include <QTextCodec>

#include <cstdio>

using namespace SceneTreeTest;
using KVR::KVRSceneDataTreeWidget;

namespace {

// Turns expected text into the bytes a GB18030 file holds, so that saved files can be compared
// byte for byte.
QByteArray Gb18030(const QString& text)
{
    return QTextCodec::codecForName("GB18030")->fromUnicode(text);
}

// Reads the engine string as UTF-8 and copies it, so the result stays valid after the engine
// object is gone.
QString Utf8(const EKC::EKString& text)
{
    return QString::fromUtf8(text.Cstr());
}

// An empty value gives the self-closing form: Elem("Alias", "") is "<Alias/>" and Elem("Version",
// "1.0") is "<Version>1.0</Version>", each with a line feed. The value is inserted without XML
// escaping, so pass only text free of markup characters. Both arguments go into one arg() call, so
// a "%1" inside the value is not replaced in turn.
QString Elem(const char* name, const QString& value)
{
    return value.isEmpty() ? QString("<%1/>\n").arg(name) : QString("<%1>%2</%1>\n").arg(name, value);
}

// Six decimals with a point in any locale: 0.25 becomes "0.250000" and 12345.5 becomes
// "12345.500000".
QString Fixed(double value)
{
    return QString::asprintf("%f", value);
}

// Builds the element from the layer's current values, so fields a test leaves alone are expected
// at whatever the engine gives them. The order of the elements matters because the result is
// compared as bytes. Flags come out as 1 or 0. The layer must have a dataset, since its path is
// read through it.
QString ExpectedLayer(EKC::EKLayer* layer)
{
    return "<Layer>\n" + Elem("ID", QString::number(layer->GetID())) + Elem("Caption", Utf8(layer->GetCaption())) +
           Elem("Alias", Utf8(layer->GetAlias())) + Elem("Visible", QString::number(layer->IsVisible())) +
           Elem("Selectable", QString::number(layer->IsSelectable())) +
           Elem("Editable", QString::number(layer->IsEditable())) +
           Elem("Collidable", QString::number(layer->IsCollidable())) +
           Elem("OnlyShowMostNearRange", QString::number(layer->IsOnlyShowMostNearRange())) +
           Elem("Opaque", Fixed(layer->GetOpaque())) + Elem("MaxVisibleAltitude", Fixed(layer->GetMaxVisibleAltitude())) +
           Elem("MinVisibleAltitude", Fixed(layer->GetMinVisibleAltitude())) +
           Elem("ObjectMaxVisibleDistance", Fixed(layer->GetObjectMaxVisibleDistance())) +
           Elem("ObjectMinVisibleDistance", Fixed(layer->GetObjectMinVisibleDistance())) +
           Elem("ObjectMaxVisiblePixelSize", Fixed(layer->GetObjectMaxVisiblePixelSize())) +
           Elem("ObjectMinVisiblePixelSize", Fixed(layer->GetObjectMinVisiblePixelSize())) +
           Elem("DataPath", Utf8(layer->GetDataset()->GetDataPath())) + "</Layer>\n";
}

// A terrain carries fewer fields than a layer: no selection, editing, opacity or distance
// settings.
QString ExpectedTerrain(EKC::EKTerrain* terrain)
{
    return "<Terrain>\n" + Elem("ID", QString::number(terrain->GetID())) +
           Elem("Caption", Utf8(terrain->GetCaption())) + Elem("Alias", Utf8(terrain->GetAlias())) +
           Elem("Visible", QString::number(terrain->IsVisible())) +
           Elem("DataPath", Utf8(terrain->GetDataset()->GetDataPath())) + "</Terrain>\n";
}

// What the engine restores of a layer from the file.
struct LayerState
{
    // Everything is held by value, so a state can still be compared after its layer has been
    // removed. The layer's ID is written to the file but is not part of this state, so a different
    // ID after loading does not count as a difference.
    QString caption, alias;
    bool visible, selectable, editable, collidable, nearRange;
    float opaque;
    double maxAltitude, minAltitude, maxDistance, minDistance;
    float maxPixels, minPixels;
    QString dataPath;

    // Take the snapshot while the layer and its dataset still exist; both are read here and not
    // kept.
    explicit LayerState(EKC::EKLayer* layer)
        : caption(Utf8(layer->GetCaption())), alias(Utf8(layer->GetAlias())), visible(layer->IsVisible()),
          selectable(layer->IsSelectable()), editable(layer->IsEditable()), collidable(layer->IsCollidable()),
          nearRange(layer->IsOnlyShowMostNearRange()), opaque(layer->GetOpaque()),
          maxAltitude(layer->GetMaxVisibleAltitude()), minAltitude(layer->GetMinVisibleAltitude()),
          maxDistance(layer->GetObjectMaxVisibleDistance()), minDistance(layer->GetObjectMinVisibleDistance()),
          maxPixels(layer->GetObjectMaxVisiblePixelSize()), minPixels(layer->GetObjectMinVisiblePixelSize()),
          dataPath(Utf8(layer->GetDataset()->GetDataPath()))
    {
    }
    bool operator==(const LayerState& o) const
    {
        // Numbers are compared as the six-decimal text the file holds. An opacity of one third is
        // saved as 0.333333, and reading that back need not give the same float, so a plain ==
        // could fail on a correct round trip.
        return caption == o.caption && alias == o.alias && visible == o.visible && selectable == o.selectable &&
               editable == o.editable && collidable == o.collidable && nearRange == o.nearRange &&
               QString::number(opaque, 'f', 6) == QString::number(o.opaque, 'f', 6) &&
               Fixed(maxAltitude) == Fixed(o.maxAltitude) && Fixed(minAltitude) == Fixed(o.minAltitude) &&
               Fixed(maxDistance) == Fixed(o.maxDistance) && Fixed(minDistance) == Fixed(o.minDistance) &&
               Fixed(maxPixels) == Fixed(o.maxPixels) && Fixed(minPixels) == Fixed(o.minPixels) &&
               dataPath == o.dataPath;
    }
};

} // namespace

// Adds nothing to the shared fixture and only gives these tests their own group name. The base is
// written with its namespace because the namespace and the class share one name.
class WorkspaceFile : public SceneTreeTest::SceneTreeTest
{
};

// Checks the filter functions alone. They are called on the class with plain text, so none of the
// paths below has to exist.
TEST_F(WorkspaceFile, ServerNetworkAndMyPlacesLayersStayOut)
{
    struct Row
    {
        const char* caption;
        const char* alias;
        const char* dataPath;
        bool written;
    };
    // The rows mark the edges of each rule. The alias counts only as a whole word in any case, so
    // "OnServer2" is still written. A scheme counts only at the start of the path, so
    // "/srv/http/a.kml" is written, and "fttp:" is refused while "ftp:" is not. The caption must
    // be exactly "Myplace", so both "myplace" and "Myplace2" are written.
    const Row rows[] = {
        {"roads", "", "/data/roads.shp", true},
        {"roads", "onserver", "/data/roads.shp", false},
        {"roads", "OnServer", "/data/roads.shp", false},
        {"roads", "OnServer2", "/data/roads.shp", true},
        {"a", "", "HTTP://h/a.kml", false},
        {"a", "", "https://h/a", false},
        {"a", "", "fttp://h/a", false},
        {"a", "", "ftp://h/a", true},
        {"a", "", "/srv/http/a.kml", true},
        {"Myplace", "", "/u/Myplace.kml", false},
        {"myplace", "", "/u/myplace.kml", true},
        {"Myplace2", "", "/u/Myplace2.kml", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.caption) + " | " + row.alias + " | " + row.dataPath);
        EXPECT_EQ(KVRSceneDataTreeWidget::IsLayerWrittenToWorkspace(row.caption, row.alias, row.dataPath), row.written);
    }
    // Terrains are judged by their alias only.
    EXPECT_TRUE(KVRSceneDataTreeWidget::IsTerrainWrittenToWorkspace(""));
    // As with layers, the case of the alias makes no difference.
    EXPECT_FALSE(KVRSceneDataTreeWidget::IsTerrainWrittenToWorkspace("ONSERVER"));
}

// Four layers and a terrain go into the scene, but only two of the layers and the terrain may
// reach the file. The saved bytes are checked first, then the scene is emptied and the file
// loaded, to show that order and values survive.
TEST_F(WorkspaceFile, SavedBytesListLayersTailFirstInGb18030AndReadBack)
{
    // The Chinese file name puts non-ASCII text into both the caption and the data path.
    const QString beijing = Path("北京.shp");
    const QString hidden = Path("hidden.shp");
    for (const QString& path : {beijing, hidden})
        ASSERT_TRUE(WriteShapefile(path, wkbPoint, {}, {{"POINT (116 39)", {}}}));
    WriteMapSource(QString::fromUtf8("谷歌影像.zrc"));
    WriteMapSource(QString::fromUtf8("谷歌地形.zrc"), "gttz");

    EKC::EKLayer* city = AddLayer(beijing);
    ASSERT_NE(city, nullptr);
    city->SetAlias("首都");
    city->SetVisible(false);
    // 0.25, 12345.5 and 512 are exact in binary and fit in six decimals, so the file can hold them
    // without loss.
    city->SetOpaque(0.25f);
    city->SetMaxVisibleAltitude(12345.5);
    city->SetObjectMaxVisiblePixelSize(512.0f);
    EKC::EKLayer* online = AddLayer(MapSources() + QString::fromUtf8("谷歌影像.zrc"));
    ASSERT_NE(online, nullptr);
    EKC::EKLayer* serverLayer = AddLayer(hidden);
    ASSERT_NE(serverLayer, nullptr);
    // The alias is what keeps this layer out of the file: its data is written and added just like
    // that of the first layer.
    serverLayer->SetAlias("onserver");
    tree->AddMyLocationLayer();
    // Without this check, a layer that was never created would look the same as one left out on
    // saving.
    ASSERT_NE(tree->GetMyPlaceLayer(), nullptr);
    EKC::EKTerrain* terrain =
        Terrains()->AddTerrain((MapSources() + QString::fromUtf8("谷歌地形.zrc")).toUtf8().constData());
    ASSERT_NE(terrain, nullptr);

    const QString file = Path("工作空间.gws");
    ASSERT_TRUE(tree->SaveProjectFile(file));

    // Must be built while the layers and the terrain still exist. The city layer was added first
    // and is also listed first.
    const QString expected = "<?xml version=\"1.0\" encoding=\"GB18030\"?>\n<GlobeWorkSpace>\n" + Elem("Name", file) +
                             Elem("Version", "1.0") + "<Layers>\n" + ExpectedLayer(city) + ExpectedLayer(online) +
                             "</Layers>\n<Terrains>\n" + ExpectedTerrain(terrain) + "</Terrains>\n</GlobeWorkSpace>\n";
    const QByteArray bytes = TestSupport::ReadFile(file);
    EXPECT_EQ(bytes, Gb18030(expected));
    // Spelled out as raw bytes because the comparison above gets its expected side from the codec;
    // this check does not depend on it.
    const QByteArray beijingGb("\xB1\xB1\xBE\xA9");
    EXPECT_TRUE(bytes.contains("<Caption>" + beijingGb + "</Caption>"));
    EXPECT_TRUE(bytes.contains(beijingGb + ".shp</DataPath>"));

    // Last use of the layer pointers; after the removal below only these copies are compared.
    const LayerState cityState(city), onlineState(online);
    const QString terrainCaption = Utf8(terrain->GetCaption());
    // Empties the scene so that the counts after loading come from the file alone. Datasets go
    // last, after the layers and terrains that refer to them.
    Layers()->RemoveAllLayer();
    Terrains()->RemoveAllTerrain();
    scene->GetDataManager()->RemoveAllDataset();

    ASSERT_TRUE(tree->LoadProjectFile(file.toUtf8().constData(), file.toUtf8().constData()));
    ASSERT_EQ(Layers()->GetLayerCount(), 2);
    // The order is the reverse of the file's: the city layer is listed first and ends at index 1,
    // the online layer is listed second and ends at index 0. That is also their order before
    // saving.
    EXPECT_TRUE(LayerState(Layers()->GetLayer(0)) == onlineState);
    EXPECT_TRUE(LayerState(Layers()->GetLayer(1)) == cityState);
    // Compared with fixed text as well, since a caption that was already wrong before saving would
    // still equal its own snapshot.
    EXPECT_EQ(Utf8(Layers()->GetLayer(1)->GetCaption()), QString::fromUtf8("北京"));
    EXPECT_EQ(Utf8(Layers()->GetLayer(1)->GetAlias()), QString::fromUtf8("首都"));
    ASSERT_EQ(Terrains()->GetTerrainCount(), 1);
    EXPECT_EQ(Utf8(Terrains()->GetTerrain(0)->GetCaption()), terrainCaption);
}

TEST_F(WorkspaceFile, DeclaredEncodingAndAnyVersionLoad)
{
    const QString shapefile = Path("roads.shp");
    ASSERT_TRUE(WriteShapefile(shapefile, wkbPoint, {}, {{"POINT (116 39)", {}}}));
    struct Row
    {
        const char* name;
        const char* encoding;
        const char* version;
        const char* caption;
    };
    const Row rows[] = {
        {"utf-8 chinese", "UTF-8", "1.0", "道路图层"},
        {"gb18030 other version", "GB18030", "2.0", "道路"},
        {"gb2312", "GB2312", "1.0", "公路"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Only the caption and the data path are given for the layer, so a file that leaves out
        // the other fields has to load too.
        const QString text = QString("<?xml version=\"1.0\" encoding=\"%1\"?>\n<GlobeWorkSpace>\n<Name>x</Name>\n"
                                     "<Version>%2</Version>\n<Layers>\n<Layer>\n<Caption>%3</Caption>\n"
                                     "<DataPath>%4</DataPath>\n</Layer>\n</Layers>\n<Terrains/>\n</GlobeWorkSpace>\n")
                                 .arg(row.encoding, row.version, QString::fromUtf8(row.caption), shapefile);
        const QString file = Path("w.gws");
        // The text is encoded with the codec its own header names, so the caption comes back right
        // only if the reader follows that declaration.
        ASSERT_TRUE(TestSupport::WriteFile(file, QTextCodec::codecForName(row.encoding)->fromUnicode(text)));
        ASSERT_TRUE(tree->LoadProjectFile(file.toUtf8().constData(), file.toUtf8().constData()));
        ASSERT_EQ(Layers()->GetLayerCount(), 1);
        EXPECT_EQ(Utf8(Layers()->GetLayer(0)->GetCaption()), QString::fromUtf8(row.caption));
        // The next row expects exactly one layer again, so the scene is cleared after each load.
        Layers()->RemoveAllLayer();
        scene->GetDataManager()->RemoveAllDataset();
    }
    // Not a workspace at all: nothing is read.
    ASSERT_TRUE(TestSupport::WriteFile(Path("other.gws"), "<Other/>"));
    // The content is well-formed XML, so it is the root element that has to be refused here; the
    // next line covers a file that does not exist.
    EXPECT_FALSE(tree->LoadProjectFile(Path("other.gws").toUtf8().constData(), ""));
    EXPECT_FALSE(tree->LoadProjectFile(Path("missing.gws").toUtf8().constData(), ""));
}

TEST_F(WorkspaceFile, SaveCommandsReportWhatHappened)
{
    ASSERT_TRUE(TestSupport::WriteFile(Path("plain.txt"), "a file, not a folder"));
    struct Row
    {
        const char* name;
        bool saveAs;
        QString chosen; // for save-as
        const char* message;
        QStringList record;
        QString written;
    };
    // The last row's target lies below plain.txt, which is a regular file, so no folder can be
    // made there and the save has to fail. Its written path is empty, which skips the check of the
    // file's contents.
    const Row rows[] = {
        {"save", false, {}, "保存成功", {"0166", "", ""}, UserData("OrvantaViewer.gws")},
        {"save as", true, Path("copy.gws"), "保存成功", {"0167", "", ""}, Path("copy.gws")},
        {"save as below a file", true, Path("plain.txt/sub/w.gws"), "保存失败", {"0167", "02", ""}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Both lists belong to the fixture and grow with every command; clearing them ties the
        // checks below to this row alone.
        prompts.clear();
        records.clear();
        // Answers the file dialog with the row's path and any other prompt with an empty value. It
        // refers to the current row, so it is valid only for this pass and is replaced before the
        // next command runs.
        reply = [&](const KVR::KVRPromptRequest& request) {
            return request.kind == KVR::KVRPromptRequest::SaveFile ? QVariant(row.chosen) : QVariant();
        };
        // Through the context menu's actions, as the user runs them.
        KVR::KVRSceneTreeContextMenu* menu = tree->GetSceneTreeContextMenu();
        (row.saveAs ? menu->GetSaveProjectAsAction() : menu->GetSaveProjectAction())->trigger();
        // Stops here if nothing was shown, because last() must not be called on an empty list. The
        // last prompt is the one to check, since save-as asks for a file name before it reports.
        ASSERT_FALSE(prompts.isEmpty());
        EXPECT_EQ(prompts.last().title, QString::fromUtf8("提示"));
        EXPECT_EQ(prompts.last().text, QString::fromUtf8(row.message));
        ASSERT_EQ(records.size(), 1);
        EXPECT_EQ(records[0], row.record);
        if (!row.written.isEmpty())
            EXPECT_TRUE(TestSupport::ReadFile(row.written).startsWith("<?xml version=\"1.0\" encoding=\"GB18030\"?>"));
    }
    // A save-as leaves the user's own workspace path alone; cancelling saves nothing.
    EXPECT_EQ(QString::fromUtf8(tree->GetProjectPath().Cstr()), UserData("OrvantaViewer.gws"));
    records.clear();
    // An empty QVariant stands for a cancelled file dialog. The command must then leave no record,
    // neither of success nor of failure.
    reply = [](const KVR::KVRPromptRequest&) { return QVariant(); };
    tree->SlotSaveProjectAs();
    EXPECT_TRUE(records.isEmpty());
}
