// Fuzzes the pyramid file header reader; a header it accepts must save and read back unchanged.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ekmemstream.h"
#include "ekzrpheader.h"

using namespace EKC;

namespace {

// Taking the array by reference keeps its length in the type, so sizeof gives SAVED_SIZE and not
// the size of a pointer.
bool SaveTo(const EKZRPHeader& header, unsigned char (&bytes)[EKZRPHeader::SAVED_SIZE])
{
    EKMemStream out;
    return out.Open(bytes, sizeof(bytes), EKStreamWrite) && header.Save(out);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The stream works on a private copy, because the fuzzer's input is const.
    std::vector<uint8_t> input(data, data + size);
    EKMemStream in;
    EKZRPHeader header;
    if (input.empty() || !in.Open(input.data(), input.size(), EKStreamRead) || !header.Load(in))
        return 0;

    unsigned char first[EKZRPHeader::SAVED_SIZE];
    unsigned char second[EKZRPHeader::SAVED_SIZE];
    EKMemStream reread;
    EKZRPHeader copy;
    // Two saved forms are compared, not the input, so bytes that Load ignores or normalises are no
    // mismatch. The arrays start uninitialised, so Save must fill all SAVED_SIZE bytes for memcmp
    // to mean anything.
    if (!SaveTo(header, first) || !reread.Open(first, sizeof(first), EKStreamRead) || !copy.Load(reread) ||
        !SaveTo(copy, second) || std::memcmp(first, second, sizeof(first)) != 0)
        std::abort();
    return 0;
}
