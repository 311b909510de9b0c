// Terrain tiles with stacked image layers, and painting vector data and layers into tile textures.
#include <epoxy/gl.h>

#include "ekgraphicsdevicegl.h"
#include "ekblendgl.h"
#include "eklayerunitsgl.h"
#include "ekorthoframegl.h"
#include "ekrect.h"
#include "ekrenderelement.h"
#include "ekshader.h"
#include "eksupportgl.h"
#include "ektexture.h"

namespace EKC {

namespace {

// Sampler n reads texture unit n. This fits BindTileLayers, which hands out units from 0 upwards
// without gaps.
const int kLayerUnits[8] = {0, 1, 2, 3, 4, 5, 6, 7};

// Texture coordinates of the fill quad (0, h), (0, 0), (w, h), (w, 0).
const float kQuadCoords[8] = {0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f};

// Unit 0 combines the texture with the constant colour (firstCombine: GL_MODULATE or
// GL_REPLACE); every unit above lays its texture over the previous result by the texture's
// alpha. The alpha is the constant's on every unit.
void LayerCombiner(int unit, const EKColor3& envColour, unsigned firstCombine)
{
    // Texture environment calls act on the active unit, so the caller must select the unit with
    // glActiveTexture first.
    const GLfloat env[4] = {envColour.r, envColour.g, envColour.b, envColour.a};
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, env);
    if (unit != 0)
    {
        CombineOverPrevious();
        return;
    }
    // With GL_MODULATE the colour is texture times constant, so 0.8 and 0.5 give 0.4. With
    // GL_REPLACE just source 0 counts and the constant's colour has no effect.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, (GLint)firstCombine);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_CONSTANT);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
    CombineConstantAlpha();
}

// The layer units reset with the model-view selected again; in any case texturing and
// coordinates off on the active unit.
void EndLayerUnits(int count, bool multiTexture)
{
    if (multiTexture)
    {
        ResetLayerUnits(count);
        glMatrixMode(GL_MODELVIEW);
    }
    glDisable(GL_TEXTURE_2D);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

// Finds the coordinate set a layer refers to by index, so several layers can share one set. Null
// covers an index out of range, a missing set and a set without data, and the callers skip the
// layer in each case.
const EKLevelTexCoordUnit* CoordsOf(const EKRenderElement& element, const EKLevelTextureUnit& layer)
{
    if (layer.m_nTexCoordUnit >= EKRenderElement::kMaxUnits)
        return nullptr;
    const EKLevelTexCoordUnit* coords = element.m_pTexCoordUnits[layer.m_nTexCoordUnit];
    return coords && coords->m_pData ? coords : nullptr;
}

// The material takes effect while lighting is on. White ambient and diffuse pass the light's
// colour on unchanged, which leaves the tile's own colours to its textures.
void TileMaterial()
{
    const GLfloat white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const GLfloat black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, white);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, black);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, white);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 32.0f);
}

// Positions, and normals when asked for and present; lighting goes off without them.
void TileArrays(const EKRenderElement& tile)
{
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, tile.m_pVertices);
    // Without a normal array the lighting would use the one current normal for the whole tile,
    // which says nothing about the terrain's slopes.
    if ((tile.m_nEntityFlags & EKRenderElement::RF_NORMALS) && tile.m_pNormals)
    {
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, 0, tile.m_pNormals);
    }
    else
    {
        glDisable(GL_LIGHTING);
    }
}

} // namespace

// Binds the usable layers to consecutive texture units and returns how many were used, 0 without
// multitexturing. With a program the layer opacities go to the shader, otherwise the fixed
// combiners do the mixing. blend can be switched on here but is not switched off, and it is left
// alone when there is a program.
int EKGraphicsDeviceGL::BindTileLayers(const EKRenderElement& element, EKShader* program, const EKColor3& envColour,
                                       unsigned firstCombine, const float* quadCoords, float (&opaque)[8], bool& blend)
{
    if (!m_pSupport->IsSupportMultiTexture())
        return 0;
    int unit = 0;
    // Runs from the last entry to the first, so the last layer is the bottom one on unit 0 and the
    // first ends up on top. With three entries of which the middle one has no texture, entry 2
    // goes to unit 0, entry 0 to unit 1, and the result is 2.
    for (int i = (int)element.m_nTextureUnitNum - 1; i >= 0; --i)
    {
        const EKLevelTextureUnit* layer = element.m_pTextureUnits[i];
        if (!layer || !layer->m_pTexture || !layer->m_pTexture->IsBinded())
            continue;
        // Given quad coordinates serve each layer in place of the element's own sets, so a layer
        // without a set is still drawn in that case.
        const EKLevelTexCoordUnit* coords = quadCoords ? nullptr : CoordsOf(element, *layer);
        if (!quadCoords && !coords)
            continue;
        glActiveTexture(GL_TEXTURE0 + unit);
        glEnable(GL_TEXTURE_2D);
        layer->m_pTexture->BindTexture();
        if (program)
        {
            // Indexed by unit and not by layer, so the values stay in step with the textures when
            // entries are skipped. There are eight slots, so an element drawn with a program may
            // have at most eight usable layers.
            opaque[unit] = layer->m_fOpacity;
        }
        else
        {
            LayerCombiner(unit, envColour, firstCombine);
            blend = blend || envColour.a < 1.0f;
        }
        LoadLayerTextureMatrix(*layer);
        // Selects the model-view again, so that matrix calls made later do not land on a texture
        // matrix.
        glMatrixMode(GL_MODELVIEW);
        // The coordinate pointer and its enable belong to the client unit, which glActiveTexture
        // does not change. Both selectors must name the same unit.
        glClientActiveTexture(GL_TEXTURE0 + unit);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        if (quadCoords)
            glTexCoordPointer(2, GL_FLOAT, 0, quadCoords);
        else
            glTexCoordPointer(coords->m_nComponents, GL_FLOAT, 0, coords->m_pData);
        ++unit;
    }
    // Sends the full array. Slots without a layer keep the 0 with which the callers fill it.
    if (program)
        program->Update1fvUniform("layerOpaque", 8, opaque);
    return unit;
}

// Draws a tile with its whole layer list: arrays first, then layers and blending, then the draw,
// then the state is undone. The program is not enabled here, unlike in BeginRasterlizeTileData. A
// tile without vertices returns before any state changes.
void EKGraphicsDeviceGL::RenderTerrainTile(EKShader* program, EKRenderElement* tile)
{
    if (!tile || tile->m_nVertexNum == 0 || !tile->m_pVertices)
        return;
    TileArrays(*tile);
    const bool textured = (tile->m_nRenderFlags & EKRenderElement::RF_TEXTURED) != 0;
    bool blend = false;
    if (textured)
    {
        const float opacity = tile->m_fOpacity;
        const bool coloured = (tile->m_nRenderFlags & EKRenderElement::RF_CONSTANT_COLOR) != 0;
        const EKColor3& c = tile->m_Color;
        // The tile's opacity and the colour's alpha multiply: 0.5 and 0.5 give 0.25. Without a
        // colour, white leaves the texture unchanged under GL_MODULATE and just the opacity acts.
        const EKColor3 envColour =
            coloured ? EKColor3(c.r, c.g, c.b, opacity * c.a) : EKColor3(1.0f, 1.0f, 1.0f, opacity);
        if (program)
        {
            program->Update1iUniform("layerCount", (int)tile->m_nTextureUnitNum);
            program->Update1ivUniform("layerTexs", 8, kLayerUnits);
            // An uncoloured but translucent tile takes this branch too, with white, because its
            // opacity has no other way into the program. The other branch must send 0, since a
            // uniform keeps its value from the tile before.
            if (coloured || opacity < 1.0f)
            {
                program->Update4fUniform("terrainColor", envColour.r, envColour.g, envColour.b, envColour.a);
                program->Update1iUniform("bUseColor", 1);
            }
            else
            {
                program->Update1iUniform("bUseColor", 0);
            }
            // Decided here because BindTileLayers leaves blend alone when there is a program.
            blend = envColour.a < 1.0f;
        }
        float opaque[8] = {};
        BindTileLayers(*tile, program, envColour, GL_MODULATE, nullptr, opaque, blend);
        if (blend)
            BlendSourceAlpha();
    }
    SetPolyFrontFace((PolygonFrontFace)tile->m_nFrontFace);
    SetPolygonMode((PolygonMode)tile->m_nPolygonMode);
    TileMaterial();
    // Without 16-bit indices nothing is drawn, but the state set above is still undone below.
    // Three indices make one face, so 60 indices add 20 to the count.
    if (tile->m_pIndices16 && tile->m_nIndexNum > 0)
    {
        m_nFaceCount += tile->m_nIndexNum / 3;
        EKGraphicsDevice::CountDrawCall(), glDrawElements(GL_TRIANGLES, (GLsizei)tile->m_nIndexNum, GL_UNSIGNED_SHORT, tile->m_pIndices16);
    }
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    if (textured)
        EndLayerUnits((int)tile->m_nTextureUnitNum, m_pSupport->IsSupportMultiTexture());
    if (blend)
        glDisable(GL_BLEND);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

// Draws a tile with two textures supplied by the caller instead of the tile's layer list, with an
// optional alpha test. Opacity reaches an enabled program as a uniform and otherwise goes through
// the current colour.
void EKGraphicsDeviceGL::RenderTerrainTile(EKShader* program, EKRenderElement* tile, EKTexture* (&textures)[2],
                                           unsigned char alphaTest)
{
    if (!tile || tile->m_nVertexNum == 0 || !tile->m_pVertices)
        return;
    TileArrays(*tile);
    if ((tile->m_nRenderFlags & EKRenderElement::RF_DIFFUSE_COLORS) && tile->m_pDiffuseColors)
    {
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(4, GL_UNSIGNED_BYTE, 0, tile->m_pDiffuseColors);
    }
    const bool textured = (tile->m_nRenderFlags & EKRenderElement::RF_TEXTURED) != 0;
    if (textured)
    {
        for (int i = 0; i < 2; ++i)
        {
            // A texture that cannot be used leaves its unit empty and the other one does not move
            // up, so textures[1] stays on unit 1.
            if (!textures[i] || !textures[i]->IsBinded())
                continue;
            glActiveTexture(GL_TEXTURE0 + i);
            glEnable(GL_TEXTURE_2D);
            textures[i]->BindTexture();
        }
        glClientActiveTexture(GL_TEXTURE0);
        const EKLevelTexCoordUnit* coords = tile->m_pTexCoordUnits[0];
        if (coords && coords->m_pData)
        {
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(coords->m_nComponents, GL_FLOAT, 0, coords->m_pData);
        }
    }

    const float opacity = tile->m_fOpacity;
    const bool coloured = (tile->m_nRenderFlags & EKRenderElement::RF_CONSTANT_COLOR) != 0;
    const EKColor3& c = tile->m_Color;
    const float o = coloured ? opacity * c.a : opacity;
    bool blend = o < 1.0f;
    bool alpha = alphaTest != 0;
    // A program that is given but not enabled counts as none, and the fixed path sets the colour.
    if (program && program->IsEnabled())
    {
        // The limit of 0.0011 below lies just above the 0.001 at which glAlphaFunc cuts, so the
        // test is dropped for opacities that would come out at or under the cut.
        program->Update1fUniform("fOpaque", o);
        if (blend)
            alpha = alpha && o >= 0.0011f;
    }
    else
    {
        if (coloured)
            glColor4f(c.r, c.g, c.b, o);
        else if (blend)
            glColor4f(1.0f, 1.0f, 1.0f, o);
        // A nearly invisible tile would lose every fragment to the alpha test.
        if (blend)
            alpha = alpha && !(opacity < 0.0011f);
    }
    if (alpha)
    {
        // Discards fragments with an alpha of 0.001 or less, so transparent texels write neither
        // colour nor depth.
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(GL_GREATER, 0.001f);
    }
    if (blend)
        BlendSourceAlpha();

    SetPolyFrontFace((PolygonFrontFace)tile->m_nFrontFace);
    SetPolygonMode((PolygonMode)tile->m_nPolygonMode);
    if (tile->m_pIndices16 && tile->m_nIndexNum > 0)
    {
        m_nFaceCount += tile->m_nIndexNum / 3;
        EKGraphicsDevice::CountDrawCall(), glDrawElements(GL_TRIANGLES, (GLsizei)tile->m_nIndexNum, GL_UNSIGNED_SHORT, tile->m_pIndices16);
    }

    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    if (textured)
    {
        // Counts down so that unit 0 is the active one afterwards, ready for code that uses a
        // single texture. Both units are cleared, including one that was skipped above.
        for (int i = 1; i >= 0; --i)
        {
            glActiveTexture(GL_TEXTURE0 + i);
            glBindTexture(GL_TEXTURE_2D, 0);
            glDisable(GL_TEXTURE_2D);
        }
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    if (alpha)
        glDisable(GL_ALPHA_TEST);
    if (blend)
        glDisable(GL_BLEND);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

void EKGraphicsDeviceGL::CreateTileFBO(EKTexture* texture, int)
{
    if (!IsUseFBO() || !texture || !texture->IsBinded())
        return;
    GLuint fbo = 0;
    glGenFramebuffersEXT(1, &fbo);
    // Id 0 stands for the window's own framebuffer, to which a texture cannot be attached.
    if (fbo == 0)
        return;
    BeginUseFBO((int)fbo);
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, texture->GetBindID(), 0);
    glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT);
    EndUseFBO();
    // Nobody receives the id, so keeping it would only leak the object.
    glDeleteFramebuffersEXT(1, &fbo);
}

// Opens a painting pass into target: clears it, draws the base layers and sets up the area's
// coordinates. RasterlizeRender then adds elements, and EndRasterlizeTileData must close the pass
// with the same fbo and target, since it pops the attributes and the ortho frame pushed here. With
// fbo 0 or less the drawing goes to the current framebuffer and is copied at the end.
void EKGraphicsDeviceGL::BeginRasterlizeTileData(int fbo, EKShader* program, EKTexture* target,
                                                 const EKRect2d& area, EKRenderElement* base)
{
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    const int w = target->GetWidth();
    const int h = target->GetHeight();
    if (fbo > 0)
    {
        BeginUseFBO(fbo);
        glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, target->GetBindID(),
                                  0);
    }
    glViewport(0, 0, w, h);
    // Alpha 0 keeps the places that nothing is painted on transparent in the tile texture.
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    PushTargetOrtho(w, h);
    // Elements are painted over one another in call order. Depth writes would let an earlier
    // element hide a later one.
    glDepthMask(GL_FALSE);
    glEnableClientState(GL_VERTEX_ARRAY);

    if (base && (base->m_nRenderFlags & EKRenderElement::RF_TEXTURED) && base->m_nTextureUnitNum > 0)
    {
        // The corners run in the same order as kQuadCoords, so v 1 falls on y = h. Client arrays
        // are read at the draw call, so this local array only has to last until then, and
        // RasterlizeRender sets its own pointer.
        const float quad[12] = {0.0f, (float)h, 0.0f, 0.0f, 0.0f, 0.0f, (float)w, (float)h, 0.0f, (float)w, 0.0f, 0.0f};
        glVertexPointer(3, GL_FLOAT, 0, quad);
        if (program)
        {
            program->EnableShader();
            program->Update1iUniform("layerCount", (int)base->m_nTextureUnitNum);
            program->Update1ivUniform("layerTexs", 8, kLayerUnits);
            program->Update1iUniform("bUseColor", 0);
        }
        float opaque[8] = {};
        bool blend = false;
        // GL_REPLACE copies the bottom layer unchanged, and the constant's alpha of 1 leaves blend
        // false, so its value is not looked at afterwards.
        const int used = BindTileLayers(*base, program, EKColor3(1.0f, 1.0f, 1.0f, 1.0f), GL_REPLACE, kQuadCoords,
                                        opaque, blend);
        SetPolyFrontFace(PFF_COUNTER_CLOCKWISE);
        SetPolygonMode(PM_SOLID);
        // Four strip vertices make two triangles.
        m_nFaceCount += 2;
        EKGraphicsDevice::CountDrawCall(), glDrawElements(GL_TRIANGLE_STRIP, 4, GL_UNSIGNED_SHORT, m_QuadIndices);
        // Takes the number of units really bound, which is smaller than the layer count when
        // entries were skipped.
        EndLayerUnits(used, m_pSupport->IsSupportMultiTexture());
        if (program)
            program->DisableShader();
    }

    // The base quad was laid out in texels. From here on the projection covers the area's own
    // coordinates, in which the elements are given.
    LoadOrthoFrame(area.left, area.right, area.bottom, area.top);
    // Smoothing puts the edge coverage into alpha, so it shows on elements that are drawn with
    // blending.
    glEnable(GL_LINE_SMOOTH);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glEnable(GL_POINT_SMOOTH);
    glHint(GL_POINT_SMOOTH_HINT, GL_NICEST);
}

// Paints one element into the pass opened by BeginRasterlizeTileData, which has already enabled
// the vertex array and set the area projection. Elements without vertices are ignored.
void EKGraphicsDeviceGL::RasterlizeRender(EKRenderElement* element, unsigned char local, unsigned char blend,
                                          const EKRect2d& area)
{
    if (!element || element->m_nVertexNum == 0)
        return;
    const EKVec3d& origin = element->m_vOrigin;
    if (local)
    {
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        // Local mode starts the projection at 0 and takes the area's corner off the translation
        // instead. With left 500000 and an origin of 500010 the translation is 10, which keeps
        // large coordinates from costing precision in single-precision matrices. The picture
        // covers the same area in both modes.
        glOrtho(0.0, area.Width(), 0.0, area.Height(), -1.0, 1.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslated(origin.x - area.left, origin.y - area.bottom, 0.0);
    }
    else
    {
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslated(origin.x, origin.y, 0.0);
    }
    const GLenum primitive = GetInnerDrawType(*element);
    glDisable(GL_TEXTURE_2D);

    // The element's stride counts the bytes between two positions, while GL wants the distance
    // from start to start, hence the 12 bytes of three floats: 4 becomes 16. Zero must stay zero,
    // which GL takes as tightly packed.
    const GLsizei vertexStride = element->m_nVertexStride ? (GLsizei)element->m_nVertexStride + 12 : 0;
    glVertexPointer(3, GL_FLOAT, vertexStride, element->m_pVertices);
    // Only this element's colours: an array left on from an earlier element would be read through
    // its stale pointer.
    if ((element->m_nRenderFlags & EKRenderElement::RF_DIFFUSE_COLORS) && element->m_pDiffuseColors)
    {
        // Same rule with the 4 bytes of one colour: a gap of 12 becomes a stride of 16.
        const GLsizei colourStride = element->m_nDiffuseColorStride ? (GLsizei)element->m_nDiffuseColorStride + 4 : 0;
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(4, GL_UNSIGNED_BYTE, colourStride, element->m_pDiffuseColors);
    }
    else
    {
        glDisableClientState(GL_COLOR_ARRAY);
    }

    const bool textured = (element->m_nRenderFlags & EKRenderElement::RF_TEXTURED) != 0;
    const bool multiTexture = m_pSupport->IsSupportMultiTexture();
    if (textured && multiTexture)
    {
        for (int i = 0; i < (int)element->m_nTextureUnitNum && i < EKRenderElement::kMaxUnits; ++i)
        {
            const EKLevelTextureUnit* layer = element->m_pTextureUnits[i];
            if (!layer || !layer->m_pTexture)
                continue;
            // Loading comes before the IsBinded test, so a texture that is not bound yet gets its
            // chance instead of being skipped at once.
            layer->m_pTexture->LoadTexture((unsigned char)1);
            const EKLevelTexCoordUnit* coords = CoordsOf(*element, *layer);
            if (!layer->m_pTexture->IsBinded() || !coords)
                continue;
            // The unit is the layer's index here, so a skipped layer leaves a hole, whereas
            // BindTileLayers closes up.
            glActiveTexture(GL_TEXTURE0 + i);
            glEnable(GL_TEXTURE_2D);
            layer->m_pTexture->BindTexture();
            LoadLayerTextureMatrix(*layer);
            glMatrixMode(GL_MODELVIEW);
            glClientActiveTexture(GL_TEXTURE0 + i);
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            BindVBOTextCoord(element->m_VBO, coords->m_nComponents, (int)coords->m_nCount, coords->m_pData, 0);
        }
    }
    if (element->m_nRenderFlags & EKRenderElement::RF_CONSTANT_COLOR)
    {
        const EKColor3& c = element->m_Color;
        glColor4f(c.r, c.g, c.b, element->m_fOpacity * c.a);
    }
    SetPolyFrontFace((PolygonFrontFace)element->m_nFrontFace);
    SetPolygonMode((PolygonMode)element->m_nPolygonMode);
    // Blending is set either way, because the setting of the element painted before would
    // otherwise carry over.
    if (blend)
        BlendSourceAlpha();
    else
        glDisable(GL_BLEND);
    glLineWidth(element->m_fLineWidth);
    SetLineType((EKELineType)element->m_nLineType);

    if (element->m_bIndexed)
    {
        // An indexed element without 16-bit indices draws nothing but still runs through the
        // clean-up below.
        if (element->m_pIndices16)
            EKGraphicsDevice::CountDrawCall(), glDrawElements(primitive, (GLsizei)element->m_nIndexNum, GL_UNSIGNED_SHORT, element->m_pIndices16);
    }
    else
    {
        EKGraphicsDevice::CountDrawCall(), glDrawArrays(primitive, 0, (GLsizei)element->m_nVertexNum);
    }

    // The full layer count is passed because skipped layers leave holes, and a count of bound
    // units could miss the highest one.
    if (textured)
        EndLayerUnits((int)element->m_nTextureUnitNum, multiTexture);
    // Brings back the area projection for the next element. The model-view needs no restoring
    // between elements, since each one starts from the identity.
    if (local)
    {
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
    }
}

// Closes the pass and makes sure the picture is in target. With an fbo the texture was the drawing
// surface and already holds it; otherwise the pixels are copied from the back buffer, so this must
// run before anything else is drawn there.
void EKGraphicsDeviceGL::EndRasterlizeTileData(int fbo, EKTexture* target)
{
    // Client array switches are not covered by glPushAttrib, so the pop below would leave them on.
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    if (fbo <= 0)
    {
        glEnable(GL_TEXTURE_2D);
        if (target->IsBinded())
        {
            target->BindTexture();
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glReadBuffer(GL_BACK);
            // Copies the lower left corner of the buffer, the region covered by the viewport of
            // the pass. The call fills existing storage and creates none, so target must already
            // have its full size.
            glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, target->GetWidth(), target->GetHeight());
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        }
        glDisable(GL_TEXTURE_2D);
    }
    else
    {
        EndUseFBO();
    }
    // Undoes the viewport, clear colour, depth mask and smoothing set by BeginRasterlizeTileData,
    // and then its ortho frame.
    glPopAttrib();
    PopOrthoFrame();
}

} // namespace EKC
