// Small pictures made in code and comparisons for the image and codec tests.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>

#include <QByteArray>
#include <QImage>

#include "ekimagedata.h"

namespace ImageFixtures {

// Bytes of one pixel (B, G, R, A) as a test describes it.
struct Bgra
{
    uint8_t b, g, r, a;
};

// A width × height image of format 20 or 21 whose pixel (row from the bottom, col) is fill(row, col).
inline std::unique_ptr<EKC::EKImageData> MakeImage(int w, int h, bool alpha,
                                                    const std::function<Bgra(int, int)>& fill)
{
    auto image = std::make_unique<EKC::EKImageData>(w, h, alpha ? EKC::EKPF_BYTE_BGRA : EKC::EKPF_BYTE_BGR);
    image->CreateData();
    const int n = alpha ? 4 : 3;
    for (int y = 0; y < h; ++y)
    {
        for (int x = 0; x < w; ++x)
        {
            const Bgra p = fill(y, x);
            uint8_t* d = image->GetData() + size_t(y) * image->GetWidthBytes() + size_t(x) * n;
            d[0] = p.b;
            d[1] = p.g;
            d[2] = p.r;
            if (alpha)
                d[3] = p.a;
        }
    }
    return image;
}

// A smooth picture with a red bottom row (row 0 is the south row).
inline std::unique_ptr<EKC::EKImageData> RedBottomRowImage(int w, int h, bool alpha)
{
    return MakeImage(w, h, alpha, [w, h](int y, int x) {
        if (y == 0)
            return Bgra{0, 0, 255, 255};
        return Bgra{uint8_t(40 + 150 * x / w), uint8_t(60 + 120 * y / h), uint8_t(90 + 60 * (x + y) / (w + h)), 255};
    });
}

// Pixel (row from the bottom, col) of a 20/21 image.
inline Bgra PixelAt(const EKC::EKImageData& image, int y, int x)
{
    const uint8_t* p = image.GetData() + size_t(y) * image.GetWidthBytes() + size_t(x) * image.GetPixelSize();
    return Bgra{p[0], p[1], p[2], uint8_t(image.GetPixelSize() == 4 ? p[3] : 255)};
}

inline bool SamePixels(const EKC::EKImageData& a, const EKC::EKImageData& b)
{
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight())
        return false;
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x)
        {
            const Bgra p = PixelAt(a, y, x), q = PixelAt(b, y, x);
            if (p.b != q.b || p.g != q.g || p.r != q.r || p.a != q.a)
                return false;
        }
    return true;
}

// Peak signal-to-noise ratio of the colour bytes, in dB.
inline double Psnr(const EKC::EKImageData& a, const EKC::EKImageData& b)
{
    double sum = 0.0;
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x)
        {
            const Bgra p = PixelAt(a, y, x), q = PixelAt(b, y, x);
            sum += std::pow(p.b - q.b, 2) + std::pow(p.g - q.g, 2) + std::pow(p.r - q.r, 2);
        }
    const double mse = sum / (3.0 * a.GetWidth() * a.GetHeight());
    return mse == 0.0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

// The colour of a QImage pixel as the engine's rows see it (QImage rows run from the top).
inline Bgra FromQt(const QImage& image, int yFromBottom, int x)
{
    const QRgb c = image.pixel(x, image.height() - 1 - yFromBottom);
    return Bgra{uint8_t(qBlue(c)), uint8_t(qGreen(c)), uint8_t(qRed(c)), uint8_t(qAlpha(c))};
}

// Appends a 16-bit little-endian value.
inline void Put16(QByteArray& b, int v)
{
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}

// An 18-byte TGA header (no image id; colour map from entry 0 when mapLength > 0).
inline QByteArray TgaHeader(int type, int mapLength, int mapBits, int w, int h, int bits, int descriptor)
{
    QByteArray b;
    b.append(char(0));
    b.append(char(mapLength > 0 ? 1 : 0));
    b.append(char(type));
    Put16(b, 0);
    Put16(b, mapLength);
    b.append(char(mapBits));
    Put16(b, 0);
    Put16(b, 0);
    Put16(b, w);
    Put16(b, h);
    b.append(char(bits));
    b.append(char(descriptor));
    return b;
}

// Appends a 32-bit little-endian value.
inline void Put32(QByteArray& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}

// A 128-byte DDS header of a four-CC format; mipLevels > 1 announces a chain.
inline QByteArray DdsHeader(int w, int h, int mipLevels, const char* fourCC)
{
    QByteArray b("DDS ");
    auto put32 = [&b](uint32_t v) { Put32(b, v); };
    put32(124);
    put32(0x1007 | (mipLevels > 1 ? 0x20000 : 0));
    put32(uint32_t(h));
    put32(uint32_t(w));
    put32(0);
    put32(0);
    put32(uint32_t(mipLevels));
    for (int i = 0; i < 11; ++i)
        put32(0);
    put32(32);
    put32(0x4);  // four-CC
    b.append(fourCC, 4);
    for (int i = 0; i < 5; ++i)
        put32(0);
    put32(0x1000);
    for (int i = 0; i < 4; ++i)
        put32(0);
    return b;
}

// Frees an encoder's new[] output at the end of a test.
struct Encoded
{
    unsigned char* bytes = nullptr;
    unsigned int length = 0;
    ~Encoded() { delete[] bytes; }
};

} // namespace ImageFixtures
