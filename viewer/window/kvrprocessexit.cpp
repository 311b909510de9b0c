/*
 * Keeps one replaceable exit function and, while none is set, ends Qt's event loop with the given
 * code.
 */
#include "window/kvrprocessexit.h"

#include <QCoreApplication>

namespace KVR {

namespace {

KVRProcessExit::ExitFunc& Current()
{
    // Built empty on first use, so the default applies until SetExitFunc.
    static KVRProcessExit::ExitFunc func;
    return func;
}

} // namespace

void KVRProcessExit::SetExitFunc(ExitFunc func)
{
    Current() = std::move(func);
}

void KVRProcessExit::Exit(int code)
{
    if (Current())
        Current()(code);
    else
        QCoreApplication::exit(code);
}

} // namespace KVR
