// Fuzzes the ".zrp" pyramid reader: open, then image and terrain tiles at the corners and the
// centre of the header's bounds at its begin and end levels.
#include <memory>

#include "ekimagedata.h"
#include "ekmath.h"
#include "ekpyramidplugin.h"
#include "ekterraindata.h"
#include "fuzztempfile.h"

using namespace EKC;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const FuzzTempFile file("pyramid.zrp");
    if (!file.Write(data, size))
        return 0;
    EKPyramidPlugin reader;
    if (!reader.OpenForRead(EKString(file.Path())))
        return 0;
    const EKRect2d b = reader.GetLatLonBounds();
    const double points[3][2] = {
        {b.left, b.bottom}, {b.right, b.top}, {(b.left + b.right) / 2, (b.top + b.bottom) / 2}};
    for (int level : {reader.GetBeginLevel(), reader.GetEndLevel()})
    {
        for (const auto& p : points)
        {
            int row = 0, col = 0;
            EKMath::CaclRowCol(row, col, p[0], p[1], level);
            EKImageData* pImage = nullptr;
            reader.FetchImageData(pImage, level, row, col);
            delete pImage;
            EKTerrainData* pGrid = nullptr;
            reader.FetchTerrainData(pGrid, level, row, col);
            delete pGrid;
        }
    }
    return 0;
}
