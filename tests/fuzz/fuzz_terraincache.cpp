// Fuzzes the terrain cache description reader: whatever it accepts has sane levels and bounds,
// and asking it for tiles (whose bags are missing) delivers nothing.
#include <cstdlib>
#include <memory>

#include "ekrasterdataset.h"
#include "ekterraindata.h"
#include "fuzztempfile.h"

using namespace EKC;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const FuzzTempFile file("cache.gtt");
    if (!file.Write(data, size))
        return 0;
    std::unique_ptr<EKRasterSource> source(EKRasterDataset::OpenSource(file.Path(), EKRasterDataset::EKRK_TERRAIN));
    if (!source)
        return 0;
    const int begin = source->GetBeginLevel();
    const int end = source->GetEndLevel();
    const EKRect2d& bounds = source->GetLatLonBounds();
    if (begin < 0 || begin > end || end > 30 || !(bounds.left < bounds.right) || !(bounds.bottom < bounds.top))
        std::abort();
    for (int level : {begin, end})
        for (int index : {-1, 0, 1 << level})
        {
            EKTerrainData* tile = nullptr;
            if (source->FetchTerrainData(tile, level, index, index) == EKGR_DELIVERED || tile)
                std::abort();
        }
    return 0;
}
