// Drawing into the current layer or folder: new feature items, markers, rectangles, folders,
// point-cloud models, buffer results and search results kept in my places.
#include "treecommandfixture.h"

#include "ekfeature.h"
#include "ekfile.h"
#include "ekgeomodel.h"
#include "ekgeopolygon3d.h"
#include "ekinteractionhandler.h"
#include "ekinteractionoverlay.h"

#include <QRegularExpression>

using namespace TreeCommandTest;
using KVR::KVRQTreeWidgetItem;
using KVR::KVRSceneDataTreeWidget;

class TreeCommands : public TreeCommandTest::TreeCommandTest
{
};

// Runs the three add slots through member pointers. A new drawing starts as an item with empty
// text, placed first in the root folder and made current, and its dialog request shows up as a
// single line in events.
TEST_F(TreeCommands, NewDrawingsGetAnEmptyItemOfTheirKindAndAskForTheirDialog)
{
    const struct
    {
        const char* name;
        void (KVRSceneDataTreeWidget::*slot)();
        int kind;
        // Number the property event has to carry: the line case passes only if events is exactly
        // "property 2".
        int type;
    } cases[] = {
        {"line", &KVRSceneDataTreeWidget::SlotAddLine, KVR::KVRIK_POLYLINE, 2},
        {"polygon", &KVRSceneDataTreeWidget::SlotAddPolygon, KVR::KVRIK_POLYGON, 4},
        {"model", &KVRSceneDataTreeWidget::SlotAddModel, KVR::KVRIK_MODEL, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        // The previous pass left its new item current, so the root folder is selected again to
        // give the next drawing the same starting point.
        tree->setCurrentItem(rootFolder);
        // Items pile up over the loop, so the count is read afresh: 0, 1 and 2 in the three
        // passes.
        const int before = rootFolder->childCount();
        (tree.get()->*c.slot)();
        ASSERT_EQ(rootFolder->childCount(), before + 1);
        KVRQTreeWidgetItem* item = rootFolder->child(0);
        EXPECT_EQ(tree->currentItem(), item);
        EXPECT_EQ(item->GetType(), c.kind);
        EXPECT_EQ(item->text(0), QString());
        EXPECT_EQ(events, QStringList{QString("property %1").arg(c.type)});
        EXPECT_EQ(scene->GetDestLayerFeatureAdd(), tree->GetMyPlaceLayer());
    }
    // The loop does not clear records, so this one check covers all three commands.
    EXPECT_TRUE(records.isEmpty());
}

TEST_F(TreeCommands, AHiddenLayerRefusesEveryNewFeature)
{
    const EKC::EKPoint3d point(116.0, 40.0, 10.0);
    auto* track = new EKC::EKGeoPolygon3D();
    // A track rectangle is put in the overlay beforehand. Without it the null check at the end
    // would pass even if no command had removed anything.
    scene->GetInteraction()->GetOverlay().Set(EKC::EKInteractionOverlay::TRACK_RECT, track);
    EKC::EKGeoPolygon3D rectangle;
    const struct
    {
        const char* name;
        // The slots take different arguments, so lambdas give them one call shape. The captured
        // point and rectangle have to live until the loop has ended.
        std::function<void()> run;
    } cases[] = {
        {"line", [this] { tree->SlotAddLine(); }},
        {"polygon", [this] { tree->SlotAddPolygon(); }},
        {"model", [this] { tree->SlotAddModel(); }},
        {"marker", [&] { tree->SlotAddMarker(point, true); }},
        {"rectangle", [&] { tree->SlotAddRectangle(&rectangle); }},
    };
    tree->GetMyPlaceLayer()->SetVisible(false);
    tree->GetMyPlaceItem()->SetCheckState(0, Qt::Unchecked);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.clear();
        tree->setCurrentItem(rootFolder);
        c.run();
        // Stops the test on a wrong count, because the next line reads prompts[0].
        ASSERT_EQ(prompts.size(), 1);
        EXPECT_TRUE(prompts[0].text.contains(QString::fromUtf8("不可对隐藏图层进行编辑"))) << prompts[0].text.toStdString();
        EXPECT_EQ(rootFolder->childCount(), 0);
        EXPECT_EQ(tree->currentItem(), rootFolder);
    }
    EXPECT_TRUE(events.isEmpty());
    EXPECT_TRUE(records.isEmpty());
    // The refused rectangle's track is gone from the view.
    EXPECT_EQ(scene->GetInteraction()->GetOverlay().Get(EKC::EKInteractionOverlay::TRACK_RECT), nullptr);
}

TEST_F(TreeCommands, MarkersAndRectanglesAtAPointGoToTheLayersRootFolder)
{
    const EKC::EKPoint3d point(116.5, 39.5, 12.0);
    EKC::EKGeoPolygon3D rectangle;
    const struct
    {
        const char* name;
        std::function<void()> run;
        int kind;
        const char* code;
    } cases[] = {
        {"marker", [&] { tree->SlotAddMarker(point, true); }, KVR::KVRIK_MARKER, "0056"},
        {"rectangle", [&] { tree->SlotAddRectangle(&rectangle); }, KVR::KVRIK_POLYGON, "0059"},
    };
    // Both signals are flattened into lists of QVariant, with pointers stored as void*, so two
    // different signatures can be compared with one table.
    QList<QList<QVariant>> shown;
    QObject::connect(tree.get(), &KVRSceneDataTreeWidget::SignalShowModelMarkerProperty,
                     [&](KVRSceneDataTreeWidget* pTree, KVR::KVRPropertyDialogType type, EKC::EKPoint3d p, bool mode) {
                         shown << QList<QVariant>{QVariant::fromValue<void*>(pTree), int(type), p.x, p.y, p.z, mode};
                     });
    QObject::connect(tree.get(), &KVRSceneDataTreeWidget::SignalShowRectangleProperty,
                     [&](KVRSceneDataTreeWidget* pTree, KVR::KVRPropertyDialogType type, EKC::EKGeoPolygon3D* polygon) {
                         shown << QList<QVariant>{QVariant::fromValue<void*>(pTree), int(type),
                                                  QVariant::fromValue<void*>(polygon)};
                     });
    // The marker row expects dialog type 9 with the three coordinates and the mode flag. The
    // rectangle row expects type 11 and the address of rectangle itself, so the command has to
    // pass on the caller's pointer rather than a copy.
    const QList<QList<QVariant>> expected = {
        {QVariant::fromValue<void*>(tree.get()), 9, 116.5, 39.5, 12.0, true},
        {QVariant::fromValue<void*>(tree.get()), 11, QVariant::fromValue<void*>(&rectangle)},
    };
    // The index picks the expected row and also gives the child count: the folder is not emptied
    // between cases, so it holds 1 item after the marker and 2 after the rectangle.
    for (int i = 0; i < 2; ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        records.clear();
        // With my places itself current the new item still lands in its root folder.
        tree->setCurrentItem(tree->GetMyPlaceItem());
        c.run();
        ASSERT_EQ(rootFolder->childCount(), i + 1);
        KVRQTreeWidgetItem* item = rootFolder->child(0);
        EXPECT_EQ(tree->currentItem(), item);
        EXPECT_EQ(item->GetType(), c.kind);
        EXPECT_EQ(item->checkState(0), Qt::Checked);
        // value(i) yields an empty list if the signal never came, so the comparison fails instead
        // of reading out of range. A marker signal sent twice would take the rectangle's place in
        // the list and fail the second pass.
        EXPECT_EQ(shown.value(i), expected[i]);
        EXPECT_EQ(records, (QList<QStringList>{{c.code, "", ""}}));
        EXPECT_TRUE(tree->GetMyPlaceLayer()->IsEditable());
        EXPECT_EQ(scene->GetDestLayerFeatureAdd(), tree->GetMyPlaceLayer());
    }
}

TEST_F(TreeCommands, NewFoldersAreAddedBelowTheCurrentItemButNotOnTheSceneRoot)
{
    // On the scene root the command neither adds a folder nor posts a record, unlike the layer
    // root at the end of this test.
    tree->setCurrentItem(tree->GetSceneRootItem());
    tree->SlotAddFeatureFolder();
    EXPECT_EQ(rootFolder->childCount(), 0);
    EXPECT_TRUE(records.isEmpty());

    tree->setCurrentItem(tree->GetMyPlaceItem());
    tree->SlotAddFeatureFolder();
    ASSERT_EQ(rootFolder->childCount(), 1);
    EXPECT_EQ(rootFolder->child(0)->GetType(), KVR::KVRIK_FOLDER);
    // The number at the end is left open: 未命名文件夹_1 and 未命名文件夹_27 would both match.
    EXPECT_TRUE(QRegularExpression(QString::fromUtf8("^未命名文件夹_\\d+$")).match(rootFolder->child(0)->text(0)).hasMatch());
    EXPECT_EQ(records, (QList<QStringList>{{"0169", "", ""}}));

    // Where no folder can go the record is posted all the same.
    records.clear();
    tree->setCurrentItem(tree->GetLayerRootItem());
    tree->SlotAddFeatureFolder();
    EXPECT_EQ(records, (QList<QStringList>{{"0169", "", ""}}));
}

TEST_F(TreeCommands, APointCloudModelBecomesMyPlacesFirstItemAndIsSaved)
{
    EKC::EKLayer* myPlaces = tree->GetMyPlaceLayer();
    const int before = FeatureCount(myPlaces);
    // With 0 as the feature address no item is added, so the root folder is still the first child.
    tree->SlotAddPointCloudModel("nothing", 0);
    EXPECT_EQ(tree->GetMyPlaceItem()->child(0), rootFolder);

    auto* model = new EKC::EKGeoModel();
    model->SetFilePath("/data/cloud.las");
    EKC::EKFeature* feature = TreeTest::MakeFeature(model, "点云").release();

    // The slot takes the feature's address as an integer, so the pointer is cast through quintptr
    // to keep all its bits.
    tree->SlotAddPointCloudModel(QString::fromUtf8("点云一"), KVR::KVR_INT64(reinterpret_cast<quintptr>(feature)));

    // The model goes directly under my places, in front of the root folder, whereas drawings go
    // inside that folder.
    KVRQTreeWidgetItem* item = tree->GetMyPlaceItem()->child(0);
    ASSERT_NE(item, rootFolder);
    EXPECT_EQ(tree->currentItem(), item);
    // The text comes from the slot's argument; the feature itself was named 点云.
    EXPECT_EQ(item->text(0), QString::fromUtf8("点云一"));
    EXPECT_EQ(item->GetType(), KVR::KVRIK_MODEL);
    EXPECT_EQ(item->GetData(), feature);
    EXPECT_FALSE(feature->IsFloating());
    EXPECT_EQ(FeatureCount(myPlaces), before + 1);
    EXPECT_EQ(scene->GetDestLayerFeatureAdd(), myPlaces);
    // Saved: the file on disk names the model.
    EXPECT_TRUE(TestSupport::ReadFile(UserData("Myplace.kml")).contains("cloud.las"));
}

TEST_F(TreeCommands, BufferResultsAndSearchResultsJoinTheirLayers)
{
    EKC::EKLayer* myPlaces = tree->GetMyPlaceLayer();
    const int before = FeatureCount(myPlaces);
    tree->setCurrentItem(rootFolder);
    EKC::EKFeature* buffer = TreeTest::MakeFeature(EKC::EKGeometry::GEO_POLYGON, "b").release();
    tree->SlotAddBufferDataToNode(QString::fromUtf8("缓冲区"), buffer);
    ASSERT_EQ(rootFolder->childCount(), 1);
    KVRQTreeWidgetItem* item = rootFolder->child(rootFolder->childCount() - 1);
    EXPECT_EQ(item->text(0), QString::fromUtf8("缓冲区"));
    EXPECT_EQ(item->GetType(), KVR::KVRIK_POLYGON);
    EXPECT_EQ(item->GetData(), buffer);
    EXPECT_EQ(item->checkState(0), Qt::Checked);
    EXPECT_FALSE(buffer->IsFloating());

    EKC::EKFeature* found = TreeTest::MakeFeature(EKC::EKGeometry::GEO_MARKER, "结果").release();
    tree->SlotAddFeatureToMyPlace(found);
    EXPECT_EQ(rootFolder->child(0)->GetData(), found);
    // Both the buffer polygon and the search result count as features of my places, hence two more
    // than at the start.
    EXPECT_EQ(FeatureCount(myPlaces), before + 2);
}
