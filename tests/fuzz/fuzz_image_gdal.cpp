// Fuzzes the GDAL-decoded encodings (TIFF, GIF) through the image decode entry.
#include "imagefuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzImageDecode(data, size, "tif");
}
