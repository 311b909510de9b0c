/*
 * Sets up fixed-function texture units so that each layer covers the one before it, and puts the
 * units back afterwards. The functions act on whichever unit is active, so callers select it
 * first.
 */
#include "eklayerunitsgl.h"

#include <epoxy/gl.h>

#include "ekleveltextureunit.h"

namespace EKC {

// Has an effect only while the unit's mode is GL_COMBINE.
void CombineConstantAlpha()
{
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_REPLACE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_CONSTANT);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
}

void CombineOverPrevious()
{
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    // Computes source0 * source2 + source1 * (1 - source2): texture 0.8 over previous 0.4 at
    // texture alpha 0.25 gives 0.5.
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_INTERPOLATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_PREVIOUS);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE2_RGB, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND2_RGB, GL_SRC_ALPHA);
    CombineConstantAlpha();
}

void LoadLayerTextureMatrix(const EKLevelTextureUnit& layer)
{
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    // Coordinates are scaled first, then moved: 0.5 with scale 0.25 and translation 0.5 becomes
    // 0.625.
    glTranslated(layer.m_vTranslate.x, layer.m_vTranslate.y, layer.m_vTranslate.z);
    glScaled(layer.m_vScale.x, layer.m_vScale.y, layer.m_vScale.z);
}

void ResetLayerUnits(int count)
{
    for (int unit = 0; unit < count; ++unit)
    {
        glActiveTexture(GL_TEXTURE0 + unit);
        // Coordinate arrays follow the client-side unit, the other state the server-side one, so
        // both are switched.
        glClientActiveTexture(GL_TEXTURE0 + unit);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        glDisable(GL_TEXTURE_2D);
    }
    glActiveTexture(GL_TEXTURE0);
    glClientActiveTexture(GL_TEXTURE0);
}

} // namespace EKC
