// Times a keyword search of the layer search tab over 200,000 named point features in two loaded
// shapefile layers (1 % of the names hold "road"), result tree filled, on the scene harness,
// against ogrinfo counting the same matches with an attribute filter on the same files.
#include "benchapplication.h"
#include "benchpointshapefile.h"
#include "ekglobe3dscene.h"
#include "enginefixture.h"

#include "dialog/kvrprompt.h"
#include "tool/kvrlayertool.h"
#include "widget/kvrlayersearchwidget.h"

#include "eklayer.h"
#include "eklayers.h"

#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>

using ViewerBench::MsSince;

namespace {

constexpr int kPerLayer = 100000;
constexpr int kRounds = 3;
constexpr int kMatches = 2 * kPerLayer / 100;

QString NameOf(int i)
{
    return i % 100 == 7 ? QString("road %1").arg(i) : QString("place %1").arg(i);
}

// The matches ogrinfo counted over the folder's layers; -1 when it did not run.
int OgrinfoCount(const QString& folder)
{
    QProcess process;
    process.start("ogrinfo", {"-ro", "-so", "-al", "-where", "NAME LIKE '%road%'", folder});
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
        return -1;
    int count = 0;
    const QString output = QString::fromUtf8(process.readAllStandardOutput());
    QRegularExpressionMatchIterator it = QRegularExpression("Feature Count: (\\d+)").globalMatch(output);
    while (it.hasNext())
        count += it.next().captured(1).toInt();
    return count;
}

} // namespace

int main(int argc, char** argv)
{
    ViewerBench::BenchApplication app(argc, argv);

    EngineTest::SceneEngine sceneEngine;
    const QString folder = sceneEngine.appData.Path() + "/data";
    QDir().mkpath(folder);
    KVR::KVRPrompt::SetAnswerer([](const KVR::KVRPromptRequest& request) {
        std::printf("unexpected prompt: %s\n", request.text.toUtf8().constData());
        return QVariant(0);
    });
    for (const char* name : {"/west.shp", "/east.shp"}) {
        const QString path = folder + name;
        if (!ViewerBench::WritePointShapefile(path, kPerLayer, NameOf)) {
            std::printf("could not write %s\n", path.toUtf8().constData());
            return 1;
        }
        EKC::EKLayer* layer = sceneEngine.engine.scene->GetLayers()->AddLayer(path.toUtf8().constData(), "", 0);
        if (!layer) {
            std::printf("could not load %s\n", path.toUtf8().constData());
            return 1;
        }
        // Named by the label field as the program's loading does.
        KVR::KVRLayerTool::StyleVectorFeatures(layer);
    }

    KVR::KVRLayerSearchWidget widget;
    widget.SetEngine(&sceneEngine.engine);
    widget.resize(300, 600);
    widget.findChild<QLineEdit*>()->setText("road");
    QPushButton* search = nullptr;
    for (QPushButton* button : widget.findChildren<QPushButton*>())
        if (button->toolTip() == QString::fromUtf8("搜索"))
            search = button;
    QTreeWidget* results = widget.findChild<QTreeWidget*>();

    // The best of a few rounds: the shared machine's load only ever adds time.
    double oursMs = 1e30;
    double ogrinfoMs = 1e30;
    for (int round = 0; round < kRounds; ++round) {
        auto start = std::chrono::steady_clock::now();
        search->click();
        oursMs = std::min(oursMs, MsSince(start));
        const QTreeWidgetItem* root = results->topLevelItem(0);
        if (!root || root->childCount() != kMatches) {
            std::printf("the search listed %d matches, not %d\n", root ? root->childCount() : 0, kMatches);
            return 1;
        }

        start = std::chrono::steady_clock::now();
        const int counted = OgrinfoCount(folder);
        ogrinfoMs = std::min(ogrinfoMs, MsSince(start));
        if (counted != kMatches) {
            std::printf("ogrinfo counted %d matches, not %d\n", counted, kMatches);
            return 1;
        }
    }
    std::printf("keyword \"road\" over %d features in two shapefile layers, %d matches\n", 2 * kPerLayer, kMatches);
    std::printf("  layer search (result tree filled)        %9.1f ms\n", oursMs);
    std::printf("  ogrinfo -ro -so -al -where NAME LIKE     %9.1f ms\n", ogrinfoMs);
    std::printf("  ratio layer search / ogrinfo (target <= 0.5) %6.2f\n", oursMs / ogrinfoMs);
    KVR::KVRPrompt::SetAnswerer(nullptr);
    return 0;
}
