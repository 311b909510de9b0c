#pragma once

#include <QString>

namespace KVR {

// Process-wide values of the viewer, set once at start.
extern QString g_strViewerVersion;
extern QString g_strEngineVersion;

} // namespace KVR
