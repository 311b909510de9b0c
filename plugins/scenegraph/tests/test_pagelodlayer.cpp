// A projected osgb tile opened as a layer of a globe window: read by the loader through the
// built plug-in, geo-referenced and textured from the layer's registry.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <osg/Geode>
#include <osg/Geometry>
#include <osg/Image>
#include <osg/Texture2D>

#include <chrono>
#include <thread>

#include "coredoubles.h"
#include "ekfeaturepagelod.h"
#include "ekfeaturepagelodnode.h"
#include "ekfile.h"
#include "eklayers.h"
#include "ekmath.h"
#include "ekmatrix4d.h"
#include "ekpagelodfeaturelayer.h"
#include "ekpluginmanager.h"
#include "ekprojmanager.h"
#include "ekrenderelement.h"
#include "headlesswindow.h"
#include "pagelodfixtures.h"
#include "tempappdata.h"

using namespace EKC;
using namespace SceneGraphTest;

namespace {

// Has to agree with the SRSOrigin written to metadata.xml below, since the expected position is
// worked out from this constant.
const EKVec3d kOrigin(500000.0, 4400000.0, 0.0);

// Goes through the whole tree, a node's own elements before those of its children. The pointers
// stay owned by the nodes and are good only as long as these exist.
void CollectElements(EKFeaturePageLODNode& node, std::vector<EKRenderElement*>& out)
{
    for (EKRenderElement* e : node.GetRenderElementList().GetElements())
        out.push_back(e);
    for (const auto& child : node.GetChildList())
        CollectElements(*child, out);
}

} // namespace

// Follows the whole path of a tile: file and metadata on disk, the layer, the loader, the plug-in
// and the converted elements. The folder must be complete before AddLayer.
TEST(PageLODTileLayer, AProjectedTileIsReadGeoReferencedAndTextured)
{
    TestSupport::TempAppData appData;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString() + "/m/";
    ASSERT_TRUE(EKFile::MkDir(folder.c_str()));
    osg::ref_ptr<osg::PagedLOD> tile = MakeTile(8, "a.osgb", 300.0f);
    osg::ref_ptr<osg::Image> image = new osg::Image;
    image->allocateImage(4, 4, 1, GL_RGB, GL_UNSIGNED_BYTE);
    std::fill(image->data(), image->data() + image->getTotalSizeInBytes(), 90);
    // The name becomes the key in the texture registry, below the tile's folder. No such picture
    // is written to the folder, so the pixels have to come from the tile.
    image->setFileName("tex.png");
    osg::Geode* geode = tile->getChild(0)->asGeode();
    geode->getDrawable(0)->asGeometry()->setTexCoordArray(0, new osg::Vec2Array(8));
    geode->getOrCreateStateSet()->setTextureAttribute(0, new osg::Texture2D(image));
    ASSERT_TRUE(WriteBytes(folder + "root.osgb", OsgbBytes(tile)));
    ASSERT_TRUE(WriteBytes(folder + "metadata.xml", "<ModelMetadata><SRS>EPSG:32650</SRS>"
                                                    "<SRSOrigin>500000,4400000,0</SRSOrigin></ModelMetadata>"));

    // The manager must know the directory before the layer is opened, because the loader gets its
    // reader from there.
    m_gPluginManager.SetPluginDir(EKFile::GetAppPath() + "plugins/");
    HeadlessWindow window(400, 300);
    auto* layer = dynamic_cast<EKPageLODFeatureLayer*>(
        window.Scene()->GetLayers()->AddLayer((folder + "root.osgb").c_str(), "", 0));
    ASSERT_NE(nullptr, layer);
    GDTest::RecordingTextureManager textures;
    layer->SetTextureManager(&textures);
    EKFeaturePageLOD* model = layer->GetFeaturePageLOD();
    ASSERT_GT(model->GetProjectID(), 0);
    window.LookAt(model->GetPosition().x, model->GetPosition().y, 2000.0);
    bool idle = false;
    for (int i = 0; i < 4000 && !idle; ++i)
    {
        window.window->Render();
        // An idle loader alone proves nothing, as it is also idle before the first request. The
        // root node must be loaded too. Rendering goes on in the loop, and the limit of 4000
        // rounds ends the wait if the tile never arrives.
        idle = window.Scene()->IsLoaderIdle() && model->GetNodes()[0]->IsLoaded();
        if (!idle)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(idle);
    window.window->Render();

    std::vector<EKRenderElement*> elements;
    CollectElements(*model->GetNodes()[0], elements);
    // Only the child held in the tile gives an element; the second one names a.osgb, which is not
    // in the folder.
    ASSERT_EQ(1u, elements.size());
    const EKRenderElement& e = *elements[0];
    // Geo-referenced: the local frame of the origin, not the stored 300 m north.
    const EKPoint2d o = EKProjManager::Instance()->Inverse(model->GetProjectID(), EKPoint2d(kOrigin.x, kOrigin.y));
    // Vertex 1 is stored at (1, 1 + 300, 0), hence the offsets 1 and 301. Inverse returns radians:
    // they are turned into degrees for SphericalToCartesianD but go into the rotation unchanged.
    const EKPoint2d p = EKProjManager::Instance()->Inverse(model->GetProjectID(), EKPoint2d(kOrigin.x + 1, kOrigin.y + 301));
    const double deg = 180.0 / M_PI;
    const EKVec3d want = (EKMath::SphericalToCartesianD(p.x * deg, p.y * deg, 6378137.0) -
                          EKMath::SphericalToCartesianD(o.x * deg, o.y * deg, 6378137.0))
                             .MultiplyMatrix(EKMatrix4d::RotationXYZ(-o.y, o.x, 0.0).Invert());
    const EKVec3d got = e.GetVertexValue(1);
    EXPECT_NEAR(want.x, got.x, 1e-3);
    EXPECT_NEAR(want.y, got.y, 1e-3);
    EXPECT_NEAR(want.z, got.z, 1e-3);
    // Textured from the layer's registry.
    ASSERT_EQ(1u, e.GetTextureUnitNum());
    EKTexture* texture = textures.FindTexture((folder + "tex.png").c_str());
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(texture, e.GetTextureUnitDataPointer(0));
    EXPECT_EQ(4, texture->m_nLoadState);

    // The layer still points to the local texture manager, which is destroyed before the window.
    // Removing the layer first keeps it from outliving its textures. The plug-in directory belongs
    // to a global object, so it is reset for the tests that follow.
    window.Scene()->GetLayers()->RemoveLayer(layer);
    m_gPluginManager.SetPluginDir("");
}
