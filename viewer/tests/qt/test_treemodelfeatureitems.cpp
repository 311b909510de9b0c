// Where the scene tree model puts new features: destination items, drawn-feature items, features
// joining layers and folders, and their textures marked for reloading.
#include "treemodelfixture.h"
#include "treefixtures.h"

#include "ekextrudestyle.h"
#include "ekfeaturefolder.h"
#include "ekgeopolygon3d.h"
#include "ekgeopolyline3d.h"
#include "ekpolygonstyle3d.h"
#include "ektextureparam.h"

#include <gtest/gtest.h>

using namespace EKC;
using KVR::KVRQTreeWidgetItem;
using KVR::KVRTreeWidgetTool;
using TreeModelTest::TreeModelTest;

namespace {

// Tests the model's steps for a new feature: finding the destination item, making an empty item,
// putting the feature into layer and folder, and marking its textures. The fixture supplies the
// scene, the root items and a my places layer with a root folder.
class TreeModelFeatureItems : public TreeModelTest
{
protected:
    // Appends at the end, whereas the model puts its new items first. The item carries no data, so
    // it stands for a layer or folder by its kind alone.
    KVRQTreeWidgetItem* Child(QTreeWidgetItem* parent, const char* text, int kind)
    {
        auto* item = new KVRQTreeWidgetItem();
        item->setText(0, text);
        item->SetType(kind);
        parent->addChild(item);
        return item;
    }

    // A loaded shapefile layer with text fields "name" and "kind"; its item is the layer root's first child.
    EKLayer* LoadShapefile(const QString& name)
    {
        const QString path = Path(name);
        // EXPECT rather than ASSERT, since gtest's ASSERT macros return without a value and cannot
        // be used in a function that returns one.
        EXPECT_TRUE(WriteShapefile(path, wkbPoint, {"name", "kind"},
                                   {{"POINT (116 39)", {"a", "x"}}, {"POINT (117 40)", {"b", "y"}}}));
        model->AddLayerData({path});
        // The engine knows the layer by its full path in UTF-8. Callers must check the result for
        // null.
        return scene->GetLayers()->GetLayer(path.toUtf8().constData());
    }

    // Compares pointers, not names, and looks at the folder's direct children: a feature moved to
    // an inner folder no longer counts for the outer one.
    static bool FolderHolds(EKFeatureFolder* folder, EKFeature* feature)
    {
        EKFeatureArray children;
        folder->GetFeatureArray(children);
        for (int i = 0; i < children.GetSize(); ++i)
            if (children[i] == feature)
                return true;
        return false;
    }

    // Passing false leaves out what lies inside folders, so a KML layer whose features sit in one
    // document folder counts 1 however many it holds.
    static int TopLevelCount(EKLayer* layer)
    {
        EKFeatureArray features;
        layer->GetAllFeature(features, false);
        return features.GetSize();
    }
};

TEST_F(TreeModelFeatureItems, NewFeaturesGoToTheNearestLayerOrFolder)
{
    KVRQTreeWidgetItem* kmlLayer = Child(layerRoot, "k.kml", KVR::KVRIK_FEATURE_LAYER);
    // The root folder has an empty text, so it has to be found by its kind and place and not by a
    // name.
    KVRQTreeWidgetItem* kmlRoot = Child(kmlLayer, "", KVR::KVRIK_FOLDER);
    KVRQTreeWidgetItem* kmlMarker = Child(kmlRoot, "m", KVR::KVRIK_MARKER);
    // This KML layer has a marker but no folder below it, so the layer item itself is the nearest
    // destination.
    KVRQTreeWidgetItem* plainKml = Child(layerRoot, "p.kml", KVR::KVRIK_FEATURE_LAYER);
    Child(plainKml, "m", KVR::KVRIK_MARKER);
    KVRQTreeWidgetItem* shpLayer = Child(layerRoot, "s.shp", KVR::KVRIK_FEATURE_LAYER);
    KVRQTreeWidgetItem* shpFeature = Child(shpLayer, "f", KVR::KVRIK_POINT);
    KVRQTreeWidgetItem* image = Child(layerRoot, "i.tif", KVR::KVRIK_IMAGE_LAYER);

    // The search starts at start and climbs: from kmlMarker it ends at kmlRoot, from shpFeature at
    // shpLayer. The layer name is given separately, and its extension counts without regard to
    // case. For the image item the name decides alone: "i.tif" gives the my places item,
    // "Myplace.kml" the root folder below it.
    const struct
    {
        const char* name;
        const char* layerName;
        KVRQTreeWidgetItem* start;
        KVRQTreeWidgetItem* expected;
    } cases[] = {
        {"scene root", "Myplace.kml", sceneRoot, myPlacesRootFolder},
        {"my places", "Myplace.kml", myPlaceItem, myPlacesRootFolder},
        {"kml layer", "k.kml", kmlLayer, kmlRoot},
        {"kmz in capitals", "k.KMZ", kmlLayer, kmlRoot},
        {"kml folder", "k.kml", kmlRoot, kmlRoot},
        {"kml feature", "k.kml", kmlMarker, kmlRoot},
        {"kml without root folder", "p.kml", plainKml, plainKml},
        {"shapefile layer", "s.shp", shpLayer, shpLayer},
        {"shapefile feature", "s.shp", shpFeature, shpLayer},
        {"image layer", "i.tif", image, myPlaceItem},
        {"image layer, my places named", "Myplace.kml", image, myPlacesRootFolder},
        // Without a start the caller's item stays.
        {"no start", "Myplace.kml", nullptr, terrainRoot},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Preset to an item that no case with a start expects, so a destination left untouched
        // shows up as a failure.
        KVRQTreeWidgetItem* destination = terrainRoot;
        model->FindDestinationItem(c.layerName, destination, c.start);
        EXPECT_EQ(destination, c.expected);
    }
}

TEST_F(TreeModelFeatureItems, ADrawnFeatureGetsAnEmptyItemInItsLayer)
{
    EKLayer* shp = LoadShapefile("s.shp");
    ASSERT_NE(shp, nullptr);
    // Taken before the KML file is loaded, because that layer then moves to the front and shifts
    // this item to index 1; the pointer stays good, the index does not.
    KVRQTreeWidgetItem* shpItem = layerRoot->child(0);
    ASSERT_EQ(shpItem->GetData(), shp);
    KVRQTreeWidgetItem* shpFeature = shpItem->child(0);
    ASSERT_NE(shpFeature, nullptr);
    const QString kmlPath = Path("k.kml");
    ASSERT_TRUE(TestSupport::WriteFile(kmlPath, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                                "<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document><Folder>"
                                                "<name>root</name></Folder></Document></kml>\n"));
    model->AddLayerData({kmlPath});
    EKLayer* kml = scene->GetLayers()->GetLayer(kmlPath.toUtf8().constData());
    ASSERT_NE(kml, nullptr);
    KVRQTreeWidgetItem* kmlItem = layerRoot->child(0);
    KVRQTreeWidgetItem* kmlRoot = kmlItem->child(0);
    ASSERT_NE(kmlRoot, nullptr);
    ASSERT_EQ(kmlRoot->GetType(), int(KVR::KVRIK_FOLDER));
    // An image layer cannot take drawn features, so drawing on it must fall back to my places.
    KVRQTreeWidgetItem* image = Child(layerRoot, "i.tif", KVR::KVRIK_IMAGE_LAYER);

    // Each case gives the selected item and the drawn kind, then the parent, item kind, icon and
    // layer expected from them. The last one asks for a kind that drawing does not produce: the
    // item is still made, but with KVRIK_NONE and without an icon.
    const struct
    {
        const char* name;
        KVRQTreeWidgetItem* current;
        int kind;
        KVRQTreeWidgetItem* parent;
        int itemKind;
        const char* iconPath;
        EKLayer* layer;
    } cases[] = {
        {"scene root", sceneRoot, KVR::KVRIK_MARKER, myPlacesRootFolder, KVR::KVRIK_MARKER, KVRTreeWidgetTool::MarkerIconPath,
         myPlaces},
        {"my places", myPlaceItem, KVR::KVRIK_POLYLINE, myPlacesRootFolder, KVR::KVRIK_POLYLINE,
         KVRTreeWidgetTool::LineIconPath, myPlaces},
        {"my places folder", myPlacesRootFolder, KVR::KVRIK_POLYGON, myPlacesRootFolder, KVR::KVRIK_POLYGON,
         KVRTreeWidgetTool::PolygonIconPath, myPlaces},
        {"image layer", image, KVR::KVRIK_MODEL, myPlacesRootFolder, KVR::KVRIK_MODEL, KVRTreeWidgetTool::ModelIconPath,
         myPlaces},
        {"kml layer", kmlItem, KVR::KVRIK_MARKER, kmlRoot, KVR::KVRIK_MARKER, KVRTreeWidgetTool::MarkerIconPath, kml},
        {"shapefile layer", shpItem, KVR::KVRIK_POLYGON, shpItem, KVR::KVRIK_POLYGON,
         KVRTreeWidgetTool::PolygonIconPath, shp},
        {"shapefile feature", shpFeature, KVR::KVRIK_MULTI_GEOMETRY, shpItem, KVR::KVRIK_MULTI_GEOMETRY,
         KVRTreeWidgetTool::MultiGeometryIconPath, shp},
        {"kind no drawing gives", shpItem, KVR::KVRIK_GEOMETRY_405, shpItem, KVR::KVRIK_NONE, nullptr, shp},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Destination layer and edit flag are reset on each pass. Four cases in a row end in my
        // places, so values left by the one before would otherwise satisfy the checks at the end.
        scene->SetDestLayerFeatureAdd(nullptr);
        c.layer->SetEditable(false);
        const int children = c.parent->childCount();

        KVRQTreeWidgetItem* item = nullptr;
        EXPECT_TRUE(model->AddFeatureItem(item, c.kind, c.current));

        ASSERT_NE(item, nullptr);
        EXPECT_EQ(c.parent->childCount(), children + 1);
        // The new item becomes the first child, so an index taken earlier no longer points to the
        // same item.
        EXPECT_EQ(c.parent->child(0), item);
        EXPECT_EQ(item->GetType(), c.itemKind);
        EXPECT_TRUE(item->text(0).isEmpty());
        EXPECT_EQ(item->checkState(0), Qt::Checked);
        // The item exists before its feature: text and data stay empty until the drawing supplies
        // them.
        EXPECT_EQ(item->GetData(), nullptr);
        if (c.iconPath)
            EXPECT_EQ(TreeTest::IconImage(item->icon(0)), TreeTest::ResourceImage(c.iconPath));
        else
            EXPECT_TRUE(item->icon(0).isNull());
        // Making the item also prepares the engine: the layer becomes the destination for added
        // features and is opened for editing.
        EXPECT_EQ(scene->GetDestLayerFeatureAdd(), c.layer);
        EXPECT_TRUE(c.layer->IsEditable());
    }
}

TEST_F(TreeModelFeatureItems, WithoutALayerTheDrawnFeatureGoesUnderMyPlaces)
{
    // Without an engine the call still returns true but leaves the item null, so callers must not
    // take true as proof of an item. With an engine but no layer on my places, the item goes
    // directly under my places and not into its root folder.
    const struct
    {
        const char* name;
        bool engineSet;
        bool myPlacesLayer;
    } cases[] = {{"no engine", false, true}, {"no my-places layer", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A second model, so that the fixture's own model keeps its engine; both share the same
        // tree items.
        KVR::KVRTreeWidgetModel other;
        if (c.engineSet)
            other.SetEngine(&engine);
        other.SetSceneRootItem(sceneRoot);
        other.SetMyPlaceItem(myPlaceItem);
        // Changes an item that belongs to the fixture; the layer pointer is put back after the
        // loop.
        myPlaceItem->SetData(c.myPlacesLayer ? myPlaces : nullptr);
        const int children = myPlaceItem->childCount();

        KVRQTreeWidgetItem* item = nullptr;
        EXPECT_TRUE(other.AddFeatureItem(item, KVR::KVRIK_MARKER, myPlaceItem));

        if (!c.engineSet) {
            EXPECT_EQ(item, nullptr);
            EXPECT_EQ(myPlaceItem->childCount(), children);
            continue;
        }
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(myPlaceItem->child(0), item);
        EXPECT_EQ(item->GetType(), int(KVR::KVRIK_MARKER));
        // Deleting an item also takes it out of its parent, which leaves my places with the
        // children it had before.
        delete item;
    }
    myPlaceItem->SetData(myPlaces);
}

TEST_F(TreeModelFeatureItems, AddedFeaturesCarryTheLayerFieldsAndJoinFolders)
{
    EKLayer* shp = LoadShapefile("fields.shp");
    ASSERT_NE(shp, nullptr);
    KVRQTreeWidgetItem* shpItem = layerRoot->child(0);

    // A new feature in a shapefile layer takes its columns.
    auto fresh = TreeTest::MakeFeature(EKGeometry::GEO_MARKER, "fresh");
    // The raw pointer stays usable after the layer has taken the feature over, and the checks
    // below read the fields through it.
    EKFeature* feature = fresh.release();
    const int before = TopLevelCount(shp);
    // The last argument says whether the layer holds the feature already. False makes the call add
    // it; passing true for a feature outside the layer would skip that step.
    model->AddFeatureToLayer(shpItem, feature, shp, false);
    EXPECT_EQ(TopLevelCount(shp), before + 1);
    // The two fields are the columns LoadShapefile wrote, name and kind.
    ASSERT_EQ(feature->GetFieldCount(), 2);
    EXPECT_GE(feature->GetFieldIndex("name"), 0);
    EXPECT_GE(feature->GetFieldIndex("kind"), 0);

    // Already in the layer and not going to a folder: nothing changes.
    model->AddFeatureToLayer(shpItem, feature, shp, true);
    EXPECT_EQ(TopLevelCount(shp), before + 1);

    // Features the layer holds already (the engine adds them to a KML document's own folder)
    // move into the item's folder and survive the move.
    const QString kmlPath = Path("moves.kml");
    ASSERT_TRUE(TestSupport::WriteFile(kmlPath, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                                "<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document>"
                                                "<Folder><name>f</name></Folder><Placemark><name>p</name>"
                                                "<Point><coordinates>116,39,0</coordinates></Point></Placemark>"
                                                "</Document></kml>\n"));
    model->AddLayerData({kmlPath});
    EKLayer* kml = scene->GetLayers()->GetLayer(kmlPath.toUtf8().constData());
    ASSERT_NE(kml, nullptr);
    // The KML layer was loaded last, so it is the root's first child, and its own first child is
    // the document's folder.
    KVRQTreeWidgetItem* document = layerRoot->child(0)->child(0);
    ASSERT_NE(document, nullptr);
    KVRQTreeWidgetItem* inner = nullptr;
    // Looks for the folder by kind, because the placemark stands beside it and the order of the
    // two is not certain.
    for (int i = 0; i < document->childCount(); ++i)
        if (document->child(i)->GetType() == KVR::KVRIK_FOLDER)
            inner = document->child(i);
    ASSERT_NE(inner, nullptr);

    // In the second case source and target are the same folder: taking the feature out and putting
    // it back must neither lose nor double it.
    const struct
    {
        const char* name;
        EKLayer* layer;
        KVRQTreeWidgetItem* documentItem;
        KVRQTreeWidgetItem* folderItem;
        QString path;
    } moves[] = {
        {"inner folder", kml, document, inner, kmlPath},
        {"document folder", myPlaces, myPlacesRootFolder, myPlacesRootFolder, myPlacesPath},
    };
    for (const auto& m : moves) {
        SCOPED_TRACE(m.name);
        auto drawn = TreeTest::MakeFeature(EKGeometry::GEO_MARKER, "drawn");
        EKFeature* placed = drawn.release();
        // Puts the feature into the layer ahead of the call, which is what the true passed below
        // promises. The engine files it in the document's folder, and the assertion below makes
        // sure of that starting point.
        ASSERT_TRUE(m.layer->AddFeature(placed));
        auto* documentFolder = static_cast<EKFeatureFolder*>(m.documentItem->GetData());
        auto* folder = static_cast<EKFeatureFolder*>(m.folderItem->GetData());
        ASSERT_TRUE(FolderHolds(documentFolder, placed));

        model->AddFeatureToLayer(m.folderItem, placed, m.layer, true);

        EXPECT_TRUE(FolderHolds(folder, placed));
        // For the inner folder the right side is false, so the document's folder must have let the
        // feature go. For the document's own folder it is true, so the feature must still be
        // there.
        EXPECT_EQ(FolderHolds(documentFolder, placed), folder == documentFolder);
        // Still just the document at the top level: the move must not leave the feature beside it.
        EXPECT_EQ(TopLevelCount(m.layer), 1);
        EXPECT_EQ(QString::fromUtf8(placed->GetName().Cstr()), "drawn");
        // Saving and reading the file back shows that the feature really hangs in the layer's own
        // structure and not merely in the array that FolderHolds looks at.
        ASSERT_TRUE(m.layer->Save());
        const QByteArray saved = TestSupport::ReadFile(m.path);
        EXPECT_TRUE(saved.contains("<name>drawn</name>")) << saved.constData();
    }

    // A floating feature goes straight into the folder.
    auto loose = TreeTest::MakeFeature(EKGeometry::GEO_MARKER, "loose");
    EKFeature* floating = loose.release();
    // False here with a folder as target: the feature must go into that folder without first
    // appearing at the layer's top level, which the count of 1 confirms.
    model->AddFeatureToLayer(myPlacesRootFolder, floating, myPlaces, false);
    EXPECT_TRUE(FolderHolds(static_cast<EKFeatureFolder*>(myPlacesRootFolder->GetData()), floating));
    EXPECT_EQ(TopLevelCount(myPlaces), 1);
}

TEST_F(TreeModelFeatureItems, TexturesAreMarkedChangedWhereTheRendererReadsThem)
{
    // The styles and the texture parameter go in through the Directly setters, which take over the
    // object itself, so nothing is deleted here.
    const auto textured = [] {
        auto* style = new EKSimplePolygonStyle3D();
        style->SetTextureParamDirectly(new EKTextureParam());
        return style;
    };
    // A null style, a style of another class and a style without a texture all give false, because
    // dynamic_cast turns the first two into null. The checks can therefore pass a style on without
    // testing it first.
    const auto changed = [](const EKStyle* style) {
        auto* polygonStyle = dynamic_cast<const EKSimplePolygonStyle3D*>(style);
        return polygonStyle && polygonStyle->GetTextureParam() && polygonStyle->GetTextureParam()->IsTextureChanged();
    };
    // Each case pairs a function that builds the geometry with one that inspects it after the
    // refresh. The build runs inside the loop, so each geometry belongs to the feature of its own
    // pass.
    const struct
    {
        const char* name;
        std::function<EKGeometry*()> make;
        std::function<void(EKGeometry*)> check;
    } cases[] = {
        {"textured polygon",
         [&] {
             auto* polygon = new EKGeoPolygon3D();
             polygon->SetStyleDirectly(textured());
             return polygon;
         },
         [&](EKGeometry* geometry) { EXPECT_TRUE(changed(geometry->GetStyle())); }},
        {"plain polygon",
         [&] {
             auto* polygon = new EKGeoPolygon3D();
             polygon->SetStyleDirectly(new EKSimplePolygonStyle3D());
             return polygon;
         },
         [&](EKGeometry* geometry) {
             auto* style = dynamic_cast<EKSimplePolygonStyle3D*>(geometry->GetStyle());
             ASSERT_NE(style, nullptr);
             // The refresh must not invent a texture for a style that has none.
             EXPECT_EQ(style->GetTextureParam(), nullptr);
         }},
        {"extruded polygon",
         [&] {
             auto* polygon = new EKGeoPolygon3D();
             auto* extrude = new EKExtrudeStyle();
             // Body and tail each get a texture of their own, so marking one of them does not pass
             // for both.
             extrude->SetBodyStyleDirectly(textured());
             extrude->SetTailStyleDirectly(textured());
             polygon->SetExtrudeStyleDirectly(extrude);
             return polygon;
         },
         [&](EKGeometry* geometry) {
             ASSERT_NE(geometry->GetExtrudeStyle(), nullptr);
             EXPECT_TRUE(changed(geometry->GetExtrudeStyle()->GetBodyStyle()));
             EXPECT_TRUE(changed(geometry->GetExtrudeStyle()->GetTailStyle()));
         }},
        {"extruded polyline",
         [&] {
             auto* line = new EKGeoPolyline3D();
             auto* extrude = new EKExtrudeStyle();
             extrude->SetBodyStyleDirectly(textured());
             line->SetExtrudeStyleDirectly(extrude);
             return line;
         },
         [&](EKGeometry* geometry) {
             // The line was given an extrude style and nothing else, yet after the refresh its own
             // style must also be a polygon style with a changed texture, besides the one in the
             // body style.
             EXPECT_TRUE(changed(geometry->GetStyle()));
             EXPECT_TRUE(changed(geometry->GetExtrudeStyle()->GetBodyStyle()));
         }},
        {"plain polyline", [] { return new EKGeoPolyline3D(); },
         [&](EKGeometry* geometry) { EXPECT_EQ(geometry->GetExtrudeStyle(), nullptr); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The feature takes the geometry over and frees it at the end of the pass, so the check
        // has to run inside the loop.
        auto feature = TreeTest::MakeFeature(c.make(), c.name);
        model->RefreshFeatureTextures(feature.get());
        ASSERT_NE(feature->GetGeometry(), nullptr);
        c.check(feature->GetGeometry());
    }
    // A feature without geometry and a null feature must both be passed over; getting through the
    // two calls is the check.
    EKFeature bare;
    model->RefreshFeatureTextures(&bare);
    model->RefreshFeatureTextures(nullptr);
}

} // namespace
