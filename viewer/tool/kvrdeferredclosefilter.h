// KVRDeferredCloseFilter: the event filter the deferred-close guards of one widget share.
#pragma once

#include <QEvent>
#include <QWidget>

namespace KVR {

// Shared by the guards of one widget: holds back its deferred deletion while any guard lives.
class KVRDeferredCloseFilter : public QObject
{
    Q_OBJECT

public:
    explicit KVRDeferredCloseFilter(QWidget* pWidget)
        : QObject(pWidget)
        , m_bDeleteOnClose(pWidget->testAttribute(Qt::WA_DeleteOnClose))
    {
        pWidget->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::DeferredDelete || watched != parent())
            return QObject::eventFilter(watched, event);
        m_bDeleteHeld = true;
        return true;
    }

    // True when the widget asked to be deleted while the guards lived: an accepted close
    // clears the attribute and posts the deletion, which may still be queued.
    bool DeleteWanted(const QWidget* pWidget) const
    {
        return m_bDeleteHeld || (m_bDeleteOnClose && !pWidget->testAttribute(Qt::WA_DeleteOnClose));
    }

    int m_nDepth = 0;

private:
    bool m_bDeleteOnClose;
    bool m_bDeleteHeld = false;
};

} // namespace KVR
