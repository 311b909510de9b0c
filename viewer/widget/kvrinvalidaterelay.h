#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <cstdint>

namespace KVR {

// Carries the device's redraw requests, which may come from any thread and at any time, to one
// widget on the GUI thread. There is one relay per process and it is never deleted, so a request
// still in flight when the widget goes finds the relay alive and the widget gone.
class KVRInvalidateRelay : public QObject
{
    Q_OBJECT

public:
    // Made on first use, which must be on the GUI thread.
    static KVRInvalidateRelay* Instance();

    // Sends the device's requests to the widget from now on.
    void Attach(QWidget* widget);
    // Switches the requests off when they go to this widget.
    void Detach(QWidget* widget);

    // The handler registered with the device: only queues a call to the relay.
    static void Request(uint64_t context);

public slots:
    void UpdateWidget();

private:
    KVRInvalidateRelay() = default;

    QPointer<QWidget> m_widget;
};

} // namespace KVR
