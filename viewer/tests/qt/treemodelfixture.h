// A scene tree model on an unstarted engine's scene with the tree's four fixed items; my places
// stand on a KML layer the test writes, which is the scene's destination layer for new features.
#pragma once

#include "layertoolfixture.h"

#include "model/kvrtreewidgetmodel.h"
#include "tool/kvrtreewidgettool.h"
#include "widget/kvrqtreewidgetitem.h"
#include "widget/kvrtreeitemkinds.h"

#include "ekfeaturearray.h"
#include "ekglobe3dscene.h"
#include "testfiles.h"

#include <QDir>
#include <QObject>
#include <QPair>
#include <QStringList>
#include <QTreeWidget>

#include <functional>
#include <memory>

namespace TreeModelTest {

// The tree widget owns the model and, through sceneRoot, the fixed items, so the plain pointers to
// them hold only until TearDown resets the tree. The records start empty for each test, as the
// signals are connected at the end of SetUp.
class TreeModelTest : public LayerToolTest::LayerToolTest
{
protected:
    void SetUp() override
    {
        LayerToolTest::SetUp();
        // A fatal failure in the base only leaves the base's SetUp, so it has to be checked here
        // before the engine and scene are used.
        if (HasFatalFailure())
            return;

        tree = std::make_unique<QTreeWidget>();
        model = new KVR::KVRTreeWidgetModel(tree.get());
        model->SetEngine(&engine);

        sceneRoot = NewFixedItem("三维场景", KVR::KVRIK_SCENE_ROOT);
        // From here the tree owns sceneRoot, and the three items added to it below are deleted
        // along with it.
        tree->addTopLevelItem(sceneRoot);
        myPlaceItem = NewFixedItem("我的地标", KVR::KVRIK_FEATURE_LAYER);
        layerRoot = NewFixedItem("图层", KVR::KVRIK_LAYER_ROOT);
        terrainRoot = NewFixedItem("地形", KVR::KVRIK_TERRAIN_ROOT);
        sceneRoot->addChild(myPlaceItem);
        sceneRoot->addChild(layerRoot);
        sceneRoot->addChild(terrainRoot);
        model->SetSceneRootItem(sceneRoot);
        model->SetMyPlaceItem(myPlaceItem);
        model->SetLayerRootItem(layerRoot);
        model->SetTerrainRootItem(terrainRoot);

        const QString folder = sceneEngine.appData.Path() + "/Orvanta/UserData";
        ASSERT_TRUE(QDir().mkpath(folder));
        myPlacesPath = folder + "/Myplace.kml";
        // The file has to exist before AddLayer opens it. Its document holds a single Folder,
        // which becomes the only top-level feature.
        ASSERT_TRUE(TestSupport::WriteFile(myPlacesPath,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml xmlns=\"http://www.opengis.net/kml/2.2\">"
            "<Document><Folder><name>我的地标</name></Folder></Document></kml>\n"));
        myPlaces = AddLayer(myPlacesPath);
        ASSERT_NE(myPlaces, nullptr);
        myPlaceItem->SetData(myPlaces);
        EKC::EKFeatureArray top;
        myPlaces->GetAllFeature(top, false);
        // Builds the items for the layer's top-level features below the my places item. The one
        // Folder of the KML thus appears as child(0), which the following assertions confirm by
        // its type.
        model->GetTreeWidgetTool()->AddFeatureArrayToItem(myPlaceItem, top, 1);
        myPlacesRootFolder = myPlaceItem->child(0);
        ASSERT_NE(myPlacesRootFolder, nullptr);
        ASSERT_EQ(myPlacesRootFolder->GetType(), int(KVR::KVRIK_FOLDER));
        myPlaces->SetEditable(true);
        scene->SetDestLayerFeatureAdd(myPlaces);

        // Connected after the layer is in place, so nothing emitted during the set-up is recorded.
        // The lambdas write to the fixture, which outlives the model because TearDown deletes the
        // tree first.
        QObject::connect(model, &KVR::KVRTreeWidgetModel::SignalRecordUserOperation,
                         [this](const QString& operation, const QString& status, const QString& target) {
                             records.append(QStringList{operation, status, target});
                         });
        QObject::connect(model, &KVR::KVRTreeWidgetModel::SignalSetCurItem,
                         [this](KVR::KVRQTreeWidgetItem* item) { currentItems.append(item); });
        QObject::connect(model, &KVR::KVRTreeWidgetModel::SignalShowProjectionConfigDialog,
                         [this](const QString& path, bool showDefault) {
                             projectionRequests.append(qMakePair(path, showDefault));
                         });
    }

    // Also runs when SetUp stopped early; resetting a tree that was never created does nothing.
    void TearDown() override
    {
        // The items and the model go before the scene they point into.
        tree.reset();
        LayerToolTest::TearDown();
    }

    std::unique_ptr<QTreeWidget> tree;
    KVR::KVRTreeWidgetModel* model = nullptr; // owned by the tree
    KVR::KVRQTreeWidgetItem* sceneRoot = nullptr;
    KVR::KVRQTreeWidgetItem* myPlaceItem = nullptr;
    KVR::KVRQTreeWidgetItem* layerRoot = nullptr;
    KVR::KVRQTreeWidgetItem* terrainRoot = nullptr;
    KVR::KVRQTreeWidgetItem* myPlacesRootFolder = nullptr;
    EKC::EKLayer* myPlaces = nullptr;
    QString myPlacesPath;

    // What the model emitted: usage records as {operation, status, target}, items made current,
    // projection dialog requests as (path, show-default flag).
    QList<QStringList> records;
    // Pointers as emitted, not kept alive: an item deleted later leaves a dangling entry that may
    // only be compared.
    QList<KVR::KVRQTreeWidgetItem*> currentItems;
    QList<QPair<QString, bool>> projectionRequests;

private:
    // Gives the item the state shared by the four fixed items: checked, and neither deletable nor
    // renamable. It is returned without a parent, so the caller must put it into the tree, which
    // then owns it.
    static KVR::KVRQTreeWidgetItem* NewFixedItem(const QString& text, int kind)
    {
        auto* item = new KVR::KVRQTreeWidgetItem();
        item->setText(0, text);
        item->SetType(kind);
        item->SetCheckState(0, Qt::Checked);
        item->SetDeletable(false);
        item->SetRenamable(false);
        return item;
    }
};

} // namespace TreeModelTest
