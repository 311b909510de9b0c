// What the page-LOD test plug-in tells its tests (found with dlsym "PageLODCubesHookOf").
#pragma once

#include <thread>
#include <vector>

namespace EKC {
class EKFeaturePageLOD;
}

struct PageLODCubesHook
{
    // Node files read so far, and the thread that read the last one.
    int (*reads)();
    std::thread::id (*lastReader)();
    // While held, reads wait before reading; held() counts the reads waiting so.
    void (*hold)(bool on);
    int (*held)();
    // Reads begun and not yet ended.
    int (*active)();
    // The model each read's node belonged to, in the order of the reads.
    std::vector<const EKC::EKFeaturePageLOD*> (*models)();
};
