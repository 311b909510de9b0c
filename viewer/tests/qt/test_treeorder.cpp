/*
 * Drives the tree model's move and drag commands for layers and terrains and checks that the tree
 * items and the engine's list stay in the same order. Both kinds run through one shared list of
 * steps: RunSteps calls the command through a member pointer, then compares the names, the counts
 * and the index behind each item. The steps build on each other, so their order matters. A last
 * test drags onto unsuitable targets and expects nothing to move.
 */
#include "treemodelfixture.h"

#include "gdalrasterfixtures.h"

#include "ekfeature.h"
#include "ekterrain.h"
#include "ekterrains.h"
#include "testfiles.h"

#include <functional>

using namespace KVR;

namespace {

// One step on the items named; expected is the order of the names afterwards.
struct Step
{
    const char* op; // top, up, down, bottom, or drag (onto target)
    const char* item;
    const char* target;
    QStringList expected;
};

class TreeOrder : public TreeModelTest::TreeModelTest
{
protected:
    void SetUp() override
    {
        TreeModelTest::SetUp();
        if (HasFatalFailure())
            return;
        // The layer root holds every layer of the scene here.
        model->GetLayerTool()->RemoveLayer(myPlaces);
        // Neither the item nor the fixture may keep pointing to the layer removed above. With it
        // gone, the root's child count can be compared with the scene's layer count.
        myPlaceItem->SetData(nullptr);
        myPlaces = nullptr;
    }

    // Searches the direct children and returns the first match, or null. The steps name items by
    // their text, so names must be unique under the root.
    KVRQTreeWidgetItem* Named(QTreeWidgetItem* root, const char* name) const
    {
        for (int i = 0; i < root->childCount(); ++i) {
            if (root->child(i)->text(0) == QLatin1String(name))
                return static_cast<KVRQTreeWidgetItem*>(root->child(i));
        }
        return nullptr;
    }

    static QStringList Names(QTreeWidgetItem* root)
    {
        QStringList names;
        for (int i = 0; i < root->childCount(); ++i)
            names << root->child(i)->text(0);
        return names;
    }

    // Runs the steps; after each the names are in the expected order and child i stands for
    // index i of the engine list (indexOf answers it).
    // The model's moves for one kind of item.
    struct Moves
    {
        void (KVRTreeWidgetModel::*top)(KVRQTreeWidgetItem*);
        void (KVRTreeWidgetModel::*up)(KVRQTreeWidgetItem*);
        void (KVRTreeWidgetModel::*down)(KVRQTreeWidgetItem*);
        void (KVRTreeWidgetModel::*bottom)(KVRQTreeWidgetItem*);
        KVRQTreeWidgetItem* (KVRTreeWidgetModel::*drag)(KVRQTreeWidgetItem*, KVRQTreeWidgetItem*);
    };

    KVRQTreeWidgetItem* Apply(const Moves& moves, const QString& op, KVRQTreeWidgetItem* item,
                              KVRQTreeWidgetItem* target)
    {
        if (op == "drag")
            return (model->*moves.drag)(item, target);
        // Any name other than top, up, down and drag ends up at bottom, so a new operation needs
        // its own branch here.
        const auto move = op == "top" ? moves.top : op == "up" ? moves.up : op == "down" ? moves.down : moves.bottom;
        (model->*move)(item);
        return nullptr;
    }

    // indexOf turns an item's data pointer into its place in the engine list and count gives that
    // list's length, so the same steps serve layers and terrains.
    void RunSteps(QTreeWidgetItem* root, const QList<Step>& steps, const std::function<int(void*)>& indexOf,
                  const std::function<int()>& count, const Moves& moves)
    {
        for (const Step& step : steps) {
            SCOPED_TRACE(QString("%1 %2 %3").arg(step.op, step.item, step.target ? step.target : "").toStdString());
            // Looked up by name at each step, so no item pointer is carried over from an earlier
            // move.
            KVRQTreeWidgetItem* item = Named(root, step.item);
            ASSERT_NE(item, nullptr);
            KVRQTreeWidgetItem* target = step.target ? Named(root, step.target) : nullptr;
            KVRQTreeWidgetItem* moved = Apply(moves, step.op, item, target);
            EXPECT_EQ(Names(root), step.expected);
            if (moved)
                EXPECT_EQ(moved->text(0), QLatin1String(step.item));
            ASSERT_EQ(root->childCount(), count());
            for (int i = 0; i < root->childCount(); ++i) {
                auto* child = static_cast<KVRQTreeWidgetItem*>(root->child(i));
                EXPECT_EQ(indexOf(child->GetData()), i) << child->text(0).toStdString();
            }
        }
    }
};

// The steps run on from each other and start from a, b, c. The first four push an end item
// outwards and must change nothing. In a drag the item takes the place its target held: from b, c,
// a, dragging b onto a puts it at index 2 and gives c, a, b; dragging it back onto c puts it at
// index 0 and gives b, c, a. So a drag down lands behind the target and a drag up before it.
const QList<Step> kSteps = {
    {"up", "a", nullptr, {"a", "b", "c"}},
    {"top", "a", nullptr, {"a", "b", "c"}},
    {"down", "c", nullptr, {"a", "b", "c"}},
    {"bottom", "c", nullptr, {"a", "b", "c"}},
    {"down", "a", nullptr, {"b", "a", "c"}},
    {"bottom", "b", nullptr, {"a", "c", "b"}},
    {"top", "b", nullptr, {"b", "a", "c"}},
    {"up", "c", nullptr, {"b", "c", "a"}},
    {"drag", "b", "a", {"c", "a", "b"}},
    {"drag", "b", "c", {"b", "c", "a"}},
    {"drag", "b", "c", {"c", "b", "a"}},
    {"drag", "a", "b", {"c", "a", "b"}},
};

// Items carry their check boxes as the features' visibility says.
void ExpectChecksFollowFeatures(QTreeWidgetItem* item, int& features, int& hidden)
{
    // Goes through the whole subtree and adds to the two counters, which the caller must set to
    // zero first.
    for (int i = 0; i < item->childCount(); ++i) {
        auto* child = static_cast<KVRQTreeWidgetItem*>(item->child(i));
        auto* feature = static_cast<EKC::EKFeature*>(child->GetData());
        if (feature && feature->GetType() == EKC::EKFeature::TYPE_FEATURE) {
            ++features;
            hidden += !feature->IsVisible();
            EXPECT_EQ(child->checkState(0), feature->IsVisible() ? Qt::Checked : Qt::Unchecked)
                << child->text(0).toStdString();
        }
        ExpectChecksFollowFeatures(child, features, hidden);
    }
}

TEST_F(TreeOrder, LayerMovesKeepTreeAndListInStep)
{
    EKC::EKLayer* a = nullptr;
    // Added in reverse, as a layer added later is expected at the front: index 0 is then a.kml,
    // which fits the a, b, c the steps start from. After the loop the pointer a holds that last
    // layer.
    for (const char* name : {"c", "b", "a"}) {
        const QString path = Path(QString("%1.kml").arg(name));
        ASSERT_TRUE(TestSupport::WriteFile(path,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document>"
            "<Placemark><name>p1</name><Point><coordinates>116,39,0</coordinates></Point></Placemark>"
            "<Placemark><name>p2</name><Point><coordinates>117,40,0</coordinates></Point></Placemark>"
            "</Document></kml>\n"));
        a = AddLayer(path);
        ASSERT_NE(a, nullptr);
    }
    EKC::EKLayers* layers = scene->GetLayers();
    ASSERT_EQ(layers->GetLayerCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EKC::EKLayer* layer = layers->GetLayer(i);
        // Puts an item at the layer's own engine index, so tree and list start out in the same
        // order.
        KVRQTreeWidgetItem* item = model->GetTreeWidgetTool()->AddTreeItemAt(
            layerRoot, QString::fromUtf8(layer->GetCaption().Cstr()), i, QIcon(), true);
        model->GetTreeWidgetTool()->SetLayerItemType(layer, item);
        ASSERT_EQ(item->GetType(), int(KVRIK_FEATURE_LAYER));
    }
    // Hidden behind the tree's back: the rebuilt children show it.
    EKC::EKFeatureArray features;
    a->GetAllFeature(features, true);
    ASSERT_EQ(features.GetSize(), 2);
    features[1]->SetVisible(false);

    RunSteps(
        layerRoot, kSteps,
        [&](void* data) { return layers->GetIndexInGroup(static_cast<EKC::EKLayer*>(data)); },
        [&] { return layers->GetLayerCount(); },
        {&KVRTreeWidgetModel::LayerToTop, &KVRTreeWidgetModel::LayerMoveUp, &KVRTreeWidgetModel::LayerMoveDown,
         &KVRTreeWidgetModel::LayerToBottom, &KVRTreeWidgetModel::MoveLayerToItem});

    for (int i = 0; i < layerRoot->childCount(); ++i) {
        SCOPED_TRACE(layerRoot->child(i)->text(0).toStdString());
        int count = 0;
        int hidden = 0;
        ExpectChecksFollowFeatures(layerRoot->child(i), count, hidden);
        EXPECT_EQ(count, 2);
        // The files have two points each and one of a's was hidden, so a counts 2 features with 1
        // hidden and the others 2 with 0.
        EXPECT_EQ(hidden, layerRoot->child(i)->text(0) == "a" ? 1 : 0);
    }
}

TEST_F(TreeOrder, TerrainMovesKeepTreeAndListInStep)
{
    for (const char* name : {"c", "b", "a"}) {
        const QString path = Path(QString("%1.tif").arg(name));
        GdalRasterTest::RasterSpec spec;
        spec.strSrs = "EPSG:4326";
        ASSERT_TRUE(GdalRasterTest::MakeRaster(path, "GTiff", spec));
        ASSERT_NE(scene->GetTerrains()->AddTerrain(path.toUtf8().constData()), nullptr);
    }
    EKC::EKTerrains* terrains = scene->GetTerrains();
    ASSERT_EQ(terrains->GetTerrainCount(), 3);
    // Must match the engine order, in which the terrain added last comes first.
    const char* names[] = {"a", "b", "c"};
    for (int i = 0; i < 3; ++i) {
        KVRQTreeWidgetItem* item =
            model->GetTreeWidgetTool()->AddTreeItemAt(terrainRoot, names[i], i, QIcon(), true);
        item->SetType(KVRIK_FILE_TERRAIN);
        item->SetData(terrains->GetTerrain(i));
    }
    // Hides b after its item was made. The moves must bring its check box into line, which the
    // last loop checks.
    terrains->GetTerrain(1)->SetVisible(false);

    RunSteps(
        terrainRoot, kSteps,
        [&](void* data) { return terrains->GetIndexInGroup(static_cast<EKC::EKTerrain*>(data)); },
        [&] { return terrains->GetTerrainCount(); },
        {&KVRTreeWidgetModel::TerrainToTop, &KVRTreeWidgetModel::TerrainMoveUp, &KVRTreeWidgetModel::TerrainMoveDown,
         &KVRTreeWidgetModel::TerrainToBottom, &KVRTreeWidgetModel::MoveTerrainToItem});

    for (int i = 0; i < terrainRoot->childCount(); ++i) {
        auto* item = static_cast<KVRQTreeWidgetItem*>(terrainRoot->child(i));
        SCOPED_TRACE(item->text(0).toStdString());
        EXPECT_EQ(item->GetType(), int(KVRIK_FILE_TERRAIN));
        auto* terrain = static_cast<EKC::EKTerrain*>(item->GetData());
        EXPECT_EQ(item->checkState(0), terrain->IsVisible() ? Qt::Checked : Qt::Unchecked);
    }
}

// A drag onto an item of another parent, or onto one standing for no listed layer, moves nothing.
TEST_F(TreeOrder, DragOntoStrangersRefused)
{
    const QString path = Path("d.kml");
    ASSERT_TRUE(TestSupport::WriteFile(path,
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document/></kml>\n"));
    EKC::EKLayer* layer = AddLayer(path);
    ASSERT_NE(layer, nullptr);
    KVRQTreeWidgetItem* item = model->GetTreeWidgetTool()->AddTreeItemAt(layerRoot, "d", 0, QIcon(), true);
    model->GetTreeWidgetTool()->SetLayerItemType(layer, item);
    // terrainRoot is no child of the item's parent, so the drag is refused with null.
    EXPECT_EQ(model->MoveLayerToItem(item, terrainRoot), nullptr);
    EXPECT_EQ(layerRoot->child(0), item);

    // This item sits under the right parent but is given no layer, so it has no place in the
    // engine list.
    KVRQTreeWidgetItem* stranger = model->GetTreeWidgetTool()->AddTreeItemAt(layerRoot, "x", 1, QIcon(), true);
    model->GetTreeWidgetTool()->AddTreeItemAt(layerRoot, "y", 2, QIcon(), true);
    EXPECT_EQ(model->MoveLayerToItem(item, stranger), nullptr);
    // The next item down stands for no layer either, so the move must change neither tree nor
    // list.
    model->LayerMoveDown(item);
    EXPECT_EQ(layerRoot->child(0), item);
    EXPECT_EQ(layerRoot->childCount(), 3);
    EXPECT_EQ(scene->GetLayers()->GetIndexInGroup(layer), 0);
}

} // namespace
