#include "imagefuzz.h"

#include <cstdlib>
#include <memory>

#include "ekimagedata.h"
#include "ekimgutility.h"

using namespace EKC;

namespace {
// Keeps the byte walk from being optimised away.
volatile unsigned g_sink;
} // namespace

int FuzzImageDecode(const uint8_t* data, size_t size, const char* ext)
{
    std::unique_ptr<EKImageData> image(EKImgUtility::LoadImageData(data, unsigned(size), ext));
    if (!image)
        return 0;
    if (image->GetWidth() <= 0 || image->GetHeight() <= 0 || !image->GetData() || image->GetSize() == 0)
        std::abort();
    // Every byte must be ours to read (ASan reports a short buffer here).
    const unsigned char* pixels = image->GetData();
    const size_t nBytes = image->GetSize();
    unsigned sum = 0;
    for (size_t i = 0; i < nBytes; ++i)
        sum += pixels[i];
    image->Flip();
    if (image->IsCompressedDXTData())
        delete image->GetUnCompressDXTData();
    g_sink = sum;
    return 0;
}
