/*
 * Checks the helper that fills a tree widget with cloud folders and tests whether a name is taken.
 * InitContent adds a top item and lists one level below it; ShowFolderChildren loads a deeper
 * level on demand; IsExists asks the server about names in one folder. The fake cloud holds
 * folders, a file and a plot side by side, so the tests can tell what the tree shows from what the
 * name test sees.
 */
#include "tool/kvrcloudtreewidgettool.h"
#include "widget/kvrcloudtreewidgetitem.h"

#include "cloudfixture.h"

#include <QTreeWidget>

using namespace KVR;
using TestSupport::FakeCloudScript;

namespace {

const char* const kChildren = "kvrcloud/queryChildNode.action";

QStringList ChildTexts(const QTreeWidgetItem* item)
{
    QStringList texts;
    // Includes the placeholder, so a folder that is not loaded yet gives a list of one text.
    for (int i = 0; i < item->childCount(); ++i)
        texts << item->child(i)->text(0);
    return texts;
}

// The layer folder holds one folder with sub-folders, one without, a file and a plot, which covers
// both the filtering and the placeholder rule.
class CloudTreeTool : public CloudFixture
{
protected:
    void SetUp() override
    {
        CloudFixture::SetUp();
        layers = cloud.AddNode(root, "KVRLayer", KVRCloudLayerFolder);
        withSub = cloud.AddNode(layers, "Cities", KVRCloudLayerFolder);
        cloud.AddNode(withSub, "North", KVRCloudLayerFolder);
        cloud.AddNode(withSub, "South", KVRCloudLayerFolder);
        cloud.AddNode(layers, "roads.kml.zip", KVRCloudLayerFile);
        cloud.AddNode(layers, "Empty", KVRCloudLayerFolder);
        cloud.AddNode(layers, "a plot", KVRCloudPlot, {{"featuretype", "0"}});
        treeTool.SetCloudServiceTool(&tool);
    }

    QString layers;
    QString withSub;
    KVRCloudTreeWidgetTool treeTool;
};

} // namespace

TEST_F(CloudTreeTool, TopItemAndFolderLevel)
{
    QTreeWidget tree;
    // The file type is passed in, yet the level below lists folders only.
    ASSERT_TRUE(treeTool.InitContent(&tree, layers, KVRCloudLayerFile, KVRUploadOperation));
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    auto* top = static_cast<KVRCloudTreeWidgetItem*>(tree.topLevelItem(0));
    EXPECT_EQ(top->text(0), QStringLiteral("云端图层"));
    EXPECT_EQ(top->GetNodeType(), 1);
    EXPECT_EQ(top->GetNodeGuid(), layers);
    EXPECT_TRUE(top->isExpanded());
    // Files and plots never show; only the folder with sub-folders gets the placeholder.
    ASSERT_EQ(ChildTexts(top), QStringList({"Cities", "Empty"}));
    EXPECT_EQ(ChildTexts(top->child(0)), QStringList({KVRCloudTreeWidgetTool::DefaultChildText()}));
    EXPECT_EQ(top->child(1)->childCount(), 0);
    EXPECT_FALSE(top->child(0)->isExpanded());

    // Loading on demand keeps the placeholder (the dialogs remove it) and toggles the expansion.
    auto* cities = top->child(0);
    treeTool.ShowFolderChildren(cities);
    // North and South are appended after the placeholder, so a caller that wants a clean list has
    // to remove the first child itself.
    EXPECT_EQ(ChildTexts(cities), QStringList({KVRCloudTreeWidgetTool::DefaultChildText(), "North", "South"}));
    EXPECT_TRUE(cities->isExpanded());

    // A second call adds a second top item; the tree is not cleared.
    ASSERT_TRUE(treeTool.InitContent(&tree, "plots", KVRCloudPlot, KVRMoveOperation));
    ASSERT_EQ(tree.topLevelItemCount(), 2);
    auto* plots = static_cast<KVRCloudTreeWidgetItem*>(tree.topLevelItem(1));
    EXPECT_EQ(plots->text(0), QStringLiteral("云端标绘"));
    EXPECT_EQ(plots->GetNodeType(), 3);
}

TEST_F(CloudTreeTool, PlaceholderFollowsChildFolderCount)
{
    const struct
    {
        const char* count;
        // Whether the listed folder F should get a placeholder child.
        bool placeholder;
    } cases[] = {{"0", false}, {"null", false}, {"2", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        // The count goes in without quotes, so "null" becomes a JSON null and is treated like 0,
        // while 2 gives one placeholder, not two.
        cloud.SetScript(kChildren, FakeCloudScript::Body(QStringLiteral(
            R"({"resultCode":1,"datas":[{"guid":"f","nodeName":"F","nodeType":3,"childfoldercount":%1}]})")
                                                          .arg(c.count)
                                                          .toUtf8()));
        QTreeWidget tree;
        treeTool.InitContent(&tree, "r", KVRCloudPlotFolder, KVRUploadOperation);
        ASSERT_EQ(tree.topLevelItem(0)->childCount(), 1);
        EXPECT_EQ(tree.topLevelItem(0)->child(0)->childCount(), c.placeholder ? 1 : 0);
    }
}

TEST_F(CloudTreeTool, ListingFailuresLeaveWhatWasBuilt)
{
    cloud.SetScript(kChildren, FakeCloudScript::Status(500));
    QTreeWidget tree;
    // The result is true although the listing failed, so it does not tell the caller that the
    // children are complete.
    EXPECT_TRUE(treeTool.InitContent(&tree, layers, KVRCloudLayerFolder, KVRUploadOperation));
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    EXPECT_EQ(tree.topLevelItem(0)->childCount(), 0);

    bool exists = false;
    // Here a failed listing does return false, which tells "could not ask" apart from "not there".
    EXPECT_FALSE(treeTool.IsExists("roads.kml.zip", layers, exists));
    EXPECT_FALSE(exists);
}

TEST_F(CloudTreeTool, NameTestIgnoresCaseAndNeverClears)
{
    bool exists = false;
    EXPECT_TRUE(treeTool.IsExists("Roads.KML.zip", layers, exists));
    EXPECT_TRUE(exists);
    // Plots are matched by name as well, although the tree never shows them.
    EXPECT_TRUE(treeTool.IsExists("A PLOT", layers, exists));
    EXPECT_TRUE(exists);
    exists = true;
    EXPECT_TRUE(treeTool.IsExists("missing", layers, exists));
    EXPECT_TRUE(exists); // callers clear it first
    exists = false;
    EXPECT_TRUE(treeTool.IsExists("missing", layers, exists));
    EXPECT_FALSE(exists);
}

TEST_F(CloudTreeTool, WithoutServiceToolOnlyTheTopItem)
{
    KVRCloudTreeWidgetTool bare;
    QTreeWidget tree;
    // Compared again at the end to prove that a tool without a service sends no listing at all.
    const int before = Count(kChildren);
    EXPECT_TRUE(bare.InitContent(&tree, layers, KVRCloudLayerFile, KVRUploadOperation));
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    EXPECT_EQ(tree.topLevelItem(0)->childCount(), 0);
    bare.ShowFolderChildren(tree.topLevelItem(0));
    EXPECT_EQ(tree.topLevelItem(0)->childCount(), 0);
    bool exists = false;
    // The name does exist on the server, but without a service the call still returns true and
    // leaves the flag alone.
    EXPECT_TRUE(bare.IsExists("roads.kml.zip", layers, exists));
    EXPECT_FALSE(exists);
    EXPECT_EQ(Count(kChildren), before);
}
