#pragma once

#include <QString>

namespace KVR {

// Folder of OrvantaViewer.log, with a trailing "/": "<program folder>/LogFile/" when that folder
// can be written (a build tree), else "<app data>/Orvanta/LogFile/". Decided once per process,
// unless a test override is set.
QString KVRLogFolder();

// The decision itself: creates "<programFolder>/LogFile/" and a probe file in it. Permission
// bits alone say nothing when running as root, so only a failed creation falls back to
// "<appDataFolder>/Orvanta/LogFile/".
QString KVRChooseLogFolder(const QString& programFolder, const QString& appDataFolder);

// Tests only: a non-empty folder (trailing "/" added when missing) replaces the answer of
// KVRLogFolder; an empty one restores it.
void KVRSetLogFolderOverride(const QString& folder);

} // namespace KVR
