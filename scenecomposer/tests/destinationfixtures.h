// Level range tile files and encoded tiles for the destination and pyramid worker tests.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <vector>

#include "ekfstream.h"
#include "ekimagedata.h"
#include "ekimgutility.h"
#include "ekrasterimporter.h"

namespace ScTest {

typedef std::vector<unsigned char> Blob;

// A loopback port nothing listens on: bound, then closed; 0 when none could be had.
inline int ClosedPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(addr);
    int port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length) == 0)
        port = ntohs(addr.sin_port);
    if (fd >= 0)
        ::close(fd);
    return port;
}

// Writes a level range tile file: a zeroed index, then blob(row, col) for every position of its
// range where that is not empty, through the importer's WriteTile2TempFile.
inline bool WriteLevelRangeFile(const EKC::EKSLevelRangeTileFile& file,
                                const std::function<Blob(int row, int col)>& blob)
{
    EKC::EKFStream stream;
    if (!stream.Open(file.strPath, EKC::EKStreamWrite))
        return false;
    const Blob zeros(size_t(file.nEndRow - file.nBeginRow + 1) * size_t(file.nEndCol - file.nBeginCol + 1) * 12, 0);
    if (stream.Save(zeros.data(), zeros.size()) != zeros.size())
        return false;
    stream.Close();
    if (!stream.Open(file.strPath, EKC::EKStreamReadWrite))
        return false;
    EKC::EKRasterImporter importer;
    for (int r = file.nBeginRow; r <= file.nEndRow; ++r)
        for (int c = file.nBeginCol; c <= file.nEndCol; ++c)
        {
            const Blob bytes = blob(r, c);
            if (!bytes.empty() &&
                !importer.WriteTile2TempFile(stream, file, file.nLevel, r, c, bytes.data(), unsigned(bytes.size())))
                return false;
        }
    return stream.Close();
}

inline EKC::EKSLevelRangeTileFile LevelRange(int level, int beginRow, int endRow, int beginCol, int endCol,
                                             const EKC::EKString& path)
{
    EKC::EKSLevelRangeTileFile file;
    file.nLevel = level;
    file.nBeginRow = beginRow;
    file.nEndRow = endRow;
    file.nBeginCol = beginCol;
    file.nEndCol = endCol;
    file.strPath = path;
    return file;
}

// A size × size tile of one colour (B, G, R, and A for 4-byte formats) encoded as ext.
inline Blob SolidTile(int size, EKC::enumPixelFormat format, const unsigned char* pixel, const char* ext = ".zmq")
{
    EKC::EKImageData image;
    if (!image.CreateData(size, size, format))
        return Blob();
    const int bytes = image.GetPixelSize();
    for (int r = 0; r < size; ++r)
        for (int c = 0; c < size; ++c)
            image.SetValue(r, c, pixel, bytes);
    unsigned char* pOut = nullptr;
    unsigned int nLength = 0;
    if (!EKC::EKImgUtility::SaveImageToMemory(&image, pOut, nLength, ext))
        return Blob();
    std::unique_ptr<unsigned char[]> out(pOut);
    return Blob(out.get(), out.get() + nLength);
}

} // namespace ScTest
