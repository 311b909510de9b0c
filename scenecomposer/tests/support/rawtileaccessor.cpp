/*
 * Writes and reads terrain tiles as bare 16-bit samples, low byte first, at the paths the tile
 * server gives. WriteRawTile samples a height function and passes the bytes to WriteRawTileBytes;
 * GetTerrainTileData reads such a file back.
 */
#include "rawtileaccessor.h"

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <memory>

#include "ekfile.h"

using namespace EKC;

namespace ScTest {

RawTileAccessor::RawTileAccessor(EKTerrainTileServer* pServer)
{
    m_pTileServer = pServer;
}

RawTileAccessor::~RawTileAccessor()
{
    ++Destroyed();
}

// One count for all instances, returned by reference so that a caller can also reset it.
int& RawTileAccessor::Destroyed()
{
    static int s_destroyed = 0;
    return s_destroyed;
}

short* RawTileAccessor::GetTerrainTile(int, int, int)
{
    return m_terrainTile.empty() ? nullptr : m_terrainTile.data();
}

short* RawTileAccessor::GetTerrainTileData(int nLevel, int nRow, int nCol)
{
    // Counts attempts, so reads that fail below are included.
    ++m_nTileReads;
    if (!m_pTileServer)
        return nullptr;
    const size_t n = (size_t)m_pTileServer->GetSampleSize();
    std::unique_ptr<FILE, int (*)(FILE*)> file(
        std::fopen(m_pTileServer->GetTilePath(nLevel, nRow, nCol).Cstr(), "rb"), &std::fclose);
    if (!file)
        return nullptr;
    // The spare byte exposes files that are too long: with n = 4 a read must return exactly 32 of
    // the 33 bytes asked for.
    std::vector<unsigned char> bytes(n * n * 2 + 1);
    if (std::fread(bytes.data(), 1, bytes.size(), file.get()) != n * n * 2)
        return nullptr;
    std::unique_ptr<short[]> samples(new short[n * n]);
    for (size_t i = 0; i < n * n; ++i)
        samples[i] = (short)(uint16_t)(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    // The caller takes over the array and must free it with delete[].
    return samples.release();
}

bool WriteRawTileBytes(const EKTerrainTileServer& server, int nLevel, int nRow, int nCol,
                       const std::vector<unsigned char>& bytes)
{
    const EKString strPath = server.GetTilePath(nLevel, nRow, nCol);
    return EKFile::MkDir(EKFile::GetDir(strPath)) && EKFile::WriteReplacing(strPath, bytes.data(), bytes.size());
}

bool WriteRawTile(const EKTerrainTileServer& server, int nLevel, int nRow, int nCol, const HeightFunction& height)
{
    const int n = server.GetSampleSize();
    // The tile size halves with each level: 36 degrees at level 0 gives 18 at level 1, where row 0
    // has its north edge at −72.
    const double d = std::ldexp(server.GetL0TileSizeDeg(), -nLevel);
    const double north = (nRow + 1) * d - 90.0;
    const double west = nCol * d - 180.0;
    std::vector<unsigned char> bytes((size_t)n * n * 2);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
        {
            // Samples run from the north-west corner and include both edges, so n must be at least
            // 2.
            const double v = std::round(height(north - r * d / (n - 1), west + c * d / (n - 1)));
            // Clamped before the cast, since a value outside the 16-bit range has no defined
            // conversion. −1 is stored as FF FF.
            const uint16_t s = (uint16_t)(int16_t)std::max(-32768.0, std::min(32767.0, v));
            bytes[2 * ((size_t)r * n + c)] = (unsigned char)(s & 0xFF);
            bytes[2 * ((size_t)r * n + c) + 1] = (unsigned char)(s >> 8);
        }
    return WriteRawTileBytes(server, nLevel, nRow, nCol, bytes);
}

} // namespace ScTest
