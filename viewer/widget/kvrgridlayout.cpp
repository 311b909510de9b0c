/*
 * Provides a default grid and a helper that zeroes margins, ignoring null.
 */
#include "widget/kvrgridlayout.h"

namespace KVR {

KVRGridLayout::KVRGridLayout() = default;

void KVRGridLayout::ClearMargins(QLayout* pLayout)
{
    if (pLayout)
        pLayout->setContentsMargins(0, 0, 0, 0);
}

} // namespace KVR
