// What the page-LOD test plug-in tells its tests (found with dlsym "PageLODCubesHookOf").
#pragma once

#include <thread>

struct PageLODCubesHook
{
    // Node files read so far, and the thread that read the last one.
    int (*reads)();
    std::thread::id (*lastReader)();
};
