// EKTileLayout: how one tile store maps points to tiles, for the image accessors' sampling loop.
#pragma once

#include <climits>
#include <cmath>

namespace EKC {

class EKImageData;

// The tile arithmetic and file access of one store. The sampling loop of
// EKFileCaheImageAccessor asks it where each sample lies and which tile to read; everything
// else (clearing, the record cache, parents, the has-data flag) is the loop's.
class EKTileLayout
{
public:
    virtual ~EKTileLayout() = default;

    // Byte of every cleared pixel; samples without a tile keep it.
    virtual unsigned char ClearByte() const { return 0; }
    // True when the whole sample row at this latitude takes one pixel (written to pPixel)
    // without any tile being read.
    virtual bool RowFill(double /*lat*/, unsigned char* /*pPixel*/) const { return false; }
    // Whether the sample at (lon, lat) is taken at all.
    virtual bool Accept(double lon, double lat) const = 0;
    // Fractional column and row of a point at a level, both counted towards the north-east.
    // The column must depend on the longitude alone and the row on the latitude alone.
    virtual void Locate(double lon, double lat, int level, double& col, double& row) const = 0;
    // The tile that holds a fractional position at a level; again column from column only.
    virtual void TileOf(double col, double row, int level, int& nCol, int& nRow) const = 0;
    // Coarsest level a parent search may read; requests below it read nothing.
    virtual int LowestLevel() const = 0;
    virtual void Parent(int& row, int& col) const
    {
        row >>= 1;
        col >>= 1;
    }
    // Position inside a parent tile of a fractional column or row at the parent's level.
    virtual double ParentFraction(double v) const { return v - std::trunc(v); }
    // A new decoded tile the caller deletes, or null when the store has none there.
    virtual EKImageData* ReadTile(int level, int row, int col) = 0;

    // A tile index from a whole-numbered double, saturated to the int range (NaN gives 0), so
    // extreme levels or tile sizes cannot overflow the conversion.
    static int ToIndex(double v)
    {
        if (!(v == v))
            return 0;
        if (v >= double(INT_MAX))
            return INT_MAX;
        if (v <= double(INT_MIN))
            return INT_MIN;
        return int(v);
    }
};

} // namespace EKC
