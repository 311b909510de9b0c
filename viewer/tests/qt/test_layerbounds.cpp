/*
 * Checks how the layer tool judges a layer's extent against longitudes of ±180 and latitudes of
 * ±90. Each test writes a small line file whose end points set the extent, loads it through the
 * fixture and calls IsLonLatNormal, which returns false and appends a description when the extent
 * is out of range. For a DXF drawing the same call also moves the projection file aside, while a
 * shapefile's stays in place.
 */
#include "layertoolfixture.h"

#include "testfiles.h"

#include <QFile>

#include <gtest/gtest.h>

using LayerToolTest::LayerToolTest;

namespace {

// Eight decimals keep the 0.000001 excess in the text; a shorter format could write plain 180.
QString Line(double west, double south, double east, double north)
{
    return QString("LINESTRING (%1 %2,%3 %4)").arg(west, 0, 'f', 8).arg(south, 0, 'f', 8).arg(east, 0, 'f', 8)
        .arg(north, 0, 'f', 8);
}

} // namespace

// Edges just past 180 that single precision rounds to 180 still count as inside.
TEST_F(LayerToolTest, BoundsOutsideTheGlobeAreReported)
{
    // Single precision steps by about 0.000015 just above 180. An excess of 0.000001 is under half
    // a step and rounds back to 180, while 0.00001 is over half a step and lands on the next
    // value, so it counts as outside.
    const struct
    {
        const char* name;
        double west, south, east, north;
        bool normal;
    } cases[] = {{"whole", -180, -90, 180, 90, true},
                 {"rounded", 100, 20, 180.000001, 30, true},
                 {"past", 100, 20, 180.00001, 30, false},
                 {"east", 100, 20, 181, 30, false},
                 {"west", -181, 20, 10, 30, false},
                 {"south", 10, -91, 20, 30, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Path(QString(c.name) + ".shp");
        const QByteArray wkt = Line(c.west, c.south, c.east, c.north).toLatin1();
        ASSERT_TRUE(WriteShapefile(path, wkbLineString, {}, {{wkt.constData(), {}}}));
        EKC::EKLayer* layer = AddLayer(path);
        ASSERT_NE(layer, nullptr);
        QString info = "before";
        EXPECT_EQ(tool.IsLonLatNormal(layer, info), c.normal);
        // The text already in info has to survive both outcomes and may grow only when the layer
        // is rejected.
        EXPECT_EQ(info.startsWith("before") && info.size() > 6, !c.normal) << info.toStdString();
    }
}

TEST_F(LayerToolTest, OutOfRangeTextNamesTheLayerAndItsRange)
{
    const QString path = Path("roads.shp");
    ASSERT_TRUE(WriteShapefile(path, wkbLineString, {}, {{"LINESTRING (100 20,190 30)", {}}}));
    EKC::EKLayer* layer = AddLayer(path);
    ASSERT_NE(layer, nullptr);
    layer->SetCaption("roads");
    QString info;
    EXPECT_FALSE(tool.IsLonLatNormal(layer, info));
    EXPECT_EQ(info, QString::fromUtf8("roads.shp的图层范围是：\n经度：100.00°~190.00° 纬度：20.00°~30.00°\n"));
    // A second layer's text follows the first.
    EXPECT_FALSE(tool.IsLonLatNormal(layer, info));
    EXPECT_EQ(info.count(QString::fromUtf8("的图层范围是")), 2);
    // A shapefile keeps its projection file.
    ASSERT_TRUE(TestSupport::WriteFile(Path("roads.prj"), "GEOGCS[]"));
    EXPECT_FALSE(tool.IsLonLatNormal(layer, info));
    EXPECT_TRUE(QFile::exists(Path("roads.prj")));
}

// The drawing's projection file is set aside, so the next load asks for one again.
TEST_F(LayerToolTest, OutOfRangeDrawingKeepsItsProjectionAsBackup)
{
    const QString path = Path("plan.dxf");
    ASSERT_TRUE(GdalVectorTest::WriteVector("DXF", path.toStdString(), [](GDALDataset* dataset) {
        OGRLayer* layer = dataset->CreateLayer("entities", nullptr, wkbLineString, nullptr);
        GdalVectorTest::AddFeature(layer, "LINESTRING (100 20,190 30)");
    }));
    EKC::EKLayer* layer = AddLayer(path);
    ASSERT_NE(layer, nullptr);
    ASSERT_TRUE(TestSupport::WriteFile(Path("plan.prj"), "PROJCS[\"mine\"]"));
    // An older backup is already there, so setting the projection aside has to replace it; the
    // check below expects the current text in the backup.
    ASSERT_TRUE(TestSupport::WriteFile(Path("plan.prj.bak"), "older"));

    QString info;
    EXPECT_FALSE(tool.IsLonLatNormal(layer, info));
    EXPECT_FALSE(QFile::exists(Path("plan.prj")));
    EXPECT_EQ(TestSupport::ReadFile(Path("plan.prj.bak")), "PROJCS[\"mine\"]");
    EXPECT_FALSE(info.isEmpty());
}
