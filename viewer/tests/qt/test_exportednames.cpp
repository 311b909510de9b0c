// Names kept when a layer is saved in another format: placemark names into a shapefile field,
// names a shapefile shows from its label field into KML.
#include "treeinteractionfixture.h"

using namespace TreeInteractionTest;

namespace {

class ExportedNames : public TreeInteractionTest::TreeInteractionTest
{
};

} // namespace

TEST_F(ExportedNames, ShapefilePolygonsSavedAsKmlKeepTheirNames)
{
    const QString path = Path("parks.shp");
    ASSERT_TRUE(WriteShapefile(path, wkbPolygon, {"NAME"},
                               {{"POLYGON ((116 40,116.1 40,116.1 40.1,116 40))", {"北海"}},
                                {"MULTIPOLYGON (((117 40,117.1 40,117.1 40.1,117 40)),((118 40,118.1 40,118.1 "
                                 "40.1,118 40)))",
                                 {"景山"}}}));
    tree->GetTreeModel()->AddLayerData({path});
    EKC::EKLayer* layer = Layers()->GetLayer(path.toUtf8().constData());
    ASSERT_NE(layer, nullptr);

    const QString target = Path("parks.kml");
    ASSERT_TRUE(tool.SaveDataAs(layer, target));
    EXPECT_EQ(FieldValues(target, "Name", "KML"), (QStringList{"北海", "景山"}));
}

TEST_F(ExportedNames, KmlPlacemarksSavedAsAShapefileGetANameField)
{
    KVRQTreeWidgetItem* kml = LoadKml("places.kml", {"故宫", "天坛"});
    ASSERT_NE(kml, nullptr);
    const QString target = Path("places.shp");
    ASSERT_TRUE(tool.SaveDataAs(LayerOf(kml), target));
    EXPECT_EQ(FieldValues(target, "NAME"), (QStringList{"故宫", "天坛"}));

    // Saved back, the names the field now holds add no second field.
    tree->GetTreeModel()->AddLayerData({target});
    EKC::EKLayer* shapefile = Layers()->GetLayer(target.toUtf8().constData());
    ASSERT_NE(shapefile, nullptr);
    ASSERT_TRUE(tool.SaveLayer(shapefile));
    EXPECT_EQ(FieldValues(target, "NAME"), (QStringList{"故宫", "天坛"}));
    GDALDatasetH handle = GDALOpenEx(target.toUtf8().constData(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(GDALDataset::FromHandle(handle)->GetLayer(0)->GetLayerDefn()->GetFieldCount(), 1);
    GDALClose(handle);
}
