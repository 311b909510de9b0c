// Times loading a 50,000-point shapefile through the scene tree model (read, style, tree items)
// against an OGR loop that keeps every feature it reads (what any in-memory reader must do) and
// the vector plug-in's plain Read of the same file, in the same run.
#include "benchpointshapefile.h"
#include "benchapplication.h"
#include "enginefixture.h"

#include "dialog/kvrprompt.h"
#include "model/kvrtreewidgetmodel.h"
#include "widget/kvrqtreewidgetitem.h"
#include "widget/kvrtreeitemkinds.h"

#include "ekfeaturelist.h"
#include "ekglobe3dscene.h"
#include "eklayer.h"
#include "eklayers.h"
#include "ekpluginmanager.h"
#include "ekvectorsource.h"

#include <QFile>
#include <QTreeWidget>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

using namespace EKC;
using ViewerBench::MsSince;

namespace {

const int kPoints = 50000;

// The plug-in the scene would pick for the file, reading it on its own; -1 when it cannot.
double PluginRead(const QString& path, int& count)
{
    std::unique_ptr<EKPlugin> plugin(m_gPluginManager.FindPluginByExt("AccessorPlugin", ".shp"));
    auto* source = dynamic_cast<EKVectorSource*>(plugin.get());
    if (!source)
        return -1.0;
    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<EKFeatureList> list(source->Read(path.toUtf8().constData(), ""));
    const double ms = MsSince(start);
    count = list ? list->GetCount() : 0;
    return ms;
}

// Features read by OGR and kept until the end; -1 when the file does not open.
double OgrKeepingLoop(const QString& path, int& count)
{
    const auto start = std::chrono::steady_clock::now();
    GDALDataset* dataset = GDALDataset::Open(path.toUtf8().constData(), GDAL_OF_VECTOR);
    OGRLayer* layer = dataset ? dataset->GetLayer(0) : nullptr;
    if (!layer) {
        GDALClose(dataset);
        return -1.0;
    }
    std::vector<OGRFeature*> kept;
    while (OGRFeature* feature = layer->GetNextFeature())
        kept.push_back(feature);
    for (OGRFeature* feature : kept)
        OGRFeature::DestroyFeature(feature);
    GDALClose(dataset);
    count = static_cast<int>(kept.size());
    return MsSince(start);
}

} // namespace

int main(int argc, char** argv)
{
    ViewerBench::BenchApplication app(argc, argv);

    EngineTest::SceneEngine sceneEngine;
    const QString path = sceneEngine.appData.Path() + "/points.shp";
    if (!ViewerBench::WritePointShapefile(path, kPoints)) {
        std::printf("writing the shapefile failed\n");
        return 1;
    }
    KVR::KVRPrompt::SetAnswerer([](const KVR::KVRPromptRequest& request) {
        std::printf("unexpected prompt: %s\n", request.text.toUtf8().constData());
        return QVariant(0);
    });

    // A first read brings the file into the page cache for both timings.
    int warmCount = 0;
    if (PluginRead(path, warmCount) < 0.0 || warmCount != kPoints) {
        std::printf("the vector plug-in read %d of %d points\n", warmCount, kPoints);
        return 1;
    }
    int readCount = 0;
    const double readMs = PluginRead(path, readCount);
    int ogrCount = 0;
    const double ogrMs = OgrKeepingLoop(path, ogrCount);
    if (ogrCount != kPoints) {
        std::printf("the OGR loop read %d of %d points\n", ogrCount, kPoints);
        return 1;
    }

    QTreeWidget tree;
    auto* model = new KVR::KVRTreeWidgetModel(&tree);
    model->SetEngine(&sceneEngine.engine);
    auto* sceneRoot = new KVR::KVRQTreeWidgetItem();
    sceneRoot->SetType(KVR::KVRIK_SCENE_ROOT);
    tree.addTopLevelItem(sceneRoot);
    auto* layerRoot = new KVR::KVRQTreeWidgetItem();
    layerRoot->SetType(KVR::KVRIK_LAYER_ROOT);
    sceneRoot->addChild(layerRoot);
    model->SetSceneRootItem(sceneRoot);
    model->SetLayerRootItem(layerRoot);

    const auto start = std::chrono::steady_clock::now();
    model->AddLayerData({path});
    const double addMs = MsSince(start);

    // The scene's part alone, afterwards on a copy of the file.
    const QString copy = sceneEngine.appData.Path() + "/copy.shp";
    for (const char* ext : {".shp", ".shx", ".dbf"})
        QFile::copy(sceneEngine.appData.Path() + "/points" + ext, sceneEngine.appData.Path() + "/copy" + ext);
    const auto engineStart = std::chrono::steady_clock::now();
    EKLayer* engineLayer = sceneEngine.engine.scene->GetLayers()->AddLayer(copy.toUtf8().constData(), "", 0);
    const double engineMs = MsSince(engineStart);
    if (!engineLayer) {
        std::printf("the scene did not add the copy\n");
        return 1;
    }
    sceneEngine.engine.scene->GetLayers()->RemoveLayer(engineLayer);

    const KVR::KVRQTreeWidgetItem* item = layerRoot->child(0);
    const int items = item ? item->childCount() : 0;
    if (items != kPoints) {
        std::printf("AddLayerData made %d of %d feature items\n", items, kPoints);
        return 1;
    }
    std::printf("shapefile of %d points with 2 fields\n", kPoints);
    std::printf("  AddLayerData (read, style, items) %9.1f ms\n", addMs);
    std::printf("    the scene's AddLayer alone     %9.1f ms (measured on a copy)\n", engineMs);
    std::printf("  plug-in Read                      %9.1f ms\n", readMs);
    std::printf("  OGR loop keeping features         %9.1f ms\n", ogrMs);
    std::printf("  ratio to the OGR keeping loop     %9.2f\n", addMs / ogrMs);
    std::printf("  ratio to Read                     %9.2f\n", addMs / readMs);
    std::printf("  share outside Read                %9.0f %%\n", 100.0 * (addMs - readMs) / addMs);
    KVR::KVRPrompt::SetAnswerer(nullptr);
    return 0;
}
