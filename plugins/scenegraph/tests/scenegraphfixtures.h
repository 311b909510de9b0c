// Helpers shared by the scene-graph plug-in tests.
#pragma once

#include <osg/Geode>
#include <osg/Geometry>
#include <osg/ref_ptr>

#include <memory>

#include "ekgeomodel.h"

namespace SceneGraphTest {

// A geometry over n vertices laid along x (1 unit apart, y alternating), without sets.
osg::ref_ptr<osg::Geometry> MakeGeometry(unsigned n);
// A geode holding the geometries.
osg::ref_ptr<osg::Geode> MakeGeode(std::initializer_list<osg::Geometry*> geometries);
// The model's meshes and materials are owned by it; this owns the model.
std::unique_ptr<EKC::EKGeoModel> ConvertNode(osg::Node* node);

} // namespace SceneGraphTest
