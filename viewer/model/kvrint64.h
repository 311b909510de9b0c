#pragma once

#include <QtGlobal>

namespace KVR {

// A 64-bit value that carries an engine object's address through a signal.
using KVR_INT64 = qint64;

} // namespace KVR
