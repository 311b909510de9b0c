/*
 * Turns redraw callbacks into queued updates of one attached widget; the relay's own address
 * travels as the callback's context number.
 */
#include "widget/kvrinvalidaterelay.h"

#include "ekinvalidatehandler.h"

namespace KVR {

KVRInvalidateRelay* KVRInvalidateRelay::Instance()
{
    static KVRInvalidateRelay* relay = new KVRInvalidateRelay;
    return relay;
}

void KVRInvalidateRelay::Attach(QWidget* widget)
{
    m_widget = widget;
    EKC::EKInvalidateHandler::SetHandler(&KVRInvalidateRelay::Request, (uint64_t)(uintptr_t)this);
}

void KVRInvalidateRelay::Detach(QWidget* widget)
{
    // A widget already replaced by a later Attach must not cut off its successor.
    if (m_widget != widget)
        return;
    EKC::EKInvalidateHandler::SetHandler(nullptr, 0);
    m_widget = nullptr;
}

void KVRInvalidateRelay::Request(uint64_t context)
{
    if (context == 0)
        return;
    // Found by name at run time, so UpdateWidget must remain a slot or invokable.
    QMetaObject::invokeMethod(reinterpret_cast<KVRInvalidateRelay*>((uintptr_t)context), "UpdateWidget",
                              Qt::QueuedConnection);
}

void KVRInvalidateRelay::UpdateWidget()
{
    if (m_widget)
        m_widget->update();
}

} // namespace KVR
