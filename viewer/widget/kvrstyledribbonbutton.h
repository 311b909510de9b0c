#pragma once

#include <QString>

namespace KVR {

class KVRRibbonButton;

// A ribbon button without a parent whose icon resource is its background picture, drawn by the
// plain style builder or, for buttons that carry or look like they carry a menu, the menu one.
KVRRibbonButton* CreateStyledRibbonButton(const QString& strText, const QString& strIcon, bool bMenuStyle,
                                          const QString& strToolTip = QString());

} // namespace KVR
