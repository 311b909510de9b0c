// Geometries: type codes, defaults, parts and rings, positions, multi-geometries and entities.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ekgeoframeanimation.h"
#include "ekgeogroundoverlay.h"
#include "ekgeomodel.h"
#include "ekgeomodellod.h"
#include "ekgeomultigeometry.h"
#include "ekgeopoint3d.h"
#include "ekgeopolygon3d.h"
#include "ekgeopolyline3d.h"
#include "ekgeoscreenobj.h"
#include "ekgeowater.h"
#include "ekmaterial.h"
#include "eksimplemesh.h"
#include "ektextstyle.h"

using namespace EKC;

namespace {

// One row of the type table. It holds a factory instead of a finished object, so the test builds a
// fresh geometry per row and sees defaults that nothing has touched.
struct TypeCase
{
    const char* name;
    // Returns a raw pointer that the caller owns; the test puts it straight into a unique_ptr.
    std::function<EKGeometry*()> make;
    int code;
};

// The codes are written out as plain numbers, so a change to a type's code shows up as a failure
// here and does not pass unnoticed. A new geometry type needs a row of its own to be covered.
std::vector<TypeCase> TypeCases()
{
    return {
        {"multi", [] { return new EKGeoMultiGeometry; }, 1},
        {"screen object", [] { return new EKGeoScreenObj; }, 200},
        {"screen text", [] { return new EKGeoScreenText; }, 201},
        {"point", [] { return new EKGeoPoint3D; }, 300},
        {"marker", [] { return new EKGeoMarker; }, 301},
        {"polyline", [] { return new EKGeoPolyline3D; }, 302},
        {"polygon", [] { return new EKGeoPolygon3D; }, 303},
        {"model", [] { return new EKGeoModel; }, 305},
        {"ground overlay", [] { return new EKGeoGroundOverlay; }, 306},
        {"water", [] { return new EKGeoWater; }, 307},
        {"frame animation", [] { return new EKGeoFrameAnimation; }, 406},
        {"model LOD", [] { return new EKGeoModelLOD; }, 522},
        {"instance model", [] { return new EKGeoInstanceModel; }, 526},
    };
}

// Gives the four corners counter-clockwise from the south-west, without repeating the first.
// Square(0, 0, 1) yields (0,0), (1,0), (1,1), (0,1), so closing the ring is left to the polygon.
std::vector<EKPoint3d> Square(double west, double south, double size, double z = 0.0)
{
    return {{west, south, z}, {west + size, south, z}, {west + size, south + size, z}, {west, south + size, z}};
}

} // namespace

// Everything is checked through the base pointer, so the results depend on what the concrete class
// reports for itself.
TEST(Geometry, TypeCodesDefaultsAndClones)
{
    for (const TypeCase& c : TypeCases()) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<EKGeometry> geometry(c.make());
        EXPECT_EQ(geometry->GetType(), c.code);
        EXPECT_EQ(geometry->GetAltitudeMode(), 0);
        EXPECT_EQ(geometry->GetStyle(), nullptr);
        EXPECT_EQ(geometry->GetLabel(), nullptr);
        EXPECT_EQ(geometry->GetExtrudeStyle(), nullptr);
        EXPECT_EQ(geometry->GetCameraState(), nullptr);
        EXPECT_TRUE(geometry->GetBBox().IsEmpty());

        // The name is set before cloning, so the clone must carry over state as well as the
        // concrete type.
        geometry->SetName("copied");
        std::unique_ptr<EKGeometry> clone(geometry->Clone());
        EXPECT_EQ(clone->GetType(), c.code);
        EXPECT_STREQ(clone->GetName().Cstr(), "copied");
    }
}

// A polyline reports the neutral scale and rotation, while a model stores real values that can be
// changed one axis at a time.
TEST(Geometry, ScaleAndRotationOfPlainGeometriesAndEntities)
{
    EKGeoPolyline3D line;
    EXPECT_EQ(line.GetScale(), EKPoint3d(1, 1, 1));
    EXPECT_EQ(line.GetRotation(), EKPoint3d(0, 0, 0));

    EKGeoModel model;
    EXPECT_EQ(model.GetScale(), EKPoint3d(1, 1, 1));
    EXPECT_EQ(model.GetRotation(), EKPoint3d(0, 0, 0));
    EXPECT_EQ(model.GetAlign(), 0);

    // The uniform scale sets x, y and z, and the z setter then replaces one of them. The order
    // matters: swapped, the uniform call would overwrite the 4.0 and the result would be (2.5,
    // 2.5, 2.5).
    model.SetScale(2.5);
    model.SetScaleZ(4.0);
    model.SetRotateX(10.0);
    model.SetRotateZ(-30.0);
    // Reading through the base reference shows that the general getters reach the model's own
    // values and do not fall back to the neutral 1 and 0.
    const EKGeometry& asGeometry = model;
    EXPECT_EQ(asGeometry.GetScale(), EKPoint3d(2.5, 2.5, 4.0));
    EXPECT_EQ(asGeometry.GetRotation(), EKPoint3d(10.0, 0.0, -30.0));
    model.SetScale(EKPoint3d(1, 2, 3));
    EXPECT_DOUBLE_EQ(model.GetScaleY(), 2.0);
}

// Follows one ring through append, move and delete. The rule under test is that the last stored
// point equals the first after every edit, so stored counts are one higher than the number of
// distinct corners.
TEST(Geometry, RingsAreStoredClosed)
{
    const std::vector<EKPoint3d> square = Square(0, 0, 1);
    EKGeoPolygon3D polygon;
    polygon.Make(square.data(), 4);
    // Four corners go in and five points are stored, the fifth being a copy of the first.
    ASSERT_EQ(polygon.GetSubPntCount(0), 5);
    EXPECT_EQ(polygon.GetPoints(0)[4], square[0]);

    // Appending goes before the closing point, which follows the first point.
    const EKPoint3d extra(-0.5, 0.5, 0);
    ASSERT_TRUE(polygon.AddPoints(&extra, 1, 0));
    // The ring now reads s0, s1, s2, s3, extra, s0, where s0 to s3 are the corners of the square.
    ASSERT_EQ(polygon.GetSubPntCount(0), 6);
    EXPECT_EQ(polygon.GetPoints(0)[4], extra);
    EXPECT_EQ(polygon.GetPoints(0)[5], square[0]);

    // Moving or removing the first point keeps the ring closed.
    ASSERT_TRUE(polygon.SetPoint(0, 5, EKPoint3d(0.1, 0.1, 0)));
    // The write went to index 5, the closing copy, and point 0 had to move with it.
    EXPECT_EQ(polygon.GetPoints(0)[0], EKPoint3d(0.1, 0.1, 0));
    // Deleting the first point makes s1 the new start, so the closing copy must change too: s1,
    // s2, s3, extra, s1.
    ASSERT_TRUE(polygon.DelPoint(0, 0));
    ASSERT_EQ(polygon.GetSubPntCount(0), 5);
    EXPECT_EQ(polygon.GetPoints(0)[0], square[1]);
    EXPECT_EQ(polygon.GetPoints(0)[4], square[1]);

    // An already closed ring gets no second closing point.
    std::vector<EKPoint3d> closed = square;
    closed.push_back(square[0]);
    polygon.AddSub(closed.data(), 5);
    EXPECT_EQ(polygon.GetSubPntCount(1), 5);
    // The total includes the closing points: 5 in the first ring and 5 in the second.
    EXPECT_EQ(polygon.GetPointCount(), 10);
}

// Runs the same insertion on an open line and on a closed ring, since the two differ in which
// indexes they accept and where the point ends up.
TEST(Geometry, InsertPointKeepsRingsClosed)
{
    const std::vector<EKPoint3d> square = Square(0, 0, 1);
    const EKPoint3d p(9, 9, 0);
    // One insertion of p into a shape made from the four corners, with at set to -1 where the call
    // must be refused.
    struct Case
    {
        bool ring;
        int index;
        bool inserted;
        // Where p lands and the point count after.
        int at;
        int count;
    };
    // The line stores 4 points and takes indexes 0 to 4, where 4 appends. The ring stores 5 and
    // takes 0 to 5, but index 5 would fall behind the closing point, so p lands at 4 instead. At
    // index 0 of a ring p becomes the first point and the closing copy follows it. Refused calls
    // leave the count at 4 or 5.
    const Case cases[] = {
        {false, 0, true, 0, 5}, {false, 2, true, 2, 5}, {false, 4, true, 4, 5}, {false, 5, false, -1, 4},
        {true, 2, true, 2, 6},  {true, 4, true, 4, 6},  {true, 5, true, 4, 6},  {true, -1, false, -1, 5},
        {true, 0, true, 0, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ring << " " << c.index);
        EKGeoPolygon3D polygon;
        EKGeoPolyline3D line;
        // Polygon and polyline are different types, so one branch is cast to the shared base to
        // give the conditional a common type. Both objects live until the end of the loop pass,
        // which keeps the reference valid.
        EKGeoPartsGeometry& parts = c.ring ? static_cast<EKGeoPartsGeometry&>(polygon) : line;
        parts.Make(square.data(), 4);
        EXPECT_EQ(parts.InsertPoint(0, c.index, p), c.inserted);
        ASSERT_EQ(parts.GetSubPntCount(0), c.count);
        // Refused insertions have no landing place, and -1 must not be used as an array index.
        if (c.at >= 0)
            EXPECT_EQ(parts.GetPoints(0)[c.at], p);
        if (c.ring)
            EXPECT_EQ(parts.GetPoints(0)[0], parts.GetPoints(0)[c.count - 1]);
    }
    // A ring of one point grows into a closed ring.
    EKGeoPolygon3D single;
    single.Make(square.data(), 1);
    ASSERT_TRUE(single.InsertPoint(0, 1, p));
    // One corner plus p, plus the closing copy that the ring now needs: s0, p, s0.
    ASSERT_EQ(single.GetSubPntCount(0), 3);
    EXPECT_EQ(single.GetPoints(0)[1], p);
    // The polygon has a single part, so part 1 does not exist and the call is refused.
    EXPECT_FALSE(single.InsertPoint(1, 0, p));
}

// Covers how parts come and go, and what the accessors return for bad indexes: false, a null
// pointer or a count of 0.
TEST(Geometry, PolylinePartsAndIndexesOutOfRange)
{
    const std::vector<EKPoint3d> points = {{0, 0, 1}, {1, 0, 2}, {2, 1, 3}};
    EKGeoPolyline3D line;
    // A part index equal to the current number of parts starts a new part: 0 on the empty line,
    // then 1. Index 5 further down would leave a gap and is refused.
    ASSERT_TRUE(line.AddPoints(points.data(), 3, 0));
    ASSERT_TRUE(line.AddPoints(points.data(), 2, 1));
    EXPECT_EQ(line.GetSubCount(), 2);
    EXPECT_EQ(line.GetSubPntCount(0), 3);
    EXPECT_EQ(line.GetPointCount(), 5);

    EXPECT_FALSE(line.AddPoints(points.data(), 1, 5));
    EXPECT_FALSE(line.SetPoint(0, 3, EKPoint3d()));
    EXPECT_FALSE(line.DelPoint(2, 0));
    EXPECT_EQ(line.GetPoints(7), nullptr);
    EXPECT_EQ(line.GetSubPntCount(-1), 0);
    EXPECT_EQ(line.GenPoint2ds(2), nullptr);

    // GetPoints hands out the stored points themselves, so a write through the pointer changes the
    // line.
    line.GetPoints(0)[1].z = 20.0;
    EXPECT_DOUBLE_EQ(line.GetPoints(0)[1].z, 20.0);

    // Reversal works within a part and does not swap parts: part 0 still has three points and now
    // begins with (2, 1, 3).
    line.Reverse();
    EXPECT_EQ(line.GetPoints(0)[0], points[2]);
    // The flat copy drops z and belongs to the caller. It is an array, hence the array form of
    // unique_ptr.
    std::unique_ptr<EKPoint2d[]> flat(line.GenPoint2ds(0));
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(flat[0], EKPoint2d(2, 1));
    EXPECT_EQ(flat[2], EKPoint2d(0, 0));

    // A part emptied by deletion goes away.
    ASSERT_TRUE(line.DelPoint(1, 0));
    // Part 1 held two points. The first deletion moves the other one to index 0, so this second
    // call empties the part.
    ASSERT_TRUE(line.DelPoint(1, 0));
    EXPECT_EQ(line.GetSubCount(), 1);
}

// Position, bounds and height for shapes with several points, with one point and with none.
TEST(Geometry, PositionsBoundsAndMoves)
{
    EKGeoPolyline3D line;
    const std::vector<EKPoint3d> points = {{100, 30, 5}, {102, 34, 9}};
    line.Make(points.data(), 2);
    const EKRect2d bounds = line.GetGeoBounds();
    EXPECT_DOUBLE_EQ(bounds.left, 100);
    // Top is the larger y and bottom the smaller, as y grows northwards.
    EXPECT_DOUBLE_EQ(bounds.top, 34);
    EXPECT_DOUBLE_EQ(bounds.right, 102);
    EXPECT_DOUBLE_EQ(bounds.bottom, 30);
    // The position is the middle of the bounds, (100 + 102) / 2 and (30 + 34) / 2, with a height
    // of 0 whatever the points hold.
    EXPECT_EQ(line.GetPosition(), EKPoint3d(101, 32, 0));

    // Setting a position moves the points by the difference from the current one. From (101, 32,
    // 0) to (111, 42, 1) that is (10, 10, 1), so (100, 30, 5) becomes (110, 40, 6).
    line.SetPosition(EKPoint3d(111, 42, 1));
    EXPECT_TRUE(line.GetPoints(0)[0].IsEqual(EKPoint3d(110, 40, 6), 1e-9));
    line.OffsetHeight(-6);
    // The second point started at 9, rose by 1 with the move and sank by 6.
    EXPECT_NEAR(line.GetPoints(0)[1].z, 4, 1e-9);

    // The box is computed after the moves, so its heights are the current ones: 0 for the first
    // point and 4 for the second.
    line.ComputeGeoBBox();
    EXPECT_NEAR(line.GetGeoBBox().GetMinZ(), 0, 1e-9);
    EXPECT_NEAR(line.GetGeoBBox().GetMaxZ(), 4, 1e-9);

    EKGeoMarker marker;
    marker.SetPosition(116.3, 39.9, 50);
    EXPECT_EQ(marker.GetPosition(), EKPoint3d(116.3, 39.9, 50));
    marker.OffsetHeight(10);
    EXPECT_DOUBLE_EQ(marker.GetZ(), 60);
    // A single point has bounds of zero width.
    const EKRect2d point = marker.GetGeoBounds();
    EXPECT_DOUBLE_EQ(point.left, 116.3);
    EXPECT_DOUBLE_EQ(point.right, 116.3);

    // A stored geo box stands in for a geometry without coordinates.
    EKGeoScreenObj screen;
    EKGeoBBox stored;
    // The values go in as pairs per axis: x from 1 to 2, y from 3 to 4. The rectangle below lists
    // them as left 1, top 4, right 2, bottom 3.
    stored.SetValue(1, 2, 3, 4, 0, 0);
    screen.SetGeoBBox(stored);
    EXPECT_EQ(screen.GetGeoBounds(), EKRect2d(1, 4, 2, 3));
}

// Members are created with new and never deleted here, because Add hands them to the collection.
TEST(Geometry, MultiGeometryOwnsAndCopiesItsMembers)
{
    const std::vector<EKPoint3d> square = Square(0, 0, 1);
    auto* polygon = new EKGeoPolygon3D;
    polygon->Make(square.data(), 4);
    auto* line = new EKGeoPolyline3D;
    line->Make(square.data(), 2);

    EKGeoMultiGeometry multi;
    multi.Add(polygon);
    multi.Add(nullptr);
    multi.Add(line);
    // The null member was skipped, so the line sits at index 1 and index 2 is already out of
    // range.
    ASSERT_EQ(multi.GetCount(), 2);
    EXPECT_EQ(multi.GetGeometry(0), polygon);
    EXPECT_EQ(multi.GetGeometry(2), nullptr);

    std::unique_ptr<EKGeoMultiGeometry> copy(static_cast<EKGeoMultiGeometry*>(multi.Clone()));
    ASSERT_EQ(copy->GetCount(), 2);
    EXPECT_NE(copy->GetGeometry(0), polygon);
    // Editing a member of the copy must not reach the original, which proves that the members were
    // cloned and not shared.
    static_cast<EKGeoPolygon3D*>(copy->GetGeometry(0))->SetPoint(0, 1, EKPoint3d(9, 9, 9));
    EXPECT_EQ(polygon->GetPoints(0)[1], square[1]);

    // Moving the collection shifts its members together. The copied line began at x = 0 and is now
    // at 10, while the original still ends at 1.
    copy->SetPosition(copy->GetPosition() + EKPoint3d(10, 0, 0));
    EXPECT_DOUBLE_EQ(copy->GetGeometry(1)->GetGeoBounds().left, 10);
    EXPECT_DOUBLE_EQ(multi.GetGeoBounds().right, 1);
}

// The check yields the common type code for polygons or for lines, and 0 for an empty, mixed or
// marker collection.
TEST(Geometry, MultiGeometryCheckSameGeoType)
{
    auto polygon = [] { return new EKGeoPolygon3D; };
    auto line = [] { return new EKGeoPolyline3D; };
    struct Case
    {
        const char* name;
        // Factories again, because the collection takes ownership of what it is given and the
        // table must not hold the objects itself.
        std::vector<std::function<EKGeometry*()>> members;
        int expected;
    };
    const std::vector<Case> cases = {
        {"empty", {}, 0},
        {"polygons", {polygon, polygon}, 303},
        {"lines", {line}, 302},
        {"mixed", {polygon, line}, 0},
        {"markers", {[] { return new EKGeoMarker; }}, 0},
        {"nested polygons", {polygon, [&] {
             // A collection inside the collection is looked through, so its polygon counts as a
             // polygon and the answer stays 303.
             auto* inner = new EKGeoMultiGeometry;
             inner->Add(polygon());
             return inner;
         }},
         303},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EKGeoMultiGeometry multi;
        for (const auto& make : c.members) {
            multi.Add(make());
        }
        EXPECT_EQ(multi.CheckSameGeoType(), c.expected);
    }
}

// The steps build on each other: box, scale, alignment, then offset. The scale of 2 set midway
// stays in force to the end.
TEST(Geometry, EntityBoundsFollowBoxAnchorScaleAndOffset)
{
    EKGeoModelLOD entity;
    entity.SetPosition(0, 0, 100);
    // No box: the bounds are the position itself.
    EXPECT_DOUBLE_EQ(entity.GetGeoBounds().left, 0);
    EXPECT_EQ(entity.ComputeBottomCenterPos(6378137.0), EKPoint3d(0, 0, 100));

    // The box is in metres around the position: 100 wide and 20 high.
    entity.SetBBox(EKBBox(EKVec3d(-50, -50, 0), EKVec3d(50, 50, 20)));
    // Arc length divided by radius gives radians, and the last factor turns them into degrees,
    // about 0.000898. The entity stands on the equator, so no correction for latitude is needed.
    const double degreesPer100m = 100.0 / 6378137.0 * 57.29577951308232;
    EXPECT_NEAR(entity.GetGeoBounds().Width(), degreesPer100m, 1e-12);

    entity.SetScale(2.0);
    EXPECT_NEAR(entity.GetGeoBounds().Width(), 2 * degreesPer100m, 1e-12);

    // Align: which point of the box sits at the position.
    struct Case
    {
        int align;
        // The scaled box is 2 * 20 = 40 high. With its bottom, middle or top at height 100, the
        // bottom lies at 100, 100 - 20 = 80 or 100 - 40 = 60.
        double bottomHeight;
    };
    for (const Case& c : {Case{0, 100}, Case{1, 80}, Case{2, 60}}) {
        entity.SetAlign(c.align);
        EXPECT_NEAR(entity.ComputeBottomCenterPos(6378137.0).z, c.bottomHeight, 1e-9) << c.align;
    }

    entity.SetAlign(0);
    entity.SetOffsetMeters(EKPoint3d(0, 1000, 0), true);
    // 1000 m is ten times the 100 m span. The scale of 2 does not stretch the offset.
    EXPECT_NEAR(entity.ComputeBottomCenterPos(6378137.0).y, 10 * degreesPer100m, 1e-12);
    // With the flag false the same offset has no effect and y returns to 0.
    entity.SetOffsetMeters(EKPoint3d(0, 1000, 0), false);
    EXPECT_NEAR(entity.ComputeBottomCenterPos(6378137.0).y, 0, 1e-12);
}

// Meshes and materials pass to the model on Add, and a clone gets its own, which outlive the
// unloading of the original.
TEST(Geometry, ModelOwnsMeshesAndMaterials)
{
    EKGeoModel model;
    model.SetFilePath("/data/models/house.gcm");
    // The texture folder is the file path up to and including the last slash.
    EXPECT_STREQ(model.GetTexRelativePath().Cstr(), "/data/models/");

    auto* mesh = new EKSimpleMesh;
    // Four corners of three floats each, in the plane z = 0 and counter-clockwise seen from above,
    // so the normal must point along +z. The arrays come from new[] and are handed over to the
    // mesh.
    float* quad = new float[12]{0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    mesh->SetVertices(quad, 4);
    // Two triangles, 0-1-2 and 0-2-3, share the diagonal of the quad.
    mesh->SetIndexes(new uint16_t[6]{0, 1, 2, 0, 2, 3}, 6);
    mesh->SetUseIndex(1);
    auto* material = new EKMaterial;
    material->SetName("roof");
    model.AddMesh(mesh);
    model.AddMesh(nullptr);
    model.AddMaterial(material);
    EXPECT_EQ(model.GetMeshArray().GetSize(), 1);
    EXPECT_EQ(model.GetMesh(0), mesh);
    EXPECT_EQ(model.GetMesh(1), nullptr);
    EXPECT_EQ(model.GetMaterial(-1), nullptr);

    model.ComputerNormals();
    ASSERT_NE(mesh->GetNormals(), nullptr);
    // Element 2 is the z part of the first vertex's normal.
    EXPECT_FLOAT_EQ(mesh->GetNormals()[2], 1.0f);

    std::unique_ptr<EKGeoModel> copy(static_cast<EKGeoModel*>(model.Clone()));
    ASSERT_NE(copy->GetMesh(0), nullptr);
    EXPECT_NE(copy->GetMesh(0), mesh);
    EXPECT_EQ(copy->GetMesh(0)->GetVerticesCount(), 4u);
    EXPECT_STREQ(copy->GetMaterial(0)->GetName().Cstr(), "roof");

    // The mesh and material pointers must not be used after this call, so the remaining checks go
    // through the model and the copy.
    model.UnLoad();
    EXPECT_EQ(model.GetMeshArray().GetSize(), 0);
    EXPECT_EQ(model.GetMaterialArray().GetSize(), 0);
    EXPECT_EQ(copy->GetMesh(0)->GetVerticesCount(), 4u);
}

// Sets a few fields of a placement and expects them back from a clone.
TEST(Geometry, InstanceModelPlacements)
{
    EKGeoInstanceModel model;
    EKGeoInstanceModel::InstanceGeometry placement;
    placement.tx = 5;
    placement.rz = 90;
    placement.sy = 2;
    model.AddInstance(placement);
    std::unique_ptr<EKGeometry> copy(model.Clone());
    const auto& copied = static_cast<const EKGeoInstanceModel&>(*copy);
    ASSERT_EQ(copied.GetInstancesNum(), 1);
    EXPECT_DOUBLE_EQ(copied.GetInstanceGeometry(0).tx, 5);
    EXPECT_DOUBLE_EQ(copied.GetInstanceGeometry(0).rz, 90);
    EXPECT_DOUBLE_EQ(copied.GetInstanceGeometry(0).sy, 2);
    // Index 3 does not exist. The call must still give a usable placement with sx at 1.
    EXPECT_DOUBLE_EQ(copied.GetInstanceGeometry(3).sx, 1);
}

// The overlay derives its position from a rectangle and an altitude; the text keeps a private copy
// of its style.
TEST(Geometry, GroundOverlayAndScreenText)
{
    EKGeoGroundOverlay overlay;
    overlay.SetDataRect(EKRect2d(110, 40, 112, 38));
    overlay.SetAltitude(300);
    // The rectangle is given as left, top, right, bottom. Its middle is (111, 39), and the
    // altitude serves as z.
    EXPECT_EQ(overlay.GetPosition(), EKPoint3d(111, 39, 300));
    EXPECT_EQ(overlay.GetGeoBounds(), EKRect2d(110, 40, 112, 38));
    overlay.SetPosition(1, 1, 0);
    // Moving keeps the size of 2 by 2 and centres it on (1, 1), which gives left 0, top 2, right
    // 2, bottom 0.
    EXPECT_EQ(overlay.GetDataRect(), EKRect2d(0, 2, 2, 0));
    EXPECT_DOUBLE_EQ(overlay.GetAltitude(), 0);

    EKGeoScreenText text;
    text.SetAlign(8);
    text.SetPosAlign(8);
    text.SetOffset(EKPoint2d(16, 25));
    EKTextStyle style;
    style.SetFontSize(25);
    text.SetTextStyleCopy(&style);
    style.SetFontSize(9);
    // The text is handed its own style. The size must still be 25 afterwards, so the old style may
    // not be freed before it has been copied. The 9 set on the local style must not show up
    // either.
    text.SetTextStyleCopy(text.GetTextStyle());
    ASSERT_NE(text.GetTextStyle(), nullptr);
    EXPECT_DOUBLE_EQ(text.GetTextStyle()->GetFontSize(), 25);
    std::unique_ptr<EKGeometry> copy(text.Clone());
    auto& copied = static_cast<EKGeoScreenText&>(*copy);
    EXPECT_NE(copied.GetTextStyle(), text.GetTextStyle());
    EXPECT_EQ(copied.GetOffset(), EKPoint2d(16, 25));
    // Passing null removes the style.
    text.SetTextStyleCopy(nullptr);
    EXPECT_EQ(text.GetTextStyle(), nullptr);
}

// The conversion carries over the outer ring and the hole with their heights.
TEST(Geometry, ConvertToGeoWaterCopiesRingsAndHeights)
{
    EKGeoPolygon3D polygon;
    const std::vector<EKPoint3d> outer = Square(0, 0, 1, 12.5);
    const std::vector<EKPoint3d> hole = Square(0.25, 0.25, 0.5, 12.5);
    polygon.Make(outer.data(), 4);
    polygon.AddSub(hole.data(), 4);

    EKGeoWater water;
    ASSERT_TRUE(polygon.ConvertToGeoWater(water));
    ASSERT_EQ(water.GetSubCount(), 2);
    // Five points, as the closing point is copied too.
    EXPECT_EQ(water.GetSubPntCount(0), 5);
    EXPECT_DOUBLE_EQ(water.GetPoints(1)[2].z, 12.5);

    EKGeoPolygon3D empty;
    EKGeoWater untouched;
    // Without rings there is nothing to convert: the call reports false and the target stays
    // without parts.
    EXPECT_FALSE(empty.ConvertToGeoWater(untouched));
    EXPECT_EQ(untouched.GetSubCount(), 0);
}
