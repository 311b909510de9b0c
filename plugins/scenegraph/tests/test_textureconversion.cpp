// Materials and textures of converted geometries, filled into the fake device's registry.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <osg/Image>
#include <osg/Material>
#include <osg/Texture2D>

#include "enginelog.h"
#include "ekgeomodelconverter.h"
#include "ekgeomodelmaterial.h"
#include "ekimagedata.h"
#include "ekmaterial.h"
#include "ekscenegraphplugin.h"
#include "eksimplemesh.h"
#include "ektexture.h"
#include "ekworkspace.h"
#include "scenegraphfixtures.h"
#include "tempappdata.h"
#include "testfiles.h"
#include "testgraphicsdevice.h"

using namespace EKC;
using namespace SceneGraphTest;

namespace {

// An s x t RGB image whose pixel (x, y) is (x, y, 7 + x), named fileName.
osg::ref_ptr<osg::Image> MakeRgbImage(int s, int t, const std::string& fileName)
{
    osg::ref_ptr<osg::Image> image = new osg::Image;
    image->allocateImage(s, t, 1, GL_RGB, GL_UNSIGNED_BYTE);
    for (int y = 0; y < t; ++y)
        for (int x = 0; x < s; ++x)
        {
            // The bytes encode the pixel's position, and the third differs from the first by 7, so
            // a swap of channels or rows shows up in the values.
            unsigned char* p = image->data(x, y);
            p[0] = static_cast<unsigned char>(x);
            p[1] = static_cast<unsigned char>(y);
            p[2] = static_cast<unsigned char>(7 + x);
        }
    image->setFileName(fileName);
    return image;
}

// Every call creates its own state set and Texture2D, so two geometries made from one image share
// nothing but that image.
osg::ref_ptr<osg::Geometry> TexturedGeometry(osg::Image* image, unsigned unit = 0)
{
    osg::ref_ptr<osg::Geometry> geometry = MakeGeometry(3);
    geometry->addPrimitiveSet(new osg::DrawArrays(GL_TRIANGLES, 0, 3));
    geometry->getOrCreateStateSet()->setTextureAttribute(unit, new osg::Texture2D(image));
    return geometry;
}

class TextureConversion : public testing::Test
{
protected:
    // The current model path is set last because it needs the temporary folder. No model is
    // written there; the path gives relative image names a folder to resolve against.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        GDTest::UseFakeGraphicsDevice();
        ASSERT_NE(EKWorkSpace::Instance()->AcquireGraphicsDevice(), nullptr);
        m_gCurModelPath = Path("model.osgb");
    }
    // m_gCurModelPath is global, so it is cleared to keep this test's folder from reaching the
    // next test.
    void TearDown() override { m_gCurModelPath = ""; }

    EKString Path(const char* name) const { return (m_dir.path() + "/" + name).toUtf8().constData(); }
    // The registry entry under the texture's absolute path (created empty when absent).
    EKTexture* Registered(const char* name) const
    {
        return GDTest::GetFakeGraphicsDevice()->GetRecordingManager()->GetTexture(Path(name));
    }

    TestSupport::TempAppData m_appData;
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(TextureConversion, SharedTextureFileGivesTwoMaterialsAndIsFilledOnce)
{
    osg::ref_ptr<osg::Image> image = MakeRgbImage(4, 2, "wall.png");
    osg::ref_ptr<osg::Geometry> first = TexturedGeometry(image.get());
    osg::ref_ptr<osg::Geometry> second = TexturedGeometry(image.get());
    osg::ref_ptr<osg::Material> colours = new osg::Material;
    colours->setDiffuse(osg::Material::FRONT_AND_BACK, osg::Vec4(0.5f, 0.25f, 1.0f, 1.0f));
    colours->setShininess(osg::Material::FRONT_AND_BACK, 12.0f);
    // Just the first geometry gets an osg::Material, which makes the two state sets differ while
    // both name the same image file.
    first->getStateSet()->setAttribute(colours);

    auto model = ConvertNode(MakeGeode({first.get(), second.get()}));
    // Materials follow the state sets, not the texture file, so one shared image still gives two.
    ASSERT_EQ(model->GetMaterialArray().GetSize(), 2);
    EXPECT_EQ(model->GetMesh(0)->GetMaterialID(), 0);
    EXPECT_EQ(model->GetMesh(1)->GetMaterialID(), 1);
    EXPECT_EQ(model->GetMaterial(0)->GetTexPath(), EKString("wall.png"));
    EXPECT_EQ(model->GetMaterial(1)->GetTexPath(), EKString("wall.png"));
    EXPECT_FLOAT_EQ(model->GetMaterial(0)->GetDiffuse().g, 0.25f);
    EXPECT_FLOAT_EQ(model->GetMaterial(0)->GetShininess(), 12.0f);
    // Both meshes are textured and have bit 0x02, while 0x80 appears just where an osg::Material
    // is present. The mask leaves any other option bits out of the comparison.
    EXPECT_EQ(model->GetMesh(0)->GetVertexOptions() & 0x82, 0x82);
    EXPECT_EQ(model->GetMesh(1)->GetVertexOptions() & 0x82, 0x02);

    EKTexture* texture = Registered("wall.png");
    EXPECT_EQ(texture->m_nLoadState, 4);
    // Filling a texture also turns on anisotropy, which the next test uses as a sign that filling
    // took place.
    EXPECT_TRUE(texture->IsAnisotropyUsed());
    EXPECT_FLOAT_EQ(texture->GetAnisotropy(), 4.0f);
    ASSERT_NE(texture->GetImageData(), nullptr);
}

TEST_F(TextureConversion, TextureAlreadyLoadedIsNotFilledAgain)
{
    // The entry is created before the conversion, under the same path that the converter will
    // derive from the image name.
    EKTexture* texture = Registered("done.png");
    auto* kept = new EKImageData;
    texture->SetImageDataDirectly(kept);
    // The load state, not the image data alone, is set to what a finished fill leaves behind, so
    // the converter finds the texture as already loaded.
    texture->m_nLoadState = 4;
    auto model = ConvertNode(MakeGeode({TexturedGeometry(MakeRgbImage(2, 2, "done.png").get()).get()}));
    EXPECT_EQ(texture->GetImageData(), kept);
    // The flag would be on after a fill, so this catches a fill that happened to leave the image
    // pointer alone.
    EXPECT_FALSE(texture->IsAnisotropyUsed());
}

TEST_F(TextureConversion, FirstUnitHoldingATextureIsUsed)
{
    // Unit 0 stays empty, so the search must go past it to unit 1 and then ignore unit 2.
    osg::ref_ptr<osg::Geometry> geometry = TexturedGeometry(MakeRgbImage(2, 2, "unit1.png").get(), 1);
    geometry->getStateSet()->setTextureAttribute(2, new osg::Texture2D(MakeRgbImage(2, 2, "unit2.png")));

    auto model = ConvertNode(MakeGeode({geometry.get()}));
    ASSERT_EQ(model->GetMaterialArray().GetSize(), 1);
    EXPECT_EQ(model->GetMaterial(0)->GetTexPath(), EKString("unit1.png"));
    EXPECT_EQ(Registered("unit1.png")->m_nLoadState, 4);
    // Registered creates an empty entry when there is none, so a state of 0 covers both a texture
    // never registered and one never filled.
    EXPECT_EQ(Registered("unit2.png")->m_nLoadState, 0);
}

TEST_F(TextureConversion, ExistingRgbFileKeepsItsRows)
{
    // The content "x" is not a decodable image, so the pixels checked below can only come from the
    // osg::Image in memory. The upper-case extension belongs to the case as well.
    ASSERT_TRUE(TestSupport::WriteFile(m_dir.path() + "/bark.RGB", "x"));
    osg::ref_ptr<osg::Image> image = MakeRgbImage(2, 3, "bark.RGB");
    auto model = ConvertNode(MakeGeode({TexturedGeometry(image.get()).get()}));

    const EKImageData* data = Registered("bark.RGB")->GetImageData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->GetPixelFormat(), EKPF_B8G8R8);
    // Row 2 stays row 2, bytes as they were.
    const unsigned char* row2 = data->GetData() + 2 * data->GetWidthBytes();
    // Bytes 3 to 5 of the row are pixel (1, 2), made as (x, y, 7 + x) = (1, 2, 8). The row start
    // is found through GetWidthBytes because engine rows may be wider than the 6 bytes of pixels.
    EXPECT_EQ(row2[3], 1);
    EXPECT_EQ(row2[4], 2);
    EXPECT_EQ(row2[5], 8);
}

TEST_F(TextureConversion, RgbaRgbFileBecomesFormat13)
{
    ASSERT_TRUE(TestSupport::WriteFile(m_dir.path() + "/leaf.rgb", "x"));
    osg::ref_ptr<osg::Image> image = new osg::Image;
    // The pixel's bytes are never set, since this test looks only at the format.
    image->allocateImage(1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE);
    image->setFileName("leaf.rgb");
    auto model = ConvertNode(MakeGeode({TexturedGeometry(image.get()).get()}));
    ASSERT_NE(Registered("leaf.rgb")->GetImageData(), nullptr);
    // The fourth channel selects the four-byte format, where an RGB image under the same kind of
    // name gives EKPF_B8G8R8.
    EXPECT_EQ(Registered("leaf.rgb")->GetImageData()->GetPixelFormat(), EKPF_B8G8R8A8);
}

TEST_F(TextureConversion, PngRgbIsSwappedAndKeepsRowOrderAndOddWidths)
{
    // 3 pixels of 3 bytes: 9 bytes of pixels in 12-byte engine rows.
    osg::ref_ptr<osg::Image> image = MakeRgbImage(3, 2, "odd.png");
    auto model = ConvertNode(MakeGeode({TexturedGeometry(image.get()).get()}));

    const EKImageData* data = Registered("odd.png")->GetImageData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->GetPixelFormat(), EKPF_BYTE_BGR);
    // Rows are padded to a multiple of 4 bytes, so code that assumed 9 bytes per row would read
    // the second row from the wrong place.
    EXPECT_EQ(data->GetWidthBytes(), 12);
    // Bottom row first on both sides, as the engine's own decoder stores the same file.
    for (int row = 0; row < 2; ++row)
        for (int x = 0; x < 3; ++x)
        {
            // The trace number holds both loop values: 12 stands for row 1, x 2.
            SCOPED_TRACE(row * 10 + x);
            const unsigned char* p = data->GetData() + row * 12 + 3 * x;
            // Red and blue change places: pixel (2, 1) is (2, 1, 9) in the source and is stored as
            // 9, 1, 2. The middle byte holds the source row, so it also proves the row order.
            EXPECT_EQ(p[0], 7 + x);
            EXPECT_EQ(p[1], row);
            EXPECT_EQ(p[2], x);
        }
    // The caller's graph is not changed.
    EXPECT_EQ(image->data(0, 1)[1], 1);
}

TEST_F(TextureConversion, RefusedSizeLeavesTheTextureEmpty)
{
    // The header claims 2^30 pixels over a one-pixel buffer; nothing near that is allocated.
    osg::ref_ptr<osg::Image> image = new osg::Image;
    // The buffer is static and passed with NO_DELETE, so the image must not free it.
    static unsigned char pixel[4] = {};
    // At 3 bytes per pixel, 32768 x 32768 would need about 3.2 GB, while the buffer has 4 bytes.
    // The size must therefore be refused before any pixel is read or memory reserved.
    image->setImage(1 << 15, 1 << 15, 1, GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, pixel, osg::Image::NO_DELETE);
    image->setFileName("huge.jpg");
    EKTexture* texture = Registered("huge.jpg");
    // The log may already contain this name, so the test counts before and after and expects
    // exactly one new entry.
    const size_t before = TestSupport::CountInEngineLog("huge.jpg");
    // The fill is called directly on the registered texture, without a geometry or converter in
    // between.
    FillTextureFromImage(texture, image.get(), Path("huge.jpg"));
    // The state stays at 0, so a refused image is not mistaken for a loaded one.
    EXPECT_EQ(texture->m_nLoadState, 0);
    EXPECT_EQ(texture->GetImageData(), nullptr);
    EXPECT_EQ(TestSupport::CountInEngineLog("huge.jpg"), before + 1);
}
