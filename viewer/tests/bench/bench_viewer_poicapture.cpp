// Timings of the POI capture's local work: 50,000 GCJ02 POIs in pages of 20 filtered by a
// 50-vertex WGS84 polygon, and the kept rows' table saved as CSV (best of three), against
// "ogr2ogr -f CSV -clipsrc <polygon WKT>" of the same WGS84 points read from a CSV in the same
// run; prints seconds and the ratio. Filling the seven-column table with the kept POIs is timed
// on its own, outside the ratio.
#include "benchapplication.h"
#include "benchbest.h"
#include "model/kvrsearchpluginmodel.h"

#include "ekmath.h"
#include "ekpoint.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTableWidget>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <vector>

using namespace KVR;

namespace {

const int kPois = 50000;
const int kPageSize = 20;
const int kVertices = 50;
const int kRounds = 3;
const double kCenterLon = 116.4;
const double kCenterLat = 39.9;

// A star of 50 corners around the centre, stored closed as drawn rings are.
std::vector<EKC::EKPoint2d> Polygon()
{
    std::vector<EKC::EKPoint2d> ring;
    for (int i = 0; i < kVertices; ++i) {
        const double angle = 2.0 * M_PI * i / kVertices;
        const double radius = i % 2 == 0 ? 0.45 : 0.3;
        ring.emplace_back(kCenterLon + radius * std::cos(angle), kCenterLat + radius * std::sin(angle));
    }
    ring.push_back(ring.front());
    return ring;
}

QString Wkt(const std::vector<EKC::EKPoint2d>& ring)
{
    QStringList points;
    for (const EKC::EKPoint2d& p : ring)
        points << QString::number(p.x, 'f', 9) + ' ' + QString::number(p.y, 'f', 9);
    return QStringLiteral("POLYGON((%1))").arg(points.join(QStringLiteral(", ")));
}

// Pages of POIs spread over a square around the polygon, as the service answers them (GCJ02);
// csv gets the same points with the WGS84 positions that the filter tests.
QList<KVRSearchResult> Pages(QByteArray& csv)
{
    QList<KVRSearchResult> pages;
    csv = "name,address,tel,gcjlon,gcjlat,lon,lat\r\n";
    unsigned state = 12345;
    const auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return double((state >> 8) & 0xFFFF) / 65535.0;
    };
    for (int i = 0; i < kPois; ++i) {
        if (i % kPageSize == 0) {
            pages.append(KVRSearchResult());
            pages.last().strStatus = QStringLiteral("1");
            pages.last().nInfoCode = 10000;
        }
        double lon = 0, lat = 0;
        EKC::EKMath::WGS84ToGCJ02(kCenterLon - 0.5 + next(), kCenterLat - 0.5 + next(), lon, lat);
        KVRSearchResultPoi poi;
        poi.strName = QStringLiteral("兴趣点%1").arg(i);
        poi.strAddress = QStringLiteral("东城区%1号").arg(i % 977);
        poi.strTel = QStringLiteral("010-%1").arg(60000000 + i);
        poi.strLocation = QString::number(lon, 'f', 6) + ' ' + QString::number(lat, 'f', 6);
        pages.last().listPoi.append(poi);
        QString wgs;
        KVRSearchPluginModel::GCJ02TextToWGS84(poi.strLocation, wgs);
        csv += QStringLiteral("%1,%2,%3,%4,%5\r\n")
                   .arg(poi.strName, poi.strAddress, poi.strTel, QString(poi.strLocation).replace(' ', ','),
                        wgs.replace(' ', ','))
                   .toUtf8();
    }
    return pages;
}

// What the capture dialog shows for each kept POI: name, address, phone, AMap and WGS84 positions.
void FillTable(QTableWidget& table, const QList<KVRSearchResult>& kept)
{
    for (const KVRSearchResult& result : kept) {
        for (const KVRSearchResultPoi& poi : result.listPoi) {
            QString wgs;
            KVRSearchPluginModel::GCJ02TextToWGS84(poi.strLocation, wgs);
            const QStringList gcjParts = poi.strLocation.split(' ');
            const QStringList wgsParts = wgs.split(' ');
            const int row = table.rowCount();
            table.insertRow(row);
            const QString cells[] = {poi.strName,         poi.strAddress,      poi.strTel,         gcjParts.value(0),
                                     gcjParts.value(1),  wgsParts.value(0),   wgsParts.value(1)};
            for (int column = 0; column < 7; ++column)
                table.setItem(row, column, new QTableWidgetItem(cells[column]));
        }
    }
}

bool RunOgr2ogr(const QString& input, const QString& output, const QString& wkt)
{
    QFile::remove(output);
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(QStringLiteral("ogr2ogr"),
                  {QStringLiteral("-f"), QStringLiteral("CSV"), QStringLiteral("-clipsrc"), wkt, QStringLiteral("-oo"),
                   QStringLiteral("X_POSSIBLE_NAMES=lon"), QStringLiteral("-oo"), QStringLiteral("Y_POSSIBLE_NAMES=lat"),
                   output, input});
    return process.waitForFinished(600000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

int CountLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return int(file.readAll().count('\n'));
}

} // namespace

int main(int argc, char** argv)
{
    ViewerBench::BenchApplication app(argc, argv);

    QTemporaryDir dir;
    QByteArray csv;
    const QList<KVRSearchResult> pages = Pages(csv);
    const std::vector<EKC::EKPoint2d> ring = Polygon();
    const QString input = dir.filePath(QStringLiteral("pois.csv"));
    {
        QFile file(input);
        if (!dir.isValid() || !file.open(QIODevice::WriteOnly) || file.write(csv) != csv.size()) {
            std::printf("writing the input failed\n");
            return 1;
        }
    }

    // The table the save reads, filled once from one filter run.
    QList<KVRSearchResult> kept;
    KVRSearchPluginModel::FilterResultsInPolygon(pages, kept, ring.data(), int(ring.size()));
    int nKept = 0;
    for (const KVRSearchResult& result : kept)
        nKept += result.listPoi.size();
    QTableWidget table(0, 7);
    table.setHorizontalHeaderLabels({QStringLiteral("名称"), QStringLiteral("地址"), QStringLiteral("电话"),
                                     QStringLiteral("高德经度"), QStringLiteral("高德纬度"), QStringLiteral("经度"),
                                     QStringLiteral("纬度")});
    QElapsedTimer fillTimer;
    fillTimer.start();
    FillTable(table, kept);
    const double fill = double(fillTimer.nsecsElapsed()) / 1e9;

    const QString saved = dir.filePath(QStringLiteral("saved.csv"));
    const double filter = ViewerBench::BestSeconds(kRounds, [&] {
        QList<KVRSearchResult> filtered;
        KVRSearchPluginModel::FilterResultsInPolygon(pages, filtered, ring.data(), int(ring.size()));
        return filtered.size() == pages.size();
    });
    const double save = ViewerBench::BestSeconds(kRounds, [&] { return KVRSearchPluginModel::SaveTableToCsv(saved, &table); });
    const QString clipped = dir.filePath(QStringLiteral("clipped.csv"));
    const QString wkt = Wkt(ring);
    const double ogr = ViewerBench::BestSeconds(kRounds, [&] { return RunOgr2ogr(input, clipped, wkt); });

    const int ogrRows = CountLines(clipped) - 1;
    const int savedRows = CountLines(saved) - 1;
    if (filter < 0 || save < 0 || ogr < 0 || ogrRows != nKept || savedRows != nKept) {
        std::printf("a step failed or the results differ: kept %d, saved %d, ogr2ogr %d\n", nKept, savedRows, ogrRows);
        return 1;
    }
    std::printf("%d POIs, %d-vertex polygon, %d kept\n", kPois, kVertices, nKept);
    std::printf("filter %.3f s + CSV save %.3f s = %.3f s, ogr2ogr -clipsrc %.3f s, ratio %.2f (target <= 0.5)\n",
                filter, save, filter + save, ogr, (filter + save) / ogr);
    std::printf("table fill of %d rows x 7 columns (outside the ratio): %.3f s\n", nKept, fill);
    return 0;
}
