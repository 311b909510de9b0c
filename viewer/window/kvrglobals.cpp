#include "window/kvrglobals.h"

namespace KVR {

QString g_strViewerVersion;
QString g_strEngineVersion;

} // namespace KVR
