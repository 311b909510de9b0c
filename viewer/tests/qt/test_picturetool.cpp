/*
 * Checks how picture sizes are read from file headers, how they are scaled, and how a round pixmap
 * is painted. The fixture writes real images or raw bytes into a temporary folder and hands back
 * the path, which Header and Scaled pass to the functions under test. Both start from negative
 * sizes, so a 0 x 0 result shows that the function wrote its outputs, and an unchanged size that
 * it did not.
 */
#include "tool/kvrpicturetool.h"

#include "testfiles.h"

#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace KVR;

namespace {

class PictureToolTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString Picture(const QString& name, int width, int height, const char* format, bool progressive = false)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(QColor(40, 90, 160));
        const QString path = m_dir.path() + "/" + name;
        QImageWriter writer(path, format);
        writer.setQuality(30);
        writer.setProgressiveScanWrite(progressive);
        EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
        return path;
    }

    QString Bytes(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.path() + "/" + name;
        EXPECT_TRUE(TestSupport::WriteFile(path, bytes));
        return path;
    }

    static QSize Header(const QString& path)
    {
        int width = -1;
        int height = -1;
        ReadPictureHeaderSize(path, width, height);
        return QSize(width, height);
    }

    static QSize Scaled(const QString& path)
    {
        QSize size(-5, -5);
        GetScaledPictureSize(path, size);
        return size;
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(PictureToolTest, SizesFromHeadersOrByDecoding)
{
    // The header size is 0 x 0 where the quick reader gives up. The scaled size has its longer
    // side at 600, so 4000 x 3000 shrinks to 600 x 450, and 300 x 200 grows to 600 x 400.
    struct Case
    {
        QString path;
        QSize header;
        QSize scaled;
    };
    const Case cases[] = {
        {Picture("big.jpg", 4000, 3000, "jpeg"), QSize(4000, 3000), QSize(600, 450)},
        {Picture("small.png", 300, 200, "png"), QSize(300, 200), QSize(600, 400)},
        {Picture("tall.JPG", 300, 900, "jpeg"), QSize(300, 900), QSize(200, 600)},
        // progressive frames and the suffix "jpeg" are sized by decoding
        {Picture("progressive.jpg", 800, 600, "jpeg", true), QSize(0, 0), QSize(600, 450)},
        {Picture("photo.jpeg", 800, 600, "jpeg"), QSize(0, 0), QSize(600, 450)},
        {Picture("photo.bmp", 60, 40, "bmp"), QSize(0, 0), QSize(600, 400)},
        // not pictures
        {Bytes("text.png", "this is not a picture at all, only text"), QSize(0, 0), QSize(0, 0)},
        {Bytes("text.jpg", "this is not a picture either"), QSize(0, 0), QSize(0, 0)},
        {Bytes("short.png", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x01", 19)), QSize(0, 0), QSize(0, 0)},
        // a segment length below 2 must not make the reader go round in circles
        {Bytes("loop.jpg", QByteArray("\xFF\xD8\xFF\xE0\x00\x00", 6)), QSize(0, 0), QSize(0, 0)},
        {Bytes("cut.jpg", QByteArray("\xFF\xD8\xFF\xC0\x00\x11\x08\x01", 8)), QSize(0, 0), QSize(0, 0)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.header, Header(c.path)) << c.path.toStdString();
        EXPECT_EQ(c.scaled, Scaled(c.path)) << c.path.toStdString();
    }
}

TEST_F(PictureToolTest, HeaderFieldsCutShortStayZero)
{
    // Signature, IHDR and a width, but the file ends before the height.
    const QString png = Bytes("cut.png", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x01\x2c", 20));
    // The file ends in 00 00 01 2C, the big-endian width 300.
    int width = -1;
    int height = -1;
    ReadPngHeaderSize(QFile::encodeName(png).constData(), width, height);
    EXPECT_EQ(300, width);
    EXPECT_EQ(0, height);

    // Baseline frame header with the height but no width.
    const QString jpg = Bytes("cut.jpg", QByteArray("\xFF\xD8\xFF\xC0\x00\x11\x08\x01\x2c", 9));
    // Width and height still hold 300 and 0 from the PNG call, so the swapped values show that
    // both outputs are set anew.
    ReadJpegHeaderSize(QFile::encodeName(jpg).constData(), width, height);
    EXPECT_EQ(0, width);
    EXPECT_EQ(300, height);
}

TEST_F(PictureToolTest, MissingFileLeavesTheSize)
{
    // The starting size survives here, unlike the unreadable files above, which come back as 0 x
    // 0.
    EXPECT_EQ(QSize(-5, -5), Scaled(m_dir.path() + "/missing.jpg"));
}

TEST(RoundPixmap, CircleInAWhiteRingOnTransparency)
{
    QPixmap source(100, 80);
    source.fill(Qt::red);
    const QImage round = MakeRoundPixmap(source, 32).toImage();
    ASSERT_EQ(QSize(64, 64), round.size());
    // The radius is 32 and the centre lies at (32, 32). Pixel (4, 4) is about 39 away from it, so
    // it is outside the circle although it is not in the very corner.
    for (const QPoint& corner : {QPoint(0, 0), QPoint(63, 0), QPoint(0, 63), QPoint(63, 63), QPoint(4, 4)})
        EXPECT_EQ(0, qAlpha(round.pixel(corner))) << corner.x() << "," << corner.y();
    EXPECT_EQ(QColor(Qt::red).rgba(), round.pixel(32, 32));
    // One pixel in from the left and the bottom edge lies the ring, not the source.
    EXPECT_EQ(QColor(Qt::white).rgba(), round.pixel(1, 32));
    EXPECT_EQ(QColor(Qt::white).rgba(), round.pixel(32, 62));

    EXPECT_TRUE(MakeRoundPixmap(QPixmap(), 32).isNull());
}
