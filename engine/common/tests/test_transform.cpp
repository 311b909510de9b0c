// Row-vector matrices, quaternions, planes, boxes and spheres.
#include <gtest/gtest.h>

#include <cmath>

#include "ekbbox.h"
#include "ekbsphere.h"
#include "ekmatrix.h"
#include "ekmatrix4d.h"
#include "ekplane.h"
#include "ekqua4d.h"
#include "expectnear.h"

using namespace EKC;
using TestSupport::ExpectNear;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Matrix overload beside the one brought in from TestSupport. It compares element by element with
// an absolute tolerance and names the element that differs.
void ExpectNear(const EKMatrix4d& actual, const EKMatrix4d& expected, double tol)
{
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            EXPECT_NEAR(actual[i][j], expected[i][j], tol) << "element " << i << "," << j;
        }
    }
}

} // namespace

TEST(Matrix4d, RowVectorsApplyTheLeftFactorFirst)
{
    // Row-vector Rx(a) turns y towards z.
    ExpectNear(EKVec3d(0, 1, 0).MultiplyMatrix(EKMatrix4d::RotationXYZ(0.5, 0, 0)),
               EKVec3d(0, std::cos(0.5), std::sin(0.5)), 1e-15);
    const EKMatrix4d a = EKMatrix4d::RotationXYZ(0.3, -0.7, 1.1);
    const EKMatrix4d b = EKMatrix4d::Translation(5, -6, 7);
    const EKVec3d p(1, 2, 3);
    // With row vectors p * (a * b) equals (p * a) * b, so the left factor acts on the point first.
    // Swapping the factors would rotate the translation too.
    ExpectNear(p.MultiplyMatrix(a * b), p.MultiplyMatrix(a).MultiplyMatrix(b), 1e-12);
    // Rotate about the origin, then move: the translation is not rotated.
    ExpectNear(EKVec3d::ZERO.MultiplyMatrix(a * b), EKVec3d(5, -6, 7), 1e-12);
    EXPECT_EQ(b.GetTranslation(), EKVec3d(5, -6, 7));
    EXPECT_TRUE(EKMatrix4d().isIdentity());
    EXPECT_FALSE(b.isIdentity());
}

TEST(Matrix4d, RotationXYZIsRxRyRz)
{
    const double a = 0.4, b = -1.2, c = 2.5;
    const EKMatrix4d rx = EKMatrix4d::RotationXYZ(a, 0, 0);
    const EKMatrix4d ry = EKMatrix4d::RotationXYZ(0, b, 0);
    const EKMatrix4d rz = EKMatrix4d::RotationXYZ(0, 0, c);
    // The x rotation is applied first and the z rotation last.
    ExpectNear(EKMatrix4d::RotationXYZ(a, b, c), rx * ry * rz, 1e-15);
    // The signs fix the row-vector convention; a column-vector matrix would have the opposite ones
    // at these places.
    EXPECT_NEAR(ry[0][2], -std::sin(b), 1e-15);
    EXPECT_NEAR(rz[0][1], std::sin(c), 1e-15);
    // The 3 × 3 form agrees.
    EKMatrix3d m;
    m.FromEulerAnglesXYZ(a, b, c);
    // Compared exactly, with no tolerance, so both forms must do the same arithmetic. A change to
    // one of them has to be made in the other.
    EXPECT_EQ(EKMatrix4d(m), EKMatrix4d(EKMatrix4d::RotationXYZ(a, b, c).GetRotationMatrix()));
}

TEST(Matrix4d, InvertGivesTheIdentityProduct)
{
    // Unequal scales make the inverse differ from the transpose, so a shortcut valid for pure
    // rotations would fail here.
    const EKMatrix4d m = EKMatrix4d::scale(2, 3, 0.5) * EKMatrix4d::RotationXYZ(0.2, 1.3, -0.4) *
                         EKMatrix4d::Translation(100, -20, 3);
    ExpectNear(m * m.Invert(), EKMatrix4d::IDENTITY, 1e-12);
    ExpectNear(m.Invert() * m, EKMatrix4d::IDENTITY, 1e-12);
    // A projective matrix with a zero on the diagonal needs pivoting.
    const EKMatrix4d p(1.5, 0, 0, 0, 0, 2, 0, 0, 0, 0, -1.002, -1, 0, 0, -2.002, 0);
    ExpectNear(p * p.Invert(), EKMatrix4d::IDENTITY, 1e-12);
    // A matrix without an inverse yields the zero matrix, which is how a caller can recognise the
    // failure.
    EXPECT_EQ(EKMatrix4d::scale(1, 0, 1).Invert(), EKMatrix4d::ZERO);
    EXPECT_EQ(m.Transpose().Transpose(), m);
    EXPECT_EQ(m.Transpose()[0][3], m[3][0]);
}

TEST(Matrix4d, ComputeRotateMatrixTakesTheShortestArc)
{
    struct Case
    {
        EKVec3d from, to;
    };
    // Covers general pairs, equal directions and exactly opposite ones, with lengths other than 1
    // in several cases. For opposite vectors the cross product is zero and gives no axis, so one
    // has to be chosen by another route.
    const Case cases[] = {
        {{0, 0, 1}, {1, 0, 0}},   {{0, 0, 1}, {0.3, -0.4, 2}}, {{1, 2, 3}, {-3, 1, 0.5}},
        {{0, 0, 1}, {0, 0, 1}},   {{0, 0, 1}, {0, 0, -1}},     {{1, 0, 0}, {-2, 0, 0}},
        {{1, 1, 0}, {-1, -1, 0}}, {{0, 5, 0}, {0, -1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from.x << "," << c.from.y << "," << c.from.z << " -> " << c.to.x << ","
                                        << c.to.y << "," << c.to.z);
        const EKMatrix4d m = EKMatrix4d::ComputeRotateMatrix(c.from, c.to);
        ExpectNear(c.from.NormalisedCopy().MultiplyMatrix(m), c.to.NormalisedCopy(), 1e-12);
        // A rotation: orthonormal rows, determinant +1, no translation.
        const EKVec3d r0(m[0][0], m[0][1], m[0][2]), r1(m[1][0], m[1][1], m[1][2]), r2(m[2][0], m[2][1], m[2][2]);
        // The triple product of the rows is the determinant. A value of -1 would mean a mirror
        // image, which could still map one vector onto the other.
        EXPECT_NEAR(r0.CrossProduct(r1).DotProduct(r2), 1.0, 1e-12);
        EXPECT_NEAR(r0.DotProduct(r1), 0.0, 1e-12);
        EXPECT_EQ(m.GetTranslation(), EKVec3d::ZERO);
        // Shortest arc: the rotation axis (from × to) stays fixed.
        const EKVec3d axis = c.from.CrossProduct(c.to);
        // Parallel and opposite pairs have a cross product of zero length and thus no axis to
        // check.
        if (axis.Length() > 1e-9) {
            ExpectNear(axis.MultiplyMatrix(m), axis, 1e-9);
        }
    }
    // +z onto −z is a half turn about x.
    ExpectNear(EKMatrix4d::ComputeRotateMatrix(EKVec3d(0, 0, 1), EKVec3d(0, 0, -1)),
               EKMatrix4d(1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1), 1e-15);
    // A zero vector has no direction to turn from, so the result is the identity.
    EXPECT_EQ(EKMatrix4d::ComputeRotateMatrix(EKVec3d::ZERO, EKVec3d(1, 0, 0)), EKMatrix4d::IDENTITY);
}

TEST(Quaternion, RotatesLikeItsMatrix)
{
    EKQua4d q;
    // The axis has length 3 on purpose: it must be normalised inside, or the quaternion would not
    // be a unit one and would also scale the vector.
    q.FromAngleAxis(kPi / 2, EKVec3d(0, 0, 3));
    ExpectNear(q * EKVec3d::UNIT_X, EKVec3d::UNIT_Y, 1e-15);
    EKQua4d r;
    r.FromAngleAxis(0.7, EKVec3d(1, -2, 0.5));
    const EKVec3d v(0.3, 4, -2);
    // (q × r) × v = q × (r × v), and the matrix form agrees.
    ExpectNear((q * r) * v, q * (r * v), 1e-12);
    ExpectNear(v.MultiplyMatrix(r.ToRotationMatrix()), r * v, 1e-12);
    // For a unit quaternion the conjugate is the inverse, so it undoes the rotation.
    ExpectNear(r.Conjugate() * (r * v), v, 1e-12);
    EKQua4d z(0, 0, 0, 0);
    // A zero quaternion has no length to divide by; it becomes the identity instead of NaNs.
    z.Normalize();
    EXPECT_EQ(z, EKQua4d::IDENTITY);
}

TEST(Quaternion, SlerpHalfwayHalvesTheAngle)
{
    EKQua4d a, b, half;
    b.FromAngleAxis(1.2, EKVec3d::UNIT_Y);
    half.FromAngleAxis(0.6, EKVec3d::UNIT_Y);
    const EKQua4d s = EKQua4d::Slerp(a, b, 0.5, true);
    // q and -q describe the same rotation, so the absolute value of the dot product is compared
    // with 1.
    EXPECT_NEAR(std::fabs(s.Dot(half)), 1.0, 1e-12);
    // The far way round (b negated) is taken back the short way only with shortestPath.
    const EKQua4d nb(-b.w, -b.x, -b.y, -b.z);
    EXPECT_NEAR(std::fabs(EKQua4d::Slerp(a, nb, 0.5, true).Dot(half)), 1.0, 1e-12);
    // Going the long way, half the arc ends a right angle away from the expected quaternion, with
    // a dot product near 0.
    EXPECT_LT(std::fabs(EKQua4d::Slerp(a, nb, 0.5, false).Dot(half)), 0.999);
    EXPECT_EQ(EKQua4d::Slerp(a, b, 0.0, true), a);
}

TEST(Plane, SidesOfBoxesAndPointLists)
{
    const EKPlane plane(EKVec3d(0, 0, 2), 4.0); // z = −2 before normalising
    EKPlane n = plane;
    // Normalize divides both the normal and the constant by the old length and returns that
    // length. The plane becomes z + 2 = 0, so the distance at z = 0 is 2 and at z = -5 it is -3.
    EXPECT_DOUBLE_EQ(n.Normalize(), 2.0);
    EXPECT_DOUBLE_EQ(n.GetDistance(EKVec3d(7, 7, 0)), 2.0);
    EXPECT_DOUBLE_EQ(n.GetDistance(EKVec3d(0, 0, -5)), -3.0);
    struct Case
    {
        EKBBox box;
        int side;
    };
    // 1 means in front, -1 behind and 0 cut by the plane. An empty box also gives 0, so 0 alone
    // does not prove a crossing.
    const Case cases[] = {
        {EKBBox(EKVec3d(0, 0, 0), EKVec3d(1, 1, 1)), 1},
        {EKBBox(EKVec3d(0, 0, -2), EKVec3d(1, 1, 1)), 1}, // touching from the front
        {EKBBox(EKVec3d(0, 0, -9), EKVec3d(1, 1, -3)), -1},
        {EKBBox(EKVec3d(0, 0, -3), EKVec3d(1, 1, 1)), 0},
        {EKBBox(), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(n.Intersect(c.box), c.side) << c.box.GetMinimum().z << ".." << c.box.GetMaximum().z;
    }
    // The second point lies exactly on the plane and counts as in front, as with the touching box
    // above.
    EXPECT_EQ(n.Intersect(std::vector<EKVec3d>{{0, 0, 1}, {5, 5, -2}}), 1);
    EXPECT_EQ(n.Intersect(std::vector<EKVec3d>{{0, 0, -3}, {5, 5, -2.5}}), -1);
    EXPECT_EQ(n.Intersect(std::vector<EKVec3d>{{0, 0, -3}, {5, 5, 0}}), 0);
    EXPECT_EQ(n.Intersect(std::vector<EKVec3d>{}), 0);
}

TEST(Plane, MatrixProductMovesThePlaneWithItsPoints)
{
    const EKPlane plane(EKVec3d(1, 2, -1), EKVec3d(3, 0, 1));
    const EKMatrix4d m = EKMatrix4d::RotationXYZ(0.5, -0.2, 1.0) * EKMatrix4d::Translation(10, 20, 30);
    const EKPlane moved = plane * m;
    // The plane through (3, 0, 1) is x + 2y - z = 2, which all three points satisfy. (4, 2, 0)
    // below gives 8 and so lies in front.
    const EKVec3d onPlane[] = {{3, 0, 1}, {3, 1, 3}, {5, -1, 1}};
    for (const EKVec3d& p : onPlane) {
        ASSERT_NEAR(plane.GetDistance(p), 0.0, 1e-12);
        EXPECT_NEAR(moved.GetDistance(p.MultiplyMatrix(m)), 0.0, 1e-9);
    }
    // A point in front stays in front.
    EXPECT_GT(moved.GetDistance(EKVec3d(4, 2, 0).MultiplyMatrix(m)), 0.0);
}

TEST(BBox, CornersMergeAndRays)
{
    EKBBox box;
    EXPECT_TRUE(box.IsEmpty());
    box.Merge(EKVec3d(1, 2, 3));
    EXPECT_FALSE(box.IsEmpty());
    // The first point replaces the empty state, so the origin does not slip into the box.
    EXPECT_EQ(box.GetMinimum(), box.GetMaximum());
    box.Merge(EKBBox(EKVec3d(-1, 0, 0), EKVec3d(0, 5, 1)));
    box.Merge(EKBBox());
    // The empty box merged just before has not changed either corner.
    EXPECT_EQ(box.GetMinimum(), EKVec3d(-1, 0, 0));
    EXPECT_EQ(box.GetMaximum(), EKVec3d(1, 5, 3));
    EXPECT_EQ(box.GetCenter(), EKVec3d(0, 2.5, 1.5));
    // Square of half the diagonal: the sides are 2, 5 and 3, so 38 / 4 = 9.5.
    EXPECT_DOUBLE_EQ(box.RadiusSquare(), (4.0 + 25.0 + 9.0) / 4.0);

    const auto c = EKBBox(EKVec3d(0, 0, 0), EKVec3d(1, 2, 3)).GetCorners();
    const EKVec3d expected[8] = {{0, 0, 0}, {0, 2, 0}, {1, 2, 0}, {1, 0, 0}, {1, 2, 3}, {0, 2, 3}, {0, 0, 3}, {1, 0, 3}};
    // The corner order is fixed, with the first four at the minimum z and the last four at the
    // maximum, so code that picks corners by index depends on it.
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(c[i], expected[i]) << "corner " << i;
    }

    const EKBBox unit(EKVec3d(0, 0, 0), EKVec3d(1, 1, 1));
    EKVec3d hit;
    EXPECT_TRUE(unit.IsIntersectWithRay(EKVec3d(0.5, 0.5, 10), EKVec3d(0, 0, -1), hit));
    EXPECT_EQ(hit, EKVec3d(0.5, 0.5, 1));
    // The box lies behind the origin of the ray, and hits there do not count.
    EXPECT_FALSE(unit.IsIntersectWithRay(EKVec3d(0.5, 0.5, 10), EKVec3d(0, 0, 1), hit));
    EXPECT_FALSE(unit.IsIntersectWithRay(EKVec3d(2, 0.5, 10), EKVec3d(0, 0, -1), hit));
    EXPECT_TRUE(unit.IsIntersectWithRay(EKVec3d(0.2, 0.3, 0.4), EKVec3d(1, 1, 1), hit));
    // A ray that starts inside reports its own origin as the hit, not the point where it leaves
    // the box.
    EXPECT_EQ(hit, EKVec3d(0.2, 0.3, 0.4));
    EXPECT_FALSE(EKBBox().IsIntersectWithRay(EKVec3d::ZERO, EKVec3d::UNIT_X, hit));
}

TEST(BSphere, ExpandByEnclosesEverything)
{
    EKBSphere s;
    EXPECT_FALSE(s.IsValid());
    // A sphere that is not yet valid takes over the other one unchanged, and an invalid argument,
    // as in the next call, adds nothing.
    s.ExpandBy(EKBSphere(EKVec3d(0, 0, 0), 1));
    s.ExpandBy(EKBSphere());
    EXPECT_EQ(s, EKBSphere(EKVec3d(0, 0, 0), 1));
    s.ExpandBy(EKBSphere(EKVec3d(4, 0, 0), 1));
    // Along x the two spheres reach from -1 to 5, so the enclosing one has radius 3 around x = 2.
    EXPECT_NEAR(s.GetRadius(), 3.0, 1e-12);
    ExpectNear(s.GetCenter(), EKVec3d(2, 0, 0), 1e-12);
    s.ExpandBy(EKVec3d(2, 1, 0)); // already inside
    EXPECT_NEAR(s.GetRadius(), 3.0, 1e-12);
    const EKBBox box(EKVec3d(-10, -1, -1), EKVec3d(-8, 1, 1));
    s.ExpandBy(box);
    for (const EKVec3d& corner : box.GetCorners()) {
        EXPECT_LE(corner.Distance(s.GetCenter()), s.GetRadius() + 1e-9);
    }
    // The far end of the earlier spheres must still be inside after growing towards the box on the
    // other side.
    EXPECT_LE(EKVec3d(5, 0, 0).Distance(s.GetCenter()), s.GetRadius() + 1e-9);
}

TEST(DenseMatrix, NormalEquationsOfALineFit)
{
    // y = 2 + 3x through four points: Aᵀ·A and Aᵀ·v of the design matrix [1 x].
    const double xs[] = {0, 1, 2, 3};
    EKMatrix a(4, 2), v(4, 1);
    for (int i = 0; i < 4; ++i) {
        a.PutElement(i, 0, 1.0);
        a.PutElement(i, 1, xs[i]);
        v.PutElement(i, 0, 2.0 + 3.0 * xs[i]);
    }
    const EKMatrix at = a.TranMatrix();
    EXPECT_EQ(at.GetRowCount(), 2);
    EXPECT_EQ(at.GetColCount(), 4);
    const EKMatrix n = at.MulMatrix(a);
    // For x = 0 … 3 the product holds the count 4, the sum 6 and the sum of squares 14.
    EXPECT_DOUBLE_EQ(n.GetElement(0, 0), 4.0);
    EXPECT_DOUBLE_EQ(n.GetElement(0, 1), 6.0);
    EXPECT_DOUBLE_EQ(n.GetElement(1, 1), 14.0);
    EXPECT_DOUBLE_EQ(at.MulMatrix(v).GetElement(1, 0), 0 * 2.0 + 1 * 5.0 + 2 * 8.0 + 3 * 11.0);
    EKMatrix coef(2, 1);
    coef(0, 0) = 2.0;
    coef(1, 0) = 3.0;
    // The points lie exactly on the line, so the true coefficients leave no residual.
    const EKMatrix residual = a.MulMatrix(coef).SubMatrix(v);
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(residual.GetElement(i, 0), 0.0);
    }
    // 4 × 2 cannot be multiplied by 4 × 2, nor can 4 × 1 be subtracted from it. Both report the
    // mismatch as a matrix with no rows, so callers should check the size of the result.
    EXPECT_EQ(a.MulMatrix(a).GetRowCount(), 0);
    EXPECT_EQ(a.SubMatrix(v).GetRowCount(), 0);
    // Row 4 is one past the end: a write is refused with false, while a read out of range returns
    // 0.0 and looks like a real element.
    EXPECT_FALSE(a.PutElement(4, 0, 1.0));
    EXPECT_DOUBLE_EQ(a.GetElement(-1, 0), 0.0);
    EXPECT_FALSE(a.ReInit(-1, 2));
    // A refused size does not keep the old content; the matrix is left empty.
    EXPECT_EQ(a.GetRowCount(), 0);
}
