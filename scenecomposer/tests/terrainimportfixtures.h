// The DEMs of the terrain import tests, one import of them, and the tiles of what it made.
#pragma once

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "ekrasterimporter.h"
#include "ekrastersource.h"
#include "ekrect.h"

namespace ScTest {

// The tilted plane of the main DEM: h = 600 × (lat − 39) + 300 × (lon − 116) metres.
double PlaneHeight(double dLon, double dLat);

// An Int16 GeoTIFF (EPSG:4326) of width × height pixels over the bounds, each pixel the height
// at its centre.
bool MakeDem(const QString& path, int nWidth, int nHeight, const EKC::EKRect2d& bounds,
             const std::function<double(double dLon, double dLat)>& height);

// DEMs made once per process after initialising GDAL; empty paths when they cannot be made.
struct TerrainDems
{
    // 600 × 600 pixels of 1/600° over (116, 39)–(117, 40).
    static const EKC::EKRect2d kMainBounds;
    // The plane over the main bounds.
    static QString Plane();
    // 250 m everywhere over the main bounds.
    static QString Constant();
    // The plane over a rectangle whose level-12 bags form a 3 × 3 block; the north-east bag
    // holds only its first two tile rows and first tile column.
    static const EKC::EKRect2d kEdgeBounds;
    static QString Edge();
};

// One terrain import of a GDAL DEM: import kind 1, levels as given, 4 threads, pyramid storage
// unless changed.
struct TerrainImport
{
    std::unique_ptr<EKC::EKRasterSource> source;
    EKC::EKRasterImporter importer;

    // False when the DEM does not open or a level is not taken.
    bool Open(const QString& demPath, const QString& savePath, int nMinLevel, int nMaxLevel, bool bMultiThread);
};

// A (level, row, column) address of a tile or a bag.
typedef std::tuple<int, int, int> TerrainKey;

// Every tile of every level of a terrain pyramid as fetched by the pyramid plug-in: 33 × 33
// heights, row 0 at the south. False when the file does not open.
bool ReadTerrainTiles(const QString& path, std::map<TerrainKey, std::vector<float>>& tiles);

// The bags with data of a pyramid file, read from its index.
bool ReadBagKeys(const QString& path, std::vector<TerrainKey>& keys);

// The position of sample (v, u) of a tile.
void SamplePosition(const TerrainKey& key, int v, int u, double& dLon, double& dLat);
// Whether a position lies more than one DEM pixel (1/600°) inside the bounds.
bool IsWellInside(const EKC::EKRect2d& bounds, double dLon, double dLat);

} // namespace ScTest
