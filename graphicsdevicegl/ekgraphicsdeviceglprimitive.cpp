// Points, sprites, textured quads, bounding boxes, axes, grids and the globe rectangle.
#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "ekbbox.h"
#include "ekblendgl.h"
#include "ekgraphicsdevicegl.h"
#include "ekmath.h"
#include "ekorthoframegl.h"
#include "ekrect.h"
#include "ekrenderelement.h"
#include "eksupportgl.h"
#include "ektexture.h"

namespace EKC {

namespace {

using Corners = std::array<EKVec3d, 8>;

// The six faces as corner lists; the outlines walk them in this order and back to the start.
const int kFaces[6][4] = {{5, 4, 2, 1}, {6, 7, 3, 0}, {5, 6, 0, 1}, {7, 3, 2, 4}, {6, 7, 4, 5}, {0, 3, 2, 1}};

void Vertex(const EKVec3d& point)
{
    glVertex3d(point.x, point.y, point.z);
}

// Emits two vertices, so it belongs between glBegin(GL_LINES) and glEnd.
void Segment(const EKVec3d& from, const EKVec3d& to)
{
    Vertex(from);
    Vertex(to);
}

// Line smoothing puts pixel coverage into alpha, so it shows only with blending on. The callers
// set up blending before calling this.
void SmoothLines()
{
    glEnable(GL_LINE_SMOOTH);
    glHint(GL_LINE_SMOOTH_HINT, GL_DONT_CARE);
}

// Lighting and texturing off, as every decoration below starts.
void PlainDrawing()
{
    // With both off, the current GL colour alone decides what is seen. Nothing is restored here;
    // callers push the attributes first.
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
}

// Smooth blended lines of 1.5 pixels over everything, without face culling.
void BoxMarkLines()
{
    PlainDrawing();
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    BlendSourceAlpha();
    SmoothLines();
    glLineWidth(1.5f);
}

void FaceOutlines(const Corners& c)
{
    // The modulo closes each face, joining its fourth corner to its first. Six faces give 24
    // segments, so each of the 12 box edges is sent twice.
    EKGraphicsDevice::CountDrawCall(), glBegin(GL_LINES);
    for (const auto& face : kFaces)
        for (int i = 0; i < 4; ++i)
            Segment(c[face[i]], c[face[(i + 1) % 4]]);
    glEnd();
}

// Axes with arrow heads and the letters X, Y and Z made of segments.
void AxesFigure(const EKVec3d& o, double length, double unit)
{
    // length is the distance from the origin to each arrow tip, and unit sets the size of heads
    // and letters. With length 10 and unit 1 a head reaches back to 9 and spreads about 0.577 to
    // each side, and its letter lies between 11 and 12.
    const double l = length;
    const double m = unit;
    const double t = std::tan(30.0 * M_PI / 180.0) * m;
    EKGraphicsDevice::CountDrawCall(), glBegin(GL_LINES);
    // X is green, Y blue and Z red here, which differs from the red, green and blue centre lines
    // in RenderBoundingBox.
    glColor3f(0.0f, 1.0f, 0.0f);
    Segment(o, o + EKVec3d(l, 0, 0));
    Segment(o + EKVec3d(l, 0, 0), o + EKVec3d(l - m, 0, t));
    Segment(o + EKVec3d(l, 0, 0), o + EKVec3d(l - m, 0, -t));
    // Two crossing strokes form the X, lying in the x-z plane like the arrow head.
    Segment(o + EKVec3d(l + m, 0, t), o + EKVec3d(l + 2 * m, 0, -t));
    Segment(o + EKVec3d(l + m, 0, -t), o + EKVec3d(l + 2 * m, 0, t));

    glColor3f(0.0f, 0.5f, 1.0f);
    Segment(o, o + EKVec3d(0, l, 0));
    Segment(o + EKVec3d(0, l, 0), o + EKVec3d(0, l - m, t));
    Segment(o + EKVec3d(0, l, 0), o + EKVec3d(0, l - m, -t));
    // The stem of the Y takes up the first half of the letter, and its two arms fork outwards from
    // there.
    Segment(o + EKVec3d(0, l + m, 0), o + EKVec3d(0, l + 1.5 * m, 0));
    Segment(o + EKVec3d(0, l + 1.5 * m, 0), o + EKVec3d(0, l + 2 * m, t));
    Segment(o + EKVec3d(0, l + 1.5 * m, 0), o + EKVec3d(0, l + 2 * m, -t));

    glColor3f(1.0f, 0.0f, 0.0f);
    Segment(o, o + EKVec3d(0, 0, l));
    Segment(o + EKVec3d(0, 0, l), o + EKVec3d(t, 0, l - m));
    Segment(o + EKVec3d(0, 0, l), o + EKVec3d(-t, 0, l - m));
    // The Z is made of a lower bar, a diagonal and an upper bar.
    Segment(o + EKVec3d(-t, 0, l + m), o + EKVec3d(t, 0, l + m));
    Segment(o + EKVec3d(t, 0, l + m), o + EKVec3d(-t, 0, l + 2 * m));
    Segment(o + EKVec3d(-t, 0, l + 2 * m), o + EKVec3d(t, 0, l + 2 * m));
    glEnd();
}

// Extent on each axis: corner 4 minus corner 0.
EKVec3d Extent(const Corners& c)
{
    // The two corners are diagonally opposite: no face in kFaces contains both.
    return c[4] - c[0];
}

// Prepares point sprites but binds no texture, so the caller must have the sprite picture bound.
// Callers push the attributes before this and pop them after drawing.
void SpriteSetUp(unsigned char attenuate, const float* attenuation)
{
    BlendSourceAlpha();
    // attenuation must point to three floats when attenuate is set: the constant, linear and
    // quadratic distance factors. Otherwise it is not read and the current attenuation stays. The
    // minimum size keeps distant points from shrinking below one pixel.
    if (attenuate)
    {
        glPointParameterfv(GL_POINT_DISTANCE_ATTENUATION, attenuation);
        glPointParameterf(GL_POINT_SIZE_MIN, 1.0f);
    }
    glPointParameterf(GL_POINT_FADE_THRESHOLD_SIZE, 60.0f);
    glEnable(GL_TEXTURE_2D);
    // Makes GL run texture coordinates across each point. Without it the whole sprite would take a
    // single texture coordinate.
    glTexEnvi(GL_POINT_SPRITE, GL_COORD_REPLACE, GL_TRUE);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glEnable(GL_POINT_SPRITE);
}

} // namespace

// Uses the caller's current colour and point size.
void EKGraphicsDeviceGL::RenderSimplePoint(double x, double y, double z, unsigned char smooth)
{
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    // The point must never be hidden.
    glClearDepth(1.0);
    // This empties the depth buffer for the whole frame, not just around the point. The attribute
    // pop restores the clear value but not the buffer's contents, so anything drawn later is no
    // longer hidden by earlier geometry.
    glClear(GL_DEPTH_BUFFER_BIT);
    if (smooth)
        glEnable(GL_POINT_SMOOTH);
    EKGraphicsDevice::CountDrawCall(), glBegin(GL_POINTS);
    glVertex3d(x, y, z);
    glEnd();
    glPopAttrib();
}

// points holds three packed doubles per point. highlighted is an index into the same list, or -1
// for none; any other value must lie between 0 and count - 1.
void EKGraphicsDeviceGL::RenderSimplePoint(double* points, int count, unsigned char smooth, int highlighted)
{
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDisable(GL_LIGHTING);
    if (smooth)
        glEnable(GL_POINT_SMOOTH);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_DOUBLE, 0, points);
    m_nFaceCount += 2 * count;
    EKGraphicsDevice::CountDrawCall(), glDrawArrays(GL_POINTS, 0, count);
    if (highlighted != -1)
    {
        // The single-point overload sets no colour of its own, so the red set here carries into
        // it. The highlighted point is drawn a second time, on top of its first copy.
        glColor4f(1.0f, 0.0f, 0.0f, 1.0f);
        // Index 2 starts at the seventh double, points[6].
        const double* p = points + 3 * highlighted;
        RenderSimplePoint(p[0], p[1], p[2], smooth);
    }
    glPopAttrib();
}

void EKGraphicsDeviceGL::RenderSpritePoint(double x, double y, double z, unsigned char attenuate, float* attenuation)
{
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    SpriteSetUp(attenuate, attenuation);
    EKGraphicsDevice::CountDrawCall(), glBegin(GL_POINTS);
    glVertex3d(x, y, z);
    glEnd();
    glPopAttrib();
}

// Draws the list in one call, then draws the highlighted sprite again at twice the size.
// highlighted follows the same rule as for simple points, with -1 meaning none.
void EKGraphicsDeviceGL::RenderSpritePoint(double* points, int count, unsigned char attenuate, float* attenuation,
                                           int highlighted)
{
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    SpriteSetUp(attenuate, attenuation);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_DOUBLE, 0, points);
    m_nFaceCount += 2 * count;
    EKGraphicsDevice::CountDrawCall(), glDrawArrays(GL_POINTS, 0, count);
    if (highlighted != -1)
    {
        // The size is read as an integer, so a fractional point size is rounded before doubling: 8
        // becomes 16. The outer attribute pop restores the original size.
        GLint size = 1;
        glGetIntegerv(GL_POINT_SIZE, &size);
        glPointSize((GLfloat)(2 * size));
        const double* p = points + 3 * highlighted;
        RenderSpritePoint(p[0], p[1], p[2], attenuate, attenuation);
    }
    glPopAttrib();
}

// Draws a square with sides of 2 * half around the current origin. Texture, colour and position
// come from the caller's state and matrix, and the corners wind counter-clockwise.
void EKGraphicsDeviceGL::RenderTexturePoint(float half)
{
    EKGraphicsDevice::CountDrawCall(), glBegin(GL_TRIANGLE_STRIP);
    glTexCoord2f(1.0f, 1.0f);
    glVertex3f(half, half, 0.0f);
    glTexCoord2f(0.0f, 1.0f);
    glVertex3f(-half, half, 0.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex3f(half, -half, 0.0f);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(-half, -half, 0.0f);
    glEnd();
}

// vertices needs four corners of three floats and coordinates four pairs, in the corner order that
// m_QuadIndices expects. The texture is bound but not loaded here, so the caller must have loaded
// it. With a null texture the quad has plain colour and coordinates is not read.
void EKGraphicsDeviceGL::RenderTexturePoint(float* vertices, float* coordinates, EKTexture* texture,
                                            const EKColor3& colour, double rotation)
{
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, vertices);
    if (texture)
    {
        glEnable(GL_TEXTURE_2D);
        texture->BindTexture();
        // Picks client unit 0 so that the coordinate array is attached to the unit that
        // DrawQuadStrip later disables.
        if (m_pSupport->IsSupportMultiTexture())
            glClientActiveTexture(GL_TEXTURE0);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, 0, coordinates);
    }
    glColor4f(colour.r, colour.g, colour.b, colour.a);
    DrawQuadStrip(rotation);
}

// Draws the first four vertices of the element as one quad, using its first texture unit alone.
void EKGraphicsDeviceGL::RenderTexturePoint(EKRenderElement* element, double rotation)
{
    // An element without vertices is skipped before any array is enabled.
    if (!element || element->m_nVertexNum == 0 || !element->m_pVertices)
        return;
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, element->m_pVertices);
    EKLevelTextureUnit* layer = element->m_nTextureUnitNum > 0 ? element->m_pTextureUnits[0] : nullptr;
    if ((element->m_nRenderFlags & EKRenderElement::RF_TEXTURED) && layer && layer->m_pTexture)
    {
        EKTexture* texture = layer->m_pTexture;
        texture->LoadTexture((unsigned char)1);
        // Without coordinates the quad is drawn untextured rather than from a null array.
        const EKLevelTexCoordUnit* coords =
            layer->m_nTexCoordUnit < EKRenderElement::kMaxUnits ? element->m_pTexCoordUnits[layer->m_nTexCoordUnit]
                                                                : nullptr;
        // All three conditions must hold before texturing is switched on; otherwise the quad falls
        // back to its colour.
        if (texture->IsBinded() && coords && coords->m_pData)
        {
            glEnable(GL_TEXTURE_2D);
            texture->BindTexture();
            if (m_pSupport->IsSupportMultiTexture())
                glClientActiveTexture(GL_TEXTURE0);
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(coords->m_nComponents, GL_FLOAT, 0, coords->m_pData);
        }
    }
    // Without this flag the quad keeps whatever colour is current.
    if (element->m_nRenderFlags & EKRenderElement::RF_CONSTANT_COLOR)
    {
        const EKColor3& c = element->m_Color;
        glColor4f(c.r, c.g, c.b, c.a * element->m_fOpacity);
    }
    SetPolyFrontFace((PolygonFrontFace)element->m_nFrontFace);
    SetPolygonMode((PolygonMode)element->m_nPolygonMode);
    DrawQuadStrip(rotation);
}

// Shared last step of the textured points: applies the rotation, draws, then clears the arrays,
// texturing and colour they set. The vertex array must already be enabled and pointed at four
// corners.
void EKGraphicsDeviceGL::DrawQuadStrip(double rotation)
{
    // The quad is a strip of two triangles. Since the rotation accumulates, two calls with 30
    // degrees leave the matrix turned by 60 unless the caller resets it in between.
    m_nFaceCount += 2;
    // Left in the current matrix on purpose: callers draw several glyphs in one rotated frame.
    if (std::fabs(rotation) >= 1e-10)
        glRotated(rotation, 0.0, 0.0, 1.0);
    EKGraphicsDevice::CountDrawCall(), glDrawElements(GL_TRIANGLE_STRIP, 4, GL_UNSIGNED_SHORT, m_QuadIndices);
    glDisableClientState(GL_VERTEX_ARRAY);
    // The coordinate array was enabled on unit 0, so that unit must be selected for the disable
    // below to reach it.
    if (m_pSupport->IsSupportMultiTexture())
        glClientActiveTexture(GL_TEXTURE0);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisable(GL_TEXTURE_2D);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

// Covers a width by height frame with the texture that the caller has bound.
void EKGraphicsDeviceGL::RenderTexture(int width, int height)
{
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    // The attribute pop brings back the matrix mode but not the contents of the matrices, so a
    // caller that still needs its own must save them.
    LoadOrthoFrame(0.0, width, 0.0, height);
    DrawTexturedQuad(0, width, height);
    glPopAttrib();
}

// Draws a yellow wireframe of the box. Face culling is left as the caller set it, so the rear
// faces may be missing.
void EKGraphicsDeviceGL::DrawBoundingBox(const EKBBox& box)
{
    static const int kQuads[6][4] = {{1, 2, 4, 5}, {0, 3, 7, 6}, {1, 0, 6, 5}, {4, 2, 3, 7}, {6, 7, 4, 5}, {0, 3, 2, 1}};
    const Corners c = box.GetCorners();
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    PlainDrawing();
    // Line mode turns the filled quads below into outlines, so no separate edge list is needed.
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glColor3f(1.0f, 1.0f, 0.0f);
    EKGraphicsDevice::CountDrawCall(), glBegin(GL_QUADS);
    for (const auto& quad : kQuads)
        for (int corner : quad)
            Vertex(c[corner]);
    glEnd();
    glPopAttrib();
}

// Draws translucent green faces first, then yellow edges, then coloured axis lines from the
// centre.
void EKGraphicsDeviceGL::RenderBoundingBox(const EKBBox& box)
{
    const Corners c = box.GetCorners();
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    PlainDrawing();
    // Without culling both the near and the far faces contribute to the translucent fill.
    glDisable(GL_CULL_FACE);
    BlendSourceAlpha();
    glColor4f(0.0f, 1.0f, 0.0f, 0.3f);
    EKGraphicsDevice::CountDrawCall(), glBegin(GL_QUADS);
    for (const auto& face : kFaces)
        for (int corner : face)
            Vertex(c[corner]);
    glEnd();
    SmoothLines();
    glColor4f(1.0f, 1.0f, 0.0f, 1.0f);
    FaceOutlines(c);
    glLineWidth(2.0f);
    const EKVec3d centre = box.GetCenter();
    const EKVec3d extent = Extent(c);
    // Each axis line is as long as the longest side. For a box of 4 by 2 by 1 that is 4, so the x
    // line ends 2 units outside the box and the shorter sides are passed by more.
    const double l = std::max(extent.x, std::max(extent.y, extent.z));
    EKGraphicsDevice::CountDrawCall(), glBegin(GL_LINES);
    glColor3f(1.0f, 0.0f, 0.0f);
    Segment(centre, centre + EKVec3d(l, 0, 0));
    glColor3f(0.0f, 1.0f, 0.0f);
    Segment(centre, centre + EKVec3d(0, l, 0));
    glColor3f(0.0f, 0.0f, 1.0f);
    Segment(centre, centre + EKVec3d(0, 0, l));
    glEnd();
    glColor3f(1.0f, 1.0f, 1.0f);
    glPopAttrib();
}

// Draws the edges alone, in yellow.
void EKGraphicsDeviceGL::RenderBoundingBox(const EKBBox& box, float alpha)
{
    const Corners c = box.GetCorners();
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    PlainDrawing();
    glDisable(GL_CULL_FACE);
    BlendSourceAlpha();
    SmoothLines();
    // The lower limit of 0.1 keeps the outline faintly visible even when alpha is 0.
    glColor4f(1.0f, 1.0f, 0.0f, std::max(alpha, 0.1f));
    FaceOutlines(c);
    glPopAttrib();
}

// textures must point to four entries, one for each side in the order of kSides. Single entries
// may be null.
void EKGraphicsDeviceGL::RenderBoundingBox(const EKBBox& box, EKTexture** textures)
{
    // Four sides standing on the x-y plane, v running up z; the z0 and z1 faces are not drawn.
    struct Side
    {
        // corners[k] and coords[k] belong together, so reordering one list means reordering the
        // other.
        int corners[4];
        float coords[4][2];
    };
    static const Side kSides[4] = {
        {{0, 3, 7, 6}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
        {{7, 3, 2, 4}, {{0, 1}, {0, 0}, {1, 0}, {1, 1}}},
        {{5, 4, 2, 1}, {{1, 1}, {0, 1}, {0, 0}, {1, 0}}},
        {{5, 1, 0, 6}, {{0, 1}, {0, 0}, {1, 0}, {1, 1}}},
    };
    for (int i = 0; i < 4; ++i)
        if (textures[i])
            textures[i]->LoadTexture((unsigned char)1);
    const Corners c = box.GetCorners();
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    // Each side is visible from one direction only: the one from which its corners run
    // counter-clockwise.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    BlendSourceAlpha();
    for (int i = 0; i < 4; ++i)
    {
        if (textures[i] && textures[i]->IsBinded())
            textures[i]->BindTexture();
        // Each side gets its own batch because a texture cannot be bound between glBegin and
        // glEnd.
        EKGraphicsDevice::CountDrawCall(), glBegin(GL_QUADS);
        for (int k = 0; k < 4; ++k)
        {
            glTexCoord2fv(kSides[i].coords[k]);
            Vertex(c[kSides[i].corners[k]]);
        }
        glEnd();
    }
    glPopAttrib();
}

// Marks the box by its corners alone, with three short strokes at each one.
void EKGraphicsDeviceGL::RenderBBoxCornerLine(const EKBBox& box, const EKColor3& colour)
{
    // Row i lists the three corners that share an edge with corner i. Each edge appears twice,
    // once from either end.
    static const int kNeighbours[8][3] = {{1, 3, 6}, {0, 2, 5}, {1, 3, 4}, {0, 2, 7},
                                          {5, 7, 2}, {4, 6, 1}, {5, 7, 0}, {4, 6, 3}};
    const Corners c = box.GetCorners();
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    BoxMarkLines();
    glColor4f(colour.r, colour.g, colour.b, colour.a);
    EKGraphicsDevice::CountDrawCall(), glBegin(GL_LINES);
    // A stroke covers a quarter of its edge. On an edge of length 8 that is 2 from each end,
    // leaving a gap of 4 in the middle.
    for (int i = 0; i < 8; ++i)
        for (int j : kNeighbours[i])
            Segment(c[i], c[i] + (c[j] - c[i]) * 0.25);
    glEnd();
    glPopAttrib();
}

void EKGraphicsDeviceGL::RenderBBoxCenterAxisLine(const EKBBox& box)
{
    const Corners c = box.GetCorners();
    const EKVec3d extent = Extent(c);
    // The shortest side sets the size, so a long flat box gets small axes. With a shortest side of
    // 20 the axes are 20 long and the arrow unit is 1. They start at the centre, so along that
    // side the tip lies 10 beyond the face.
    const double l = std::min(extent.x, std::min(extent.y, extent.z));
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    BoxMarkLines();
    AxesFigure(box.GetCenter(), l, 0.05 * l);
    glPopAttrib();
}

// Draws the axes at the origin of the current model space. ratio is the arrow unit as a share of
// the length: 10 and 0.1 give a unit of 1.
void EKGraphicsDeviceGL::RenderPlain3DAxis(double length, double ratio)
{
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    PlainDrawing();
    // Unlike the box axes, these can be hidden by geometry in front of them.
    glEnable(GL_DEPTH_TEST);
    BlendSourceAlpha();
    SmoothLines();
    glLineWidth(2.0f);
    AxesFigure(EKVec3d(0, 0, 0), length, length * ratio);
    glPopAttrib();
}

// Draws the line from start in blue to end in green and marks hit with a red point of 10 pixels.
// No attributes are saved, so the point size and the red colour stay current afterwards.
void EKGraphicsDeviceGL::DrawRadia(const EKVec3d& start, const EKVec3d& end, const EKVec3d& hit)
{
    EKGraphicsDevice::CountDrawCall(), glBegin(GL_LINES);
    glColor3f(0.0f, 0.0f, 1.0f);
    Vertex(start);
    glColor3f(0.0f, 1.0f, 0.0f);
    Vertex(end);
    glEnd();
    glPointSize(10.0f);
    EKGraphicsDevice::CountDrawCall(), glBegin(GL_POINTS);
    glColor3f(1.0f, 0.0f, 0.0f);
    Vertex(hit);
    glEnd();
}

// Draws a square grid in the plane z = 0, reaching from -half to half on both axes.
void EKGraphicsDeviceGL::RenderPlain3DGrid(double half, int cells, const EKColor3& colour, float width)
{
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    PlainDrawing();
    glEnable(GL_DEPTH_TEST);
    BlendSourceAlpha();
    SmoothLines();
    glLineWidth(width);
    glColor4f(colour.r, colour.g, colour.b, colour.a);
    // cells must be at least 1, since it is the divisor. With half = 10 and cells = 4 the step is
    // 5.
    const double step = 2.0 * half / cells;
    EKGraphicsDevice::CountDrawCall(), glBegin(GL_LINES);
    // The inclusive bound draws cells + 1 lines, so both outer edges are there: 4 cells give lines
    // at -10, -5, 0, 5 and 10.
    for (int i = 0; i <= cells; ++i)
    {
        glVertex3d(-half, step * i - half, 0.0);
        glVertex3d(half, step * i - half, 0.0);
    }
    for (int i = 0; i <= cells; ++i)
    {
        glVertex3d(step * i - half, -half, 0.0);
        glVertex3d(step * i - half, half, 0.0);
    }
    glEnd();
    glPopAttrib();
}

// Outlines a range on the sphere in the caller's current colour and line width.
void EKGraphicsDeviceGL::RenderViewRange(const EKRect2d& range)
{
    const double radius = 6378137.0;
    // Left top, left bottom, right bottom, right top: consecutive corners share an edge, so the
    // strip follows the border and needs just the first corner again to close.
    const EKVec3d corners[4] = {EKMath::SphericalToCartesianD(range.left, range.top, radius),
                                EKMath::SphericalToCartesianD(range.left, range.bottom, radius),
                                EKMath::SphericalToCartesianD(range.right, range.bottom, radius),
                                EKMath::SphericalToCartesianD(range.right, range.top, radius)};
    // The enable group is enough here because this method changes nothing but switches.
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    // The lines are straight chords between points on the sphere and so run beneath its surface.
    // With the depth test on, the globe would hide them.
    glDisable(GL_DEPTH_TEST);
    EKGraphicsDevice::CountDrawCall(), glBegin(GL_LINE_STRIP);
    for (const EKVec3d& corner : corners)
        Vertex(corner);
    Vertex(corners[0]);
    glEnd();
    glPopAttrib();
}

} // namespace EKC
