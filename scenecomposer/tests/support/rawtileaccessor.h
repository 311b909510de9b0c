// RawTileAccessor: a terrain source over a folder of raw little-endian Int16 tile files, with
// the helpers that write such folders.
#pragma once

#include <functional>
#include <vector>

#include "ekterrainaccessor.h"
#include "ekterraintileserver.h"

namespace ScTest {

class RawTileAccessor : public EKC::EKTerrainAccessor
{
public:
    // Takes ownership of the server.
    explicit RawTileAccessor(EKC::EKTerrainTileServer* pServer);
    ~RawTileAccessor() override;

    // The 33 x 33 answer set with SetTerrainTile, or none.
    short* GetTerrainTile(int nLevel, int nRow, int nCol) override;
    // The tile file of (level, row, col) when it holds exactly sample size² samples.
    short* GetTerrainTileData(int nLevel, int nRow, int nCol) override;

    void SetTerrainTile(std::vector<short> tile) { m_terrainTile = std::move(tile); }
    int GetTileReads() const { return m_nTileReads; }
    EKC::EKTileSDataCache& GetCache() { return m_tileCache; }
    const EKC::EKRect2d& GetGrownRect() const { return m_rectGrown; }

    // How many sources were destroyed since the count was last reset.
    static int& Destroyed();

private:
    std::vector<short> m_terrainTile;
    int m_nTileReads = 0;
};

// Height in metres at a latitude and longitude.
typedef std::function<double(double lat, double lon)> HeightFunction;

// Writes the tile (level, row, col) of the server's folder with the heights at its samples
// (row 0 at the north edge, corner-aligned), rounded to 16 bits. False when it cannot be written.
bool WriteRawTile(const EKC::EKTerrainTileServer& server, int nLevel, int nRow, int nCol, const HeightFunction& height);
// Writes the given bytes as the tile's file (for files of the wrong size).
bool WriteRawTileBytes(const EKC::EKTerrainTileServer& server, int nLevel, int nRow, int nCol,
                       const std::vector<unsigned char>& bytes);

} // namespace ScTest
