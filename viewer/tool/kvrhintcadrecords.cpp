/*
 * Unpacks fixed-size binary records into table rows and a line, reading no further than the buffer
 * reaches.
 */
#include "tool/kvrhintcadrecords.h"

#include <QtEndian>

#include <cstring>

namespace KVR {

namespace {

constexpr size_t kTextOffset = 40;
constexpr size_t kTextSize = 64;

// The bits are assembled as an integer to fix the byte order, then copied with memcpy, which needs
// no alignment.
double ReadDouble(const unsigned char* bytes)
{
    const quint64 bits = qFromLittleEndian<quint64>(bytes);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace

bool IsValidHintCADCount(int32_t count)
{
    return count >= 0 && count <= kMaxHintCADRecords;
}

KVRHintCADRecords DecodeHintCADRecords(int32_t count, const unsigned char* data, size_t size)
{
    KVRHintCADRecords records;
    if (!IsValidHintCADCount(count) || !data)
        return records;
    const size_t whole = size / kHintCADRecordSize;
    // With 250 bytes and a count of 5, 250 / 104 gives 2 whole records; the other 42 bytes are
    // ignored.
    const size_t n = static_cast<size_t>(count) < whole ? static_cast<size_t>(count) : whole;
    records.rows.reserve(static_cast<int>(n));
    for (size_t i = 0; i < n; ++i) {
        const unsigned char* record = data + i * kHintCADRecordSize;
        KVRHintCADRow row;
        row.x = ReadDouble(record);
        row.y = ReadDouble(record + 8);
        row.height = ReadDouble(record + 16);
        const char* text = reinterpret_cast<const char*>(record + kTextOffset);
        row.station = QString::fromLocal8Bit(text, static_cast<int>(qstrnlen(text, kTextSize)));
        // A record with -1 in either coordinate still becomes a row, so indexes into line and rows
        // may differ.
        if (row.x != -1.0 && row.y != -1.0)
            records.line.append(EKC::EKPoint3d(row.y, row.x, row.height));
        records.rows.append(row);
    }
    return records;
}

} // namespace KVR
