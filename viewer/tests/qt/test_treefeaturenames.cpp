// Feature names of loaded files reaching the scene tree, and the layer root's check state.
#include "treemodelfixture.h"

#include <QSet>

#include <functional>

#include <gtest/gtest.h>

using KVR::KVRQTreeWidgetItem;
using TreeModelTest::TreeModelTest;

namespace {

// Each name test writes a file, loads it through the fixture's model and reads the names back from
// the item texts, so a name has to survive the whole way from the file to the tree.
class TreeFeatureNames : public TreeModelTest
{
protected:
    // The texts of the feature items (the leaves) below the layer item of path.
    QSet<QString> ItemNames(const QString& path)
    {
        // A newly loaded layer goes to the front of the layer root, so child(0) below is the layer
        // just added.
        model->AddLayerData({path});
        // A set drops order and duplicates, so a test needs distinct names to notice a feature
        // that is lacking.
        QSet<QString> names;
        // The lambda calls itself through its own name, which needs a std::function captured by
        // reference. An item without children counts as a feature, so an empty folder's text would
        // land in the set too.
        std::function<void(QTreeWidgetItem*)> collect = [&](QTreeWidgetItem* item) {
            for (int i = 0; i < item->childCount(); ++i)
                if (item->child(i)->childCount() == 0)
                    names.insert(item->child(i)->text(0));
                else
                    collect(item->child(i));
        };
        // If loading gave no item, the set stays empty and the caller's comparison fails instead
        // of a null item being walked.
        if (KVRQTreeWidgetItem* layerItem = layerRoot->child(0))
            collect(layerItem);
        return names;
    }
};

TEST_F(TreeFeatureNames, KmlPlacemarksShowTheirNames)
{
    // One placemark each for point, line and polygon, and one name outside ASCII, so the names
    // must not depend on the geometry kind or lose their UTF-8 bytes.
    const QString path = Path("places.kml");
    ASSERT_TRUE(TestSupport::WriteFile(
        path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document>"
              "<Placemark><name>北京</name><Point><coordinates>116.4,39.9</coordinates></Point></Placemark>"
              "<Placemark><name>Road</name><LineString><coordinates>116,39 117,40</coordinates></LineString>"
              "</Placemark>"
              "<Placemark><name>Park</name><Polygon><outerBoundaryIs><LinearRing><coordinates>"
              "116,39 116.1,39 116.1,39.1 116,39</coordinates></LinearRing></outerBoundaryIs></Polygon></Placemark>"
              "</Document></kml>\n"));
    EXPECT_EQ(ItemNames(path), (QSet<QString>{"北京", "Road", "Park"}));
}

TEST_F(TreeFeatureNames, GdalFormatsOtherThanShapefilesAreNamedByTheirNameField)
{
    const QString path = Path("countries.geojson");
    ASSERT_TRUE(GdalVectorTest::WriteVector("GeoJSON", path.toStdString(), [](GDALDataset* dataset) {
        OGRLayer* layer = dataset->CreateLayer("countries", nullptr, wkbMultiPolygon, nullptr);
        OGRFieldDefn name("NAME", OFTString);
        // CreateField copies the definition, so a local is enough. NAME is the first field
        // created, hence index 0 in SetField below.
        layer->CreateField(&name);
        // Islands has two parts but is one feature, so it must give one name, not one for each
        // part.
        const char* const rows[][2] = {
            {"Islands", "MULTIPOLYGON (((10 10,11 10,11 11,10 10)),((12 12,13 12,13 13,12 12)))"},
            {"Mainland", "MULTIPOLYGON (((20 20,25 20,25 25,20 20)))"}};
        for (const auto& row : rows)
            GdalVectorTest::AddFeature(layer, row[1], [&](OGRFeature* feature) { feature->SetField(0, row[0]); });
    }));
    EXPECT_EQ(ItemNames(path), (QSet<QString>{"Islands", "Mainland"}));
}

TEST_F(TreeFeatureNames, TheLayerRootShowsTheStateOfItsChildren)
{
    const QString first = Path("first.shp"), second = Path("second.shp");
    for (const QString& path : {first, second})
        ASSERT_TRUE(WriteShapefile(path, wkbPoint, {}, {{"POINT (116 39)", {}}}));
    // The root starts unchecked, so the Checked state below has to come from adding the layer.
    layerRoot->SetCheckState(0, Qt::Unchecked);
    model->AddLayerData({first});
    EXPECT_EQ(layerRoot->checkState(0), Qt::Checked);

    // One unchecked layer and one checked one: partly checked.
    layerRoot->child(0)->SetCheckState(0, Qt::Unchecked);
    // With the root and the first layer unchecked, the partial state can come only from the second
    // layer arriving checked.
    layerRoot->SetCheckState(0, Qt::Unchecked);
    model->AddLayerData({second});
    EXPECT_EQ(layerRoot->checkState(0), Qt::PartiallyChecked);
    // The newer layer comes first: child(0) is second.shp, and child(1) is first.shp, which keeps
    // its unchecked state.
    EXPECT_EQ(layerRoot->child(0)->checkState(0), Qt::Checked);
    EXPECT_EQ(layerRoot->child(1)->checkState(0), Qt::Unchecked);
}

} // namespace
