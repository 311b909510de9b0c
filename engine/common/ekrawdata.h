// EKRawData: encoded bytes (a downloaded tile, a file) with the name of their format.
#pragma once

#include "ekstring.h"

namespace EKC {

// Owns a new[] byte buffer and its format name (".png", ".jpeg", …); whoever receives the
// object owns it and frees the bytes by deleting it.
class EKRawData
{
public:
    EKRawData() = default;
    ~EKRawData();
    EKRawData(const EKRawData&) = delete;
    EKRawData& operator=(const EKRawData&) = delete;

    // Takes over a new[] buffer, freeing the one held before.
    void SetData(unsigned char* pData, unsigned int nSize);
    // Copies nSize bytes.
    void SetDataCopy(const unsigned char* pData, unsigned int nSize);
    unsigned char* GetData() { return m_pData; }
    const unsigned char* GetData() const { return m_pData; }
    unsigned int GetSize() const { return m_nSize; }
    // Hands the buffer over to the caller (who frees it with delete[]) and forgets it.
    unsigned char* DetachData();
    void Release();

    const EKString& GetFormat() const { return m_strFormat; }
    void SetFormat(const EKString& format) { m_strFormat = format; }

private:
    unsigned char* m_pData = nullptr;
    unsigned int m_nSize = 0;
    EKString m_strFormat;
};

} // namespace EKC
