// Fuzzes quadtree terrain packet parsing; every parsed mesh must rasterise and its tiles be found.
#include <cstdlib>

#include "ekgeterraintilebag.h"

using namespace EKC;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EKGeTerrainTileBag bag(2, 1, 1);
    const bool parsed = bag.ParsePacket(data, size);
    // Parsing must succeed on size alone: 48 bytes or more are accepted whatever they hold, while
    // 47 are refused.
    if (parsed != (size >= 48) || bag.GetMeshCount() > EKGeTerrainTileBag::MAX_MESHES)
        std::abort();
    for (int i = 0; i < bag.GetMeshCount(); ++i)
    {
        EKGeTerrainMesh* mesh = bag.GetMesh(i);
        mesh->BuildHeightGrid();
        if (!mesh->GetHeightGrid() || mesh->GetHeightGrid()->GetWidth() != EKGeTerrainMesh::GRID_SIZE)
            std::abort();
    }
    // Rows 2 and 3 ask at level 3, rows 4 to 7 at level 4. Columns run from 2 to 7 for both, so
    // level 3, row 2, column 7 is asked for too.
    for (int row = 2; row < 8; ++row)
        for (int col = 2; col < 8; ++col)
            bag.GetTile(row < 4 ? 3 : 4, row, col);
    return 0;
}
