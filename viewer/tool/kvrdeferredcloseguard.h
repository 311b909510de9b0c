#pragma once

#include <QPointer>
#include <QWidget>

namespace KVR {

class KVRDeferredCloseFilter;

// Held around a call that may run a nested event loop on a widget deleted on close: a close
// meanwhile still hides the widget and runs its close handling, but the deletion waits until
// the outermost guard of that widget ends. Guards nest; a refused close is no close.
class KVRDeferredCloseGuard
{
public:
    explicit KVRDeferredCloseGuard(QWidget* pWidget);
    ~KVRDeferredCloseGuard();

    KVRDeferredCloseGuard(const KVRDeferredCloseGuard&) = delete;
    KVRDeferredCloseGuard& operator=(const KVRDeferredCloseGuard&) = delete;

private:
    QPointer<QWidget> m_pWidget;
    QPointer<KVRDeferredCloseFilter> m_pFilter;
};

} // namespace KVR
