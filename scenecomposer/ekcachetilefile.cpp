#include "ekcachetilefile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>

#include "ekfile.h"
#include "ekimagedata.h"
#include "ekimgutility.h"

namespace EKC {

bool EKCacheTileFile::Write(const EKString& path, const unsigned char* pBytes, size_t nLength)
{
    if (!pBytes || nLength == 0)
        return false;
    const EKString temp = EKFile::TemporaryPathFor(path);
    const int fd = ::open(temp.Cstr(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    bool ok = true;
    size_t done = 0;
    while (ok && done < nLength)
    {
        const ssize_t w = ::write(fd, pBytes + done, nLength - done);
        if (w < 0 && errno == EINTR)
            continue;
        ok = w > 0;
        if (ok)
            done += size_t(w);
    }
    ok = ::close(fd) == 0 && ok;
    if (!ok || std::rename(temp.Cstr(), path.Cstr()) != 0)
    {
        ::unlink(temp.Cstr());
        return false;
    }
    return true;
}

bool EKCacheTileFile::WritePixels(const EKString& path, const unsigned char* pPixels, int nWidth, int nHeight,
                                  int nBpp)
{
    unsigned char* pOut = nullptr;
    unsigned int nOut = 0;
    if (!EKImgUtility::SaveImageToMemory(pPixels, nWidth, nHeight, nBpp, pOut, nOut, EKFile::GetExt(path)))
        return false;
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
