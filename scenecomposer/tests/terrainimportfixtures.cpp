/*
 * Builds GeoTIFF elevation models from height functions, sets up an importer on one of them, and
 * reads a finished pyramid back as heights keyed by level, row and column. The models are made on
 * first request and then shared through MakeOnce. Open only configures the importer; the caller
 * runs the import before using the readers. SamplePosition turns a key and a sample back into
 * degrees, so that stored heights can be compared with the height function.
 */
#include "terrainimportfixtures.h"

#include <QTemporaryDir>

#include <cmath>
#include <cstdio>

#include "ekarray.h"
#include "ekfstream.h"
#include "ekgdalenv.h"
#include "ekleveindexlinfo.h"
#include "ekpyramidplugin.h"
#include "ekterraindata.h"
#include "ekutility.h"
#include "ekzrpheader.h"
#include "gdalrasterfixtures.h"
#include "imageimportfixtures.h"
#include "scenecomposerfixtures.h"

using namespace EKC;

namespace ScTest {

namespace {

// The edge DEM has finer pixels (0.734375 / 600 ≈ 0.00122° wide), so this margin covers at least
// one pixel there too.
const double kDemPixel = 1.0 / 600.0;
const int kSamples = 33;

// The name alone is the cache key: a second call with the same name but another size, bounds or
// height gets the first file. A failure is cached as an empty path and is not tried again.
QString MakeOnce(const char* pszName, int nSize, const EKRect2d& bounds,
                 const std::function<double(double, double)>& height)
{
    static QTemporaryDir dir;
    static std::map<std::string, QString> made;
    auto found = made.find(pszName);
    if (found != made.end())
        return found->second;
    EKGdalEnv::Init();
    const QString path = dir.filePath(pszName);
    const QString result = dir.isValid() && MakeDem(path, nSize, nSize, bounds, height) ? path : QString();
    made[pszName] = result;
    return result;
}

// The level rectangles of the header in tiles.
void TileRecords(const EKZRPHeader& header, EKArray<EKLeveIndexlInfo>& records)
{
    EKUtility::CalcKVLatLonGridIndexLevelInfo(records, header.GetBounds(), header.GetBeginLevel(),
                                              header.GetEndLevel(), 180, 1, 1);
}

} // namespace

// The level-12 tiles are 0.087890625° wide: the bounds start on bag (623, 842) and end in tile
// row 2501 (4 × 625 + 1) and tile column 3376 (4 × 844).
const EKRect2d TerrainDems::kMainBounds(116.0, 40.0, 117.0, 39.0);
const EKRect2d TerrainDems::kEdgeBounds(116.015625, 39.85, 116.75, 39.0234375);

double PlaneHeight(double dLon, double dLat)
{
    return 600.0 * (dLat - 39.0) + 300.0 * (dLon - 116.0);
}

bool MakeDem(const QString& path, int nWidth, int nHeight, const EKRect2d& bounds,
             const std::function<double(double, double)>& height)
{
    GdalRasterTest::RasterSpec spec;
    spec.nWidth = nWidth;
    spec.nHeight = nHeight;
    spec.eType = GDT_Int16;
    spec.strSrs = "EPSG:4326";
    const double dx = bounds.Width() / nWidth;
    const double dy = bounds.Height() / nHeight;
    const double transform[6] = {bounds.left, dx, 0.0, bounds.top, 0.0, -dy};
    std::copy(transform, transform + 6, spec.transform);
    // Pixel (0, 0) of the main DEM has its centre at (116 + 1/1200, 40 − 1/1200), where the plane
    // is 599.75 m, stored as 600. The lambda refers to locals, so the raster must be made before
    // this function returns.
    spec.value = [&](int, int nCol, int nRow) {
        return std::round(height(bounds.left + (nCol + 0.5) * dx, bounds.top - (nRow + 0.5) * dy));
    };
    return GdalRasterTest::MakeRaster(path, "GTiff", spec);
}

QString TerrainDems::Plane()
{
    return MakeOnce("plane.tif", 600, kMainBounds, PlaneHeight);
}

QString TerrainDems::Constant()
{
    return MakeOnce("constant.tif", 600, kMainBounds, [](double, double) { return 250.0; });
}

QString TerrainDems::Edge()
{
    return MakeOnce("edge.tif", 600, kEdgeBounds, PlaneHeight);
}

bool TerrainImport::Open(const QString& demPath, const QString& savePath, int nMinLevel, int nMaxLevel,
                         bool bMultiThread)
{
    // The importer gets a bare pointer to the source; the struct declares source first, so it is
    // destroyed after the importer.
    source = OpenGdalRaster(demPath);
    if (!source)
        return false;
    importer.SetImportType(1);
    importer.SetRasterSource(source.get());
    importer.SetMinLevel(nMinLevel);
    importer.SetMaxLevel(nMaxLevel);
    importer.SetStorageType(EKERI_ZRP);
    importer.SetSavePath(Ek(savePath));
    importer.SetMaxThreadNum(4);
    importer.SetMutiThread(bMultiThread);
    // The levels are read back because a setter may not take the level it is given.
    if (importer.GetMinLevel() == nMinLevel && importer.GetMaxLevel() == nMaxLevel)
        return true;
    std::fprintf(stderr, "levels %d-%d taken for %d-%d\n", importer.GetMinLevel(), importer.GetMaxLevel(), nMinLevel,
                 nMaxLevel);
    return false;
}

bool ReadTerrainTiles(const QString& path, std::map<TerrainKey, std::vector<float>>& tiles)
{
    EKPyramidPlugin pyramid;
    if (!pyramid.OpenForRead(Ek(path)))
        return false;
    EKZRPHeader header;
    EKFStream stream;
    if (!stream.Open(Ek(path), EKStreamRead) || !header.Load(stream))
        return false;
    EKArray<EKLeveIndexlInfo> records;
    TileRecords(header, records);
    // Cleared only after both opens succeed, so a file that does not open leaves the caller's map
    // as it was. A tile of the wrong size returns false with the map partly filled.
    tiles.clear();
    for (int nLevel = header.GetBeginLevel(); nLevel <= header.GetEndLevel(); ++nLevel)
    {
        const EKLeveIndexlInfo& info = records[nLevel];
        for (int r = info.rowMin; r <= info.rowMax; ++r)
        {
            for (int c = info.colMin; c <= info.colMax; ++c)
            {
                EKTerrainData* pTile = nullptr;
                // An address in the level rectangle that delivers no tile gets no key, so a
                // missing tile shows as an absent key.
                if (pyramid.FetchTerrainData(pTile, nLevel, r, c) != EKGR_DELIVERED || !pTile)
                    continue;
                const std::unique_ptr<EKTerrainData> tile(pTile);
                if (tile->GetWidth() != kSamples || tile->GetHeight() != kSamples)
                    return false;
                std::vector<float>& heights = tiles[TerrainKey(nLevel, r, c)];
                for (int i = 0; i < kSamples * kSamples; ++i)
                    heights.push_back(float(tile->GetValue(i)));
            }
        }
    }
    return true;
}

bool ReadBagKeys(const QString& path, std::vector<TerrainKey>& keys)
{
    PyramidTiles pyramid;
    if (!ReadPyramid(path, pyramid))
        return false;
    keys.assign(pyramid.keys.begin(), pyramid.keys.end());
    return true;
}

void SamplePosition(const TerrainKey& key, int v, int u, double& dLon, double& dLat)
{
    // At level 12 s is 0.087890625°, so row 2492 starts at 39.0234375°. Rows count from −180° just
    // as columns do, and v = 32 lands on the south edge of the next row.
    const double s = 360.0 / std::ldexp(1.0, std::get<0>(key));
    dLon = std::get<2>(key) * s - 180.0 + u * s / (kSamples - 1);
    dLat = std::get<1>(key) * s - 180.0 + v * s / (kSamples - 1);
}

bool IsWellInside(const EKRect2d& bounds, double dLon, double dLat)
{
    return dLon > bounds.left + kDemPixel && dLon < bounds.right - kDemPixel && dLat > bounds.bottom + kDemPixel &&
           dLat < bounds.top - kDemPixel;
}

} // namespace ScTest
