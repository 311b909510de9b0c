// The viewer's one source of the current local time, so that time-stamped names can be tested.
#pragma once

#include <QDateTime>

#include <functional>

namespace KVR {

// The current local time from the installed source, else from the system clock.
QDateTime CurrentDateTime();
// Installs a source for every later call; an empty function restores the system clock.
void SetDateTimeSource(std::function<QDateTime()> source);

} // namespace KVR
