#pragma once

#include <QList>
#include <QObject>
#include <QPointF>

#include <atomic>

namespace KVR {

// Converts points (x longitude, y latitude, degrees) between the WGS84, GCJ02 and BD09 offsets
// on the conversion dialog's worker thread. Type codes: 0 WGS84->GCJ02, 1 GCJ02->WGS84,
// 2 WGS84->BD09, 3 BD09->WGS84, 4 GCJ02->BD09, 5 BD09->GCJ02; any other code gives (0, 0).
class KVRCorrectCoordinateWorker : public QObject
{
    Q_OBJECT

public:
    KVRCorrectCoordinateWorker();

    // Emits progress as the filled share in whole percent grows (and for the last point), then
    // the result; a set stop flag ends the run before the next point without a result.
    void CorrectCoordinates(const QList<QPointF>& points, int type);

    // Set from the GUI thread; never cleared again.
    void Stop() { m_bStop.store(true, std::memory_order_relaxed); }
    bool IsStopped() const { return m_bStop.load(std::memory_order_relaxed); }

signals:
    void SignalCorrectProgress(int nProgress);
    void SignalCorrectResult(QList<QPointF> listPoints);

private:
    std::atomic<bool> m_bStop{false};
};

} // namespace KVR
