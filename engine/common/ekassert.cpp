/*
 * Sends a failed assertion to the installed handler, or to the log when there is none; the handler
 * sits in one atomic pointer, so threads may swap it while others assert.
 */
#include "ekassert.h"

#include <atomic>

#include "ekfile.h"

namespace EKC {

namespace {
std::atomic<EKAssertHandler> g_assertHandler{nullptr};
} // namespace

void ekassert(const char* expr, const char* file, int line)
{
    if (EKAssertHandler handler = g_assertHandler.load())
    {
        handler(expr, file, line);
        return;
    }
    EKFile::WriteLogInfo("Assertion failed: %s, file %s, line %d", expr ? expr : "", file ? file : "", line);
}

EKAssertHandler SetAssertHandler(EKAssertHandler handler)
{
    return g_assertHandler.exchange(handler);
}

} // namespace EKC
