/*
 * Brackets drawing into a texture target with saved projection and model-view matrices. The
 * disabled states are not saved, so they stay off after PopTargetOrtho.
 */
#include "ektargetorthogl.h"

#include <epoxy/gl.h>

namespace EKC {

void PushTargetOrtho(double width, double height)
{
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, width, 0.0, height, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_MULTISAMPLE);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_FOG);
}

void PopTargetOrtho()
{
    // Each matrix mode has its own stack, so each is selected before its pop.
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

} // namespace EKC
