// Screen overlays (HUD images, rectangles, cross, scale bar, stars, atmosphere, overview map),
// raster layers rendered into a texture, and the zoomed screen projection.
#include "ekgraphicsdevicegl.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "ekblendgl.h"
#include "eklayerunitsgl.h"
#include "ekleveltextureunit.h"
#include "ekorthoframegl.h"
#include "ekrect.h"
#include "ekrenderelement.h"
#include "ekshader.h"
#include "eksupportgl.h"
#include "ektexture.h"
#include "ekviewport.h"

namespace EKC {

namespace {

// Every overlay draws in GL window pixels under its own projection and model-view.
void BeginOverlayFrame()
{
    // The viewport is read back on each call, so the frame follows whichever viewport is current
    // at that moment. Each call needs a matching PopOrthoFrame.
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    PushViewportOrthoFrame(viewport);
}

void SetColour(const EKColor3& colour, float alpha)
{
    glColor4f(colour.r, colour.g, colour.b, alpha);
}

// A closed line strip through left top, right top, right bottom, left bottom.
void DrawBoxOutline(double left, double top, double right, double bottom)
{
    // GL_LINE_STRIP does not close itself, so the first corner is sent again as a fifth vertex.
    EKGraphicsDevice::CountDrawCall(), glBegin(GL_LINE_STRIP);
    glVertex2d(left, top);
    glVertex2d(right, top);
    glVertex2d(right, bottom);
    glVertex2d(left, bottom);
    glVertex2d(left, top);
    glEnd();
}

// A vertical and a horizontal line through (x, y), halfLength to each side.
void DrawCross(float x, float y, float halfLength)
{
    EKGraphicsDevice::CountDrawCall(), glBegin(GL_LINES);
    glVertex2f(x, y + halfLength);
    glVertex2f(x, y - halfLength);
    glVertex2f(x - halfLength, y);
    glVertex2f(x + halfLength, y);
    glEnd();
}

// Texture coordinates of the quad corners left top, left bottom, right top, right bottom.
const float kQuadTexCoords[8] = {0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f};
// The same upside down.
const float kFlippedTexCoords[8] = {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f, 1.0f};

// Scale from target-extent units to render-to-texture units: the shorter side spans 4096.
double TargetScale(const EKRect2d& extent)
{
    // An extent 2 wide and 1 high gives a scale of 4096 and so a frame of 8192 by 4096 units. Both
    // sides must be greater than zero, because the shorter one is the divisor.
    // BeginOrthoRender2Texture and OrthoRenderTexture each compute this for themselves, so they
    // must be given the same extent or the layers land in the wrong place.
    return 4096.0 / std::min(extent.Width(), extent.Height());
}

// Rectangles: overlay frame, alpha blending, no depth test.
void BeginRectangle()
{
    // Must be paired with EndRectangle, which pops this frame and resets the blending and depth
    // state.
    BeginOverlayFrame();
    BlendSourceAlpha();
    glDisable(GL_DEPTH_TEST);
}

// Leaves back-face culling on.
void FillRectangle(const EKRect2d& rect, const EKColor3& colour)
{
    // The corners below run counter-clockwise in a y-up frame as long as left < right and bottom <
    // top. A rectangle with one pair swapped turns clockwise and is culled, while its outline,
    // being lines, would still show.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    SetColour(colour, colour.a);
    EKGraphicsDevice::CountDrawCall(), glBegin(GL_QUADS);
    glVertex2d(rect.left, rect.bottom);
    glVertex2d(rect.right, rect.bottom);
    glVertex2d(rect.right, rect.top);
    glVertex2d(rect.left, rect.top);
    glEnd();
}

void EndRectangle()
{
    // These are fixed values, not the state found on entry: blending ends up off and the depth
    // test on, whatever the caller had. White is set last so that later textured drawing is not
    // tinted.
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    PopOrthoFrame();
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

} // namespace

// Draws a quad centred on its own origin and lets the model-view place and turn it, so fill and
// border rotate together about the image centre. (x, y) is the left top corner of the unrotated
// box. With neither fill nor border nothing is drawn, but the GL state is still reset at the end.
void EKGraphicsDeviceGL::RenderHudImage(EKViewport*, EKTexture* image, int x, int y, int width, int height,
                                        float rotation, float opacity, unsigned char topOrigin, unsigned char tile,
                                        unsigned char fill, unsigned char border, const EKColor3& fillColour,
                                        const EKColor3& borderColour, float borderWidth, EKELineType borderType,
                                        unsigned char flip)
{
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    // The overlay frame has y pointing up, so a y measured from the top is mirrored. In a viewport
    // 600 high, y = 20 becomes 580, and a 50 high image then covers 530 to 580.
    if (topOrigin)
        y = viewport[3] - y;
    // Half the width and half the height, used both as corner offsets and to reach the centre from
    // the left top corner.
    const float u = width * 0.5f;
    const float v = height * 0.5f;
    // The corners are in the order of kQuadTexCoords: left top, left bottom, right top, right
    // bottom. GL keeps just the pointer, so this array must stay alive until the draw call.
    const float vertices[8] = {-u, v, -u, -v, u, v, u, -v};

    // Without the fill the image is never drawn, so it is not bound and texturing stays off.
    bool textured = false;
    if (image && fill)
    {
        image->LoadTexture(static_cast<unsigned char>(1));
        // An image that is still not bound after loading leaves textured false, and the box is
        // then filled with the plain fill colour.
        if (image->IsBinded())
        {
            image->BindTexture();
            glEnable(GL_TEXTURE_2D);
            textured = true;
        }
    }

    BeginOverlayFrame();
    // With x = 10, y = 580, width 100 and height 50 the origin moves to (60, 555), the centre of
    // the box. The rotation must follow this translation, otherwise the image would swing around
    // the window corner.
    glTranslated(x + u, y - v, 0.0);
    if (std::fabs(rotation) >= 1e-10)
        glRotated(rotation, 0.0, 0.0, 1.0);
    glDisable(GL_DEPTH_TEST);
    // Without culling the quad shows whichever way its corners wind, for instance with a negative
    // width.
    glDisable(GL_CULL_FACE);

    // Opacity 0.5 with a fill alpha of 0.5 gives 0.25. Without a fill the fill colour plays no
    // part.
    const float alpha = fill ? opacity * fillColour.a : opacity;
    if (fill)
        SetColour(fillColour, alpha);
    else
        glColor4f(1.0f, 1.0f, 1.0f, alpha);
    // Remembers whether blending was switched on here, so the border does not set it up twice and
    // the end of the method switches it off only when needed.
    bool blended = false;
    // A textured image is blended even at full alpha, because its own pixels may be transparent.
    if (textured || alpha < 1.0f)
    {
        BlendSourceAlpha();
        blended = true;
    }

    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, vertices);
    if (fill)
    {
        // Declared outside the branch that fills it because glTexCoordPointer stores the address
        // and the draw call reads it later.
        float tiled[8];
        if (textured)
        {
            // The flip applies to the untiled image; tiling replaces these coordinates below.
            const float* coords = flip ? kFlippedTexCoords : kQuadTexCoords;
            if (tile)
            {
                // The image repeats at its own pixel size.
                const float across = static_cast<float>(width) / std::max(image->GetWidth(), 1);
                // A 100 by 50 box with a 20 by 25 image gives across = 5 and down = 2. The lower
                // bound of 1 avoids dividing by a zero image size. Coordinates above 1 repeat the
                // image only if the texture's wrap mode is repeat.
                const float down = static_cast<float>(height) / std::max(image->GetHeight(), 1);
                const float corners[8] = {0.0f, down, 0.0f, 0.0f, across, down, across, 0.0f};
                std::copy(corners, corners + 8, tiled);
                coords = tiled;
            }
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(2, GL_FLOAT, 0, coords);
        }
        m_nFaceCount += 2;
        EKGraphicsDevice::CountDrawCall(), glDrawElements(GL_TRIANGLE_STRIP, 4, GL_UNSIGNED_SHORT, m_QuadIndices);
        if (textured)
        {
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
            glDisable(GL_TEXTURE_2D);
        }
    }

    if (border)
    {
        // The border has its own alpha, so it may need blending even when the fill was opaque and
        // untextured.
        const float borderAlpha = opacity * borderColour.a;
        if (!blended && borderAlpha < 1.0f)
        {
            BlendSourceAlpha();
            blended = true;
        }
        SetLineType(borderType);
        glLineWidth(borderWidth);
        SetColour(borderColour, borderAlpha);
        // Top left, bottom left, bottom right, top right, top left.
        EKGraphicsDevice::CountDrawCall(), glBegin(GL_LINE_STRIP);
        // The corners are stored in strip order, which zigzags across the box; 0, 1, 3, 2, 0 walks
        // around its edge instead.
        for (int corner : {0, 1, 3, 2, 0})
            glVertex2f(vertices[corner * 2], vertices[corner * 2 + 1]);
        glEnd();
        glLineWidth(1.0f);
        // Switched off here so that a dashed border style does not carry over to lines drawn
        // later.
        glDisable(GL_LINE_STIPPLE);
    }

    glDisableClientState(GL_VERTEX_ARRAY);
    if (blended)
        glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    PopOrthoFrame();
}

// Batches the quads into one draw call, with a colour per quad and one shared texture. Quad tops
// and bottoms are measured down from the top of the viewport. Without a usable texture the quads
// come out as plain coloured boxes.
void EKGraphicsDeviceGL::RenderScreenQuads(EKViewport*, EKTexture* texture, const EKScreenQuad* quads, int count)
{
    // Returns before touching GL state, so an empty batch costs no frame and no draw call.
    if (!quads || count <= 0)
        return;
    bool textured = false;
    if (texture) {
        // Glyph pages are bound as they are filled; pictures load on first use.
        if (!texture->IsBinded())
            texture->LoadTexture(static_cast<unsigned char>(1));
        if (texture->IsBinded()) {
            texture->BindTexture();
            glEnable(GL_TEXTURE_2D);
            textured = true;
        }
    }
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    // Four corners per quad in the overlay frame (y up): left top, left bottom, right bottom,
    // right top.
    std::vector<float> vertices((size_t)count * 8), coords(textured ? (size_t)count * 8 : 0);
    // Sixteen bytes per quad: four corners of four colour bytes. The count is widened before
    // multiplying so the size is not computed in int. GL reads these arrays through plain
    // pointers, so they must live until glDrawArrays.
    std::vector<unsigned char> colours((size_t)count * 16);
    for (int i = 0; i < count; ++i) {
        const EKScreenQuad& q = quads[i];
        // In a viewport 600 high, a quad with top 10 and bottom 30 becomes 590 and 570.
        const float top = viewport[3] - q.top, bottom = viewport[3] - q.bottom;
        const float corners[8] = {q.left, top, q.left, bottom, q.right, bottom, q.right, top};
        std::copy(corners, corners + 8, vertices.begin() + 8 * i);
        if (textured) {
            // Same corner order as above, so (u0, v0) belongs to the left top corner and (u1, v1)
            // to the right bottom.
            const float uv[8] = {q.u0, q.v0, q.u0, q.v1, q.u1, q.v1, q.u1, q.v0};
            std::copy(uv, uv + 8, coords.begin() + 8 * i);
        }
        // Clamping comes before the conversion to a byte, so 1.2 becomes 255 rather than wrapping
        // around. A component of 0.5 gives 127.5 and rounds to 128.
        const unsigned char rgba[4] = {
            (unsigned char)std::lround(std::clamp(q.colour.r, 0.0f, 1.0f) * 255.0f),
            (unsigned char)std::lround(std::clamp(q.colour.g, 0.0f, 1.0f) * 255.0f),
            (unsigned char)std::lround(std::clamp(q.colour.b, 0.0f, 1.0f) * 255.0f),
            (unsigned char)std::lround(std::clamp(q.colour.a, 0.0f, 1.0f) * 255.0f)};
        // A GL colour array holds one entry per vertex, so a flat quad needs its colour four
        // times.
        for (int k = 0; k < 4; ++k)
            std::copy(rgba, rgba + 4, colours.begin() + 16 * i + 4 * k);
    }
    BeginOverlayFrame();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    // Blending is on for the whole batch, since alpha may differ from quad to quad.
    BlendSourceAlpha();
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, vertices.data());
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, colours.data());
    if (textured) {
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, 0, coords.data());
    }
    m_nFaceCount += 2 * count;
    EKGraphicsDevice::CountDrawCall(), glDrawArrays(GL_QUADS, 0, 4 * count);
    if (textured) {
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisable(GL_TEXTURE_2D);
    }
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    // Drawing with a colour array leaves the current GL colour undefined, so it is set explicitly.
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    PopOrthoFrame();
}

// The outline is drawn whether or not fill is set. It follows the fill because with the depth test
// off the later drawing wins, and the inner half of the border would otherwise be covered.
void EKGraphicsDeviceGL::RenderRectangle2D(const EKRect2d& rect, const EKColor3& fillColour,
                                           const EKColor3& borderColour, unsigned char fill, float borderWidth,
                                           EKELineType borderType)
{
    BeginRectangle();
    if (fill)
        FillRectangle(rect, fillColour);
    SetLineType(borderType);
    glLineWidth(borderWidth);
    SetColour(borderColour, borderColour.a);
    // From the lower-left corner, counter-clockwise.
    DrawBoxOutline(rect.left, rect.bottom, rect.right, rect.top);
    glDisable(GL_LINE_STIPPLE);
    glLineWidth(1.0f);
    EndRectangle();
}

void EKGraphicsDeviceGL::RenderRectangle2D(const EKRect2d& rect, const EKColor3& colour)
{
    BeginRectangle();
    FillRectangle(rect, colour);
    EndRectangle();
}

// The mesh vertices are taken as window pixels, because the overlay frame replaces the scene's
// matrices while it is drawn.
void EKGraphicsDeviceGL::Render2DAtmosphere(EKViewport*, EKRenderElement& mesh)
{
    BeginOverlayFrame();
    // GL_ENABLE_BIT saves the on and off switches only. The cull face, front face and polygon mode
    // set below stay in force after the pop.
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    EKGraphicsDevice& device = *this;
    device.EnableBlendAlphaUseDepth(1);
    device.Render(mesh);
    device.EnableBlendAlphaUseDepth(0);
    glPopAttrib();
    PopOrthoFrame();
}

// (x, y) and halfLength are window pixels with y pointing up; there is no conversion from a top
// origin here.
void EKGraphicsDeviceGL::Render2DLineCross(EKViewport*, float x, float y, EKColor3& colour, float halfLength,
                                           float lineWidth)
{
    BeginOverlayFrame();
    // Line width, colour and switches are all covered by this push, so nothing is reset by hand at
    // the end.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glLineWidth(lineWidth);
    SetColour(colour, colour.a);
    if (colour.a < 1.0f)
        glEnable(GL_BLEND);
    DrawCross(x, y, halfLength);
    // Popped in reverse order of the pushes. The saved attributes include the matrix mode, so
    // PopOrthoFrame runs with the mode that BeginOverlayFrame left.
    glPopAttrib();
    PopOrthoFrame();
}

// Draws a bracket that is open at the top, with a tick in the middle of its base reaching half the
// height.
void EKGraphicsDeviceGL::Render2DScaler(EKViewport*, const EKRect2i& box, EKColor3& colour, float lineWidth,
                                        float opacity)
{
    BeginOverlayFrame();
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    // The fraction is dropped: left 10 and right 111 give 60.5, so the tick stands at 60.
    const int cx = static_cast<int>((box.right - box.left) * 0.5 + box.left);
    const int cy = static_cast<int>((box.top - box.bottom) * 0.5 + box.bottom);
    // Shared by the shadow pass and the coloured pass, so both follow exactly the same path; line
    // width and colour are set outside.
    auto bar = [&]() {
        EKGraphicsDevice::CountDrawCall(), glBegin(GL_LINES);
        glVertex2i(box.left, box.top);
        glVertex2i(box.left, box.bottom);
        glVertex2i(box.left, box.bottom);
        glVertex2i(box.right, box.bottom);
        glVertex2i(box.right, box.bottom);
        glVertex2i(box.right, box.top);
        glVertex2i(cx, cy);
        glVertex2i(cx, box.bottom);
        glEnd();
    };
    // A dark shadow three pixels wider first, so the bar reads on any background.
    glLineWidth(lineWidth + 3.0f);
    // The shadow takes the opacity alone, while the bar also multiplies in its colour's alpha.
    glColor4f(0.2f, 0.2f, 0.2f, opacity);
    bar();
    glLineWidth(lineWidth);
    SetColour(colour, opacity * colour.a);
    bar();
    glPopAttrib();
    PopOrthoFrame();
}

// Each star takes four doubles, of which the first two are read as its window position. stars must
// therefore hold at least 4 * count values. The alpha in colour is not used.
void EKGraphicsDeviceGL::Render2DStars(double* stars, EKColor3 colour, int count)
{
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    BeginOverlayFrame();
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glColor3f(colour.r, colour.g, colour.b);
    EKGraphicsDevice::CountDrawCall(), glBegin(GL_POINTS);
    for (int i = 0; i < count; ++i)
    {
        const double* star = stars + 4 * i;
        // Stars beyond the right edge are dropped here; the other edges are left to GL clipping.
        // Positions are cut to whole pixels.
        if (star[0] < viewport[2])
            glVertex2i(static_cast<int>(star[0]), static_cast<int>(star[1]));
    }
    glEnd();
    glPopAttrib();
    PopOrthoFrame();
}

// Paints from back to front with the depth test off: map, frame shadow, frame, position cross,
// view box. Changing the order changes what covers what. Boxes and mark are in window pixels with
// y pointing up.
void EKGraphicsDeviceGL::RenderWorldOverviewMap(EKViewport*, EKTexture* map, const EKRect2i& mapBox,
                                                const EKPoint2i& mark, const EKRect2i& viewBox,
                                                EKColor3& frameColour, const EKColor3& markColour, float frameWidth,
                                                float markWidth, float opacity)
{
    BeginOverlayFrame();
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);

    // Without a map picture the frame and the marks are still drawn.
    if (map)
    {
        glEnable(GL_TEXTURE_2D);
        glColor4f(1.0f, 1.0f, 1.0f, opacity);
        map->LoadTexture(static_cast<unsigned char>(1));
        if (map->IsBinded())
            map->BindTexture();
        const float vertices[8] = {float(mapBox.left),  float(mapBox.top),    float(mapBox.left),
                                   float(mapBox.bottom), float(mapBox.right), float(mapBox.top),
                                   float(mapBox.right), float(mapBox.bottom)};
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(2, GL_FLOAT, 0, vertices);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, 0, kQuadTexCoords);
        m_nFaceCount += 2;
        EKGraphicsDevice::CountDrawCall(), glDrawElements(GL_TRIANGLE_STRIP, 4, GL_UNSIGNED_SHORT, m_QuadIndices);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
        // Texturing must be off before the lines, which would otherwise be coloured from the map
        // picture.
        glDisable(GL_TEXTURE_2D);
    }

    // The outline is moved outwards by its own width so that it does not cover the map. With a
    // left edge at 100 and a width of 2 it runs along 98 and covers 97 to 99.
    const double fw = frameWidth;
    auto frame = [&]() {
        DrawBoxOutline(mapBox.left - fw, mapBox.top + fw, mapBox.right + fw, mapBox.bottom - fw);
    };
    glLineWidth(frameWidth + 3.0f);
    glColor4f(0.2f, 0.2f, 0.2f, opacity);
    frame();
    glLineWidth(frameWidth);
    SetColour(frameColour, frameColour.a * opacity);
    frame();

    // The cross and the view box share one width and colour and have no shadow. The cross arms are
    // always 10 pixels long.
    glLineWidth(markWidth);
    SetColour(markColour, markColour.a * opacity);
    DrawCross(float(mark.x), float(mark.y), 10.0f);
    DrawBoxOutline(viewBox.left, viewBox.top, viewBox.right, viewBox.bottom);

    glPopAttrib();
    PopOrthoFrame();
}

// Starts a layer pass: call this, then OrthoRenderTexture for each set of layers, then
// EndOrthoRender2Texture. The target is used here for its size alone, so the wanted framebuffer
// must already be current, because it gets cleared.
void EKGraphicsDeviceGL::BeginOrthoRender2Texture(int, EKTexture* target, const EKRect2d& extent)
{
    // Also saves the viewport and the clear colour changed below; EndOrthoRender2Texture restores
    // them.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glViewport(0, 0, target->GetWidth(), target->GetHeight());
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // Layers are placed in these units, not in pixels; the viewport then maps the frame onto the
    // texture whatever its resolution.
    const double s = TargetScale(extent);
    PushTargetOrtho(extent.Width() * s, extent.Height() * s);
    EKGraphicsDevice& device = *this;
    device.SetDepthBufferWriteEnabled(0);
    // Client arrays are not part of glPushAttrib, so EndOrthoRender2Texture has to disable this
    // one itself.
    glEnableClientState(GL_VERTEX_ARRAY);
}

// Draws one quad covering layerExtent with the element's layers stacked on successive texture
// units. An enabled program receives colours and opacities as uniforms; otherwise fixed-function
// texture environments do the blending.
void EKGraphicsDeviceGL::OrthoRenderTexture(EKShader* program, EKRenderElement* layers, const EKRect2d& extent,
                                            const EKRect2d& layerExtent)
{
    const int n = static_cast<int>(layers->GetTextureUnitNum());
    if (n < 1)
        return;
    const double s = TargetScale(extent);
    // Positions are taken relative to the left bottom corner of extent. With extent 0 to 2 by 0 to
    // 1, a layer from x = 1 to 2 spans 4096 to 8192. Subtracting in double before narrowing to
    // float keeps precision when the coordinates are large.
    const float left = static_cast<float>((layerExtent.left - extent.left) * s);
    const float right = static_cast<float>((layerExtent.right - extent.left) * s);
    const float top = static_cast<float>((layerExtent.top - extent.bottom) * s);
    const float bottom = static_cast<float>((layerExtent.bottom - extent.bottom) * s);
    const float quad[12] = {left, top, 0.0f, left, bottom, 0.0f, right, top, 0.0f, right, bottom, 0.0f};
    glVertexPointer(3, GL_FLOAT, 0, quad);

    const bool withProgram = program && program->IsEnabled();
    if (withProgram)
    {
        // Sampler k in the array reads texture unit k, which matches how the loop below hands out
        // units.
        static const int kLayerUnits[8] = {0, 1, 2, 3, 4, 5, 6, 7};
        program->Update1iUniform("layerCount", n);
        program->Update1ivUniform("layerTexs", 8, kLayerUnits);
        const EKColor3& colour = layers->m_Color;
        // A constant colour is combined with the opacity. Failing that, an opacity below 1 is sent
        // as white with that alpha, and a fully opaque element skips the colour altogether.
        if (layers->m_nRenderFlags & EKRenderElement::RF_CONSTANT_COLOR)
        {
            program->Update4fUniform("rasterColor", colour.r, colour.g, colour.b, colour.a * layers->m_fOpacity);
            program->Update1iUniform("bUseColor", 1);
        }
        else if (layers->m_fOpacity < 1.0f)
        {
            program->Update4fUniform("rasterColor", 1.0f, 1.0f, 1.0f, layers->m_fOpacity);
            program->Update1iUniform("bUseColor", 1);
        }
        else
        {
            program->Update1iUniform("bUseColor", 0);
        }
    }

    // Units past the counted layers stay 0, as for terrain tiles.
    float opacities[8] = {};
    int counted = 0;
    const bool multiTexture = m_pSupport->IsSupportMultiTexture();
    const int glUnits = GetNumTextureUnits();
    // Runs from the last layer to the first, so the last one becomes the base on unit 0. With
    // three bound layers, layer 2 goes to unit 0, layer 1 to unit 1 and layer 0 to unit 2.
    for (int i = n - 1; i >= 0 && multiTexture && counted < glUnits; --i)
    {
        const EKLevelTextureUnit* unit = layers->GetTextureUnit(i);
        EKTexture* texture = unit ? unit->m_pTexture : nullptr;
        // A skipped layer does not advance counted, so the units in use stay contiguous. If layer
        // 1 of three is not bound, layer 0 moves down to unit 1.
        if (!texture || !texture->IsBinded())
            continue;
        const GLenum glUnit = GL_TEXTURE0 + counted;
        glActiveTexture(glUnit);
        glEnable(GL_TEXTURE_2D);
        texture->BindTexture();
        if (withProgram)
        {
            opacities[counted] = unit->m_fOpacity;
        }
        else
        {
            const GLfloat envColour[4] = {1.0f, 1.0f, 1.0f, unit->m_fOpacity};
            glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, envColour);
            // The base layer has nothing beneath it and replaces the incoming colour; later ones
            // are combined with the result of the unit before.
            if (counted == 0)
            {
                glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
            }
            else
            {
                CombineOverPrevious();
            }
        }
        LoadLayerTextureMatrix(*unit);
        // Texture coordinate arrays follow the client unit, which glActiveTexture does not change,
        // so it has to be selected separately.
        glClientActiveTexture(glUnit);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, 0, kQuadTexCoords);
        ++counted;
    }
    // Sent after the loop because the opacities are collected there, in the order of the units.
    if (withProgram)
        program->Update1fvUniform("layerOpaque", 8, opacities);

    EKGraphicsDevice& device = *this;
    device.SetPolyFrontFace(PFF_COUNTER_CLOCKWISE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    m_nFaceCount += 2;
    EKGraphicsDevice::CountDrawCall(), glDrawElements(GL_TRIANGLE_STRIP, 4, GL_UNSIGNED_SHORT, m_QuadIndices);

    // Without multitexturing the loop assigned no units, so there is nothing to reset and the quad
    // was drawn untextured.
    if (multiTexture)
        ResetLayerUnits(counted);
    glDisable(GL_TEXTURE_2D);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

// Closes the pass opened by BeginOrthoRender2Texture. The arrays are disabled by hand, and the
// attribute pop brings back the viewport and clear colour.
void EKGraphicsDeviceGL::EndOrthoRender2Texture(int, EKTexture*)
{
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glPopAttrib();
    PopOrthoFrame();
}

// Sets up window coordinates magnified about centre, which keeps its place on screen. The two
// unnamed arguments are ignored. Must be matched by PopOrthoMatrix.
void EKGraphicsDeviceGL::PushOrthoMatrix(const EKViewport* viewport, EKVec3d centre, double, double, double zoom)
{
    const double left = viewport->GetLeft();
    const double bottom = viewport->GetBottom();
    PushOrthoFrame(left, left + viewport->GetActualWidth(), bottom, bottom + viewport->GetActualHeight());
    // GL applies the scale to a vertex first and this shift second, giving zoom * p - (zoom - 1) *
    // centre. With zoom 2 and centre 100, x = 100 stays at 100 and x = 110 moves to 120. A zoom of
    // 1 changes nothing.
    glTranslated(-(zoom - 1.0) * centre.x, -(zoom - 1.0) * centre.y, 0.0);
    glScaled(zoom, zoom, 1.0);
}

void EKGraphicsDeviceGL::PopOrthoMatrix()
{
    // Takes one level off each matrix stack and leaves the projection matrix as the current mode.
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
}

} // namespace EKC
