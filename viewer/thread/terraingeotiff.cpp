/*
 * Holds the format rules that tile writing and mosaic export must agree on: sample type by level,
 * coordinate system, world file text and the test for a usable tile. The functions keep no state.
 */
#include "thread/terraingeotiff.h"

#include "ekgdalenv.h"

namespace KVR {

GDALDataType TerrainGeoTiff::DataTypeForLevel(int nLevel)
{
    // Level 17 still stores whole numbers; level 18 is the first with fractions.
    return nLevel <= 17 ? GDT_Int16 : GDT_Float32;
}

const char* TerrainGeoTiff::Wgs84Wkt()
{
    return "GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,298.257223563,AUTHORITY[\"EPSG\","
           "\"7030\"]],AUTHORITY[\"EPSG\",\"6326\"]],PRIMEM[\"Greenwich\",0],UNIT[\"degree\",0.0174532925199433],"
           "AUTHORITY[\"EPSG\",\"4326\"]]";
}

EKC::EKString TerrainGeoTiff::WorldFileText(double dPixelSize, double dWest, double dNorth)
{
    EKC::EKString text;
    // The fourth value is negative because image rows run southwards while latitude grows
    // northwards.
    text.Format("%.14f\n%.14f\n%.14f\n%.14f\n%.14f\n%.14f", dPixelSize, 0.0, 0.0, -dPixelSize, dWest, dNorth);
    return text;
}

bool TerrainGeoTiff::IsTileDataset(GDALDatasetH hDataset)
{
    // A null handle answers false before any GDAL call is made on it.
    return hDataset && GDALGetRasterXSize(hDataset) == TILE_PIXELS && GDALGetRasterYSize(hDataset) == TILE_PIXELS
           && GDALGetRasterCount(hDataset) == 1;
}

bool TerrainGeoTiff::IsCompleteTile(const EKC::EKString& strPath)
{
    GDALDatasetH hDataset = EKC::EKGdalEnv::Open(strPath, GDAL_OF_RASTER | GDAL_OF_READONLY);
    if (!hDataset)
        return false;
    bool bComplete = IsTileDataset(hDataset);
    // A file cut short still opens; its strips do not read.
    if (bComplete) {
        GDALRasterBandH hBand = GDALGetRasterBand(hDataset, 1);
        float values[TILE_PIXELS * TILE_PIXELS];
        // Reading all samples forces the strips to be loaded; GDAL converts integer tiles to
        // float, so one buffer serves both types.
        bComplete = GDALRasterIO(hBand, GF_Read, 0, 0, TILE_PIXELS, TILE_PIXELS, values, TILE_PIXELS, TILE_PIXELS,
                                 GDT_Float32, 0, 0) == CE_None;
    }
    GDALClose(hDataset);
    return bComplete;
}

} // namespace KVR
