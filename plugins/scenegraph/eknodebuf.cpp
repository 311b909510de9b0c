/*
 * Makes a memory block readable and seekable as a stream: the constructor lays the get area over
 * it, and both seek calls end in seekoff, which moves only the current pointer.
 */
#include "eknodebuf.h"

namespace EKC {

NodeBuf::NodeBuf(char* block, size_t length)
{
    setg(block, block, block + length);
}

NodeBuf::pos_type NodeBuf::seekoff(off_type offset, std::ios_base::seekdir dir, std::ios_base::openmode which)
{
    if (!(which & std::ios_base::in))
        return pos_type(off_type(-1));
    off_type base = 0;
    if (dir == std::ios_base::cur)
        base = gptr() - eback();
    else if (dir == std::ios_base::end)
        base = egptr() - eback();
    const off_type target = base + offset;
    // The end itself is allowed: in a 10-byte block 10 succeeds, while 11 fails and leaves the
    // position as it was.
    if (target < 0 || target > egptr() - eback())
        return pos_type(off_type(-1));
    setg(eback(), eback() + target, egptr());
    return pos_type(target);
}

NodeBuf::pos_type NodeBuf::seekpos(pos_type position, std::ios_base::openmode which)
{
    return seekoff(off_type(position), std::ios_base::beg, which);
}

} // namespace EKC
