/*
 * Fills a row with one widget and puts stretches around it according to a placement number.
 */
#include "widget/kvrhboxlayout.h"

namespace KVR {

KVRHBoxLayout::KVRHBoxLayout(QWidget* pWidget, int nPlacement, int nStretch, Qt::Alignment alignment)
{
    if (!pWidget)
        return;
    switch (nPlacement) {
    case 0:
        // Equal stretches on both sides share the spare width evenly, which centres a widget whose
        // own stretch is 0.
        addStretch(1);
        addWidget(pWidget, nStretch, alignment);
        addStretch(1);
        break;
    case 1:
        addWidget(pWidget, nStretch, alignment);
        addStretch(1);
        break;
    case 2:
        addWidget(pWidget, nStretch, alignment);
        break;
    default:
        break;
    }
}

void KVRHBoxLayout::ClearMarginsAndSpacing(QBoxLayout* pLayout)
{
    if (!pLayout)
        return;
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->setSpacing(0);
}

} // namespace KVR
