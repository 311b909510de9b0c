// Times unchecking and checking a layer item of many point features through the tree's check
// handling (state propagation and feature visibility), for two sizes, against a plain loop over
// the same features' visibility.
#include "benchpointshapefile.h"
#include "benchapplication.h"
#include "ekglobe3dscene.h"
#include "enginefixture.h"

#include "dialog/kvrprompt.h"
#include "model/kvrtreewidgetmodel.h"
#include "widget/kvrqtreewidgetitem.h"
#include "widget/kvrscenedatatreewidget.h"

#include "ekfeature.h"
#include "ekfeaturearray.h"
#include "eklayer.h"

#include <QApplication>
#include <QDir>

#include <algorithm>
#include <cstdio>

using ViewerBench::MsSince;

namespace {

// Writes a point shapefile, loads it as a layer into a shown tree and times switching its check
// box off and on, then times setting visibility directly on the same features. Time does this for
// one size and fills a Timing; main runs it for 5,000 and 50,000 points in one engine and prints
// how the cost grows. Timings are printed only if both sizes loaded whole and ended up visible.
constexpr int kRounds = 3;

// checkMs and loopMs are the minimum over the rounds, while firstCheckMs keeps round 0 apart, so a
// cost paid only once still shows.
struct Timing
{
    int features = 0;
    double firstCheckMs = 0.0;
    double checkMs = 0.0;
    double loopMs = 0.0;
};

// Loads a layer of nPoints points into a fresh tree; false when it did not come out whole.
bool Time(EngineTest::SceneEngine& sceneEngine, int nPoints, Timing& timing)
{
    const QString path = sceneEngine.appData.Path() + QString("/data/points%1.shp").arg(nPoints);
    if (!ViewerBench::WritePointShapefile(path, nPoints))
        return false;
    KVR::KVRSceneDataTreeWidget tree;
    tree.SetEngine(&sceneEngine.engine);
    tree.resize(300, 600);
    tree.show();
    tree.ConnectItemChanged();
    tree.GetTreeModel()->AddLayerData({path});
    KVR::KVRQTreeWidgetItem* root = tree.GetLayerRootItem();
    KVR::KVRQTreeWidgetItem* layerItem = root->childCount() > 0 ? root->child(0) : nullptr;
    // One child item per point is required; a partly filled layer would give a time for fewer
    // features than reported.
    if (!layerItem || layerItem->childCount() != nPoints)
        return false;
    auto* layer = static_cast<EKC::EKLayer*>(layerItem->GetData());
    EKC::EKFeatureArray features;
    layer->GetAllFeature(features, true);

    // The best of a few rounds: the shared machine's load only ever adds time.
    timing.checkMs = timing.loopMs = 1e30;
    bool shown = true;
    for (int round = 0; round < kRounds; ++round) {
        auto start = std::chrono::steady_clock::now();
        // Both directions are timed and the item ends checked, so each round starts from the same
        // state and both calls are real changes.
        layerItem->setCheckState(0, Qt::Unchecked);
        layerItem->setCheckState(0, Qt::Checked);
        // Inside the timed span, so that work the tree put off to the event loop, such as
        // repainting, counts too.
        QCoreApplication::processEvents();
        const double ms = MsSince(start);
        if (round == 0)
            timing.firstCheckMs = ms;
        timing.checkMs = std::min(timing.checkMs, ms);
        // Looks at the last feature and the last child item as a sample that the change reached
        // the end of the list. One bad round makes the result false for good.
        shown = shown && layer->IsVisible() && features.GetSize() == nPoints &&
                features[nPoints - 1]->IsVisible() && layerItem->child(nPoints - 1)->checkState(0) == Qt::Checked;

        start = std::chrono::steady_clock::now();
        // Hides all, then shows all, like the two check changes: 5,000 features make 10,000
        // SetVisible calls.
        for (bool visible : {false, true}) {
            for (int i = 0; i < features.GetSize(); ++i)
                features[i]->SetVisible(visible);
        }
        timing.loopMs = std::min(timing.loopMs, MsSince(start));
    }
    timing.features = nPoints;
    return shown;
}

} // namespace

int main(int argc, char** argv)
{
    ViewerBench::BenchApplication app(argc, argv);

    EngineTest::SceneEngine sceneEngine;
    QDir().mkpath(sceneEngine.appData.Path() + "/data");
    // Answers any prompt with 0 and prints its text, so the run does not wait for a user.
    KVR::KVRPrompt::SetAnswerer([](const KVR::KVRPromptRequest& request) {
        std::printf("unexpected prompt: %s\n", request.text.toUtf8().constData());
        return QVariant(0);
    });

    Timing small;
    Timing large;
    if (!Time(sceneEngine, 5000, small) || !Time(sceneEngine, 50000, large)) {
        std::printf("the layer item did not hold every feature, or checking it did not show them\n");
        return 1;
    }
    std::printf("uncheck + check of a layer item of point features\n");
    for (const Timing& t : {small, large})
        std::printf("  %6d features: check handling %9.1f ms (first round %9.1f ms), plain visibility loop %9.2f ms\n",
                    t.features, t.checkMs, t.firstCheckMs, t.loopMs);
    // Ten times the features should cost about ten times as much; a ratio near 100 would point to
    // quadratic work.
    std::printf("  ratio 50000 / 5000 (linear: about 10)  %9.2f\n", large.checkMs / small.checkMs);
    std::printf("  ratio check handling / plain loop      %9.2f\n", large.checkMs / large.loopMs);
    KVR::KVRPrompt::SetAnswerer(nullptr);
    return 0;
}
