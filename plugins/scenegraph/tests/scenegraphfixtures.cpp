/*
 * Builds small OSG geometries and geodes and runs graphs through the engine's converter, so that
 * tests can compare the resulting model with known vertices.
 */
#include "scenegraphfixtures.h"

#include "ekgeomodelconverter.h"

namespace SceneGraphTest {

osg::ref_ptr<osg::Geometry> MakeGeometry(unsigned n)
{
    osg::ref_ptr<osg::Geometry> geometry = new osg::Geometry;
    osg::ref_ptr<osg::Vec3Array> vertices = new osg::Vec3Array;
    for (unsigned i = 0; i < n; ++i)
        vertices->push_back(osg::Vec3(float(i), float(i % 2), 0.0f));
    geometry->setVertexArray(vertices);
    return geometry;
}

osg::ref_ptr<osg::Geode> MakeGeode(std::initializer_list<osg::Geometry*> geometries)
{
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    // The geode takes a reference to each geometry, so callers may pass pointers from temporary
    // ref_ptrs.
    for (osg::Geometry* geometry : geometries)
        geode->addDrawable(geometry);
    return geode;
}

std::unique_ptr<EKC::EKGeoModel> ConvertNode(osg::Node* node)
{
    auto model = std::make_unique<EKC::EKGeoModel>();
    EKC::ReadNodeToGeoModel(model.get(), node);
    return model;
}

} // namespace SceneGraphTest
