#include "widget/kvrstyledribbonbutton.h"

#include "widget/kvrribbonbutton.h"
#include "widget/kvrribbonstylesheets.h"

namespace KVR {

KVRRibbonButton* CreateStyledRibbonButton(const QString& strText, const QString& strIcon, bool bMenuStyle,
                                          const QString& strToolTip)
{
    auto* button = new KVRRibbonButton(strText, QString(), nullptr);
    button->setStyleSheet(bMenuStyle ? GetMenuToolButtonStyleSheet(strIcon) : GetToolButtonStyleSheet(strIcon));
    if (!strToolTip.isEmpty())
        button->setToolTip(strToolTip);
    return button;
}

} // namespace KVR
