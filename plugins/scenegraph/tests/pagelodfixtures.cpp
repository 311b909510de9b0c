/*
 * Supplies the page-LOD tests with OSG graphs as osgb bytes, engine nodes bound to one layer, and
 * small paged tiles. OsgbBytes registers the plug-in folder itself before it looks for a writer,
 * so no earlier call is needed. Nodes from one TileLayer share its model, and with it the
 * projection and origin set in the constructor.
 */
#include "pagelodfixtures.h"

#include <osg/Geode>
#include <osg/Geometry>
#include <osgDB/Registry>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "ekprojmanager.h"

namespace SceneGraphTest {

void UseSystemReaders()
{
    osgDB::FilePathList& paths = osgDB::Registry::instance()->getLibraryFilePathList();
    // Searched first, so repeated calls add the folder once.
    if (std::find(paths.begin(), paths.end(), OSG_PLUGIN_DIR) == paths.end())
        paths.push_back(OSG_PLUGIN_DIR);
}

std::string OsgbBytes(osg::Node* node)
{
    UseSystemReaders();
    osgDB::ReaderWriter* writer = osgDB::Registry::instance()->getReaderWriterForExtension("osgb");
    if (writer == nullptr)
        return std::string();
    std::ostringstream out(std::ios::binary);
    // The hint stores image pixels in the bytes themselves, so the result does not depend on image
    // files.
    osg::ref_ptr<osgDB::Options> options = new osgDB::Options("WriteImageHint=IncludeData");
    if (!writer->writeNode(*node, out, options.get()).success())
        return std::string();
    return out.str();
}

bool WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(out);
}

int Utm50ProjectID()
{
    // A static local registers the projection on the first call; later calls return the same id.
    static const int id = EKC::EKProjManager::Instance()->AddProject("+proj=utm +zone=50 +datum=WGS84 +units=m +no_defs");
    return id;
}

TileLayer::TileLayer(int projectID, const EKC::EKVec3d& origin)
{
    m_Layer.SetTextureManager(&m_Textures);
    Model()->SetProjectID(projectID);
    Model()->SetMetaOrg(origin);
}

TileLayer::~TileLayer()
{
    // Members are destroyed after this body, so the layer lets go of the registry while both still
    // exist.
    m_Layer.SetTextureManager(nullptr);
}

std::unique_ptr<EKC::EKFeaturePageLODNode> TileLayer::NewNode(const std::string& dataPath) const
{
    auto node = std::make_unique<EKC::EKFeaturePageLODNode>();
    node->SetFeaturePageLOD(Model());
    node->SetDataPath(EKC::EKString(dataPath.c_str()));
    return node;
}

osg::ref_ptr<osg::PagedLOD> MakeTile(unsigned n, const std::string& childFile, float yOffset)
{
    osg::ref_ptr<osg::Geometry> geometry = new osg::Geometry;
    osg::ref_ptr<osg::Vec3Array> vertices = new osg::Vec3Array;
    for (unsigned i = 0; i < n; ++i)
        vertices->push_back(osg::Vec3(float(i), float(i % 2) + yOffset, 0.0f));
    geometry->setVertexArray(vertices);
    geometry->addPrimitiveSet(new osg::DrawArrays(GL_TRIANGLE_STRIP, 0, GLsizei(n)));
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->addDrawable(geometry);
    osg::ref_ptr<osg::PagedLOD> lod = new osg::PagedLOD;
    lod->addChild(geode, 0.0f, 100.0f, "");
    // Entry 1 has a range and a file name but no child: the state of a tile whose other level is
    // not loaded yet.
    lod->setRange(1, 100.0f, 1e30f);
    lod->setFileName(1, childFile);
    // As tile writers store them: the paged node's own centre and radius.
    lod->setCenter(geode->getBound().center());
    lod->setRadius(geode->getBound().radius());
    return lod;
}

} // namespace SceneGraphTest
