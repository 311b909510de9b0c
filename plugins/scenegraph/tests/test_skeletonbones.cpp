// Skinned meshes of skeleton bones: render elements, boxes, index lists, textures and culling.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <osg/Image>
#include <osg/Texture2D>
#include <osgDB/Options>
#include <osgDB/Registry>
#include <osgDB/WriteFile>

#include <iterator>

#include "ekbbox.h"
#include "ekbone.h"
#include "ekbonetree.h"
#include "ekgeomodel.h"
#include "ekmaterial.h"
#include "ekrenderelement.h"
#include "ekscenegraphplugin.h"
#include "ekskeletonanimationrenderer.h"
#include "ektexture.h"
#include "ekworkspace.h"
#include "scenegraphfixtures.h"
#include "tempappdata.h"
#include "testgraphicsdevice.h"

using namespace EKC;
using namespace SceneGraphTest;

namespace {

// Reads small OSG graphs into EKBone trees and single render elements, then checks the resulting
// elements, boxes, index lists, textures and face modes. The first four tests hand graphs held in
// memory straight to ReadNodeToBone or ReadGeometryToBoneElement. The last one writes models to
// disk and reads them back through the plugin. The fixture installs a fake graphics device, and
// tests that care about textures look them up in that device's registry by full path.
EKRenderElement* ElementAt(const EKBone& bone, int i)
{
    const auto& elements = bone.GetRenderElementList().GetElements();
    // Indices count from 0, and one equal to the size already gives nullptr, so std::next is not
    // asked to step onto end().
    return i < int(elements.size()) ? *std::next(elements.begin(), i) : nullptr;
}

osg::ref_ptr<osg::Image> SmallImage(const std::string& fileName)
{
    osg::ref_ptr<osg::Image> image = new osg::Image;
    image->allocateImage(2, 2, 1, GL_RGBA, GL_UNSIGNED_BYTE);
    // 2 x 2 pixels of 4 bytes make 16 bytes, which get the values 40 to 55.
    for (int i = 0; i < 16; ++i)
        image->data()[i] = static_cast<unsigned char>(40 + i);
    // The name is relative. Tests expect the texture under the folder of the model path joined
    // with this name.
    image->setFileName(fileName);
    return image;
}

osg::ref_ptr<osg::Geometry> Triangle(osg::Image* image)
{
    osg::ref_ptr<osg::Geometry> geometry = MakeGeometry(3);
    geometry->addPrimitiveSet(new osg::DrawArrays(GL_TRIANGLES, 0, 3));
    // Without an image no state set is created here, so the untextured case also covers geometries
    // that carry no state at all.
    if (image != nullptr)
        geometry->getOrCreateStateSet()->setTextureAttribute(0, new osg::Texture2D(image));
    return geometry;
}

class SkeletonBones : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so tests can rely on the folder
        // and the device.
        ASSERT_TRUE(m_dir.isValid());
        GDTest::UseFakeGraphicsDevice();
        ASSERT_NE(EKWorkSpace::Instance()->AcquireGraphicsDevice(), nullptr);
    }
    std::string Path(const char* name) const { return (m_dir.path() + "/" + name).toStdString(); }
    // Lookup without creation: a path that was never registered gives nullptr, which the last test
    // uses to prove that no texture landed in the wrong folder.
    EKTexture* Find(const std::string& path) const
    {
        return GDTest::GetFakeGraphicsDevice()->GetRecordingManager()->FindTexture(EKString(path.c_str()));
    }

    TestSupport::TempAppData m_appData;
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(SkeletonBones, AGeodeWithTwoGeometriesGivesTwoElementsAndACoveringBox)
{
    // This geometry gets two vertices and no primitive set, yet it still counts as an element and
    // widens the box.
    osg::ref_ptr<osg::Geometry> far = MakeGeometry(2);
    auto* shifted = static_cast<osg::Vec3Array*>(far->getVertexArray());
    (*shifted)[0] = osg::Vec3(-4, 1, 2);
    (*shifted)[1] = osg::Vec3(9, -3, 5);
    osg::ref_ptr<osg::Geode> geode = MakeGeode({Triangle(nullptr).get(), far.get()});
    osg::ref_ptr<osg::Group> root = new osg::Group;
    root->addChild(geode.get());

    EKBone bone;
    // The group fills the bone passed in, and its geode becomes the first child bone. The empty
    // arguments mean no animations to link and no model path.
    ReadNodeToBone(root.get(), &bone, {}, EKString());
    ASSERT_EQ(bone.getChildren().size(), 1u);
    const EKBone& geodeBone = *bone.getChildren()[0];
    EXPECT_EQ(geodeBone.GetRenderElementList().GetCount(), 2);
    // The expected corners mix both moved vertices: minimum x -4 comes from (-4, 1, 2), minimum y
    // -3 from (9, -3, 5). The triangle lies inside these limits, so a box built from it alone
    // would fail.
    const EKBBox& box = geodeBone.GetBBox();
    EXPECT_EQ(box.GetMinimum().x, -4.0);
    EXPECT_EQ(box.GetMinimum().y, -3.0);
    EXPECT_EQ(box.GetMaximum().x, 9.0);
    EXPECT_EQ(box.GetMaximum().z, 5.0);
    // No cull mode is set on this geometry, so it gets the same value as explicitly disabled
    // culling.
    EXPECT_EQ(ElementAt(geodeBone, 0)->m_nFrontFace, 1);
    // Geometry children get bones of their own that stay empty.
    ASSERT_EQ(geodeBone.getChildren().size(), 2u);
    EXPECT_EQ(geodeBone.getChildren()[1]->GetRenderElementList().GetCount(), 0);
}

TEST_F(SkeletonBones, TwoWideSetsOverManyVerticesGiveOneWideTriangleList)
{
    // With 70000 vertices the highest index is 69999, above the 16-bit limit of 65535. Cut to 16
    // bits, 65536 would become 0 and 69999 would become 4463.
    osg::ref_ptr<osg::Geometry> geometry = MakeGeometry(70000);
    osg::ref_ptr<osg::DrawElementsUInt> first = new osg::DrawElementsUInt(GL_TRIANGLES);
    osg::ref_ptr<osg::DrawElementsUInt> second = new osg::DrawElementsUInt(GL_TRIANGLES);
    for (unsigned i : {0u, 1u, 69999u})
        first->push_back(i);
    for (unsigned i : {65536u, 65537u, 2u})
        second->push_back(i);
    geometry->addPrimitiveSet(first.get());
    geometry->addPrimitiveSet(second.get());

    EKRenderElement element;
    EKBBox box;
    ReadGeometryToBoneElement(geometry.get(), &element, box, EKString());
    // The wide list takes the place of the index packages, so these must stay empty.
    EXPECT_EQ(element.m_IndexPackages.GetSize(), 0);
    ASSERT_NE(element.m_pIndices32, nullptr);
    ASSERT_EQ(element.m_nIndexNum, 6u);
    // Sets are joined in the order they were added: position 2 is the last index of the first set,
    // position 3 the first index of the second.
    EXPECT_EQ(element.m_pIndices32[2], 69999u);
    EXPECT_EQ(element.m_pIndices32[3], 65536u);
    // 4 is the value of GL_TRIANGLES, the mode of both sets.
    EXPECT_EQ(element.m_nPrimitiveType, 4);
}

TEST_F(SkeletonBones, ASharedTextureIsCreatedAndFilledOnce)
{
    // No file is written at this path. It supplies the folder for skin.png, while the pixels come
    // from the image in memory.
    const std::string model = Path("rig.osgb");
    osg::ref_ptr<osg::Image> image = SmallImage("skin.png");
    EKRenderElement first, second;
    EKBBox box;
    // Each Triangle call wraps the image in a new osg::Texture2D, so sharing cannot depend on the
    // identity of the texture object.
    ReadGeometryToBoneElement(Triangle(image.get()).get(), &first, box, EKString(model.c_str()));
    EKTexture* texture = Find(Path("skin.png"));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->m_nLoadState, 4);
    const EKImageData* filled = texture->GetImageData();
    ASSERT_NE(filled, nullptr);

    ReadGeometryToBoneElement(Triangle(image.get()).get(), &second, box, EKString(model.c_str()));
    // An unchanged pointer shows that the second read reused the filled texture instead of giving
    // it new image data.
    EXPECT_EQ(texture->GetImageData(), filled);
    ASSERT_EQ(first.GetTextureUnitNum(), 1u);
    ASSERT_EQ(second.GetTextureUnitNum(), 1u);
    EXPECT_EQ(first.GetTextureUnitDataPointer(0), texture);
    EXPECT_EQ(second.GetTextureUnitDataPointer(0), texture);
    EXPECT_NE(first.m_pMaterial, nullptr);
}

TEST_F(SkeletonBones, FaceCullingInTheStateSetCullsBackFaces)
{
    for (bool cull : {true, false})
    {
        osg::ref_ptr<osg::Geometry> geometry = Triangle(nullptr);
        // OFF still leaves an explicit entry in the state set, so the reader has to look at the
        // value of the mode and not just at its presence.
        geometry->getOrCreateStateSet()->setMode(GL_CULL_FACE, cull ? osg::StateAttribute::ON : osg::StateAttribute::OFF);
        EKRenderElement element;
        EKBBox box;
        ReadGeometryToBoneElement(geometry.get(), &element, box, EKString());
        EXPECT_EQ(element.m_nFrontFace, cull ? 3 : 1) << cull;
    }
}

// The texture name resolves beside the skinned model, not beside the model read before it.
TEST_F(SkeletonBones, ARelativeTextureResolvesBesideTheSkinnedModelFile)
{
    // OSG loads its readers and writers as plugins at run time. The directory has to be on the
    // search path before the first write below.
    osgDB::Registry::instance()->getLibraryFilePathList().push_back(OSG_PLUGIN_DIR);
    ASSERT_TRUE(QDir(m_dir.path()).mkpath("rig") && QDir(m_dir.path()).mkpath("other"));
    osg::ref_ptr<osg::Image> image = SmallImage("skin.png");
    ASSERT_TRUE(osgDB::writeImageFile(*image, Path("rig/skin.png")));
    osg::ref_ptr<osg::Group> root = new osg::Group;
    root->addChild(MakeGeode({Triangle(image.get()).get()}).get());
    // With external images the model stores the file name and not the pixels, so reading it back
    // depends on finding skin.png, which was written beforehand.
    osg::ref_ptr<osgDB::Options> external = new osgDB::Options("WriteImageHint=UseExternal");
    ASSERT_TRUE(osgDB::writeNodeFile(*root, Path("rig/rig.osgb"), external.get()));
    osg::ref_ptr<osg::Group> plain = new osg::Group;
    plain->addChild(MakeGeode({Triangle(nullptr).get()}).get());
    ASSERT_TRUE(osgDB::writeNodeFile(*plain, Path("other/plain.osgb")));

    EKSceneGraphPlugin plugin;
    EKGeoModel other;
    // This earlier read leaves m_gCurModelPath at other/plain.osgb, and the skeleton read must
    // neither use nor change it. Resolving against it would register other/skin.png instead of
    // rig/skin.png.
    plugin.ReadFileToEntity(&other, EKString(Path("other/plain.osgb").c_str()));
    EKSkeletonAnimationRenderer renderer;
    // A result of 1 does not prove success, since an unreadable file gives it too. The texture and
    // root bone checks below do that.
    EXPECT_EQ(plugin.ReadNodeFile(&renderer, EKString(Path("rig/rig.osgb").c_str())), 1);
    EXPECT_EQ(m_gCurModelPath, EKString(Path("other/plain.osgb").c_str()));

    EKTexture* texture = Find(Path("rig/skin.png"));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->m_nLoadState, 4);
    EXPECT_EQ(Find(Path("other/skin.png")), nullptr);
    ASSERT_NE(renderer.m_pRootBone, nullptr);
}
