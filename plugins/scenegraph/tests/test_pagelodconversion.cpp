// Page-LOD tiles converted into engine nodes: geo-reference, children and their data paths,
// and the render elements made from geometries.
#include <gtest/gtest.h>

#include <osg/Geode>
#include <osg/Geometry>
#include <osg/Material>
#include <osg/PagedLOD>

#include <proj.h>

#include <cmath>
#include <memory>

#include "ekfeaturepagelod.h"
#include "ekfeaturepagelodnode.h"
#include "ekmaterial.h"
#include "ekmath.h"
#include "ekmatrix4d.h"
#include "ekpagelodconverter.h"
#include "ekpagelodgeometry.h"
#include "ekrenderelement.h"
#include "pagelodfixtures.h"
#include "scenegraphfixtures.h"

using namespace EKC;
using namespace SceneGraphTest;

namespace {

// Metres in EPSG:32650. Easting 500000 is the central meridian of a UTM zone, so this origin lies
// at longitude 117 degrees.
const EKVec3d kOrigin(500000.0, 4400000.0, 0.0);

// The local frame of kOrigin computed with PROJ itself.
class IndependentGeoReference
{
public:
    // The steps build on each other: LonLat needs m_pTransform, and both the rotation and m_O need
    // the origin's longitude and latitude. The normalised transform gives longitude first. Without
    // it EPSG:4326 would give latitude first, and lam and phi would be swapped below.
    IndependentGeoReference()
    {
        m_pContext = proj_context_create();
        PJ* raw = proj_create_crs_to_crs(m_pContext, "EPSG:32650", "EPSG:4326", nullptr);
        m_pTransform = proj_normalize_for_visualization(m_pContext, raw);
        // Normalising returns a new object, so the first one has to be freed separately.
        proj_destroy(raw);
        const PJ_COORD o = LonLat(kOrigin.x, kOrigin.y);
        // The rotation takes radians, hence the factor M_PI / 180, while SphericalToCartesianD is
        // given the degrees as they come from PROJ. The inverse is stored because ToLocal goes
        // from globe axes to local axes.
        m_InverseR = EKMatrix4d::RotationXYZ(-o.lp.phi * M_PI / 180.0, o.lp.lam * M_PI / 180.0, 0.0).Invert();
        m_O = EKMath::SphericalToCartesianD(o.lp.lam, o.lp.phi, 6378137.0);
    }
    // The transform was created in the context, so it has to go first.
    ~IndependentGeoReference()
    {
        proj_destroy(m_pTransform);
        proj_context_destroy(m_pContext);
    }
    // Adds x and y to the projected origin and z to the sphere's radius, then goes through
    // longitude and latitude to a globe position. Subtracting m_O before rotating puts the origin
    // itself at (0, 0, 0). The other order would rotate a vector from the globe's centre and leave
    // m_O in the wrong axes.
    EKVec3d ToLocal(double x, double y, double z) const
    {
        const PJ_COORD p = LonLat(kOrigin.x + x, kOrigin.y + y);
        return (EKMath::SphericalToCartesianD(p.lp.lam, p.lp.phi, 6378137.0 + z) - m_O).MultiplyMatrix(m_InverseR);
    }

private:
    // Takes projected metres and returns degrees, longitude in lp.lam and latitude in lp.phi.
    // Height is left out here because ToLocal adds it to the radius.
    PJ_COORD LonLat(double x, double y) const
    {
        return proj_trans(m_pTransform, PJ_FWD, proj_coord(x, y, 0, 0));
    }

    PJ_CONTEXT* m_pContext = nullptr;
    PJ* m_pTransform = nullptr;
    EKMatrix4d m_InverseR;
    EKVec3d m_O;
};

// Runs the converter with the node's own root, no parent transform and an empty folder string, so
// that a test only chooses the graph, the node and the geo-reference flag.
void Convert(osg::Node* graph, EKFeaturePageLODNode* node, unsigned char flag = 0)
{
    ReadNodeToPageLODNode(graph, node, node->GetRoot(), EKMatrix4d::IDENTITY, EKString(), flag);
}

// Looks at the direct children first and at the node itself last, because a tile puts its geometry
// into a child while a bare geode puts it on the node. Deeper levels are not searched. Returns
// null when neither place has an element, and the node keeps ownership.
EKRenderElement* FirstElement(EKFeaturePageLODNode& node)
{
    for (const auto& child : node.GetChildList())
        if (child->GetRenderElementList().GetCount() > 0)
            return child->GetRenderElementList().GetElements().front();
    return node.GetRenderElementList().GetCount() > 0 ? node.GetRenderElementList().GetElements().front() : nullptr;
}

} // namespace

// Converts the same tile three times and compares every vertex, the bounding sphere and the
// model's box. Where the vertices should move, the expected values come from
// IndependentGeoReference and not from the engine's projection code.
TEST(PageLODGeoReference, LocalAndProjectedLayers)
{
    struct Case
    {
        const char* name;
        bool projected;
        unsigned char flag;
        // True only for a projected layer with flag 0; in the other two cases the vertices must
        // come out exactly as they were stored.
        bool moved;
    };
    const Case cases[] = {
        {"local layer", false, 0, false},
        {"projected layer, flag 1", true, 1, false},
        {"projected layer, flag 0", true, 0, true},
    };
    const IndependentGeoReference expected;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Project id 0 stands for a layer without a projection. The origin is passed in all cases,
        // so the local case also shows that an origin alone moves nothing.
        TileLayer layer(c.projected ? Utm50ProjectID() : 0, kOrigin);
        auto node = layer.NewNode("/t/root.osgb");
        // Within 1 km of the origin.
        osg::ref_ptr<osg::PagedLOD> tile = MakeTile(40, "a.osgb", 700.0f);
        Convert(tile.get(), node.get(), c.flag);
        EKRenderElement* element = FirstElement(*node);
        ASSERT_NE(nullptr, element);
        ASSERT_EQ(40u, element->m_nVertexNum);
        for (unsigned i = 0; i < element->m_nVertexNum; ++i)
        {
            const EKVec3d v = element->GetVertexValue(i);
            // The tile's vertices zigzag in y: vertex i is stored at (i, i % 2 + 700, 0), so
            // vertex 3 is read as (3, 701, 0).
            const EKVec3d read(double(i), double(i % 2) + 700.0, 0.0);
            const EKVec3d want = c.moved ? expected.ToLocal(read.x, read.y, read.z) : read;
            ASSERT_NEAR(want.x, v.x, 1e-3) << i;
            ASSERT_NEAR(want.y, v.y, 1e-3) << i;
            ASSERT_NEAR(want.z, v.z, 1e-3) << i;
        }
        EKVec3d centre;
        double radius = 0.0;
        node->GetBoundingSphere(centre, radius);
        const osg::Vec3 bound = tile->getCenter();
        // Geo-referencing moves the sphere's centre but must leave its radius as OSG computed it.
        // The engine keeps a double, so it is narrowed to float before comparing.
        EXPECT_FLOAT_EQ(tile->getRadius(), float(radius));
        const EKVec3d wantCentre = c.moved ? expected.ToLocal(bound.x(), bound.y(), bound.z())
                                           : EKVec3d(bound.x(), bound.y(), bound.z());
        EXPECT_NEAR(wantCentre.x, centre.x, 1e-6);
        EXPECT_NEAR(wantCentre.y, centre.y, 1e-6);
        EXPECT_NEAR(wantCentre.z, centre.z, 1e-6);
        // The model's box is in local metres.
        const EKBBox box = layer.Model()->GetBBox();
        ASSERT_FALSE(box.IsEmpty());
        // The tile is about 700 m from the origin. A box left in globe coordinates would be some
        // 6,378 km from zero and one in projected metres some 4,400 km, so 10 km tells local
        // coordinates from both.
        for (const EKVec3d& corner : {box.GetMinimum(), box.GetMaximum()})
            EXPECT_LT(corner.Length(), 10000.0);
    }
}

// The tile has two ranges: the first child is held in the tile, the second is only named. Both
// become child nodes, but only the named one gets a data path, made from the folder of the
// parent's path and the file name.
TEST(PageLODChildren, RangesGiveChildrenAndOnlyNamedOnesGetPaths)
{
    TileLayer layer;
    auto node = layer.NewNode("/t/m/root.osgb");
    osg::ref_ptr<osg::PagedLOD> tile = MakeTile(4, "a.osgb");
    Convert(tile.get(), node.get());
    ASSERT_EQ(2u, node->GetChildList().size());
    EXPECT_EQ(2, node->GetRangeList().GetSize());
    // The name ends up as the data path of child 1, and the node's own list of file names stays
    // empty.
    EXPECT_EQ(0, node->GetFileNames().GetSize());
    EXPECT_TRUE(node->GetChildList()[0]->GetDataPath().IsEmpty());
    EXPECT_EQ(EKString("/t/m/a.osgb"), node->GetChildList()[1]->GetDataPath());
    // The child held in the tile is loaded; the named one waits for the loader.
    EXPECT_TRUE(node->GetChildList()[0]->IsLoaded());
    EXPECT_FALSE(node->GetChildList()[1]->IsLoaded());
    // Slots follow the order of the ranges, so a slot number and a position in the child list lead
    // to the same node here.
    EXPECT_EQ(node->GetChildList()[1].get(), node->GetSlotChild(1));
    EXPECT_EQ(node->GetChildList()[0].get(), node->GetSlotChild(0));
    // The children hang below the root node and are not counted as further nodes of the model.
    EXPECT_EQ(1, layer.Model()->GetNodeCount());
}

// A child's path is the root's path with the file name exchanged. The extension comes from the
// root, including its case: "t1.osgb" below root.ZOP becomes t1.ZOP. In a web address only the
// value of name changes, so "&lv=1" after it has to survive.
TEST(PageLODChildren, ChildPathsFollowTheRoot)
{
    struct Case
    {
        const char* root;
        const char* expected;
    };
    const Case cases[] = {
        {"/tmp/m/root.zop", "/tmp/m/t1.zop"},
        {"/tmp/m/root.ZOP", "/tmp/m/t1.ZOP"},
        {"/tmp/m/root.osgb", "/tmp/m/t1.osgb"},
        {"http://h/x?name=root.zop&lv=1", "http://h/x?name=t1.zop&lv=1"},
        {"https://h/x?name=root.zop", "https://h/x?name=t1.zop"},
        {"HTTP://h/x?name=root.zop", "HTTP://h/x?name=t1.zop"},
        // Not a web address: the local branch.
        {"ab:/m/root.zop", "ab:/m/t1.zop"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.root);
        EXPECT_EQ(EKString(c.expected), ChildDataPath(c.root, EKString(), "t1.osgb"));
    }
    EXPECT_FALSE(IsWebDataPath("ab:/m/root.zop"));
    EXPECT_TRUE(IsWebDataPath("https://h"));
    // A folder that is not empty goes between the root's directory and the child's file name.
    EXPECT_EQ(EKString("/tmp/m/sub/t1.osgb"), ChildDataPath("/tmp/m/root.osgb", "sub", "t1.osgb"));
}

// A plain group has no ranges and names no files, so its children are all in memory and count as
// loaded as soon as the conversion returns.
TEST(PageLODChildren, AFreshNodeIsItsOwnRootAndGroupsBecomeLoadedChildren)
{
    TileLayer layer;
    auto node = layer.NewNode("/t/g/root.osgb");
    osg::ref_ptr<osg::Group> group = new osg::Group;
    group->setName("both");
    group->addChild(MakeTile(4, "a.osgb"));
    group->addChild(MakeGeode({MakeGeometry(3).get()}));
    Convert(group.get(), node.get());
    EXPECT_EQ(EKString("both"), node->GetName());
    ASSERT_EQ(2u, node->GetChildList().size());
    for (const auto& child : node->GetChildList())
    {
        EXPECT_TRUE(child->IsLoaded());
        // The fresh node was handed over as its own root, and the converter passes that root on to
        // the children it makes.
        EXPECT_EQ(node.get(), child->GetRoot());
    }
    // Child 0 of the group is the tile, and child 1 of the tile is its named one. The path still
    // starts from the root's folder although the tile sits one level deeper.
    EXPECT_EQ(EKString("/t/g/a.osgb"), node->GetChildList()[0]->GetChildList()[1]->GetDataPath());
}

namespace {

// The geometry has n vertices but no primitive set yet; each case adds the sets it wants to see
// converted.
osg::ref_ptr<osg::Geometry> GridGeometry(unsigned n)
{
    return MakeGeometry(n);
}

// The layer and the node end with this function and only the element is handed on. Callers
// therefore look at the element's own indices, colours and flags, and cases that follow its
// pointer to a material keep a layer of their own.
std::unique_ptr<EKRenderElement> ConvertGeometryPtr(osg::Geometry* geometry)
{
    TileLayer layer;
    auto node = layer.NewNode("/t/root.osgb");
    auto element = std::make_unique<EKRenderElement>();
    ReadGeometryToRenderElement(geometry, element.get(), node.get(), 0);
    return element;
}

// Builds an OSG index set of the wanted width. The list has the set's own value type, so a
// constant too large for it does not compile: 70000 needs DrawElementsUInt.
template <class Set>
osg::ref_ptr<Set> Elements(GLenum mode, std::initializer_list<typename Set::value_type> indices)
{
    osg::ref_ptr<Set> set = new Set(mode);
    for (auto index : indices)
        set->push_back(index);
    return set;
}

// Widens the element's own indices to 32 bits so that one comparison serves both widths. The
// 32-bit list is used when it exists. With m_nIndexNum at 0, as for an element with packages,
// neither pointer is read and the result is empty.
std::vector<uint32_t> OwnIndices(const EKRenderElement& e)
{
    std::vector<uint32_t> out;
    for (uint32_t i = 0; i < e.m_nIndexNum; ++i)
        out.push_back(e.m_pIndices32 ? e.m_pIndices32[i] : e.m_pIndices16[i]);
    return out;
}

} // namespace

// The number of sets and of vertices decides the form. One set fills the element's own list,
// several sets become one package each, and with 70,000 vertices, more than 16-bit indices can
// reach, the sets are merged into one 32-bit triangle list.
TEST(PageLODGeometry, PrimitiveSetsBecomeIndexListsOrPackages)
{
    {
        SCOPED_TRACE("one set: the element's own list");
        osg::ref_ptr<osg::Geometry> g = GridGeometry(4);
        g->addPrimitiveSet(Elements<osg::DrawElementsUShort>(GL_TRIANGLES, {0, 1, 2, 2, 1, 3}));
        const auto ep = ConvertGeometryPtr(g.get());
        const EKRenderElement& e = *ep;
        EXPECT_EQ((std::vector<uint32_t>{0, 1, 2, 2, 1, 3}), OwnIndices(e));
        EXPECT_EQ(1, e.m_bIndexed);
        EXPECT_EQ(4, e.m_nPrimitiveType);
        EXPECT_EQ(0, e.m_IndexPackages.GetSize());
    }
    {
        SCOPED_TRACE("two sets: packages with their GL modes");
        osg::ref_ptr<osg::Geometry> g = GridGeometry(6);
        g->addPrimitiveSet(Elements<osg::DrawElementsUInt>(GL_TRIANGLES, {0, 1, 2}));
        // Starts at vertex 2 and takes 4, giving indices 2, 3, 4, 5. A package keeps its own mode,
        // so the strip is not unrolled into triangles.
        g->addPrimitiveSet(new osg::DrawArrays(GL_TRIANGLE_STRIP, 2, 4));
        const auto ep = ConvertGeometryPtr(g.get());
        const EKRenderElement& e = *ep;
        EXPECT_EQ(0u, e.m_nIndexNum);
        EXPECT_EQ(nullptr, e.m_pIndices16);
        EXPECT_EQ(nullptr, e.m_pIndices32);
        ASSERT_EQ(2, e.m_IndexPackages.GetSize());
        EXPECT_EQ(unsigned(GL_TRIANGLES), e.m_IndexPackages[0]->m_nPrimitiveType);
        EXPECT_EQ(unsigned(GL_TRIANGLE_STRIP), e.m_IndexPackages[1]->m_nPrimitiveType);
        ASSERT_EQ(4, e.m_IndexPackages[1]->m_nIndexNum);
        // The package holds an untyped pointer; with 6 vertices the indices behind it are 16 bits
        // wide, even for a set that came as DrawElementsUInt.
        const auto* strip = static_cast<const uint16_t*>(e.m_IndexPackages[1]->m_pIndices);
        EXPECT_EQ((std::vector<uint16_t>{2, 3, 4, 5}), std::vector<uint16_t>(strip, strip + 4));
    }
    {
        SCOPED_TRACE("draw arrays from 3");
        osg::ref_ptr<osg::Geometry> g = GridGeometry(6);
        // DrawArrays has no indices of its own, so they are written out from its first vertex:
        // first 3, count 3 gives 3, 4, 5.
        g->addPrimitiveSet(new osg::DrawArrays(GL_TRIANGLES, 3, 3));
        EXPECT_EQ((std::vector<uint32_t>{3, 4, 5}), OwnIndices(*ConvertGeometryPtr(g.get())));
    }
    {
        SCOPED_TRACE("draw arrays past the vertices are cut");
        osg::ref_ptr<osg::Geometry> g = GridGeometry(5);
        // The set asks for vertices 3 to 8 but the geometry ends at 4, so two indices are left.
        g->addPrimitiveSet(new osg::DrawArrays(GL_TRIANGLES, 3, 6));
        EXPECT_EQ((std::vector<uint32_t>{3, 4}), OwnIndices(*ConvertGeometryPtr(g.get())));
    }
    {
        SCOPED_TRACE("70,000 vertices in two sets: one 32-bit triangle list");
        osg::ref_ptr<osg::Geometry> g = GridGeometry(70000);
        g->addPrimitiveSet(Elements<osg::DrawElementsUInt>(GL_TRIANGLES, {0, 69999, 1}));
        // One list has one mode, so the strip must be unrolled. Its 4 vertices give two triangles,
        // 66000, 66001, 66002 and 66002, 66001, 66003. The second starts with its vertices swapped
        // to keep the winding, and with the first set's three indices the list has nine.
        g->addPrimitiveSet(new osg::DrawArrays(GL_TRIANGLE_STRIP, 66000, 4));
        const auto ep = ConvertGeometryPtr(g.get());
        const EKRenderElement& e = *ep;
        EXPECT_EQ(0, e.m_IndexPackages.GetSize());
        ASSERT_NE(nullptr, e.m_pIndices32);
        EXPECT_EQ(4, e.m_nPrimitiveType);
        EXPECT_EQ((std::vector<uint32_t>{0, 69999, 1, 66000, 66001, 66002, 66002, 66001, 66003}), OwnIndices(e));
    }
    {
        SCOPED_TRACE("an index past the vertices becomes 0");
        osg::ref_ptr<osg::Geometry> g = GridGeometry(4);
        // Index 9 is replaced and not dropped, so the list keeps its length and the later
        // triangles would stay aligned in threes.
        g->addPrimitiveSet(Elements<osg::DrawElementsUShort>(GL_TRIANGLES, {1, 9, 2}));
        EXPECT_EQ((std::vector<uint32_t>{1, 0, 2}), OwnIndices(*ConvertGeometryPtr(g.get())));
        osg::ref_ptr<osg::Geometry> packaged = GridGeometry(4);
        packaged->addPrimitiveSet(Elements<osg::DrawElementsUShort>(GL_TRIANGLES, {1, 9, 2}));
        // Package indices are 16 bits wide, and 70000 merely cut to 16 bits would be 4464, still
        // far past the 4 vertices. The loop below would notice that as well as an unchanged 9.
        packaged->addPrimitiveSet(Elements<osg::DrawElementsUInt>(GL_TRIANGLES, {70000, 1, 2}));
        const auto ep = ConvertGeometryPtr(packaged.get());
        const EKRenderElement& e = *ep;
        ASSERT_EQ(2, e.m_IndexPackages.GetSize());
        for (int p = 0; p < 2; ++p)
        {
            const auto* indices = static_cast<const uint16_t*>(e.m_IndexPackages[p]->m_pIndices);
            for (int i = 0; i < e.m_IndexPackages[p]->m_nIndexNum; ++i)
                EXPECT_LT(indices[i], 4u);
        }
    }
}

TEST(PageLODGeometry, FacesColoursAndStateSets)
{
    {
        SCOPED_TRACE("both faces, colour of the material without texture");
        osg::ref_ptr<osg::Geometry> g = GridGeometry(3);
        g->addPrimitiveSet(new osg::DrawArrays(GL_TRIANGLES, 0, 3));
        osg::ref_ptr<osg::Material> material = new osg::Material;
        // Green differs from the other channels, so comparing it alone shows when it was mixed up
        // with red or blue.
        material->setDiffuse(osg::Material::FRONT_AND_BACK, osg::Vec4(0.5f, 0.25f, 1.0f, 1.0f));
        g->getOrCreateStateSet()->setAttribute(material);
        const auto ep = ConvertGeometryPtr(g.get());
        const EKRenderElement& e = *ep;
        EXPECT_EQ(1, e.m_nFrontFace);
        EXPECT_TRUE(e.m_nRenderFlags & EKRenderElement::RF_MATERIAL);
        EXPECT_TRUE(e.m_nRenderFlags & EKRenderElement::RF_CONSTANT_COLOR);
        EXPECT_FLOAT_EQ(0.25f, e.m_Color.g);
    }
    {
        SCOPED_TRACE("vec4ub colours: flag only");
        osg::ref_ptr<osg::Geometry> g = GridGeometry(3);
        // Byte colours set the flag but are not copied: the count stays 0 and the pointer null.
        // Code that reads the colours must not rely on the flag alone.
        osg::ref_ptr<osg::Vec4ubArray> colours = new osg::Vec4ubArray(3);
        g->setColorArray(colours, osg::Array::BIND_PER_VERTEX);
        const auto ep = ConvertGeometryPtr(g.get());
        const EKRenderElement& e = *ep;
        EXPECT_TRUE(e.m_nRenderFlags & EKRenderElement::RF_DIFFUSE_COLORS);
        EXPECT_EQ(0u, e.m_nDiffuseColorNum);
        EXPECT_EQ(nullptr, e.m_pDiffuseColors);
    }
    {
        SCOPED_TRACE("float colours, the missing ones 0");
        osg::ref_ptr<osg::Geometry> g = GridGeometry(3);
        osg::ref_ptr<osg::Vec4Array> colours = new osg::Vec4Array;
        // One colour for three vertices. The element still gets an entry for each vertex, and
        // those without a source are 0, so the array can be read with a vertex index.
        colours->push_back(osg::Vec4(1, 0, 0, 1));
        g->setColorArray(colours, osg::Array::BIND_PER_VERTEX);
        const auto ep = ConvertGeometryPtr(g.get());
        const EKRenderElement& e = *ep;
        ASSERT_EQ(3u, e.m_nDiffuseColorNum);
        EXPECT_EQ(EKColor3(1, 0, 0, 1).GetAsRGBA(), e.m_pDiffuseColors[0]);
        EXPECT_EQ(0u, e.m_pDiffuseColors[2]);
    }
    {
        SCOPED_TRACE("a geometry without a state set takes the geode's");
        // Layer and node live to the end of this case because the material is read through the
        // element after the conversion.
        TileLayer layer;
        auto node = layer.NewNode("/t/root.osgb");
        osg::ref_ptr<osg::Geometry> g = GridGeometry(3);
        osg::ref_ptr<osg::Geode> geode = MakeGeode({g.get()});
        osg::ref_ptr<osg::Material> material = new osg::Material;
        material->setDiffuse(osg::Material::FRONT_AND_BACK, osg::Vec4(0.0f, 0.75f, 0.0f, 1.0f));
        // The material is set on the geode only and the geometry has no state set, so the element
        // can get it only by falling back to its parent.
        geode->getOrCreateStateSet()->setAttribute(material);
        Convert(geode.get(), node.get());
        EKRenderElement* e = FirstElement(*node);
        ASSERT_NE(nullptr, e);
        ASSERT_NE(nullptr, e->m_pMaterial);
        EXPECT_FLOAT_EQ(0.75f, e->m_pMaterial->GetDiffuse().g);
        EXPECT_TRUE(e->m_nRenderFlags & EKRenderElement::RF_MATERIAL);
    }
}
