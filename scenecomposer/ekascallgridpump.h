// EKAscallGridPump: reads an ASCII grid (".asc") of heights into an in-memory dataset.
#pragma once

#include "ekstring.h"

namespace EKC {

class EKTerrainDataset;

class EKAscallGridPump
{
public:
    virtual ~EKAscallGridPump();

    // A new dataset the caller owns, or null when the file does not open or its header is
    // unusable (unparsable, counts below 1, a cell size not above 0, or more samples than the
    // file could hold). Header values are taken by position; missing samples read 0.
    static EKTerrainDataset* Read(const EKString& path);
};

} // namespace EKC
