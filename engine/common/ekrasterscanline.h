// EKRasterScanline: the bytes of one raster row as a band reader delivers them.
#pragma once

#include <vector>

namespace EKC {

// One row of samples in the band's own type; sized by the reader before reading.
class EKRasterScanline
{
public:
    EKRasterScanline() = default;
    explicit EKRasterScanline(int nBytes) { SetSize(nBytes); }

    // Makes room for nBytes zeroed bytes.
    void SetSize(int nBytes) { m_bytes.assign(nBytes > 0 ? size_t(nBytes) : 0, 0); }
    int GetSize() const { return int(m_bytes.size()); }
    unsigned char* GetData() { return m_bytes.empty() ? nullptr : m_bytes.data(); }
    const unsigned char* GetData() const { return m_bytes.empty() ? nullptr : m_bytes.data(); }

private:
    std::vector<unsigned char> m_bytes;
};

} // namespace EKC
