#include "window/kvrglobals.h"

namespace KVR {

QString g_strViewerVersion;
QString g_strEngineVersion;
QString g_strUserToken;

} // namespace KVR
