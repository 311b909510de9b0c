// Paged model descriptions opened as layers: every written form, point clouds and georeference.
#include <gtest/gtest.h>

#include <proj.h>

#include <string>
#include <vector>

#include "ekdatamanager.h"
#include "ekdatasource.h"
#include "ekfeaturepagelod.h"
#include "ekfeaturepageloddataset.h"
#include "ekfeaturepagelodnode.h"
#include "ekfile.h"
#include "eklayers.h"
#include "ekpagelodfeaturelayer.h"
#include "globetestdata.h"

using namespace EKC;

namespace {

// gtest builds a fresh fixture for each test, so layers and datasets opened by one test are not in
// the manager of the next.
class PageLODLayersTest : public GlobeTest::GlobeDataFixture
{
protected:
    // Gives null both when no layer was made and when the layer is of another class, so callers
    // assert on the result before they use it.
    EKPageLODFeatureLayer* Add(const EKString& path)
    {
        return dynamic_cast<EKPageLODFeatureLayer*>(m_layers.AddLayer(path, "", 0));
    }

    // Must stay declared before m_layers, which takes its address. Members are destroyed in
    // reverse order, so the layers go while their manager still exists.
    EKDataManager m_manager;
    EKLayers m_layers{&m_manager};
};

// The description the model cache writer produces (compact caches name packed root keys).
const char* kCacheForm = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DataDefine>\n<Version>0.00000</Version>\n"
                         "<Name>model</Name>\n<Position>116.300000000,39.900000000,0.0</Position>\n"
                         "<AltitudeMode>1</AltitudeMode>\n<Range>\n<West>-10.5</West>\n<East>10.5</East>\n"
                         "<South>-20</South>\n<North>20</North>\n<MinZ>0</MinZ>\n<MaxZ>30</MaxZ>\n</Range>\n"
                         "<NodeList>\n<Node>Tile_0/Tile_0.zob</Node>\n<Node>Tile_1.zob</Node>\n</NodeList>\n"
                         "</DataDefine>\n";

// The tile-folder template, with comments, placement elements and a net path.
const char* kTemplateForm =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DataDefine>\n<Version>0</Version>\n<Name>model</Name>\n"
    "<!-- 数据放置的坐标位置x,y,z -->\n<Position>116.300000000,39.900000000,0.0</Position>\n"
    "<AltitudeMode>1</AltitudeMode>\n<OffsetMeters>0,0,0</OffsetMeters>\n<Rotation>30</Rotation>\n"
    "<Scale>2,2,2</Scale>\n<LocalPath>./Data/</LocalPath>\n<NetPath>\n<Type>path</Type>\n<Url></Url>\n</NetPath>\n"
    "<Range>\n\n<West>-10.5</West>\n<East>10.5</East>\n<South>-20</South>\n<North>20</North>\n"
    "<MinZ>0</MinZ>\n<MaxZ>30</MaxZ>\n</Range>\n<NodeList>\n<Node>Tile_0/Tile_0.osgb</Node>\r\n"
    "<Node>Tile_1/Tile_1.osgb</Node>\r\n</NodeList>\n</DataDefine>\n";

// The point-cloud cache description: no header, a UrlType and one root tile.
const char* kPointCloudForm = "<DataDefine>\n<Position>116.300000000,39.900000000,0.000000000</Position>\n"
                              "<UrlType>format</UrlType>\n<NodeList>\n<Node>root.osgb</Node>\n</NodeList>\n"
                              "</DataDefine>\n";

// The oblique import's index: indented, range in degrees, ".osgb" nodes relative to the index.
const char* kObliqueForm =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DataDefine>\n    <Version>1.0</Version>\n"
    "    <Name>site</Name>\n    <Position>116.3000000000,39.9000000000,0.0000000000</Position>\n"
    "    <AltitudeMode>2</AltitudeMode>\n    <OffsetMeters>0,0,0</OffsetMeters>\n"
    "    <Rotation>0,0,45</Rotation>\n    <Scale>1,1,1</Scale>\n    <LocalPath>./</LocalPath>\n"
    "    <NetPath>\n        <Type>path</Type>\n        <Url/>\n    </NetPath>\n    <Range>\n"
    "        <North>20</North>\n        <South>-20</South>\n        <East>10.5</East>\n"
    "        <West>-10.5</West>\n        <MinZ>0</MinZ>\n        <MaxZ>30</MaxZ>\n    </Range>\n"
    "    <NodeList>\n        <Node>Tile_0/Tile_0.osgb</Node>\n        <Node>./Tile_1/Tile_1.osgb</Node>\n"
    "    </NodeList>\n</DataDefine>\n";

// Four spellings of one description are written to disk and opened. All share the position 116.3,
// 39.9, and the table holds what differs: node folder, node names, rotation, scale and whether a
// range is given.
TEST_F(PageLODLayersTest, EveryDescriptionFormGivesAModelLayer)
{
    struct Case
    {
        const char* name;
        const char* file;
        const char* text;
        // Folder the node names are resolved against, relative to the test data. It is the
        // description's own folder joined with LocalPath: tiles/ and ./Data/ give tiles/Data/,
        // while a missing LocalPath or a plain ./ leaves the folder as it is.
        const char* nodeFolder;
        // Node names as they should come out, not as written: the oblique form's
        // ./Tile_1/Tile_1.osgb is expected without its leading dot and slash.
        std::vector<std::string> nodes;
        // A Rotation with a single number turns about z, so 30 gives z = 30, just as 0,0,45 gives
        // z = 45. Without the element the angle is 0.
        double rotationZ;
        // Expected x scale; a description without a Scale element gets 1, not 0.
        double scale;
        // False for the point cloud form, which has no Range element.
        bool hasRange;
    };
    const std::vector<Case> cases = {
        {"cache", "cache/model.zfp", kCacheForm, "cache/", {"Tile_0/Tile_0.zob", "Tile_1.zob"}, 0.0, 1.0, true},
        {"template", "tiles/model.zfp", kTemplateForm, "tiles/Data/", {"Tile_0/Tile_0.osgb", "Tile_1/Tile_1.osgb"},
         30.0, 2.0, true},
        {"points", "cloud/root.zfp", kPointCloudForm, "cloud/", {"root.osgb"}, 0.0, 1.0, false},
        {"oblique", "oblique/site.zfp", kObliqueForm, "oblique/", {"Tile_0/Tile_0.osgb", "Tile_1/Tile_1.osgb"},
         45.0, 1.0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EKPageLODFeatureLayer* layer = Add(WriteFile(c.file, c.text));
        // A failed ASSERT leaves the whole test, so the cases after it are not run. It is used
        // where going on would follow a null pointer or index past the end.
        ASSERT_NE(nullptr, layer);
        EXPECT_EQ(EKLayer::EKLT_PAGELOD, layer->GetType());
        EKFeaturePageLOD* model = layer->GetFeaturePageLOD();
        ASSERT_NE(nullptr, model);
        EXPECT_EQ(layer, model->GetLayer());
        EXPECT_NEAR(116.3, model->GetPosition().x, 1e-9);
        EXPECT_NEAR(39.9, model->GetPosition().y, 1e-9);
        EXPECT_NEAR(c.rotationZ, model->GetRotation().z, 1e-12);
        EXPECT_NEAR(c.scale, model->GetScale().x, 1e-12);
        // No metadata.xml is written beside these files, so the model has no projection and its ID
        // stays 0.
        EXPECT_EQ(0, model->GetProjectID());
        // The sizes must agree before the loop below, which indexes the model's nodes by the
        // position in the expected list.
        ASSERT_EQ((size_t)c.nodes.size(), model->GetNodes().size());
        EXPECT_EQ((int)c.nodes.size(), model->GetNodeCount());
        for (size_t i = 0; i < c.nodes.size(); ++i)
        {
            const EKFeaturePageLODNode* root = model->GetNodes()[i].get();
            EXPECT_EQ(PathOf(std::string(c.nodeFolder) + c.nodes[i]), root->GetDataPath());
            // Each node named in the description is the top of its own tree, so it is its own
            // root, and it points back to the model that holds it.
            EXPECT_EQ(root, root->GetRoot());
            EXPECT_EQ(model, root->GetFeaturePageLOD());
            // Opening the description reads no tile. Until a node is loaded its sphere is unknown,
            // which shows as a negative radius, so a radius below zero must not be taken for a
            // size.
            EXPECT_FALSE(root->IsLoaded());
            EKVec3d centre;
            double radius = 0.0;
            root->GetBoundingSphere(centre, radius);
            EXPECT_LT(radius, 0.0);
        }
        // The description's range is longitude/latitude; the box in metres waits for the nodes.
        EXPECT_TRUE(model->GetBBox().IsEmpty());
        const EKGeoBBox& range = model->GetLonLatBox();
        // Both sides are booleans: a form with a Range must give a filled box, and the point cloud
        // form must leave it empty.
        EXPECT_EQ(c.hasRange, !range.IsEmpty());
        if (c.hasRange)
        {
            // West becomes left, North becomes top and MaxZ the upper height. The oblique form
            // lists North first and the others West first, so the elements are found by name and
            // not by order.
            EXPECT_NEAR(-10.5, range.GetGeoBounds().left, 1e-12);
            EXPECT_NEAR(20.0, range.GetGeoBounds().top, 1e-12);
            EXPECT_NEAR(30.0, range.GetMaxZ(), 1e-12);
        }
        const EKString folder = EKFile::GetDir(PathOf(c.file));
        // The compact file is expected beside the description, under the same title with the
        // extension .cpf.
        EXPECT_EQ(folder + EKFile::GetTitle(PathOf(c.file)) + ".cpf", model->GetCompactPath());
    }
}

// The file's extension decides what kind of layer is made. The same point cloud text gives a model
// layer as .zfp in the test above and a point cloud layer as .zpc here.
TEST_F(PageLODLayersTest, PointCloudDescriptionsAndSceneGraphFiles)
{
    const EKString zpc = WriteFile("cloud/root.zpc", kPointCloudForm);
    EKPageLODFeatureLayer* cloud = Add(zpc);
    ASSERT_NE(nullptr, cloud);
    EXPECT_EQ(EKLayer::EKLT_POINTCLOUD, cloud->GetType());
    ASSERT_EQ(1u, cloud->GetFeaturePageLOD()->GetNodes().size());

    // A scene-graph file opened on its own is a model of itself.
    const EKString osgb = WriteFile("one/Tile.osgb", "not read until drawn");
    // The text in this file is no scene graph, so the layer can only open if the content is left
    // unread at this point.
    EKPageLODFeatureLayer* single = Add(osgb);
    ASSERT_NE(nullptr, single);
    EXPECT_EQ(EKLayer::EKLT_PAGELOD, single->GetType());
    ASSERT_EQ(1u, single->GetFeaturePageLOD()->GetNodes().size());
    // There is no description to list nodes, so the one root node carries the path of the opened
    // file.
    EXPECT_EQ(osgb, single->GetFeaturePageLOD()->GetNodes()[0]->GetDataPath());

    // Missing or foreign files give no layer and leave no dataset behind.
    const int datasets = m_manager.GetDataSource()->GetDatasetCount();
    EXPECT_EQ(nullptr, m_layers.AddLayer(PathOf("none/missing.zfp"), "", 0));
    EXPECT_EQ(nullptr, m_layers.AddLayer(PathOf("none/missing.osgb"), "", 0));
    // Well-formed XML, but its root element is not DataDefine.
    EXPECT_EQ(nullptr, m_layers.AddLayer(WriteFile("bad/other.zfp", "<Other><NodeList/></Other>"), "", 0));
    // The right root element, but neither tag is closed, so the parse itself fails.
    EXPECT_EQ(nullptr, m_layers.AddLayer(WriteFile("bad/broken.zfp", "<DataDefine><Node>"), "", 0));
    // The count was taken after the two layers above had opened, so it is compared with that
    // number and not with zero.
    EXPECT_EQ(datasets, m_manager.GetDataSource()->GetDatasetCount());
}

// Every case in the table opens the same description, with its position at 116.3, 39.9, and only
// the metadata.xml beside it changes. What differs in the model therefore comes from the metadata.
TEST_F(PageLODLayersTest, MetadataDecidesTheProjection)
{
    struct Case
    {
        const char* name;
        const char* metadata;
        // True when the model should end up with a project ID above 0, which among these cases
        // only the complete EPSG code brings about.
        bool projected;
        double lon;
        double lat;
        // Expected origin from SRSOrigin; it stays at zero when the metadata cannot be used.
        EKVec3d org;
    };
    // The ENU case names 30.5, 114.2 and still expects 116.3, 39.9, because a Position in the
    // description wins over the metadata. An EPSG without a number, an origin of two numbers or
    // another root element leaves the model as if there were no metadata.
    const std::vector<Case> cases = {
        {"epsg", "<ModelMetadata version=\"1\"><SRS>EPSG:32650</SRS><SRSOrigin>448000,4418000,12.5</SRSOrigin>"
                 "</ModelMetadata>",
         true, 116.3, 39.9, EKVec3d(448000, 4418000, 12.5)},
        {"enu", "<ModelMetadata><SRS>ENU:30.5,114.2</SRS><SRSOrigin>0,0,0</SRSOrigin></ModelMetadata>", false, 116.3,
         39.9, EKVec3d(0, 0, 0)},
        {"unusable", "<ModelMetadata><SRS>EPSG</SRS><SRSOrigin>1,2</SRSOrigin></ModelMetadata>", false, 116.3, 39.9,
         EKVec3d(0, 0, 0)},
        {"not metadata", "<Other><SRS>EPSG:32650</SRS></Other>", false, 116.3, 39.9, EKVec3d(0, 0, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The name "not metadata" holds a space, so its folder is called meta_other. The choice
        // looks at the first letter only: another case starting with n would share that folder.
        const std::string folder = std::string("meta_") + (c.name[0] == 'n' ? "other" : c.name) + "/";
        // Must be on disk before Add opens the description in the same folder, or the model would
        // open without it.
        WriteFile(folder + "metadata.xml", c.metadata);
        EKPageLODFeatureLayer* layer = Add(WriteFile(folder + "model.zfp", kCacheForm));
        ASSERT_NE(nullptr, layer);
        const EKFeaturePageLOD* model = layer->GetFeaturePageLOD();
        EXPECT_EQ(c.projected, model->GetProjectID() > 0);
        EXPECT_NEAR(c.lon, model->GetPosition().x, 1e-9);
        EXPECT_NEAR(c.lat, model->GetPosition().y, 1e-9);
        EXPECT_NEAR(c.org.x, model->GetMetaOrg().x, 1e-9);
        EXPECT_NEAR(c.org.z, model->GetMetaOrg().z, 1e-9);
    }

    // Without a Position, an ENU SRS places the model.
    WriteFile("enu_only/metadata.xml", "<ModelMetadata><SRS>ENU:30.5,114.2</SRS></ModelMetadata>");
    EKPageLODFeatureLayer* layer =
        Add(WriteFile("enu_only/model.zfp", "<DataDefine><NodeList><Node>a.osgb</Node></NodeList></DataDefine>"));
    ASSERT_NE(nullptr, layer);
    // ENU writes latitude first: 30.5,114.2 becomes x = 114.2 and y = 30.5.
    EXPECT_NEAR(114.2, layer->GetFeaturePageLOD()->GetPosition().x, 1e-9);
    EXPECT_NEAR(30.5, layer->GetFeaturePageLOD()->GetPosition().y, 1e-9);
}

// Opens the dataset directly, without a layer, and compares its position with one worked out by
// PROJ from the same origin. The tile has no description, so metadata.xml is the only source for
// its place.
TEST_F(PageLODLayersTest, AProjectedTileWithoutPositionStandsAtItsOrigin)
{
    WriteFile("utm/metadata.xml", "<ModelMetadata><SRS>EPSG:32650</SRS><SRSOrigin>500000,4400000,0</SRSOrigin>"
                                  "</ModelMetadata>");
    const EKString tile = WriteFile("utm/Tile.osgb", "not read here");
    EKFeaturePageLODDataset dataset(tile);
    ASSERT_TRUE(dataset.Open(tile));

    PJ_CONTEXT* context = proj_context_create();
    PJ* raw = proj_create_crs_to_crs(context, "EPSG:32650", "EPSG:4326", nullptr);
    // EPSG:4326 is defined with latitude first. The normalised transform gives longitude first, so
    // lam and phi line up with x and y below. It is a new object, so both it and the raw one are
    // destroyed.
    PJ* transform = proj_normalize_for_visualization(context, raw);
    // An easting of 500000 lies on the central meridian of UTM zone 50, so the longitude comes out
    // at 117. The result is a plain value and stays usable after the transform is destroyed.
    const PJ_COORD lonLat = proj_trans(transform, PJ_FWD, proj_coord(500000, 4400000, 0, 0));
    proj_destroy(transform);
    proj_destroy(raw);
    proj_context_destroy(context);

    EXPECT_NEAR(lonLat.lp.lam, dataset.GetDataPosition().x, 1e-9);
    EXPECT_NEAR(lonLat.lp.phi, dataset.GetDataPosition().y, 1e-9);
    // The height is the third number of SRSOrigin and passes through no transform here, so it is
    // compared exactly.
    EXPECT_EQ(0.0, dataset.GetDataPosition().z);
}

} // namespace
