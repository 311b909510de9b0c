// EKHalfTileRasterData, EKHalfTileImageData, EKHalfTileTerrainData: a tile that straddles two
// strips of source rows, kept until the next strip completes it.
#pragma once

#include <memory>

#include "ekrect.h"
#include "ekstring.h"

namespace EKC {

class EKImageData;
class EKTerrainData;

// What one worker has filled of a tile so far. The fields are the workers' to read and write.
// Save writes the data to m_strTempFile and frees it; Load reads it back. Deleting a half tile
// deletes its temporary file.
class EKHalfTileRasterData
{
public:
    EKHalfTileRasterData() = default;
    virtual ~EKHalfTileRasterData();

    EKHalfTileRasterData(const EKHalfTileRasterData&) = delete;
    EKHalfTileRasterData& operator=(const EKHalfTileRasterData&) = delete;

    // n zeroed done flags (nothing for n ≤ 0).
    void InitExistArray(int nCount);

    // True when the data went to the file and was freed (or there was nothing to save). A
    // failed write keeps the data in memory.
    virtual bool Save() { return true; }
    // True when the data is in memory afterwards: already there, or read whole from the file.
    // A file that cannot be read leaves the tile without data: the caller treats it as missing.
    virtual bool Load() { return false; }

    EKString m_strTempFile;
    int m_nFilledRows = -1;
    int m_nRow = 0;
    int m_nCol = 0;
    EKRect2i m_pixelBounds;
    std::unique_ptr<unsigned char[]> m_pExist;
    int m_nExistSize = 0;
    int m_nExistCount = 0;
    int m_bFirstFetch = 1;

protected:
    // Writes nSize bytes to the temporary file; false when it cannot be written whole.
    bool SaveBytes(const void* pData, uint64_t nSize) const;
    // Reads exactly nSize bytes of the temporary file.
    bool LoadBytes(void* pData, uint64_t nSize) const;
    // Save and Load of the derived tiles over their data's bytes (Bytes tells how to reach them).
    template <class Bytes, class Data>
    bool SaveData(Data* pData);
    template <class Bytes, class Data>
    bool LoadData(Data* pData);
};

// A half image tile; owns its image.
class EKHalfTileImageData : public EKHalfTileRasterData
{
public:
    EKHalfTileImageData();
    ~EKHalfTileImageData() override;

    bool Save() override;
    bool Load() override;

    std::unique_ptr<EKImageData> m_pImage;
};

// A half terrain tile; owns its samples.
class EKHalfTileTerrainData : public EKHalfTileRasterData
{
public:
    EKHalfTileTerrainData();
    ~EKHalfTileTerrainData() override;

    bool Save() override;
    bool Load() override;

    std::unique_ptr<EKTerrainData> m_pTerrain;
};

} // namespace EKC
