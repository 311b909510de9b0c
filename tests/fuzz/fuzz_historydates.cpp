// Fuzzes the history date list a tile server answers; what it keeps must be sorted eight-digit dates.
#include <cstdlib>
#include <vector>

#include "ektilefetcher.h"

using namespace EKC;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<EKString> dates;
    EKTileFetcher::ParseHistoryDates(data, size, dates);
    for (size_t i = 0; i < dates.size(); ++i)
        if (dates[i].GetLength() != 8 || (i > 0 && !(dates[i - 1].Str() < dates[i].Str())))
            std::abort();
    return 0;
}
