// Timing of the cloud browser's grid: SetNodeList of 10,000 nodes (a name search may return that
// many), items and icons included, against a plain QListWidget in icon mode filled with the same
// names and icons. Both run in the same process, offscreen, and the ratio is printed.
#include "tool/kvrlistiwidgettool.h"
#include "widget/kvrcloudlistwidget.h"

#include "clouddatapage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QIcon>
#include <QListWidget>
#include <QPixmap>
#include <QTextCodec>

#include <clocale>
#include <cstdio>

using namespace KVR;

namespace {

const int kNodes = 10000;
const int kRounds = 5;

QList<KVRResultData> Nodes()
{
    static const char* const kSuffixes[] = {".kml.zip", ".shp.zip", ".dwg.zip", ".tif.zip"};
    QList<KVRResultData> nodes;
    nodes.reserve(kNodes);
    for (int i = 0; i < kNodes; ++i) {
        KVRResultData node;
        node.guid = QStringLiteral("guid-%1").arg(i);
        node.parentGuid = QStringLiteral("folder-%1").arg(i / 100);
        if (i % 10 == 0) {
            node.nodeType = KVRCloudLayerFolder;
            node.nodeName = QStringLiteral("文件夹-%1").arg(i);
        } else {
            node.nodeType = KVRCloudLayerFile;
            node.nodeName = QStringLiteral("图层-%1").arg(i) + QLatin1String(kSuffixes[i % 4]);
        }
        nodes.append(node);
    }
    return nodes;
}

double Milliseconds(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");

    const QList<KVRResultData> nodes = Nodes();
    // The plain list shows what the grid shows: the same texts and icon files.
    QStringList texts;
    QStringList icons;
    for (const KVRResultData& node : nodes) {
        texts << (node.nodeType == KVRCloudLayerFile ? KVRListIWidgetTool::WithoutLastExtension(node.nodeName)
                                                     : node.nodeName);
        icons << KVRListIWidgetTool::GetItemIconPath(node);
    }

    CloudDataPage page;
    page.resize(900, 600);
    page.show();
    QListWidget plain;
    plain.setViewMode(QListView::IconMode);
    plain.setResizeMode(QListView::Adjust);
    plain.setMovement(QListView::Static);
    plain.setIconSize(QSize(70, 80));
    plain.setSpacing(20);
    plain.resize(900, 600);
    plain.show();

    double gridMs = 0;
    double plainMs = 0;
    QElapsedTimer timer;
    // One round of each first, so neither pays for loading the pictures.
    for (int round = 0; round <= kRounds; ++round) {
        timer.start();
        page.Show(nodes);
        QApplication::processEvents();
        if (round > 0)
            gridMs += Milliseconds(timer);

        timer.start();
        plain.clear();
        for (int i = 0; i < kNodes; ++i) {
            auto* item = new QListWidgetItem(QIcon(QPixmap(icons[i])), texts[i]);
            item->setSizeHint(QSize(108, 80));
            plain.addItem(item);
        }
        QApplication::processEvents();
        if (round > 0)
            plainMs += Milliseconds(timer);
    }
    if (page.findChild<KVRCloudListWidget*>()->count() != kNodes || plain.count() != kNodes) {
        std::printf("filling the grids failed\n");
        return 1;
    }
    gridMs /= kRounds;
    plainMs /= kRounds;
    std::printf("Cloud grid, %d nodes with icons (%d rounds)\n", kNodes, kRounds);
    std::printf("  KVRCloudDataWidget::SetNodeList  %8.1f ms per fill\n", gridMs);
    std::printf("  QListWidget icon mode            %8.1f ms per fill\n", plainMs);
    std::printf("  ratio                            %8.2f\n", gridMs / plainMs);
    return 0;
}
