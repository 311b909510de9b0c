// Render state of the GL device: the interface's enumerations turned into fixed-function state.
#include "ekgraphicsdevicegl.h"

#include <epoxy/gl.h>

#include <cmath>
#include <cstring>

#include "ekblendgl.h"
#include "eklight.h"
#include "ekplane.h"
#include "eksupportgl.h"

namespace EKC {

namespace {

// GL guarantees at least six user clip planes. setClipPlanes and resetClipPlanes both run up to
// this count, so a plane left over from an earlier, longer set gets switched off.
constexpr int kClipPlaneCount = 6;

// Whole names only, never the prefix of a longer one.
bool HasExtension(const char* list, const char* name)
{
    const size_t length = strlen(name);
    for (const char* at = strstr(list, name); at; at = strstr(at + length, name))
    {
        // The test against the list start comes first, so at[-1] is not read before the beginning
        // of the string.
        const bool starts = at == list || at[-1] == ' ';
        const bool ends = at[length] == ' ' || at[length] == '\0';
        if (starts && ends)
            return true;
    }
    return false;
}

void SetEnabled(GLenum capability, bool enabled)
{
    if (enabled)
        glEnable(capability);
    else
        glDisable(capability);
}

// GL multiplies a GL_POSITION by the model-view matrix current at the moment of this call and
// stores the result in eye space. Callers must therefore have the right matrix loaded beforehand;
// colours are not affected by it.
void SetLightVector(int id, GLenum name, float x, float y, float z, float w)
{
    const GLfloat values[4] = {x, y, z, w};
    glLightfv(GL_LIGHT0 + id, name, values);
}

void SetLightColour(int id, GLenum name, const EKColor3& colour)
{
    SetLightVector(id, name, colour.r, colour.g, colour.b, colour.a);
}

// False for values outside the buffer table.
bool GetGLBufferMode(EKGraphicsDevice::_BufferMode mode, GLenum& glMode)
{
    // Indexed directly by the enumerator's value, so the entries must stay in the order of
    // _BufferMode. The range check below has to pass before the lookup, and glMode stays unset
    // when it fails.
    static const GLenum modes[] = {GL_NONE,  GL_FRONT_LEFT, GL_FRONT_RIGHT, GL_BACK_LEFT, GL_BACK_RIGHT,
                                   GL_FRONT, GL_BACK,       GL_LEFT,        GL_RIGHT,     GL_FRONT_AND_BACK};
    if (mode < EKGraphicsDevice::BM_NONE || mode > EKGraphicsDevice::BM_FRONT_AND_BACK)
        return false;
    glMode = modes[mode];
    return true;
}

} // namespace

// SBF_ONE has no case of its own: it reaches GL_ONE through the default, together with any value
// not listed.
unsigned EKGraphicsDeviceGL::GetGLBlendMode(RDBlendFactor factor)
{
    switch (factor)
    {
    case SBF_ZERO:
        return GL_ZERO;
    case SBF_DEST_COLOUR:
        return GL_DST_COLOR;
    case SBF_SOURCE_COLOUR:
        return GL_SRC_COLOR;
    case SBF_ONE_MINUS_DEST_COLOUR:
        return GL_ONE_MINUS_DST_COLOR;
    case SBF_ONE_MINUS_SOURCE_COLOUR:
        return GL_ONE_MINUS_SRC_COLOR;
    case SBF_DEST_ALPHA:
        return GL_DST_ALPHA;
    case SBF_SOURCE_ALPHA:
        return GL_SRC_ALPHA;
    case SBF_ONE_MINUS_DEST_ALPHA:
        return GL_ONE_MINUS_DST_ALPHA;
    case SBF_ONE_MINUS_SOURCE_ALPHA:
        return GL_ONE_MINUS_SRC_ALPHA;
    default:
        return GL_ONE;
    }
}

// CMPF_ALWAYS and unknown values share the default, so an unexpected function lets everything pass
// instead of hiding the geometry.
unsigned EKGraphicsDeviceGL::convertCompareFunction(RDCompareFunction function)
{
    switch (function)
    {
    case CMPF_NEVER:
        return GL_NEVER;
    case CMPF_LESS:
        return GL_LESS;
    case CMPF_LESS_EQUAL:
        return GL_LEQUAL;
    case CMPF_EQUAL:
        return GL_EQUAL;
    case CMPF_NOT_EQUAL:
        return GL_NOTEQUAL;
    case CMPF_GREATER_EQUAL:
        return GL_GEQUAL;
    case CMPF_GREATER:
        return GL_GREATER;
    default:
        return GL_ALWAYS;
    }
}

unsigned EKGraphicsDeviceGL::GetGLCompareFunction(RDCompareFunction function)
{
    return convertCompareFunction(function);
}

// With invert set, counting up and counting down change places while the other operations stay as
// they are: SOP_INCREMENT becomes GL_DECR. The plain forms stop at the ends of the stencil range,
// the wrap forms run round to the other end. Unlisted values write zero.
unsigned EKGraphicsDeviceGL::convertStencilOp(StencilOperation op, bool invert)
{
    switch (op)
    {
    case SOP_KEEP:
        return GL_KEEP;
    case SOP_REPLACE:
        return GL_REPLACE;
    case SOP_INCREMENT:
        return invert ? GL_DECR : GL_INCR;
    case SOP_DECREMENT:
        return invert ? GL_INCR : GL_DECR;
    case SOP_INCREMENT_WRAP:
        return invert ? GL_DECR_WRAP : GL_INCR_WRAP;
    case SOP_DECREMENT_WRAP:
        return invert ? GL_INCR_WRAP : GL_DECR_WRAP;
    case SOP_INVERT:
        return GL_INVERT;
    default:
        return GL_ZERO;
    }
}

unsigned EKGraphicsDeviceGL::getTextureAddressingMode(TextureAddressingMode mode)
{
    switch (mode)
    {
    case TAM_MIRROR:
        return GL_MIRRORED_REPEAT;
    case TAM_CLAMP:
        return GL_CLAMP_TO_EDGE;
    case TAM_BORDER:
        return GL_CLAMP_TO_BORDER;
    default:
        return GL_REPEAT;
    }
}

void EKGraphicsDeviceGL::SetShadingType(ShadeOptions options)
{
    glShadeModel(options == SO_FLAT ? GL_FLAT : GL_SMOOTH);
}

// The three settings are independent calls, but GL updates no depth while the depth test is off.
// Passing test 0 with write 1 therefore leaves the depth buffer unchanged when drawing.
void EKGraphicsDeviceGL::SetDepthBufferParams(unsigned char test, unsigned char write, RDCompareFunction function)
{
    SetDepthBufferCheckEnabled(test);
    SetDepthBufferWriteEnabled(write);
    SetDepthBufferFunction(function);
}

void EKGraphicsDeviceGL::SetDepthBufferCheckEnabled(unsigned char enabled)
{
    SetEnabled(GL_DEPTH_TEST, enabled != 0);
}

void EKGraphicsDeviceGL::SetDepthBufferWriteEnabled(unsigned char enabled)
{
    glDepthMask(enabled ? GL_TRUE : GL_FALSE);
    // Copy of the mask for ClearFrameBuffer, which has to know whether depth writes must be opened
    // for a clear and closed again after it.
    m_bDepthWrite = enabled ? 1 : 0;
}

void EKGraphicsDeviceGL::SetDepthBufferFunction(RDCompareFunction function)
{
    glDepthFunc(GetGLCompareFunction(function));
}

// Maps the normalised depths -1 and 1 to the two given window depths. GL clamps both to 0..1 and
// accepts a near value larger than the far one, which reverses the depth order.
void EKGraphicsDeviceGL::SetDeptBufferRangle(double nearValue, double farValue)
{
    glDepthRange(nearValue, farValue);
}

void EKGraphicsDeviceGL::SetColourBufferWriteEnabled(unsigned char red, unsigned char green, unsigned char blue,
                                                     unsigned char alpha)
{
    glColorMask(red ? GL_TRUE : GL_FALSE, green ? GL_TRUE : GL_FALSE, blue ? GL_TRUE : GL_FALSE,
                alpha ? GL_TRUE : GL_FALSE);
    // Kept as 0 or 1, the values of GL_FALSE and GL_TRUE, so that ClearFrameBuffer can hand them
    // straight back to glColorMask.
    m_ColourMask[0] = red ? 1 : 0;
    m_ColourMask[1] = green ? 1 : 0;
    m_ColourMask[2] = blue ? 1 : 0;
    m_ColourMask[3] = alpha ? 1 : 0;
}

// Pulls filled, line and point polygons towards the viewer. The slope factor is 0, so the shift is
// the same at any tilt: a bias of 3 gives -3 units, that is three of the smallest depth steps GL
// can tell apart. A bias of 0 switches the offset off for all three polygon modes.
void EKGraphicsDeviceGL::SetDepthBias(uint16_t bias)
{
    const bool enabled = bias != 0;
    SetEnabled(GL_POLYGON_OFFSET_FILL, enabled);
    SetEnabled(GL_POLYGON_OFFSET_POINT, enabled);
    SetEnabled(GL_POLYGON_OFFSET_LINE, enabled);
    if (enabled)
        glPolygonOffset(0.0f, -float(bias));
}

void EKGraphicsDeviceGL::SetStencilCheckEnabled(unsigned char enabled)
{
    SetEnabled(GL_STENCIL_TEST, enabled != 0);
}

void EKGraphicsDeviceGL::SetStencilBufferParams(RDCompareFunction function, uint32_t reference, uint32_t mask,
                                                StencilOperation stencilFail, StencilOperation depthFail,
                                                StencilOperation pass, unsigned char)
{
    // One mask limits both the bits written and the bits compared. It is remembered because
    // ClearFrameBuffer opens all stencil bits and must put this value back.
    m_nStencilMask = mask;
    glStencilMask(mask);
    glStencilFunc(GetGLCompareFunction(function), GLint(reference), mask);
    glStencilOp(convertStencilOp(stencilFail, false), convertStencilOp(depthFail, false),
                convertStencilOp(pass, false));
}

// The buffers argument is a bit set: 1 for colour, 2 for depth, 4 for stencil, so 3 clears colour
// and depth and keeps the stencil. glClear obeys the write masks and the scissor box, so the
// method opens the masks it needs, narrows the scissor to the viewport, clears, and then restores
// the state from the saved copies.
void EKGraphicsDeviceGL::ClearFrameBuffer(uint32_t buffers, const EKColor3& colour, double depth, uint16_t stencil)
{
    GLbitfield bits = 0;
    bool colourLifted = false;
    if (buffers & 1)
    {
        // A single closed channel would keep its old contents through the clear, so the mask is
        // lifted as soon as one of the four is off. The flag makes sure that it is restored only
        // in that case.
        colourLifted = !m_ColourMask[0] || !m_ColourMask[1] || !m_ColourMask[2] || !m_ColourMask[3];
        if (colourLifted)
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(colour.r, colour.g, colour.b, colour.a);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (buffers & 2)
    {
        if (!m_bDepthWrite)
            glDepthMask(GL_TRUE);
        glClearDepth(depth);
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if (buffers & 4)
    {
        // Stencil bits outside the write mask would survive the clear, so all of them are opened
        // first.
        glStencilMask(0xFFFFFFFFu);
        glClearStencil(stencil);
        bits |= GL_STENCIL_BUFFER_BIT;
    }

    // The clear must not reach outside the current viewport.
    const GLboolean scissorWasOn = glIsEnabled(GL_SCISSOR_TEST);
    // glClear pays no attention to the viewport, only to the scissor box. That is why the test is
    // switched on here even if the caller had it off.
    glEnable(GL_SCISSOR_TEST);
    GLint viewport[4];
    GLint scissor[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_SCISSOR_BOX, scissor);
    // Both queries return x, y, width and height in the same order, so the arrays can be compared
    // as raw memory. If they match, the box needs neither setting nor restoring.
    const bool boxChanged = memcmp(viewport, scissor, sizeof(viewport)) != 0;
    if (boxChanged)
        glScissor(viewport[0], viewport[1], viewport[2], viewport[3]);

    glClear(bits);

    if (boxChanged)
        glScissor(scissor[0], scissor[1], scissor[2], scissor[3]);
    if (!scissorWasOn)
        glDisable(GL_SCISSOR_TEST);
    // Repeats the condition under which the mask was opened above; it must stay the same, or depth
    // writes would remain on after the clear.
    if ((buffers & 2) && !m_bDepthWrite)
        glDepthMask(GL_FALSE);
    if (colourLifted)
        glColorMask(m_ColourMask[0], m_ColourMask[1], m_ColourMask[2], m_ColourMask[3]);
    if (buffers & 4)
        glStencilMask(m_nStencilMask);
}

void EKGraphicsDeviceGL::SetBlendFunc(RDBlendFactor source, RDBlendFactor destination)
{
    // One times the source plus zero times the destination is plain overwriting, so blending is
    // switched off instead, with the same picture as the result.
    if (source == SBF_ONE && destination == SBF_ZERO)
    {
        glDisable(GL_BLEND);
        return;
    }
    glEnable(GL_BLEND);
    glBlendFunc(GetGLBlendMode(source), GetGLBlendMode(destination));
}

// Fragments whose alpha fails the comparison with value are dropped before they reach the colour
// or depth buffer. CMPF_GREATER with 0.5 keeps an alpha of 0.6 and drops 0.5 itself. CMPF_ALWAYS
// would drop nothing, so the test is disabled.
void EKGraphicsDeviceGL::SetAlphaRejectFunc(RDCompareFunction function, double value)
{
    if (function == CMPF_ALWAYS)
    {
        glDisable(GL_ALPHA_TEST);
        return;
    }
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GetGLCompareFunction(function), GLclampf(value));
}

// Blends by one constant alpha for the whole drawing, independent of the alpha of vertices or
// textures. An opacity of 0.25 mixes 0.25 of the new colour with 0.75 of what is already there.
// Values of 1 and above mean opaque and turn blending off; negative ones count as 0.
void EKGraphicsDeviceGL::SetOpacity(double opacity)
{
    if (std::fabs(opacity - 1.0) < 1e-10 || opacity > 1.0)
    {
        glDisable(GL_BLEND);
        return;
    }
    // Three states: negative means not asked yet, 0 unsupported, 1 supported. The answer is kept,
    // so the version and the extension list are looked up only until a context has replied.
    if (m_nConstantAlphaBlend < 0)
    {
        // Constant blend colours are core since 1.4; older drivers offer them as extensions.
        int major = 0;
        int minor = 0;
        m_pSupport->GetGlVersion(major, minor);
        // Without a current context there is nothing to ask; ask again next time.
        if (major == 0)
            return;
        const char* extensions = m_pSupport->GetExtensions().Cstr();
        // The major version is not 0 here, so the minor one decides only for 1.x: 2.0 passes on
        // its major number, 1.4 on its minor, and 1.3 needs one of the extensions.
        const bool supported = major > 1 || minor >= 4 || HasExtension(extensions, "GL_ARB_imaging") ||
                               HasExtension(extensions, "GL_EXT_blend_color");
        m_nConstantAlphaBlend = supported ? 1 : 0;
    }
    // Without constant colours the blend state is left as it stands.
    if (!m_nConstantAlphaBlend)
        return;
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFunc(GL_CONSTANT_ALPHA, GL_ONE_MINUS_CONSTANT_ALPHA);
    glBlendColor(0.0f, 0.0f, 0.0f, opacity < 0.0 ? 0.0f : GLfloat(opacity));
}

void EKGraphicsDeviceGL::BlendAlpha(unsigned char enabled)
{
    if (!enabled)
    {
        glDisable(GL_BLEND);
        return;
    }
    BlendSourceAlpha();
}

void EKGraphicsDeviceGL::EnableBlendAlphaUseDepth(unsigned char enabled)
{
    if (!enabled)
    {
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        return;
    }
    BlendSourceAlpha();
    // Depth testing goes on, but a translucent surface no longer records its depth, so things
    // drawn later behind it are not hidden.
    glDepthMask(GL_FALSE);
}

void EKGraphicsDeviceGL::SetPolygonMode(PolygonMode mode)
{
    // A device-wide wireframe or point view overrides what an element asks for.
    const PolygonMode effective = m_nEntirePolygonMode == PM_SOLID ? mode : m_nEntirePolygonMode;
    GLenum glMode = GL_FILL;
    if (effective == PM_POINTS)
        glMode = GL_POINT;
    else if (effective == PM_WIREFRAME)
        glMode = GL_LINE;
    glPolygonMode(GL_FRONT_AND_BACK, glMode);
}

// Showing both faces switches culling off and, if lighting is on, lights back faces with the
// reversed normal. The other values cull back faces and name the winding that counts as front. The
// light model is touched only while lighting is enabled, so the order of this call and
// SetLightingEnabled matters.
void EKGraphicsDeviceGL::SetPolyFrontFace(PolygonFrontFace face)
{
    const bool lighting = glIsEnabled(GL_LIGHTING) == GL_TRUE;
    if (face == PFF_BOTH)
    {
        glDisable(GL_CULL_FACE);
        if (lighting)
            glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
        return;
    }
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(face == PFF_CLOCKWISE ? GL_CW : GL_CCW);
    if (lighting)
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 0);
}

// GL uses the density for the two exponential modes and the start and end for the linear one; the
// parameters are all set regardless of mode. In linear fog from 10 to 50, a point at distance 20
// keeps (50 - 20) / (50 - 10) = 0.75 of its own colour. Any other mode turns fog off and leaves
// the parameters alone.
void EKGraphicsDeviceGL::SetFog(FogMode mode, const EKColor3& colour, double density, double start, double end)
{
    GLint glMode;
    switch (mode)
    {
    case FOG_EXP:
        glMode = GL_EXP;
        break;
    case FOG_EXP2:
        glMode = GL_EXP2;
        break;
    case FOG_LINEAR:
        glMode = GL_LINEAR;
        break;
    default:
        glDisable(GL_FOG);
        return;
    }
    const GLfloat fogColour[4] = {colour.r, colour.g, colour.b, colour.a};
    glEnable(GL_FOG);
    glFogi(GL_FOG_MODE, glMode);
    glFogfv(GL_FOG_COLOR, fogColour);
    glFogf(GL_FOG_DENSITY, GLfloat(density));
    glFogf(GL_FOG_START, GLfloat(start));
    glFogf(GL_FOG_END, GLfloat(end));
}

void EKGraphicsDeviceGL::SetPointSize(double size)
{
    glPointSize(GLfloat(size));
}

void EKGraphicsDeviceGL::SetLineWidth(double width)
{
    glLineWidth(GLfloat(width));
}

// Smoothing puts the coverage of edge pixels into the alpha value, so it shows only when blending
// is enabled as well. The same holds for smooth points.
void EKGraphicsDeviceGL::SetLineSmoothEnable(unsigned char enabled)
{
    SetEnabled(GL_LINE_SMOOTH, enabled != 0);
    if (enabled)
        glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
}

void EKGraphicsDeviceGL::SetPointSmoothEnable(unsigned char enabled)
{
    SetEnabled(GL_POINT_SMOOTH, enabled != 0);
    if (enabled)
        glHint(GL_POINT_SMOOTH_HINT, GL_NICEST);
}

// This is the current vertex colour. With lighting on, GL takes material colours instead, unless
// colour material is enabled.
void EKGraphicsDeviceGL::SetRenderColor(EKColor3& colour)
{
    glColor4f(colour.r, colour.g, colour.b, colour.a);
}

// GL reads the pattern from its lowest bit upwards, and the repeat factor of 2 below stretches
// each bit over two pixels. 0x7777 has three bits on and one off, which draws 6 pixels and skips
// 2. Types without a pattern are drawn solid.
void EKGraphicsDeviceGL::SetLineType(EKELineType type)
{
    GLushort pattern;
    switch (type)
    {
    case EKLT_DASH:
        pattern = 0x7777;
        break;
    case EKLT_DOT:
        pattern = 0x5555;
        break;
    case EKLT_DASH_DOT:
        // Read from the low bit this is dash, dot, dash, dot, dash, where a dash is three bits, a
        // dot one bit, and each gap one bit.
        pattern = 0x75D7;
        break;
    case EKLT_DOT_DOT_DASH:
        // From the low bit: a dash of three bits and two dots of one bit, with single gaps,
        // repeated every 8 bits or 16 pixels.
        pattern = 0x5757;
        break;
    default:
        glDisable(GL_LINE_STIPPLE);
        return;
    }
    glEnable(GL_LINE_STIPPLE);
    glLineStipple(2, pattern);
}

void EKGraphicsDeviceGL::SetAmbientLight(float red, float green, float blue)
{
    const GLfloat ambient[4] = {red, green, blue, 1.0f};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
}

void EKGraphicsDeviceGL::SetLightingEnabled(unsigned char enabled)
{
    SetEnabled(GL_LIGHTING, enabled != 0);
}

unsigned char EKGraphicsDeviceGL::IsLightingEnable()
{
    return glIsEnabled(GL_LIGHTING) ? 1 : 0;
}

void EKGraphicsDeviceGL::SetLightPos(int id, float x, float y, float z, float w)
{
    SetLightVector(id, GL_POSITION, x, y, z, w);
}

// The kind is an index: 0 ambient, 1 diffuse, 2 specular. Other values are ignored without a GL
// call.
void EKGraphicsDeviceGL::SetLightColor(int id, int kind, const EKColor3& colour)
{
    static const GLenum names[] = {GL_AMBIENT, GL_DIFFUSE, GL_SPECULAR};
    if (kind < 0 || kind > 2)
        return;
    SetLightColour(id, names[kind], colour);
}

void EKGraphicsDeviceGL::SetLightEnable(int id, unsigned char enabled)
{
    SetEnabled(GL_LIGHT0 + id, enabled != 0);
}

unsigned char EKGraphicsDeviceGL::GetLightEnabled(int id)
{
    return glIsEnabled(GL_LIGHT0 + id) ? 1 : 0;
}

void EKGraphicsDeviceGL::UseLight(const EKLight& light, const EKMatrix4d& view, unsigned char pushView)
{
    // A negative identifier becomes a very large unsigned number, so the single comparison below
    // rejects it too.
    const unsigned id = unsigned(light.GetLightID());
    if (id > 8)
        return;
    // This return comes before the view matrix is pushed, so the push and the pop stay paired.
    if (!light.IsLightOn())
    {
        glDisable(GL_LIGHT0 + id);
        return;
    }
    // The position is given in the frame of that view.
    if (pushView)
        PushViewMatrix(view);
    glEnable(GL_LIGHT0 + id);
    const EKVec3d& position = light.GetPosition();
    if (light.GetLightType() == EKLight::LIGHT_DIRECTIONAL || light.GetLightType() == EKLight::LIGHT_POINT)
    {
        // A w of 0 makes GL treat the vector as the direction towards a light at infinity; a w of
        // 1 makes it a place in the scene. Lights of other types get only their colours here and
        // keep the position GL already holds.
        const float w = light.GetLightType() == EKLight::LIGHT_POINT ? 1.0f : 0.0f;
        SetLightVector(int(id), GL_POSITION, float(position.x), float(position.y), float(position.z), w);
    }
    SetLightColour(int(id), GL_AMBIENT, light.GetAmbientColor());
    SetLightColour(int(id), GL_DIFFUSE, light.GetDiffuseColor());
    SetLightColour(int(id), GL_SPECULAR, light.GetSpecularColor());
    if (pushView)
        PopViewMatrix();
}

void EKGraphicsDeviceGL::TurnOffLight(const EKLight& light)
{
    // The default light is a pair, the two lights that SetDefaultLight fills in, so both go off
    // together.
    if (light.IsDefaultLight())
    {
        glDisable(GL_LIGHT0);
        glDisable(GL_LIGHT1);
        return;
    }
    const unsigned id = unsigned(light.GetLightID());
    if (id <= 8)
        glDisable(GL_LIGHT0 + id);
}

// Sets up lights 0 and 1 but does not switch them on; SetDefaultLightEnable does that. The
// model-view matrix is left at identity, so a caller must load its own again before drawing.
void EKGraphicsDeviceGL::SetDefaultLight()
{
    // Both directions are given in eye space, so they follow the camera.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const double angle = 30.0 * M_PI / 180.0;
    // Gives (0.5, 0, 0.866): 30 degrees to the right of the viewing axis, from the viewer's side,
    // as +z points towards the viewer in eye space. The fill light becomes (-0.577, 0.577, 0.577),
    // from the upper left.
    EKVec3d key(std::sin(angle), 0.0, std::cos(angle));
    EKVec3d fill(-1.0, 1.0, 1.0);
    key.Normalize();
    fill.Normalize();
    SetLightVector(0, GL_POSITION, float(key.x), float(key.y), float(key.z), 0.0f);
    SetLightVector(1, GL_POSITION, float(fill.x), float(fill.y), float(fill.z), 0.0f);
    const float fillDiffuse = 200.0f / 255.0f;
    SetLightVector(0, GL_DIFFUSE, 0.7f, 0.7f, 0.7f, 1.0f);
    SetLightVector(1, GL_DIFFUSE, fillDiffuse, fillDiffuse, fillDiffuse, 1.0f);
    SetLightVector(0, GL_SPECULAR, 0.2f, 0.2f, 0.2f, 1.0f);
    // Only the key light has a specular part, so a shiny surface does not show a second highlight
    // from the fill light.
    SetLightVector(1, GL_SPECULAR, 0.0f, 0.0f, 0.0f, 1.0f);
}

void EKGraphicsDeviceGL::SetDefaultLightEnable(unsigned char enabled)
{
    SetEnabled(GL_LIGHT0, enabled != 0);
    SetEnabled(GL_LIGHT1, enabled != 0);
}

void EKGraphicsDeviceGL::EnableState(GraphicsDeviceState state)
{
    switch (state)
    {
    case GDS_TEXTURE_2D:
        glEnable(GL_TEXTURE_2D);
        break;
    case GDS_BLEND:
        glEnable(GL_BLEND);
        break;
    case GDS_LIGHTING:
        glEnable(GL_LIGHTING);
        break;
    case GDS_VERTEX_ARRAY:
        glEnableClientState(GL_VERTEX_ARRAY);
        break;
    case GDS_NORMAL_ARRAY:
        glEnableClientState(GL_NORMAL_ARRAY);
        break;
    case GDS_COLOR_ARRAY:
        glEnableClientState(GL_COLOR_ARRAY);
        break;
    case GDS_TEXTURE_COORD_ARRAY:
        // The texture coordinate array is switched per client texture unit, so unit 0 is selected
        // first; otherwise the unit last used would be changed. DisableState selects the same
        // unit, which keeps the two calls matched.
        if (m_pSupport->IsSupportMultiTexture())
            glClientActiveTexture(GL_TEXTURE0);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        break;
    default:
        break;
    }
}

void EKGraphicsDeviceGL::DisableState(GraphicsDeviceState state)
{
    switch (state)
    {
    case GDS_TEXTURE_2D:
        glDisable(GL_TEXTURE_2D);
        break;
    case GDS_BLEND:
        glDisable(GL_BLEND);
        break;
    case GDS_LIGHTING:
        glDisable(GL_LIGHTING);
        break;
    case GDS_VERTEX_ARRAY:
        glDisableClientState(GL_VERTEX_ARRAY);
        break;
    case GDS_NORMAL_ARRAY:
        glDisableClientState(GL_NORMAL_ARRAY);
        break;
    case GDS_COLOR_ARRAY:
        glDisableClientState(GL_COLOR_ARRAY);
        break;
    case GDS_TEXTURE_COORD_ARRAY:
        if (m_pSupport->IsSupportMultiTexture())
            glClientActiveTexture(GL_TEXTURE0);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        break;
    default:
        break;
    }
}

// The chosen unit stays active after the call, so later texture calls that do not select a unit
// act on this one. Texture 0 unbinds.
void EKGraphicsDeviceGL::BindTexture(int texture, uint32_t unit)
{
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, GLuint(texture));
}

// Returns 0 without touching GL for a mode outside the table, and also when GL refuses the buffer,
// for example a right buffer in a context without stereo.
unsigned char EKGraphicsDeviceGL::SetDrawBuffer(_BufferMode mode)
{
    GLenum glMode;
    if (!GetGLBufferMode(mode, glMode))
        return 0;
    glDrawBuffer(glMode);
    return glGetError() == GL_NO_ERROR ? 1 : 0;
}

unsigned char EKGraphicsDeviceGL::SetReadBuffer(_BufferMode mode)
{
    GLenum glMode;
    if (!GetGLBufferMode(mode, glMode))
        return 0;
    glReadBuffer(glMode);
    return glGetError() == GL_NO_ERROR ? 1 : 0;
}

// Replaces the whole set: with two planes, 0 and 1 are enabled and 2 to 5 disabled, and an empty
// array disables all six. GL keeps the side where the plane equation is not negative. The planes
// are fixed in eye space with the view matrix of this moment, so they must be set again after the
// camera moves.
void EKGraphicsDeviceGL::setClipPlanes(const EKArray<EKPlane>& planes)
{
    // Planes come in world space; with an identity model-view GL takes them as eye space.
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    const int count = planes.GetSize();
    for (int i = 0; i < count; ++i)
    {
        // Carries the plane from world to eye space by hand, since the identity matrix loaded
        // above adds no transformation of its own.
        const EKPlane eye = planes[i] * m_ViewMatrix;
        const GLdouble equation[4] = {eye.normal.x, eye.normal.y, eye.normal.z, eye.d};
        glClipPlane(GL_CLIP_PLANE0 + i, equation);
        glEnable(GL_CLIP_PLANE0 + i);
    }
    for (int i = count; i < kClipPlaneCount; ++i)
        glDisable(GL_CLIP_PLANE0 + i);
    // Restores the caller's model-view matrix. The planes are not affected, because GL transformed
    // them when they were specified.
    glPopMatrix();
}

void EKGraphicsDeviceGL::resetClipPlanes()
{
    for (int i = 0; i < kClipPlaneCount; ++i)
        glDisable(GL_CLIP_PLANE0 + i);
}

void EKGraphicsDeviceGL::setTextureFiltering(uint32_t unit, TextureFilterOptions minFilter, TextureFilterOptions,
                                             TextureFilterOptions mipFilter)
{
    // Filter settings belong to the texture object bound to this unit, not to the unit itself. The
    // texture must be bound beforehand, and it keeps the settings when bound elsewhere.
    glActiveTexture(GL_TEXTURE0 + unit);
    if (uint32_t(mipFilter) <= TFO_ANISOTROPIC)
    {
        if (minFilter == TFO_NONE || minFilter == TFO_POINT)
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        else if (minFilter == TFO_LINEAR || minFilter == TFO_ANISOTROPIC)
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Goes back to unit 0, so that texture calls which do not select a unit work on the first one.
    glActiveTexture(GL_TEXTURE0);
}

// Sets the wrapping for coordinates outside 0..1 on the texture bound to the unit, which therefore
// has to be bound first. Modes without a case in getTextureAddressingMode repeat the image.
void EKGraphicsDeviceGL::setTextureAddressingMode(uint32_t unit, TextureAddressingMode u, TextureAddressingMode v,
                                                  TextureAddressingMode w)
{
    glActiveTexture(GL_TEXTURE0 + unit);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GLint(getTextureAddressingMode(u)));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GLint(getTextureAddressingMode(v)));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_R, GLint(getTextureAddressingMode(w)));
    glActiveTexture(GL_TEXTURE0);
}

} // namespace EKC
