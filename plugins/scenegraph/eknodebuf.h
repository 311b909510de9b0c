// NodeBuf: an input stream buffer over a block of memory it does not own.
#pragma once

#include <cstddef>
#include <streambuf>

namespace EKC {

// The get area is the block (begin, current and end at start, start, start + length); there is
// no put area. Positions can be asked for and set within the block: the osgb reader asks for
// them while it reads.
class NodeBuf : public std::streambuf
{
public:
    NodeBuf(char* block, size_t length);

protected:
    pos_type seekoff(off_type offset, std::ios_base::seekdir dir, std::ios_base::openmode which) override;
    pos_type seekpos(pos_type position, std::ios_base::openmode which) override;
};

} // namespace EKC
