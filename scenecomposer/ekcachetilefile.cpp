/*
 * Encodes pixels or an image in memory in the format of the path's extension, then leaves the disk
 * work to Write.
 */
#include "ekcachetilefile.h"

#include <memory>

#include "ekfile.h"
#include "ekimagedata.h"
#include "ekimgutility.h"

namespace EKC {

bool EKCacheTileFile::Write(const EKString& path, const unsigned char* pBytes, size_t nLength)
{
    // Null or empty input fails before the disk is touched, so it cannot replace an older tile.
    return pBytes && nLength > 0 && EKFile::WriteDisposable(path, pBytes, nLength);
}

bool EKCacheTileFile::WritePixels(const EKString& path, const unsigned char* pPixels, int nWidth, int nHeight,
                                  int nBpp)
{
    unsigned char* pOut = nullptr;
    unsigned int nOut = 0;
    if (!EKImgUtility::SaveImageToMemory(pPixels, nWidth, nHeight, nBpp, pOut, nOut, EKFile::GetExt(path)))
        return false;
    // Owns the encoder's buffer from here on, so it is freed whether or not the write succeeds.
    const std::unique_ptr<unsigned char[]> bytes(pOut);
    return Write(path, bytes.get(), nOut);
}

bool EKCacheTileFile::WriteImage(const EKString& path, const EKImageData& image)
{
    unsigned char* pOut = nullptr;
    unsigned int nOut = 0;
    if (!EKImgUtility::SaveImageToMemory(&image, pOut, nOut, EKFile::GetExt(path)))
        return false;
    const std::unique_ptr<unsigned char[]> bytes(pOut);
    return Write(path, bytes.get(), nOut);
}

} // namespace EKC
