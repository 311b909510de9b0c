// Pixel-format codes of images and textures, and sample formats of raster bands.
#pragma once

namespace EKC {

// Pixel layouts of images, textures and render buffers. The numbers are stored in files and
// passed between libraries; never renumber them.
enum enumPixelFormat
{
    EKPF_UNKNOWN = 0,
    EKPF_L8 = 1,             // 8-bit luminance
    EKPF_L16 = 2,            // 16-bit luminance
    EKPF_A8 = 3,             // 8-bit alpha
    EKPF_A4L4 = 4,           // 4-bit luminance and 4-bit alpha in one byte
    EKPF_L8A8 = 5,           // bytes luminance, alpha
    EKPF_R5G6B5 = 6,         // 16-bit red 5, green 6, blue 5
    EKPF_B5G6R5 = 7,         // 16-bit blue 5, green 6, red 5
    EKPF_R3G3B2 = 8,
    EKPF_A4R4G4B4 = 9,
    EKPF_A1R5G5B5 = 10,
    EKPF_B8G8R8 = 11,        // bytes blue, green, red
    EKPF_R8G8B8 = 12,        // bytes red, green, blue
    EKPF_B8G8R8A8 = 13,      // bytes blue, green, red, alpha
    EKPF_R8G8B8A8 = 14,      // bytes red, green, blue, alpha
    EKPF_PACKED_BGRA = 15,   // 32-bit word 8-8-8-8, blue highest (bytes alpha, red, green, blue)
    EKPF_PACKED_RGBA = 16,   // 32-bit word 8-8-8-8, red highest (bytes alpha, blue, green, red)
    EKPF_B8G8R8X8 = 17,      // bytes blue, green, red, unused
    EKPF_R8G8B8X8 = 18,      // bytes red, green, blue, unused
    EKPF_BYTE_RGB = 19,
    EKPF_BYTE_BGR = 20,      // the system's 24-bit image format
    EKPF_BYTE_BGRA = 21,     // the system's 32-bit image format
    EKPF_BYTE_RGBA = 22,
    EKPF_A2R10G10B10 = 23,
    EKPF_A2B10G10R10 = 24,
    EKPF_DXT1 = 25,          // S3TC DXT1 without alpha
    EKPF_DXT1A = 26,         // S3TC DXT1 with one-bit alpha
    EKPF_DXT2 = 27,          // S3TC DXT2 (premultiplied DXT3); no GL form
    EKPF_DXT3 = 28,
    EKPF_DXT4 = 29,          // S3TC DXT4 (premultiplied DXT5); no GL form
    EKPF_DXT5 = 30,
    EKPF_FLOAT16_L = 31,
    EKPF_FLOAT16_RGB = 32,
    EKPF_FLOAT16_RGBA = 33,
    EKPF_FLOAT32_L = 34,
    EKPF_FLOAT32_RGB = 35,
    EKPF_FLOAT32_RGBA = 36,
    EKPF_FLOAT16_LA = 37,
    EKPF_FLOAT32_LA = 38,
    EKPF_DEPTH24 = 39,
    EKPF_RESERVED40 = 40,    // no layout
    EKPF_RESERVED41 = 41,    // no layout
    EKPF_SHORT_RGBA = 42,
    EKPF_SHORT_LA = 43,
    EKPF_SHORT_RGB = 44,
    EKPF_BAND_8 = 53,        // one 8-bit raster band
    EKPF_BAND_16 = 54,       // one 16-bit raster band
    EKPF_BAND_INT64 = 57,    // one 8-byte integer raster band
    EKPF_BAND_FLOAT32 = 58,  // one 32-bit float raster band
    EKPF_BAND_FLOAT64 = 59   // one 64-bit float raster band
};

// Sample formats of raster bands, terrain grids and pixel blocks.
enum enumRasterDataFromat
{
    EKRDF_UNKNOWN = 0,
    EKRDF_UINT8 = 1,
    EKRDF_INT16 = 2,
    EKRDF_UINT16 = 3,
    EKRDF_FLOAT32 = 4,
    EKRDF_INT32 = 5,
    EKRDF_UINT32 = 6,
    EKRDF_INT64 = 7,
    EKRDF_FLOAT64 = 8
};

} // namespace EKC
