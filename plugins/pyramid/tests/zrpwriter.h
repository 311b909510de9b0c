// ZrpWriter: lays out ".zrp" pyramid files for the tests, whole or damaged on purpose.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ekarray.h"
#include "ekleveindexlinfo.h"
#include "ekrect.h"
#include "ekzrpheader.h"

namespace PyramidTest {

typedef std::vector<unsigned char> Bytes;

// Blob of item (level, row, col), bag indices for terrain; empty leaves the entry empty.
typedef std::function<Bytes(int level, int row, int col)> BlobFunc;
// Stored height of sample (sampleRow, sampleCol) of tile (tileRow, tileCol) of a level.
typedef std::function<double(int level, int tileRow, int tileCol, int sampleRow, int sampleCol)> HeightFunc;

// Ways to spoil a file.
struct ZrpDamage
{
    // The index size is stored as 12 × (entries + this).
    int64_t indexEntriesDelta = 0;
    // Cut the file to this many bytes (kept whole when negative).
    int64_t truncateTo = -1;
    // Changes an entry just before it is stored.
    std::function<void(int level, int row, int col, uint64_t& offset, uint32_t& length)> editEntry;
};

// Writes a pyramid as the tile production lays it out: the header through EKZRPHeader::Save,
// the u64 index size at byte 180, the 12-byte entries from byte 188 (levels from the begin
// level, rows from the south, columns from the west, as EKUtility counts the items), then the
// blobs in entry order.
class ZrpWriter
{
public:
    // bagRows × bagCols tiles an item; geo-reference type 3 so tests tell it from the base's 1.
    ZrpWriter(EKC::EKETileFileType type, int bagRows, int bagCols, const EKC::EKRect2d& bounds, int beginLevel,
              int endLevel);

    EKC::EKZRPHeader& Header() { return m_header; }
    const EKC::EKZRPHeader& Header() const { return m_header; }
    // Level records as the index lays them out (records below the begin level zero).
    EKC::EKArray<EKC::EKLeveIndexlInfo> Records() const;
    uint64_t EntryCount() const;
    // Byte just past the last entry.
    uint64_t IndexEnd() const { return 188 + 12 * EntryCount(); }
    // File position of the entry of item (level, row, col).
    uint64_t EntryPos(int level, int row, int col) const;

    Bytes Make(const BlobFunc& blob, const ZrpDamage& damage = ZrpDamage()) const;
    bool Write(const std::string& path, const BlobFunc& blob, const ZrpDamage& damage = ZrpDamage()) const;

private:
    EKC::EKZRPHeader m_header;
};

// The 180 bytes EKZRPHeader::Save writes.
Bytes HeaderBytes(const EKC::EKZRPHeader& header);
// Appends v little-endian.
void PutU64(Bytes& bytes, uint64_t v);
void PutU32(Bytes& bytes, uint32_t v);
bool WriteBytes(const std::string& path, const Bytes& bytes);

// A size × size PNG of one colour, 24-bit.
Bytes PngTile(unsigned char r, unsigned char g, unsigned char b, int size = 16);
// A size × size tile in the ".zmq" encoding made from a 32-bit PNG whose pixel (x, y) (y from
// the bottom) is pixel(x, y) as B, G, R, A; with alpha below 255 the PNG is kept inside.
Bytes ZmqTile(int size, const std::function<void(int x, int y, unsigned char bgra[4])>& pixel);
// One saved terrain bag of bagRows × bagCols tiles of 33 × 33 samples holding height × scale,
// with the stored key 0/0/0 as the tile production writes it; tile (r, c) of the bag is tile
// (bagRow·bagRows + r, bagCol·bagCols + c) of the level.
Bytes TerrainBag(int level, int bagRow, int bagCol, int bagRows, int bagCols, float scale, const HeightFunc& height);

} // namespace PyramidTest
