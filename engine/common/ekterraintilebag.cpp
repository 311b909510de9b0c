/*
 * Keeps a block of 16-bit height tiles in one raw buffer and moves it to and from a byte form with
 * a fixed header. For writing, the layout fields and raw samples are set first, CompressData then
 * builds the stored bytes, and Save writes header and stored bytes. Load goes the other way,
 * checking the header against the layout before it fills the raw buffer that the sample accessors
 * read. Raw and stored bytes are separate copies: SetData and SetValue change only the raw ones,
 * so CompressData must run again before Save for an edit to be written.
 */
#include "ekterraintilebag.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ekbyteorder.h"
#include "ektilefiletype.h"

namespace EKC {

namespace {

const char kMagic[4] = {'Z', 'T', 'B', '1'};
// Upper bound of every count in a bag's header; real bags hold 4 × 4 tiles of 33 samples.
const int kMaxCount = 4096;
const size_t kInflateChunk = 65536;

// Writes the lowest byte first whatever the host's byte order: 0x01020304 becomes 04 03 02 01.
void PutU32(unsigned char* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = (unsigned char)(v >> (8 * i));
}

// The bits are copied with memcpy because reading a float through an integer pointer would break
// the aliasing rules.
void PutF32(unsigned char* p, float v)
{
    uint32_t u;
    std::memcpy(&u, &v, sizeof(u));
    PutU32(p, u);
}

float GetF32(const unsigned char* p)
{
    const uint32_t u = EKByteOrder::GetU32(p);
    float v;
    std::memcpy(&v, &u, sizeof(v));
    return v;
}

int16_t GetSample(const std::vector<unsigned char>& raw, int64_t index)
{
    return (int16_t)EKByteOrder::GetU16(raw.data() + (size_t)index * 2);
}

void PutSample(std::vector<unsigned char>& raw, int64_t index, int16_t value)
{
    // index counts samples of two bytes each. The value -2 is 0xFFFE as unsigned and is stored as
    // FE FF.
    const size_t at = (size_t)index * 2;
    raw[at] = (unsigned char)((uint16_t)value & 0xff);
    raw[at + 1] = (unsigned char)((uint16_t)value >> 8);
}

// Inflates a zlib stream that must give exactly size bytes. The output grows with what
// really comes out, so a header claiming a huge size cannot make us allocate it up front.
bool InflateExactly(const unsigned char* in, uint32_t inSize, uint32_t size, std::vector<unsigned char>& out)
{
    // Zeroed allocator fields make zlib use its default allocation functions.
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        return false;
    zs.next_in = const_cast<unsigned char*>(in);
    zs.avail_in = inSize;
    out.clear();
    int status = Z_OK;
    while (status == Z_OK)
    {
        const size_t done = out.size();
        // One byte beyond the expected size reveals a stream that is too long.
        const size_t room = std::min<size_t>(kInflateChunk, (size_t)size + 1 - done);
        // No room is left once size + 1 bytes have come out. For size 100, a stream of 150 bytes
        // fills 101, the loop stops with Z_OK, and the final test fails.
        if (room == 0)
            break;
        out.resize(done + room);
        zs.next_out = out.data() + done;
        zs.avail_out = (uInt)room;
        status = inflate(&zs, Z_NO_FLUSH);
        // Cuts off the part inflate did not fill, so out.size() is the true count for the next
        // round and the final test.
        out.resize(done + room - zs.avail_out);
    }
    inflateEnd(&zs);
    // A truncated stream ends the loop with an error status instead of Z_STREAM_END, so it fails
    // even if enough bytes came out.
    return status == Z_STREAM_END && out.size() == size;
}

} // namespace

EKTerrainTileBag::EKTerrainTileBag(int level, int bagRow, int bagCol) :
    m_nLevel(level), m_nBagRow(bagRow), m_nBagCol(bagCol)
{
}

void EKTerrainTileBag::SetData(const void* data, uint32_t size)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    if (bytes)
        m_raw.assign(bytes, bytes + size);
    else
        m_raw.clear();
}

uint64_t EKTerrainTileBag::ExpectedDataSize() const
{
    // Answers 0 for a layout that cannot be used, which callers treat as invalid.
    if (m_nDataFormat != EKRDF_INT16 || m_nSampleSize < 1 || m_nSampleSize > kMaxCount || m_nTileRows < 1 ||
        m_nTileRows > kMaxCount || m_nTileCols < 1 || m_nTileCols > kMaxCount || m_nFirstTileRow < 0 ||
        m_nFirstTileCol < 0)
        return 0;
    // 4 × 4 tiles of 33 × 33 samples give 16 × 1089 × 2 = 34848 bytes. At the largest counts the
    // product is 2^49, so 64 bits hold it.
    return (uint64_t)m_nTileRows * (uint64_t)m_nTileCols * (uint64_t)m_nSampleSize * (uint64_t)m_nSampleSize * 2;
}

bool EKTerrainTileBag::CompressData(int type)
{
    const uint64_t expected = ExpectedDataSize();
    // Writing the scale test as a negated comparison also rejects NaN.
    if (expected == 0 || expected != m_raw.size() || !(m_fScale > 0.0f) || !std::isfinite(m_fScale))
        return false;
    if (type == TCT_NONE)
    {
        m_stored = m_raw;
    }
    else if (type == TCT_ZLIB)
    {
        // compressBound gives the worst case and compress2 replaces size with the length really
        // used. Working in a local buffer leaves m_stored untouched on failure.
        uLongf size = compressBound((uLong)m_raw.size());
        std::vector<unsigned char> stored(size);
        if (compress2(stored.data(), &size, m_raw.data(), (uLong)m_raw.size(), Z_DEFAULT_COMPRESSION) != Z_OK)
            return false;
        stored.resize(size);
        m_stored.swap(stored);
    }
    else
    {
        return false;
    }
    // Recorded only on success, so the type Save writes describes the bytes in m_stored.
    m_nCompressType = type;
    return true;
}

bool EKTerrainTileBag::UnCompressData()
{
    // Load has already inflated the samples, so this only reports whether there are some.
    return !m_raw.empty();
}

void EKTerrainTileBag::ReleaseCompressedData()
{
    // Swapping with an empty vector gives the memory back, which clear() need not do. Save then
    // fails until CompressData or Load fills m_stored again.
    std::vector<unsigned char>().swap(m_stored);
}

bool EKTerrainTileBag::Save(EKStream& stream) const
{
    if (m_stored.empty())
        return false;
    unsigned char header[HEADER_SIZE] = {};
    std::memcpy(header, kMagic, 4);
    // The order here fixes the file layout: entry i sits at offset 4 + 4 × i, so the sample size
    // (entry 3) is at 16, where Load reads it.
    const int32_t fields[9] = {m_nLevel,     m_nBagRow,       m_nBagCol,       m_nSampleSize, m_nTileRows,
                               m_nTileCols,  m_nFirstTileRow, m_nFirstTileCol, m_nDataFormat};
    for (int i = 0; i < 9; ++i)
        PutU32(header + 4 + 4 * i, (uint32_t)fields[i]);
    PutF32(header + 40, m_fScale);
    PutU32(header + 44, (uint32_t)m_nCompressType);
    PutU32(header + 48, (uint32_t)m_raw.size());
    PutU32(header + 52, (uint32_t)m_stored.size());
    return stream.Save(header, HEADER_SIZE) == (uint64_t)HEADER_SIZE &&
           stream.Save(m_stored.data(), m_stored.size()) == m_stored.size();
}

void EKTerrainTileBag::Clear()
{
    m_nSampleSize = 33;
    m_nTileRows = m_nTileCols = 0;
    m_nFirstTileRow = m_nFirstTileCol = 0;
    m_nDataFormat = EKRDF_INT16;
    m_fScale = 1.0f;
    m_nCompressType = 0;
    std::vector<unsigned char>().swap(m_raw);
    std::vector<unsigned char>().swap(m_stored);
}

bool EKTerrainTileBag::Load(const unsigned char* bytes, uint32_t length)
{
    Clear();
    if (!bytes || length < (uint32_t)HEADER_SIZE || std::memcmp(bytes, kMagic, 4) != 0)
        return false;
    // The bag's own level, row and column stand: writers that never set them save zeros, and
    // readers file the bag under the key they asked for.
    m_nSampleSize = EKByteOrder::GetI32(bytes + 16);
    m_nTileRows = EKByteOrder::GetI32(bytes + 20);
    m_nTileCols = EKByteOrder::GetI32(bytes + 24);
    m_nFirstTileRow = EKByteOrder::GetI32(bytes + 28);
    m_nFirstTileCol = EKByteOrder::GetI32(bytes + 32);
    m_nDataFormat = EKByteOrder::GetI32(bytes + 36);
    m_fScale = GetF32(bytes + 40);
    m_nCompressType = EKByteOrder::GetI32(bytes + 44);
    const uint32_t rawSize = EKByteOrder::GetU32(bytes + 48);
    const uint32_t storedSize = EKByteOrder::GetU32(bytes + 52);

    const uint64_t expected = ExpectedDataSize();
    // The subtraction cannot wrap because length was checked against the header size above. Bytes
    // after the stored data are tolerated.
    const bool sizesOk = expected != 0 && expected == rawSize && storedSize <= length - (uint32_t)HEADER_SIZE &&
                         m_fScale > 0.0f && std::isfinite(m_fScale);
    const unsigned char* stored = bytes + HEADER_SIZE;
    bool ok = false;
    if (sizesOk && m_nCompressType == TCT_NONE && storedSize == rawSize)
    {
        m_raw.assign(stored, stored + rawSize);
        ok = true;
    }
    else if (sizesOk && m_nCompressType == TCT_ZLIB)
    {
        ok = InflateExactly(stored, storedSize, rawSize, m_raw);
    }
    if (!ok)
    {
        // Header fields were assigned before they were checked, so a failed load resets them
        // rather than leaving a half-filled bag.
        Clear();
        return false;
    }
    // Keeping the stored bytes lets a loaded bag be saved again without compressing it.
    m_stored.assign(stored, stored + storedSize);
    return true;
}

int64_t EKTerrainTileBag::SampleIndex(int rowInBag, int colInBag, int sampleRow, int sampleCol) const
{
    // Callers number tiles within the whole bag, while the buffer starts at the first tile
    // present.
    const int tileRow = rowInBag - m_nFirstTileRow;
    const int tileCol = colInBag - m_nFirstTileCol;
    if (tileRow < 0 || tileRow >= m_nTileRows || tileCol < 0 || tileCol >= m_nTileCols || sampleRow < 0 ||
        sampleRow >= m_nSampleSize || sampleCol < 0 || sampleCol >= m_nSampleSize)
        return -1;
    const int64_t n = m_nSampleSize;
    // Tiles follow each other row by row, each with its samples together. With 4 tile columns and
    // n = 33, tile (1, 2), sample (3, 4) is 6 × 1089 + 3 × 33 + 4 = 6637.
    const int64_t index = ((int64_t)tileRow * m_nTileCols + tileCol) * n * n + sampleRow * n + sampleCol;
    // The layout fields alone do not prove that SetData supplied enough bytes, so both bytes of
    // the sample must lie inside m_raw.
    return (uint64_t)(index + 1) * 2 <= m_raw.size() ? index : -1;
}

EKTerrainData* EKTerrainTileBag::GetTerrainData(int rowInBag, int colInBag) const
{
    const int64_t first = SampleIndex(rowInBag, colInBag, 0, 0);
    // A tile's samples are contiguous, so checking its first and last covers all those between.
    if (first < 0 || SampleIndex(rowInBag, colInBag, m_nSampleSize - 1, m_nSampleSize - 1) < 0)
        return nullptr;
    const int n = m_nSampleSize;
    auto* tile = new EKTerrainData(n, n, EKRDF_FLOAT32);
    if (!tile->CreateData())
    {
        delete tile;
        return nullptr;
    }
    float* heights = static_cast<float*>(tile->GetData());
    // Stored samples are heights times the scale: 1234 at scale 10 gives 123.4. An unusable scale
    // counts as 1, since a bag filled through SetData has not passed the checks in Load or
    // CompressData.
    const float scale = (m_fScale > 0.0f && std::isfinite(m_fScale)) ? m_fScale : 1.0f;
    for (int64_t i = 0; i < (int64_t)n * n; ++i)
        heights[i] = (float)GetSample(m_raw, first + i) / scale;
    return tile;
}

double EKTerrainTileBag::GetValue(int rowInBag, int colInBag, int sampleRow, int sampleCol) const
{
    const int64_t index = SampleIndex(rowInBag, colInBag, sampleRow, sampleCol);
    // Gives the stored integer without dividing by the scale, unlike GetTerrainData. A 0 can mean
    // a sample outside the bag or a real 0.
    return index < 0 ? 0.0 : (double)GetSample(m_raw, index);
}

bool EKTerrainTileBag::SetValue(int rowInBag, int colInBag, int sampleRow, int sampleCol, double value)
{
    const int64_t index = SampleIndex(rowInBag, colInBag, sampleRow, sampleCol);
    if (index < 0)
        return false;
    // Fractions are dropped towards zero and the result is clamped before the cast, which would be
    // undefined out of range: -2.7 becomes -2 and 40000 becomes 32767. NaN is replaced first
    // because clamping cannot order it.
    double v = std::trunc(value);
    if (std::isnan(v))
        v = 0.0;
    v = std::min(std::max(v, -32768.0), 32767.0);
    PutSample(m_raw, index, (int16_t)v);
    return true;
}

} // namespace EKC
