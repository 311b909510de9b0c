/*
 * Turns the finest level of a terrain pyramid into a single-band raster. Build finds a reader and
 * a writer plug-in, converts the pyramid's bounds to a tile range, sizes the raster from it and
 * copies tile after tile. The writer finishes the file only when it is destroyed and cannot report
 * a result then, so success is judged by comparing the target's file status before and after.
 */
#include "ekzrptotif.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>

#include "ekfile.h"
#include "ekmath.h"
#include "ekpluginmanager.h"
#include "ekpyramidplugin.h"
#include "ekrastersource.h"
#include "ekterraindata.h"

namespace EKC {

namespace {

const int kTileSamples = 33;
// GDAL's sample types as the raster plug-in takes them.
const int kInt16 = 3;
const int kFloat32 = 6;

std::unique_ptr<EKRasterSource> FindRasterPlugin(const char* ext)
{
    // The plug-in stays owned here until its kind is confirmed, so one of the wrong kind is
    // deleted on return; release then passes it to the caller under its raster type.
    std::unique_ptr<EKPlugin> plugin(m_gPluginManager.FindPluginByExt("AccessorPlugin", ext));
    if (!plugin || !plugin->IsRasterSourcePlugin())
        return nullptr;
    return std::unique_ptr<EKRasterSource>(static_cast<EKRasterSource*>(plugin.release()));
}

struct TileRange
{
    int64_t firstRow = 0;
    int64_t firstCol = 0;
    // The ends are inclusive, and -1 makes the default range empty; a georeference kind that
    // RangeOf does not handle is thus refused by Build.
    int64_t endRow = -1;
    int64_t endCol = -1;
};

// A bound lying exactly on a tile edge belongs to the tile below or to the left of it.
int64_t LastTile(double v, double s, int64_t first)
{
    const double cells = (v + 180.0) / s;
    int64_t last = EKMath::GetColFromLongitudeD(v, s);
    // With s = 90, a bound of 90 gives exactly 3 cells, so the index steps back by one and no tile
    // that is merely touched gets included. The test against first keeps at least one tile when
    // the bounds have no extent.
    if (std::floor(cells) == cells && last > first)
        --last;
    return last;
}

TileRange RangeOf(const EKRect2d& bounds, int level, EKEGeoReferenceType kind)
{
    TileRange range;
    if (kind == EKGRT_LATLON) {
        const double s = 360.0 / std::ldexp(1.0, level);
        // Rows use the longitude function too, because this grid counts square tiles from -180 in
        // both directions.
        range.firstRow = EKMath::GetColFromLongitudeD(bounds.bottom, s);
        range.firstCol = EKMath::GetColFromLongitudeD(bounds.left, s);
        range.endRow = LastTile(bounds.top, s, range.firstRow);
        range.endCol = LastTile(bounds.right, s, range.firstCol);
    } else if (kind == EKGRT_WEBMERCATOR) {
        range.firstRow = EKMath::GetWebMecatorRow(bounds.bottom, level);
        range.firstCol = EKMath::GetWebMecatorCol(bounds.left, level);
        range.endRow = EKMath::GetWebMecatorRow(bounds.top, level);
        range.endCol = EKMath::GetWebMecatorCol(bounds.right, level);
    }
    return range;
}

bool SameStatus(const EKFile::EKFileStatus& a, const EKFile::EKFileStatus& b)
{
    return a.m_mtime == b.m_mtime && a.m_ctime == b.m_ctime && a.m_size == b.m_size;
}

} // namespace

bool EKZRPToTif::Build()
{
    std::unique_ptr<EKRasterSource> reader = FindRasterPlugin(".zrp");
    std::unique_ptr<EKRasterSource> writer = FindRasterPlugin(".tif");
    if (!reader || !writer || !reader->OpenForRead(m_strSrcPath))
        return false;
    // The pyramid plug-in's own header value: the base's member always says longitude/latitude.
    auto* pyramid = dynamic_cast<EKPyramidPlugin*>(reader.get());
    if (!pyramid)
        return false;
    const int level = reader->GetEndLevel();
    const TileRange range = RangeOf(reader->GetGeoBounds(), level, pyramid->GetGeoReferenceType());
    if (range.endRow < range.firstRow || range.endCol < range.firstCol)
        return false;
    // Computed in 64 bits so the INT_MAX test sees the true size; at 33 samples a tile, a side can
    // hold at most 65075262 tiles.
    const int64_t width = (range.endCol - range.firstCol + 1) * kTileSamples;
    const int64_t height = (range.endRow - range.firstRow + 1) * kTileSamples;
    if (width > INT_MAX || height > INT_MAX)
        return false;

    const double s = 360.0 / std::ldexp(1.0, level);
    EKFile::EKFileStatus before;
    const bool existedBefore = EKFile::GetStatus(m_strSavePath, before);
    // On the longitude/latitude grid at level 2, s is 90: columns 0 to 3 and rows 1 to 2 give 132
    // by 66 samples with the left edge at -180 and the top at 90.
    if (!writer->CreateRasterFile(m_strSavePath, (int)width, (int)height, s / kTileSamples,
                                  range.firstCol * s - 180.0, (range.endRow + 1) * s - 180.0, 1,
                                  level <= 17 ? kInt16 : kFloat32, false))
        return false;

    bool written = true;
    // Tile rows grow northward while y grows downward, so the first row goes to the bottom: with a
    // height of 66, y is 33 and then 0.
    int64_t y = height - kTileSamples;
    for (int64_t row = range.firstRow; written && row <= range.endRow; ++row, y -= kTileSamples) {
        int64_t x = 0;
        for (int64_t col = range.firstCol; col <= range.endCol; ++col, x += kTileSamples) {
            EKTerrainData* tile = nullptr;
            reader->FetchTerrainData(tile, level, (int)row, (int)col);
            std::unique_ptr<EKTerrainData> owned(tile);
            // A missing or unsuitable tile is skipped without failing the build; x still advances,
            // so its neighbours keep their places.
            if (!tile || tile->GetWidth() != kTileSamples || tile->GetHeight() != kTileSamples ||
                tile->GetDataFormat() != EKRDF_FLOAT32)
                continue;
            tile->Flip();
            if (!writer->WriteRasterFile((int)x, (int)y, kTileSamples, kTileSamples,
                                         static_cast<float*>(tile->GetData()))) {
                // The break leaves only the column loop; this flag also ends the row loop and
                // makes Build return false.
                written = false;
                break;
            }
        }
    }
    // Closing renames the finished file into place, or removes it after a failed write.
    writer.reset();
    reader.reset();
    if (!written)
        return false;
    EKFile::EKFileStatus after;
    if (!EKFile::GetStatus(m_strSavePath, after) || after.m_bDirectory)
        return false;
    // A file that was there before and has the same times and size was not replaced, so the new
    // one never arrived.
    return !existedBefore || !SameStatus(before, after);
}

} // namespace EKC
