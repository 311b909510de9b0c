#pragma once

#include <QColor>

#include "ekcolor3.h"

namespace KVR {

class KVRSetColorWidget;

// Colour components in 0–1, alpha included.
void QColorToEKColor3(const QColor& color, EKC::EKColor3& out);
// The engine colour as a QColor; a given colour row shows it (with alpha) and keeps it.
QColor EKColor3ToQColor(const EKC::EKColor3& color, KVRSetColorWidget* row);

} // namespace KVR
