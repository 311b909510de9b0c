// Timings of the cloud client: listing a folder of 10,000 nodes from the fake cloud against a plain
// GET of the same reply parsed once, and reading back 10,000 plots of 100 vertices against
// splitting and converting their point texts alone. Both pairs run in the same process and print
// their ratio.
#include "tool/kvrcloudplotdata.h"
#include "tool/kvrcloudservicetool.h"
#include "tool/kvronlinesettings.h"

#include "fakecloud.h"

#include "ekfeaturearray.h"
#include "ekpoint.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTextCodec>

#include <clocale>
#include <cstdio>

using namespace KVR;

namespace {

// Used for both measurements: the nodes in the listed folder and the plots read back.
const int kNodes = 10000;
const int kRounds = 10;

double Milliseconds(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// A plain GET of the listing through the logged-in manager, parsed once; the node count.
int PlainListing(QNetworkAccessManager* manager, const QString& url)
{
    // Borrowing the tool's manager sends the request within the session it has logged in. The
    // local event loop waits for the reply. An error yields a document without nodes and so a
    // count of 0, which the warm-up check in main would reject.
    QNetworkReply* reply = manager->get(QNetworkRequest(QUrl(url)));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QJsonDocument document = QJsonDocument::fromJson(reply->readAll());
    reply->deleteLater();
    return document.object().value("datas").toArray().size();
}

QString PointsOf(int plot)
{
    // Each plot is shifted by 1e-5 degrees, so the texts differ. Vertex 2 of plot 3 is at
    // 116.00023, 39.0002 with height 1.0. The array size, the loop bound and the count passed on
    // must stay equal.
    EKC::EKPoint3d points[100];
    for (int i = 0; i < 100; ++i)
        points[i] = EKC::EKPoint3d(116.0 + plot * 1e-5 + i * 1e-4, 39.0 + i * 1e-4, i * 0.5);
    return KVRCloudPlotData::PointsText(points, 100);
}

// Splits and converts the point texts alone; the sum keeps the work from being dropped.
double SplitOnly(const QList<KVRResultData>& nodes)
{
    // Uses the same separators as the point texts: a semicolon between vertices and a comma
    // between coordinates. With 10,000 plots of 100 vertices that is 3,000,000 conversions.
    double sum = 0;
    for (const KVRResultData& node : nodes)
        for (const QString& part : node.points.split(QLatin1Char(';')))
            for (const QString& value : part.split(QLatin1Char(',')))
                sum += value.toDouble();
    return sum;
}

} // namespace

int main(int argc, char** argv)
{
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    QCoreApplication app(argc, argv);
    // Must follow the application object, because on Unix Qt's constructor adopts the locale of
    // the environment. The C numeric locale keeps the decimal point a dot in the C library's
    // conversions.
    std::setlocale(LC_NUMERIC, "C");

    TestSupport::FakeCloud cloud;
    TestSupport::FakeCloudAccount account;
    account.account = "bench";
    account.password = "bench";
    const QString user = cloud.AddAccount(account);
    // The inner call makes KVRRoot under the user and the outer one makes KVRLayer inside it. What
    // is kept is the guid of KVRLayer, the folder that receives all the files.
    const QString folder = cloud.AddNode(cloud.AddNode(user, "KVRRoot", KVRCloudLayerFolder), "KVRLayer", KVRCloudLayerFolder);
    for (int i = 0; i < kNodes; ++i)
        cloud.AddNode(folder, QStringLiteral("图层-%1.shp.zip").arg(i), KVRCloudLayerFile);
    // Has to be set before the login, so that the tool talks to the local fake server.
    KVROnlineSettings::SetValueForTest("Servers/WebServer", cloud.BaseUrl());

    KVRCloudServiceTool tool;
    if (!tool.LoginLegacy(account.account, account.password)) {
        std::printf("login at the fake cloud failed\n");
        return 1;
    }
    // Joined without a separator, so BaseUrl() has to end with a slash.
    const QString url = cloud.BaseUrl() + "kvrcloud/queryChildNode.action?nodeGuid=" + folder;
    QList<KVRResultData> nodes;
    // One round of each first, so neither pays for the first connection.
    if (!tool.GetChildNode(folder, nodes) || nodes.size() != kNodes || PlainListing(tool.GetNetworkManager(), url) != kNodes) {
        std::printf("listing the folder failed\n");
        return 1;
    }
    double toolMs = 0;
    double plainMs = 0;
    QElapsedTimer timer;
    // The two listings alternate, so a slow spell of the machine hits both. The results are not
    // checked in here; the counts were verified in the warm-up above.
    for (int round = 0; round < kRounds; ++round) {
        timer.start();
        tool.GetChildNode(folder, nodes);
        toolMs += Milliseconds(timer);
        timer.start();
        PlainListing(tool.GetNetworkManager(), url);
        plainMs += Milliseconds(timer);
    }
    // These are means over the rounds, unlike the best-of figures in other benches, so a single
    // slow round does show.
    toolMs /= kRounds;
    plainMs /= kRounds;
    std::printf("GetChildNode, folder of %d nodes (%d rounds)\n", kNodes, kRounds);
    std::printf("  GetChildNode                  %8.1f ms per call\n", toolMs);
    std::printf("  QNetworkAccessManager + JSON  %8.1f ms per call\n", plainMs);
    std::printf("  ratio                         %8.2f\n", toolMs / plainMs);

    // The plots are built before the timer starts, so formatting their point texts is not counted
    // as reading time.
    QList<KVRResultData> plots;
    plots.reserve(kNodes);
    for (int i = 0; i < kNodes; ++i) {
        KVRResultData plot;
        plot.nodeType = KVRCloudPlot;
        plot.nodeName = QStringLiteral("线-%1").arg(i);
        // Stored as text and converted with toInt() at the call below, so that conversion is part
        // of the measured read.
        plot.featureType = "1";
        plot.points = PointsOf(i);
        plot.outColor = "#ff0000ff";
        plot.lineWidth = "2";
        plots.append(plot);
    }
    timer.start();
    EKC::EKFeatureArray features;
    for (const KVRResultData& plot : plots)
        AppendPlotFeature(plot, plot.featureType.toInt(), features);
    const double readMs = Milliseconds(timer);
    // The count must be taken before the features are released. Both happen after the reading time
    // is stored, so the release costs AppendPlotFeature nothing.
    const int made = features.GetSize();
    EKC::ReleaseFeatures(features);
    timer.start();
    const double sum = SplitOnly(plots);
    const double splitMs = Milliseconds(timer);
    std::printf("AppendPlotFeature, %d lines of 100 vertices (%d features, checksum %.0f)\n", kNodes, made, sum);
    std::printf("  AppendPlotFeature             %8.1f ms\n", readMs);
    std::printf("  QString::split + toDouble     %8.1f ms\n", splitMs);
    // Splitting and converting is work the reader needs in any case, so the part above 1 is what
    // building the features adds.
    std::printf("  ratio                         %8.2f\n", readMs / splitMs);
    return 0;
}
