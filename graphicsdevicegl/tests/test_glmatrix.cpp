// Matrices, projection and picking of the GL device, checked against GL state, GLU and the
// engine's own row-vector maths.
#include "gldevicefixture.h"

#include <GL/glu.h>

#include <cmath>

#include "ekmatrix4d.h"
#include "ekviewport.h"
#include "expectnear.h"

using namespace EKC;
using TestSupport::ExpectNear;

namespace {

// GL keeps its matrices in floats.
constexpr double kEps = 1e-5;

// Engine form (row vectors) of glFrustum(l, r, b, t, n, f): the transpose of GL's matrix.
EKMatrix4d Frustum(double l, double r, double b, double t, double n, double f)
{
    // Arguments run row by row. For (-1, 3, -2, 1, 2, 50) the scales are 4/4 = 1 and 4/3, and the
    // third row is 0.5, -1/3, -52/48, -1. The off-centre terms are non-zero, so a swapped row and
    // column would show.
    return EKMatrix4d(2 * n / (r - l), 0, 0, 0, //
                      0, 2 * n / (t - b), 0, 0, //
                      (r + l) / (r - l), (t + b) / (t - b), -(f + n) / (f - n), -1, //
                      0, 0, -2 * f * n / (f - n), 0);
}

// A view that turns and moves: no symmetry can hide a transposition.
EKMatrix4d TurnedView()
{
    // With row vectors the left factor acts first: a point is moved, then turned.
    return EKMatrix4d::Translation(-3.0, -2.0, -20.0) * EKMatrix4d::RotationXYZ(0.3, -0.5, 0.2);
}

// GL lists its matrix column by column for column vectors, while the engine stores rows for row
// vectors. The two differences cancel, so the elements match in sequence: the translation is
// gl[12] to gl[14] and also m[3][0] to m[3][2].
void ExpectRowForm(const std::vector<GLdouble>& gl, const EKMatrix4d& m, double eps = kEps)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(gl[4 * i + j], m[i][j], eps) << "element " << i << ", " << j;
}

// GL's model-view (column vectors) applied to a point.
EKVec3d ThroughModelView(const std::vector<GLdouble>& a, const EKVec3d& p)
{
    // The translation sits in elements 12 to 14. The w row is left out, which is correct for a
    // model-view without projection.
    return EKVec3d(a[0] * p.x + a[4] * p.y + a[8] * p.z + a[12], a[1] * p.x + a[5] * p.y + a[9] * p.z + a[13],
                   a[2] * p.x + a[6] * p.y + a[10] * p.z + a[14]);
}

// Writes the transpose: m[3][0] lands in out[3], not in out[12] where GL expects a translation.
// The picking test needs exactly this form.
void ColumnForm(const EKMatrix4d& m, double* out)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out[4 * j + i] = m[i][j];
}

} // namespace

class GlMatrixTest : public GlDeviceTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, since the identity load needs its GL context. After that
        // each test starts from known matrices.
        GlDeviceTest::SetUp();
        LoadIdentityMatrices();
    }
};

TEST_F(GlMatrixTest, StoredMatricesAndTheirGlRowForms)
{
    const EKMatrix4d view = TurnedView();
    const EKMatrix4d projection = Frustum(-1.0, 3.0, -2.0, 1.0, 2.0, 50.0);

    Device().SetViewMatrix(view);
    EXPECT_EQ(Device().GetViewMatrix(), view);
    ExpectRowForm(DoublesOf(GL_MODELVIEW_MATRIX, 16), view);

    // Selects a mode that is neither projection nor model-view, so the check below shows that
    // SetProjectionMatrix itself ends in GL_MODELVIEW.
    glMatrixMode(GL_TEXTURE);
    Device().SetProjectionMatrix(projection);
    EXPECT_EQ(Device().GetProjectionMatrix(), projection);
    ExpectRowForm(DoublesOf(GL_PROJECTION_MATRIX, 16), projection);
    EXPECT_EQ(IntegerOf(GL_MATRIX_MODE), GL_MODELVIEW);

    // The world matrix is kept for the caller only.
    const EKMatrix4d world = EKMatrix4d::Translation(5.0, 6.0, 7.0);
    Device().SetWorldMatrix(world);
    EXPECT_EQ(Device().GetWorldMatrix(), world);
    ExpectRowForm(DoublesOf(GL_MODELVIEW_MATRIX, 16), view);

    float columns[16];
    // MakeGLMatrix transposes, unlike the matrices loaded above: view[3][0] goes to columns[3], so
    // the translation ends up in elements 3, 7 and 11.
    Device().MakeGLMatrix(columns, view);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_FLOAT_EQ(columns[4 * j + i], (float)view[i][j]);

    // Starts as zero so that a conversion that wrote nothing would fail the comparison.
    EKMatrix4d converted = EKMatrix4d::ZERO;
    Device().ConvertProjectionMatrix(projection, converted, 1);
    EXPECT_EQ(converted, projection);
}

TEST_F(GlMatrixTest, LookAtOfAViewLoadsThatView)
{
    Device().SetLookAtViewMatrix(EKMatrix4d::IDENTITY);
    EXPECT_EQ(Device().GetViewMatrix(), EKMatrix4d::IDENTITY);
    // Eye at the origin, looking along -z, +y up: GL's model-view is the identity.
    ExpectRowForm(DoublesOf(GL_MODELVIEW_MATRIX, 16), EKMatrix4d::IDENTITY, 1e-6);

    const EKMatrix4d view = TurnedView();
    Device().SetLookAtViewMatrix(view);
    EXPECT_EQ(Device().GetViewMatrix(), view);
    // GLU builds look-ats in floats.
    ExpectRowForm(DoublesOf(GL_MODELVIEW_MATRIX, 16), view, 1e-4);
    EXPECT_EQ(IntegerOf(GL_MATRIX_MODE), GL_MODELVIEW);

    // The vector form loads GL only.
    Device().SetLookAtViewMatrix(EKVec3d(0, 0, 5), EKVec3d(0, 0, 0), EKVec3d(0, 1, 0));
    // From here the stored view and GL's model-view differ: code that asks the device for its view
    // still gets the turned one.
    EXPECT_EQ(Device().GetViewMatrix(), view);
    ExpectRowForm(DoublesOf(GL_MODELVIEW_MATRIX, 16), EKMatrix4d::Translation(0, 0, -5), 1e-6);
}

TEST_F(GlMatrixTest, ReflectZLooksFromTheMirroredEye)
{
    // Eye at z = 100 looking along -z.
    const EKMatrix4d view = EKMatrix4d::Translation(0.0, 0.0, -100.0);
    // Stored first, so the last check can show that the reflected view goes to GL without
    // replacing it.
    Device().SetViewMatrix(view);
    Device().SetReflectZViewMatrix(view);

    const std::vector<GLdouble> gl = DoublesOf(GL_MODELVIEW_MATRIX, 16);
    // The eye at (0, 0, 100) is mirrored in the plane z = 0 to (0, 0, -100), which must land on
    // the origin of view space.
    ExpectNear(ThroughModelView(gl, EKVec3d(0, 0, -100)), EKVec3d(0, 0, 0), 1e-4);
    // Now looking along +z, with +y still up.
    ExpectNear(ThroughModelView(gl, EKVec3d(0, 0, -99)), EKVec3d(0, 0, -1), 1e-4);
    ExpectNear(ThroughModelView(gl, EKVec3d(0, 1, -100)), EKVec3d(0, 1, 0), 1e-4);
    EXPECT_EQ(Device().GetViewMatrix(), view);
}

TEST_F(GlMatrixTest, OrthoWritesOnlyItsSevenElements)
{
    // A filler value that the function would not produce, so any element it leaves alone can be
    // recognised.
    const double s = 12345.0;
    EKMatrix4d out(s, s, s, s, s, s, s, s, s, s, s, s, s, s, s, s);
    Device().MakeOrhtoMatrix(0, 100, 0, 50, 1, 10, out);
    // 2/100 = 0.02, 2/50 = 0.04, -2/(10 - 1) and -(10 + 1)/(10 - 1). The offsets stand in the last
    // column, so this is the column-vector layout and not the row form that Frustum gives. Callers
    // have to fill in the other nine elements beforehand.
    const EKMatrix4d expected(0.02, s, s, -1.0, //
                              s, 0.04, s, -1.0, //
                              s, s, -2.0 / 9.0, -11.0 / 9.0, //
                              s, s, s, -1.0);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(out[i][j], expected[i][j], 1e-12) << "element " << i << ", " << j;
}

TEST_F(GlMatrixTest, ProjectionBuildersLeaveGlProjectionSelected)
{
    Device().SetFrustum(-2, 2, -1, 1, 1, 10);
    EXPECT_EQ(IntegerOf(GL_MATRIX_MODE), GL_PROJECTION);
    ExpectRowForm(DoublesOf(GL_PROJECTION_MATRIX, 16), Frustum(-2, 2, -1, 1, 1, 10));

    // fovy in radians: a right angle with aspect 2 gives x scale 0.5 and y scale 1.
    const double s = 7.0;
    // The filler must come back unchanged: MakeProjectionMatrix puts its result in GL's projection
    // and does not write to this argument.
    EKMatrix4d out(s, s, s, s, s, s, s, s, s, s, s, s, s, s, s, s);
    // Moves away from projection mode, which SetFrustum left selected, so the next check tests
    // this builder alone.
    glMatrixMode(GL_MODELVIEW);
    Device().MakeProjectionMatrix(M_PI / 2, 2.0, 1.0, 100.0, out, 0);
    EXPECT_EQ(IntegerOf(GL_MATRIX_MODE), GL_PROJECTION);
    // The half angle is 45 degrees with tangent 1, so at near distance 1 the top is 1 and, with
    // aspect 2, the right edge is 2.
    ExpectRowForm(DoublesOf(GL_PROJECTION_MATRIX, 16), Frustum(-2, 2, -1, 1, 1, 100));
    EXPECT_EQ(out, EKMatrix4d(s, s, s, s, s, s, s, s, s, s, s, s, s, s, s, s));
}

TEST_F(GlMatrixTest, PushAndPopChangeGlOnly)
{
    const EKMatrix4d view = TurnedView();
    const EKMatrix4d projection = Frustum(-1, 1, -1, 1, 1, 10);
    Device().SetViewMatrix(view);
    Device().SetProjectionMatrix(projection);
    const EKMatrix4d pushed = EKMatrix4d::Translation(1, 2, 3);

    Device().PushViewMatrix(pushed);
    ExpectRowForm(DoublesOf(GL_MODELVIEW_MATRIX, 16), pushed);
    // The stack starts at depth 1, so 2 means one real push rather than an overwritten top.
    EXPECT_EQ(IntegerOf(GL_MODELVIEW_STACK_DEPTH), 2);
    Device().PopViewMatrix();
    ExpectRowForm(DoublesOf(GL_MODELVIEW_MATRIX, 16), view);
    EXPECT_EQ(IntegerOf(GL_MATRIX_MODE), GL_MODELVIEW);

    Device().PushProjectionMatrix(pushed);
    ExpectRowForm(DoublesOf(GL_PROJECTION_MATRIX, 16), pushed);
    EXPECT_EQ(IntegerOf(GL_MATRIX_MODE), GL_MODELVIEW);
    Device().PopProjectionMatrix();
    ExpectRowForm(DoublesOf(GL_PROJECTION_MATRIX, 16), projection);
    // Push ends in GL_MODELVIEW but pop ends in GL_PROJECTION. Code that issues matrix calls after
    // the pop must select its own mode.
    EXPECT_EQ(IntegerOf(GL_MATRIX_MODE), GL_PROJECTION);

    // The getters return the stored matrices, which push and pop do not touch. Between the two
    // calls they therefore disagree with what GL draws with.
    EXPECT_EQ(Device().GetViewMatrix(), view);
    EXPECT_EQ(Device().GetProjectionMatrix(), projection);
}

TEST_F(GlMatrixTest, ProjectAndUnProjectAgreeWithTheEngineMaths)
{
    EKViewport viewport(20, 10, 260, 200, EKViewport::DIMENSION_ABSOLUTE);
    Device().SetViewport(&viewport);
    // The device hands back the same address and not a copy, so a viewport has to outlive its use
    // by the device.
    EXPECT_EQ(Device().GetViewport(), &viewport);
    EXPECT_EQ(IntegersOf(GL_VIEWPORT, 4), (std::vector<GLint>{20, 10, 260, 200}));

    EKMatrix4d view = TurnedView();
    EKMatrix4d projection = Frustum(-1.0, 3.0, -2.0, 1.0, 2.0, 50.0);
    Device().SetProjectionMatrix(projection);
    Device().SetViewMatrix(view);

    const EKVec3d point(1.0, 4.0, -2.0);
    EKVec3d window;
    Device().Project(point, window);
    // The expected value comes from the engine's own Project with the same viewport and matrices,
    // independent of the device's path through them.
    ExpectNear(window, point.Project(viewport.GetVecViewport(), projection, view, EKMatrix4d::IDENTITY, 0), 1e-4);

    EKVec3d back;
    // The short form takes the stored matrices and viewport. The longer one below is given the
    // same values, so both must return to the starting point.
    Device().UnProject(window, back);
    ExpectNear(back, point, 1e-4);
    EKVec3d given;
    Device().UnProject(window, given, view, projection, &viewport);
    ExpectNear(given, point, 1e-4);
}

TEST_F(GlMatrixTest, PickRaysTransposeTheMatrices)
{
    EKViewport viewport(20, 10, 260, 200, EKViewport::DIMENSION_ABSOLUTE);
    Device().SetViewport(&viewport);
    EKMatrix4d view = TurnedView();
    EKMatrix4d projection = Frustum(-1.0, 3.0, -2.0, 1.0, 2.0, 50.0);
    Device().SetProjectionMatrix(projection);
    Device().SetViewMatrix(view);

    const int x = 90, y = 70;
    EKVec3d nearPoint, farPoint;
    Device().MakePickRadial(x, y, nearPoint, farPoint, view);

    // gluUnProject expects column-major input, for which the engine's rows would already be in the
    // right order. ColumnForm transposes them, so the expected points belong to the transposed
    // matrices that MakePickRadial uses.
    double glView[16], glProjection[16];
    ColumnForm(view, glView);
    ColumnForm(projection, glProjection);
    const GLint rect[4] = {20, 10, 260, 200};
    // The pick y counts down from the top, and 200 - 70 gives 130. The viewport's bottom of 10 is
    // not added.
    const double windowY = 200 - y;
    EKVec3d expectedNear, expectedFar;
    // Window depth 0 gives the point on the near plane and depth 1 the one on the far plane, the
    // two ends of the ray.
    gluUnProject(x, windowY, 0.0, glView, glProjection, rect, &expectedNear.x, &expectedNear.y, &expectedNear.z);
    gluUnProject(x, windowY, 1.0, glView, glProjection, rect, &expectedFar.x, &expectedFar.y, &expectedFar.z);
    ExpectNear(nearPoint, expectedNear, 1e-9);
    ExpectNear(farPoint, expectedFar, 1e-9);

    // UnProject keeps the matrices as they are, and its point is the one the engine's maths
    // puts on that window spot: the transposed pair is not.
    EKVec3d rowNear;
    Device().UnProject(EKVec3d(x, windowY, 0.0), rowNear, view, projection, &viewport);
    // For the same window spot the two conventions give points more than one unit apart, so
    // results of UnProject and MakePickRadial cannot be mixed.
    EXPECT_GT(rowNear.Distance(nearPoint), 1.0);
    ExpectNear(rowNear.Project(viewport.GetVecViewport(), projection, view, EKMatrix4d::IDENTITY, 0),
                  EKVec3d(x, windowY, 0.0), 1e-6);

    float wx = 0, wy = 0, wz = 0;
    // Goes back through the same transposed matrices, so it recovers the spot. The y it returns is
    // the bottom-up 130, not the 70 passed to MakePickRadial.
    Device().UnMakePickRadial(wx, wy, wz, nearPoint, view);
    EXPECT_NEAR(wx, x, 1e-3);
    EXPECT_NEAR(wy, windowY, 1e-3);
    EXPECT_NEAR(wz, 0.0, 1e-5);

    // The zero matrix stands for the stored view.
    EKVec3d storedNear, storedFar;
    Device().MakePickRadial(x, y, storedNear, storedFar, EKMatrix4d::ZERO);
    // Exact equality fits here, because the stored view and the one passed earlier hold the same
    // values.
    EXPECT_EQ(storedNear, nearPoint);
    EXPECT_EQ(storedFar, farPoint);
    EKVec3d identityNear, identityFar;
    // Identity is used as a real view and does not select the stored one, so the ray has to
    // differ.
    Device().MakePickRadial(x, y, identityNear, identityFar, EKMatrix4d::IDENTITY);
    EXPECT_GT(identityNear.Distance(nearPoint), 0.1);
}

TEST_F(GlMatrixTest, PickWindowYIgnoresTheViewportBottom)
{
    Device().SetProjectionMatrix(Frustum(-1.0, 3.0, -2.0, 1.0, 2.0, 50.0));
    Device().SetViewMatrix(TurnedView());
    // Both rounds expect 800 - 300 = 500. Had the bottom been counted in, the second would give
    // 650.
    for (int bottom : {0, 150})
    {
        EKViewport viewport(30, bottom, 400, 800, EKViewport::DIMENSION_ABSOLUTE);
        Device().SetViewport(&viewport);
        EKVec3d nearPoint, farPoint;
        Device().MakePickRadial(100, 300, nearPoint, farPoint, EKMatrix4d::ZERO);
        float x = 0, y = 0, z = 0;
        Device().UnMakePickRadial(x, y, z, nearPoint, EKMatrix4d::ZERO);
        EXPECT_NEAR(y, 500.0, 1e-3) << "bottom " << bottom;
        EXPECT_NEAR(x, 100.0, 1e-3) << "bottom " << bottom;
    }
}

TEST_F(GlMatrixTest, OnePixelGrowsWithDistance)
{
    EKViewport viewport(0, 0, kSize, kSize, EKViewport::DIMENSION_ABSOLUTE);
    Device().SetViewport(&viewport);
    Device().SetProjectionMatrix(Frustum(-1.0, 1.0, -1.0, 1.0, 1.0, 100.0));
    Device().SetViewMatrix(EKMatrix4d::IDENTITY);

    // With an identity view the depth is -z, so the two points lie at depths 1 and 50 with the
    // same sideways offset.
    const double nearSize = Device().ComputerOnePix2RealLength(EKVec3d(0.2, 0.1, -1.0));
    const double farSize = Device().ComputerOnePix2RealLength(EKVec3d(0.2, 0.1, -50.0));
    EXPECT_LT(nearSize, farSize);
    // A 2-unit wide view at depth d spreads 2d over 300 pixels.
    EXPECT_NEAR(nearSize, 2.0 / kSize, 1e-2 * 2.0 / kSize);
    // At depth 50 the view is 100 units wide, so a pixel covers 100/300, about 0.333, against
    // 0.0067 at depth 1. The tolerance is one percent of each value.
    EXPECT_NEAR(farSize, 100.0 / kSize, 1e-2 * 100.0 / kSize);
}
