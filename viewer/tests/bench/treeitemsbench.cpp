// Timing of showing a large feature array in the scene tree, against plain Qt tree items.
#include "tool/kvrtreewidgettool.h"
#include "widget/kvrqtreewidgetitem.h"
#include "widget/kvrtreeitemkinds.h"

#include "ekfeature.h"
#include "ekfeaturearray.h"
#include "ekgeopoint3d.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTextCodec>
#include <QTreeWidget>

#include <clocale>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace EKC;
using namespace KVR;

namespace {

// Times how long KVRTreeWidgetTool takes to put point features under a layer item, with plain Qt
// items as the yardstick. Each run builds and shows its own tree before the clock starts, and
// includes the event processing that follows the inserts. The tool runs on half the features, on
// all of them, and once more on that last array, so main can report growth and the cost of
// features it has already converted.
constexpr int kFeatures = 50000;

double ToolMillis(const EKFeatureArray& features)
{
    QTreeWidget tree;
    tree.resize(300, 600);
    tree.show();
    // The tree takes ownership with addTopLevelItem and deletes the item, children included, when
    // it goes out of scope.
    auto* layerItem = new KVRQTreeWidgetItem();
    layerItem->SetType(KVRIK_FEATURE_LAYER);
    layerItem->SetCheckState(0, Qt::Checked);
    tree.addTopLevelItem(layerItem);
    KVRTreeWidgetTool tool;
    QElapsedTimer timer;
    timer.start();
    tool.AddFeatureArrayToItem(layerItem, features, 1);
    // Runs the events queued by the inserts while the clock is still going; PlainMillis does the
    // same, which keeps the two comparable.
    QCoreApplication::processEvents();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    std::printf("  tool: %d items under the layer item\n", layerItem->childCount());
    return ms;
}

double PlainMillis()
{
    QTreeWidget tree;
    tree.resize(300, 600);
    tree.show();
    auto* parent = new QTreeWidgetItem();
    tree.addTopLevelItem(parent);
    parent->setExpanded(true);
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kFeatures; ++i) {
        auto* item = new QTreeWidgetItem();
        item->setText(0, QString::number(i));
        // Inserting at the front shifts the existing children each time, and the item added last
        // ends up on top.
        parent->insertChild(0, item);
    }
    QCoreApplication::processEvents();
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    std::setlocale(LC_NUMERIC, "C");

    // Owns the features of all runs, since the arrays are filled with bare pointers. It must
    // outlive each array; when the vector grows, only the owning pointers move, not the features.
    std::vector<std::unique_ptr<EKFeature>> owned;
    // Each run gets fresh points: the tool turns them into markers.
    auto points = [&owned](int nCount) {
        EKFeatureArray features;
        for (int i = 0; i < nCount; ++i) {
            auto feature = std::make_unique<EKFeature>();
            // Points lie 0.0001 degrees apart along latitude 30, so no two share a place, and each
            // is named by its index.
            auto* point = new EKGeoPoint3D(100.0 + i * 1e-4, 30.0, 0.0);
            point->SetName(std::to_string(i).c_str());
            feature->SetGeometryDirectly(point);
            features.Add(feature.get());
            owned.push_back(std::move(feature));
        }
        return features;
    };

    const double plain = PlainMillis();
    // Half the features first: linear work takes half the time.
    const double half = ToolMillis(points(kFeatures / 2));
    // Kept in a variable, unlike the half-size array, because the markers run needs these same
    // features after the tool has changed them.
    const EKFeatureArray features = points(kFeatures);
    const double tool = ToolMillis(features);
    // The same features again, now markers, as a file of placemarks gives them.
    const double markers = ToolMillis(features);
    std::printf("bench_viewer_tree_items: %d point features\n", kFeatures);
    std::printf("  AddFeatureArrayToItem: %.1f ms\n", tool);
    std::printf("  AddFeatureArrayToItem of the markers they became: %.1f ms\n", markers);
    std::printf("  plain QTreeWidgetItem inserts: %.1f ms\n", plain);
    std::printf("  ratio (tool / plain): %.2f\n", plain > 0 ? tool / plain : 0.0);
    // Twice the features: about 2 means linear work, about 4 quadratic. The check on half avoids
    // dividing by zero.
    std::printf("  growth (%d / %d features): %.2f\n", kFeatures, kFeatures / 2, half > 0 ? tool / half : 0.0);
    return 0;
}
