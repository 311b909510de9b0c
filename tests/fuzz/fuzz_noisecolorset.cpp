// Fuzzes the colour set reader of the grid volume builder, then looks up a few values.
#include "eknoisecolorset.h"
#include "fuzztempfile.h"

using namespace EKC;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const FuzzTempFile file("colorset.xml");
    if (!file.Write(data, size))
        return 0;
    EKArray<EKSNoiseColorItem> table;
    LoadNoiseColorset(EKString(file.Path()), table);
    for (double value : {-1e300, 0.0, 10.0, 1e300})
        NoiseColorOf(table, value);
    return 0;
}
