/*
 * Samples a line's profile at a fixed spacing, names the sampled points by their distance and
 * writes them to one file. GenerateStationNum drives it: profile points are filtered to the
 * station positions, NameStations turns these into named stations, and the path's ending picks
 * WriteKml or WriteCsv. The class keeps no state but the static engine pointer, which has to be
 * set first because the profile analysis and the KML layer both come from its scene.
 */
#include "tool/kvrstationnumtool.h"

#include "ek3danalysis.h"
#include "ekfeature.h"
#include "ekfeaturearray.h"
#include "ekfile.h"
#include "ekgeopoint3d.h"
#include "ekglobe3dscene.h"
#include "eklayer.h"
#include "eklayers.h"
#include "engine/kvrengine.h"
#include "tool/kvrlayertool.h"

#include <QDebug>
#include <QTextStream>

namespace KVR {

KVREngine* KVRStationNumTool::m_pEngine = nullptr;

QList<KVRStationNumPoint> KVRStationNumTool::NameStations(const KVRStationNumParameter& p,
                                                          const QVector<EKC::EKPoint3d>& positions)
{
    QList<KVRStationNumPoint> stations;
    const int n = positions.size();
    // The width comes from the number of positions: 12 of them give 2 digits, so method 1 writes
    // kilometre 5 as "05". A longer number is kept whole.
    const int digits = QString::number(n).size();
    for (int j = 0; j < n; ++j) {
        // Widened before multiplying, since interval × j can pass the 32-bit range.
        const int64_t d = int64_t(p.interval) * j;
        // Kilometres of the station's own distance: 1500 m steps give K0, K1, K3.
        const QString kilometres = QString::number(d / 1000);
        QString name;
        switch (p.method) {
        case 0:
            name = p.prefix + kilometres;
            break;
        case 1:
            name = p.prefix + kilometres.rightJustified(digits, QLatin1Char('0'));
            break;
        case 2:
            // This continues the for loop, so no station is added while j goes on counting: 500 m
            // steps give 0+0, 0+500, then 1+500.
            if (j > 0 && d % 1000 == 0)
                continue;
            name = p.prefix + kilometres + "+" + QString::number(d % 1000);
            break;
        case 3:
            if (j > 0 && d % 1000 == 0)
                continue;
            name = p.prefix + QString::number(d % 1000);
            break;
        case 4:
            // Steps of 20 m give 0, 20, 40, 60 and 80; 100 m is left out and 120 m is "20" again,
            // so names repeat along the line.
            if (j > 0 && d % 100 == 0)
                continue;
            name = p.prefix + QString::number(d % 100);
            break;
        case 5:
            name = p.prefix + QString::number(d);
            break;
        // An unknown method still yields stations, with empty names.
        default:
            break;
        }
        stations.append({name, double(d), positions.at(j)});
    }
    return stations;
}

void KVRStationNumTool::GenerateStationNum(const KVRStationNumParameter& p)
{
    if (!m_pEngine || !m_pEngine->scene || p.enabled != 1)
        return;
    EKC::EK3DAnalysis* analysis = m_pEngine->scene->Get3DAnalysis();
    if (!analysis)
        return;
    EKC::EKArray<EKC::EKProfilePoint> points;
    double length = 0.0;
    EKC::EKPoint3d highest, lowest, start, end;
    if (!analysis->ProfileAnalyse(p.polyline, points, length, highest, lowest, start, end, double(p.interval))) {
        qDebug().noquote() << QStringLiteral("ProfileAnalyse等距离分割失败");
        return;
    }
    QVector<EKC::EKPoint3d> positions;
    for (int i = 0; i < points.GetSize(); ++i) {
        // The first point is kept whatever its marker, so station 0 is where the profile starts.
        // Later points with a nonzero marker are dropped, because NameStations takes the distance
        // from the index alone.
        if (i == 0 || points[i].m_nMarker == 0)
            positions.append(points[i].m_Point);
    }
    const QList<KVRStationNumPoint> stations = NameStations(p, positions);
    if (p.path.endsWith(QLatin1String("kml"), Qt::CaseInsensitive))
        WriteKml(p, stations);
    else
        WriteCsv(p, stations);
}

void KVRStationNumTool::WriteKml(const KVRStationNumParameter& p, const QList<KVRStationNumPoint>& stations)
{
    EKC::EKFeatureArray features;
    for (const KVRStationNumPoint& station : stations) {
        const QByteArray name = station.name.toLocal8Bit();
        EKC::EKGeoMarker marker;
        marker.SetPosition(station.position);
        marker.SetAltitudeMode(0);
        marker.SetText(name.constData());
        marker.SetName(name.constData());
        auto* feature = new EKC::EKFeature();
        // The marker lives for this pass only, so the feature needs a copy of it.
        feature->SetGeometryCopy(&marker);
        features.Add(feature);
    }
    EKC::EKLayer* layer = m_pEngine->scene->GetLayers()->AddLayer(p.path.toLocal8Bit().constData(), "", 0);
    if (layer)
        layer->AddFeatures(features);
    // The ones the layer did not take; the others go with it.
    for (int i = 0; i < features.GetSize(); ++i) {
        if (features[i]->IsFloating())
            delete features[i];
    }
    if (layer) {
        // Saving comes before the removal, which takes the export layer out of the scene again.
        layer->Save();
        KVRLayerTool(m_pEngine).RemoveLayer(layer);
    }
}

void KVRStationNumTool::WriteCsv(const KVRStationNumParameter& p, const QList<KVRStationNumPoint>& stations)
{
    QByteArray content;
    QTextStream out(&content, QIODevice::WriteOnly);
    out.setCodec("UTF-8");
    out << "Name," << "Distance," << "Longitude," << "Latitude," << "Elevation," << "\n";
    for (const KVRStationNumPoint& station : stations) {
        out << station.name << "," << station.distance << "," << station.position.x << "," << station.position.y
            << "," << station.position.z << "\n";
    }
    // Moves the stream's buffered text into content, whose data and size are read next.
    out.flush();
    EKC::EKFile::WriteReplacing(p.path.toLocal8Bit().constData(), content.constData(), size_t(content.size()));
}

} // namespace KVR
