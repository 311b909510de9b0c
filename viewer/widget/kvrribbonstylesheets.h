#pragma once

#include <QString>

namespace KVR {

// Style sheets shared by the ribbon tabs.
QString GetMenuStyleSheet(int nWidth);
// For menus whose items carry icons.
QString GetIconMenuStyleSheet(int nWidth);
// A ribbon button whose icon is its background image, with the text below it.
QString GetToolButtonStyleSheet(const QString& strIcon);
// As GetToolButtonStyleSheet, for buttons that carry or look like they carry a menu.
QString GetMenuToolButtonStyleSheet(const QString& strIcon);

} // namespace KVR
