#pragma once

#include <QString>

namespace KVR {

// Replaces the map-source folder (path with or without a trailing "/") by the content of a
// downloaded package. The package is unpacked safely into a folder beside it, which takes the
// folder's place only when it holds at least one source folder with a definition (".zrc",
// ".zfp"); otherwise, or when a rename fails, the folder stays as it was. False then.
bool InstallMapSourcePackage(const QString& strPackage, const QString& strLayerFolder);

} // namespace KVR
