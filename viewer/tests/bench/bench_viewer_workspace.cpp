// Times reading a workspace of 200 point shapefiles into the scene tree (layers read, items
// built) and writing it, against adding the same files through the tree model in the same run.
#include "benchpointshapefile.h"
#include "benchapplication.h"
#include "enginefixture.h"

#include "dialog/kvrprompt.h"
#include "model/kvrtreewidgetmodel.h"
#include "tool/kvrtreewidgettool.h"
#include "widget/kvrqtreewidgetitem.h"
#include "widget/kvrscenedatatreewidget.h"

#include "ekdatamanager.h"
#include "ekglobe3dscene.h"
#include "eklayers.h"

#include <QDir>
#include <QStringList>

#include <cstdio>

using ViewerBench::MsSince;

namespace {

// Writes the shapefiles, adds them to a tree, saves the tree as a workspace, empties the scene and
// loads the workspace back. Adding the files serves as the yardstick for loading, as both end with
// the same layer items. The order matters: saving needs the filled tree, and loading needs the
// emptied one. Results are printed only if both ways gave 200 layer items with 1,000 points each.
const int kLayers = 200;
const int kPoints = 1000;

// Layer items holding every point, or -1 when one falls short.
int FullLayerItems(const KVR::KVRQTreeWidgetItem* layerRoot)
{
    for (int i = 0; i < layerRoot->childCount(); ++i) {
        // One short layer spoils the whole count. An empty root gives 0, which main rejects as
        // well, since it expects kLayers.
        if (layerRoot->child(i)->childCount() != kPoints)
            return -1;
    }
    return layerRoot->childCount();
}

} // namespace

int main(int argc, char** argv)
{
    ViewerBench::BenchApplication app(argc, argv);

    EngineTest::SceneEngine sceneEngine;
    EKC::EKGlobe3DScene* scene = sceneEngine.engine.scene;
    const QString folder = sceneEngine.appData.Path() + "/data";
    QDir().mkpath(folder);
    QStringList paths;
    for (int i = 0; i < kLayers; ++i) {
        // The number is padded to three digits, so i = 7 gives layer007.shp.
        paths << QString("%1/layer%2.shp").arg(folder).arg(i, 3, 10, QLatin1Char('0'));
        if (!ViewerBench::WritePointShapefile(paths.last(), kPoints)) {
            std::printf("writing %s failed\n", paths.last().toUtf8().constData());
            return 1;
        }
    }
    // Keeps an unexpected prompt from halting the run: its text is printed and the answer is 0.
    KVR::KVRPrompt::SetAnswerer([](const KVR::KVRPromptRequest& request) {
        std::printf("unexpected prompt: %s\n", request.text.toUtf8().constData());
        return QVariant(0);
    });

    KVR::KVRSceneDataTreeWidget tree;
    tree.SetEngine(&sceneEngine.engine);
    KVR::KVRQTreeWidgetItem* layerRoot = tree.GetLayerRootItem();

    auto start = std::chrono::steady_clock::now();
    tree.GetTreeModel()->AddLayerData(paths);
    const double addMs = MsSince(start);
    // Counted after the clock was read and before the tree is cleared below, which would lose the
    // number.
    const int addedItems = FullLayerItems(layerRoot);

    const QString workspace = sceneEngine.appData.Path() + "/bench.gws";
    start = std::chrono::steady_clock::now();
    const bool saved = tree.SaveProjectFile(workspace);
    const double saveMs = MsSince(start);

    // Items, layers and datasets all go, so that loading starts from an empty scene and the later
    // count cannot include items left from the add. The root item itself stays, as layerRoot is
    // used again afterwards.
    KVR::KVRTreeWidgetTool().ClearChildren(layerRoot);
    scene->GetLayers()->RemoveAllLayer();
    scene->GetDataManager()->RemoveAllDataset();

    const EKC::EKString file(workspace.toUtf8().constData());
    start = std::chrono::steady_clock::now();
    const bool loaded = tree.LoadProjectFile(file, file);
    // Part of the timed span because AddLayerData builds its items too; without this the ratio
    // would compare unequal work.
    tree.AddProjectDataNode();
    const double loadMs = MsSince(start);
    const int loadedItems = FullLayerItems(layerRoot);

    // A partial add, save or load would make the times meaningless, so this ends with exit code 1
    // instead of printing them.
    if (addedItems != kLayers || !saved || !loaded || loadedItems != kLayers) {
        std::printf("add made %d layer items, save %d, load %d made %d layer items of %d\n", addedItems, int(saved),
                    int(loaded), loadedItems, kLayers);
        return 1;
    }
    std::printf("workspace of %d point shapefiles, %d points each\n", kLayers, kPoints);
    std::printf("  LoadProjectFile + items          %9.1f ms\n", loadMs);
    std::printf("  SaveProjectFile                  %9.1f ms\n", saveMs);
    std::printf("  AddLayerData of the same files   %9.1f ms\n", addMs);
    std::printf("  ratio load / add                 %9.2f\n", loadMs / addMs);
    KVR::KVRPrompt::SetAnswerer(nullptr);
    return 0;
}
