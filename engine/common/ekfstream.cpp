/*
 * Wraps one stdio FILE with a direction fixed at Open. Save and Load get the file through FileFor,
 * which refuses the wrong direction and seeks between a read and a write. m_nLastOp carries that
 * state and also tells GetLength and GetDescriptor when written bytes still need a flush.
 */
#include "ekfstream.h"

#include <sys/stat.h>

#include <cerrno>

namespace EKC {

EKFStream::~EKFStream()
{
    Close();
}

bool EKFStream::Open(const EKString& path, int direction, int bufferSize)
{
    Close();
    m_bFailed = false;
    if (path.IsEmpty())
        return false;
    switch (direction)
    {
    case EKStreamWrite:
        m_pFile = std::fopen(path.Cstr(), "wb");
        break;
    case EKStreamRead:
        m_pFile = std::fopen(path.Cstr(), "rb");
        break;
    case EKStreamReadWrite:
        m_pFile = std::fopen(path.Cstr(), "r+b");
        // "w+b" truncates, so it is tried only when the file is missing, not after, say, a denied
        // permission.
        if (!m_pFile && errno == ENOENT)
            m_pFile = std::fopen(path.Cstr(), "w+b");
        break;
    default:
        return false;
    }
    if (!m_pFile)
        return false;
    m_nDirection = direction;
    m_nLastOp = 0;
    if (bufferSize > 0)
    {
        m_buffer.reset(new char[(size_t)bufferSize]);
        // setvbuf has to come before the first read or write on the file.
        setvbuf(m_pFile, m_buffer.get(), _IOFBF, (size_t)bufferSize);
    }
    return true;
}

FILE* EKFStream::FileFor(bool write)
{
    if (!m_pFile)
        return nullptr;
    if ((write && m_nDirection == EKStreamRead) || (!write && m_nDirection == EKStreamWrite))
        return nullptr;
    const int op = write ? 2 : 1;
    // Seeking by 0 meets stdio's rule and leaves the position as it is.
    if (m_nLastOp != 0 && m_nLastOp != op)
        fseeko(m_pFile, 0, SEEK_CUR);
    m_nLastOp = op;
    return m_pFile;
}

uint64_t EKFStream::Save(const void* data, uint64_t size)
{
    FILE* f = FileFor(true);
    if (!f || !data || size == 0)
        return 0;
    const size_t n = std::fwrite(data, 1, (size_t)size, f);
    if (n != size)
        m_bFailed = true;
    return n;
}

uint64_t EKFStream::Load(void* data, uint64_t size)
{
    FILE* f = FileFor(false);
    if (!f || !data || size == 0)
        return 0;
    return std::fread(data, 1, (size_t)size, f);
}

bool EKFStream::SetPosition(uint64_t position)
{
    if (!m_pFile)
        return false;
    // The seek below already separates reads from writes, so FileFor need not add another.
    m_nLastOp = 0;
    return fseeko(m_pFile, (off_t)position, SEEK_SET) == 0;
}

uint64_t EKFStream::GetPosition()
{
    if (!m_pFile)
        return 0;
    const off_t pos = ftello(m_pFile);
    return pos < 0 ? 0 : (uint64_t)pos;
}

uint64_t EKFStream::GetLength()
{
    if (!m_pFile)
        return 0;
    // fstat does not count bytes still in the stdio buffer.
    if (m_nLastOp == 2)
        std::fflush(m_pFile);
    struct stat st;
    if (fstat(fileno(m_pFile), &st) != 0)
        return 0;
    return (uint64_t)st.st_size;
}

int EKFStream::GetDescriptor()
{
    if (!m_pFile || (m_nLastOp == 2 && std::fflush(m_pFile) != 0))
        return -1;
    return fileno(m_pFile);
}

bool EKFStream::Close()
{
    if (!m_pFile)
        return true;
    // fclose writes out what is buffered, so a late write error shows up here and m_buffer must
    // not be freed before it.
    const bool ok = std::fclose(m_pFile) == 0;
    m_pFile = nullptr;
    m_buffer.reset();
    m_nDirection = 0;
    m_nLastOp = 0;
    return ok;
}

} // namespace EKC
