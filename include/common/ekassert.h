// The engine's assertion routine: reports a failed check and returns so the caller goes on.
#pragma once

namespace EKC {

typedef void (*EKAssertHandler)(const char* expr, const char* file, int line);

// Writes the failed check to the engine log (or hands it to the installed handler) and returns.
void ekassert(const char* expr, const char* file, int line);

// Replaces the report routine (tests observe reports through it); returns the previous one.
// Null restores the default log report.
EKAssertHandler SetAssertHandler(EKAssertHandler handler);

} // namespace EKC
