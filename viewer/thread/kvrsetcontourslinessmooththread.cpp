/*
 * Walks a snapshot of a layer's features on a worker thread and replaces polyline shapes by
 * splines in place. A stop request is seen between features, so those already smoothed stay
 * smoothed.
 */
#include "thread/kvrsetcontourslinessmooththread.h"

#include "ekfeature.h"
#include "ekfeaturearray.h"
#include "ekgeopolyline3d.h"
#include "eklayer.h"

#include <QDebug>

namespace KVR {

KVRSetContoursLinesSmoothThread::KVRSetContoursLinesSmoothThread(EKC::EKLayer* pLayer, QObject* parent)
    : QThread(parent)
    , m_pLayer(pLayer)
{
}

void KVRSetContoursLinesSmoothThread::run()
{
    if (!m_pLayer)
        return;
    EKC::EKFeatureArray features;
    m_pLayer->GetAllFeature(features, false);
    const int count = features.GetSize();
    qDebug() << QStringLiteral("开始等高线线的平滑，feature数量：") << count;
    for (int i = 0; i < count; ++i) {
        if (m_bStop.load()) {
            qDebug() << QStringLiteral("平滑线程收到退出命令");
            return;
        }
        // Null features and ones without geometry are skipped.
        EKC::EKGeometry* geometry = features[i] ? features[i]->GetGeometry() : nullptr;
        if (geometry && geometry->GetType() == EKC::EKGeometry::GEO_POLYLINE) {
            static_cast<EKC::EKGeoPolyline3D*>(geometry)->SmoothToSpline(1);
            // Progress counts list positions but is sent for polylines only: position 1 of 4 gives
            // 0.5, and a last feature of another type means 1.0 is not sent.
            emit SignalSetContoursLinesSmoothProcess(float(i + 1) / float(count));
        }
    }
    qDebug() << QStringLiteral("等高线平滑完成后线程退出");
}

} // namespace KVR
