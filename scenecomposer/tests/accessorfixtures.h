// Helpers of the image accessor, rebuild and clip tests: tiles on disk and pixels of images.
#pragma once

#include <QDir>
#include <QFileInfo>
#include <QString>

#include <cstdlib>
#include <string>

#include "ekimagedata.h"
#include "scenecomposerfixtures.h"
#include "zrpwriter.h"

namespace ScTest {

// Writes bytes at path, making its folders.
inline bool WriteFileAt(const QString& path, const PyramidTest::Bytes& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    return PyramidTest::WriteBytes(path.toStdString(), bytes);
}

// B, G, R (and A) of pixel (row, col); row 0 is the south.
inline const unsigned char* PixelAt(const EKC::EKImageData& image, int row, int col)
{
    return image.GetData() + size_t(row) * image.GetWidthBytes() + size_t(col) * image.GetPixelSize();
}

// Whether a pixel's B, G, R lie within tol of the given R, G, B (JPEG tiles drift a little).
inline bool HasColour(const unsigned char* p, int r, int g, int b, int tol = 4)
{
    return std::abs(p[2] - r) <= tol && std::abs(p[1] - g) <= tol && std::abs(p[0] - b) <= tol;
}

// A count × count image of the given format, zeroed.
inline EKC::EKImageData Canvas(int count, EKC::enumPixelFormat format = EKC::EKPF_BYTE_BGR)
{
    EKC::EKImageData image(count, count, format);
    image.CreateData();
    return image;
}

} // namespace ScTest
