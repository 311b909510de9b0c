/*
 * Checks how cloud nodes turn into list items and how the cloud list turns keys and mouse presses
 * into signals. Nodes are built by hand, without a server; the tool sets text, data kind, icon and
 * flags on an item from them, and a plot item is later turned back into a map feature. The last
 * test needs a visible widget with a known size, because it aims its presses at positions inside
 * the list.
 */
#include "tool/kvrlistiwidgettool.h"
#include "widget/kvrcloudlistwidget.h"
#include "widget/kvrcloudlistwidgetitem.h"

#include "ekfeature.h"
#include "ekfeaturearray.h"
#include "ekgeometry.h"
#include "ekgeopartsgeometry.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

// QSignalSpy keeps signal arguments as QVariant, so the pointer type has to be declared here and
// registered at run time before it can be read back with value().
Q_DECLARE_METATYPE(QListWidgetItem*)

using namespace KVR;

namespace {

// The guid follows from the name, so "trips" gives "g-trips". The parent is the same for all
// nodes, which lets the tests compare with a fixed text.
KVRResultData Node(int nodeType, const QString& name, const QString& featureType = QString())
{
    KVRResultData node;
    node.nodeType = nodeType;
    node.nodeName = name;
    node.featureType = featureType;
    node.guid = "g-" + name;
    node.parentGuid = "parent";
    return node;
}

} // namespace

TEST(CloudListItems, TextDataKindAndIconByNode)
{
    const QString main = ":/Images/kvr_icon/cloud/main/";
    // A layer file loses its last suffix, and the one before it picks the icon without regard to
    // case: "Parcels.SHP.zip" shows "Parcels.SHP" with shp.png. Plot and folder names stay whole,
    // dots included. The data kind of a plot is its feature type as a number, so "7" gives 7 and
    // the unreadable "x" gives 0; folders give 4 whatever their feature type says.
    const struct
    {
        KVRResultData node;
        QString text;
        int dataKind;
        QString icon;
    } cases[] = {
        {Node(KVRCloudLayerFile, "roads.kml.zip"), "roads.kml", 0, main + "kml.png"},
        {Node(KVRCloudLayerFile, "README"), "README", 0, main + "tuceng.png"},
        {Node(KVRCloudLayerFile, "a.b.kml.zip"), "a.b.kml", 0, main + "kml.png"},
        {Node(KVRCloudLayerFile, "Parcels.SHP.zip"), "Parcels.SHP", 0, main + "shp.png"},
        {Node(KVRCloudLayerFile, "plan.dwg.zip"), "plan.dwg", 0, main + "cad.png"},
        {Node(KVRCloudLayerFile, "plan.DXF.zip"), "plan.DXF", 0, main + "cad.png"},
        {Node(KVRCloudLayerFile, "dem.tif.zip"), "dem.tif", 0, main + "tuceng.png"},
        {Node(KVRCloudPlot, "a.b", "0"), "a.b", 0, main + "dian.png"},
        {Node(KVRCloudPlot, "route", "1"), "route", 1, main + "xian.png"},
        {Node(KVRCloudPlot, "route 3", "3"), "route 3", 3, main + "xian.png"},
        {Node(KVRCloudPlot, "park", "2"), "park", 2, main + "mian.png"},
        {Node(KVRCloudPlot, "odd", "7"), "odd", 7, QString()},
        {Node(KVRCloudPlot, "bad", "x"), "bad", 0, QString()},
        {Node(KVRCloudLayerFolder, "v1.2", "2"), "v1.2", 4, main + "wenjianjia.png"},
        {Node(KVRCloudPlotFolder, "trips", "0"), "trips", 4, main + "wenjianjia.png"},
        {Node(9, "strange.txt"), "strange", 0, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.node.nodeName.toStdString());
        // The path is worked out from the node alone. The item takes its icon from the option, so
        // the two steps are checked apart.
        EXPECT_EQ(KVRListIWidgetTool::GetItemIconPath(c.node), c.icon);
        KVRListItemOption option;
        option.strIconPath = c.icon;
        option.nWidth = 108;
        option.nHeight = 80;
        KVRCloudListWidgetItem item;
        KVRListIWidgetTool::SetListItemInfo(&item, option, c.node);
        EXPECT_EQ(item.text(), c.text);
        EXPECT_EQ(item.GetDataKind(), c.dataKind);
        // The full name stays on the item although the text is shortened; without it the hidden
        // suffix would be lost.
        EXPECT_EQ(item.GetFileName(), c.node.nodeName);
        EXPECT_EQ(item.GetNodeId(), c.node.guid);
        EXPECT_EQ(item.GetDataInfo(), "parent");
        EXPECT_EQ(item.GetNodeType(), c.node.nodeType);
        // 35 is selectable (1), editable (2) and enabled (32).
        EXPECT_EQ(int(item.flags()), 35);
        EXPECT_EQ(item.sizeHint(), QSize(108, 80));
        EXPECT_EQ(item.icon().isNull(), c.icon.isEmpty());
    }
}

TEST(CloudListItems, ListContentIsCheckedAndBackItemGoesFirst)
{
    QListWidget list;
    // Must be gone afterwards: the content replaces what the list held, so the count below is 2
    // and not 3.
    list.addItem("stale");
    KVRListIWidgetTool::SetListContent(&list, {Node(KVRCloudPlotFolder, "trips"), Node(KVRCloudPlot, "p", "0")});
    ASSERT_EQ(list.count(), 2);
    for (int i = 0; i < list.count(); ++i) {
        // 51 is the 35 of a cloud item plus 16 for user checkable.
        EXPECT_EQ(int(list.item(i)->flags()), 51);
        EXPECT_EQ(list.item(i)->checkState(), Qt::Checked);
        EXPECT_EQ(list.item(i)->sizeHint(), QSize(205, 25));
    }
    EXPECT_EQ(list.item(0)->text(), "trips");

    KVRListIWidgetTool::InsertBackItem(&list);
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(list.item(0)->text(), QStringLiteral("返回上一级"));
    // The back item lacks the 16 for checkable, so it can't be ticked like the nodes below it.
    EXPECT_EQ(int(list.item(0)->flags()), 35);
    // The empty node id tells the back item apart from a real node.
    EXPECT_TRUE(static_cast<KVRCloudListWidgetItem*>(list.item(0))->GetNodeId().isEmpty());

    // A null list must be accepted without a crash; there is no result to compare.
    KVRListIWidgetTool::SetListContent(nullptr, {});
    KVRListIWidgetTool::InsertBackItem(nullptr);
}

TEST(CloudListItems, PlotItemGivesItsFeature)
{
    KVRResultData line = Node(KVRCloudPlot, "route", "1");
    // Points are split by semicolons and their coordinates by commas, so these two groups must
    // give a part with two points.
    line.points = "116.3000000000,39.9000000000,0.0000000000;116.4000000000,39.9500000000,12.5000000000";
    line.altitudeMode = "1";
    line.lineWidth = "2";
    line.outColor = "#ff0000ff";
    line.remark = "the way home";
    KVRCloudListWidgetItem item;
    KVRListIWidgetTool::SetListItemInfo(&item, KVRListItemOption(), line);

    EKC::EKFeatureArray features;
    KVRListIWidgetTool::GetFeatureFromItem(&item, features);
    ASSERT_EQ(features.GetSize(), 1);
    const EKC::EKGeometry* geometry = features[0]->GetGeometry();
    ASSERT_NE(geometry, nullptr);
    EXPECT_EQ(geometry->GetType(), EKC::EKGeometry::GEO_POLYLINE);
    EXPECT_EQ(static_cast<const EKC::EKGeoPartsGeometry*>(geometry)->GetSubPntCount(0), 2);
    EXPECT_STREQ(geometry->GetName().Cstr(), "route");
    EXPECT_EQ(geometry->GetAltitudeMode(), 1);

    // A folder item is no plot: nothing is appended.
    KVRCloudListWidgetItem folder;
    KVRListIWidgetTool::SetListItemInfo(&folder, KVRListItemOption(), Node(KVRCloudPlotFolder, "trips"));
    KVRListIWidgetTool::GetFeatureFromItem(&folder, features);
    // The array still holds the line from the first call, so 1 means that the folder added
    // nothing.
    EXPECT_EQ(features.GetSize(), 1);
    // Comes last, because the geometry pointer above belongs to a feature in this array.
    EKC::ReleaseFeatures(features);
}

TEST(CloudListWidget, KeysAndPressesOnEmptySpace)
{
    KVRCloudListWidget list;
    list.resize(300, 200);
    list.show();
    qRegisterMetaType<QListWidgetItem*>();
    QSignalSpy f2(&list, &KVRCloudListWidget::SignalKeyF2Pressed);
    // The base class has a signal of the same name that takes a model index, so the overload must
    // be named.
    QSignalSpy entered(&list, QOverload<QListWidgetItem*>::of(&KVRCloudListWidget::entered));
    QSignalSpy empty(&list, &KVRCloudListWidget::SignalLeftMouseClickAtEmpty);

    QTest::keyClick(&list, Qt::Key_F2);
    EXPECT_EQ(f2.count(), 1);
    QTest::keyClick(&list, Qt::Key_Return);
    QTest::keyClick(&list, Qt::Key_Enter);
    ASSERT_EQ(entered.count(), 2);
    // Without a current item the signal is still sent, with a null pointer, so receivers have to
    // check for it.
    EXPECT_EQ(entered[0][0].value<QListWidgetItem*>(), nullptr);

    // The list takes ownership in addItem() and deletes the item with itself.
    auto* item = new KVRCloudListWidgetItem;
    item->setText("A");
    list.addItem(item);
    list.setCurrentItem(item);
    QTest::keyClick(&list, Qt::Key_Return);
    ASSERT_EQ(entered.count(), 3);
    EXPECT_EQ(entered[2][0].value<QListWidgetItem*>(), item);

    const QPoint onItem = list.visualItemRect(item).center();
    const QPoint emptySpot(250, 180);
    // Guards the presses below: if the item reached this spot, the test would no longer be about
    // empty space.
    ASSERT_EQ(list.itemAt(emptySpot), nullptr);
    QTest::mousePress(list.viewport(), Qt::RightButton, Qt::NoModifier, emptySpot);
    QTest::mousePress(list.viewport(), Qt::LeftButton, Qt::NoModifier, onItem);
    // Neither the right button on empty space nor the left button on an item counts; both
    // conditions must hold together.
    EXPECT_EQ(empty.count(), 0);
    QTest::mousePress(list.viewport(), Qt::LeftButton, Qt::NoModifier, emptySpot);
    EXPECT_EQ(empty.count(), 1);
}
