/*
 * Sets up flat two-dimensional drawing by replacing the projection and model-view matrices, either
 * on the matrix stacks or in place. Each push needs one PopOrthoFrame; LoadOrthoFrame needs none,
 * as it overwrites the current matrices.
 */
#include "ekorthoframegl.h"

#include <epoxy/gl.h>

namespace EKC {

void PushOrthoFrame(double left, double right, double bottom, double top, double nearValue)
{
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(left, right, bottom, top, nearValue, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
}

void PushViewportOrthoFrame(const int* viewport, double nearValue)
{
    // Turns sizes into edges: viewport (10, 20, 300, 200) spans 10 to 310 and 20 to 220.
    PushOrthoFrame(viewport[0], viewport[0] + viewport[2], viewport[1], viewport[1] + viewport[3], nearValue);
}

void PopOrthoFrame()
{
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

void LoadOrthoFrame(double left, double right, double bottom, double top)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(left, right, bottom, top, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void DrawTexturedQuad(int left, int right, int height)
{
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2i(left, 0);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2i(right, 0);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2i(right, height);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2i(left, height);
    glEnd();
}

void PushTargetOrtho(double width, double height)
{
    PushOrthoFrame(0.0, width, 0.0, height);
    // PopOrthoFrame restores only the matrices, so a caller that needs these switches on again
    // must enable them itself.
    glDisable(GL_MULTISAMPLE);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_FOG);
}

} // namespace EKC
