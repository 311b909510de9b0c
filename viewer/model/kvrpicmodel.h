#pragma once

#include <QString>

namespace KVR {

// Photo times are EXIF texts "yyyy:MM:dd HH:mm:ss" in local time. The text that many seconds
// later (earlier when negative), carrying into the next day, month or year; empty when the
// text does not parse.
QString AddSecondsToExifTime(const QString& time, int seconds);

} // namespace KVR
