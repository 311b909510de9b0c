// System-font text on the GL device: bitmap glyphs at raster positions, multi-line anchoring,
// matrix stacks and the cached outline glyph lists.
#include <algorithm>
#include <cmath>
#include <vector>

#include "ekrect.h"
#include "eksupportgl.h"
#include "eksystemfontgl.h"
#include "eksystemfontglyphgl.h"
#include "ektextstyle.h"
#include "gldevicefixture.h"
#include "glfeedbackparse.h"

using namespace EKC;

namespace {

// Bounds of the pixels that are not black; empty (left > right) when there are none.
struct Ink
{
    // The starting bounds lie outside the window on the far side, so the first lit pixel replaces
    // them all. A single pixel at x = 50 gives left = right = 50, which makes both ends inclusive.
    int left = 1 << 20;
    int right = -1;
    int bottom = 1 << 20;
    int top = -1;
    int count = 0;
    // Strongest red and green seen, enough to tell red text from white.
    int maxRed = 0;
    int maxGreen = 0;

    bool Empty() const { return count == 0; }
};

// Scans the whole window. Rows count upwards from the bottom as in GL, so top is the largest y and
// text that moves down the screen gets smaller values.
Ink InkOnScreen()
{
    const int size = GlDeviceTest::kSize;
    const std::vector<unsigned char> rgba = RgbaPixels(0, 0, size, size);
    Ink ink;
    for (int y = 0; y < size; ++y)
    {
        for (int x = 0; x < size; ++x)
        {
            // Four bytes per pixel, row by row. In a window 300 pixels wide, (50, 100) starts at
            // byte (100 * 300 + 50) * 4 = 120200.
            const unsigned char* p = &rgba[(size_t(y) * size + x) * 4];
            if (p[0] + p[1] + p[2] == 0)
                continue;
            ++ink.count;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.bottom = std::min(ink.bottom, y);
            ink.top = std::max(ink.top, y);
            ink.maxRed = std::max(ink.maxRed, int(p[0]));
            ink.maxGreen = std::max(ink.maxGreen, int(p[1]));
        }
    }
    return ink;
}

class SystemFontTextTest : public GlDeviceTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first, since the GL calls after it need the device's
        // context. White without lighting or blending then makes glyph pixels stand out from the
        // black background.
        GlDeviceTest::SetUp();
        LoadIdentityMatrices();
        glDisable(GL_LIGHTING);
        glDisable(GL_BLEND);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    }

    // Fonts built in the tests take their resolution from the device, so that their metrics can be
    // compared with the text it draws.
    static float Dpi() { return Device().GetSupport()->GetScreenDpi(); }
};

TEST_F(SystemFontTextTest, TextAtAWindowPointLiesRightOfIt)
{
    const std::vector<GLdouble> modelView = DoublesOf(GL_MODELVIEW_MATRIX, 16);
    const std::vector<GLdouble> projection = DoublesOf(GL_PROJECTION_MATRIX, 16);
    // Texturing on and the projection matrix current are states that text drawing is likely to
    // change, so they show whether the call restores them.
    glEnable(GL_TEXTURE_2D);
    glMatrixMode(GL_PROJECTION);
    Device().TextOut2DText("AB", EKPoint2i(50, 100));

    const Ink ink = InkOnScreen();
    ASSERT_FALSE(ink.Empty());
    const EKSystemFontGL font(Dpi());
    EXPECT_GE(ink.left, 50);
    // The bounds come from the font's metrics, not from fixed glyph shapes: two letters take at
    // most one pixel size each, and capitals stand on the baseline without going below it.
    EXPECT_LT(ink.right, 50 + 2 * font.GetPixelSize());
    EXPECT_GE(ink.bottom, 100);
    EXPECT_LE(ink.top, 100 + font.GetAscent());
    // Attributes, matrices and the matrix mode come back as they were.
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    glDisable(GL_TEXTURE_2D);
    EXPECT_EQ(IntegerOf(GL_MATRIX_MODE), GL_PROJECTION);
    EXPECT_EQ(DoublesOf(GL_MODELVIEW_MATRIX, 16), modelView);
    EXPECT_EQ(DoublesOf(GL_PROJECTION_MATRIX, 16), projection);
}

TEST_F(SystemFontTextTest, TextAtAPointWithYDownStartsTenPixelsRight)
{
    // Window point (40, 100) with y down: raster position (50, 200).
    Device().TextOut2DText("H", EKVec3d(40.0, 100.0, 0.0));
    const Ink ink = InkOnScreen();
    ASSERT_FALSE(ink.Empty());
    EXPECT_GE(ink.left, 50);
    // Leaves room for the blank margin at the left of the letter. Without the ten-pixel shift the
    // ink would start near 40 and fail the check above.
    EXPECT_LT(ink.left, 60);
    EXPECT_GE(ink.bottom, 200);
    EXPECT_LE(ink.top, 200 + EKSystemFontGL(Dpi()).GetAscent());
}

// Draws once with each value of the projection flag and compares the stack depths, since a push
// without its pop would add up over many calls.
TEST_F(SystemFontTextTest, MultiLineTextKeepsTheCallersMatrixStacks)
{
    EKTextStyle style;
    style.SetForeColor(EKColor3(1.0f, 0.0f, 0.0f, 1.0f));
    const EKRect2i box(10, 20, 200, 100);
    for (unsigned char projection : {0, 1})
    {
        SCOPED_TRACE(int(projection));
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0.0, kSize, 0.0, kSize, -1.0, 1.0);
        // Gives each stack a level above its base, so that one pop too many lowers the depth and
        // is seen in the comparison.
        glPushMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        const GLint modelViewDepth = IntegerOf(GL_MODELVIEW_STACK_DEPTH);
        const GLint projectionDepth = IntegerOf(GL_PROJECTION_STACK_DEPTH);
        Device().TextOut2DMultiLineText("Hi", box, &style, EKALIGN_TOP_LEFT, 1.0f, EKPoint2i(0, 0),
                                        EKPoint2d(1.0, 1.0), 0.0f, 0, projection, 1);
        EXPECT_EQ(IntegerOf(GL_MODELVIEW_STACK_DEPTH), modelViewDepth);
        EXPECT_EQ(IntegerOf(GL_PROJECTION_STACK_DEPTH), projectionDepth);
        // Relies on the modelview matrix being current after the call; in another mode this would
        // pop the wrong stack.
        glPopMatrix();
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
    }
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    // The style's red must not remain as the current colour.
    EXPECT_EQ(FloatsOf(GL_CURRENT_COLOR, 4), (std::vector<GLfloat>{1.0f, 1.0f, 1.0f, 1.0f}));
}

TEST_F(SystemFontTextTest, TopLeftBlockHangsFromTheBoxTop)
{
    EKTextStyle style;
    style.SetForeColor(EKColor3(1.0f, 0.0f, 0.0f, 1.0f));
    // Window box with y down: its top is GL row 300 - 20 = 280.
    Device().TextOut2DMultiLineText("H", EKRect2i(10, 20, 200, 100), &style, EKALIGN_TOP_LEFT, 1.0f,
                                    EKPoint2i(0, 0), EKPoint2d(1.0, 1.0), 0.0f, 0, 1, 1);
    const Ink ink = InkOnScreen();
    ASSERT_FALSE(ink.Empty());
    const EKSystemFontGL font(style, Dpi());
    const int lineHeight = font.GetHeight();
    // The baseline lies one line height below the box top, raised by a quarter of that height,
    // rounded. With a height of 20 it is 280 + 5 - 20 = 265.
    const int baseline = 280 + int(lineHeight * 0.25 + 0.5) - lineHeight;
    EXPECT_GE(ink.left, 10);
    EXPECT_GE(ink.bottom, baseline);
    EXPECT_LE(ink.top, 280);
    EXPECT_EQ(ink.maxRed, 255);
    EXPECT_EQ(ink.maxGreen, 0);
}

// Compares one line with the same line drawn twice around an empty one. The empty line must take
// no space, so the second letter sits a single step lower.
TEST_F(SystemFontTextTest, EmptyLineMovesNothingAndTheLastLineStepsDown)
{
    EKTextStyle style;
    style.SetLineGap(4);
    const EKRect2i box(0, 200, 300, 0);
    const auto draw = [&](const char* text) {
        // Cleared before each drawing, so that the pixel count covers only that text.
        glClear(GL_COLOR_BUFFER_BIT);
        Device().TextOut2DMultiLineText(text, box, &style, EKALIGN_TOP_LEFT, 1.0f, EKPoint2i(0, 0),
                                        EKPoint2d(1.0, 1.0), 0.0f, 1, 1, 1);
        return InkOnScreen();
    };
    const Ink one = draw("H");
    const Ink two = draw("H\n\nH");
    ASSERT_FALSE(one.Empty());
    // With a line height of 20 and the gap of 4, a step is 24 pixels.
    const int step = style.GetLineGap() + EKSystemFontGL(style, Dpi()).GetHeight();
    EXPECT_EQ(two.top, one.top);
    EXPECT_EQ(two.bottom, one.bottom - step);
    // Exactly twice the pixels means that both letters were drawn whole and do not overlap.
    EXPECT_EQ(two.count, 2 * one.count);

    int width = 0;
    int height = 0;
    Device().GetMultilineTextSize("H\n\nH\n", &style, width, height);
    // Neither the empty line nor the trailing newline adds height: two lines count, 24 + 20 = 44
    // in the example above.
    EXPECT_EQ(height, step + EKSystemFontGL(style, Dpi()).GetHeight());
}

TEST_F(SystemFontTextTest, OutlineListsAreBuiltOnceAndStepByTheAdvance)
{
    // Starts null, so the first call has to allocate the array. Element 0 holds the number of
    // lists and the list names follow. The test owns both afterwards and frees them at the end.
    int* cache = nullptr;
    const EKColor3 white(1.0f, 1.0f, 1.0f, 1.0f);
    Device().TextOut3DText("II", EKVec3d(0.0, 0.0, 0.0), white, cache);
    ASSERT_NE(cache, nullptr);
    ASSERT_EQ(cache[0], 2);
    EXPECT_TRUE(glIsList(GLuint(cache[1])));
    EXPECT_TRUE(glIsList(GLuint(cache[2])));
    // The second call must keep the same array and the same list names instead of building the
    // glyphs again.
    const int* first = cache;
    const int names[2] = {cache[1], cache[2]};
    Device().TextOut3DText("II", EKVec3d(0.0, 0.0, 0.0), white, cache);
    EXPECT_EQ(cache, first);
    EXPECT_EQ(cache[1], names[0]);
    EXPECT_EQ(cache[2], names[1]);

    // 100 pixels per em; each list ends by moving on by its advance.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-0.5, 2.5, -1.0, 2.0, -5.0, 5.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Both lists run without a matrix reset in between, so the second letter is shifted only if
    // the first list ends with its own translation.
    const std::vector<FeedbackShape> shapes = ParseFeedback(Feedback([&] {
        glCallList(GLuint(cache[1]));
        glCallList(GLuint(cache[2]));
    }));
    glLoadIdentity();
    EKOutlineGlyphGL glyph;
    // The advance is asked from the font directly, which gives a value independent of the lists
    // being checked.
    ASSERT_TRUE(EKSystemFontGL(Dpi()).GetOutlineGlyph(u'I', 0.1, glyph));
    ASSERT_GT(glyph.advance, 0.0);
    ASSERT_FALSE(shapes.empty());
    ASSERT_EQ(shapes.size() % 2, 0u);
    // Two equal letters produce the same polygons in the same order, so shape i of the first
    // belongs to shape half + i of the second.
    const size_t half = shapes.size() / 2;
    for (size_t i = 0; i < half; ++i)
    {
        ASSERT_EQ(shapes[i].token, GLenum(GL_POLYGON_TOKEN));
        ASSERT_EQ(shapes[i].vertices.size(), shapes[half + i].vertices.size());
        for (size_t k = 0; k < shapes[i].vertices.size(); ++k)
        {
            // The advance is in em units: 0.3 would mean a shift of 30 pixels, with no change in
            // height.
            EXPECT_NEAR(shapes[half + i].vertices[k].x, shapes[i].vertices[k].x + glyph.advance * 100.0, 1e-2);
            EXPECT_NEAR(shapes[half + i].vertices[k].y, shapes[i].vertices[k].y, 1e-3);
        }
    }
    // The lists go before the array, which holds their names.
    glDeleteLists(GLuint(cache[1]), 1);
    glDeleteLists(GLuint(cache[2]), 1);
    delete[] cache;
}

TEST_F(SystemFontTextTest, OutlineGlyphHasFrontBackAndSides)
{
    // An "I" is a box (or close to one): its faces reach from z = 0 back to z = -0.2.
    int* cache = nullptr;
    Device().TextOut3DText("I", EKVec3d(0.0, 0.0, 0.0), EKColor3(1.0f, 1.0f, 1.0f, 1.0f), cache);
    ASSERT_NE(cache, nullptr);
    ASSERT_EQ(cache[0], 1);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // With this depth range z = 0 lands at window depth 0.5, and z = -0.2 at (0.2 + 1) / 2 = 0.6.
    glOrtho(-0.5, 2.5, -1.0, 2.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    std::vector<GLfloat> buffer = Feedback([&] { glCallList(GLuint(cache[1])); });
    glLoadIdentity();
    // Window z of GL_3D_COLOR vertices: (z_ndc + 1) / 2 with z_ndc = -z here.
    float nearest = 1.0f;
    float farthest = 0.0f;
    // No step in the loop header: the body moves i past the token, the vertex count and the
    // vertices.
    for (size_t i = 0; i < buffer.size();)
    {
        const auto token = GLenum(buffer[i++]);
        // Stops at any other token, because the value after it would otherwise be taken for a
        // vertex count.
        ASSERT_EQ(token, GLenum(GL_POLYGON_TOKEN));
        const int count = int(buffer[i++]);
        // A vertex takes seven floats, x, y, z and four colour components, so depth is at offset
        // 2. A triangle uses 2 + 3 * 7 = 23 values in all.
        for (int k = 0; k < count; ++k, i += 7)
        {
            nearest = std::min(nearest, buffer[i + 2]);
            farthest = std::max(farthest, buffer[i + 2]);
        }
    }
    EXPECT_NEAR(nearest, 0.5f, 1e-4);
    EXPECT_NEAR(farthest, 0.6f, 1e-4);
    glDeleteLists(GLuint(cache[1]), 1);
    delete[] cache;
}

} // namespace
