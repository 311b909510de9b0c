/*
 * Converts the pyramid header between its members and a fixed block of 180 bytes. Save and Load go
 * through a local buffer at the same hand-written offsets, so a field moved in one must move in
 * the other, and files already written depend on the layout. Load fills the members without
 * judging them; IsUsable is the separate check to make before the levels, bounds and bag shape are
 * used.
 */
#include "ekzrpheader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "ekbyteorder.h"

namespace EKC {

namespace {

// Four characters without a closing zero, so it is copied and compared by length, not as a string.
const char kMagic[4] = {'Z', 'R', 'P', 'H'};

void PutI32(unsigned char* p, int32_t v)
{
    // Shifting an unsigned copy puts the lowest byte first whatever the machine's own order: 180
    // is stored as B4 00 00 00.
    const uint32_t u = (uint32_t)v;
    for (int i = 0; i < 4; ++i)
        p[i] = (unsigned char)(u >> (8 * i));
}

void PutF64(unsigned char* p, double v)
{
    uint64_t u;
    // Copying the bits keeps the exact value and avoids reading a double through a pointer of
    // another type.
    std::memcpy(&u, &v, sizeof(u));
    for (int i = 0; i < 8; ++i)
        p[i] = (unsigned char)(u >> (8 * i));
}

double GetF64(const unsigned char* p)
{
    // The low half comes first; the high half is widened before the shift, since shifting a 32-bit
    // value by 32 is undefined.
    const uint64_t u = EKByteOrder::GetU32(p) | (uint64_t)EKByteOrder::GetU32(p + 4) << 32;
    double v;
    std::memcpy(&v, &u, sizeof(v));
    return v;
}

// Finest level a header may name; 360/2^30 degrees is far below any stored resolution.
const int kMaxLevel = 30;

bool IsUsableDegree(double v)
{
    return std::isfinite(v) && std::fabs(v) <= 360.0;
}

} // namespace

bool EKZRPHeader::IsUsable() const
{
    if (m_nBeginLevel < 0 || m_nEndLevel > kMaxLevel || m_nBeginLevel > m_nEndLevel)
        return false;
    // NaN has to be refused here, because the order tests below are false for it and would let it
    // through.
    if (!IsUsableDegree(m_dWest) || !IsUsableDegree(m_dSouth) || !IsUsableDegree(m_dEast) || !IsUsableDegree(m_dNorth))
        return false;
    // Equal edges pass, so a freshly initialised header with its zero bounds counts as usable.
    if (m_dWest > m_dEast || m_dSouth > m_dNorth)
        return false;
    return m_nBagRows >= 1 && m_nBagCols >= 1;
}

void EKZRPHeader::Init()
{
    m_nVersion = 1;
    m_nTileSampleSize = 256;
    m_eTileFileType = EKTFT_ZMQ;
    m_nBagRows = 1;
    m_nBagCols = 1;
    m_eGeoReferenceType = EKGRT_LATLON;
    m_eGeoGridType = EKGGT_SYSTEM;
    std::fill(m_dL0, m_dL0 + 6, 0.0);
    m_dWest = m_dSouth = m_dEast = m_dNorth = 0.0;
    m_nBeginLevel = 0;
    m_nEndLevel = 0;
    // The index size follows directly after the saved header.
    m_nIndexSizePos = SAVED_SIZE;
}

bool EKZRPHeader::Save(EKStream& stream) const
{
    // Clearing the whole block makes the unused tail, bytes 124 to 179, zero in the file.
    unsigned char bytes[SAVED_SIZE] = {};
    std::memcpy(bytes, kMagic, 4);
    PutI32(bytes + 4, m_nVersion);
    PutI32(bytes + 8, m_nTileSampleSize);
    PutI32(bytes + 12, m_eTileFileType);
    PutI32(bytes + 16, m_nBagRows);
    PutI32(bytes + 20, m_nBagCols);
    PutI32(bytes + 24, m_eGeoReferenceType);
    PutI32(bytes + 28, m_eGeoGridType);
    // Six doubles from 32 fill the bytes up to 79, so west starts at 80.
    for (int i = 0; i < 6; ++i)
        PutF64(bytes + 32 + 8 * i, m_dL0[i]);
    PutF64(bytes + 80, m_dWest);
    PutF64(bytes + 88, m_dSouth);
    PutF64(bytes + 96, m_dEast);
    PutF64(bytes + 104, m_dNorth);
    PutI32(bytes + 112, m_nBeginLevel);
    PutI32(bytes + 116, m_nEndLevel);
    PutI32(bytes + 120, m_nIndexSizePos);
    return stream.Save(bytes, SAVED_SIZE) == (uint64_t)SAVED_SIZE;
}

bool EKZRPHeader::Load(EKStream& stream)
{
    unsigned char bytes[SAVED_SIZE];
    // Everything is read and the magic compared before a member changes, which is what keeps the
    // header intact on failure. The stream has still moved on.
    if (stream.Load(bytes, SAVED_SIZE) != (uint64_t)SAVED_SIZE || std::memcmp(bytes, kMagic, 4) != 0)
        return false;
    m_nVersion = EKByteOrder::GetI32(bytes + 4);
    m_nTileSampleSize = EKByteOrder::GetI32(bytes + 8);
    // The cast accepts any stored number, so the type may match no named one, and code that
    // switches on it needs an answer for that.
    m_eTileFileType = (EKETileFileType)EKByteOrder::GetI32(bytes + 12);
    m_nBagRows = EKByteOrder::GetI32(bytes + 16);
    m_nBagCols = EKByteOrder::GetI32(bytes + 20);
    m_eGeoReferenceType = (EKEGeoReferenceType)EKByteOrder::GetI32(bytes + 24);
    m_eGeoGridType = (EKEGeoGridType)EKByteOrder::GetI32(bytes + 28);
    for (int i = 0; i < 6; ++i)
        m_dL0[i] = GetF64(bytes + 32 + 8 * i);
    m_dWest = GetF64(bytes + 80);
    m_dSouth = GetF64(bytes + 88);
    m_dEast = GetF64(bytes + 96);
    m_dNorth = GetF64(bytes + 104);
    m_nBeginLevel = EKByteOrder::GetI32(bytes + 112);
    m_nEndLevel = EKByteOrder::GetI32(bytes + 116);
    m_nIndexSizePos = EKByteOrder::GetI32(bytes + 120);
    return true;
}

void EKZRPHeader::SetL0TileInfo(double v0, double v1, double v2, double v3, double v4, double v5)
{
    m_dL0[0] = v0;
    m_dL0[1] = v1;
    m_dL0[2] = v2;
    m_dL0[3] = v3;
    m_dL0[4] = v4;
    m_dL0[5] = v5;
}

void EKZRPHeader::GetL0TileInfo(double& v0, double& v1, double& v2, double& v3, double& v4, double& v5) const
{
    v0 = m_dL0[0];
    v1 = m_dL0[1];
    v2 = m_dL0[2];
    v3 = m_dL0[3];
    v4 = m_dL0[4];
    v5 = m_dL0[5];
}

void EKZRPHeader::SetBounds(double west, double south, double east, double north)
{
    m_dWest = west;
    m_dSouth = south;
    m_dEast = east;
    m_dNorth = north;
}

void EKZRPHeader::GetBounds(double& west, double& south, double& east, double& north) const
{
    west = m_dWest;
    south = m_dSouth;
    east = m_dEast;
    north = m_dNorth;
}

// Stores the values as given; order and range are judged only by IsUsable.
void EKZRPHeader::SetConvertRange(double west, double south, double east, double north, int beginLevel,
                                  int endLevel)
{
    SetBounds(west, south, east, north);
    m_nBeginLevel = beginLevel;
    m_nEndLevel = endLevel;
}

// Each edge is clamped by itself: west −200 becomes −180, and a range of 190 to 200 shrinks to 180
// to 180. NaN passes through unchanged, since its comparisons are false.
void EKZRPHeader::ClampLatLonBounds()
{
    m_dWest = std::min(std::max(m_dWest, -180.0), 180.0);
    m_dEast = std::min(std::max(m_dEast, -180.0), 180.0);
    m_dSouth = std::min(std::max(m_dSouth, -90.0), 90.0);
    m_dNorth = std::min(std::max(m_dNorth, -90.0), 90.0);
}

} // namespace EKC
