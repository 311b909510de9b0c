#pragma once

#include <QAbstractNativeEventFilter>

namespace KVR {

// The application's native event filter. X11 events are never consumed here: every event
// goes on to Qt.
class MyFilter : public QAbstractNativeEventFilter
{
public:
    bool nativeEventFilter(const QByteArray& eventType, void* message, long* result) override;
};

} // namespace KVR
