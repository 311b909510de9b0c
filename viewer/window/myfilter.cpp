/*
 * Declines each native event by returning false, leaving message and result untouched.
 */
#include "window/myfilter.h"

namespace KVR {

bool MyFilter::nativeEventFilter(const QByteArray& eventType, void* message, long* result)
{
    Q_UNUSED(eventType);
    Q_UNUSED(message);
    Q_UNUSED(result);
    return false;
}

} // namespace KVR
