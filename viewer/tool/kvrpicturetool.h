#pragma once

#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace KVR {

// Display size of a picture with its longer side scaled to 600 pixels; read from the JPEG or
// PNG header when possible, else by decoding. A missing file leaves the size unchanged.
void GetScaledPictureSize(const QString& path, QSize& size);

// Width and height from the header of a .jpg or .png file; 0 and 0 otherwise.
void ReadPictureHeaderSize(const QString& path, int& width, int& height);

// Width and height of a baseline JPEG from its frame header; 0 and 0 for other frame kinds.
void ReadJpegHeaderSize(const char* fileName, int& width, int& height);

// Width and height from the IHDR chunk of a PNG file; 0 and 0 when the file is no PNG.
void ReadPngHeaderSize(const char* fileName, int& width, int& height);

// The picture inside a white ring 3 pixels wide on a transparent 2r × 2r square; null for null.
QPixmap MakeRoundPixmap(const QPixmap& source, int radius);

// The picture file drawn as MakeRoundPixmap draws it, safe on any thread: decoded straight at
// the disc's size, so a large JPEG decodes at a fraction of its size. Null when the file does
// not decode or its header claims more than kMaxThumbnailSourcePixels.
QImage MakeRoundThumbnail(const QString& path, int radius);
constexpr qint64 kMaxThumbnailSourcePixels = qint64(1) << 28;

} // namespace KVR
