/*
 * Moves texture pixels between the unit's packed rows and the encoders, decoders and image class.
 * Decode and Scale both finish in SetPixels, which checks the sizes and drops row padding. Encode
 * can therefore pass width times pixel bytes as the stride. Row order is never changed here.
 */
#include "eksimgunit.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "ekimagedata.h"
#include "ekimgutility.h"
#include "ekjpegcodec.h"
#include "ekpngcodec.h"

namespace EKC {

bool EKSImgUnit::SetPixels(const uint8_t* pRows, int nWidth, int nHeight, int nFormat, int nStride)
{
    if (pRows == nullptr || nWidth <= 0 || nHeight <= 0 || (nFormat != 20 && nFormat != 21))
        return false;
    const uint64_t bytes = nFormat == 21 ? 4 : 3;
    const uint64_t row = (uint64_t)nWidth * bytes;
    // All checks come before the first change, so a refused call leaves the unit as it was. The
    // products are 64-bit so that large widths do not overflow.
    if (nStride < 0 || (uint64_t)nStride < row || !EKImageData::IsSizeAllowed(nWidth, nHeight, (enumPixelFormat)nFormat))
        return false;
    m_pixels.resize((size_t)(row * (uint64_t)nHeight));
    // Copies row by row to leave out padding: 5 pixels of format 20 fill 15 bytes, even if the
    // source rows are 16 apart. pRows must not point into m_pixels, which the resize may have
    // moved.
    for (int y = 0; y < nHeight; ++y)
        std::memcpy(m_pixels.data() + (size_t)(row * y), pRows + (size_t)nStride * y, (size_t)row);
    m_nWidth = nWidth;
    m_nHeight = nHeight;
    m_nFormat = nFormat;
    return true;
}

bool EKSImgUnit::HasTransparency() const
{
    if (m_nFormat != 21)
        return false;
    for (size_t i = 3; i < m_pixels.size(); i += 4)
        if (m_pixels[i] != 255)
            return true;
    return false;
}

bool EKSImgUnit::Encode(int nQuality, std::vector<uint8_t>& out, EKString& ext) const
{
    out.clear();
    if (!HasPixels())
        return false;
    const int bytes = GetPixelBytes();
    // Alpha overrides a ".jpg" extension, since JPEG would lose it. An opaque format-21 image
    // still goes to JPEG, with 4 bytes a pixel.
    if (m_strExt.CompareNoCase(".png") == 0 || HasTransparency())
    {
        // ext is set before encoding, so it is filled even when the encoder fails.
        ext = ".png";
        return EKPngCodec::Encode(m_pixels.data(), m_nWidth, m_nHeight, bytes, m_nWidth * bytes, out);
    }
    ext = ".jpg";
    return EKJpegCodec::Encode(m_pixels.data(), m_nWidth, m_nHeight, bytes, m_nWidth * bytes,
                               std::min(100, std::max(1, nQuality)), out);
}

bool EKSImgUnit::Decode(const uint8_t* pBytes, uint64_t nLength, const EKString& ext)
{
    // The loader takes the length as an unsigned int, so a longer one would be cut short by the
    // cast.
    if (pBytes == nullptr || nLength == 0 || nLength > 0xFFFFFFFFu)
        return false;
    std::unique_ptr<EKImageData> image(EKImgUtility::LoadImageData(pBytes, (unsigned int)nLength, ext));
    if (!image || !image->HasPixels())
        return false;
    const int format = image->GetPixelFormat();
    if (format == 20 || format == 21)
        return SetPixels(image->GetData(), image->GetWidth(), image->GetHeight(), format, image->GetWidthBytes());
    // Grey, palette and other forms become B, G, R.
    const int stride = EKImgUtility::GetAlignWidth4Bytes(image->GetWidth() * 24);
    std::vector<uint8_t> rows((size_t)stride * (size_t)image->GetHeight());
    return image->GenBGRData(rows.data()) && SetPixels(rows.data(), image->GetWidth(), image->GetHeight(), 20, stride);
}

bool EKSImgUnit::Scale(int nWidth, int nHeight, int nFilter)
{
    // HasPixels also proves that the buffer matches the public width, height and format fields
    // before the image class reads it.
    if (!HasPixels() || nWidth <= 0 || nHeight <= 0)
        return false;
    // The image class keeps rows padded to 4 bytes; the unit keeps them packed.
    EKImageData image;
    if (!image.SetDataCopyAlign4Width(m_pixels.data(), m_nWidth, m_nHeight, (enumPixelFormat)m_nFormat) ||
        !image.Scale(nWidth, nHeight, nFilter))
        return false;
    // The unit is written only after scaling has succeeded, so a failure keeps the old pixels.
    return SetPixels(image.GetData(), image.GetWidth(), image.GetHeight(), m_nFormat, image.GetWidthBytes());
}

} // namespace EKC
