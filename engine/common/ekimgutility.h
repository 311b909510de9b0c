// EKImgUtility: pixel-format sizes and the image codecs (JPEG, PNG, BMP, TGA, GIF, TIFF, DDS and
// the system's own ".zmq" and ".zlq" encodings).
#pragma once

#include <cstddef>

#include "ekpixelformat.h"
#include "ekstring.h"

namespace EKC {

class EKImageData;

// Static image services. Decoders return format 20 (no alpha) or 21 (alpha; grey and palette
// images expanded) with row 0 at the bottom; a DDS gives its DXT blocks (25, 26, 28, 30). A
// header claiming a size EKImageData::IsSizeAllowed refuses gives null before any allocation.
// Encoders accept formats 11–22 (and 1–5). Nothing here keeps state between calls, so every
// function may run on any thread.
class EKImgUtility
{
public:
    static int GetPixelBits(enumPixelFormat eFormat);
    static int GetPixelBytes(enumPixelFormat eFormat);
    // Bytes of a row of nBits bits, padded to 4 bytes: ((nBits + 31) / 32) × 4.
    static int GetAlignWidth4Bytes(int nBits);

    // A new image decoded from a file (format from the content, else from the extension), or
    // null.
    static EKImageData* LoadImageData(const EKString& path);
    // A new image decoded from bytes; ext names the encoding with or without its dot, in any
    // case ("" = recognise it from the content). Every caller passes 1 and 0 for the two
    // trailing values; they change nothing.
    static EKImageData* LoadImageData(const unsigned char* pBytes, unsigned int nLength,
                                      const EKString& ext, int nFlag1 = 1, int nFlag2 = 0);

    // The usual extension, without its dot ("jpg", "png", "bmp", "gif", "tif", "dds", "zmq",
    // "zlq"), of the encoding whose signature starts the bytes; empty when none does (TGA has
    // no signature).
    static EKString SniffImageFormat(const unsigned char* pBytes, size_t nLength);

    // Writes the image in the encoding of the path's extension (".jpg", ".jpeg", ".png",
    // ".bmp", ".tga", ".tif", ".tiff", ".gif", ".zmq", ".zlq") through a temporary file, so a
    // failed write never replaces a good file. The last value is reserved (callers pass 0).
    static bool SaveImageFile(const EKImageData* pImage, const EKString& path, int nFlag = 0);
    // The same for raw rows of nBpp bits (24: B, G, R; 32: B, G, R, A), each padded to 4
    // bytes, bottom row first.
    static bool SaveImageFile(const unsigned char* pPixels, int nWidth, int nHeight, int nBpp,
                              const EKString& path, int nFlag = 0);

    // Encodes raw rows (as for SaveImageFile) in the encoding named by ext into a new[] buffer
    // that the caller frees with delete[]; false (out null, length 0) on failure.
    static bool SaveImageToMemory(const unsigned char* pPixels, int nWidth, int nHeight, int nBpp,
                                  unsigned char*& pOut, unsigned int& nOutLength, const EKString& ext,
                                  int nFlag = 0);
    static bool SaveImageToMemory(const EKImageData* pImage, unsigned char*& pOut,
                                  unsigned int& nOutLength, const EKString& ext, int nFlag = 0);

    // Decodes bytes of one encoding and encodes them in another (new[] output).
    static bool ConvertImage(const unsigned char* pBytes, unsigned int nLength, const EKString& srcExt,
                             unsigned char*& pOut, unsigned int& nOutLength, const EKString& dstExt);
    // The same into the ".zmq" tile encoding; an opaque 32-bit picture becomes a JPEG tile.
    static bool ConvertImageToZmq(const unsigned char* pBytes, unsigned int nLength,
                                  const EKString& srcExt, unsigned char*& pOut,
                                  unsigned int& nOutLength);
    // Reads an image file and writes it as a ".zlq" file at dstPath.
    static bool ConvertImageAsZlq(const EKString& srcPath, const EKString& dstPath, bool bOverwrite);
    // A ".bmp" source is written as JPEG, a ".tga" source as PNG; any other file is copied.
    static bool TryCompressBMP_TGAToJPG_PNG(const EKString& srcPath, const EKString& dstPath,
                                            bool bOverwrite);
};

// A new[] copy of nHeight rows of nRowBytes bytes with every row padded to 4 bytes
// (GetAlignWidth4Bytes(nRowBytes × 8)); null for empty input. The caller frees it with delete[].
unsigned char* CopyDataAlignWidth4Byte(const unsigned char* pData, int nRowBytes, int nWidth,
                                       int nHeight);

} // namespace EKC
