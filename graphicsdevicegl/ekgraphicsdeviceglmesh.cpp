// Mesh drawing through the fixed-function pipeline, the meshes' buffer objects, display lists
// and the frame brackets of EKGraphicsDeviceGL.
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

#include "ekgraphicsdevicegl.h"
#include "ekblendgl.h"
#include "eklayerunitsgl.h"
#include "ekleveltexcoordunit.h"
#include "ekleveltextureunit.h"
#include "ekmaterial.h"
#include "ekrenderelement.h"
#include "eksupportgl.h"
#include "ektexture.h"

namespace EKC {

namespace {

// Sets both faces, so back faces seen under two-sided lighting get the same material.
void SetMaterial(GLenum name, float r, float g, float b, float a)
{
    const GLfloat value[4] = {r, g, b, a};
    glMaterialfv(GL_FRONT_AND_BACK, name, value);
}

void SetMaterial(GLenum name, const EKColor3& colour)
{
    SetMaterial(name, colour.r, colour.g, colour.b, colour.a);
}

void SetColour(const EKColor3& colour)
{
    glColor4f(colour.r, colour.g, colour.b, colour.a);
}

// The coordinate array a texture layer names; null when it has none.
EKLevelTexCoordUnit* CoordinatesOf(const EKRenderElement& element, const EKLevelTextureUnit& unit)
{
    // The index must lie within the fixed array as well as within the number of units the element
    // says it has. An entry without data counts as missing, so callers need a single null check.
    const uint32_t index = unit.m_nTexCoordUnit;
    if (index >= EKRenderElement::kMaxUnits || index >= element.m_nTexCoordUnitNum)
        return nullptr;
    EKLevelTexCoordUnit* coordinates = element.m_pTexCoordUnits[index];
    return coordinates && coordinates->m_pData ? coordinates : nullptr;
}

// The layer's texture, uploaded when it is not yet; null when it has none or it cannot be bound.
EKTexture* BoundTextureOf(const EKLevelTextureUnit* unit)
{
    if (!unit || !unit->m_pTexture)
        return nullptr;
    EKTexture* texture = unit->m_pTexture;
    if (!texture->IsBinded())
        texture->LoadTexture((unsigned char)1);
    // Asked again because the load may have failed; callers then treat the layer as untextured.
    return texture->IsBinded() ? texture : nullptr;
}

// The element's own count may exceed the fixed array, so loops over the layers are bounded by this
// value instead.
uint32_t LayerCount(const EKRenderElement& element)
{
    return std::min<uint32_t>(element.m_nTextureUnitNum, EKRenderElement::kMaxUnits);
}

// Counts below 2 add no faces instead of wrapping the unsigned statistic.
uint32_t LessTwo(uint32_t n)
{
    // A strip or fan of n vertices has n - 2 triangles: 5 give 3, while 1 gives 0 and not
    // 4294967295.
    return n >= 2 ? n - 2 : 0;
}

} // namespace

// ---- frames and display lists ----

void EKGraphicsDeviceGL::BeginFrame()
{
    // The draw call count restarts here but the face count restarts in EndFrame, so faces must be
    // read before the frame ends, while draw calls stay readable until the next frame begins.
    ms_nDrawCallCount = 0;
    m_bBeginFrame = 1;
}

void EKGraphicsDeviceGL::EndFrame()
{
    m_nFaceCount = 0;
    FlushDeletedFrameBuffers();
    m_bBeginFrame = 0;
}

void EKGraphicsDeviceGL::DeleteList(int list)
{
    glDeleteLists((GLuint)list, 1);
}

void EKGraphicsDeviceGL::CallList(int list)
{
    // The whole list counts as one draw call, however many draws were compiled into it.
    EKGraphicsDevice::CountDrawCall(), glCallList((GLuint)list);
}

// ---- primitive kinds ----

unsigned EKGraphicsDeviceGL::GetInnerDrawType(const EKRenderElement& element)
{
    // Faces follow from the indices when there are any, otherwise from the vertices. Since the
    // count is added to m_nFaceCount as a side effect, this must run once per draw; a second call
    // would count the mesh twice.
    const uint32_t n = element.m_bIndexed ? element.m_nIndexNum : element.m_nVertexNum;
    switch (element.m_nPrimitiveType)
    {
    case 1:
        // A point counts as two faces, taken from the vertex number even for an indexed mesh: 100
        // points add 200. Lines and polygons add nothing.
        m_nFaceCount += 2 * element.m_nVertexNum;
        return GL_POINTS;
    case 2:
        return GL_LINES;
    case 3:
        return GL_LINE_STRIP;
    case 4:
        m_nFaceCount += n / 3;
        return GL_TRIANGLES;
    case 5:
        m_nFaceCount += LessTwo(n);
        return GL_TRIANGLE_STRIP;
    case 6:
        m_nFaceCount += LessTwo(n);
        return GL_TRIANGLE_FAN;
    case 8:
        // After the first two vertices, every further pair closes one quad: 8 vertices make 3.
        m_nFaceCount += LessTwo(n) / 2;
        return GL_QUAD_STRIP;
    case 9:
        m_nFaceCount += n / 4;
        return GL_QUADS;
    case 10:
        return GL_POLYGON;
    default:
        // Kinds without a case, 7 among them, are drawn as triangles but add nothing to the face
        // count.
        return GL_TRIANGLES;
    }
}

// ---- buffer objects ----

bool EKGraphicsDeviceGL::IsVBOUsable(const EKVBO& vbo)
{
    // The driver, the device-wide switch and the mesh itself must all agree.
    return m_pSupport->IsSupportVBO() && IsUseVBO() && vbo.IsUseVBO();
}

// Returns what the gl...Pointer calls and glDrawElements need: null, meaning offset 0 in the
// buffer now bound to target, or data itself when the array is to be read from client memory. A
// buffer is created on first use and its name kept in id, so later draws just bind it.
const void* EKGraphicsDeviceGL::BufferOrClientArray(const EKVBO& vbo, unsigned target, uint32_t& id,
                                                    uint32_t& bytes, unsigned char& needsUpdate, int count,
                                                    int elementBytes, const void* data, unsigned char force)
{
    // Leaves before any buffer call, which a driver without buffer objects could not answer.
    if (!force && !IsVBOUsable(vbo))
        return data;
    // Widened before multiplying, so on 64-bit platforms a large array does not overflow int.
    const GLsizeiptr size = (GLsizeiptr)count * elementBytes;
    if (id)
    {
        glBindBuffer(target, id);
        if (needsUpdate)
        {
            // Overwrites the buffer in place without resizing it, so a changed array must still
            // fit the size it was created with; a longer one needs a new buffer.
            glBufferSubData(target, 0, size, data);
            needsUpdate = 0;
        }
        return nullptr;
    }
    if (count >= 1)
    {
        // Stays 0 when the byte ceiling is reached or GL gives no name, and the draw then falls
        // back to client memory.
        GLuint name = 0;
        // Compared before adding, so the last buffer may pass the ceiling.
        if (m_fVBOBytes < m_fMaxVBOBytes)
            glGenBuffers(1, &name);
        if (name)
        {
            glBindBuffer(target, name);
            glBufferData(target, size, data, GL_STATIC_DRAW);
            // Running total that the ceiling check above compares against; it grows when a buffer
            // is created, not when one is refreshed.
            m_fVBOBytes += (float)size;
            id = name;
            bytes = (uint32_t)size;
            needsUpdate = 0;
            return nullptr;
        }
        // Nothing is pending: client memory is read afresh by the draw, and a buffer made later
        // uploads the whole array anyway.
        needsUpdate = 0;
    }
    // Another array of this draw may have left its buffer bound, which would turn the client
    // pointer into an offset.
    glBindBuffer(target, 0);
    return data;
}

// The count is in vertices of three floats, 12 bytes each, so 100 vertices take 1200 bytes. A
// stride of 0 tells GL that they are tightly packed.
void EKGraphicsDeviceGL::BindVBOVertex(EKVBO& vbo, int count, float* vertices, unsigned char force)
{
    const void* pointer = BufferOrClientArray(vbo, GL_ARRAY_BUFFER, vbo.m_nVertexBufferID, vbo.m_nVertexBufferBytes,
                                              vbo.m_bVexticesNeedUpdate, count, 12, vertices, force);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, pointer);
}

void EKGraphicsDeviceGL::BindVBONormal(EKVBO& vbo, int count, float* normals, unsigned char force)
{
    const void* pointer = BufferOrClientArray(vbo, GL_ARRAY_BUFFER, vbo.m_nNormalBufferID, vbo.m_nNormalBufferBytes,
                                              vbo.m_bNormalsNeedUpdate, count, 12, normals, force);
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, 0, pointer);
}

void EKGraphicsDeviceGL::BindVBOColors(EKVBO& vbo, int count, uint32_t* colours, unsigned char force)
{
    const void* pointer = BufferOrClientArray(vbo, GL_ARRAY_BUFFER, vbo.m_nColorBufferID, vbo.m_nColorBufferBytes,
                                              vbo.m_bColorsNeedUpdate, count, 4, colours, force);
    glEnableClientState(GL_COLOR_ARRAY);
    // Four unsigned bytes per vertex, read in memory order as red, green, blue and alpha.
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, pointer);
}

void EKGraphicsDeviceGL::BindVBOTextCoord(EKVBO& vbo, int components, int count, float* coordinates,
                                          unsigned char force)
{
    // The buffer holds the coordinates as they come, so any component count reads back right.
    const void* pointer =
        BufferOrClientArray(vbo, GL_ARRAY_BUFFER, vbo.m_nTexCoordBufferID, vbo.m_nTexCoordBufferBytes,
                            vbo.m_bTexCoordsNeedUpdate, count, 4 * components, coordinates, force);
    // Both calls act on the client-active texture unit, so the caller has to select it beforehand.
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(components, GL_FLOAT, 0, pointer);
}

// Vertex arrays must be bound before this, as the draw is issued here. The index type decides the
// element size: 300 short indices make a 600 byte buffer, 300 of 32 bits make 1200.
void EKGraphicsDeviceGL::DrawVBOElements(EKVBO& vbo, unsigned primitive, unsigned indexType, int count,
                                         void* indices, unsigned char force)
{
    const void* pointer =
        BufferOrClientArray(vbo, GL_ELEMENT_ARRAY_BUFFER, vbo.m_nIndexBufferID, vbo.m_nIndexBufferBytes,
                            vbo.m_bIndexesNeedUpdate, count, indexType == GL_UNSIGNED_INT ? 4 : 2, indices, force);
    EKGraphicsDevice::CountDrawCall(), glDrawElements(primitive, count, indexType, pointer);
}

// With a buffer still bound, the next draw from client memory would have its pointers taken as
// offsets into it.
void EKGraphicsDeviceGL::FinishVBORender(unsigned char force)
{
    if (force || (m_pSupport->IsSupportVBO() && IsUseVBO()))
    {
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
}

void EKGraphicsDeviceGL::DeleteVBO(uint32_t buffer)
{
    // Id 0 marks an array that got no buffer. The caller's copy of the id is not cleared, since it
    // is passed by value.
    if (buffer)
        glDeleteBuffers(1, &buffer);
}

void EKGraphicsDeviceGL::DeleteVBO(int count, uint32_t* buffers)
{
    // GL skips zeros among the names, so arrays without a buffer may stay in the list. The entries
    // are not reset.
    glDeleteBuffers(count, buffers);
}

// A mesh has one coordinate buffer but its layers may name different arrays. The first array seen
// claims the buffer and is remembered in bufferCoords, which must start null for each mesh. With
// layers using A, B, A, the first and third read the buffer and the second reads client memory.
void EKGraphicsDeviceGL::BindLayerTexCoords(EKVBO& vbo, int components, int count, float* coordinates,
                                            const float*& bufferCoords)
{
    if (!bufferCoords)
        bufferCoords = coordinates;
    if (coordinates == bufferCoords)
    {
        BindVBOTextCoord(vbo, components, count, coordinates, 0);
        return;
    }
    // The buffer bound for the positions or an earlier layer would turn this client pointer into
    // an offset.
    if (IsVBOUsable(vbo))
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(components, GL_FLOAT, 0, coordinates);
}

void EKGraphicsDeviceGL::DrawIndexPackages(EKRenderElement& element)
{
    // The mesh's one index buffer cannot serve several lists.
    if (IsVBOUsable(element.m_VBO))
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    for (int i = 0; i < (int)element.m_IndexPackages.GetSize(); ++i)
    {
        // Empty slots and packages without indices are passed over, the rest still draw.
        const EKIndexPackage* package = element.m_IndexPackages[i];
        if (!package || !package->m_pIndices)
            continue;
        // The package's primitive type goes to GL as it is, not through GetInnerDrawType, so
        // packages add draw calls but no faces here. Index type 1 means 32-bit, anything else
        // 16-bit.
        EKGraphicsDevice::CountDrawCall(), glDrawElements(package->m_nPrimitiveType, package->m_nIndexNum,
                       package->m_nIndexType == 1 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, package->m_pIndices);
    }
}

// Made on first use and kept in m_nWhiteTexture; needs a current GL context. That first call
// leaves the texture bound, so a caller that wants the old binding back must read it before
// calling.
unsigned EKGraphicsDeviceGL::WhiteTexture()
{
    if (!m_nWhiteTexture)
    {
        const unsigned char white[4] = {255, 255, 255, 255};
        glGenTextures(1, &m_nWhiteTexture);
        glBindTexture(GL_TEXTURE_2D, m_nWhiteTexture);
        // GL's default minifying filter uses mipmaps, and with level 0 alone the texture would be
        // incomplete and its unit would act as if disabled.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    }
    return m_nWhiteTexture;
}

// Puts layer i on texture unit i. A layer lacking a texture, coordinates or a successful upload is
// skipped and the higher layers keep their units. The caller must switch the units off again after
// drawing.
void EKGraphicsDeviceGL::BindMeshLayers(EKRenderElement& mesh, bool multiTexture, bool withMatrices)
{
    // Shared by the whole loop, so that BindLayerTexCoords knows which array already owns the
    // mesh's buffer.
    const float* bufferCoords = nullptr;
    for (uint32_t i = 0; i < LayerCount(mesh); ++i)
    {
        const EKLevelTextureUnit* unit = mesh.m_pTextureUnits[i];
        EKLevelTexCoordUnit* coordinates = unit && unit->m_pTexture ? CoordinatesOf(mesh, *unit) : nullptr;
        if (!coordinates)
            continue;
        // An upload binds the texture on the active unit, which must not be a lower layer's.
        glActiveTexture(GL_TEXTURE0 + i);
        EKTexture* texture = BoundTextureOf(unit);
        if (!texture)
            continue;
        glEnable(GL_TEXTURE_2D);
        texture->BindTexture();
        if (withMatrices)
        {
            // Texture matrices are per unit, so this has to follow glActiveTexture. The model-view
            // mode is selected again afterwards for later matrix calls.
            LoadLayerTextureMatrix(*unit);
            glMatrixMode(GL_MODELVIEW);
        }
        // Coordinate arrays follow the client-active unit, which is a separate selection from the
        // active unit set above.
        if (multiTexture)
            glClientActiveTexture(GL_TEXTURE0 + i);
        BindLayerTexCoords(mesh.m_VBO, coordinates->m_nComponents, (int)coordinates->m_nCount, coordinates->m_pData,
                           bufferCoords);
    }
}

// ---- the four draw paths ----

void EKGraphicsDeviceGL::Render(EKRenderElement& element)
{
    if (element.m_nVertexNum == 0 || !element.m_pVertices)
        return;
    // Also adds the mesh to the face count, so the result is kept for whichever draw call is made
    // below.
    const GLenum primitive = GetInnerDrawType(element);
    EKVBO& vbo = element.m_VBO;
    glEnableClientState(GL_VERTEX_ARRAY);
    vbo.SetGraphicsDevice(this);
    BindVBOVertex(vbo, (int)element.m_nVertexNum, element.m_pVertices, 0);
    // Lighting is the caller's choice on this path: it is read from GL and left as found.
    // RenderEntity instead switches it according to the mesh.
    const bool lighting = glIsEnabled(GL_LIGHTING) == GL_TRUE;
    const bool multiTexture = m_pSupport->IsSupportMultiTexture();
    const uint32_t flags = element.m_nRenderFlags;

    const bool textured = (flags & EKRenderElement::RF_TEXTURED) && element.m_nTextureUnitNum > 0;
    if (textured)
        BindMeshLayers(element, multiTexture, false);

    // The flag alone is not enough, because an enabled array without data would make GL read
    // through a bad pointer.
    const bool colours = (flags & EKRenderElement::RF_DIFFUSE_COLORS) && element.m_pDiffuseColors &&
                         element.m_nDiffuseColorNum > 0;
    if (colours)
        BindVBOColors(vbo, (int)element.m_nDiffuseColorNum, element.m_pDiffuseColors, 0);

    if (flags & EKRenderElement::RF_CONSTANT_COLOR)
    {
        // Opacity scales the colour's own alpha: 0.5 times 0.8 gives 0.4, which turns blending on.
        // Where a colour array is enabled, the vertex colours take the place of this constant one.
        const float alpha = element.m_fOpacity * element.m_Color.a;
        if (alpha < 1.0f)
            BlendSourceAlpha();
        glColor4f(element.m_Color.r, element.m_Color.g, element.m_Color.b, alpha);
    }

    if (lighting)
    {
        if (element.m_pNormals && element.m_nNormalNum > 0)
            BindVBONormal(vbo, (int)element.m_nNormalNum, element.m_pNormals, 0);
        if ((flags & EKRenderElement::RF_MATERIAL) && element.m_pMaterial)
        {
            const EKMaterial& material = *element.m_pMaterial;
            // Taken as a copy, so the opacity multiplied in below does not reach the material,
            // which other meshes may share.
            EKColor3 diffuse = material.GetDiffuse();
            diffuse.a *= element.m_fOpacity;
            if (diffuse.a < 1.0f)
                BlendSourceAlpha();
            SetColour(diffuse);
            SetMaterial(GL_AMBIENT, material.GetAmbient());
            SetMaterial(GL_DIFFUSE, diffuse);
            SetMaterial(GL_SPECULAR, material.GetSpecular());
            // GL refuses a shininess above 128 and would keep the previous mesh's value, hence the
            // clamp.
            glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::min(material.GetShininess(), 128.0f));
        }
        else
        {
            SetMaterial(GL_AMBIENT, 0.7f, 0.7f, 0.7f, 1.0f);
            SetMaterial(GL_DIFFUSE, 0.7f, 0.7f, 0.7f, element.m_fOpacity);
            SetMaterial(GL_SPECULAR, 1.0f, 1.0f, 1.0f, 1.0f);
            glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 32.0f);
        }
        // Lighting ignores vertex and current colours unless this is on; by GL's default they then
        // drive the ambient and diffuse terms.
        if ((flags & EKRenderElement::RF_CONSTANT_COLOR) || colours)
            glEnable(GL_COLOR_MATERIAL);
    }

    SetPolyFrontFace((PolygonFrontFace)element.m_nFrontFace);
    SetPolygonMode((PolygonMode)element.m_nPolygonMode);
    // Takes one pending error off GL, so it is not blamed on the draw below.
    glGetError();

    // Short indices win when both kinds are present. An indexed mesh with neither draws nothing
    // here, as index packages are not handled on this path.
    if (!element.m_bIndexed)
        EKGraphicsDevice::CountDrawCall(), glDrawArrays(primitive, 0, (GLsizei)element.m_nVertexNum);
    else if (element.m_pIndices16)
        DrawVBOElements(vbo, primitive, GL_UNSIGNED_SHORT, (int)element.m_nIndexNum, element.m_pIndices16, 0);
    else if (element.m_pIndices32)
        DrawVBOElements(vbo, primitive, GL_UNSIGNED_INT, (int)element.m_nIndexNum, element.m_pIndices32, 0);

    glDisableClientState(GL_VERTEX_ARRAY);
    if (textured)
    {
        // Without multi-texturing only unit 0 can have been used.
        for (int i = multiTexture ? (int)LayerCount(element) - 1 : 0; i >= 0; --i)
        {
            // Counting down ends with unit 0 active on both the server and the client side, the
            // state single-texture code expects.
            glActiveTexture(GL_TEXTURE0 + i);
            if (multiTexture)
                glClientActiveTexture(GL_TEXTURE0 + i);
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
            glDisable(GL_TEXTURE_2D);
        }
    }
    if (lighting)
    {
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisable(GL_COLOR_MATERIAL);
    }
    if (flags & EKRenderElement::RF_DIFFUSE_COLORS)
        glDisableClientState(GL_COLOR_ARRAY);
    FinishVBORender(0);
    // Unconditional, so blending that the caller had enabled does not survive this call.
    glDisable(GL_BLEND);
}

// Draws from the mesh's entity set of flags, colour, front face and polygon mode rather than the
// plain set Render uses. Blending needs are collected in one flag along the way and applied just
// before the draw. Lighting is switched to suit the mesh and is not put back afterwards.
void EKGraphicsDeviceGL::RenderEntity(EKRenderElement* element)
{
    if (!element || element->m_nVertexNum == 0 || !element->m_pVertices)
        return;
    EKRenderElement& mesh = *element;
    EKVBO& vbo = mesh.m_VBO;
    vbo.SetGraphicsDevice(this);
    const bool usable = IsVBOUsable(vbo);
    const int64_t minBytes = m_nMinAllowVBOBytes;
    // Compared in 64 bits, because the byte size of a very large mesh would wrap in 32.
    const bool force = usable && minBytes < (int64_t)mesh.m_nVertexNum * 12;
    BindVBOVertex(vbo, (int)mesh.m_nVertexNum, mesh.m_pVertices, force);

    const uint32_t flags = mesh.m_nEntityFlags;
    const float opacity = mesh.m_fOpacity;
    const bool multiTexture = m_pSupport->IsSupportMultiTexture();
    bool blend = false;
    bool alphaTest = false;

    // GL has a single primary colour array, so diffuse colours take precedence and specular ones
    // serve when there are no usable diffuse colours.
    uint32_t* colours = nullptr;
    uint32_t colourCount = 0;
    if ((flags & EKRenderElement::RF_DIFFUSE_COLORS) && mesh.m_pDiffuseColors && mesh.m_nDiffuseColorNum > 0)
    {
        colours = mesh.m_pDiffuseColors;
        colourCount = mesh.m_nDiffuseColorNum;
    }
    else if ((flags & EKRenderElement::RF_SPECULAR_COLORS) && mesh.m_pSpecularColours && mesh.m_nSpecularColourNum > 0)
    {
        colours = mesh.m_pSpecularColours;
        colourCount = mesh.m_nSpecularColourNum;
    }
    if (colours)
    {
        if (glIsEnabled(GL_LIGHTING))
            glEnable(GL_COLOR_MATERIAL);
        BindVBOColors(vbo, (int)colourCount, colours, force);
    }

    bool textured = false;
    // -1 means there is nothing to restore; 0 would not do, as it is a valid binding.
    GLint previousTexture = -1;
    if (flags & EKRenderElement::RF_TEXTURED)
    {
        // Set by the flag alone, so the white material and the clean-up further down apply even
        // when no texture could be bound.
        textured = true;
        // Only the first layer is drawn on this path.
        const EKLevelTextureUnit* unit = mesh.m_nTextureUnitNum > 0 ? mesh.m_pTextureUnits[0] : nullptr;
        EKTexture* texture = BoundTextureOf(unit);
        EKLevelTexCoordUnit* coordinates = texture ? CoordinatesOf(mesh, *unit) : nullptr;
        if (coordinates)
        {
            glEnable(GL_TEXTURE_2D);
            texture->BindTexture();
            if (multiTexture)
                glClientActiveTexture(GL_TEXTURE0);
            BindVBOTextCoord(vbo, coordinates->m_nComponents, (int)coordinates->m_nCount, coordinates->m_pData,
                             force);
            // Transparent textures are cut out by the alpha test set up before the draw.
            alphaTest = texture->IsTransparent();
        }
    }
    else if (colours && ((flags & EKRenderElement::RF_CONSTANT_COLOR) || opacity < 1.0f))
    {
        // The vertex colours times a constant colour whose alpha replaces theirs.
        textured = true;
        GLfloat constant[4] = {1.0f, 1.0f, 1.0f, opacity};
        if (flags & EKRenderElement::RF_CONSTANT_COLOR)
        {
            constant[0] = mesh.m_EntityColor.r;
            constant[1] = mesh.m_EntityColor.g;
            constant[2] = mesh.m_EntityColor.b;
            // A colour alpha of 0.8 at opacity 0.5 gives 0.4, and blending is then requested
            // below.
            constant[3] = mesh.m_EntityColor.a * opacity;
        }
        // A unit without a complete texture would skip its environment, so it gets the white one.
        glActiveTexture(GL_TEXTURE0);
        // Read before WhiteTexture, which binds its own texture when it first creates it.
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &previousTexture);
        glBindTexture(GL_TEXTURE_2D, WhiteTexture());
        glEnable(GL_TEXTURE_2D);
        glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, constant);
        // The RGB result is primary colour times constant. Neither factor samples the white
        // texture, which is there just to keep the unit working.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_MODULATE);
        glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_RGB, GL_PRIMARY_COLOR);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
        glTexEnvi(GL_TEXTURE_ENV, GL_SRC1_RGB, GL_CONSTANT);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
        CombineConstantAlpha();
        blend = constant[3] < 1.0f;
    }

    bool lighting = false;
    if ((flags & EKRenderElement::RF_NORMALS) && mesh.m_pNormals && mesh.m_nNormalNum > 0)
    {
        BindVBONormal(vbo, (int)mesh.m_nNormalNum, mesh.m_pNormals, force);
        glEnable(GL_LIGHTING);
        lighting = true;
    }
    else
    {
        // Without a normal array GL would light every vertex with the one current normal, giving a
        // flat and arbitrary shade.
        glDisable(GL_LIGHTING);
    }

    const EKMaterial* material = (flags & EKRenderElement::RF_MATERIAL) ? mesh.m_pMaterial : nullptr;
    if (material)
    {
        // Both colours are copies, as they are altered below for this draw alone.
        EKColor3 diffuse = material->GetDiffuse();
        diffuse.a *= opacity;
        EKColor3 ambient = material->GetAmbient();
        blend = blend || diffuse.a < 1.0f;
        if (lighting)
        {
            if (textured)
            {
                // The texture is multiplied by the lit colour, so a coloured material would tint
                // it; white keeps the texture's own colours, and the material still supplies the
                // alpha.
                diffuse.SetValue4f(1.0f, 1.0f, 1.0f, diffuse.a);
                ambient.SetValue4f(0.7f, 0.7f, 0.7f, ambient.a);
            }
            else if (ambient.r + ambient.g + ambient.b < 1e-5f)
            {
                // A model without ambient would be black on its unlit side.
                ambient.SetValue4f(0.5f * diffuse.r, 0.5f * diffuse.g, 0.5f * diffuse.b, ambient.a);
                // Must come after the ambient, which is derived from the unscaled diffuse: a
                // channel of 0.8 gives ambient 0.4 and diffuse 0.56.
                diffuse.SetValue4f(0.7f * diffuse.r, 0.7f * diffuse.g, 0.7f * diffuse.b, diffuse.a);
            }
            SetMaterial(GL_AMBIENT, ambient);
            SetMaterial(GL_DIFFUSE, diffuse);
            // Emission is GL state that outlasts a draw, so a glow set for another mesh has to be
            // cleared.
            SetMaterial(GL_EMISSION, 0.0f, 0.0f, 0.0f, 1.0f);
            SetMaterial(GL_SPECULAR, material->GetSpecular());
            glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::min(material->GetShininess(), 128.0f));
        }
        else
        {
            SetColour(diffuse);
        }
    }
    else
    {
        // Full white leaves a texture undimmed; an untextured mesh gets light grey.
        const float base = textured ? 1.0f : 0.7f;
        blend = blend || opacity < 1.0f;
        if (lighting)
        {
            SetMaterial(GL_EMISSION, 0.0f, 0.0f, 0.0f, 1.0f);
            SetMaterial(GL_AMBIENT, 0.0f, 0.0f, 0.0f, 1.0f);
            SetMaterial(GL_DIFFUSE, base, base, base, opacity);
            SetMaterial(GL_SPECULAR, 1.0f, 1.0f, 1.0f, 1.0f);
            glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 32.0f);
        }
        else
        {
            glColor4f(base, base, base, opacity);
        }
    }

    // Runs after the material so that the constant colour overrides the diffuse and ambient set
    // there. The material's specular and shininess stay in force.
    if (flags & EKRenderElement::RF_CONSTANT_COLOR)
    {
        EKColor3 colour(mesh.m_EntityColor.r, mesh.m_EntityColor.g, mesh.m_EntityColor.b,
                        mesh.m_EntityColor.a * opacity);
        if (lighting)
        {
            if (material && !textured)
            {
                // White stands for no tint and keeps the material's diffuse. Neighbouring floats
                // around 1 differ by far more than 1e-10, so in effect the channels must equal 1
                // exactly.
                const bool white = std::fabs(colour.r - 1.0f) <= 1e-10 && std::fabs(colour.g - 1.0f) <= 1e-10 &&
                                   std::fabs(colour.b - 1.0f) <= 1e-10;
                if (white)
                {
                    const EKColor3& diffuse = material->GetDiffuse();
                    colour.SetValue4f(diffuse.r, diffuse.g, diffuse.b, colour.a);
                }
                // Three alphas multiply: colour 0.8, opacity 0.5 and material 0.5 give 0.2.
                colour.a *= material->GetDiffuse().a;
            }
            SetMaterial(GL_DIFFUSE, colour);
            SetMaterial(GL_AMBIENT, colour);
        }
        // An unlit mesh takes its colour from here, replacing the material or grey colour set
        // above.
        SetColour(colour);
        blend = blend || colour.a < 1.0f;
    }

    if (blend)
        BlendSourceAlpha();
    if (alphaTest)
    {
        // Fragments with alpha of 0.1 or less are dropped before the depth write, so what lies
        // behind a texture's holes stays visible whatever the drawing order.
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(GL_GREATER, 0.1f);
    }
    // A device-wide setting of PFF_BOTH overrides the mesh's own front face.
    SetPolyFrontFace(m_nEntirePolygonFrontFace == PFF_BOTH ? PFF_BOTH : (PolygonFrontFace)mesh.m_nEntityFrontFace);
    SetPolygonMode((PolygonMode)mesh.m_nEntityPolygonMode);

    if (!mesh.m_bIndexed)
    {
        // GetInnerDrawType is called inside the branches, so the faces are counted once for the
        // path taken; the package branch does not call it.
        EKGraphicsDevice::CountDrawCall(), glDrawArrays(GetInnerDrawType(mesh), 0, (GLsizei)mesh.m_nVertexNum);
    }
    else if (mesh.m_pIndices16)
    {
        const bool forceIndices = usable && minBytes < (int64_t)mesh.m_nIndexNum * 2;
        DrawVBOElements(vbo, GetInnerDrawType(mesh), GL_UNSIGNED_SHORT, (int)mesh.m_nIndexNum, mesh.m_pIndices16,
                        forceIndices);
    }
    else if (mesh.m_pIndices32)
    {
        const bool forceIndices = usable && minBytes < (int64_t)mesh.m_nIndexNum * 4;
        DrawVBOElements(vbo, GetInnerDrawType(mesh), GL_UNSIGNED_INT, (int)mesh.m_nIndexNum, mesh.m_pIndices32,
                        forceIndices);
    }
    else
    {
        DrawIndexPackages(mesh);
    }

    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    if (colours)
    {
        glDisableClientState(GL_COLOR_ARRAY);
        glDisable(GL_COLOR_MATERIAL);
    }
    if (textured)
    {
        if (multiTexture)
            glClientActiveTexture(GL_TEXTURE0);
        // The combine mode would otherwise stay on the unit and recolour the next textured mesh.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisable(GL_TEXTURE_2D);
    }
    // Goes to unit 0, made active when the binding was saved, so state kept elsewhere about the
    // bound texture still holds.
    if (previousTexture >= 0)
        glBindTexture(GL_TEXTURE_2D, (GLuint)previousTexture);
    FinishVBORender(usable);
    if (blend)
        glDisable(GL_BLEND);
    if (alphaTest)
        glDisable(GL_ALPHA_TEST);
    // GL leaves the current colour undefined after a draw with a colour array, and a tint would
    // carry over into later unlit draws.
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

// Common start of the two paths below; the caller must have checked that the mesh has vertices,
// and must end with FinishNormalElement. Counts the faces and returns the GL primitive, so callers
// should not ask GetInnerDrawType again.
unsigned EKGraphicsDeviceGL::BeginNormalElement(EKRenderElement& mesh)
{
    EKVBO& vbo = mesh.m_VBO;
    const unsigned primitive = GetInnerDrawType(mesh);
    glLineWidth(mesh.m_fLineWidth);
    vbo.SetGraphicsDevice(this);
    BindVBOVertex(vbo, (int)mesh.m_nVertexNum, mesh.m_pVertices, 0);
    // Enabling the colour array without data would let GL read a stale pointer.
    if ((mesh.m_nRenderFlags & EKRenderElement::RF_DIFFUSE_COLORS) && mesh.m_pDiffuseColors &&
        mesh.m_nDiffuseColorNum > 0)
        BindVBOColors(vbo, (int)mesh.m_nDiffuseColorNum, mesh.m_pDiffuseColors, 0);
    return primitive;
}

// Undoes BeginNormalElement. Disabling a colour array that was not enabled has no effect, so it
// need not know which arrays were bound.
void EKGraphicsDeviceGL::FinishNormalElement()
{
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    FinishVBORender(0);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glLineWidth(1.0f);
}

// Plain path for positions with vertex colours or one constant colour: it binds no textures or
// normals and leaves the lighting state alone.
void EKGraphicsDeviceGL::RenderNormalElement(EKRenderElement* element)
{
    if (!element || element->m_nVertexNum == 0 || !element->m_pVertices)
        return;
    EKRenderElement& mesh = *element;
    EKVBO& vbo = mesh.m_VBO;
    const GLenum primitive = BeginNormalElement(mesh);
    const uint32_t flags = mesh.m_nRenderFlags;
    if (flags & EKRenderElement::RF_CONSTANT_COLOR)
    {
        const float alpha = mesh.m_fOpacity * mesh.m_Color.a;
        if (alpha < 1.0f)
            BlendSourceAlpha();
        glColor4f(mesh.m_Color.r, mesh.m_Color.g, mesh.m_Color.b, alpha);
    }
    SetPolyFrontFace((PolygonFrontFace)mesh.m_nFrontFace);
    SetPolygonMode((PolygonMode)mesh.m_nPolygonMode);

    // This path draws plain meshes and those with 16-bit indices.
    if (!mesh.m_bIndexed)
        EKGraphicsDevice::CountDrawCall(), glDrawArrays(primitive, 0, (GLsizei)mesh.m_nVertexNum);
    else if (mesh.m_pIndices16)
        DrawVBOElements(vbo, primitive, GL_UNSIGNED_SHORT, (int)mesh.m_nIndexNum, mesh.m_pIndices16, 0);

    glGetError();
    FinishNormalElement();
    // Done whether or not blending was enabled above, so the caller's blending is lost too.
    glDisable(GL_BLEND);
}

// Fuller variant of RenderNormalElement: adds texture layers with their matrices, normals with
// lighting, line types, 32-bit indices and index packages.
void EKGraphicsDeviceGL::RenderSmoothNormalElement(EKRenderElement* element)
{
    if (!element || element->m_nVertexNum == 0 || !element->m_pVertices)
        return;
    EKRenderElement& mesh = *element;
    EKVBO& vbo = mesh.m_VBO;
    const GLenum primitive = BeginNormalElement(mesh);
    const uint32_t flags = mesh.m_nRenderFlags;

    // Without multi-texturing the mesh is drawn untextured rather than with its first layer alone.
    const bool textured = (flags & EKRenderElement::RF_TEXTURED) && m_pSupport->IsSupportMultiTexture();
    if (textured)
        BindMeshLayers(mesh, true, true);

    if ((flags & EKRenderElement::RF_NORMALS) && mesh.m_pNormals && mesh.m_nNormalNum > 0)
    {
        BindVBONormal(vbo, (int)mesh.m_nNormalNum, mesh.m_pNormals, 0);
        glEnable(GL_LIGHTING);
    }

    bool blend = false;
    const EKColor3& colour = mesh.m_Color;
    const float alpha = mesh.m_fOpacity * colour.a;
    // Asks GL rather than the mesh's flags, so lighting that the caller had enabled also counts
    // for a mesh without normals.
    if (glIsEnabled(GL_LIGHTING))
    {
        // One colour feeds both terms: a channel of 0.8 gives ambient 0.4 and diffuse 0.56. Black
        // specular below removes highlights, so the surface looks matt.
        SetMaterial(GL_AMBIENT, 0.5f * colour.r, 0.5f * colour.g, 0.5f * colour.b, alpha);
        SetMaterial(GL_DIFFUSE, 0.7f * colour.r, 0.7f * colour.g, 0.7f * colour.b, alpha);
        SetMaterial(GL_SPECULAR, 0.0f, 0.0f, 0.0f, 1.0f);
        SetMaterial(GL_EMISSION, 0.0f, 0.0f, 0.0f, 1.0f);
        glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 32.0f);
        blend = alpha < 1.0f;
        if (blend)
            BlendSourceAlpha();
    }
    else
    {
        glColor4f(colour.r, colour.g, colour.b, alpha);
    }
    SetPolyFrontFace((PolygonFrontFace)mesh.m_nFrontFace);
    SetPolygonMode((PolygonMode)mesh.m_nPolygonMode);
    SetLineType((EKELineType)mesh.m_nLineType);

    if (!mesh.m_bIndexed)
        EKGraphicsDevice::CountDrawCall(), glDrawArrays(primitive, 0, (GLsizei)mesh.m_nVertexNum);
    else if (mesh.m_pIndices16)
        DrawVBOElements(vbo, primitive, GL_UNSIGNED_SHORT, (int)mesh.m_nIndexNum, mesh.m_pIndices16, 0);
    else if (mesh.m_pIndices32)
        DrawVBOElements(vbo, primitive, GL_UNSIGNED_INT, (int)mesh.m_nIndexNum, mesh.m_pIndices32, 0);
    else
        DrawIndexPackages(mesh);

    glGetError();
    if (textured)
    {
        // Covers the same number of units that BindMeshLayers went through. The model-view mode is
        // chosen again so that later matrix calls do not land on a texture matrix.
        ResetLayerUnits((int)LayerCount(mesh));
        glMatrixMode(GL_MODELVIEW);
    }
    // Left enabled, the normal array would point at this mesh's data during later draws.
    glDisableClientState(GL_NORMAL_ARRAY);
    FinishNormalElement();
    // Ends any dash pattern, so later lines come out solid.
    glDisable(GL_LINE_STIPPLE);
    if (blend)
        glDisable(GL_BLEND);
    // Lighting is off on return even if the caller had it on; a caller that needs it must enable
    // it again.
    if (glIsEnabled(GL_LIGHTING))
        glDisable(GL_LIGHTING);
}

} // namespace EKC
