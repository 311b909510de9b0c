// EKZRPHeader: the 180-byte header at the start of every ".zrp" pyramid file.
#pragma once

#include "ekrect.h"
#include "ekstream.h"
#include "ektilefiletype.h"

namespace EKC {

// What a pyramid holds (tile encoding, bag size, grid, bounds, levels) and where its index size
// is stored. Saved little-endian: "ZRPH", version, tile sample size, tile file type, bag rows,
// bag columns, geo-reference type, geo grid type (i32 each), six level-0 values, west, south,
// east, north (f64 each), begin level, end level, index-size position (i32 each), zero up to 180.
class EKZRPHeader
{
public:
    // Bytes of the saved form.
    static const int SAVED_SIZE = 180;

    EKZRPHeader() { Init(); }

    // Version 1, 256 samples, tile file type 3, 1 × 1 bags, geo-reference 1, grid 0, zero
    // level-0 values, bounds and levels, index size at 180.
    void Init();

    // Writes exactly 180 bytes at the stream position.
    bool Save(EKStream& stream) const;
    // Reads 180 bytes; false (and the header unchanged) on a short read or a wrong magic.
    bool Load(EKStream& stream);
    // Whether the levels, bounds and bag shape can size an index and its grid maths: levels
    // within 0…30 with begin ≤ end, finite bounds within ±360° and not inverted, bags of at
    // least 1 × 1. Load checks only the magic, so every reader asks this before using them.
    bool IsUsable() const;

    void SetVersion(int version) { m_nVersion = version; }
    int GetVersion() const { return m_nVersion; }
    void SetTileSampleSize(int size) { m_nTileSampleSize = size; }
    int GetTileSampleSize() const { return m_nTileSampleSize; }
    void SetTileFileType(EKETileFileType type) { m_eTileFileType = type; }
    EKETileFileType GetTileFileType() const { return m_eTileFileType; }
    void SetTileBagInfo(int bagRows, int bagCols)
    {
        m_nBagRows = bagRows;
        m_nBagCols = bagCols;
    }
    int GetTileBagRows() const { return m_nBagRows; }
    int GetTileBagCols() const { return m_nBagCols; }
    void SetGeoReferenceType(EKEGeoReferenceType type) { m_eGeoReferenceType = type; }
    EKEGeoReferenceType GetGeoReferenceType() const { return m_eGeoReferenceType; }
    void SetGeoGridType(EKEGeoGridType type) { m_eGeoGridType = type; }
    EKEGeoGridType GetGeoGridType() const { return m_eGeoGridType; }

    // The six level-0 tile values, kept in the order given.
    void SetL0TileInfo(double v0, double v1, double v2, double v3, double v4, double v5);
    void GetL0TileInfo(double& v0, double& v1, double& v2, double& v3, double& v4, double& v5) const;

    void SetBounds(double west, double south, double east, double north);
    void GetBounds(double& west, double& south, double& east, double& north) const;
    // The same as a rectangle (left west, top north, right east, bottom south).
    void SetBounds(const EKRect2d& bounds) { SetBounds(bounds.left, bounds.bottom, bounds.right, bounds.top); }
    EKRect2d GetBounds() const { return EKRect2d(m_dWest, m_dNorth, m_dEast, m_dSouth); }
    // Bounds and level range at once.
    void SetConvertRange(double west, double south, double east, double north, int beginLevel, int endLevel);
    // Keeps the bounds within longitude −180…180 and latitude −90…90.
    void ClampLatLonBounds();

    void SetBeginLevel(int level) { m_nBeginLevel = level; }
    int GetBeginLevel() const { return m_nBeginLevel; }
    void SetEndLevel(int level) { m_nEndLevel = level; }
    int GetEndLevel() const { return m_nEndLevel; }
    void SetIndexSizePos(int position) { m_nIndexSizePos = position; }
    int GetIndexSizePos() const { return m_nIndexSizePos; }

private:
    int m_nVersion;
    int m_nTileSampleSize;
    EKETileFileType m_eTileFileType;
    int m_nBagRows;
    int m_nBagCols;
    EKEGeoReferenceType m_eGeoReferenceType;
    EKEGeoGridType m_eGeoGridType;
    double m_dL0[6];
    double m_dWest;
    double m_dSouth;
    double m_dEast;
    double m_dNorth;
    int m_nBeginLevel;
    int m_nEndLevel;
    int m_nIndexSizePos;
};

} // namespace EKC
