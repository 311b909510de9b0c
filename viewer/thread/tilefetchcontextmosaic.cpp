// The mosaic export of TileFetchContext.
#include "thread/tilefetchcontext.h"

#include "ekfile.h"
#include "ekgdalenv.h"
#include "ekgeometry.h"
#include "thread/calcgeotilerange.h"
#include "thread/terraingeotiff.h"

#include <cpl_error.h>
#include <cpl_string.h>

#include <cmath>
#include <cstdio>
#include <vector>

using namespace EKC;

namespace KVR {

namespace {

// Megabytes a tile is counted as when blocks are sized.
const double kTileMB = 3.0 / 16.0;

// Writes the text in binary mode, so line feeds stay single bytes. The file is closed even after a
// short write, and an error on closing counts as failure because buffered bytes may be lost then.
bool WriteTextInPlace(const EKString& path, const EKString& text)
{
    FILE* file = std::fopen(path.Cstr(), "wb");
    if (!file)
        return false;
    const bool bWritten = std::fwrite(text.Cstr(), 1, (size_t)text.GetLength(), file) == (size_t)text.GetLength();
    return std::fclose(file) == 0 && bWritten;
}

} // namespace

// Builds the mosaic purely from tiles already on disk; nothing is fetched. The tile range is split
// into blocks, counted from the south-west corner, and each block is filled one row of tiles at a
// time, which keeps memory to a single strip. The first failing block ends the export, while
// blocks finished before it stay on disk.
bool TileFetchContext::ExportTerrainMosaic(const EKString& strName, const EKGeometry* pRange, int nLevel,
                                           std::atomic<float>* pProgress, float fBlockSizeMB, bool bSingleFile,
                                           bool bCompress, bool bWorldFile)
{
    auto setProgress = [pProgress](float f) {
        if (pProgress)
            pProgress->store(f);
    };
    if (!EKFile::MkDirEx(m_strSavePath))
        return false;

    const int n = TerrainGeoTiff::TILE_PIXELS;
    const double u = GeoTileSize(nLevel);
    const double p = u / n;
    const GDALDataType type = TerrainGeoTiff::DataTypeForLevel(nLevel);
    const int nSampleBytes = GDALGetDataTypeSizeBytes(type);
    // The same tiles as the download took.
    int nRowMin = 0, nColMin = 0, nRowMax = 0, nColMax = 0;
    CalcGeoTileRange(pRange, nLevel, nRowMin, nColMin, nRowMax, nColMax);
    // The range limits are inclusive; from here on ends are exclusive. Rows 10 to 14 give an end
    // of 15 and 5 rows.
    const int nRowEnd = nRowMax + 1;
    const int nColEnd = nColMax + 1;
    const int nRows = nRowEnd - nRowMin;
    const int nCols = nColEnd - nColMin;
    // Multiplied as double, since the tile count of a large range can exceed an int.
    const double dTotal = double(nRows) * nCols;

    int nBlockRows = nRows;
    int nBlockCols = nCols;
    if (!bSingleFile) {
        const double dSizeMB = fBlockSizeMB < 0.0f ? 1024.0 : fBlockSizeMB;
        // A block of 1024 MB gives 1024 / 0.1875 = 5461 tiles, whose root rounds down to 73 tiles
        // a side, or 1168 pixels.
        nBlockRows = nBlockCols = (int)std::floor(std::sqrt(dSizeMB / kTileMB));
        // Under one tile per block side there is nothing to write.
        if (nBlockRows <= 0) {
            setProgress(1.0f);
            return true;
        }
    }

    EKGdalEnv::Init();
    GDALDriverH hDriver = GDALGetDriverByName("GTiff");
    if (!hDriver)
        return false;
    // The option list is owned here and freed after the loops, so failures inside them must leave
    // through bOk or break, not return.
    char** papszOptions = bCompress ? CSLSetNameValue(nullptr, "COMPRESS", "JPEG") : nullptr;
    const EKString base = m_strSavePath + "/" + strName;
    double dHandled = 0.0;
    bool bOk = true;
    // Rounded up so that a partial block at the end is kept: 5 rows in blocks of 2 make 3 blocks,
    // the last one row high.
    const int nBlockRowCount = (nRows + nBlockRows - 1) / nBlockRows;
    const int nBlockColCount = (nCols + nBlockCols - 1) / nBlockCols;
    for (int i = 0; bOk && i < nBlockRowCount; ++i) {
        for (int k = 0; bOk && k < nBlockColCount; ++k) {
            const int nRowStart = nRowMin + i * nBlockRows;
            const int nRowStop = std::min(nRowStart + nBlockRows, nRowEnd);
            const int nColStart = nColMin + k * nBlockCols;
            const int nColStop = std::min(nColStart + nBlockCols, nColEnd);
            const int nWidth = (nColStop - nColStart) * n;
            const int nHeight = (nRowStop - nRowStart) * n;
            EKString stem = base;
            // The south-west block keeps the plain name; others add level and block indices, so
            // block row 1, column 0 at level 12 ends in "12_1_0".
            if (i != 0 || k != 0) {
                EKString suffix;
                suffix.Format("%d_%d_%d", nLevel, i, k);
                stem += suffix;
            }
            const EKString tifPath = stem + ".tif";

            CPLErrorReset();
            GDALDatasetH hBlock = GDALCreate(hDriver, tifPath.Cstr(), nWidth, nHeight, 1, type, papszOptions);
            if (!hBlock) {
                EKFile::WriteLogInfo("mosaic %s could not be created", tifPath.Cstr());
                bOk = false;
                break;
            }
            // This flag governs the georeferencing inside the GeoTIFF as well as the separate
            // world file.
            if (bWorldFile) {
                const double dWest = nColStart * u - 180.0;
                // The exclusive stop row is already the north edge, matching the row + 1 used when
                // a single tile is written.
                const double dNorth = nRowStop * u - 180.0;
                double transform[6] = {dWest, p, 0.0, dNorth, 0.0, -p};
                bOk = GDALSetGeoTransform(hBlock, transform) == CE_None
                      && GDALSetProjection(hBlock, TerrainGeoTiff::Wgs84Wkt()) == CE_None
                      && WriteTextInPlace(stem + ".tfw", TerrainGeoTiff::WorldFileText(p, dWest, dNorth));
            }
            // One row of tiles is gathered and written as one strip.
            std::vector<unsigned char> strip((size_t)nWidth * n * nSampleBytes);
            std::vector<unsigned char> tile((size_t)n * n * nSampleBytes);
            GDALRasterBandH hBand = GDALGetRasterBand(hBlock, 1);
            for (int r = nRowStart; bOk && r < nRowStop; ++r) {
                // The strip is reused, so without clearing it a missing tile would show the
                // samples of the row before.
                std::fill(strip.begin(), strip.end(), 0);
                const int nStoredRow = GeoTileStoredRow(nLevel, r);
                for (int c = nColStart; c < nColStop; ++c) {
                    // Counted before the tile is opened, so missing tiles advance the progress
                    // too: the 11th of 20 reports 0.5.
                    setProgress(float(dHandled / dTotal));
                    dHandled += 1.0;
                    GDALDatasetH hTile =
                        EKGdalEnv::Open(TilePath(nLevel, c, nStoredRow, ".tif"), GDAL_OF_RASTER | GDAL_OF_READONLY);
                    if (!hTile)
                        continue;
                    // Size and band count are checked first because the buffer holds exactly one
                    // tile. GDAL converts to the block's type, and the strip is touched only after
                    // a full read, so a damaged tile leaves zeros.
                    if (TerrainGeoTiff::IsTileDataset(hTile)
                        && GDALRasterIO(GDALGetRasterBand(hTile, 1), GF_Read, 0, 0, n, n, tile.data(), n, n, type, 0,
                                        0) == CE_None) {
                        const size_t nTileLine = (size_t)n * nSampleBytes;
                        for (int y = 0; y < n; ++y)
                            std::copy(tile.begin() + y * nTileLine, tile.begin() + (y + 1) * nTileLine,
                                      strip.begin() + ((size_t)y * nWidth + (size_t)(c - nColStart) * n) * nSampleBytes);
                    }
                    GDALClose(hTile);
                }
                // Unreadable tiles above leave their own errors behind; only the block's count.
                CPLErrorReset();
                bOk = GDALRasterIO(hBand, GF_Write, 0, (nRowStop - 1 - r) * n, nWidth, n, strip.data(), nWidth, n,
                                   type, 0, 0) == CE_None;
            }
            // Closed before the verdict, since flushing can still fail, and before a failed file
            // is deleted.
            GDALClose(hBlock);
            bOk = bOk && CPLGetLastErrorType() < CE_Failure;
            // GDAL's JPEG takes 8-bit samples only, so a compressed terrain block ends here.
            if (!bOk) {
                EKFile::WriteLogInfo("mosaic %s could not be written: %s", tifPath.Cstr(), CPLGetLastErrorMsg());
                EKFile::Delete(tifPath);
                EKFile::Delete(stem + ".tfw");
            }
        }
    }
    // Reached after success and failure alike; a null list is accepted.
    CSLDestroy(papszOptions);
    if (bOk)
        setProgress(1.0f);
    return bOk;
}

} // namespace KVR
