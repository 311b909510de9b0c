#include "ekjpegcodec.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>
#include <jerror.h>

#include "ekimagedata.h"

namespace EKC {

namespace {

// libjpeg reports fatal errors through error_exit, which must not return: jump back instead.
struct JpegErrorManager
{
    jpeg_error_mgr pub;
    jmp_buf jump;
};

void OnJpegError(j_common_ptr cinfo)
{
    longjmp(reinterpret_cast<JpegErrorManager*>(cinfo->err)->jump, 1);
}

void OnJpegMessage(j_common_ptr cinfo, int nLevel)
{
    // A file that ends early, or a scan cut short by a marker, would come out partly grey: that
    // is a damaged tile, not a picture. Other warnings of slightly odd files are not worth a log
    // line per tile.
    const int nCode = cinfo->err->msg_code;
    if (nLevel < 0 && (nCode == JWRN_JPEG_EOF || nCode == JWRN_HIT_MARKER))
        longjmp(reinterpret_cast<JpegErrorManager*>(cinfo->err)->jump, 1);
}

void InstallErrorManager(JpegErrorManager& err)
{
    jpeg_std_error(&err.pub);
    err.pub.error_exit = OnJpegError;
    err.pub.emit_message = OnJpegMessage;
}

// Reads every scanline; the C frames of libjpeg are the only ones a longjmp leaves.
bool DecodeRows(jpeg_decompress_struct* cinfo, EKImageData& image)
{
    const bool bCmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
    cinfo->out_color_space = bCmyk ? JCS_CMYK : JCS_EXT_BGR;
    jpeg_start_decompress(cinfo);
    const int w = int(cinfo->output_width), h = int(cinfo->output_height);
    if (!image.CreateData(w, h, EKPF_BYTE_BGR))
        return false;
    const int nStride = image.GetWidthBytes();
    JSAMPARRAY cmykRow = bCmyk ? (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo),
                                                             JPOOL_IMAGE, JDIMENSION(w) * 4, 1)
                               : nullptr;
    const bool bAdobeInverted = cinfo->saw_Adobe_marker;
    while (cinfo->output_scanline < cinfo->output_height)
    {
        unsigned char* pRow = image.GetData() + size_t(h - 1 - int(cinfo->output_scanline)) * nStride;
        if (!bCmyk)
        {
            JSAMPROW row = pRow;
            jpeg_read_scanlines(cinfo, &row, 1);
            continue;
        }
        jpeg_read_scanlines(cinfo, cmykRow, 1);
        const unsigned char* s = cmykRow[0];
        for (int x = 0; x < w; ++x, s += 4, pRow += 3)
        {
            // Adobe writes inverted CMYK: the stored values already are 255 - ink.
            const int c = bAdobeInverted ? s[0] : 255 - s[0];
            const int m = bAdobeInverted ? s[1] : 255 - s[1];
            const int y = bAdobeInverted ? s[2] : 255 - s[2];
            const int k = bAdobeInverted ? s[3] : 255 - s[3];
            pRow[0] = (unsigned char)(y * k / 255);
            pRow[1] = (unsigned char)(m * k / 255);
            pRow[2] = (unsigned char)(c * k / 255);
        }
    }
    jpeg_finish_decompress(cinfo);
    return true;
}

} // namespace

bool EKJpegCodec::Decode(const uint8_t* pData, size_t nLength, EKImageData& image)
{
    if (!pData || nLength < 4)
        return false;
    jpeg_decompress_struct cinfo;
    JpegErrorManager err;
    cinfo.err = &err.pub;
    InstallErrorManager(err);
    if (setjmp(err.jump))
    {
        jpeg_destroy_decompress(&cinfo);
        image.Release();
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, pData, (unsigned long)nLength);
    // The header's size is checked before libjpeg or we allocate anything for the pixels.
    bool bOk = jpeg_read_header(&cinfo, TRUE) == JPEG_HEADER_OK &&
               EKImageData::IsSizeAllowed(cinfo.image_width, cinfo.image_height, EKPF_BYTE_BGR) &&
               DecodeRows(&cinfo, image);
    jpeg_destroy_decompress(&cinfo);
    if (!bOk)
        image.Release();
    return bOk;
}

bool EKJpegCodec::Encode(const uint8_t* pPixels, int nWidth, int nHeight, int nBytes, int nStride,
                         int nQuality, std::vector<uint8_t>& out)
{
    if (!pPixels || nWidth <= 0 || nHeight <= 0 || (nBytes != 3 && nBytes != 4))
        return false;
    jpeg_compress_struct cinfo;
    JpegErrorManager err;
    unsigned char* pBuffer = nullptr;
    unsigned long nSize = 0;
    cinfo.err = &err.pub;
    InstallErrorManager(err);
    if (setjmp(err.jump))
    {
        jpeg_destroy_compress(&cinfo);
        std::free(pBuffer);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &pBuffer, &nSize);
    cinfo.image_width = JDIMENSION(nWidth);
    cinfo.image_height = JDIMENSION(nHeight);
    cinfo.input_components = nBytes;
    cinfo.in_color_space = nBytes == 3 ? JCS_EXT_BGR : JCS_EXT_BGRA;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, nQuality, TRUE);
    // Full-resolution colour: tiles carry one-pixel roads and borders that 4:2:0 would smear.
    for (int i = 0; i < cinfo.num_components; ++i)
    {
        cinfo.comp_info[i].h_samp_factor = 1;
        cinfo.comp_info[i].v_samp_factor = 1;
    }
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height)
    {
        // The file stores the top row first; ours is the last row in memory.
        JSAMPROW row = const_cast<JSAMPROW>(pPixels + size_t(nHeight - 1 - int(cinfo.next_scanline)) * nStride);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    out.assign(pBuffer, pBuffer + nSize);
    jpeg_destroy_compress(&cinfo);
    std::free(pBuffer);
    return true;
}

} // namespace EKC
