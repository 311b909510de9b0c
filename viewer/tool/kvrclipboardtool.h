#pragma once

#include <QString>

#include "ekpoint.h"

namespace KVR {

// Puts "longitude,latitude" with 10 decimals on the clipboard (the height is left out).
void CopyLocationToClipboard(const EKC::EKPoint3d& point);
// Clears the clipboard, then puts the text on it.
void CopyTextToClipboard(const QString& text);

} // namespace KVR
