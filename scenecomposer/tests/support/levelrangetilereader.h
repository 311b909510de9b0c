// LevelRangeTileReader: reads back a level range tile file in the tests.
#pragma once

#include <cstdint>
#include <vector>

#include "ekrasterimporttypes.h"

namespace ScTest {

// The whole file in memory; the entry of (row, column) lies at ((row − first row) × columns +
// (column − first column)) × 12 (u64 offset, u32 length).
class LevelRangeTileReader
{
public:
    explicit LevelRangeTileReader(const EKC::EKSLevelRangeTileFile& file);

    bool IsOpen() const { return m_bOpen; }
    uint64_t FileSize() const { return m_bytes.size(); }
    // False outside the file's range or past its end.
    bool Entry(int nRow, int nCol, uint64_t& nOffset, uint32_t& nLength) const;
    // The blob; empty when the entry is absent or points past the end.
    std::vector<unsigned char> Blob(int nRow, int nCol) const;

private:
    EKC::EKSLevelRangeTileFile m_file;
    std::vector<unsigned char> m_bytes;
    bool m_bOpen = false;
};

} // namespace ScTest
