// Fuzzes the BMP decoder through the image decode entry.
#include "imagefuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzImageDecode(data, size, "bmp");
}
