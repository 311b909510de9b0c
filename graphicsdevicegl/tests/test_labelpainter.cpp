// Label pictures painted on the CPU: layout, frame, gradients, background picture and text.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <array>
#include <cstring>
#include <memory>

#include "ekimagedata.h"
#include "ekimgutility.h"
#include "eklabelcanvasgl.h"
#include "eklabelpaintergl.h"
#include "eklabelstyle.h"
#include "eklabeltextmeasurergl.h"
#include "ekrenderwindowgl.h"
#include "eksystemfontgl.h"

using namespace EKC;

namespace {

using Rgb = std::array<int, 3>;

// Checks label pictures by painting them into memory and reading single pixels back. Style fills a
// label style, Paint runs the painter with a fixed text size so the expected sizes do not depend
// on the installed fonts, and At or AtTop fetch the colours. The background tests add a picture
// file written by their fixture. The last tests drop the fixed measurer and use real fonts, and
// the gradient formula and colour conversion are checked directly on the canvas.
const EKColor3 kRed(1.0f, 0.0f, 0.0f);
const EKColor3 kGreen(0.0f, 1.0f, 0.0f);
const EKColor3 kBlue(0.0f, 0.0f, 1.0f);
const EKColor3 kWhite(1.0f, 1.0f, 1.0f);
const EKColor3 kBlack(0.0f, 0.0f, 0.0f);

// Makes the text measure what the test says.
class FixedMeasurer : public EKLabelTextMeasurerGL
{
public:
    FixedMeasurer(int width, int height) : m_nWidth(width), m_nHeight(height) {}
    // Ignores font, text and the integer argument, so a test can pass " " and still get a label
    // laid out for 50 x 20 pixels.
    void GetMultilineTextSize(const EKSystemFontGL&, const EKString&, int, int& width, int& height) override
    {
        width = m_nWidth;
        height = m_nHeight;
    }

private:
    int m_nWidth;
    int m_nHeight;
};

// The margins go in as horizontal, then vertical. Effect 0 is used below only with equal begin and
// end colours, 2 with a top to bottom gradient and 3 with a left to right one that returns.
EKLabelStyle Style(float outline, float marginX, float marginY, int effect, const EKColor3& begin,
                   const EKColor3& end, const EKColor3& outlineColour)
{
    EKLabelStyle style;
    style.SetOutlineWidth(outline);
    style.SetHMargin(marginX);
    style.SetVMargin(marginY);
    style.SetBkEffect(effect);
    style.SetBkBeginColor(begin);
    style.SetBkEndColor(end);
    style.SetOutlineColor(outlineColour);
    return style;
}

// Runs the painter at 96 dpi and hands the image to the caller as its owner. A null result means
// that nothing was painted, which the empty text test relies on.
std::unique_ptr<EKImageData> Paint(EKLabelStyle& style, const EKString& text, int textWidth, int textHeight,
                                   const EKString& background = EKString())
{
    FixedMeasurer measurer(textWidth, textHeight);
    // Starts as null so that a call which produces no image is seen as null and not as a stray
    // pointer.
    EKImageData* image = nullptr;
    EKLabelPainterGL(96.0f, &measurer).GenLabelImageData(image, text, background, &style);
    return std::unique_ptr<EKImageData>(image);
}

// R, G, B of column x in memory row (row 0 is the bottom).
Rgb At(const EKImageData& image, int x, int memoryRow)
{
    // Rows are GetWidthBytes apart, padding included, so width * 3 would drift. In a picture with
    // 188 bytes per row, column 1 of row 2 starts at 2 * 188 + 3 = 379. The bytes lie as B, G, R
    // and are returned reversed.
    const unsigned char* p = image.GetData() + size_t(memoryRow) * image.GetWidthBytes() + size_t(x) * 3;
    return {p[2], p[1], p[0]};
}

// Takes y counted from the top edge: in a picture 30 rows high, y = 0 is memory row 29.
Rgb AtTop(const EKImageData& image, int x, int y)
{
    return At(image, x, image.GetHeight() - 1 - y);
}

} // namespace

// Outline and margin count on both sides: the width is 50 + 2 * (2 + 4) = 62 and the height 20 + 2
// * (2 + 3) = 30.
TEST(LabelPicture, SizeFormatAndRowsFromOutlineMarginsAndText)
{
    EKLabelStyle style = Style(2.0f, 4.0f, 3.0f, 0, kWhite, kWhite, kBlack);
    const auto image = Paint(style, " ", 50, 20);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetWidth(), 62);
    EXPECT_EQ(image->GetHeight(), 30);
    EXPECT_EQ(image->GetPixelFormat(), EKPF_BYTE_BGR);
    // 62 pixels take 186 bytes, and rows are padded to a multiple of four, which gives 188.
    EXPECT_EQ(image->GetWidthBytes(), 188);
    EXPECT_EQ(image->GetSize(), 188u * 30u);
}

// The painted frame is thinner than the space the outline reserves. The expected depths fit (whole
// part of outline + 1) / 2 in integers, with at least one pixel: 3.9 counts as 3 and gives 2,
// while 0 still gives 1.
TEST(LabelPicture, FrameInsideEveryEdge)
{
    struct Case
    {
        float outline;
        int frame;
    };
    for (const Case c : {Case{0.0f, 1}, Case{1.0f, 1}, Case{2.0f, 1}, Case{3.0f, 2}, Case{3.9f, 2}})
    {
        SCOPED_TRACE(c.outline);
        EKLabelStyle style = Style(c.outline, 5.0f, 5.0f, 0, kWhite, kWhite, kGreen);
        const auto image = Paint(style, " ", 20, 10);
        ASSERT_NE(image, nullptr);
        const int w = image->GetWidth();
        const int h = image->GetHeight();
        const Rgb green{0, 255, 0};
        const Rgb white{255, 255, 255};
        // Goes one pixel past the frame, so a frame that is too thick fails as well as one that is
        // too thin. With frame 1, depth 0 must be green and depth 1 white.
        for (int d = 0; d <= c.frame; ++d)
        {
            const Rgb expected = d < c.frame ? green : white;
            EXPECT_EQ(AtTop(*image, w / 2, d), expected) << "top, depth " << d;
            EXPECT_EQ(AtTop(*image, w / 2, h - 1 - d), expected) << "bottom, depth " << d;
            EXPECT_EQ(AtTop(*image, d, h / 2), expected) << "left, depth " << d;
            EXPECT_EQ(AtTop(*image, w - 1 - d, h / 2), expected) << "right, depth " << d;
        }
    }
}

// The 300 inner columns split into two halves of 150, red to blue and then blue to red. Columns 0
// and 301 belong to the frame.
TEST(LabelPicture, HorizontalThereAndBackGradient)
{
    EKLabelStyle style = Style(1.0f, 0.0f, 0.0f, 3, kRed, kBlue, kGreen);
    const auto image = Paint(style, " ", 300, 20);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->GetWidth(), 302);
    const int row = image->GetHeight() / 2;
    EXPECT_EQ(At(*image, 1, row), (Rgb{255, 0, 0}));
    // Column 150 ends the first half and lies in band 63 of 64, so pure blue is not reached: red
    // is 255 * 1 >> 6 = 3 and blue 255 * 63 >> 6 = 251. The way back ends equally short of red at
    // column 300.
    EXPECT_EQ(At(*image, 150, row), (Rgb{3, 0, 251}));
    EXPECT_EQ(At(*image, 300, row), (Rgb{251, 0, 3}));
    EXPECT_EQ(At(*image, 0, row), (Rgb{0, 255, 0}));
    EXPECT_EQ(At(*image, 301, row), (Rgb{0, 255, 0}));
}

TEST(LabelPicture, VerticalGradientStartsAtTheTopRow)
{
    EKLabelStyle style = Style(1.0f, 0.0f, 0.0f, 2, kRed, kBlue, kGreen);
    const auto image = Paint(style, " ", 50, 150);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->GetHeight(), 152);
    // Memory rows count from the bottom, so row 150 is the highest row inside the frame and must
    // have the begin colour. Row 1 is the lowest and holds the last band, one step short of blue.
    EXPECT_EQ(At(*image, 25, 150), (Rgb{255, 0, 0}));
    EXPECT_EQ(At(*image, 25, 1), (Rgb{3, 0, 251}));
}

// The measurer claims 60 rows for one line of text, so the label has spare height and the ink
// shows where the line is placed. Frame and background are white, which leaves the text as the
// only source of black pixels.
TEST(LabelPicture, OneLineOfTextLiesInTheUpperHalf)
{
    EKLabelStyle style = Style(1.0f, 0.0f, 0.0f, 0, kWhite, kWhite, kWhite);
    style.GetTextStyle()->SetForeColor(kBlack);
    const auto image = Paint(style, "Hg", 50, 60);
    ASSERT_NE(image, nullptr);
    const int middle = image->GetHeight() / 2;
    int inkAbove = 0;
    int inkBelow = 0;
    for (int row = 0; row < image->GetHeight(); ++row)
    {
        for (int x = 0; x < image->GetWidth(); ++x)
        {
            // Only fully black pixels count, so blended glyph edges are left out. Rows count from
            // the bottom, hence a row above the middle has the larger number.
            if (At(*image, x, row) == Rgb{0, 0, 0})
                ++(row > middle ? inkAbove : inkBelow);
        }
    }
    EXPECT_GT(inkAbove, 0);
    EXPECT_EQ(inkBelow, 0);
}

TEST(LabelPicture, GradientBandsFollowTheFormula)
{
    // 128 columns: band i covers columns 2i and 2i + 1.
    EKLabelCanvasGL canvas(128, 4);
    const uint32_t from = EKLabelCanvasGL::ToCOLORREF(EKColor3(10 / 255.0f, 200 / 255.0f, 30 / 255.0f));
    const uint32_t to = EKLabelCanvasGL::ToCOLORREF(EKColor3(250 / 255.0f, 20 / 255.0f, 130 / 255.0f));
    canvas.FillGradient(EKRect2i(0, 0, 128, 4), from, to, true);
    // First, middle and last band. For band 32 red is (250 * 32 + 10 * 32) >> 6 = 130; for band 63
    // it is 15760 >> 6 = 246, not yet 250. The second column of each band is read, so a band only
    // one column wide would fail.
    for (int band : {0, 32, 63})
    {
        const unsigned char* p = canvas.GetData() + size_t(2 * band + 1) * 3;
        EXPECT_EQ(p[2], (250 * band + 10 * (64 - band)) >> 6) << band;
        EXPECT_EQ(p[1], (20 * band + 200 * (64 - band)) >> 6) << band;
        EXPECT_EQ(p[0], (130 * band + 30 * (64 - band)) >> 6) << band;
    }
}

TEST(LabelPicture, ColourBytesAreTruncatedAndAlphaIgnored)
{
    // 0.5 * 255 is 127.5 and becomes 0x7F, where rounding would give 0x80. Red sits in the lowest
    // byte and blue in the third, and the alpha of 0.3 leaves the top byte zero.
    EXPECT_EQ(EKLabelCanvasGL::ToCOLORREF(EKColor3(1.0f, 0.5f, 0.0f, 0.3f)), 0x00007FFFu);
    EXPECT_EQ(EKLabelCanvasGL::ToCOLORREF(EKColor3(0.0f, 0.0f, 0.999f)), 0x00FE0000u);
}

// Writes an 80 x 40 picture of one colour into a temporary folder before each test. The folder and
// the file go away with the fixture object.
class LabelBackground : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        EKImageData picture(80, 40, EKPF_BYTE_BGR);
        ASSERT_TRUE(picture.CreateData());
        for (int row = 0; row < 40; ++row)
        {
            for (int x = 0; x < 80; ++x)
            {
                unsigned char* p = picture.GetData() + size_t(row) * picture.GetWidthBytes() + size_t(x) * 3;
                // Three different values in B, G, R order, so swapped channels show up: read back
                // as R, G, B they are 12, 34, 56.
                p[0] = 56;
                p[1] = 34;
                p[2] = 12;
            }
        }
        m_strPath = (m_dir.path() + "/background.bmp").toUtf8().constData();
        ASSERT_TRUE(EKImgUtility::SaveImageFile(&picture, m_strPath));
    }

    QTemporaryDir m_dir;
    EKString m_strPath;
};

// The text would need only 62 x 30. The picture needs its own size plus the outline, without
// margins: 80 + 2 * 2 = 84 and 40 + 2 * 2 = 44.
TEST_F(LabelBackground, LargerPictureWidensTheLabel)
{
    EKLabelStyle style = Style(2.0f, 4.0f, 3.0f, 0, kWhite, kWhite, kGreen);
    const auto image = Paint(style, " ", 50, 20, m_strPath);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetWidth(), 84);
    EXPECT_EQ(image->GetHeight(), 44);
    // Frame, the background between frame and picture, then the picture.
    EXPECT_EQ(AtTop(*image, 0, 20), (Rgb{0, 255, 0}));
    EXPECT_EQ(AtTop(*image, 1, 20), (Rgb{255, 255, 255}));
    EXPECT_EQ(AtTop(*image, 2, 20), (Rgb{12, 34, 56}));
    // The last picture pixel, two in from the right and bottom edges: 84 - 1 - 2 = 81 and 44 - 1 -
    // 2 = 41.
    EXPECT_EQ(AtTop(*image, 81, 41), (Rgb{12, 34, 56}));
}

// With empty text the picture comes back in its own size, without frame or margins, and the
// measured 50 x 20 plays no part. With no picture, or a path that cannot be loaded, the result is
// null.
TEST_F(LabelBackground, EmptyTextGivesThePictureOrNothing)
{
    EKLabelStyle style = Style(2.0f, 4.0f, 3.0f, 0, kWhite, kWhite, kGreen);
    const auto picture = Paint(style, "", 50, 20, m_strPath);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetWidth(), 80);
    EXPECT_EQ(picture->GetHeight(), 40);
    EXPECT_EQ(At(*picture, 0, 0), (Rgb{12, 34, 56}));
    EXPECT_EQ(Paint(style, "", 50, 20), nullptr);
    EXPECT_EQ(Paint(style, "", 50, 20, "/nonexistent/background.bmp"), nullptr);
}

TEST(LabelPicture, EmptyMiddleLineTakesNoRoom)
{
    EKLabelStyle style = Style(1.0f, 2.0f, 2.0f, 0, kWhite, kWhite, kWhite);
    style.SetRowGap(3.0f);
    style.GetTextStyle()->SetForeColor(kBlack);
    const EKSystemFontGL font(*style.GetTextStyle(), 96.0f);
    ASSERT_TRUE(font.IsValid());
    const int lineHeight = font.GetHeight();
    ASSERT_GT(lineHeight, 0);

    EKImageData* raw = nullptr;
    // No measurer is passed, so the real font decides the size here.
    EKLabelPainterGL painter(96.0f);
    painter.GenLabelImageData(raw, "a\n\nb", EKString(), &style);
    const std::unique_ptr<EKImageData> twoRows(raw);
    // raw still points to the image that twoRows owns, so the painter has to overwrite the pointer
    // without freeing what it pointed to.
    painter.GenLabelImageData(raw, "a\nb", EKString(), &style);
    const std::unique_ptr<EKImageData> plain(raw);
    ASSERT_NE(twoRows, nullptr);
    ASSERT_NE(plain, nullptr);
    // Margins, outline, two text lines and a single row gap of 3. A middle line that took room
    // would add at least another gap.
    EXPECT_EQ(twoRows->GetHeight(), 2 * 2 + 2 * 1 + 2 * lineHeight + 3);
    ASSERT_EQ(twoRows->GetWidth(), plain->GetWidth());
    ASSERT_EQ(twoRows->GetHeight(), plain->GetHeight());
    // Compares whole rows, padding bytes included, so the padding has to be the same from one call
    // to the next as well.
    EXPECT_EQ(0, std::memcmp(twoRows->GetData(), plain->GetData(), twoRows->GetSize()));

    EKLabelCanvasGL canvas(40, 80);
    EXPECT_EQ(EKLabelPainterGL::DrawMultiLineText(canvas, font, 0, 0, 3, "a\n\nb", 0), 3);
}

// The window has to give byte for byte the picture that the painter gives alone, here with a
// gradient and real text. The call goes through the base class pointer, as a user of the interface
// would make it.
TEST(LabelPicture, RenderWindowPaintsWithoutADevice)
{
    // No device: fonts at 96 dpi, as the painter alone.
    EKLabelStyle style = Style(1.0f, 2.0f, 2.0f, 1, kRed, kBlue, kBlack);
    std::unique_ptr<EKRenderWindow> window(new EKRenderWindowGL);
    EKImageData* raw = nullptr;
    window->GenLabelImageData(raw, "Label", EKString(), &style);
    const std::unique_ptr<EKImageData> fromWindow(raw);
    EKLabelPainterGL(96.0f).GenLabelImageData(raw, "Label", EKString(), &style);
    const std::unique_ptr<EKImageData> fromPainter(raw);
    ASSERT_NE(fromWindow, nullptr);
    ASSERT_NE(fromPainter, nullptr);
    EXPECT_EQ(fromWindow->GetPixelFormat(), EKPF_BYTE_BGR);
    ASSERT_EQ(fromWindow->GetSize(), fromPainter->GetSize());
    EXPECT_EQ(0, std::memcmp(fromWindow->GetData(), fromPainter->GetData(), fromWindow->GetSize()));
}
