#pragma once

#include <QString>

namespace KVR {

class KVRRibbonButton;

enum class KVRRibbonButtonStyle
{
    Plain,
    // Carries, or looks like it carries, a menu.
    Menu,
};

// A ribbon button without its own icon whose picture is the style sheet's background, taken from
// the resource below ":/Images/kvr_icon/".
KVRRibbonButton* CreateStyledRibbonButton(const QString& strText, const QString& strIcon, const QString& strToolTip,
                                          KVRRibbonButtonStyle style = KVRRibbonButtonStyle::Plain);

// The full resource path of a ribbon picture.
QString RibbonIconPath(const QString& strIcon);

} // namespace KVR
