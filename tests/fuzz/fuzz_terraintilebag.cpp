// Fuzzes terrain tile bag loading; a bag it accepts must give its tiles and save and load back
// with the same samples.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "ekmemstream.h"
#include "ekterraindata.h"
#include "ekterraintilebag.h"

using namespace EKC;

// Any abort here is a finding: once Load accepts the bytes, decompression, corner tiles and
// recompression all have to succeed.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Load takes a 32-bit length, so a longer input would be silently shortened by the cast below.
    if (size > UINT32_MAX)
        return 0;
    EKTerrainTileBag bag;
    if (!bag.Load(data, uint32_t(size)))
        return 0;
    if (!bag.UnCompressData() || !bag.GetData())
        std::abort();

    // Corners of the first and last tiles, and one sample outside.
    const int64_t firstRow = bag.GetFirstTileRow(), firstCol = bag.GetFirstTileCol();
    // The last index is inclusive: first row 5 with 3 rows gives 7. The 64-bit sum cannot wrap for
    // a first tile near INT_MAX.
    const int64_t lastRow = firstRow + bag.GetTileRows() - 1, lastCol = firstCol + bag.GetTileCols() - 1;
    const int n = bag.GetSampleSize();
    for (int64_t row : {firstRow, lastRow})
        for (int64_t col : {firstCol, lastCol})
        {
            // GetTerrainData takes int indices, so a corner past INT_MAX is skipped, not narrowed
            // to a different tile.
            if (row > INT_MAX || col > INT_MAX)
                continue;
            std::unique_ptr<EKTerrainData> tile(bag.GetTerrainData(int(row), int(col)));
            if (!tile)
                std::abort();
            // Samples run from 0 to n - 1 on each axis, so this is the far corner, and the next
            // call is one step outside. The values are ignored; the calls only have to survive.
            bag.GetValue(int(row), int(col), n - 1, n - 1);
            bag.GetValue(int(row), int(col), n, 0);
        }

    for (int type : {0, 1})
    {
        // This has to run before the buffer is sized, because GetCompressedSize depends on the
        // type just used.
        if (!bag.CompressData(type))
            std::abort();
        std::vector<unsigned char> saved(EKTerrainTileBag::HEADER_SIZE + bag.GetCompressedSize());
        EKMemStream out;
        EKTerrainTileBag again;
        if (!out.Open(saved.data(), saved.size(), EKStreamWrite) || !bag.Save(out) ||
            !again.Load(saved.data(), uint32_t(saved.size())) || again.GetDataSize() != bag.GetDataSize() ||
            std::memcmp(again.GetData(), bag.GetData(), bag.GetDataSize()) != 0)
            std::abort();
    }
    return 0;
}
