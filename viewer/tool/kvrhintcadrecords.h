#pragma once

#include <QList>
#include <QString>
#include <QVector>

#include <cstddef>
#include <cstdint>

#include "ekpoint.h"

namespace KVR {

// The road-design library's result record: 104 bytes, little-endian, back to back.
//   0  double X      8  double Y      16  double height      24  16 bytes unused
//   40 char[64] chainage text in the local 8-bit code page, zero-terminated unless it fills all 64
constexpr size_t kHintCADRecordSize = 104;
// More records than any road has; a larger (or negative) count is taken as garbage.
constexpr int32_t kMaxHintCADRecords = 1000000;

// One table row of a result record.
struct KVRHintCADRow
{
    QString station;
    double x = 0.0;
    double y = 0.0;
    double height = 0.0;
};

// The decoded results: every record as a row, and the line of those whose X and Y differ from
// -1, each vertex (Y, X, height).
struct KVRHintCADRecords
{
    QList<KVRHintCADRow> rows;
    QVector<EKC::EKPoint3d> line;
};

bool IsValidHintCADCount(int32_t count);

// Decodes count records from data; a count that is not valid, or records beyond size bytes,
// are left out.
KVRHintCADRecords DecodeHintCADRecords(int32_t count, const unsigned char* data, size_t size);

} // namespace KVR
