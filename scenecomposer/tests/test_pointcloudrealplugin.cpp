// The point-cloud cache written through the real model plug-in and read back through it.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <memory>

#include "ekfeaturepagelodnode.h"
#include "ekfeaturepagelodnodedataaccessor.h"
#include "ekfile.h"
#include "ekmodelaccessorlookup.h"
#include "ekpluginmanager.h"
#include "ekpointcloudcachebuilder.h"
#include "ekrenderelement.h"
#include "pointcloudfixtures.h"

using namespace EKC;

namespace {

// Points of every element below the node.
unsigned Points(const EKFeaturePageLODNode& node)
{
    // Sums this node's own elements first, then recurses into the children; a null element adds
    // nothing.
    unsigned n = 0;
    for (const EKRenderElement* e : node.GetRenderElementList().GetElements())
        n += e ? e->m_nVertexNum : 0;
    for (const auto& child : node.GetChildList())
        n += Points(*child);
    return n;
}

TEST(PointCloudCacheRealPlugin, TilesReadBackWithTheirPoints)
{
    // The plug-in folder has to be set before the build and the lookup below, which both depend on
    // the model plug-in.
    m_gPluginManager.SetPluginDir(EKFile::GetAppPath() + "plugins/");
    QTemporaryDir dir;
    const std::string root = dir.path().toStdString();
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/src"));
    ASSERT_TRUE(ScTest::WritePoints(root + "/src/a.gcm", 120));
    EKPointCloudCacheBuilder builder(EKString(root + "/src"));
    builder.SetOutputFilePath(EKString(root + "/out"));
    ASSERT_TRUE(builder.Build());

    std::unique_ptr<EKFeatureDataAccessor> accessor = FindModelAccessor(".osgb");
    // Borrowed from accessor, which must outlive it.
    auto* plugin = dynamic_cast<EKFeaturePageLODNodeDataAccessor*>(accessor.get());
    ASSERT_NE(nullptr, plugin);
    // The four a_3_* tiles share out the whole source, 25 + 29 + 36 + 30 = 120 points, while a,
    // a_1 and a_2 hold thinned sets of 2, 4 and 12.
    const struct
    {
        const char* tile;
        unsigned points;
    } tiles[] = {{"a.osgb", 2}, {"a_1.osgb", 4}, {"a_2.osgb", 12}, {"a_3_1.osgb", 25},
                 {"a_3_2.osgb", 29}, {"a_3_3.osgb", 36}, {"a_3_4.osgb", 30}};
    for (const auto& t : tiles)
    {
        SCOPED_TRACE(t.tile);
        // A fresh node per tile, so counts cannot add up across tiles.
        EKFeaturePageLODNode node;
        ASSERT_TRUE(plugin->ReadNodeFile(&node, EKString(root + "/out/" + t.tile), 0));
        EXPECT_EQ(t.points, Points(node));
    }
    // The manager is global, so the folder set above would otherwise carry over into later tests.
    m_gPluginManager.SetPluginDir("");
}

} // namespace
