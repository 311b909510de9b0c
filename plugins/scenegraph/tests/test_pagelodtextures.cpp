// Textures of page-LOD tiles: fetched from web addresses once, copied from images otherwise,
// always into the layer's texture registry.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include <osg/Geode>
#include <osg/Geometry>
#include <osg/Image>
#include <osg/Texture2D>

#include <cstring>

#include "ekimagedata.h"
#include "ekmatrix4d.h"
#include "ekpagelodconverter.h"
#include "ekrenderelement.h"
#include "ektexture.h"
#include "loopbackhttpserver.h"
#include "pagelodfixtures.h"
#include "scenegraphfixtures.h"

using namespace EKC;
using namespace SceneGraphTest;

namespace {

// Each call makes its own Texture2D around the image it is given. Two triangles with one image
// therefore share only the image and its file name, not the texture object.
osg::ref_ptr<osg::Geometry> TexturedTriangle(osg::Image* image)
{
    osg::ref_ptr<osg::Geometry> geometry = MakeGeometry(3);
    geometry->addPrimitiveSet(new osg::DrawArrays(GL_TRIANGLES, 0, 3));
    osg::ref_ptr<osg::Vec2Array> coords = new osg::Vec2Array(3);
    geometry->setTexCoordArray(0, coords);
    geometry->getOrCreateStateSet()->setTextureAttribute(0, new osg::Texture2D(image));
    return geometry;
}

// Four by two pixels, so that a width of 4 in the engine's image shows that the answer of the
// server was really decoded.
QByteArray PngBytes()
{
    QImage image(4, 2, QImage::Format_RGB888);
    image.fill(QColor(200, 10, 20));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Copies the pointers from the node's own list without looking into children, which is enough for
// a bare geode. The elements stay with the node.
std::vector<EKRenderElement*> Elements(EKFeaturePageLODNode& node)
{
    const auto& list = node.GetRenderElementList().GetElements();
    return std::vector<EKRenderElement*>(list.begin(), list.end());
}

} // namespace

// The image has a web address as its file name and no pixels, so the converter has to fetch it.
// The first triangle fills the registry entry stored under that address, and the second finds it
// there.
TEST(PageLODTextures, AWebTextureIsFetchedOnceForTwoElements)
{
    TestSupport::LoopbackHttpServer server;
    TestSupport::HttpResponse png;
    png.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("image/png")));
    png.body = PngBytes();
    server.AddRoute("GET", "/tex.png", png);
    const std::string url = (server.BaseUrl() + "/tex.png").toStdString();

    osg::ref_ptr<osg::Image> image = new osg::Image;
    image->setFileName(url);
    osg::ref_ptr<osg::Geode> geode = MakeGeode({TexturedTriangle(image.get()).get(), TexturedTriangle(image.get()).get()});
    TileLayer layer;
    auto node = layer.NewNode("/t/root.osgb");
    ReadNodeToPageLODNode(geode.get(), node.get(), node.get(), EKMatrix4d::IDENTITY, EKString(), 0);

    // No wait is needed before counting: the request is made during the conversion and is over
    // when it returns.
    EXPECT_EQ(1, server.RequestCount());
    const std::vector<EKRenderElement*> elements = Elements(*node);
    ASSERT_EQ(2u, elements.size());
    EKTexture* texture = layer.m_Textures.FindTexture(EKString(url.c_str()));
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(4, texture->m_nLoadState);
    for (EKRenderElement* e : elements)
    {
        ASSERT_EQ(1u, e->GetTextureUnitNum());
        EXPECT_EQ(texture, e->GetTextureUnitDataPointer(0));
        EXPECT_TRUE(e->m_nRenderFlags & EKRenderElement::RF_TEXTURED);
        // The opposite of an untextured material, whose diffuse colour sets this flag.
        EXPECT_FALSE(e->m_nRenderFlags & EKRenderElement::RF_CONSTANT_COLOR);
    }
    ASSERT_NE(nullptr, texture->GetImageData());
    EXPECT_EQ(4, texture->GetImageData()->GetWidth());
}

// The engine pads rows to a multiple of four bytes, so the image cannot be copied as one block.
// Each row has to be placed at its own offset: row 2 starts at byte 30 in OSG and at byte 32 in
// the engine.
TEST(PageLODTextures, ALocalImageIsHandedOverWithAlignedRowsUnflipped)
{
    // 5 RGB pixels a row: 15 bytes, 16 in the engine.
    osg::ref_ptr<osg::Image> image = new osg::Image;
    image->allocateImage(5, 3, 1, GL_RGB, GL_UNSIGNED_BYTE);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 15; ++x)
            image->data(0, y)[x] = static_cast<unsigned char>(16 * y + x);
    image->setFileName("tex5.png");
    osg::ref_ptr<osg::Geode> geode = MakeGeode({TexturedTriangle(image.get()).get()});
    TileLayer layer;
    auto node = layer.NewNode("/t/m/root.osgb");
    ReadNodeToPageLODNode(geode.get(), node.get(), node.get(), EKMatrix4d::IDENTITY, EKString(), 0);

    // The key is the folder of the node's path joined with the image's file name.
    EKTexture* texture = layer.m_Textures.FindTexture("/t/m/tex5.png");
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(4, texture->m_nLoadState);
    const EKImageData* data = texture->GetImageData();
    ASSERT_NE(nullptr, data);
    ASSERT_EQ(5, data->GetWidth());
    ASSERT_EQ(3, data->GetHeight());
    EXPECT_EQ(16, data->GetWidthBytes());
    for (int y = 0; y < 3; ++y)
    {
        SCOPED_TRACE(y);
        // Compares the 15 bytes of pixels only; the sixteenth is padding and its value is left
        // open.
        EXPECT_EQ(0, std::memcmp(image->data(0, y), data->GetData() + 16 * y, 15));
    }
    // A second tile with the same texture finds it filled.
    auto again = layer.NewNode("/t/m/other.osgb");
    ReadNodeToPageLODNode(geode.get(), again.get(), again.get(), EKMatrix4d::IDENTITY, EKString(), 0);
    EXPECT_EQ(texture, Elements(*again)[0]->GetTextureUnitDataPointer(0));
}
