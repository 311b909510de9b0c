// Helpers of the page-LOD tile tests: osgb bytes, a layer with its texture registry, UTM tiles.
#pragma once

#include <osg/Node>
#include <osg/PagedLOD>
#include <osg/ref_ptr>

#include <memory>
#include <string>

#include "coredoubles.h"
#include "ekfeaturepagelod.h"
#include "ekfeaturepagelodnode.h"
#include "ekpagelodfeaturelayer.h"
#include "ekvec.h"

namespace SceneGraphTest {

// Lets the scene-graph registry find the system's readers and writers.
void UseSystemReaders();
// The graph as osgb bytes (empty when it cannot be written).
std::string OsgbBytes(osg::Node* node);
bool WriteBytes(const std::string& path, const std::string& bytes);
// EPSG:32650 (UTM zone 50 north) in the projection manager.
int Utm50ProjectID();

// A page-LOD layer without dataset whose model has the projection and origin given, and a
// recording texture registry.
class TileLayer
{
public:
    explicit TileLayer(int projectID = 0, const EKC::EKVec3d& origin = EKC::EKVec3d());
    ~TileLayer();

    EKC::EKFeaturePageLOD* Model() const { return m_Layer.GetFeaturePageLOD(); }
    // A node of the model with no root of its own.
    std::unique_ptr<EKC::EKFeaturePageLODNode> NewNode(const std::string& dataPath = std::string()) const;

    GDTest::RecordingTextureManager m_Textures;
    EKC::EKPageLODFeatureLayer m_Layer{nullptr, "tiles"};
};

// A paged LOD over one geode of a triangle strip of n vertices (x = 0 … n−1 metres, y = x % 2
// + yOffset), its centre and radius those of the geode, with the ranges (0, 100) and
// (100, 1e30); the second names childFile.
osg::ref_ptr<osg::PagedLOD> MakeTile(unsigned n, const std::string& childFile, float yOffset = 0.0f);

} // namespace SceneGraphTest
