#pragma once

#include <QString>

namespace KVR {

// One field of a comma-separated line: a text holding ",", '"', CR or LF comes back enclosed in
// double quotes with every inner quote doubled; any other text (the empty one too) unchanged.
// The one quoting rule of every CSV writer of the viewer.
QString CsvField(const QString& text);

} // namespace KVR
