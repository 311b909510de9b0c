// Ray picking and area over render elements and element lists: which meshes count, windings
// and culling, nearest hits and ties, hit order, mesh origins and list upkeep.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "ekrenderelement.h"
#include "ekrenderelementlist.h"

using namespace EKC;

namespace {

// Passed where a pick needs no transform: the expected hits below are in the same coordinates as
// the mesh vertices.
const EKMatrix4d kNoMatrix;

// A triangle-list mesh of the corners given (three per triangle), counter-clockwise seen from
// +z when the corners are listed so; indexed through a 16-bit list when asked.
EKRenderElement* Mesh(std::initializer_list<EKVec3d> corners, bool indexed = false, int primitive = 4)
{
    auto* mesh = new EKRenderElement(indexed ? 1 : 0, primitive, 0, 0);
    mesh->SetVertexNum(static_cast<unsigned>(corners.size()));
    unsigned i = 0;
    for (const EKVec3d& corner : corners)
        mesh->SetVertexValue(i++, corner);
    if (indexed)
    {
        mesh->SetIndexNum(i);
        // Index k names vertex k, so the indexed mesh has the same triangles and winding as the
        // plain one and must give the same hits.
        for (unsigned k = 0; k < i; ++k)
            mesh->SetIndexValue(k, static_cast<unsigned short>(k));
    }
    // The mesh is a raw allocation. The tests hand it to a list and never delete it themselves.
    return mesh;
}

// A unit triangle in the plane z = height, front side up.
EKRenderElement* FlatTriangle(double height, bool indexed = false)
{
    // Base 2 and height 2 give an area of 2, the value the area checks below build on.
    return Mesh({EKVec3d(-1, -1, height), EKVec3d(1, -1, height), EKVec3d(0, 1, height)}, indexed);
}

// The square face at z = depth of the cube [-1, 1]^3 as two triangles split along x = y,
// wound so its front faces away from the cube.
void AddFace(std::vector<EKVec3d>& corners, double depth, bool frontUp)
{
    // The corners run counter-clockwise seen from +z. The downward face swaps the last two corners
    // of each triangle, which turns the winding round but keeps the same diagonal from a to c.
    const EKVec3d a(-1, -1, depth), b(1, -1, depth), c(1, 1, depth), d(-1, 1, depth);
    if (frontUp)
        corners.insert(corners.end(), {a, b, c, a, c, d});
    else
        corners.insert(corners.end(), {a, c, b, a, d, c});
}

} // namespace

TEST(RenderElementPicking, OnlyTriangleMeshesArePickable)
{
    struct Case
    {
        const char* name;
        int primitive;
        bool indexed;
        uint32_t indexCount;
        bool pickable;
    };
    const Case cases[] = {
        {"line list", 2, false, 0, false},     {"triangle list", 4, false, 0, true},
        {"strip", 5, false, 0, true},          {"fan", 6, false, 0, true},
        {"indexed", 4, true, 3, true},         {"indexed without indices", 4, true, 0, false},
        {"quads", 9, false, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EKRenderElement* mesh = Mesh({EKVec3d(-1, -1, 0), EKVec3d(1, -1, 0), EKVec3d(0, 1, 0)}, c.indexed, c.primitive);
        // Overrides the count set by Mesh(). The case without indices thus keeps its vertices and
        // its index list but reports nothing to draw.
        mesh->m_nIndexNum = c.indexed ? c.indexCount : 0;
        EKRenderElementList list;
        list.AddTail(mesh);

        EKVec3d hit;
        double distance = 0.0;
        EXPECT_EQ(list.IntersectNearest(EKVec3d(0, 0, 5), EKVec3d(0, 0, -1), hit, distance, kNoMatrix, 0),
                  c.pickable ? 1 : 0);
        // A miss writes -1 to the distance and does not leave the 0 set above. A hit gives 5, the
        // way from z = 5 down to z = 0.
        EXPECT_EQ(distance, c.pickable ? 5.0 : -1.0);
        EXPECT_EQ(mesh->IsIntersectWithRay(EKVec3d(0, 0, 5), EKVec3d(0, 0, -1), hit, 0), c.pickable ? 1 : 0);
        EXPECT_EQ(list.IntersectWithRay(EKVec3d(0, 0, 5), EKVec3d(0, 0, -1), 0).GetSize(), c.pickable ? 1 : 0);
        // Three vertices make one triangle as a list, strip or fan alike, so every pickable case
        // has the area 2 * 2 / 2 = 2. The other meshes add nothing.
        EXPECT_DOUBLE_EQ(list.ComputeArea(), c.pickable ? 2.0 : 0.0);
    }
}

TEST(RenderElementPicking, CullingFollowsTheFrontFace)
{
    struct Case
    {
        int32_t frontFace;
        unsigned char cull;
        bool fromAbove;
        bool hit;
    };
    // The triangle's front is up (+z).
    const Case cases[] = {
        {3, 1, false, false}, {3, 1, true, true},  {1, 1, false, true}, {2, 1, false, true},
        {2, 1, true, false},  {3, 0, false, true}, {0, 1, false, true},
    };
    // From below the triangle looks clockwise. With culling on, front face 3 drops that view,
    // while 1 and 2 let it through and 2 drops the view from above. With culling off the side does
    // not matter.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "front face " << c.frontFace << " cull " << int(c.cull) << " from "
                                        << (c.fromAbove ? "above" : "below"));
        EKRenderElement* mesh = FlatTriangle(0.0);
        mesh->m_nEntityFrontFace = c.frontFace;
        EKRenderElementList list;
        list.AddTail(mesh);
        // The point (0.1, 0.2) lies well inside: at y = 0.2 the triangle reaches from x = -0.4 to
        // 0.4, so rounding at an edge cannot decide the result.
        const EKVec3d origin(0.1, 0.2, c.fromAbove ? 3.0 : -3.0);
        const EKVec3d direction(0, 0, c.fromAbove ? -1.0 : 1.0);
        EKVec3d hit;
        double distance = 0.0;
        EXPECT_EQ(list.IntersectNearest(origin, direction, hit, distance, kNoMatrix, c.cull), c.hit ? 1 : 0);
        if (c.hit)
        {
            EXPECT_DOUBLE_EQ(distance, 3.0);
            EXPECT_NEAR(hit.z, 0.0, 1e-12);
        }
    }
}

TEST(RenderElementPicking, ElementCullsByItsOwnFrontFaceTheListByTheEntityOne)
{
    EKRenderElement* mesh = FlatTriangle(0.0);
    // The two fields are set against each other, so the result of each call tells which one it
    // reads.
    mesh->m_nFrontFace = 3;
    mesh->m_nEntityFrontFace = 1;
    EKRenderElementList list;
    list.AddTail(mesh);
    const EKVec3d below(0.1, 0.2, -3.0);
    const EKVec3d up(0, 0, 1);
    EKVec3d hit;
    double distance = 0.0;
    EXPECT_EQ(mesh->IsIntersectWithRay(below, up, hit, 1), 0);
    // The list's yes or no answer agrees with the element and goes by m_nFrontFace. The nearest
    // hit and the list of all hits go by m_nEntityFrontFace, so the same ray can miss in one call
    // and hit in the others.
    EXPECT_EQ(list.IsIntersectWithRay(below, up, hit, 1), 0);
    EXPECT_EQ(list.IntersectNearest(below, up, hit, distance, kNoMatrix, 1), 1);
    EXPECT_EQ(list.IntersectWithRay(below, up, 1).GetSize(), 1);
}

TEST(RenderElementPicking, NearestHitIsIndependentOfListOrderAndTiesKeepTheFirst)
{
    for (bool nearFirst : {true, false})
    {
        SCOPED_TRACE(nearFirst ? "near mesh first" : "far mesh first");
        EKRenderElementList list;
        // Null entries are allowed in a list and have to be skipped, here even in first place.
        list.AddTail(nullptr);
        list.AddTail(FlatTriangle(nearFirst ? -2.0 : -10.0));
        // The second mesh is indexed, so over the two rounds the nearest hit comes once from a
        // plain mesh and once from an indexed one.
        list.AddTail(FlatTriangle(nearFirst ? -10.0 : -2.0, true));
        EKVec3d hit;
        double distance = 0.0;
        ASSERT_EQ(list.IntersectNearest(EKVec3d(0.1, 0.2, 0), EKVec3d(0, 0, -1), hit, distance, kNoMatrix, 0), 1);
        EXPECT_DOUBLE_EQ(distance, 2.0);
        EXPECT_DOUBLE_EQ(hit.z, -2.0);
    }

    // Two meshes meeting the ray at the same distance: the point of the first stays.
    EKRenderElementList tie;
    // Both triangles lie in the plane z = -4 and contain the point (0.1, 0.2), so the ray meets
    // them at exactly the same distance.
    tie.AddTail(FlatTriangle(-4.0));
    tie.AddTail(Mesh({EKVec3d(-2, -2, -4), EKVec3d(2, -2, -4), EKVec3d(0, 2, -4)}));
    EKVec3d hit;
    double distance = 0.0;
    ASSERT_EQ(tie.IntersectNearest(EKVec3d(0.1, 0.2, 0), EKVec3d(0, 0, -1), hit, distance, kNoMatrix, 0), 1);
    EXPECT_DOUBLE_EQ(distance, 4.0);
    EXPECT_DOUBLE_EQ(hit.x, 0.1);
    // Collecting all hits does not merge equal points: the tie that gives one nearest hit gives
    // two entries here.
    EXPECT_EQ(tie.IntersectWithRay(EKVec3d(0.1, 0.2, 0), EKVec3d(0, 0, -1), 0).GetSize(), 2);
}

TEST(RenderElementPicking, AllHitsComeInTriangleOrder)
{
    // A closed cube whose far face (z = 1) is listed first, then the near face, then the sides.
    std::vector<EKVec3d> corners;
    // The far face goes in first so that triangle order and distance order disagree; sorted hits
    // would show up as -1 before 1.
    AddFace(corners, 1.0, true);
    AddFace(corners, -1.0, false);
    const EKVec3d side[] = {EKVec3d(-1, -1, -1), EKVec3d(1, -1, -1), EKVec3d(1, -1, 1), EKVec3d(-1, -1, 1)};
    // This side lies in the plane y = -1. The ray runs parallel to it at y = -0.2, so it adds
    // triangles but no hit.
    corners.insert(corners.end(), {side[0], side[1], side[2], side[0], side[2], side[3]});
    auto* cube = new EKRenderElement(1, 4, 0, 0);
    cube->SetVertexNum(static_cast<unsigned>(corners.size()));
    // Three quads of two triangles make 18 corners, each with its own 32-bit index. This takes
    // picking through the big index list, where Mesh() uses the 16-bit one.
    cube->SetBigIndexNum(static_cast<unsigned>(corners.size()));
    for (unsigned i = 0; i < corners.size(); ++i)
    {
        cube->SetVertexValue(i, corners[i]);
        cube->SetBigIndexValue(i, i);
    }
    EKRenderElementList list;
    list.AddTail(cube);

    // The ray stays clear of the faces' diagonals (x = y).
    const EKVec3d origin(0.3, -0.2, -5.0);
    const EKVec3d direction(0, 0, 1);
    const EKArray<EKVec3d> hits = list.IntersectWithRay(origin, direction, 0);
    ASSERT_EQ(hits.GetSize(), 2);
    EXPECT_DOUBLE_EQ(hits[0].z, 1.0);
    EXPECT_DOUBLE_EQ(hits[1].z, -1.0);

    // Culling back faces keeps only the entry.
    const EKArray<EKVec3d> culled = list.IntersectWithRay(origin, direction, 1);
    // The ray travels up and sees the far face from inside the cube, which is its back. Only the
    // face at z = -1 turns its front to the ray.
    ASSERT_EQ(culled.GetSize(), 1);
    EXPECT_DOUBLE_EQ(culled[0].z, -1.0);

    EKVec3d hit;
    double distance = 0.0;
    ASSERT_EQ(list.IntersectNearest(origin, direction, hit, distance, kNoMatrix, 0), 1);
    EXPECT_DOUBLE_EQ(hit.z, -1.0);
    // From z = -5 the near face is 4 away and the far one 6, so the later triangle wins over the
    // first one found.
    EXPECT_DOUBLE_EQ(distance, 4.0);
}

TEST(RenderElementPicking, MeshOriginIsAddedToItsVertices)
{
    EKRenderElement* mesh = FlatTriangle(0.0);
    // The vertices stay around zero and only the origin moves, so a pick that left it out would
    // hit at x = 0 and miss at x = 1000.
    mesh->m_vOrigin = EKVec3d(1000, 0, 0);
    EKRenderElementList list;
    list.AddTail(mesh);
    const EKVec3d down(0, 0, -1);
    EKVec3d hit;
    double distance = 0.0;
    ASSERT_EQ(list.IntersectNearest(EKVec3d(1000, 0, 5), down, hit, distance, kNoMatrix, 1), 1);
    EXPECT_DOUBLE_EQ(hit.x, 1000.0);
    EXPECT_EQ(list.IntersectNearest(EKVec3d(0, 0, 5), down, hit, distance, kNoMatrix, 1), 0);
    // The 5 of the hit before is overwritten with -1, so a reused variable does not keep an old
    // distance.
    EXPECT_EQ(distance, -1.0);
    EXPECT_EQ(mesh->IsIntersectWithRay(EKVec3d(0, 0, 5), down, hit, 1), 0);
    // Moving a mesh does not change its area, so the origin plays no part here.
    EXPECT_DOUBLE_EQ(list.ComputeArea(), 2.0);
}

TEST(RenderElementPicking, ListYesNoAnswerTakesTheFirstMeshHit)
{
    EKRenderElementList list;
    list.AddTail(FlatTriangle(-10.0));
    list.AddTail(FlatTriangle(-2.0));
    EKVec3d hit;
    ASSERT_EQ(list.IsIntersectWithRay(EKVec3d(0.1, 0.2, 0), EKVec3d(0, 0, -1), hit, 0), 1);
    // The search stops at the first mesh that is hit, in list order: -10 comes back although the
    // mesh at -2 is nearer. Callers who need the closest point have to use IntersectNearest.
    EXPECT_DOUBLE_EQ(hit.z, -10.0);
    EXPECT_EQ(list.IsIntersectWithRay(EKVec3d(5, 5, 0), EKVec3d(0, 0, -1), hit, 0), 0);
}

TEST(RenderElementPicking, StripsAndFansKeepTheirWinding)
{
    // Four vertices: as a strip and as a fan both cover the unit square, front side up.
    for (int primitive : {5, 6})
    {
        SCOPED_TRACE(primitive);
        const bool strip = primitive == 5;
        // The strip splits the square along x + y = 1, the fan along x = y. The strip's second
        // triangle, from vertices 1, 2 and 3, runs clockwise as listed, so its winding has to be
        // turned round or culling would drop it.
        EKRenderElement* mesh =
            strip ? Mesh({EKVec3d(0, 0, 0), EKVec3d(1, 0, 0), EKVec3d(0, 1, 0), EKVec3d(1, 1, 0)}, false, primitive)
                  : Mesh({EKVec3d(0, 0, 0), EKVec3d(1, 0, 0), EKVec3d(1, 1, 0), EKVec3d(0, 1, 0)}, false, primitive);
        EKRenderElementList list;
        list.AddTail(mesh);
        EKVec3d hit;
        // One point for each triangle of either split: 0.8 + 0.3 = 1.1 and 0.2 + 0.7 = 0.9 lie on
        // both sides of the strip's diagonal, and 0.8 > 0.3 and 0.2 < 0.7 on both sides of the
        // fan's.
        for (const EKVec3d& point : {EKVec3d(0.8, 0.3, 1), EKVec3d(0.2, 0.7, 1)})
            EXPECT_EQ(list.IsIntersectWithRay(point, EKVec3d(0, 0, -1), hit, 1), 1);
        EXPECT_DOUBLE_EQ(list.ComputeArea(), 1.0);
    }
}

TEST(RenderElementList, UpkeepAndDeepCopies)
{
    EKRenderElementList list;
    list.AddTail(FlatTriangle(0.0));
    list.AddHead(FlatTriangle(-5.0));
    list.AddTail(nullptr);
    // A null entry counts in the list itself, but the copy below leaves it out and has 2.
    EXPECT_EQ(list.GetCount(), 3);

    EKRenderElementList copy(list);
    EXPECT_EQ(copy.GetCount(), 2);
    EXPECT_DOUBLE_EQ(copy.ComputeArea(), 4.0);
    EKVec3d hit;
    ASSERT_EQ(copy.IsIntersectWithRay(EKVec3d(0.1, 0.2, 1), EKVec3d(0, 0, -1), hit, 0), 1);
    // The mesh added at the head is still met first, so copying keeps the order.
    EXPECT_DOUBLE_EQ(hit.z, -5.0);

    // Self-assignment must not clear the list before reading from it; both meshes have to survive.
    copy = copy;
    EXPECT_EQ(copy.GetCount(), 2);
    // Assigning an empty list drops the old meshes, and the area of an empty list is 0.
    copy = EKRenderElementList();
    EXPECT_EQ(copy.GetCount(), 0);
    EXPECT_EQ(copy.ComputeArea(), 0.0);
    list.Release();
    EXPECT_EQ(list.GetCount(), 0);
}
