// Matrices, projection and picking of EKGraphicsDeviceGL.
#include "ekgraphicsdevicegl.h"

#include <epoxy/gl.h>
#include <GL/glu.h>

#include "ekviewport.h"

namespace EKC {

namespace {

// The field of view arrives in radians while gluPerspective takes degrees: 1.0472 becomes about
// 60.
constexpr double kDegreesPerRadian = 57.29577951308232;

// The eye, the point one unit ahead and the point one unit above the eye, in world space.
void EyeOfView(const EKMatrix4d& view, EKVec3d& eye, EKVec3d& centre, EKVec3d& upPoint)
{
    // The inverse of a view takes eye-space points back to world space, where the eye-space origin
    // is the eye itself and -z is the viewing direction.
    const EKMatrix4d inverse = view.Invert();
    eye = EKVec3d(0.0, 0.0, 0.0).MultiplyMatrix(inverse);
    centre = EKVec3d(0.0, 0.0, -1.0).MultiplyMatrix(inverse);
    upPoint = EKVec3d(0.0, 1.0, 0.0).MultiplyMatrix(inverse);
}

void CurrentTransform(double* modelView, double* projection, GLint* viewport)
{
    glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
}

} // namespace

// Copies in storage order, so matrix[3][0] lands in out[12], the slot GL reads as the x
// translation because it takes columns first. The matrices that are loaded into GL go through this
// layout.
void EKGraphicsDeviceGL::MakeRowGLMatrix(double* out, const EKMatrix4d& matrix)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out[4 * i + j] = matrix[i][j];
}

// Swaps rows and columns on the way: here matrix[0][3] is the element that lands in out[12].
// GetPickTransform builds its arrays with this one.
void EKGraphicsDeviceGL::MakeColGLMatrix(double* out, const EKMatrix4d& matrix)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out[4 * j + i] = matrix[i][j];
}

// Same element order as MakeColGLMatrix, narrowed to float.
void EKGraphicsDeviceGL::MakeGLMatrix(float* out, const EKMatrix4d& matrix)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out[4 * j + i] = (float)matrix[i][j];
}

// Recorded on the device without touching GL state.
void EKGraphicsDeviceGL::SetWorldMatrix(const EKMatrix4d& matrix)
{
    m_WorldMatrix = matrix;
}

// Besides loading GL, keeps a copy in m_ViewMatrix, from which GetPickTransform works without
// reading GL back.
void EKGraphicsDeviceGL::SetViewMatrix(const EKMatrix4d& matrix)
{
    double gl[16];
    MakeRowGLMatrix(gl, matrix);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(gl);
    m_ViewMatrix = matrix;
}

// Changes GL's matrix and leaves m_ViewMatrix alone; a caller that wants picking to follow must
// record the view itself, as the overload below does.
void EKGraphicsDeviceGL::SetLookAtViewMatrix(const EKVec3d& eye, const EKVec3d& centre, const EKVec3d& up)
{
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(eye.x, eye.y, eye.z, centre.x, centre.y, centre.z, up.x, up.y, up.z);
}

void EKGraphicsDeviceGL::SetLookAtViewMatrix(const EKMatrix4d& view)
{
    m_ViewMatrix = view;
    EKVec3d eye, centre, upPoint;
    EyeOfView(view, eye, centre, upPoint);
    // gluLookAt wants an up direction, not a point, hence the subtraction of the eye.
    SetLookAtViewMatrix(eye, centre, upPoint - eye);
}

// Mirrors the camera in the plane z = 0: an eye at z 10 looking at z 9 becomes an eye at -10
// looking at -9. m_ViewMatrix keeps the unreflected view, so picking with the recorded view is
// unaffected.
void EKGraphicsDeviceGL::SetReflectZViewMatrix(const EKMatrix4d& view)
{
    EKVec3d eye, centre, upPoint;
    EyeOfView(view, eye, centre, upPoint);
    eye.z = -eye.z;
    centre.z = -centre.z;
    upPoint.z = -upPoint.z;
    SetLookAtViewMatrix(eye, centre, upPoint - eye);
}

// GL rejects a near or far value that is not positive, or equal opposite sides, and the identity
// loaded just before then stays. The projection stack is left as the current one.
void EKGraphicsDeviceGL::SetFrustum(int left, int right, int bottom, int top, int nearValue, int farValue)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(left, right, bottom, top, nearValue, farValue);
}

void EKGraphicsDeviceGL::SetProjectionMatrix(const EKMatrix4d& matrix)
{
    double gl[16];
    MakeRowGLMatrix(gl, matrix);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(gl);
    // Later matrix calls that do not choose a mode would otherwise change the projection.
    glMatrixMode(GL_MODELVIEW);
    m_ProjectionMatrix = matrix;
}

void EKGraphicsDeviceGL::ConvertProjectionMatrix(const EKMatrix4d& matrix, EKMatrix4d& result, unsigned char)
{
    result = matrix;
}

void EKGraphicsDeviceGL::MakeProjectionMatrix(const double& fovy, double aspect, double nearValue, double farValue,
                                              EKMatrix4d&, unsigned char)
{
    // Works on GL's own projection matrix and leaves GL_PROJECTION current; m_ProjectionMatrix is
    // not updated, so picking does not see this projection.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(fovy * kDegreesPerRadian, aspect, nearValue, farValue);
}

void EKGraphicsDeviceGL::MakeOrhtoMatrix(double left, double right, double bottom, double top, double nearValue,
                                         double farValue, EKMatrix4d& out)
{
    out[0][0] = 2.0 / (right - left);
    out[1][1] = 2.0 / (top - bottom);
    out[2][2] = -2.0 / (farValue - nearValue);
    out[0][3] = -(left + right) / (right - left);
    out[1][3] = -(bottom + top) / (top - bottom);
    out[2][3] = -(nearValue + farValue) / (farValue - nearValue);
    out[3][3] = -1.0;
}

// Uses the matrices and viewport GL holds at the moment of the call, not the recorded ones. Window
// y counts from the bottom.
void EKGraphicsDeviceGL::Project(const EKVec3d& point, EKVec3d& window)
{
    double modelView[16], projection[16];
    GLint viewport[4];
    CurrentTransform(modelView, projection, viewport);
    gluProject(point.x, point.y, point.z, modelView, projection, viewport, &window.x, &window.y, &window.z);
}

// Reverse of Project under the same GL state; window.z is the depth, 0 at the near plane and 1 at
// the far plane with the default depth range.
void EKGraphicsDeviceGL::UnProject(const EKVec3d& window, EKVec3d& point)
{
    double modelView[16], projection[16];
    GLint viewport[4];
    CurrentTransform(modelView, projection, viewport);
    gluUnProject(window.x, window.y, window.z, modelView, projection, viewport, &point.x, &point.y, &point.z);
}

// Takes the whole transform from its arguments, so it works for a view that is not loaded in GL.
// The viewport must not be null.
void EKGraphicsDeviceGL::UnProject(const EKVec3d& window, EKVec3d& point, EKMatrix4d& view, EKMatrix4d& projection,
                                   EKViewport* viewport)
{
    double glView[16], glProjection[16];
    MakeRowGLMatrix(glView, view);
    MakeRowGLMatrix(glProjection, projection);
    const GLint rect[4] = {viewport->GetActualLeft(), viewport->GetActualBottom(), viewport->GetActualWidth(),
                           viewport->GetActualHeight()};
    gluUnProject(window.x, window.y, window.z, glView, glProjection, rect, &point.x, &point.y, &point.z);
}

// A zero view stands for the recorded m_ViewMatrix. SetViewport must have been called first,
// because m_pViewport is read without a check.
void EKGraphicsDeviceGL::GetPickTransform(const EKMatrix4d& view, double* modelView, double* projection, int* viewport)
{
    MakeColGLMatrix(modelView, view == EKMatrix4d::ZERO ? m_ViewMatrix : view);
    MakeColGLMatrix(projection, m_ProjectionMatrix);
    viewport[0] = m_pViewport->GetActualLeft();
    viewport[1] = m_pViewport->GetActualBottom();
    viewport[2] = m_pViewport->GetActualWidth();
    viewport[3] = m_pViewport->GetActualHeight();
}

void EKGraphicsDeviceGL::MakePickRadial(int x, int y, EKVec3d& nearPoint, EKVec3d& farPoint, EKMatrix4d view)
{
    double modelView[16], projection[16];
    GLint viewport[4];
    GetPickTransform(view, modelView, projection, viewport);
    // Turns a y counted from the top into GL's count from the bottom: with a height of 600, y 100
    // becomes 500.
    const double windowY = viewport[3] - y;
    // Depth 0 gives the point on the near plane and depth 1 the one on the far plane; together
    // they span the pick ray.
    gluUnProject(x, windowY, 0.0, modelView, projection, viewport, &nearPoint.x, &nearPoint.y, &nearPoint.z);
    gluUnProject(x, windowY, 1.0, modelView, projection, viewport, &farPoint.x, &farPoint.y, &farPoint.z);
}

// Projects with the same transform as MakePickRadial, but y comes out counted from the bottom and
// is not flipped.
void EKGraphicsDeviceGL::UnMakePickRadial(float& x, float& y, float& z, EKVec3d& point, EKMatrix4d view)
{
    double modelView[16], projection[16];
    GLint viewport[4];
    GetPickTransform(view, modelView, projection, viewport);
    // GLU leaves its outputs alone when it fails, and so do we.
    double window[3] = {x, y, z};
    gluProject(point.x, point.y, point.z, modelView, projection, viewport, &window[0], &window[1], &window[2]);
    x = (float)window[0];
    y = (float)window[1];
    z = (float)window[2];
}

void EKGraphicsDeviceGL::SetViewport(EKViewport* viewport)
{
    glViewport(viewport->GetActualLeft(), viewport->GetActualBottom(), viewport->GetActualWidth(),
               viewport->GetActualHeight());
    // Keeps the pointer, not a copy: the viewport must outlive later picks, and a change to its
    // size reaches GL only through another call.
    m_pViewport = viewport;
}

// Moves the projected point one pixel down at the same depth and measures the distance in world
// units. If 500 pixels show 10 units in a parallel view, the result is 0.02.
double EKGraphicsDeviceGL::ComputerOnePix2RealLength(const EKVec3d& point)
{
    EKVec3d window;
    Project(point, window);
    window.y -= 1.0;
    EKVec3d below;
    UnProject(window, below);
    return point.Distance(below);
}

// Saves GL's current view below the new one until PopViewMatrix. m_ViewMatrix does not follow, so
// picking with the recorded view ignores the pushed matrix.
void EKGraphicsDeviceGL::PushViewMatrix(const EKMatrix4d& matrix)
{
    double gl[16];
    MakeRowGLMatrix(gl, matrix);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadMatrixd(gl);
}

void EKGraphicsDeviceGL::PushProjectionMatrix(const EKMatrix4d& matrix)
{
    double gl[16];
    MakeRowGLMatrix(gl, matrix);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadMatrixd(gl);
    glMatrixMode(GL_MODELVIEW);
}

void EKGraphicsDeviceGL::PopViewMatrix()
{
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

void EKGraphicsDeviceGL::PopProjectionMatrix()
{
    // Leaves the projection stack current, unlike PushProjectionMatrix, which returns to the
    // model-view stack.
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
}

} // namespace EKC
