/*
 * Attaches one shared filter to a widget, counts the guards on it, and lets the last guard remove
 * it and repeat a deletion it held back.
 */
#include "tool/kvrdeferredcloseguard.h"

#include "tool/kvrdeferredclosefilter.h"

namespace KVR {

KVRDeferredCloseGuard::KVRDeferredCloseGuard(QWidget* pWidget)
    : m_pWidget(pWidget)
{
    if (!pWidget)
        return;
    // Direct children only, so that a child widget's filter is not taken.
    m_pFilter = pWidget->findChild<KVRDeferredCloseFilter*>(QString(), Qt::FindDirectChildrenOnly);
    if (!m_pFilter)
        m_pFilter = new KVRDeferredCloseFilter(pWidget);
    ++m_pFilter->m_nDepth;
}

KVRDeferredCloseGuard::~KVRDeferredCloseGuard()
{
    if (!m_pWidget || !m_pFilter || --m_pFilter->m_nDepth > 0)
        return;
    const bool bDelete = m_pFilter->DeleteWanted(m_pWidget);
    delete m_pFilter.data();
    if (bDelete)
        m_pWidget->deleteLater();
}

} // namespace KVR
