#pragma once

#include <QString>

namespace KVR {

// Process-wide values of the viewer, set once at start.
extern QString g_strViewerVersion;
extern QString g_strEngineVersion;
// The login token of the signed-in user; empty when nobody is logged in.
extern QString g_strUserToken;

} // namespace KVR
