#pragma once

#include <QString>

namespace KVR {

// The writable folder of map-source definitions, "<app data>/Orvanta/Resource/Layer/". Creates
// it and, while it holds no ".zrc" file, seeds it with a copy of the program's read-only
// "Resource/Layer/" folder (subfolders included).
QString GetMapSourceFolder();

} // namespace KVR
