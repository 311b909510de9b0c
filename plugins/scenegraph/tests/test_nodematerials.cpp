// State sets into the materials and images of binary and SP model nodes.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <osg/Image>
#include <osg/Material>
#include <osg/Texture2D>

#include <cstring>
#include <string>
#include <vector>

#include "ekbinmodelnode.h"
#include "eknodematerials.h"
#include "ekspnode.h"
#include "pagelodfixtures.h"

using namespace EKC;
using namespace SceneGraphTest;

namespace {

using Bytes = std::vector<uint8_t>;

// An s x t image of the GL format whose pixels all hold the bytes of pixel.
osg::ref_ptr<osg::Image> FilledImage(int s, int t, GLenum format, const Bytes& pixel, const char* name = "img.png")
{
    osg::ref_ptr<osg::Image> image = new osg::Image;
    image->allocateImage(s, t, 1, format, GL_UNSIGNED_BYTE);
    for (int y = 0; y < t; ++y)
        for (int x = 0; x < s; ++x)
            std::memcpy(image->data(x, y), pixel.data(), pixel.size());
    image->setFileName(name);
    return image;
}

// A 4 x 4t S3TC image of t blocks stacked from the bottom, with the GL format.
osg::ref_ptr<osg::Image> BlockImage(GLenum format, const std::vector<Bytes>& blocks, const char* name = "img.dds")
{
    Bytes all;
    for (const Bytes& b : blocks)
        all.insert(all.end(), b.begin(), b.end());
    // Ownership passes to the image: USE_NEW_DELETE makes it release the buffer with delete[], so
    // it must come from new[] and not be freed here.
    auto* data = new unsigned char[all.size()];
    std::memcpy(data, all.data(), all.size());
    osg::ref_ptr<osg::Image> image = new osg::Image;
    // The height follows from the block count: two blocks of 4 rows make a 4 x 8 image.
    image->setImage(4, int(4 * blocks.size()), 1, format, format, GL_UNSIGNED_BYTE, data,
                    osg::Image::USE_NEW_DELETE);
    image->setFileName(name);
    return image;
}

// A DXT1 colour block of one 5-6-5 colour (c0 > c1: four-colour mode, every index 0).
Bytes Dxt1Block(uint16_t colour)
{
    // The colour is stored low byte first, so 0xF800 becomes 0x00, 0xF8. The second colour and all
    // index bits stay 0.
    return {uint8_t(colour), uint8_t(colour >> 8), 0, 0, 0, 0, 0, 0};
}

// A DXT3 or DXT5 block of one opaque 5-6-5 colour (every alpha bit set is opaque in both).
Bytes AlphaBlock(uint16_t colour)
{
    // As DXT3 each 4-bit alpha is 15. As DXT5 both end points are 255 and each index is 7, which
    // stands for 255 when the first end point is not the larger one.
    Bytes block(8, 255);
    const Bytes colours = Dxt1Block(colour);
    block.insert(block.end(), colours.begin(), colours.end());
    return block;
}

// 5-6-5 puts red in the top five bits, so this expands to 255, 0, 0 and appears as {0, 0, 255} in
// the BGR expectations.
constexpr uint16_t kRed565 = 0xF800;
constexpr uint16_t kGreen565 = 0x07E0;

// The images take texture units 0, 1, 2 and so on, in the order given.
osg::ref_ptr<osg::StateSet> Textured(std::initializer_list<osg::Image*> images)
{
    osg::ref_ptr<osg::StateSet> stateSet = new osg::StateSet;
    unsigned unit = 0;
    for (osg::Image* image : images)
        stateSet->setTextureAttribute(unit++, new osg::Texture2D(image));
    return stateSet;
}

// Owns the records the reader hands out as raw pointers, so they are also released when an ASSERT
// leaves a test early.
struct BinMaterials
{
    EKArray<EKBaseBinMat*> materials;
    EKArray<EKBinTImgData*> images;
    ~BinMaterials()
    {
        for (EKint i = 0; i < materials.GetSize(); ++i)
            delete materials[i];
        for (EKint i = 0; i < images.GetSize(); ++i)
            delete images[i];
    }
    // The cast is unchecked and holds only while the record at i is an EKSimpleBinMat.
    const EKSimpleBinMat& Material(int i) const { return *static_cast<const EKSimpleBinMat*>(materials[i]); }
};

// There is no image array as in BinMaterials, because an SP material carries its images in its own
// m_images.
struct SPMaterials
{
    EKArray<EKSPNodeMat*> materials;
    ~SPMaterials()
    {
        for (EKint i = 0; i < materials.GetSize(); ++i)
            delete materials[i];
    }
};

// Repeats the pixel and fills up with zeros to the stride: 3 pixels of 3 bytes are 9 bytes, padded
// to 12. A stride below count * pixel size would cut pixels off.
Bytes Row(const Bytes& pixel, int count, size_t stride)
{
    Bytes row;
    for (int i = 0; i < count; ++i)
        row.insert(row.end(), pixel.begin(), pixel.end());
    row.resize(stride, 0);
    return row;
}

} // namespace

TEST(BinNodeMaterials, OneFileNameIsOneImageRecord)
{
    // The two images differ in their pixels but share a file name; the name alone decides that
    // they become one record.
    osg::ref_ptr<osg::Image> a = FilledImage(2, 2, GL_RGB, {1, 2, 3}, "same.png");
    osg::ref_ptr<osg::Image> b = FilledImage(2, 2, GL_RGB, {4, 5, 6}, "same.png");
    osg::ref_ptr<osg::Material> colours = new osg::Material;
    colours->setDiffuse(osg::Material::FRONT_AND_BACK, osg::Vec4(0.5f, 0.25f, 1, 1));
    colours->setShininess(osg::Material::FRONT_AND_BACK, 12);
    EKStateSetList list = {Textured({a.get()}), Textured({b.get()})};
    // Only the second state set gets a material, so the colour checks below look at Material(1).
    list[1]->setAttribute(colours);
    BinMaterials out;
    ReadStateSetsToBinMats("/models/", list, out.materials, out.images);
    ASSERT_EQ(2, out.materials.GetSize());
    ASSERT_EQ(1, out.images.GetSize());
    EXPECT_EQ(EKString("same.png"), out.images[0]->m_strPath);
    EXPECT_EQ((std::vector<EKBinTImgUnit>{{0, 0, 1}}), out.Material(0).m_units);
    // Both materials refer to the one shared record, so their units are equal.
    EXPECT_EQ((std::vector<EKBinTImgUnit>{{0, 0, 1}}), out.Material(1).m_units);
    EXPECT_FLOAT_EQ(0.25f, out.Material(1).m_Diffuse.g);
    EXPECT_FLOAT_EQ(12.0f, out.Material(1).m_fShininess);
}

TEST(BinNodeMaterials, PixelsAreStoredAsPaddedBgrRows)
{
    // Three-byte pixels go with format 20 and .jpg, four-byte pixels with 21 and .png. Rows are
    // padded to a multiple of 4 bytes, so the single BGR pixel takes 4.
    const struct
    {
        const char* name;
        osg::ref_ptr<osg::Image> image;
        int format;
        const char* ext;
        std::vector<Bytes> rows; // from the bottom
    } cases[] = {
        {"RGB", FilledImage(3, 2, GL_RGB, {10, 20, 30}), 20, ".jpg", {Row({30, 20, 10}, 3, 12), Row({30, 20, 10}, 3, 12)}},
        {"RGBA", FilledImage(3, 1, GL_RGBA, {10, 20, 30, 40}), 21, ".png", {Row({30, 20, 10, 40}, 3, 12)}},
        {"BGR kept", FilledImage(1, 1, GL_BGR, {1, 2, 3}), 20, ".jpg", {Row({1, 2, 3}, 1, 4)}},
        {"DXT1", BlockImage(GL_COMPRESSED_RGB_S3TC_DXT1_EXT, {Dxt1Block(kRed565)}), 20, ".jpg",
         std::vector<Bytes>(4, Row({0, 0, 255}, 4, 12))},
        // Red blocks at the bottom, green above: flipped, the green rows come first.
        {"DXT5 flipped", BlockImage(GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, {AlphaBlock(kRed565), AlphaBlock(kGreen565)}), 21,
         ".png", {Row({0, 255, 0, 255}, 4, 16), Row({0, 255, 0, 255}, 4, 16), Row({0, 255, 0, 255}, 4, 16),
                  Row({0, 255, 0, 255}, 4, 16), Row({0, 0, 255, 255}, 4, 16), Row({0, 0, 255, 255}, 4, 16),
                  Row({0, 0, 255, 255}, 4, 16), Row({0, 0, 255, 255}, 4, 16)}},
        {"DXT3", BlockImage(GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, {AlphaBlock(kRed565)}), 21, ".png",
         std::vector<Bytes>(4, Row({0, 0, 255, 255}, 4, 16))},
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.name);
        // The cases reuse the names img.png and img.dds, and records are merged by name, so each
        // case needs its own store to make images[0] its own record.
        BinMaterials out;
        ReadStateSetsToBinMats("/models/", {Textured({k.image.get()})}, out.materials, out.images);
        ASSERT_EQ(1, out.images.GetSize());
        const EKBinTImgData& record = *out.images[0];
        EXPECT_EQ(k.format, record.m_nFormat);
        EXPECT_EQ(EKString(k.ext), record.m_strExt);
        EXPECT_EQ(k.image->s(), record.m_nWidth);
        EXPECT_EQ(k.image->t(), record.m_nHeight);
        EXPECT_TRUE(record.HasPixels());
        Bytes expected;
        for (const Bytes& row : k.rows)
            expected.insert(expected.end(), row.begin(), row.end());
        // Compares the padding as well, which therefore has to be written as zeros.
        EXPECT_EQ(expected, record.m_pixels);
        // The second path is for images found on disk; a record with stored pixels leaves it
        // empty.
        EXPECT_TRUE(record.m_strPath2.IsEmpty());
    }
}

TEST(BinNodeMaterials, ImagesWithoutStoredPixels)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString() + "/";
    // The content is not a real image: being present under that name is enough for the second path
    // to be filled.
    ASSERT_TRUE(WriteBytes(folder + "beside.png", "x"));
    osg::ref_ptr<osg::Image> noData = new osg::Image;
    // The folder part is dropped in the search: textures/beside.png is found as beside.png in the
    // model's folder.
    noData->setFileName("textures/beside.png");
    unsigned char pixel[4] = {};
    osg::ref_ptr<osg::Image> huge = new osg::Image;
    // The image claims 20000 * 20000 * 3 = 1.2 billion bytes but has 4, so the reader must refuse
    // it by size before touching the data. NO_DELETE is needed because the buffer is on the stack.
    huge->setImage(20000, 20000, 1, GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, pixel, osg::Image::NO_DELETE);
    huge->setFileName("huge.jpg");
    const struct
    {
        const char* name;
        osg::Image* image;
        EKString path2;
    } cases[] = {
        {"DXT1 with alpha", BlockImage(GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, {Dxt1Block(kRed565)}).release(), ""},
        {"no data: found by its name beside the model", noData.get(), (folder + "beside.png").c_str()},
        {"size refused", huge.get(), ""},
        {"luminance", FilledImage(2, 2, GL_LUMINANCE, {9}).release(), ""},
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.name);
        // Images passed in with release() have a reference count of 0. Without this reference the
        // temporary state set in the next call would be the last owner and delete the image, and
        // k.image would dangle in the checks below.
        osg::ref_ptr<osg::Image> hold = k.image;
        BinMaterials out;
        ReadStateSetsToBinMats(folder.c_str(), {Textured({k.image})}, out.materials, out.images);
        ASSERT_EQ(1, out.images.GetSize());
        EXPECT_TRUE(out.images[0]->m_pixels.empty());
        // The image's own file name is recorded unchanged, even when no pixels are stored.
        EXPECT_EQ(EKString(k.image->getFileName().c_str()), out.images[0]->m_strPath);
        EXPECT_EQ(k.path2, out.images[0]->m_strPath2);
    }
}

TEST(SPNodeMaterials, PixelsAreStoredAsPackedBgrRows)
{
    // DXT1 with alpha is decoded to four-byte pixels here, whereas the binary reader stores no
    // pixels for it.
    const struct
    {
        const char* name;
        osg::ref_ptr<osg::Image> image;
        int format;
        const char* ext;
        Bytes pixel;
    } cases[] = {
        {"RGB", FilledImage(3, 2, GL_RGB, {10, 20, 30}), 20, ".jpg", {30, 20, 10}},
        {"RGBA keeps alpha", FilledImage(3, 2, GL_RGBA, {10, 20, 30, 77}), 21, ".png", {30, 20, 10, 77}},
        {"DXT1 with alpha", BlockImage(GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, {Dxt1Block(kRed565)}), 21, ".png",
         {0, 0, 255, 255}},
        {"DXT1", BlockImage(GL_COMPRESSED_RGB_S3TC_DXT1_EXT, {Dxt1Block(kGreen565)}), 20, ".jpg", {0, 255, 0}},
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.name);
        SPMaterials out;
        // The folder holds no files for these names, so the pixels have to come from memory; an
        // image found beside the model would be stored as a path only.
        ReadStateSetsToSPNodeMats("/nowhere/", {Textured({k.image.get()})}, out.materials);
        ASSERT_EQ(1, out.materials.GetSize());
        ASSERT_EQ(1, out.materials[0]->m_images.GetSize());
        const EKSImgUnit& unit = *out.materials[0]->m_images[0];
        EXPECT_EQ(k.format, unit.m_nFormat);
        EXPECT_EQ(EKString(k.ext), unit.m_strExt);
        EXPECT_TRUE(unit.HasPixels());
        // Rows are packed, so the whole image can be expected as one long row: 3 x 2 RGB pixels
        // are 18 bytes, where padded rows would take 24.
        EXPECT_EQ(Row(k.pixel, k.image->s() * k.image->t(), k.pixel.size() * k.image->s() * k.image->t()),
                  unit.m_pixels);
    }
}

TEST(SPNodeMaterials, FileBesideTheModelIsAPathAndPlainStateSetsKeepDefaults)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString() + "/";
    ASSERT_TRUE(WriteBytes(folder + "wall.jpg", "x"));
    // This image has pixels in memory and a file of the same name on disk. The file wins: the unit
    // gets its full path and no pixels.
    osg::ref_ptr<osg::Image> beside = FilledImage(2, 2, GL_RGB, {1, 2, 3}, "wall.jpg");
    osg::ref_ptr<osg::Image> unnamed = FilledImage(2, 2, GL_RGB, {1, 2, 3}, "");
    osg::ref_ptr<osg::Image> lost = new osg::Image;
    lost->setFileName("lost.jpg");
    osg::ref_ptr<osg::Material> colours = new osg::Material;
    colours->setAmbient(osg::Material::FRONT_AND_BACK, osg::Vec4(0.1f, 0.2f, 0.3f, 1));
    // Set to a value other than the default so that the check of m_emissive below means something.
    colours->setEmission(osg::Material::FRONT_AND_BACK, osg::Vec4(1, 1, 1, 1));
    colours->setShininess(osg::Material::FRONT_AND_BACK, 8);
    EKStateSetList list = {Textured({beside.get(), unnamed.get(), lost.get()}), new osg::StateSet};
    list[0]->setAttribute(colours);
    SPMaterials out;
    ReadStateSetsToSPNodeMats(folder.c_str(), list, out.materials);
    ASSERT_EQ(2, out.materials.GetSize());

    const EKSPNodeMat& textured = *out.materials[0];
    // Three images go in and two units come out: unnamed is left out and lost moves up to index 1.
    // A position in m_images therefore need not equal the texture unit.
    ASSERT_EQ(2, textured.m_images.GetSize());
    EXPECT_EQ(EKString((folder + "wall.jpg").c_str()), textured.m_images[0]->m_strPath);
    EXPECT_TRUE(textured.m_images[0]->m_pixels.empty());
    // Neither on disk nor in memory: the path is all there is.
    EXPECT_EQ(EKString((folder + "lost.jpg").c_str()), textured.m_images[1]->m_strPath);
    // Index 1 is the green part of the ambient colour (0.1, 0.2, 0.3).
    EXPECT_FLOAT_EQ(0.2f, textured.m_ambient[1]);
    EXPECT_FLOAT_EQ(8.0f, textured.m_fShininess);
    // The emission of 1 set above is not carried over; the field stays at 0.
    EXPECT_FLOAT_EQ(0.0f, textured.m_emissive[0]);

    // A state set without a material still yields a record, so material indices keep matching the
    // list. Its ambient, diffuse and specular colours are 1 in all four parts, and its shininess
    // is 0.
    const EKSPNodeMat& plain = *out.materials[1];
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(1.0f, plain.m_ambient[i]);
        EXPECT_EQ(1.0f, plain.m_diffuse[i]);
        EXPECT_EQ(1.0f, plain.m_specular[i]);
    }
    EXPECT_EQ(0.0f, plain.m_fShininess);
    EXPECT_EQ(0, plain.m_images.GetSize());
}
