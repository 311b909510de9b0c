// Fuzzes the raster plug-in's text DEM reader: open, then terrain over the whole extent in both
// row orders and one level tile. Other bytes would go to GDAL, which is not ours to fuzz here.
#include <memory>

#include "ekgdalrasterplugin.h"
#include "ekmath.h"
#include "ekterraindata.h"
#include "fuzztempfile.h"

using namespace EKC;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const FuzzTempFile file("grid.dem");
    if (size < 9 || EKString(reinterpret_cast<const char*>(data), 9).CompareNoCase("NSDTF-DEM") != 0 ||
        !file.Write(data, size))
        return 0;
    EKGdalRasterPlugin dem;
    if (!dem.OpenForRead(EKString(file.Path())))
        return 0;
    const EKRect2d bounds = dem.GetGeoBounds();
    EKTerrainData grid(17, 9, EKRDF_FLOAT32);
    dem.FetchTerrainData(&grid, bounds, 0);
    dem.FetchTerrainData(&grid, bounds, 1);
    double value = 0.0;
    dem.GetMinValue(value);
    dem.GetMaxValue(value);

    int nRow = 0, nCol = 0;
    const EKRect2d latLon = dem.GetLatLonBounds();
    EKMath::CaclRowCol(nRow, nCol, (latLon.left + latLon.right) / 2, (latLon.top + latLon.bottom) / 2, 8);
    EKTerrainData* pTile = nullptr;
    dem.FetchTerrainData(pTile, 8, nRow, nCol);
    delete pTile;
    return 0;
}
