/*
 * Stores one handler with its context under a mutex and, on Invoke, calls a copy of that pair.
 */
#include "ekinvalidatehandler.h"

#include <mutex>

namespace EKC {

namespace {

std::mutex g_handlerMutex;
EKInvalidateHandler::HandlerFunc g_handler = nullptr;
uint64_t g_context = 0;

} // namespace

void EKInvalidateHandler::SetHandler(HandlerFunc handler, uint64_t context)
{
    std::lock_guard<std::mutex> lock(g_handlerMutex);
    g_handler = handler;
    g_context = context;
}

void EKInvalidateHandler::Invoke()
{
    HandlerFunc handler;
    uint64_t context;
    {
        // Copied out so that the handler runs unlocked and may itself call SetHandler without a
        // deadlock.
        std::lock_guard<std::mutex> lock(g_handlerMutex);
        handler = g_handler;
        context = g_context;
    }
    if (handler) {
        handler(context);
    }
}

} // namespace EKC
