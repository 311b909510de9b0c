// Textured models cut into texture tiles: spans, tile images and tile models.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <osg/Geode>
#include <osg/Geometry>
#include <osg/Image>
#include <osg/Texture2D>
#include <osgDB/ReadFile>
#include <osgDB/WriteFile>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ekimagedata.h"
#include "ekimgutility.h"
#include "ekscenegraphplugin.h"
#include "ektexturesplitter.h"
#include "pagelodfixtures.h"
#include "scenegraphfixtures.h"

using namespace EKC;
using namespace SceneGraphTest;

namespace {

using Spans = std::vector<std::pair<int, int>>;

// A quad from x0 to x0 + 1 whose texture coordinates run over [0, uMax] x [0, 1].
osg::ref_ptr<osg::Geometry> TexturedQuad(float x0, float uMax, const std::string& texture)
{
    osg::ref_ptr<osg::Geometry> geometry = new osg::Geometry;
    osg::ref_ptr<osg::Vec3Array> vertices = new osg::Vec3Array;
    osg::ref_ptr<osg::Vec2Array> coords = new osg::Vec2Array;
    // Corners go counter-clockwise from the lower left, each doubling as vertex position and
    // texture coordinate before scaling.
    for (const auto& [u, v] : std::vector<std::pair<float, float>>{{0, 0}, {1, 0}, {1, 1}, {0, 1}})
    {
        vertices->push_back(osg::Vec3(x0 + u, v, 0));
        // Only u is scaled: with uMax 0.4 the quad stays one unit wide but reaches just the left
        // 40 % of the image.
        coords->push_back(osg::Vec2(u * uMax, v));
    }
    geometry->setVertexArray(vertices);
    geometry->setTexCoordArray(0, coords);
    // Two counter-clockwise triangles share the diagonal from corner 0 to corner 2.
    const GLushort quad[] = {0, 1, 2, 0, 2, 3};
    geometry->addPrimitiveSet(new osg::DrawElementsUShort(GL_TRIANGLES, 6, quad));
    // Reading the image from disk gives it a file name, and the tile images the tests expect are
    // named after that file ("wall.png" gives "out_wall0_0.jpg").
    osg::ref_ptr<osg::Image> image = osgDB::readRefImageFile(texture);
    geometry->getOrCreateStateSet()->setTextureAttribute(0, new osg::Texture2D(image));
    return geometry;
}

// Gives each test its own temporary folder, so the name patterns passed to Files() match nothing
// left by another test.
class TextureSplitting : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        UseSystemReaders();
    }
    std::string PathOf(const std::string& name) const { return m_dir.path().toStdString() + "/" + name; }
    void WriteTexture(const char* name, int width, int height)
    {
        osg::ref_ptr<osg::Image> image = new osg::Image;
        // Only the dimensions matter to the tests; the pixels stay as allocated.
        image->allocateImage(width, height, 1, GL_RGB, GL_UNSIGNED_BYTE);
        // A failed ASSERT returns from this helper alone: the test is marked as failed, but its
        // body goes on.
        ASSERT_TRUE(osgDB::writeImageFile(*image, PathOf(name)));
    }
    // Writes "model.osgb" with the geometries under a group of one geode each.
    void WriteModel(std::initializer_list<osg::Geometry*> geometries)
    {
        osg::ref_ptr<osg::Group> root = new osg::Group;
        // The list holds raw pointers, so the caller must keep each geometry in an osg::ref_ptr
        // until the model is written.
        for (osg::Geometry* geometry : geometries)
            root->addChild(MakeGeode({geometry}));
        ASSERT_TRUE(osgDB::writeNodeFile(*root, PathOf("model.osgb")));
    }
    QStringList Files(const QString& pattern) const
    {
        // Sorting by name lets a test compare the result with a literal list, whatever order the
        // file system returns.
        return QDir(m_dir.path()).entryList({pattern}, QDir::Files, QDir::Name);
    }

    QTemporaryDir m_dir;
    EKSceneGraphPlugin m_plugin;
};

std::pair<int, int> ImageSize(const std::string& path)
{
    // An image that does not load is reported as 0 x 0, so a missing tile fails the size
    // comparison instead of dereferencing null.
    std::unique_ptr<EKImageData> image(EKImgUtility::LoadImageData(path.c_str()));
    return image ? std::make_pair(image->GetWidth(), image->GetHeight()) : std::make_pair(0, 0);
}

} // namespace

// Each span starts tile - 5 pixels after the one before, here 507 for a tile of 512, and the last
// one is cut at the size. Size 1020 needs a third span: the second ends at 507 + 511 = 1018, which
// leaves pixel 1019 uncovered, so the third runs from 1014 to 1019 and repeats five pixels. A size
// below the tile gives one short span.
TEST(TileSpans, TilesOverlapByFivePixelsAndNeverExceedTheSize)
{
    const struct
    {
        int size;
        int tile;
        // First and last pixel of each tile, both inclusive: {507, 999} is 493 pixels wide.
        Spans spans;
    } cases[] = {
        {1000, 512, {{0, 511}, {507, 999}}},
        {600, 512, {{0, 511}, {507, 599}}},
        {1020, 512, {{0, 511}, {507, 1018}, {1014, 1019}}},
        {300, 512, {{0, 299}}},
        {3, 8, {{0, 2}}},
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.size);
        EXPECT_EQ(k.spans, TileSpans(k.size, k.tile));
    }
}

// Cuts a 1000 x 600 texture into two columns and two rows, then checks the image sizes, the set of
// model files, and one filled and one empty tile model.
TEST_F(TextureSplitting, TilesOfOneTextureAndTheirModels)
{
    WriteTexture("wall.png", 1000, 600);
    // The quad covers the left 40 % of the texture: the right tiles stay empty.
    osg::ref_ptr<osg::Geometry> quad = TexturedQuad(0, 0.4f, PathOf("wall.png"));
    WriteModel({quad.get()});
    const std::string prefix = PathOf("out_");
    ASSERT_EQ(1, m_plugin.SpliteModel(PathOf("model.osgb").c_str(), prefix.c_str(), 512));

    // The first number in a name is the column, the second the row. Column 1 covers pixels 507 to
    // 999, so 493 wide; row 1 covers 507 to 599, so 93 high.
    const std::vector<std::pair<std::string, std::pair<int, int>>> images = {
        {"out_wall0_0.jpg", {512, 512}}, {"out_wall1_0.jpg", {493, 512}},
        {"out_wall0_1.jpg", {512, 93}},  {"out_wall1_1.jpg", {493, 93}}};
    for (const auto& [name, size] : images)
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(size, ImageSize(PathOf(name)));
    }
    // All four models are expected although the quad ends at pixel 400 of 1000, short of column 1,
    // which starts at 507.
    EXPECT_EQ((QStringList{"out_model0_0_0.osgb", "out_model0_0_1.osgb", "out_model0_1_0.osgb", "out_model0_1_1.osgb"}),
              Files("out_model*"));

    const osg::ref_ptr<osg::Node> filled = osgDB::readRefNodeFile(PathOf("out_model0_0_0.osgb"));
    ASSERT_TRUE(filled.valid() && filled->asGeode() != nullptr);
    ASSERT_EQ(1u, filled->asGeode()->getNumDrawables());
    // The state set is looked for on the drawable, not on the geode around it.
    EXPECT_NE(nullptr, filled->asGeode()->getDrawable(0)->getStateSet());
    // An empty tile is written too, with nothing to carry a material.
    const osg::ref_ptr<osg::Node> empty = osgDB::readRefNodeFile(PathOf("out_model0_1_0.osgb"));
    ASSERT_TRUE(empty.valid() && empty->asGeode() != nullptr);
    EXPECT_EQ(0u, empty->asGeode()->getNumDrawables());
}

// Two quads ten units apart use different textures. The first number in a model name is the
// texture's index, and a 64 x 64 image fits a single tile, so each texture yields just "_0_0".
TEST_F(TextureSplitting, EachTextureHoldsOnlyItsOwnGeometry)
{
    WriteTexture("a.png", 64, 64);
    WriteTexture("b.png", 64, 64);
    osg::ref_ptr<osg::Geometry> left = TexturedQuad(0, 1, PathOf("a.png"));
    osg::ref_ptr<osg::Geometry> right = TexturedQuad(10, 1, PathOf("b.png"));
    WriteModel({left.get(), right.get()});
    ASSERT_EQ(1, m_plugin.SpliteModel(PathOf("model.osgb").c_str(), PathOf("t_").c_str(), 512));
    EXPECT_EQ((QStringList{"t_model0_0_0.osgb", "t_model1_0_0.osgb"}), Files("t_model*"));
    for (const auto& [name, x] : std::vector<std::pair<std::string, float>>{{"t_model0_0_0.osgb", 0.5f},
                                                                           {"t_model1_0_0.osgb", 10.5f}})
    {
        SCOPED_TRACE(name);
        const osg::ref_ptr<osg::Node> tile = osgDB::readRefNodeFile(PathOf(name));
        ASSERT_TRUE(tile.valid());
        // The centre shows which quad a tile holds: 0 to 1 gives 0.5 and 10 to 11 gives 10.5,
        // while a tile holding both would give 5.5.
        EXPECT_FLOAT_EQ(x, tile->getBound().center().x());
    }
}

// A refused split returns 0 and leaves no file under its prefix. Each call has its own prefix, so
// a stray file shows which refusal wrote it.
TEST_F(TextureSplitting, RefusedSplitsWriteNothing)
{
    WriteTexture("wall.png", 64, 64);
    osg::ref_ptr<osg::Geometry> quad = TexturedQuad(0, 1, PathOf("wall.png"));
    WriteModel({quad.get()});
    // A tile of 4 pixels is smaller than the five-pixel overlap: the step from one tile to the
    // next would be 4 - 5 = -1.
    EXPECT_EQ(0, m_plugin.SpliteModel(PathOf("model.osgb").c_str(), PathOf("small_").c_str(), 4));
    EXPECT_EQ(0, m_plugin.SpliteModel(PathOf("missing.osgb").c_str(), PathOf("none_").c_str(), 512));
    EXPECT_TRUE(Files("small_*").isEmpty());
    EXPECT_TRUE(Files("none_*").isEmpty());
}
