/*
 * Creates ribbon buttons that carry text but no icon, and gives them the plain or the menu style
 * sheet built around the picture's resource path.
 */
#include "widget/kvrstyledribbonbutton.h"

#include "widget/kvrribbonbutton.h"
#include "widget/kvrribbonstylesheets.h"

namespace KVR {

QString RibbonIconPath(const QString& strIcon)
{
    return QStringLiteral(":/Images/kvr_icon/") + strIcon;
}

KVRRibbonButton* CreateStyledRibbonButton(const QString& strText, const QString& strIcon, const QString& strToolTip,
                                          KVRRibbonButtonStyle style)
{
    // The button has no parent yet, so the caller has to put it under one or delete it.
    auto* button = new KVRRibbonButton(strText, QString(), nullptr);
    const QString path = RibbonIconPath(strIcon);
    button->setStyleSheet(style == KVRRibbonButtonStyle::Menu ? GetMenuToolButtonStyleSheet(path)
                                                               : GetToolButtonStyleSheet(path));
    if (!strToolTip.isEmpty())
        button->setToolTip(strToolTip);
    return button;
}

} // namespace KVR
