#include "ekpngcodec.h"

#include <cstring>

#include <png.h>

#include "ekimagedata.h"

namespace EKC {

bool EKPngCodec::Decode(const uint8_t* pData, size_t nLength, EKImageData& image)
{
    if (!pData || nLength < 8)
        return false;
    png_image png;
    std::memset(&png, 0, sizeof(png));
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, pData, nLength))
        return false;
    const bool bAlpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    const enumPixelFormat eFormat = bAlpha ? EKPF_BYTE_BGRA : EKPF_BYTE_BGR;
    png.format = bAlpha ? PNG_FORMAT_BGRA : PNG_FORMAT_BGR;
    // The IHDR's size is checked before anything is allocated for the pixels.
    if (!EKImageData::IsSizeAllowed(png.width, png.height, eFormat) ||
        !image.CreateData(int(png.width), int(png.height), eFormat))
    {
        png_image_free(&png);
        return false;
    }
    // A negative stride fills the buffer bottom-up: the file's first row lands in our last.
    const png_int_32 nStride = -png_int_32(image.GetWidthBytes());
    if (!png_image_finish_read(&png, nullptr, image.GetData(), nStride, nullptr))
    {
        png_image_free(&png);
        image.Release();
        return false;
    }
    return true;
}

bool EKPngCodec::Encode(const uint8_t* pPixels, int nWidth, int nHeight, int nBytes, int nStride,
                        std::vector<uint8_t>& out)
{
    if (!pPixels || nWidth <= 0 || nHeight <= 0 || (nBytes != 3 && nBytes != 4))
        return false;
    png_image png;
    std::memset(&png, 0, sizeof(png));
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(nWidth);
    png.height = png_uint_32(nHeight);
    png.format = nBytes == 4 ? PNG_FORMAT_BGRA : PNG_FORMAT_BGR;
    const png_int_32 nRowStride = -png_int_32(nStride);
    // Room for the worst case, so the image is compressed once.
    png_alloc_size_t nSize = PNG_IMAGE_PNG_SIZE_MAX(png);
    out.resize(nSize);
    if (!png_image_write_to_memory(&png, out.data(), &nSize, 0, pPixels, nRowStride, nullptr))
    {
        out.clear();
        return false;
    }
    out.resize(nSize);
    return true;
}

} // namespace EKC
