// Engine nodes written back as scene graphs, and the osgb saves of the plug-in.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <osg/Geode>
#include <osg/Material>
#include <osg/PagedLOD>
#include <osg/Texture2D>
#include <osgDB/ReadFile>
#include <osgDB/Registry>
#include <osgDB/WriteFile>

#include <string>
#include <vector>

#include "ekfeaturepagelodnode.h"
#include "ekfile.h"
#include "ekmaterial.h"
#include "ekpagelodwriter.h"
#include "ekrenderelement.h"
#include "ekscenegraphplugin.h"
#include "ekspnode.h"
#include "ekspnodewriter.h"
#include "pagelodfixtures.h"

using namespace EKC;
using namespace SceneGraphTest;

namespace {

// A triangle element of three vertices without indices (as one read with index packages).
EKRenderElement* Triangle(const std::string& texture = std::string(), int texCoordUnits = 0)
{
    auto* element = new EKRenderElement;
    // 4 is the engine's triangle type, which the tests expect back as GL_TRIANGLES.
    element->m_nPrimitiveType = 4;
    element->SetVertexNum(3);
    for (unsigned i = 0; i < 3; ++i)
        element->SetVertexValue(i, i, i % 2, 0);
    // Each unit gets the same pairs (0, 0), (1, 0) and (1, 1), one per vertex, in an array handed
    // to the element.
    for (int k = 0; k < texCoordUnits; ++k)
        element->AddTexCoordUnit(new float[6]{0, 0, 1, 0, 1, 1}, 3, 1, 0, 2);
    element->m_pMaterial = new EKMaterial;
    // An empty path still leaves the element a material.
    element->m_pMaterial->SetTexPath(texture.c_str());
    return element;
}

EKFeaturePageLODNode* MeshLeaf(EKRenderElement* element)
{
    // Returned as a raw pointer that the tests hand to AddChild; the list takes element in the
    // same way.
    auto* leaf = new EKFeaturePageLODNode;
    leaf->SetNodeType(EKFeaturePageLODNode::EKNT_MESH);
    leaf->GetRenderElementList().AddTail(element);
    return leaf;
}

osg::Geometry* FirstGeometry(osg::Node* node)
{
    osg::Geode* geode = node->asGeode();
    // Null for a node that is no geode or holds no drawable, so callers assert before they go on.
    // The node itself must not be null.
    return geode != nullptr && geode->getNumDrawables() > 0 ? geode->getDrawable(0)->asGeometry() : nullptr;
}

std::string TextureFile(const osg::StateSet* stateSet, unsigned unit)
{
    // A unit without a texture and a texture without an image both give an empty string, so a
    // table can use that for either.
    const auto* texture =
        dynamic_cast<const osg::Texture2D*>(stateSet->getTextureAttribute(unit, osg::StateAttribute::TEXTURE));
    return texture != nullptr && texture->getImage() != nullptr ? texture->getImage()->getFileName() : "";
}

// Gives each test a fresh folder with one real image, wall.png, and a plug-in. The image is there
// before any test runs, so folder listings at the top level include it; the folder disappears with
// the fixture.
class GraphWriting : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Must come before the image is written, as the png writer is a plug-in too.
        UseSystemReaders();
        osg::ref_ptr<osg::Image> image = new osg::Image;
        image->allocateImage(2, 2, 1, GL_RGB, GL_UNSIGNED_BYTE);
        ASSERT_TRUE(osgDB::writeImageFile(*image, PathOf("wall.png")));
    }
    std::string PathOf(const char* name) const { return (m_dir.path() + "/" + name).toStdString(); }
    QStringList Entries(const char* sub = "") const
    {
        // Sorted by name, so that listings can be compared with fixed lists.
        return QDir(m_dir.path() + "/" + sub).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    }

    QTemporaryDir m_dir;
    EKSceneGraphPlugin m_plugin;
};

// An SP mesh of one triangle with the material index.
EKSPNodeMesh* SPTriangle(int material)
{
    auto* mesh = new EKSPNodeMesh;
    mesh->m_vertices = {0, 0, 0, 1, 0, 0, 1, 1, 0};
    mesh->m_nPrimitiveType = 4;
    // -1 stands for no material; other values index the root's material list.
    mesh->m_nMatIndex = material;
    return mesh;
}

EKSPNode* SPLeaf(int material)
{
    auto* leaf = new EKSPNode;
    leaf->GetMeshes().Add(SPTriangle(material));
    return leaf;
}

EKSImgUnit* Pixels(int format, const char* ext)
{
    auto* unit = new EKSImgUnit;
    unit->m_nWidth = 2;
    unit->m_nHeight = 2;
    unit->m_nFormat = format;
    unit->m_strExt = ext;
    // Format 21 takes four bytes a pixel and others three, so the 2 x 2 image has 16 or 12 bytes.
    unit->m_pixels.assign(size_t(4 * (format == 21 ? 4 : 3)), 200);
    return unit;
}

} // namespace

TEST_F(GraphWriting, PageLODNodeBecomesAPagedLOD)
{
    EKFeaturePageLODNode node;
    node.SetNodeType(EKFeaturePageLODNode::EKNT_PAGEDLOD);
    node.SetName("tile");
    // Three files and ranges but one child: the names and ranges are all written, though only one
    // tile is present.
    for (const char* name : {"a.osgb", "b.osgb", "c.osgb"})
        node.GetFileNames().Add(name);
    node.GetRangeList().Add(EKPoint2d(0, 10));
    node.GetRangeList().Add(EKPoint2d(10, 20));
    node.GetRangeList().Add(EKPoint2d(20, 30));
    // The centre is the middle of the box, (1, 2, 2), and the radius half its diagonal: sqrt(4 +
    // 16 + 16) / 2 = 3.
    node.SetBBox(EKBBox(EKVec3d(0, 0, 0), EKVec3d(2, 4, 4)));
    // The engine's 0 is written as PIXEL_SIZE_ON_SCREEN, which has the value 1 in OSG.
    node.SetRangeMode(0);
    node.AddChild(MeshLeaf(Triangle()));
    const osg::ref_ptr<osg::Node> graph = WritePageLODNodeToNode(&node);
    auto* lod = dynamic_cast<osg::PagedLOD*>(graph.get());
    ASSERT_NE(nullptr, lod);
    EXPECT_EQ("tile", lod->getName());
    ASSERT_EQ(3u, lod->getNumFileNames());
    EXPECT_EQ("c.osgb", lod->getFileName(2));
    EXPECT_EQ(20.0f, lod->getMinRange(2));
    EXPECT_EQ(1u, lod->getNumChildren());
    EXPECT_EQ(osg::Vec3d(1, 2, 2), osg::Vec3d(lod->getCenter()));
    EXPECT_FLOAT_EQ(3.0f, lod->getRadius());
    EXPECT_EQ(osg::LOD::PIXEL_SIZE_ON_SCREEN, lod->getRangeMode());
    EXPECT_EQ(osg::LOD::USER_DEFINED_CENTER, lod->getCenterMode());
    EXPECT_EQ("", lod->getDatabasePath());
}

TEST_F(GraphWriting, RenderElementsBecomeGeometries)
{
    const std::string wall = PathOf("wall.png");
    // unit0 and unit1 are the texture files expected on the two units, empty for none. One texture
    // path serves every coordinate unit, so two units give wall.png twice. A path that is no
    // readable file gives no texture, and polygon mode 2 turns culling off.
    const struct
    {
        const char* name;
        std::string texture;
        int units;
        int polygonMode;
        std::string unit0;
        std::string unit1;
        bool culled;
    } cases[] = {
        {"texture on both units", wall, 2, 3, wall, wall, true},
        {"missing file", PathOf("gone.png"), 1, 3, "", "", true},
        {"web address", "http://127.0.0.1/wall.png", 1, 3, "", "", true},
        {"wire frame", wall, 1, 2, wall, "", false},
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.name);
        EKFeaturePageLODNode leaf;
        leaf.SetNodeType(EKFeaturePageLODNode::EKNT_MESH);
        EKRenderElement* element = Triangle(k.texture, k.units);
        element->m_nPolygonMode = k.polygonMode;
        leaf.GetRenderElementList().AddTail(element);
        const osg::ref_ptr<osg::Node> graph = WritePageLODNodeToNode(&leaf);
        osg::Geometry* geometry = FirstGeometry(graph.get());
        ASSERT_NE(nullptr, geometry);
        EXPECT_EQ(osg::Object::STATIC, geometry->getDataVariance());
        // No indices of its own: one element set over all vertices.
        ASSERT_EQ(1u, geometry->getNumPrimitiveSets());
        EXPECT_EQ(3u, geometry->getPrimitiveSet(0)->getNumIndices());
        EXPECT_EQ(GLenum(GL_TRIANGLES), geometry->getPrimitiveSet(0)->getMode());
        const osg::StateSet* stateSet = geometry->getStateSet();
        ASSERT_NE(nullptr, stateSet);
        EXPECT_EQ(k.unit0, TextureFile(stateSet, 0));
        EXPECT_EQ(k.unit1, TextureFile(stateSet, 1));
        // getMode returns flag bits, so only the ON bit is tested; a mode that was never set
        // counts as not culled.
        EXPECT_EQ(k.culled, (stateSet->getMode(GL_CULL_FACE) & osg::StateAttribute::ON) != 0);
    }
}

TEST_F(GraphWriting, SPNodeTreeAndMaterials)
{
    // Three children: an empty node, a leaf without material and a paged node over a leaf with
    // material 0.
    EKSPNode root;
    auto* paged = new EKSPNode;
    paged->GetRangeList().Add(EKPoint2d(0, 50));
    paged->SetRangeMode(0);
    paged->AddChild(SPLeaf(0), "near.osgb");
    root.AddChild(new EKSPNode);
    root.AddChild(SPLeaf(-1));
    root.AddChild(paged);
    auto* first = new EKSPNodeMat;
    first->m_images.Add(Pixels(20, ".jpg"));
    auto* second = new EKSPNodeMat;
    second->m_images.Add(Pixels(21, ".png"));
    root.GetMaterials().Add(first);
    root.GetMaterials().Add(second);
    // A null slot keeps its place in the list, so it must yield a state set too: the grey default
    // checked below.
    root.GetMaterials().Add(nullptr);

    const std::string folder = PathOf("image_t/");
    EKStateSetList stateSets;
    // The folder is passed with its closing slash and the prefix t; the images come out as t0.jpg
    // and t1.png.
    WriteSPNodeMatsToStateSets(&root, stateSets, folder.c_str(), "t");
    EXPECT_EQ((QStringList{"t0.jpg", "t1.png"}), Entries("image_t"));
    ASSERT_EQ(3u, stateSets.size());
    EXPECT_EQ("1", stateSets[1]->getName());
    EXPECT_EQ(folder + "t0.jpg", TextureFile(stateSets[0].get(), 0));
    EXPECT_EQ(folder + "t1.png", TextureFile(stateSets[1].get(), 0));
    const auto* grey =
        dynamic_cast<const osg::Material*>(stateSets[2]->getAttribute(osg::StateAttribute::MATERIAL));
    ASSERT_NE(nullptr, grey);
    EXPECT_EQ(osg::Vec4(0.7f, 0.7f, 0.7f, 1.0f), grey->getDiffuse(osg::Material::FRONT));
    EXPECT_EQ(100.0f, grey->getShininess(osg::Material::FRONT));

    // The state sets must be made first, since each mesh takes its own by material index from the
    // list.
    const osg::ref_ptr<osg::Node> graph = WriteSPNodeToNode(&root, stateSets);
    osg::Group* group = graph->asGroup();
    ASSERT_NE(nullptr, group);
    // The nested group is left out.
    ASSERT_EQ(2u, group->getNumChildren());
    // Child 0 is the leaf with material -1, because the empty node was skipped.
    osg::Geometry* leaf = FirstGeometry(group->getChild(0));
    ASSERT_NE(nullptr, leaf);
    EXPECT_EQ(nullptr, leaf->getStateSet());
    auto* lod = dynamic_cast<osg::PagedLOD*>(group->getChild(1));
    ASSERT_NE(nullptr, lod);
    EXPECT_EQ(osg::LOD::PIXEL_SIZE_ON_SCREEN, lod->getRangeMode());
    EXPECT_EQ("near.osgb", lod->getFileName(0));
    ASSERT_EQ(1u, lod->getNumChildren());
    // The same object, not a copy: the pointers are compared.
    EXPECT_EQ(stateSets[0].get(), FirstGeometry(lod->getChild(0))->getStateSet());
}

TEST_F(GraphWriting, SaveNodeFileEmbedsTexturesAndSetsTheWriterOptions)
{
    // The registry's options are shared by the whole process, so they are cleared first; what is
    // found after the save then comes from SaveNodeFile.
    osgDB::Registry::instance()->setOptions(nullptr);
    // A folder apart from the fixture's, so the listing shows only what the save itself left
    // there.
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    const std::string target = (out.path() + "/tile.osgb").toStdString();
    EKFeaturePageLODNode leaf;
    leaf.SetNodeType(EKFeaturePageLODNode::EKNT_MESH);
    leaf.GetRenderElementList().AddTail(Triangle(PathOf("wall.png"), 1));
    ASSERT_EQ(1, m_plugin.SaveNodeFile(&leaf, target.c_str()));

    const osgDB::Options* options = osgDB::Registry::instance()->getOptions();
    ASSERT_NE(nullptr, options);
    EXPECT_EQ("zlib", options->getPluginStringData("Compressor"));
    EXPECT_EQ("IncludeFile", options->getPluginStringData("WriteImageHint"));
    EXPECT_EQ((QStringList{"tile.osgb"}), QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot));

    // The texture travels inside the file.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(PathOf("wall.png"))));
    // wall.png is gone by now, so any pixels read back must come from tile.osgb.
    const osg::ref_ptr<osg::Node> back = osgDB::readRefNodeFile(target);
    ASSERT_TRUE(back.valid());
    osg::Geometry* geometry = FirstGeometry(back.get());
    ASSERT_NE(nullptr, geometry);
    const auto* texture = dynamic_cast<const osg::Texture2D*>(
        geometry->getStateSet()->getTextureAttribute(0, osg::StateAttribute::TEXTURE));
    ASSERT_NE(nullptr, texture);
    ASSERT_NE(nullptr, texture->getImage());
    EXPECT_NE(nullptr, texture->getImage()->data());
}

TEST_F(GraphWriting, SavePNodeFileKeepsTheUsersImageFolder)
{
    const std::string target = PathOf("tile.osgb");
    // This folder is there before the save, with a file of the user's. Afterwards it must still
    // hold that file and no image.
    ASSERT_TRUE(EKFile::MkDirEx(PathOf("image_tile").c_str()));
    ASSERT_TRUE(WriteBytes(PathOf("image_tile/mine.txt"), "keep"));
    EKSPNode root;
    root.AddChild(SPLeaf(0));
    auto* material = new EKSPNodeMat;
    material->m_images.Add(Pixels(20, ".jpg"));
    root.GetMaterials().Add(material);
    ASSERT_EQ(1, m_plugin.SavePNodeFile(&root, target.c_str()));
    EXPECT_EQ((QStringList{"mine.txt"}), Entries("image_tile"));
    EXPECT_EQ((QStringList{"image_tile", "tile.osgb", "wall.png"}), Entries());
    const osg::ref_ptr<osg::Node> back = osgDB::readRefNodeFile(target);
    ASSERT_TRUE(back.valid());
}

TEST_F(GraphWriting, FailedSavesKeepWhatWasThere)
{
    EKFeaturePageLODNode leaf;
    leaf.SetNodeType(EKFeaturePageLODNode::EKNT_MESH);
    leaf.GetRenderElementList().AddTail(Triangle());

    // A target below a regular file cannot be written.
    ASSERT_TRUE(WriteBytes(PathOf("plain"), "file"));
    EXPECT_EQ(0, m_plugin.SaveNodeFile(&leaf, PathOf("plain/tile.osgb").c_str()));

    // A writer that fails half-way leaves the good file as it was and no temporary file.
    const std::string target = PathOf("good.osgb");
    ASSERT_TRUE(WriteBytes(target, "good bytes"));
    // Stands in for the disk writer: it puts four bytes at the path it is given and reports an
    // error. Were that path the target itself, good.osgb would end up holding "half".
    struct HalfWriter : osgDB::WriteFileCallback
    {
        osgDB::ReaderWriter::WriteResult writeNode(const osg::Node&, const std::string& path,
                                                   const osgDB::Options*) override
        {
            WriteBytes(path, "half");
            return osgDB::ReaderWriter::WriteResult::ERROR_IN_WRITING_FILE;
        }
    };
    // The registry keeps a reference, so the callback needs no delete.
    osgDB::Registry::instance()->setWriteFileCallback(new HalfWriter);
    EXPECT_EQ(0, m_plugin.SaveNodeFile(&leaf, target.c_str()));
    EKSPNode root;
    root.AddChild(SPLeaf(-1));
    EXPECT_EQ(0, m_plugin.SavePNodeFile(&root, target.c_str()));
    // The callback is registry-wide, so it has to go before later saves, which would otherwise
    // fail too.
    osgDB::Registry::instance()->setWriteFileCallback(nullptr);
    std::string bytes;
    ASSERT_TRUE(EKFile::ReadAll(target.c_str(), bytes));
    EXPECT_EQ("good bytes", bytes);
    EXPECT_EQ((QStringList{"good.osgb", "plain", "wall.png"}), Entries());

    // Null nodes write and remove nothing.
    EXPECT_EQ(0, m_plugin.SaveNodeFile(nullptr, target.c_str()));
    // The target exists here, so a save that cleared it first would show in the listing.
    EXPECT_EQ(0, m_plugin.SavePNodeFile(nullptr, target.c_str()));
    EXPECT_EQ((QStringList{"good.osgb", "plain", "wall.png"}), Entries());
}
