/*
 * Measures pictures from their file headers and draws pictures as round discs.
 * GetScaledPictureSize asks the JPEG and PNG readers here first and falls back on Qt's reader when
 * they report 0 and 0; for this they reset their outputs before they open the file. Both round
 * versions share PaintRound and differ in the surface: the pixmap belongs to the GUI thread, while
 * the thumbnail uses QImage alone and can be made on a worker thread.
 */
#include "kvrpicturetool.h"

#include "kvrfiletool.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

namespace KVR {

namespace {

struct FileCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// A big-endian 16-bit number; false when the file ends first.
bool ReadWord(std::FILE* file, int& value)
{
    const int high = std::fgetc(file);
    // The second byte is not read once the first has failed, so the single test below covers both.
    // The bytes 0x02 0x58 give 600.
    const int low = high == EOF ? EOF : std::fgetc(file);
    if (low == EOF)
        return false;
    value = (high << 8) | low;
    return true;
}

quint32 BigEndian32(const unsigned char* bytes)
{
    // Each byte is widened to unsigned before the shift; a byte of 0x80 or more moved up 24 bits
    // would not fit a signed int.
    return (quint32(bytes[0]) << 24) | (quint32(bytes[1]) << 16) | (quint32(bytes[2]) << 8) | quint32(bytes[3]);
}

// Skips a segment whose length word comes next; false when it cannot.
bool SkipSegment(std::FILE* file)
{
    // A length of 16 leaves 14 bytes to skip, because the length word itself has just been read.
    int length = 0;
    // The length counts its own two bytes; anything shorter would loop on the same marker.
    return ReadWord(file, length) && length >= 2 && std::fseek(file, length - 2, SEEK_CUR) == 0;
}

// The white disc of a 2r x 2r square, with the picture that draw paints into the given inner
// square clipped to a circle 3 pixels inside it.
void PaintRound(QPaintDevice& canvas, int side, const std::function<void(QPainter&, const QRect&)>& draw)
{
    QPainter painter(&canvas);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.setPen(Qt::transparent);
    painter.setBrush(Qt::white);
    painter.drawEllipse(0, 0, side, side);

    // For a side of 100 the inner square is 94 pixels wide and starts at 3, which leaves the white
    // ring on every side.
    const QRect inner(3, 3, side - 6, side - 6);
    QPainterPath clip;
    clip.addEllipse(inner);
    // Set only after the disc is painted, else the clip would cut the ring away as well.
    painter.setClipPath(clip);
    draw(painter, inner);
}

} // namespace

void GetScaledPictureSize(const QString& path, QSize& size)
{
    if (!QFileInfo::exists(path))
        return;
    int width = 0;
    int height = 0;
    ReadPictureHeaderSize(path, width, height);
    if (width == 0 && height == 0) {
        // The decoder's own header reading: no pixels are decoded, and it works off the GUI thread.
        const QSize read = QImageReader(path).size();
        if (read.isValid()) {
            width = read.width();
            height = read.height();
        }
    }
    unsigned longer = std::max(unsigned(width), unsigned(height));
    if (width == 0 && height != 0)
        longer = unsigned(height);
    // 1200 x 900 has a scale of 2 and becomes 600 x 450. Smaller pictures are enlarged: 300 x 150
    // has a scale of 0.5 and becomes 600 x 300.
    const float scale = float(longer) / 600.0f;
    // The scale is 0 when no reader found a size. The division is then skipped, and an existing
    // but unreadable file reports 0 x 0.
    if (scale > 0) {
        width = int(float(width) / scale);
        height = int(float(height) / scale);
    }
    size = QSize(width, height);
}

void ReadPictureHeaderSize(const QString& path, int& width, int& height)
{
    width = 0;
    height = 0;
    const QString suffix = KVRFileTool::GetSuffix(path);
    // The suffix alone picks the reader. A ".jpeg" file matches neither and keeps 0 and 0, which
    // sends GetScaledPictureSize to Qt's reader.
    if (suffix.compare(QLatin1String("jpg"), Qt::CaseInsensitive) == 0)
        ReadJpegHeaderSize(QFile::encodeName(path).constData(), width, height);
    else if (suffix.compare(QLatin1String("png"), Qt::CaseInsensitive) == 0)
        ReadPngHeaderSize(QFile::encodeName(path).constData(), width, height);
}

void ReadJpegHeaderSize(const char* fileName, int& width, int& height)
{
    width = 0;
    height = 0;
    FilePtr file(std::fopen(fileName, "rb"));
    if (!file)
        return;
    // Walks the file from marker to marker, jumping over each segment by its length, until the
    // frame header turns up.
    for (;;) {
        if (std::fgetc(file.get()) != 0xFF)
            return;
        const int marker = std::fgetc(file.get());
        if (marker == EOF)
            return;
        // The start-of-image marker has no length word, so the next marker follows at once.
        if (marker == 0xD8)
            continue;
        // After the start of scan (0xDA) comes compressed data that cannot be skipped by a length,
        // and the frame header would have come before it.
        if (marker == 0x00 || marker == 0xD9 || marker == 0xDA)
            return;
        // Other frame kinds, such as progressive (0xC2), are skipped like any segment, so the walk
        // ends with 0 and 0.
        if (marker == 0xC0) {
            // Length (2) and precision (1), then height and width.
            if (std::fseek(file.get(), 3, SEEK_CUR) != 0)
                return;
            int value = 0;
            if (!ReadWord(file.get(), value))
                return;
            height = value;
            if (ReadWord(file.get(), value))
                width = value;
            return;
        }
        if (!SkipSegment(file.get()))
            return;
    }
}

void ReadPngHeaderSize(const char* fileName, int& width, int& height)
{
    width = 0;
    height = 0;
    FilePtr file(std::fopen(fileName, "rb"));
    if (!file)
        return;
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    unsigned char header[24];
    const size_t got = std::fread(header, 1, sizeof(header), file.get());
    // The signature takes bytes 0 to 7 and the chunk length 8 to 11; "IHDR" starts at 12, the
    // width at 16 and the height at 20. That is why 24 bytes are enough.
    if (got < 16 || std::memcmp(header, signature, 8) != 0 || std::memcmp(header + 12, "IHDR", 4) != 0)
        return;
    if (got >= 20)
        width = int(BigEndian32(header + 16));
    if (got >= 24)
        height = int(BigEndian32(header + 20));
}

QPixmap MakeRoundPixmap(const QPixmap& source, int radius)
{
    if (source.isNull())
        return QPixmap();
    const int side = 2 * radius;
    QPixmap round(side, side);
    round.fill(Qt::transparent);
    PaintRound(round, side, [&source](QPainter& painter, const QRect& inner) { painter.drawPixmap(inner, source); });
    return round;
}

QImage MakeRoundThumbnail(const QString& path, int radius)
{
    const int side = 2 * radius;
    // A radius of 3 or less leaves no inner square once the ring is taken off.
    if (side <= 6)
        return QImage();
    QImageReader reader(path);
    const QSize full = reader.size();
    // The product is formed in 64 bits because 65536 x 65536 overflows an int. The test comes
    // before read, so an oversized claim costs no decoding; 16384 x 16384 is just allowed.
    if (!full.isValid() || qint64(full.width()) * qint64(full.height()) > kMaxThumbnailSourcePixels)
        return QImage();
    // Has to precede read to take effect. The picture is fitted to the square without regard to
    // its proportions.
    reader.setScaledSize(QSize(side - 6, side - 6));
    const QImage picture = reader.read();
    if (picture.isNull())
        return QImage();

    QImage round(side, side, QImage::Format_ARGB32_Premultiplied);
    round.fill(Qt::transparent);
    PaintRound(round, side, [&picture](QPainter& painter, const QRect& inner) { painter.drawImage(inner, picture); });
    return round;
}

} // namespace KVR
