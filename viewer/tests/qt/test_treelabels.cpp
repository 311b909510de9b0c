// Labels set from the tree: by a field, and the visible distance of shapefile labels.
#include "treeinteractionfixture.h"

#include "window/kvrglobals.h"

#include "ekgeometry.h"
#include "eklabel.h"
#include "eklabelstyle.h"

using namespace TreeInteractionTest;

namespace {

// Passing true also fetches features inside folders, which KML layers need; false would give the
// top level alone.
EKC::EKFeatureArray FeaturesOf(EKC::EKLayer* layer)
{
    EKC::EKFeatureArray features;
    layer->GetAllFeature(features, true);
    return features;
}

// Gives every feature's geometry a styled label at the distance.
void LabelAll(EKC::EKLayer* layer, double distance)
{
    EKC::EKFeatureArray features = FeaturesOf(layer);
    for (int i = 0; i < features.GetSize(); ++i) {
        // A feature without geometry, such as a folder, has nothing to carry a label. Distances
        // skips the same features.
        if (!features[i]->GetGeometry())
            continue;
        // Style and label are locals that end with each pass, so they must be handed over through
        // the Copy setters.
        EKC::EKLabelStyle style;
        style.SetMaxVisibleDistance(distance);
        EKC::EKLabel label("l");
        label.SetStyleCopy(&style);
        features[i]->GetGeometry()->SetLabelCopy(&label);
    }
}

// Call LabelAll on the layer first: the label and its style are read without a null check.
QList<double> Distances(EKC::EKLayer* layer)
{
    QList<double> distances;
    EKC::EKFeatureArray features = FeaturesOf(layer);
    for (int i = 0; i < features.GetSize(); ++i)
        if (features[i]->GetGeometry())
            distances << features[i]->GetGeometry()->GetLabel()->GetStyle()->GetMaxVisibleDistance();
    return distances;
}

} // namespace

class TreeLabels : public TreeInteractionTest::TreeInteractionTest
{
};

TEST_F(TreeLabels, AFieldNamesGeometriesAndItemsAndBecomesTheLayersAlias)
{
    KVRQTreeWidgetItem* shp = LoadPoints("s.shp", {"甲", "乙"});
    ASSERT_NE(shp, nullptr);
    EKC::EKFeatureArray features = FeaturesOf(LayerOf(shp));
    ASSERT_EQ(features.GetSize(), 2);
    for (int i = 0; i < shp->childCount(); ++i) {
        // Geometry and item both start with a placeholder, so the names found later must come from
        // the slot.
        FeatureOf(shp->child(i))->GetGeometry()->SetName("x");
        shp->child(i)->setText(0, "x");
    }

    tree->SlotSetFeatureArrayText(features, "name", true);

    QStringList names;
    QStringList texts;
    for (int i = 0; i < shp->childCount(); ++i) {
        names << QString::fromLocal8Bit(FeatureOf(shp->child(i))->GetGeometry()->GetName().Cstr());
        texts << shp->child(i)->text(0);
    }
    // The order of the items is not part of the test. Sorted by code point, 乙 (U+4E59) comes
    // before 甲 (U+7532).
    names.sort();
    EXPECT_EQ(names, (QStringList{"乙", "甲"}));
    EXPECT_EQ(texts.size(), 2);
    // Compares each item with its own feature; the sorted list above would still match if two
    // names were swapped.
    for (int i = 0; i < texts.size(); ++i)
        EXPECT_EQ(texts[i], QString::fromLocal8Bit(FeatureOf(shp->child(i))->GetGeometry()->GetName().Cstr()));
    EXPECT_EQ(std::string(LayerOf(shp)->GetAlias().Cstr()), "name");
}

TEST_F(TreeLabels, VisibleDistanceReachesOnlyShapefilesNotOnTheServer)
{
    struct Case
    {
        const char* file;
        const char* alias;
        bool changed;
    };
    // The alias is compared without regard to case but as a whole: onSERVER blocks the change,
    // OnServer2 does not. The KML layer has an empty alias like plain.shp, so its file kind alone
    // keeps it unchanged.
    const Case cases[] = {
        {"plain.shp", "", true},
        {"other.shp", "OnServer2", true},
        {"server.shp", "onSERVER", false},
        {"places.kml", "", false},
    };
    QList<KVRQTreeWidgetItem*> items;
    for (const Case& c : cases) {
        const QString file = QString::fromUtf8(c.file);
        KVRQTreeWidgetItem* item = file.endsWith("kml") ? LoadKml(file, {"k"}) : LoadPoints(file, {"p"});
        ASSERT_NE(item, nullptr) << c.file;
        LayerOf(item)->SetAlias(c.alias);
        LabelAll(LayerOf(item), 10.0);
        items << item;
    }
    // The global outlives this test, so its value is put back right after the slot has run.
    const double saved = KVR::g_dMaxVisibleDistance;
    KVR::g_dMaxVisibleDistance = 1234.0;
    tree->SlotSetLabelMaxVisibleDistance(1234.0);
    KVR::g_dMaxVisibleDistance = saved;
    for (int i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(cases[i].file);
        // Each layer holds one labelled geometry, so the list has one entry: plain.shp goes from
        // 10 to 1234, server.shp stays at 10.
        EXPECT_EQ(Distances(LayerOf(items[i])), QList<double>{cases[i].changed ? 1234.0 : 10.0});
    }
}
