#pragma once

#include <QString>

namespace KVR {

// The start of a feature description that links pictures instead of holding an HTML page
// (compare without regard to case).
extern const char* const kBalloonPictureMarker;

// Whether a feature description is a picture link (holds the marker, any case).
bool IsBalloonPictureLink(const QString& description);

// The description that links the ";"-terminated picture paths: the marker, the picture page
// below the Common library's folder, "?URL=", the paths and the closing "]]>".
QString BalloonPictureDescription(const QString& paths);

// The ";"-separated picture names of a picture-link description: the text from five characters
// after the first "?" (past "?URL=") up to the last ";", with backslashes turned into "/".
// Empty when the description has no "?" or no ";" after that point.
QString BalloonPicturePaths(const QString& description);

} // namespace KVR
