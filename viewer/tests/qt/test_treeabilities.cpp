/*
 * Checks which of delete, rename, copy, paste and cut the tree model allows for an item. The
 * answer depends on the item's kind and on whether the model knows it as one of its four fixed
 * items. Two tables list the expected answers, one for the fixed items and a null item, one for
 * kinds. Both go through AbilitiesOf(), which also compares the model's combined answer with its
 * single ones, so a rule changed in one place only fails here.
 */
#include "model/kvrtreewidgetmodel.h"
#include "widget/kvrqtreewidgetitem.h"
#include "widget/kvrtreeitemkinds.h"

#include <gtest/gtest.h>

#include <memory>

using namespace KVR;

namespace {

struct Abilities
{
    bool del, rename, copy, paste, cut;
};

// Returns the combined answer; a disagreeing single answer is reported as a failure without ending
// the test.
Abilities AbilitiesOf(const KVRTreeWidgetModel& model, KVRQTreeWidgetItem* item)
{
    Abilities a{};
    model.GetItemAbilities(item, a.del, a.rename, a.copy, a.paste, a.cut);
    // The single answers agree with the combined one.
    EXPECT_EQ(model.CanDelete(item), a.del);
    EXPECT_EQ(model.CanRename(item), a.rename);
    EXPECT_EQ(model.CanCopy(item), a.copy);
    EXPECT_EQ(model.CanPaste(item), a.paste);
    EXPECT_EQ(model.CanCut(item), a.cut);
    return a;
}

// Compares field by field, so a failure names the ability that differs.
void ExpectAbilities(const Abilities& actual, const Abilities& expected)
{
    EXPECT_EQ(actual.del, expected.del);
    EXPECT_EQ(actual.rename, expected.rename);
    EXPECT_EQ(actual.copy, expected.copy);
    EXPECT_EQ(actual.paste, expected.paste);
    EXPECT_EQ(actual.cut, expected.cut);
}

std::unique_ptr<KVRQTreeWidgetItem> ItemOfKind(int nKind)
{
    auto item = std::make_unique<KVRQTreeWidgetItem>();
    item->SetType(nKind);
    return item;
}

} // namespace

// Delete and cut are offered only where the deletion removes the object behind the item.
TEST(TreeAbilities, ByKindAndFixedItem)
{
    KVRTreeWidgetModel model;
    // The unique_ptrs keep ownership of the four items; the model is handed plain pointers.
    auto sceneRoot = ItemOfKind(KVRIK_SCENE_ROOT);
    // Has the same kind as an ordinary feature layer, which may be deleted and pasted into. As the
    // fixed item it must lose delete and keep only paste, so the fixed check has to win over the
    // kind.
    auto myPlaces = ItemOfKind(KVRIK_FEATURE_LAYER);
    auto layerRoot = ItemOfKind(KVRIK_LAYER_ROOT);
    auto terrainRoot = ItemOfKind(KVRIK_TERRAIN_ROOT);
    model.SetSceneRootItem(sceneRoot.get());
    model.SetMyPlaceItem(myPlaces.get());
    model.SetLayerRootItem(layerRoot.get());
    model.SetTerrainRootItem(terrainRoot.get());

    const Abilities none{false, false, false, false, false};
    const Abilities deleteOnly{true, false, false, false, false};
    const Abilities editable{true, true, true, true, true};
    // Kinds the deletion leaves alone: rename, copy and paste stay, delete and cut go.
    const Abilities keptObject{false, true, true, true, false};

    struct FixedCase
    {
        const char* name;
        KVRQTreeWidgetItem* item;
        Abilities expected;
    };
    const FixedCase fixed[] = {
        {"scene root", sceneRoot.get(), none},
        {"my places", myPlaces.get(), {false, false, false, true, false}},
        {"layer root", layerRoot.get(), none},
        {"terrain root", terrainRoot.get(), none},
        {"no item", nullptr, none},
    };
    for (const FixedCase& c : fixed) {
        SCOPED_TRACE(c.name);
        ExpectAbilities(AbilitiesOf(model, c.item), c.expected);
    }

    struct KindCase
    {
        int kind;
        Abilities expected;
    };
    // Plain numbers are tested among the named kinds. Between the first and last feature kind the
    // usual answer is keptObject, with editable and deleteOnly as exceptions, while 76 allows
    // nothing. A new kind needs its own row here.
    const KindCase kinds[] = {
        {KVRIK_NONE, none},
        {KVRIK_NET_LAYER, none},
        {KVRIK_NET_TERRAIN, none},
        {KVRIK_ZRC_LAYER, deleteOnly},
        {KVRIK_ZRC_TERRAIN, deleteOnly},
        {8, none},
        {KVRIK_IMAGE_LAYER, deleteOnly},
        {KVRIK_FEATURE_LAYER, {true, false, false, true, false}},
        {KVRIK_FEATURE_CACHE_LAYER, deleteOnly},
        {KVRIK_MODEL_LAYER, deleteOnly},
        {KVRIK_POINTCLOUD_LAYER, deleteOnly},
        {KVRIK_DATA_LAYER, none},
        {KVRIK_FILE_TERRAIN, deleteOnly},
        {16, none},
        {KVRIK_FOLDER, editable},
        {KVRIK_FEATURE_FIRST, keptObject},
        {KVRIK_MULTI_GEOMETRY, editable},
        {20, keptObject},
        {23, keptObject},
        {KVRIK_POINT, editable},
        {KVRIK_MARKER, editable},
        {KVRIK_POLYLINE, editable},
        {KVRIK_POLYGON, editable},
        {28, keptObject},
        {KVRIK_MODEL, editable},
        {30, keptObject},
        {47, keptObject},
        {KVRIK_GEOMETRY_405, deleteOnly},
        {49, keptObject},
        {51, keptObject},
        {KVRIK_GEOMETRY_409, deleteOnly},
        {53, keptObject},
        {KVRIK_FEATURE_LAST, keptObject},
        {76, none},
    };
    for (const KindCase& c : kinds) {
        SCOPED_TRACE(c.kind);
        // A fresh item is none of the fixed ones, so its kind alone decides.
        auto item = ItemOfKind(c.kind);
        ExpectAbilities(AbilitiesOf(model, item.get()), c.expected);
    }
}
