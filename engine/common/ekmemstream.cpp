/*
 * Reads and writes a caller's buffer through one shared position; the buffer is neither copied nor
 * freed and must outlive its use. Open has to come first, since Save and Load return 0 without a
 * buffer. Close keeps m_bFailed, which the next Open clears.
 */
#include "ekmemstream.h"

#include <algorithm>
#include <cstring>

namespace EKC {

bool EKMemStream::Open(void* buffer, uint64_t size, int direction)
{
    Close();
    m_bFailed = false;
    if (!buffer || direction < EKStreamWrite || direction > EKStreamReadWrite)
        return false;
    m_pBuffer = static_cast<unsigned char*>(buffer);
    m_nCapacity = size;
    // Write-only starts empty; the other modes treat the whole buffer as existing data.
    m_nLength = direction == EKStreamWrite ? 0 : size;
    m_nPosition = 0;
    m_nDirection = direction;
    return true;
}

uint64_t EKMemStream::Save(const void* data, uint64_t size)
{
    if (!m_pBuffer || m_nDirection == EKStreamRead || !data || size == 0)
        return 0;
    const uint64_t room = m_nPosition < m_nCapacity ? m_nCapacity - m_nPosition : 0;
    const uint64_t n = std::min(size, room);
    std::memcpy(m_pBuffer + m_nPosition, data, (size_t)n);
    m_nPosition += n;
    m_nLength = std::max(m_nLength, m_nPosition);
    // Saving 10 bytes with 4 left stores 4, returns 4 and sets the flag.
    if (n != size)
        m_bFailed = true;
    return n;
}

uint64_t EKMemStream::Load(void* data, uint64_t size)
{
    if (!m_pBuffer || m_nDirection == EKStreamWrite || !data || size == 0)
        return 0;
    const uint64_t left = m_nPosition < m_nLength ? m_nLength - m_nPosition : 0;
    const uint64_t n = std::min(size, left);
    std::memcpy(data, m_pBuffer + m_nPosition, (size_t)n);
    m_nPosition += n;
    return n;
}

bool EKMemStream::SetPosition(uint64_t position)
{
    // Readers stop at the data's end, writers at the buffer's.
    const uint64_t limit = m_nDirection == EKStreamRead ? m_nLength : m_nCapacity;
    if (!m_pBuffer || position > limit)
        return false;
    m_nPosition = position;
    return true;
}

bool EKMemStream::Close()
{
    m_pBuffer = nullptr;
    m_nCapacity = m_nLength = m_nPosition = 0;
    m_nDirection = 0;
    return true;
}

} // namespace EKC
