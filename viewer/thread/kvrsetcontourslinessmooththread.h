#pragma once

#include <QThread>

#include <atomic>

namespace EKC {
class EKLayer;
} // namespace EKC

namespace KVR {

// Smooths every polyline of a layer into a spline. The layer must stay hidden (not drawn) and
// untouched by other threads until finished().
class KVRSetContoursLinesSmoothThread : public QThread
{
    Q_OBJECT

public:
    // The layer is not owned.
    KVRSetContoursLinesSmoothThread(EKC::EKLayer* pLayer, QObject* parent);

    // Stops before the next feature.
    void RequestStop(bool bStop) { m_bStop.store(bStop); }

signals:
    void SignalSetContoursLinesSmoothProcess(float fProcess);

protected:
    void run() override;

private:
    EKC::EKLayer* m_pLayer;
    std::atomic<bool> m_bStop{false};
};

} // namespace KVR
