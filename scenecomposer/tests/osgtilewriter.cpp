/*
 * Writes one wavy, textured height grid as a scene-graph tile. WriteOsgbTile first makes the
 * plug-in folder known, then fills the vertex, normal and texture coordinate arrays, joins them
 * into triangles, attaches the picture from MakeImage and saves the node. The three arrays share
 * one index, so each grid step must append to all of them.
 */
#include "osgtilewriter.h"

#include <osg/Geode>
#include <osg/Geometry>
#include <osg/Image>
#include <osg/Texture2D>
#include <osgDB/Registry>
#include <osgDB/WriteFile>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace ZobTest {

namespace {

void UseSystemWriters()
{
    osgDB::FilePathList& paths = osgDB::Registry::instance()->getLibraryFilePathList();
    // The registry is shared by the whole process, so the folder is added only when absent and
    // repeated calls do not lengthen the list.
    if (std::find(paths.begin(), paths.end(), OSG_PLUGIN_DIR) == paths.end())
        paths.push_back(OSG_PLUGIN_DIR);
}

osg::ref_ptr<osg::Image> MakeImage(int size)
{
    osg::ref_ptr<osg::Image> image = new osg::Image;
    image->allocateImage(size, size, 1, GL_RGB, GL_UNSIGNED_BYTE);
    // At the default packing of 1 the rows follow each other without padding, so p can run on from
    // row to row.
    unsigned char* p = image->data();
    for (int r = 0; r < size; ++r)
        for (int c = 0; c < size; ++c, p += 3)
        {
            // The max keeps a 1 × 1 image from dividing by zero. At size 64, column 32 gives 32 ×
            // 255 / 63 = 129.
            p[0] = static_cast<unsigned char>(c * 255 / std::max(1, size - 1));
            p[1] = static_cast<unsigned char>(r * 255 / std::max(1, size - 1));
            p[2] = static_cast<unsigned char>((r / 16 + c / 16) % 2 ? 200 : 60);
        }
    return image;
}

} // namespace

bool WriteOsgbTile(const std::string& path, int side, int texture, double x0, double y0, double size)
{
    UseSystemWriters();
    osg::ref_ptr<osg::Vec3Array> vertices = new osg::Vec3Array;
    osg::ref_ptr<osg::Vec3Array> normals = new osg::Vec3Array;
    osg::ref_ptr<osg::Vec2Array> coords = new osg::Vec2Array;
    // side counts vertices, not cells, so it must be at least 2: 11 vertices over 10 m lie 1 m
    // apart.
    const double step = size / (side - 1);
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c)
        {
            const double z = 2.0 * std::sin(c * 0.3) * std::cos(r * 0.2);
            vertices->push_back(osg::Vec3(float(x0 + c * step), float(y0 + r * step), float(z)));
            normals->push_back(osg::Vec3(0.0f, 0.0f, 1.0f));
            coords->push_back(osg::Vec2(float(c) / (side - 1), float(r) / (side - 1)));
        }
    osg::ref_ptr<osg::DrawElementsUInt> triangles = new osg::DrawElementsUInt(GL_TRIANGLES);
    for (int r = 0; r + 1 < side; ++r)
        for (int c = 0; c + 1 < side; ++c)
        {
            const unsigned a = unsigned(r * side + c);
            const unsigned b = a + 1;
            const unsigned d = a + unsigned(side);
            // Both triangles run counter-clockwise seen from above, matching the upward normals.
            // With side 3 the first cell has a = 0, b = 1 and d = 3, giving 0, 1, 4 and 0, 4, 3.
            for (const unsigned index : {a, b, d + 1, a, d + 1, d})
                triangles->push_back(index);
        }
    osg::ref_ptr<osg::Geometry> geometry = new osg::Geometry;
    geometry->setVertexArray(vertices);
    geometry->setNormalArray(normals, osg::Array::BIND_PER_VERTEX);
    geometry->setTexCoordArray(0, coords);
    geometry->addPrimitiveSet(triangles);
    osg::ref_ptr<osg::Texture2D> tex = new osg::Texture2D(MakeImage(texture));
    geometry->getOrCreateStateSet()->setTextureAttributeAndModes(0, tex);
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->addDrawable(geometry);

    std::error_code error;
    // With an error code this call does not throw on a file system error; a folder that could not
    // be made shows up as a failed write below.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    osg::ref_ptr<osgDB::Options> options = new osgDB::Options("WriteImageHint=IncludeData");
    return osgDB::writeNodeFile(*geode, path, options.get());
}

} // namespace ZobTest
