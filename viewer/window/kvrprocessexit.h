#pragma once

#include <functional>

namespace KVR {

// How the viewer ends itself: by default the event loop ends with the code, main returns it and
// the normal shut-down runs. Called only from inside the event loop; callers return right after.
class KVRProcessExit
{
public:
    using ExitFunc = std::function<void(int code)>;

    KVRProcessExit() = delete;

    // Replaces what Exit does (tests record the code); an empty function restores the default.
    static void SetExitFunc(ExitFunc func);
    static void Exit(int code);
};

} // namespace KVR
