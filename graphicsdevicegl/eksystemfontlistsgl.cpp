/*
 * Turns one glyph into an OpenGL display list, either a one-bit bitmap or a solid extruded from a
 * flattened outline. For a solid, CompileOutline copies the points into three-coordinate vertices,
 * has the GLU tessellator fill the front and back faces through the FaceTessellation callbacks,
 * and lets ExtrudeSides join the two with quads. Both compile functions end by moving on by the
 * advance: the bitmap moves the raster position, the outline the current matrix. A GL context must
 * be current, and the caller supplies the list name.
 */
#include "eksystemfontlistsgl.h"

#include <array>
#include <cmath>
#include <deque>

#include <epoxy/gl.h>
#include <GL/glu.h>

#include "eksystemfontglyphgl.h"

namespace EKC {

namespace {

// One face of the glyph: every vertex at the face's depth; crossings the tessellator makes
// live until the face is done.
struct FaceTessellation
{
    double z = 0.0;
    // A deque, because push_back leaves earlier elements where they are; the tessellator keeps the
    // pointers handed out by Combine until gluTessEndPolygon.
    std::deque<std::array<GLdouble, 3>> crossings;

    static void Begin(GLenum type) { glBegin(type); }
    static void End() { glEnd(); }
    static void Vertex(void* vertex, void* face)
    {
        const GLdouble* v = static_cast<const GLdouble*>(vertex);
        // Depth comes from the face and not from v[2], so both faces can share one vertex array
        // whose z stays 0.
        glVertex3d(v[0], v[1], static_cast<FaceTessellation*>(face)->z);
    }
    // Called where contours cross or points merge; the new vertex needs storage that outlives this
    // call.
    static void Combine(GLdouble coords[3], void*[4], GLfloat[4], void** out, void* face)
    {
        FaceTessellation* self = static_cast<FaceTessellation*>(face);
        self->crossings.push_back({coords[0], coords[1], coords[2]});
        *out = self->crossings.back().data();
    }
};

void TessellateFace(GLUtesselator* tess, const EKOutlineGlyphGL& glyph, std::vector<GLdouble>& vertices, double z,
                    double normal)
{
    FaceTessellation face;
    face.z = z;
    glNormal3d(0.0, 0.0, normal);
    // The tessellation normal sets the winding of the output: with -1 the back face's triangles
    // run counter-clockwise seen from behind, matching the lighting normal above.
    gluTessNormal(tess, 0.0, 0.0, normal);
    gluTessBeginPolygon(tess, &face);
    size_t start = 0;
    for (size_t end : glyph.contourEnds)
    {
        gluTessBeginContour(tess);
        // The first pointer gives the position, the second is what Vertex receives later, so the
        // vector must not be resized before gluTessEndPolygon.
        for (size_t i = start; i < end; ++i)
            gluTessVertex(tess, &vertices[3 * i], &vertices[3 * i]);
        gluTessEndContour(tess);
        start = end;
    }
    gluTessEndPolygon(tess);
}

void ExtrudeSides(const EKOutlineGlyphGL& glyph, double extrusion)
{
    // Outward is left of the contour direction when the fill lies right of it.
    const double side = glyph.clockwiseFill ? 1.0 : -1.0;
    const std::vector<double>& p = glyph.points;
    glBegin(GL_QUADS);
    size_t start = 0;
    for (size_t end : glyph.contourEnds)
    {
        for (size_t i = start; i < end; ++i)
        {
            // The last point of a contour pairs with its first, closing the ring: with points 0 to
            // 3, the edge from 3 leads back to 0.
            const size_t j = i + 1 < end ? i + 1 : start;
            const double ax = p[2 * i], ay = p[2 * i + 1];
            const double bx = p[2 * j], by = p[2 * j + 1];
            const double dx = bx - ax, dy = by - ay;
            const double length = std::sqrt(dx * dx + dy * dy);
            // (-dy, dx) is the edge turned left. With clockwise fill an edge from (0,0) to (0,1)
            // has its fill at x > 0 and gets the normal (-1,0), away from the fill.
            glNormal3d(-dy * side / length, dx * side / length, 0.0);
            // Counter-clockwise seen from outside.
            if (side > 0.0)
            {
                glVertex3d(ax, ay, 0.0);
                glVertex3d(bx, by, 0.0);
                glVertex3d(bx, by, -extrusion);
                glVertex3d(ax, ay, -extrusion);
            }
            else
            {
                glVertex3d(ax, ay, -extrusion);
                glVertex3d(bx, by, -extrusion);
                glVertex3d(bx, by, 0.0);
                glVertex3d(ax, ay, 0.0);
            }
        }
        start = end;
    }
    glEnd();
}

} // namespace

void EKSystemFontListsGL::CompileBitmap(unsigned list, const EKMonoGlyphGL& glyph)
{
    // glBitmap unpacks its rows when the list is compiled, so the unpack state must be plain.
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    // Rows are (width + 7) / 8 bytes without padding: a glyph 10 wide has 2-byte rows, which an
    // alignment of 4 would read as 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
    glNewList(list, GL_COMPILE);
    // The origin is negated since glBitmap subtracts it: left = 2 passes -2 and the bitmap starts
    // 2 pixels right of the pen. A glyph without bits still advances.
    glBitmap(glyph.width, glyph.height, GLfloat(-glyph.left), GLfloat(-glyph.bottom), GLfloat(glyph.advance), 0.0f,
             glyph.bits.empty() ? nullptr : glyph.bits.data());
    glEndList();
    glPopClientAttrib();
}

void EKSystemFontListsGL::CompileOutline(unsigned list, const EKOutlineGlyphGL& glyph, double extrusion)
{
    glNewList(list, GL_COMPILE);
    if (!glyph.contourEnds.empty())
    {
        // Two doubles per point become three: 4 points are 8 values in and 12 out, with z left at
        // 0.
        std::vector<GLdouble> vertices(glyph.points.size() / 2 * 3, 0.0);
        for (size_t i = 0; i < glyph.points.size() / 2; ++i)
        {
            vertices[3 * i] = glyph.points[2 * i];
            vertices[3 * i + 1] = glyph.points[2 * i + 1];
        }
        GLUtesselator* tess = gluNewTess();
        if (tess)
        {
            // Under the nonzero rule overlapping contours of one direction stay filled, while a
            // contour running the other way inside cuts a hole.
            gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
            gluTessCallback(tess, GLU_TESS_BEGIN, reinterpret_cast<_GLUfuncptr>(&FaceTessellation::Begin));
            gluTessCallback(tess, GLU_TESS_END, reinterpret_cast<_GLUfuncptr>(&FaceTessellation::End));
            // The _DATA variants also receive the pointer given to gluTessBeginPolygon, which is
            // how Vertex and Combine reach their face.
            gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<_GLUfuncptr>(&FaceTessellation::Vertex));
            gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(&FaceTessellation::Combine));
            TessellateFace(tess, glyph, vertices, 0.0, 1.0);
            TessellateFace(tess, glyph, vertices, -extrusion, -1.0);
            gluDeleteTess(tess);
        }
        ExtrudeSides(glyph, extrusion);
    }
    // Outside the contour check, so a blank such as a space still moves the pen.
    glTranslatef(GLfloat(glyph.advance), 0.0f, 0.0f);
    glEndList();
}

} // namespace EKC
