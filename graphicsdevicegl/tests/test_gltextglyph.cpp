// Glyph-atlas text: glyph quads, screen, placemark and multi-line text, measuring, the anchor
// table and feature labels.
#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "ekfontitem.h"
#include "ekfontmanager.h"
#include "eklabelstyle.h"
#include "ekrect.h"
#include "ektextrenderelement.h"
#include "ektextstyle.h"
#include "ekutility.h"
#include "gldevicefixture.h"
#include "glfeedbackparse.h"
#include "gltesttexture.h"

using namespace EKC;

namespace {

// Bounds of a set of feedback vertices.
struct Box
{
    // The edges start inverted, left above right and bottom above top, so the first vertex
    // replaces all four. A box that saw no vertex stays inverted.
    float left = 1e9f;
    float bottom = 1e9f;
    float right = -1e9f;
    float top = -1e9f;
};

// Counts in shapes, not glyphs. A glyph quad arrives as two triangles, so (shapes, 2, 2) gives the
// bounds of the second quad. A range running past the end is cut short instead of reading out of
// bounds.
Box BoundsOf(const std::vector<FeedbackShape>& shapes, size_t first, size_t count)
{
    Box box;
    for (size_t i = first; i < first + count && i < shapes.size(); ++i)
    {
        for (const FeedbackVertex& v : shapes[i].vertices)
        {
            box.left = std::min(box.left, v.x);
            box.right = std::max(box.right, v.x);
            box.bottom = std::min(box.bottom, v.y);
            box.top = std::max(box.top, v.y);
        }
    }
    return box;
}

// Snapshot of both matrix stacks, taken before and after a draw call. The depths reveal an
// unbalanced push or pop even when the top matrices happen to be equal.
struct Matrices
{
    GLint modelViewDepth;
    GLint projectionDepth;
    std::vector<GLfloat> projection;
    std::vector<GLfloat> modelView;

    // The floats are compared exactly on purpose: a popped matrix comes back bit for bit, while
    // one that was undone by an inverse transform might not.
    bool operator==(const Matrices& o) const
    {
        return modelViewDepth == o.modelViewDepth && projectionDepth == o.projectionDepth &&
               projection == o.projection && modelView == o.modelView;
    }
};

class GlyphTextTest : public GlDeviceTest
{
protected:
    // The projection makes one unit one pixel, with the origin at the bottom left, so expected
    // positions can be written directly in pixels. Depth test on, blending and texturing off is
    // the state that most tests expect to find again after drawing. Halo is off so that a glyph
    // gives a single quad unless a test asks for more.
    void SetUp() override
    {
        GlDeviceTest::SetUp();
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0.0, kSize, 0.0, kSize, -1.0, 1.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glEnable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_TEXTURE_2D);
        m_Style.SetHalo(false);
    }

    // Style and text must be in place before the font manager is called, because the element is
    // all it is given to find the glyphs. Change m_Style before calling this, not after.
    void Fill(EKTextRenderElement& element, const char* text)
    {
        element.SetTextStyle(&m_Style);
        element.m_strText = text;
        Device().GetFontManager()->GetTextFontItems(&element);
    }

    static Matrices CurrentMatrices()
    {
        // The values are matched to the members of Matrices by position, so the order here must
        // follow the declaration order there.
        return {IntegerOf(GL_MODELVIEW_STACK_DEPTH), IntegerOf(GL_PROJECTION_STACK_DEPTH),
                FloatsOf(GL_PROJECTION_MATRIX, 16), FloatsOf(GL_MODELVIEW_MATRIX, 16)};
    }

    // Polygons drawn by the multi-line text of the current style in a fixed box.
    std::vector<FeedbackShape> MultiLine(const char* text, float rotation = 0.0f,
                                         const EKRect2i& box = EKRect2i(20, 250, 280, 50), bool boxInGL = true)
    {
        // Feedback mode hands back the transformed primitives instead of rasterising them, so
        // vertex positions can be compared without reading pixels. The box is given as left, top,
        // right, bottom; with boxInGL the top is the larger y, as in 250 over 50.
        return ParseFeedback(Feedback([&]() {
            Device().RenderMultiLineTTFScreenText(m_Quads, text, box, &m_Style, EKALIGN_TOP_LEFT, 1.0f,
                                                  EKPoint2i(0, 0), EKPoint2d(1.0, 1.0), rotation, boxInGL, 0, 1);
        }));
    }

    EKTextStyle m_Style;
    float m_Quads[12] = {};
};

// Sum of the unscaled advances. Callers multiply by the style's scale to get the width that the
// render calls return.
float Advances(const EKTextRenderElement& element)
{
    float pen = 0.0f;
    for (EKint i = 0; i < element.m_FontItems.GetSize(); ++i)
        pen += element.m_FontItems[i]->m_fAdvance;
    return pen;
}

} // namespace

TEST_F(GlyphTextTest, ScreenTextLightsPixelsRightOfThePositionWithinItsWidth)
{
    // A scale other than 1 shows whether the returned width includes it: the expected value is
    // twice the plain sum of advances.
    m_Style.SetScale(2.0f);
    EKTextRenderElement element;
    Fill(element, "AB");
    ASSERT_EQ(element.m_FontItems.GetSize(), 2);
    const Matrices before = CurrentMatrices();

    const EKPoint2i position(40, 120);
    const float width = Device().RenderScreenText(&element, m_Quads, position);
    EXPECT_FLOAT_EQ(width, 2.0f * Advances(element));

    int lit = 0;
    // These start values also satisfy the position checks below when nothing is lit, so the check
    // on the number of lit pixels is the one that catches an empty frame.
    int rightmost = -1;
    int leftmost = kSize;
    const std::vector<unsigned char> frame = RgbaPixels(0, 0, kSize, kSize);
    for (int y = 0; y < kSize; ++y)
    {
        for (int x = 0; x < kSize; ++x)
        {
            // Four bytes per pixel, rows packed without gaps; only the red channel is tested. The
            // threshold at half intensity leaves out faint antialiased edge pixels, which could
            // lie just outside the glyph's box.
            if (frame[(y * kSize + x) * 4] > 128)
            {
                ++lit;
                leftmost = std::min(leftmost, x);
                rightmost = std::max(rightmost, x);
            }
        }
    }
    EXPECT_GT(lit, 20);
    EXPECT_GE(leftmost, position.x);
    EXPECT_LE(rightmost, position.x + width);

    EXPECT_EQ(glIsEnabled(GL_BLEND), GL_FALSE);
    EXPECT_EQ(glIsEnabled(GL_TEXTURE_2D), GL_FALSE);
    EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), GL_TRUE);
    EXPECT_TRUE(CurrentMatrices() == before);
}

TEST_F(GlyphTextTest, ElementWithoutGlyphsReturnsZeroAndChangesNoState)
{
    // Depth test and blending are set to the opposite of what SetUp chose. A call that switched
    // them and then went back to fixed defaults, instead of leaving them alone, would be noticed
    // here.
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    const Matrices before = CurrentMatrices();
    Device().BeginGeometryCount();

    EKTextRenderElement element;
    // Only the style is set. Fill is not used, so no glyphs are looked up and the font item list
    // stays empty.
    element.SetTextStyle(&m_Style);
    EXPECT_EQ(Device().RenderScreenText(&element, m_Quads, EKPoint2i(10, 10)), 0.0f);
    EXPECT_EQ(Device().RenderSubTTFScreenText(&element, m_Quads, 1.0f), 0.0f);

    // The counter was reset by BeginGeometryCount above, so zero means that neither of the two
    // calls added a triangle.
    EXPECT_EQ(Device().GetFaceCount(), 0u);
    EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), GL_FALSE);
    EXPECT_EQ(glIsEnabled(GL_BLEND), GL_TRUE);
    EXPECT_TRUE(CurrentMatrices() == before);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GlyphTextTest, EachGlyphAddsTwoFacesAndTwoMoreWithHalo)
{
    struct Case
    {
        // Two glyphs of two triangles each make 4 faces. The halo draws a second quad for each
        // glyph, which makes 8.
        bool halo;
        uint32_t faces;
    } cases[] = {{false, 4}, {true, 8}};
    for (const Case& c : cases)
    {
        m_Style.SetHalo(c.halo);
        EKTextRenderElement element;
        Fill(element, "AB");
        Device().BeginGeometryCount();
        Device().RenderSubTTFScreenText(&element, m_Quads, 1.0f);
        EXPECT_EQ(Device().GetFaceCount(), c.faces) << "halo " << c.halo;
    }
}

TEST_F(GlyphTextTest, HaloQuadComesFirstAndOpacityScalesBothColours)
{
    // Halo and fill get different colours and different alphas, so the order of the quads can be
    // read from the vertex colours alone.
    m_Style.SetHalo(true);
    m_Style.SetForeColor(EKColor3(1.0f, 0.0f, 0.0f, 0.8f));
    m_Style.SetOutLineColor(EKColor3(0.0f, 0.0f, 1.0f, 0.5f));
    m_Style.SetScale(3.0f);
    EKTextRenderElement element;
    Fill(element, "A");
    ASSERT_EQ(element.m_FontItems.GetSize(), 1);
    const EKFontItem& glyph = *element.m_FontItems[0];

    // This call draws at the current model-view origin and takes no position, so the translation
    // puts the pen at (100, 100).
    glTranslatef(100.0f, 100.0f, 0.0f);
    float result = 0.0f;
    const std::vector<FeedbackShape> shapes =
        ParseFeedback(Feedback([&]() { result = Device().RenderSubTTFScreenText(&element, m_Quads, 0.5f); }));
    // The returned width carries the style's scale of 3, although the quad itself is emitted
    // unscaled, as the bounds below show.
    EXPECT_FLOAT_EQ(result, 3.0f * glyph.m_fAdvance);
    ASSERT_EQ(shapes.size(), 4u);
    // Opacity 0.5 multiplies each colour's own alpha: 0.5 × 0.5 = 0.25 for the halo and 0.8 × 0.5
    // = 0.4 for the fill. The colour channels stay as they were set.
    const float halo[4] = {0.0f, 0.0f, 1.0f, 0.25f};
    const float fill[4] = {1.0f, 0.0f, 0.0f, 0.4f};
    for (size_t i = 0; i < shapes.size(); ++i)
    {
        ASSERT_EQ(shapes[i].token, static_cast<GLenum>(GL_POLYGON_TOKEN));
        // Triangles 0 and 1 are the halo quad, 2 and 3 the fill. The halo has to come first, or it
        // would cover the glyph when blended.
        const float* expected = i < 2 ? halo : fill;
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(shapes[i].vertices[0].rgba[k], expected[k], 1e-3) << "triangle " << i << " channel " << k;
    }
    // The quad is unscaled here and stands on the element's lowest glyph bottom.
    const Box box = BoundsOf(shapes, 0, 2);
    EXPECT_FLOAT_EQ(box.left, 100.0f);
    EXPECT_FLOAT_EQ(box.right, 100.0f + glyph.m_nWidth);
    EXPECT_FLOAT_EQ(box.bottom, 100.0f + glyph.m_nMinY - element.m_nMinY);
    EXPECT_FLOAT_EQ(box.top, 100.0f + glyph.m_nMaxY - element.m_nMinY);
}

TEST_F(GlyphTextTest, PlacemarkLineFeedStartsALineOneLineHeightLower)
{
    EKTextRenderElement element;
    Fill(element, "a\nb");
    ASSERT_EQ(element.m_nLineNum, 2);
    ASSERT_EQ(element.m_FontItems.GetSize(), 2);
    // The atlas keeps no item for the line feed, so one is put between the glyphs by hand.
    EKFontItem lineFeed{};
    // Code 10 is the line feed. The advance of 50 is there to be ignored: if the pen were moved by
    // it instead of being put back, the left edge of the second glyph would be off.
    lineFeed.m_nCharCode = 10;
    lineFeed.m_fAdvance = 50.0f;
    // Both pointers are taken out before the list is emptied, since they are added again around
    // the line feed and used for the expected positions further down.
    EKFontItem* a = element.m_FontItems[0];
    EKFontItem* b = element.m_FontItems[1];
    element.m_FontItems.RemoveAll();
    element.m_FontItems.Add(a);
    element.m_FontItems.Add(&lineFeed);
    element.m_FontItems.Add(b);

    const double scale = 2.0;
    const double factor = 1.5;
    const float x = 10.0f;
    const float y = 20.0f;
    const std::vector<FeedbackShape> shapes = ParseFeedback(
        Feedback([&]() { Device().RenderPlacemarkText(m_Quads, 1.0f, &element, x, y, scale, factor); }));
    ASSERT_EQ(shapes.size(), 4u);

    // The element's height covers both lines, so half of it is the height of one. The first line
    // is raised by that amount and the second stands one line height lower.
    const double lineHeight = element.m_Size.height / 2.0;
    const double firstOrigin = lineHeight - element.m_nMinY;
    // Scale is applied first, then the offset, then the factor over both. A glyph y of 10 gives
    // (10 × 2 + 20) × 1.5 = 60. In x, a pen at 0 gives (0 × 2 + 10) × 1.5 = 15, the left edge
    // expected for the second line.
    auto mapY = [&](double gy) { return static_cast<float>((gy * scale + y) * factor); };
    const Box first = BoundsOf(shapes, 0, 2);
    const Box second = BoundsOf(shapes, 2, 2);
    EXPECT_FLOAT_EQ(first.bottom, mapY(a->m_nMinY + firstOrigin));
    EXPECT_FLOAT_EQ(second.bottom, mapY(b->m_nMinY + firstOrigin - lineHeight));
    EXPECT_FLOAT_EQ(second.top, mapY(b->m_nMaxY + firstOrigin - lineHeight));
    // The line feed put the pen back to the left edge.
    EXPECT_FLOAT_EQ(second.left, x * factor);
}

TEST_F(GlyphTextTest, EmptyLineOfMultiLineTextMovesNothing)
{
    m_Style.SetLineGap(5);
    const std::vector<FeedbackShape> withEmpty = MultiLine("a\n\nb");
    // Two glyphs with two triangles each. The empty line contributes no polygon of its own.
    ASSERT_EQ(withEmpty.size(), 4u);
    const std::vector<FeedbackShape> without = MultiLine("a\nb");
    ASSERT_EQ(without.size(), withEmpty.size());
    for (size_t i = 0; i < withEmpty.size(); ++i)
    {
        for (size_t k = 0; k < withEmpty[i].vertices.size(); ++k)
        {
            EXPECT_FLOAT_EQ(withEmpty[i].vertices[k].x, without[i].vertices[k].x);
            EXPECT_FLOAT_EQ(withEmpty[i].vertices[k].y, without[i].vertices[k].y);
        }
    }
    // The second line sits one line gap plus its own height below the first.
    EKTextRenderElement a;
    Fill(a, "a");
    EKTextRenderElement b;
    Fill(b, "b");
    const Box first = BoundsOf(withEmpty, 0, 2);
    const Box second = BoundsOf(withEmpty, 2, 2);
    // The box top is at y = 250 and y grows upwards, so each line moves down by its own height.
    // Each line is measured as a separate element because the heights of "a" and "b" can differ.
    const float firstBaseline = 250.0f - static_cast<float>(a.m_Size.height);
    const float secondBaseline = firstBaseline - 5.0f - static_cast<float>(b.m_Size.height);
    EXPECT_FLOAT_EQ(first.bottom, firstBaseline + a.m_FontItems[0]->m_nMinY - a.m_nMinY);
    EXPECT_FLOAT_EQ(second.bottom, secondBaseline + b.m_FontItems[0]->m_nMinY - b.m_nMinY);
    EXPECT_FLOAT_EQ(second.left, 20.0f);
}

TEST_F(GlyphTextTest, MultiLineTextRestoresStateAndMatrices)
{
    glDisable(GL_TEXTURE_2D);
    const Matrices before = CurrentMatrices();
    const std::vector<FeedbackShape> shapes = MultiLine("ab\ncd");
    // Four glyphs of two triangles each; the line feed draws nothing.
    EXPECT_EQ(shapes.size(), 8u);
    EXPECT_TRUE(CurrentMatrices() == before);
    EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), GL_TRUE);
    EXPECT_EQ(glIsEnabled(GL_BLEND), GL_FALSE);
    EXPECT_EQ(glIsEnabled(GL_TEXTURE_2D), GL_FALSE);
    // The text colour must not leak into later drawing, so the current colour has to be plain
    // white afterwards.
    EXPECT_EQ(FloatsOf(GL_CURRENT_COLOR, 4), std::vector<GLfloat>({1.0f, 1.0f, 1.0f, 1.0f}));

    // Null text or style draws nothing.
    EXPECT_TRUE(ParseFeedback(Feedback([&]() {
                    Device().RenderMultiLineTTFScreenText(m_Quads, nullptr, EKRect2i(0, 100, 100, 0), &m_Style,
                                                          EKALIGN_TOP_LEFT, 1.0f, EKPoint2i(), EKPoint2d(1, 1), 0.0f,
                                                          1, 0, 1);
                    Device().RenderMultiLineTTFScreenText(m_Quads, "a", EKRect2i(0, 100, 100, 0), nullptr,
                                                          EKALIGN_TOP_LEFT, 1.0f, EKPoint2i(), EKPoint2d(1, 1), 0.0f,
                                                          1, 0, 1);
                })).empty());
}

TEST_F(GlyphTextTest, MultiLineForegroundAlphaEntersTwice)
{
    // With the halo on, one draw shows both alphas: shapes 0 and 1 belong to the halo, 2 and 3 to
    // the fill.
    m_Style.SetHalo(true);
    m_Style.SetForeColor(EKColor3(1.0f, 1.0f, 1.0f, 0.5f));
    m_Style.SetOutLineColor(EKColor3(0.0f, 0.0f, 0.0f, 1.0f));
    const std::vector<FeedbackShape> shapes = ParseFeedback(Feedback([&]() {
        Device().RenderMultiLineTTFScreenText(m_Quads, "a", EKRect2i(20, 250, 280, 50), &m_Style, EKALIGN_TOP_LEFT,
                                              0.5f, EKPoint2i(), EKPoint2d(1.0, 1.0), 0.0f, 1, 0, 1);
    }));
    ASSERT_EQ(shapes.size(), 4u);
    // a = 0.5 × 0.5: the halo gets 1 × a, the fill 0.5 × a.
    EXPECT_NEAR(shapes[0].vertices[0].rgba[3], 0.25f, 1e-3);
    EXPECT_NEAR(shapes[2].vertices[0].rgba[3], 0.125f, 1e-3);
}

TEST_F(GlyphTextTest, WindowBoxIsTurnedIntoGLCoordinates)
{
    // In window coordinates y runs down from the top, so the edges 10 and 60 correspond to kSize -
    // 10 and kSize - 60 in GL. Both calls describe the same box and must place the text alike.
    const std::vector<FeedbackShape> window = MultiLine("ab", 0.0f, EKRect2i(20, 10, 200, 60), false);
    const std::vector<FeedbackShape> gl = MultiLine("ab", 0.0f, EKRect2i(20, kSize - 10, 200, kSize - 60), true);
    ASSERT_EQ(window.size(), gl.size());
    // Two empty results would give two identical inverted boxes, and the comparisons below would
    // pass without any text.
    ASSERT_FALSE(window.empty());
    const Box a = BoundsOf(window, 0, window.size());
    const Box b = BoundsOf(gl, 0, gl.size());
    EXPECT_FLOAT_EQ(a.top, b.top);
    EXPECT_FLOAT_EQ(a.left, b.left);
}

TEST_F(GlyphTextTest, RotationBelowTheThresholdIsNoRotation)
{
    // Six shapes are the three glyphs of "abc" with two triangles each.
    const Box straight = BoundsOf(MultiLine("abc"), 0, 6);
    const Box tiny = BoundsOf(MultiLine("abc", 5e-11f), 0, 6);
    const Box turned = BoundsOf(MultiLine("abc", 90.0f), 0, 6);
    // Exact equality is intended: an angle this small must be treated as zero, so the vertices
    // come out the same and not merely close.
    EXPECT_EQ(straight.left, tiny.left);
    EXPECT_EQ(straight.top, tiny.top);
    EXPECT_EQ(straight.right, tiny.right);
    EXPECT_EQ(straight.bottom, tiny.bottom);
    // A quarter turn makes the line taller than wide.
    EXPECT_GT(turned.top - turned.bottom, turned.right - turned.left);
}

TEST_F(GlyphTextTest, MeasuringAddsLineGapsBetweenNonEmptyLines)
{
    m_Style.SetLineGap(5);
    // The measuring call writes width and height through reference parameters; the pair holds them
    // in that order, so first is the width and second the height.
    auto size = [&](const char* text) {
        std::pair<int, int> result;
        Device().GetMultilineTTFTextSize(text, &m_Style, result.first, result.second);
        return result;
    };
    const auto a = size("a");
    const auto b = size("b");
    const auto wide = size("abcdef");
    // If a line had no height, the sums below would say nothing about how heights and gaps add up.
    ASSERT_GT(a.second, 0);
    ASSERT_GT(b.second, 0);

    // Two line feeds, yet only one gap is counted, because the line between them is empty. The
    // height is therefore that of "a", plus 5, plus that of "b".
    EXPECT_EQ(size("a\n\nb").second, a.second + 5 + b.second);
    EXPECT_EQ(size("a\n\nb").first, std::max(a.first, b.first));
    // The width is that of the widest line, not the sum of the lines.
    EXPECT_EQ(size("a\nabcdef").first, wide.first);
    // A trailing line feed adds nothing.
    EXPECT_EQ(size("a\n"), a);
    EXPECT_EQ(size("a\nb\n"), size("a\nb"));
    // The carriage return before a line feed is dropped.
    EXPECT_EQ(size("a\r\nb"), size("a\nb"));
    EXPECT_EQ(size(""), std::make_pair(0, 0));
    EXPECT_EQ(size(nullptr), std::make_pair(0, 0));
}

// The anchor function is static and works on plain integers, so this test needs neither the
// fixture nor a GL context.
TEST(GlyphTextAnchor, TableOfAlignsOnAFixedBox)
{
    // Box 100 x 100 from (10, 100) to (110, 200), text 41 x 21, offset (3, 4): centre (60, 150),
    // centre column 60 - 21 = 39, right column 110 - 41 = 69, middle row 150 + 11 = 161, bottom
    // row 100 + 21 = 121.
    const EKRect2i box(10, 200, 110, 100);
    const EKPoint2i offset(3, 4);
    // Values 0 to 8 run row by row from the top left to the bottom right. The offset points into
    // the box from the edge the text is aligned to: x is 10 + 3 = 13 on the left but 69 - 3 = 66
    // on the right, y is 200 - 4 = 196 at the top but 121 + 4 = 125 at the bottom. Value 9 is
    // outside the table and gives (0, 0).
    struct Case
    {
        int align;
        int x;
        int y;
    } cases[] = {{0, 13, 196}, {1, 42, 196},  {2, 66, 196},  {3, 13, 157}, {4, 42, 157},
                 {5, 66, 157}, {6, 13, 125},  {7, 42, 125},  {8, 66, 125}, {9, 0, 0}};
    for (const Case& c : cases)
    {
        const EKPoint2i p = EKGraphicsDeviceGL::AnchorTextBlock(box, 41, 21, EKEnumAlign(c.align), offset);
        EXPECT_EQ(p.x, c.x) << "align " << c.align;
        EXPECT_EQ(p.y, c.y) << "align " << c.align;
    }
    // A block larger than the box starts at its left and top edges.
    const EKPoint2i wide = EKGraphicsDeviceGL::AnchorTextBlock(box, 150, 150, EKALIGN_MIDDLE_CENTER, offset);
    EXPECT_EQ(wide.x, box.left + offset.x);
    EXPECT_EQ(wide.y, box.top - offset.y);
    // The start is held at the left and top edges, but the offset keeps the sign of the requested
    // alignment: 10 - 3 = 7 and 200 + 4 = 204, where the centred block above gets 13 and 196.
    const EKPoint2i right = EKGraphicsDeviceGL::AnchorTextBlock(box, 150, 150, EKALIGN_BOTTOM_RIGHT, offset);
    EXPECT_EQ(right.x, box.left - offset.x);
    EXPECT_EQ(right.y, box.top + offset.y);
    // Halves round away from zero on the negative side too: centre x = R(-75.5) = -76.
    const EKPoint2i negative =
        EKGraphicsDeviceGL::AnchorTextBlock(EKRect2i(-101, 10, -50, 0), 10, 2, EKALIGN_TOP_CENTER, EKPoint2i());
    // Half the text width of 10 is then taken off, giving -81. Rounding towards zero would give
    // -75 and end at -80.
    EXPECT_EQ(negative.x, -76 - 5);
    // The row shift moves every row but not the fall-back corner.
    EXPECT_EQ(EKGraphicsDeviceGL::AnchorTextBlock(box, 41, 21, EKALIGN_BOTTOM_LEFT, offset, -7).y, 118);
    EXPECT_EQ(EKGraphicsDeviceGL::AnchorTextBlock(box, 41, 21, EKEnumAlign(9), offset, -7).y, 0);
}

TEST_F(GlyphTextTest, SetUpOnlyOperationsDrawNothingAndRestoreState)
{
    const Matrices before = CurrentMatrices();
    Device().RenderScreenText2D("x", EKPoint2i(10, 10), &m_Style);
    // A null style has to be accepted as well, without drawing or touching any state.
    Device().RenderScreenText2D("x", EKPoint2i(10, 10), nullptr);
    Device().RenderGeoText2D("x", EKVec3d(1.0, 2.0, 3.0), &m_Style);
    Device().ShowFrameStat();
    EXPECT_TRUE(CurrentMatrices() == before);
    EXPECT_EQ(glIsEnabled(GL_TEXTURE_2D), GL_FALSE);
    EXPECT_EQ(glIsEnabled(GL_BLEND), GL_FALSE);
    EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), GL_TRUE);
    // The pixel at the requested text position still has the black background.
    EXPECT_TRUE(PixelNear(10, 10, 0, 0, 0));
}

class FeatureLabelTest : public GlyphTextTest
{
protected:
    // A red label image of w x h pixels.
    static std::unique_ptr<EKTextureGL> Label(int w, int h)
    {
        return MakeTexture(Device(), w, h, std::vector<Rgba>(size_t(w) * size_t(h), Rgba{255, 0, 0, 255}));
    }

    // Green channel of count pixels of row y from x0 on.
    static std::vector<int> GreenRow(int y, int x0, int count)
    {
        // Four bytes per pixel, with green as the second one. The label image is pure red, so what
        // is read here comes from the green traction line.
        const std::vector<unsigned char> row = RgbaPixels(x0, y, count, 1);
        std::vector<int> green;
        for (int i = 0; i < count; ++i)
            green.push_back(row[size_t(i) * 4 + 1]);
        return green;
    }
};

TEST_F(FeatureLabelTest, WithoutTractionLineTheImageStandsCentredOnTheOrigin)
{
    std::unique_ptr<EKTextureGL> image = Label(40, 20);
    // The label is drawn at its device size, not its pixel size. Using the same conversion, 0 for
    // the width and 1 for the height, keeps the probes below right where the two differ.
    const int w = static_cast<int>(EKUtility::ComputeDevSize(40, 0));
    const int h = static_cast<int>(EKUtility::ComputeDevSize(20, 1));
    EKLabelStyle style;
    glTranslatef(150.0f, 100.0f, 0.0f);
    Device().RenderFeatureLabel(image.get(), &style);

    // The image is centred on x = 150 and its lower edge stands on y = 100. The probes keep a
    // pixel or two away from the edges to allow for rounding: for a width of 40, x = 131 and 168
    // lie inside, 128 and 171 outside.
    EXPECT_TRUE(PixelNear(150, 100 + h / 2, 255, 0, 0));
    EXPECT_TRUE(PixelNear(150 - w / 2 + 1, 101, 255, 0, 0));
    EXPECT_TRUE(PixelNear(150 + w / 2 - 2, 100 + h - 2, 255, 0, 0));
    EXPECT_TRUE(PixelNear(150 - w / 2 - 2, 100 + h / 2, 0, 0, 0));
    EXPECT_TRUE(PixelNear(150 + w / 2 + 1, 100 + h / 2, 0, 0, 0));
    EXPECT_TRUE(PixelNear(150, 98, 0, 0, 0));
    EXPECT_TRUE(PixelNear(150, 100 + h + 1, 0, 0, 0));
    // Everything it switched on was pushed and popped.
    EXPECT_EQ(glIsEnabled(GL_TEXTURE_2D), GL_FALSE);
    EXPECT_EQ(glIsEnabled(GL_BLEND), GL_FALSE);
}

TEST_F(FeatureLabelTest, TractionLineTypeThreeIsStippledDashDot)
{
    std::unique_ptr<EKTextureGL> image = Label(2, 2);
    EKLabelStyle style;
    style.SetHasTracktionLine(true);
    style.SetTractionLineColor(EKColor3(0.0f, 1.0f, 0.0f, 1.0f));
    style.SetTractionLineEndPos(EKPoint2i(250, 0));
    style.SetTracktionLineWidth(1.0f);
    // The line runs along the middle of pixel row 50.
    glTranslatef(10.5f, 50.5f, 0.0f);

    // The solid line comes first as a reference. It proves that the line fills pixel row 50 over
    // the whole stretch that is read, so gaps found later belong to the stipple.
    style.SetTractionLineType(0);
    Device().RenderFeatureLabel(image.get(), &style);
    EXPECT_EQ(GreenRow(50, 20, 128), std::vector<int>(128, 255));

    // Without this the solid line would still show through the gaps of the dashed one.
    glClear(GL_COLOR_BUFFER_BIT);
    style.SetTractionLineType(3);
    Device().RenderFeatureLabel(image.get(), &style);
    EXPECT_EQ(glIsEnabled(GL_LINE_STIPPLE), GL_FALSE);
    // The smoothed dashes blur at their ends, so the pattern shows in its period and its share of
    // lit pixels: 0x75D7 has 11 of 16 bits set, and factor 2 makes the period 32 pixels.
    const std::vector<int> row = GreenRow(50, 20, 128);
    const int lit = std::accumulate(row.begin(), row.end(), 0);
    // The 128 pixels hold exactly four periods of 32, so the share of lit pixels does not depend
    // on where in the pattern the reading starts.
    EXPECT_NEAR(lit / (128.0 * 255.0), 11.0 / 16.0, 0.01);
    bool period32 = true;
    bool period16 = true;
    for (int i = 0; i + 32 < 128; ++i)
    {
        period32 = period32 && std::abs(row[i] - row[i + 32]) <= 2;
        period16 = period16 && std::abs(row[i] - row[i + 16]) <= 2;
    }
    EXPECT_TRUE(period32);
    // A pattern of 16 pixels also repeats after 32, so the first check alone would accept a factor
    // of 1. Requiring that 16 does not fit rules that out.
    EXPECT_FALSE(period16);
}
