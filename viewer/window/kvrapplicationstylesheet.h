#pragma once

#include <QString>

namespace KVR {

// The style sheet main applies to the whole application: tree, menu, scroll-bar and
// progress-bar looks.
QString KVRApplicationStyleSheet();

} // namespace KVR
