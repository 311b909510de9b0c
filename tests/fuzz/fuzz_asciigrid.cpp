// Fuzzes the ASCII grid reader: read the file, then sample a dataset that comes back once.
#include <memory>

#include "ekascallgridpump.h"
#include "ekterraindataset.h"
#include "fuzztempfile.h"

using namespace EKC;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const FuzzTempFile file("grid.asc");
    if (!file.Write(data, size))
        return 0;
    std::unique_ptr<EKTerrainDataset> grid(EKAscallGridPump::Read(EKString(file.Path())));
    if (grid) {
        const EKPoint2d centre = grid->GetBounds().CenterPoint();
        grid->GetValue(centre.x, centre.y);
    }
    return 0;
}
