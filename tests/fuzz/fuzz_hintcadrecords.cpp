// Fuzzes the decoding of the road-design library's result records: the first four bytes are the
// count the library reports, the rest the buffer it filled.
#include <cstring>

#include "tool/kvrhintcadrecords.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < sizeof(int32_t))
        return 0;
    int32_t count;
    std::memcpy(&count, data, sizeof count);
    KVR::DecodeHintCADRecords(count, data + sizeof count, size - sizeof count);
    return 0;
}
