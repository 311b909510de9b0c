// The upload choice dialog: which local layers and plots it offers, and what it hands on.
#include "dialog/kvrselectuploaddatadialog.h"
#include "model/kvrtreewidgetmodel.h"
#include "tool/kvrtreewidgettool.h"

#include "dialogprobe.h"
#include "scenetreefixture.h"
#include "treefixtures.h"

#include "widget/kvrexptreewidget.h"

#include "ekfeaturefolder.h"
#include "ekgeomodel.h"

#include <QSignalSpy>

using KVR::KVRSelectUploadDataDialog;

namespace {

// A layer known by an address, as online map layers are.
class NamedLayer : public EKC::EKLayer
{
public:
    NamedLayer(const char* name, int nType) : EKC::EKLayer(nullptr, name), m_nType(nType) {}
    // The type is whatever the test passed in, so the layer can stand in the tree as an image
    // layer without any data behind it.
    int GetType() const override { return m_nType; }

private:
    int m_nType;
};

class SelectUploadData : public SceneTreeTest::StartedTreeTest
{
protected:
    // Texts and check states of the listed items, top first.
    QStringList Listed(KVRSelectUploadDataDialog& dialog) const
    {
        QStringList listed;
        for (int i = 0; i < dialog.GetRootItem()->childCount(); ++i) {
            QTreeWidgetItem* item = dialog.GetRootItem()->child(i);
            // A plus marks a ticked item and a minus anything else, so L1.shp+ is a ticked layer
            // and one string list covers names, order and ticks.
            listed << item->text(0) + (item->checkState(0) == Qt::Checked ? "+" : "-");
        }
        return listed;
    }
};

} // namespace

TEST_F(SelectUploadData, OnlyLocalVectorLayersAreOfferedInReverseSceneOrder)
{
    // The address ends like a vector file although the layer is an image layer, so a filter going
    // by the ending alone would wrongly offer it.
    NamedLayer online("http://127.0.0.1:9/roads.kml", EKC::EKLayer::EKLT_IMAGE);
    tree->LoadDataFiles({WritePoints("L1.shp"), WriteRaster("dem.tif"), WritePoints("L2.shp")});
    tree->SlotAddNetLayer(&online);
    tree->LoadDataFiles({WritePoints("L3.shp")});
    QStringList sceneOrder;
    for (const QString& text : ChildTexts(tree->GetLayerRootItem()))
        if (text.endsWith(".shp"))
            sceneOrder.prepend(text + "+");

    KVRSelectUploadDataDialog dialog;
    // The data type is set before the tree is handed over. Type 2 lists layers and type 4, in the
    // next test, plots, as the root texts show.
    dialog.SetDataType(2);
    QSignalSpy layers(&dialog, &KVRSelectUploadDataDialog::SignalUploadedLayerPath);
    dialog.SetSceneDataTreeWidget(tree.get());
    EXPECT_EQ(dialog.GetRootItem()->text(0), QStringLiteral("本地矢量图层"));
    EXPECT_EQ(Listed(dialog), sceneOrder);
    ASSERT_EQ(sceneOrder.size(), 3);

    dialog.show();
    dialog.GetRootItem()->child(1)->setCheckState(0, Qt::Unchecked);
    FindButton(&dialog, QStringLiteral("上传"))->click();
    ASSERT_EQ(layers.size(), 1);
    QStringList expected;
    // The middle of three layers was unticked, leaving 0 and 2; chopped removes the plus sign
    // again before the full path is built.
    for (int i : {0, 2})
        expected << Path(sceneOrder[i].chopped(1));
    EXPECT_EQ(layers[0][0].toStringList(), expected);
    EXPECT_EQ(layers[0][1].toString(), QString());
    EXPECT_FALSE(dialog.isVisible());

    // Nothing ticked: closed without a signal.
    dialog.show();
    for (int i = 0; i < dialog.GetRootItem()->childCount(); ++i)
        dialog.GetRootItem()->child(i)->setCheckState(0, Qt::Unchecked);
    FindButton(&dialog, QStringLiteral("上传"))->click();
    EXPECT_EQ(layers.size(), 1);
    EXPECT_FALSE(dialog.isVisible());
    // The online layer is a local of this test while the tree belongs to the fixture, so its item
    // leaves the tree before the layer goes out of scope.
    tree->GetTreeModel()->GetTreeWidgetTool()->ClearChildren(tree->GetLayerRootItem());
}

TEST_F(SelectUploadData, PlotsLeaveOutModelsAndFoldersAndShowHiddenOnesUnticked)
{
    EKC::EKFeatureArray features;
    // The smart pointers are released because the features pass to the tree below; the array keeps
    // plain pointers for the later checks.
    features.Add(TreeTest::MakeFeature(EKC::EKGeometry::GEO_MARKER, "shown").release());
    features.Add(TreeTest::MakeFeature(EKC::EKGeometry::GEO_POLYLINE, "hidden").release());
    features.Add(TreeTest::MakeFeature(new EKC::EKGeoModel(), "model").release());
    tree->AddFeaturesToNode(rootFolder, features);
    // Hidden after being added, and before the dialog reads the tree, since visibility decides the
    // initial tick.
    features[1]->SetVisible(false);
    auto* folder = new EKC::EKFeatureFolder();
    folder->SetName("folder");
    tree->GetMyPlaceLayer()->AddFeature2Folder(static_cast<EKC::EKFeatureFolder*>(rootFolder->GetData()), folder);

    KVRSelectUploadDataDialog dialog;
    dialog.SetDataType(4);
    QList<EKC::EKFeatureArray> plots;
    QObject::connect(&dialog, &KVRSelectUploadDataDialog::SignalUploadedFeature,
                     [&](const EKC::EKFeatureArray& sent, const QString& target) {
                         EXPECT_TRUE(target.isEmpty());
                         plots << sent;
                     });
    dialog.SetSceneDataTreeWidget(tree.get());
    EXPECT_EQ(dialog.GetRootItem()->text(0), QStringLiteral("本地标绘数据"));
    QStringList listed = Listed(dialog);
    // Sorted because this test is about which plots are listed, not their order.
    listed.sort();
    EXPECT_EQ(listed, (QStringList{"hidden-", "shown+"}));

    dialog.show();
    FindButton(&dialog, QStringLiteral("上传"))->click();
    ASSERT_EQ(plots.size(), 1);
    const EKC::EKFeatureArray& sent = plots[0];
    ASSERT_EQ(int(sent.GetSize()), 1);
    // The signal carries the very feature held by the tree, not a copy, so a receiver must not
    // delete it.
    EXPECT_EQ(sent[0], features[0]);
}
