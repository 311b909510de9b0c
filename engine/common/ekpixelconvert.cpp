/*
 * Describes pixel formats and converts rows between them by way of B, G, R, A bytes. The methods
 * share no state, but their switches must agree: a format that IsRowConvertible accepts needs a
 * case in RowToBGRA. Callers should ask IsRowConvertible first, because RowToBGRA does not report
 * an unknown format but fills the row with opaque black.
 */
#include "ekpixelconvert.h"

namespace EKC {

bool EKPixelConvert::IsRowConvertible(enumPixelFormat eFormat)
{
    switch (eFormat)
    {
    case EKPF_L8: case EKPF_L16: case EKPF_A8: case EKPF_A4L4: case EKPF_L8A8:
    case EKPF_BAND_8: case EKPF_BAND_16:
        return true;
    default:
        // Relies on the enum numbers: 11 to 22 have no gaps, and each of them has its case in
        // RowToBGRA.
        return eFormat >= EKPF_B8G8R8 && eFormat <= EKPF_BYTE_RGBA;
    }
}

bool EKPixelConvert::HasAlpha(enumPixelFormat eFormat)
{
    switch (eFormat)
    {
    case EKPF_A8: case EKPF_A4L4: case EKPF_L8A8:
    case EKPF_B8G8R8A8: case EKPF_R8G8B8A8: case EKPF_PACKED_BGRA: case EKPF_PACKED_RGBA:
    case EKPF_BYTE_BGRA: case EKPF_BYTE_RGBA:
    case EKPF_DXT1A: case EKPF_DXT2: case EKPF_DXT3: case EKPF_DXT4: case EKPF_DXT5:
        return true;
    default:
        // The X8 formats end up here as well, since their fourth byte is only padding.
        return false;
    }
}

int EKPixelConvert::ByteChannels(enumPixelFormat eFormat)
{
    switch (eFormat)
    {
    case EKPF_L8: case EKPF_A8: case EKPF_BAND_8:
        return 1;
    case EKPF_L8A8:
        return 2;
    case EKPF_B8G8R8: case EKPF_R8G8B8: case EKPF_BYTE_RGB: case EKPF_BYTE_BGR:
        return 3;
    case EKPF_B8G8R8A8: case EKPF_R8G8B8A8: case EKPF_PACKED_BGRA: case EKPF_PACKED_RGBA:
    case EKPF_B8G8R8X8: case EKPF_R8G8B8X8: case EKPF_BYTE_BGRA: case EKPF_BYTE_RGBA:
        return 4;
    default:
        // EKPF_A4L4 gives 0 because its two channels share one byte.
        return 0;
    }
}

int EKPixelConvert::AlphaByteIndex(enumPixelFormat eFormat)
{
    switch (eFormat)
    {
    case EKPF_A8:
        return 0;
    case EKPF_L8A8:
        return 1;
    case EKPF_B8G8R8A8: case EKPF_R8G8B8A8: case EKPF_BYTE_BGRA: case EKPF_BYTE_RGBA:
        return 3;
    // Alpha is the lowest byte of the 32-bit word and so comes first in little-endian memory.
    case EKPF_PACKED_BGRA: case EKPF_PACKED_RGBA:
        return 0;
    default:
        return -1;
    }
}

void EKPixelConvert::RowToBGRA(const uint8_t* s, enumPixelFormat eFormat, int nCount, uint8_t* d)
{
    for (int i = 0; i < nCount; ++i, d += 4)
    {
        // These values stand where a case does not set them: alpha stays opaque without an alpha
        // channel, and EKPF_A8 gives black with its alpha.
        uint8_t b = 0, g = 0, r = 0, a = 255;
        switch (eFormat)
        {
        case EKPF_L8: case EKPF_BAND_8:
            b = g = r = s[i];
            break;
        case EKPF_L16: case EKPF_BAND_16:
            b = g = r = s[2 * i + 1];  // high byte of a little-endian sample
            break;
        case EKPF_A8:
            a = s[i];
            break;
        case EKPF_A4L4:
            // Multiplying by 17 spreads 0 to 15 over 0 to 255: the byte 0xF3 gives luminance 51
            // and alpha 255.
            b = g = r = uint8_t((s[i] & 0x0F) * 17);
            a = uint8_t((s[i] >> 4) * 17);
            break;
        case EKPF_L8A8:
            b = g = r = s[2 * i];
            a = s[2 * i + 1];
            break;
        case EKPF_B8G8R8: case EKPF_BYTE_BGR:
            b = s[3 * i]; g = s[3 * i + 1]; r = s[3 * i + 2];
            break;
        case EKPF_R8G8B8: case EKPF_BYTE_RGB:
            r = s[3 * i]; g = s[3 * i + 1]; b = s[3 * i + 2];
            break;
        case EKPF_B8G8R8A8: case EKPF_BYTE_BGRA:
            b = s[4 * i]; g = s[4 * i + 1]; r = s[4 * i + 2]; a = s[4 * i + 3];
            break;
        case EKPF_R8G8B8A8: case EKPF_BYTE_RGBA:
            r = s[4 * i]; g = s[4 * i + 1]; b = s[4 * i + 2]; a = s[4 * i + 3];
            break;
        case EKPF_PACKED_BGRA:
            a = s[4 * i]; r = s[4 * i + 1]; g = s[4 * i + 2]; b = s[4 * i + 3];
            break;
        case EKPF_PACKED_RGBA:
            a = s[4 * i]; b = s[4 * i + 1]; g = s[4 * i + 2]; r = s[4 * i + 3];
            break;
        case EKPF_B8G8R8X8:
            b = s[4 * i]; g = s[4 * i + 1]; r = s[4 * i + 2];
            break;
        case EKPF_R8G8B8X8:
            r = s[4 * i]; g = s[4 * i + 1]; b = s[4 * i + 2];
            break;
        default:
            break;
        }
        // The source pixel is read completely before this point, so 4-byte formats can be
        // converted in place; with narrower ones the output would overtake the input.
        d[0] = b;
        d[1] = g;
        d[2] = r;
        d[3] = a;
    }
}

void EKPixelConvert::BGRAToBGRx(const uint8_t* s, int nCount, int nOutBytes, uint8_t* d)
{
    if (nOutBytes == 4)
    {
        for (int i = 0; i < nCount * 4; ++i)
            d[i] = s[i];
        return;
    }
    // Any nOutBytes other than 4 is handled as 3. Output falls behind input, pixel i going from
    // byte 4i to 3i, so s and d may be the same buffer.
    for (int i = 0; i < nCount; ++i, s += 4, d += 3)
    {
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
    }
}

} // namespace EKC
