/*
 * Builds test pyramids in memory and writes them out in one go. ZrpWriter keeps only a header; the
 * level records, entry positions and file bytes are worked out from it on each call, so a change
 * made through Header() shows in the next Make. Make asks a blob function for each item's bytes,
 * which PngTile, ZmqTile and TerrainBag can supply, and applies any damage as it goes. The tile
 * builders return empty bytes when encoding fails, and Make stores those as an empty entry.
 */
#include "zrpwriter.h"

#include <cstdio>
#include <memory>

#include "ekfile.h"
#include "ekimagedata.h"
#include "ekimgutility.h"
#include "ekmemstream.h"
#include "ekterraintilebag.h"
#include "ekutility.h"

using namespace EKC;

namespace PyramidTest {

namespace {

// Samples along each side of a terrain tile. The header and the bags both take it from here, so
// they agree.
const int kSamples = 33;

// The level's bounds are inclusive, hence the + 1: rows 2 to 6 are five rows.
uint64_t Items(const EKLeveIndexlInfo& info)
{
    return uint64_t(info.rowMax - info.rowMin + 1) * uint64_t(info.colMax - info.colMin + 1);
}

// Entries are 12 bytes each and run along a row before moving to the next. In a level 3 columns
// wide whose index starts at 188, the item one row up and two columns in lies at 188 + 12 × (1 × 3
// + 2) = 248.
uint64_t EntryPosIn(const EKLeveIndexlInfo& info, int row, int col)
{
    return info.offset + 12 * (uint64_t(row - info.rowMin) * uint64_t(info.colMax - info.colMin + 1) +
                               uint64_t(col - info.colMin));
}

// Shifting the bytes out, lowest first, gives the same file whatever the byte order of the
// machine. The range must already exist, as nothing is resized here.
void PutAt(Bytes& bytes, uint64_t pos, uint64_t v, int size)
{
    for (int i = 0; i < size; ++i)
        bytes[pos + i] = (unsigned char)(v >> (8 * i));
}

} // namespace

ZrpWriter::ZrpWriter(EKETileFileType type, int bagRows, int bagCols, const EKRect2d& bounds, int beginLevel,
                     int endLevel)
{
    m_header.SetTileFileType(type);
    m_header.SetTileBagInfo(bagRows, bagCols);
    m_header.SetTileSampleSize(type == EKTFT_ZBZ ? kSamples : 256);
    m_header.SetGeoReferenceType(EKGRT_WEBMERCATOR);
    m_header.SetGeoGridType(EKGGT_SYSTEM);
    m_header.SetConvertRange(bounds.left, bounds.bottom, bounds.right, bounds.top, beginLevel, endLevel);
    m_header.SetIndexSizePos(EKZRPHeader::SAVED_SIZE);
}

// The array is indexed by the level itself, not by its distance from the begin level.
EKArray<EKLeveIndexlInfo> ZrpWriter::Records() const
{
    EKArray<EKLeveIndexlInfo> records;
    EKUtility::CalcKVLatLonGridIndexLevelInfo(records, m_header.GetBounds(), m_header.GetBeginLevel(),
                                              m_header.GetEndLevel(), EKZRPHeader::SAVED_SIZE,
                                              m_header.GetTileBagRows(), m_header.GetTileBagCols());
    return records;
}

uint64_t ZrpWriter::EntryCount() const
{
    const EKArray<EKLeveIndexlInfo> records = Records();
    uint64_t n = 0;
    for (int level = m_header.GetBeginLevel(); level <= m_header.GetEndLevel(); ++level)
        n += Items(records[level]);
    return n;
}

uint64_t ZrpWriter::EntryPos(int level, int row, int col) const
{
    return EntryPosIn(Records()[level], row, col);
}

// The order matters: the header and index size come first, then room for the whole index, so that
// the size of bytes at each append is the file offset of the next blob.
Bytes ZrpWriter::Make(const BlobFunc& blob, const ZrpDamage& damage) const
{
    const EKArray<EKLeveIndexlInfo> records = Records();
    const uint64_t entries = EntryCount();
    Bytes bytes = HeaderBytes(m_header);
    // The sum is signed so that a negative delta works: 10 entries with -1 store 108 instead of
    // 120.
    PutU64(bytes, 12 * uint64_t(int64_t(entries) + damage.indexEntriesDelta));
    // The index is zero-filled first and each entry set once its blob is appended.
    bytes.resize(IndexEnd(), 0);
    for (int level = m_header.GetBeginLevel(); level <= m_header.GetEndLevel(); ++level)
    {
        const EKLeveIndexlInfo& info = records[level];
        for (int row = info.rowMin; row <= info.rowMax; ++row)
        {
            for (int col = info.colMin; col <= info.colMax; ++col)
            {
                // Without a blob function every entry is left empty, with offset and length 0
                // unless the damage edits them.
                const Bytes data = blob ? blob(level, row, col) : Bytes();
                uint64_t offset = data.empty() ? 0 : bytes.size();
                uint32_t length = uint32_t(data.size());
                bytes.insert(bytes.end(), data.begin(), data.end());
                // The blob is already appended, so an edit changes what the index says and never
                // where the blobs lie.
                if (damage.editEntry)
                    damage.editEntry(level, row, col, offset, length);
                const uint64_t pos = EntryPosIn(info, row, col);
                PutAt(bytes, pos, offset, 8);
                PutAt(bytes, pos + 8, length, 4);
            }
        }
    }
    // Only shortens: a limit at or beyond the full size leaves the file whole.
    if (damage.truncateTo >= 0 && uint64_t(damage.truncateTo) < bytes.size())
        bytes.resize(size_t(damage.truncateTo));
    return bytes;
}

bool ZrpWriter::Write(const std::string& path, const BlobFunc& blob, const ZrpDamage& damage) const
{
    return WriteBytes(path, Make(blob, damage));
}

Bytes HeaderBytes(const EKZRPHeader& header)
{
    Bytes bytes(EKZRPHeader::SAVED_SIZE);
    EKMemStream stream;
    stream.Open(bytes.data(), bytes.size(), EKStreamWrite);
    header.Save(stream);
    stream.Close();
    return bytes;
}

void PutU64(Bytes& bytes, uint64_t v)
{
    bytes.resize(bytes.size() + 8);
    PutAt(bytes, bytes.size() - 8, v, 8);
}

void PutU32(Bytes& bytes, uint32_t v)
{
    bytes.resize(bytes.size() + 4);
    PutAt(bytes, bytes.size() - 4, v, 4);
}

bool WriteBytes(const std::string& path, const Bytes& bytes)
{
    return EKFile::WriteReplacing(path.c_str(), bytes.data(), bytes.size());
}

namespace {

// The encoder hands over a buffer from new[], which is freed here once copied.
Bytes Encode(const EKImageData& image, const char* ext)
{
    unsigned char* out = nullptr;
    unsigned int length = 0;
    if (!EKImgUtility::SaveImageToMemory(&image, out, length, ext))
        return Bytes();
    std::unique_ptr<unsigned char[]> owned(out);
    return Bytes(out, out + length);
}

} // namespace

Bytes PngTile(unsigned char r, unsigned char g, unsigned char b, int size)
{
    EKImageData image(size, size, EKPF_BYTE_BGR);
    image.CreateData();
    for (int y = 0; y < size; ++y)
    {
        // Rows are stepped by GetWidthBytes, since a row in memory may be longer than its pixels.
        unsigned char* row = image.GetData() + size_t(y) * image.GetWidthBytes();
        for (int x = 0; x < size; ++x)
        {
            row[3 * x] = b;
            row[3 * x + 1] = g;
            row[3 * x + 2] = r;
        }
    }
    return Encode(image, "png");
}

Bytes ZmqTile(int size, const std::function<void(int x, int y, unsigned char bgra[4])>& pixel)
{
    EKImageData image(size, size, EKPF_BYTE_BGRA);
    image.CreateData();
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            pixel(x, y, image.GetData() + size_t(y) * image.GetWidthBytes() + 4 * x);
    // ConvertImageToZmq takes an encoded image rather than pixels, so the tile goes through PNG
    // first.
    const Bytes png = Encode(image, "png");
    unsigned char* out = nullptr;
    unsigned int length = 0;
    if (png.empty() || !EKImgUtility::ConvertImageToZmq(png.data(), (unsigned int)png.size(), "png", out, length))
        return Bytes();
    std::unique_ptr<unsigned char[]> owned(out);
    return Bytes(out, out + length);
}

Bytes TerrainBag(int level, int bagRow, int bagCol, int bagRows, int bagCols, float scale, const HeightFunc& height)
{
    EKTerrainTileBag bag(0, 0, 0);
    bag.SetSampleSize(kSamples);
    bag.SetTileRows(bagRows);
    bag.SetTileCols(bagCols);
    bag.SetDataFormat(EKRDF_INT16);
    bag.SetScale(scale);
    // Gives the bag a buffer of full size before single samples are set. At two bytes a sample, 4
    // × 4 tiles take 4 × 4 × 33 × 33 × 2 = 34,848 bytes.
    const std::vector<unsigned char> zeros(size_t(bagRows) * bagCols * kSamples * kSamples * 2, 0);
    bag.SetData(zeros.data(), uint32_t(zeros.size()));
    for (int r = 0; r < bagRows; ++r)
        for (int c = 0; c < bagCols; ++c)
            for (int sr = 0; sr < kSamples; ++sr)
                for (int sc = 0; sc < kSamples; ++sc)
                    bag.SetValue(r, c, sr, sc,
                                 height(level, bagRow * bagRows + r, bagCol * bagCols + c, sr, sc) * scale);
    // Compression has to come before the buffer is sized, because the saved length is the
    // compressed size plus the header.
    if (!bag.CompressData(TCT_ZLIB))
        return Bytes();
    Bytes bytes(bag.GetCompressedSize() + EKTerrainTileBag::HEADER_SIZE);
    EKMemStream stream;
    stream.Open(bytes.data(), bytes.size(), EKStreamWrite);
    const bool saved = bag.Save(stream);
    stream.Close();
    return saved ? bytes : Bytes();
}

} // namespace PyramidTest
