/*
 * Writes small textured models and their metadata to disk through OpenSceneGraph and Qt. A box is
 * built in memory, its checker image is saved first, and the model then refers to that image by
 * bare file name, so the two must stay in one folder. Failures come back as false, and files
 * written before the failure remain.
 */
#include "obliquetiles.h"

#include <osg/Geode>
#include <osg/Geometry>
#include <osg/Image>
#include <osg/Texture2D>
#include <osgDB/Registry>
#include <osgDB/WriteFile>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace ObliqueTest {

namespace {

// The registry's own search misses the multiarch folder of the writers.
void UseSystemWriters()
{
    osgDB::FilePathList& paths = osgDB::Registry::instance()->getLibraryFilePathList();
    // The registry is shared by the process, so the folder is added only if an earlier call has
    // not done so.
    if (std::find(paths.begin(), paths.end(), ORV_OSG_PLUGIN_DIR) == paths.end())
        paths.push_back(ORV_OSG_PLUGIN_DIR);
}

osg::ref_ptr<osg::Image> Checker(const std::string& fileName)
{
    osg::ref_ptr<osg::Image> image = new osg::Image;
    image->allocateImage(4, 4, 1, GL_RGB, GL_UNSIGNED_BYTE);
    // Three bytes make a pixel and twelve a row, so the sum's parity alternates both ways: byte 0
    // gives 40, byte 3 gives 220, and byte 12, which starts the second row, gives 4 + 1 = 5 and so
    // 220.
    for (unsigned i = 0; i < image->getTotalSizeInBytes(); ++i)
        image->data()[i] = static_cast<unsigned char>((i / 3 + i / 12) % 2 ? 220 : 40);
    image->setFileName(fileName);
    return image;
}

osg::ref_ptr<osg::Geometry> Box(double x, double y, double z, double edge)
{
    const float h = float(edge / 2);
    osg::ref_ptr<osg::Vec3Array> vertices = new osg::Vec3Array;
    osg::ref_ptr<osg::Vec2Array> uvs = new osg::Vec2Array;
    for (int i = 0; i < 8; ++i) {
        // The index bits choose the corner: 1 for +x, 2 for +y, 4 for the top. Corner 5 is thus
        // +x, -y, top; z is the base, not the centre.
        vertices->push_back(osg::Vec3(float(x) + (i & 1 ? h : -h), float(y) + (i & 2 ? h : -h),
                                      float(z) + (i & 4 ? float(edge) : 0.0f)));
        uvs->push_back(osg::Vec2(i & 1 ? 1.0f : 0.0f, i & 2 ? 1.0f : 0.0f));
    }
    // Corners run counter-clockwise seen from outside; reordering them would turn a face inward.
    // Each quad is split into a fan, the first giving 0, 2, 3 and 0, 3, 1.
    const unsigned faces[][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    osg::ref_ptr<osg::DrawElementsUInt> triangles = new osg::DrawElementsUInt(GL_TRIANGLES);
    for (const auto& f : faces)
        for (unsigned corner : {f[0], f[1], f[2], f[0], f[2], f[3]})
            triangles->push_back(corner);
    osg::ref_ptr<osg::Geometry> geometry = new osg::Geometry;
    geometry->setVertexArray(vertices.get());
    geometry->setTexCoordArray(0, uvs.get());
    geometry->addPrimitiveSet(triangles.get());
    return geometry;
}

} // namespace

bool WriteTexturedBox(const QString& path, double x, double y, double z, double edge)
{
    UseSystemWriters();
    const QFileInfo info(path);
    if (!MakeFolder(info.absolutePath()))
        return false;
    const std::string textureName = (info.completeBaseName() + QStringLiteral(".png")).toStdString();
    osg::ref_ptr<osg::Image> image = Checker(textureName);
    if (!osgDB::writeImageFile(*image, (info.absolutePath() + '/').toStdString() + textureName))
        return false;
    osg::ref_ptr<osg::Geometry> geometry = Box(x, y, z, edge);
    osg::ref_ptr<osg::Texture2D> texture = new osg::Texture2D(image.get());
    geometry->getOrCreateStateSet()->setTextureAttributeAndModes(0, texture.get());
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->addDrawable(geometry.get());
    osg::ref_ptr<osgDB::Options> options = new osgDB::Options("WriteImageHint=UseExternal");
    return osgDB::writeNodeFile(*geode, path.toStdString(), options.get());
}

// Must build the name as WriteTexturedBox does: only the last suffix is dropped, so "a.b.osgb"
// gives "a.b.png".
QString TexturePathOf(const QString& modelPath)
{
    const QFileInfo info(modelPath);
    return info.absolutePath() + '/' + info.completeBaseName() + QStringLiteral(".png");
}

bool WriteMetadata(const QString& path, const QString& srs, const QString& origin)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ModelMetadata version=\"1\">\n"
                      "    <SRS>" + srs.toUtf8() + "</SRS>\n";
    // An empty but non-null origin still writes an empty element.
    if (!origin.isNull())
        text += "    <SRSOrigin>" + origin.toUtf8() + "</SRSOrigin>\n";
    text += "    <Texture>\n        <ColorSource>Visible</ColorSource>\n    </Texture>\n</ModelMetadata>\n";
    return file.write(text) == text.size();
}

bool MakeFolder(const QString& path)
{
    return QDir().mkpath(path);
}

} // namespace ObliqueTest
