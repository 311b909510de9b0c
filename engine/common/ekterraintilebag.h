// EKTerrainTileBag: a block of terrain tiles of one level, stored as compressed 16-bit samples.
#pragma once

#include <cstdint>
#include <vector>

#include "ekstream.h"
#include "ekterraindata.h"

namespace EKC {

// The tiles of bag (level, bag row, bag column) that lie in the data: tileRows × tileCols tiles
// from (firstTileRow, firstTileCol) of the bag, each samples × samples int16 values
// (height × scale, truncated towards zero), row by row from its south edge; the tiles follow
// one another row by row. Saved form: a 64-byte header ("ZTB1", level, bag row, bag column,
// samples per side, tile rows, tile columns, first tile row, first tile column, data format
// (i32 each), scale (f32), compress type (i32), raw and stored byte lengths (u32 each), 8 zero
// bytes), then the stored bytes. Only data format 2 (16-bit samples) is stored.
class EKTerrainTileBag
{
public:
    static const int HEADER_SIZE = 64;

    EKTerrainTileBag(int level = 0, int bagRow = 0, int bagCol = 0);

    void SetLevel(int level) { m_nLevel = level; }
    int GetLevel() const { return m_nLevel; }
    void SetBagRow(int row) { m_nBagRow = row; }
    int GetBagRow() const { return m_nBagRow; }
    void SetBagCol(int col) { m_nBagCol = col; }
    int GetBagCol() const { return m_nBagCol; }

    // Samples per tile side (33).
    void SetSampleSize(int size) { m_nSampleSize = size; }
    int GetSampleSize() const { return m_nSampleSize; }
    void SetTileRows(int rows) { m_nTileRows = rows; }
    int GetTileRows() const { return m_nTileRows; }
    void SetTileCols(int cols) { m_nTileCols = cols; }
    int GetTileCols() const { return m_nTileCols; }
    void SetFirstTileRow(int row) { m_nFirstTileRow = row; }
    int GetFirstTileRow() const { return m_nFirstTileRow; }
    void SetFirstTileCol(int col) { m_nFirstTileCol = col; }
    int GetFirstTileCol() const { return m_nFirstTileCol; }
    // enumRasterDataFromat of the samples (2).
    void SetDataFormat(int format) { m_nDataFormat = format; }
    int GetDataFormat() const { return m_nDataFormat; }
    void SetScale(float scale) { m_fScale = scale; }
    float GetScale() const { return m_fScale; }
    int GetCompressType() const { return m_nCompressType; }

    // Copies size bytes of samples (the caller keeps its buffer).
    void SetData(const void* data, uint32_t size);
    const void* GetData() const { return m_raw.empty() ? nullptr : m_raw.data(); }
    uint32_t GetDataSize() const { return (uint32_t)m_raw.size(); }

    // Stores the samples with TerrainCompressType type (0 as they are, 1 zlib); false when the
    // samples do not fill the tiles the fields describe, or for another type or data format.
    bool CompressData(int type);
    // True when the samples are at hand (Load and SetData provide them).
    bool UnCompressData();
    uint32_t GetCompressedSize() const { return (uint32_t)m_stored.size(); }
    // Frees the stored bytes; the samples stay.
    void ReleaseCompressedData();

    // Writes the header and the stored bytes (GetCompressedSize() + 64 bytes); false when
    // nothing was compressed or the stream took fewer bytes.
    bool Save(EKStream& stream) const;
    // Reads a saved bag, checking every size against length and the inflated samples against
    // the tiles; false (and an empty bag) otherwise. The bag keeps its own level, row and column.
    bool Load(const unsigned char* bytes, uint32_t length);

    // A new samples × samples grid of data format 4 holding heights (sample / scale), owned by
    // the caller; null when the tile (row, col of the bag) is not in the bag.
    EKTerrainData* GetTerrainData(int rowInBag, int colInBag) const;
    // One stored sample of a tile of the bag, sample row 0 at the south; 0 (false) outside.
    double GetValue(int rowInBag, int colInBag, int sampleRow, int sampleCol) const;
    // Stores value truncated towards zero and clamped to 16 bits.
    bool SetValue(int rowInBag, int colInBag, int sampleRow, int sampleCol, double value);

private:
    // Index of a sample in the samples, or −1 outside the bag's tiles.
    int64_t SampleIndex(int rowInBag, int colInBag, int sampleRow, int sampleCol) const;
    // Bytes the tiles' samples take; 0 for fields that describe no tiles.
    uint64_t ExpectedDataSize() const;
    void Clear();

    int m_nLevel;
    int m_nBagRow;
    int m_nBagCol;
    int m_nSampleSize = 33;
    int m_nTileRows = 0;
    int m_nTileCols = 0;
    int m_nFirstTileRow = 0;
    int m_nFirstTileCol = 0;
    int m_nDataFormat = EKRDF_INT16;
    float m_fScale = 1.0f;
    int m_nCompressType = 0;
    std::vector<unsigned char> m_raw;
    std::vector<unsigned char> m_stored;
};

} // namespace EKC
