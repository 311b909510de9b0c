// Opening a workspace file or address, and the open command.
#include "scenetreefixture.h"

#include "loopbackhttpserver.h"
#include "widget/kvrscenetreecontextmenu.h"

#include "eklayer.h"

#include <QAction>
#include <QDirIterator>

using namespace SceneTreeTest;
using KVR::KVRSceneDataTreeWidget;

namespace {

// The path goes into the XML as given, without escaping, so callers must pass one free of
// characters such as & and <. The caption is fixed to roads, which lets the tests tell a tree item
// named after the caption from one named after the file, roads.shp.
QByteArray WorkspaceWith(const QString& dataPath)
{
    return QString("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GlobeWorkSpace>\n<Name>w</Name>\n<Version>1.0</Version>\n"
                   "<Layers>\n<Layer>\n<Caption>roads</Caption>\n<DataPath>%1</DataPath>\n</Layer>\n</Layers>\n"
                   "</GlobeWorkSpace>\n")
        .arg(dataPath)
        .toUtf8();
}

} // namespace

// Gives each test a scene tree from the base fixture plus one shapefile on disk that a workspace
// can refer to. The shapefile is only written here, not added as a layer, so finding it in the
// scene later shows that the workspace was read.
class WorkspaceOpen : public SceneTreeTest::SceneTreeTest
{
protected:
    void SetUp() override
    {
        // The base runs first because the steps below depend on its Path().
        SceneTreeTest::SetUp();
        // A failed ASSERT in the base returns only from the base's SetUp, so it has to be checked
        // here before going on.
        if (HasFatalFailure())
            return;
        shapefile = Path("data/roads.shp");
        ASSERT_TRUE(QDir().mkpath(Path("data")));
        ASSERT_TRUE(WriteShapefile(shapefile, wkbPoint, {}, {{"POINT (116 39)", {}}}));
    }

    // Layers are looked up by their full data path, not by caption or tree text, so two files with
    // the same name in different folders stay distinct.
    bool InScene(const QString& path) const { return Layers()->GetLayer(path.toUtf8().constData()) != nullptr; }

    // Lists plain files at any depth below the application's temporary folder. Folders are not
    // reported, so an empty folder left after a download does not fail the tests that expect an
    // empty list.
    QStringList TempFiles() const
    {
        QStringList files;
        QDirIterator it(QString::fromUtf8(EKC::EKFile::m_strAppTempPath.Cstr()), QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        return files;
    }

    QString shapefile;
};

// Serves a workspace over HTTP and follows it through the whole open: one request, the layer in
// both scene and tree, no temporary file left, and a scene that remembers the address.
TEST_F(WorkspaceOpen, AddressIsDownloadedReadAndItsCopyRemoved)
{
    TestSupport::LoopbackHttpServer server;
    TestSupport::HttpResponse response;
    response.body = WorkspaceWith(shapefile);
    server.AddRoute("GET", "/ws/w.gws", response);
    const QString address = server.BaseUrl() + "/ws/w.gws";

    EXPECT_TRUE(tree->OpenProjectFile(address));

    // This is an ASSERT because the next line indexes the first request. The exact count also
    // rules out a second fetch of the same file.
    ASSERT_EQ(server.RequestCount(), 1);
    EXPECT_EQ(server.Requests()[0].path, QByteArray("/ws/w.gws"));
    EXPECT_TRUE(InScene(shapefile));
    // The item shows the file name roads.shp, although the workspace's caption is roads.
    EXPECT_EQ(ChildTexts(tree->GetLayerRootItem()), QStringList{"roads.shp"});
    EXPECT_TRUE(TempFiles().isEmpty()) << TempFiles().join(", ").toStdString();
    // The scene must keep the address it was opened from, not the path of the downloaded copy,
    // which is gone by now.
    EXPECT_EQ(QString::fromUtf8(scene->GetSceneSpaceFilePath().Cstr()), address);
    EXPECT_FALSE(scene->IsModified());
    // My places are set up again with the rebuilt tree.
    EXPECT_NE(tree->GetMyPlaceLayer(), nullptr);
}

// The server has no route for this address, so no workspace comes back. A single request shows
// that the failure is not retried, and the empty tree that nothing was loaded in its place.
TEST_F(WorkspaceOpen, FailedDownloadReadsNothingAndLeavesNoFile)
{
    TestSupport::LoopbackHttpServer server;
    EXPECT_FALSE(tree->OpenProjectFile(server.BaseUrl() + "/ws/missing.gws"));
    EXPECT_EQ(server.RequestCount(), 1);
    EXPECT_EQ(tree->GetLayerRootItem()->childCount(), 0);
    EXPECT_TRUE(TempFiles().isEmpty());
}

// The folder name httpd puts the letters http inside a local path. Taking every path that contains
// them for an address would try to download this file instead of reading it.
TEST_F(WorkspaceOpen, LocalPathNamingHttpIsAFile)
{
    const QString file = Path("httpd/w.gws");
    ASSERT_TRUE(TestSupport::WriteFile(file, WorkspaceWith(shapefile)));
    EXPECT_TRUE(tree->OpenProjectFile(file));
    EXPECT_TRUE(InScene(shapefile));
    EXPECT_EQ(ChildTexts(tree->GetLayerRootItem()), QStringList{"roads.shp"});
    EXPECT_EQ(QString::fromUtf8(scene->GetSceneSpaceFilePath().Cstr()), file);
}

// The workspace lies in the folder that holds data/, so the relative path leads to the shapefile
// written by SetUp. Resolving it against the process's working directory would not find it.
TEST_F(WorkspaceOpen, RelativeDataPathsResolveAgainstTheWorkspaceFolder)
{
    const QString file = Path("w.gws");
    ASSERT_TRUE(TestSupport::WriteFile(file, WorkspaceWith("data/roads.shp")));
    EXPECT_TRUE(tree->OpenProjectFile(file));
    EXPECT_EQ(ChildTexts(tree->GetLayerRootItem()), QStringList{"roads.shp"});
}

// The name comes from the last path segment without query or fragment. Percent codes are decoded
// before the split: %2e%2e%2fetc%2fpasswd becomes ../etc/passwd and gives passwd. Leading dots,
// spaces and Chinese characters are dropped, and workspace.gws stands in when nothing is left, as
// for a segment of two dots.
TEST_F(WorkspaceOpen, DownloadNamesKeepOnlySafeCharacters)
{
    struct Row
    {
        const char* url;
        const char* name;
    };
    const Row rows[] = {
        {"http://h/ws/w.gws", "w.gws"},
        {"http://h/ws/w.gws?x=1#y", "w.gws"},
        {"http://h/a/..", "workspace.gws"},
        {"http://h/", "workspace.gws"},
        {"http://h/%2e%2e%2fetc%2fpasswd", "passwd"},
        {"https://h/d/..hidden.gws", "hidden.gws"},
        {"http://h/d/工程 1.gws", "1.gws"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.url);
        EXPECT_EQ(KVRSceneDataTreeWidget::DownloadFileName(QString::fromUtf8(row.url)), QString::fromUtf8(row.name));
    }
}

// Each pick fails for a different reason: notes.txt holds a valid workspace under the wrong
// suffix, foreign.gws is well-formed XML with another root element, and broken.gws is cut off
// after its opening tag. The scene, the tree and the user's saved workspace must come through all
// three unchanged.
TEST_F(WorkspaceOpen, WrongPickChangesNothing)
{
    ASSERT_NE(AddLayer(shapefile), nullptr);
    tree->SlotLoadUserData();
    ASSERT_TRUE(tree->SaveProjectFile(UserData("OrvantaViewer.gws")));
    // The state is captured after a layer was added and saved, so a scene that was cleared or a
    // file that was rewritten would show as a difference.
    const QByteArray userWorkspace = TestSupport::ReadFile(UserData("OrvantaViewer.gws"));
    const int layerCount = Layers()->GetLayerCount();
    const QStringList layerItems = ChildTexts(tree->GetLayerRootItem());

    ASSERT_TRUE(TestSupport::WriteFile(Path("notes.txt"), WorkspaceWith(shapefile)));
    ASSERT_TRUE(TestSupport::WriteFile(Path("foreign.gws"), "<?xml version=\"1.0\"?>\n<Other/>\n"));
    ASSERT_TRUE(TestSupport::WriteFile(Path("broken.gws"), "<GlobeWorkSpace>"));
    for (const QString& chosen : {Path("notes.txt"), Path("foreign.gws"), Path("broken.gws")}) {
        SCOPED_TRACE(chosen.toStdString());
        // Prompts and records pile up across passes, so both are emptied to make the exact
        // comparisons below hold for this pick alone.
        prompts.clear();
        records.clear();
        reply = [&](const KVR::KVRPromptRequest& request) {
            return request.kind == KVR::KVRPromptRequest::OpenFile ? QVariant(chosen) : QVariant();
        };
        tree->SlotOpenProject();
        // Exactly the file dialog and the error message: a wrong pick must be turned down before
        // the user is asked about saving the current scene.
        ASSERT_EQ(prompts.size(), 2);
        EXPECT_EQ(prompts[0].text, QString::fromUtf8("打开文件"));
        EXPECT_EQ(prompts[0].filter, QString::fromUtf8("场景文件(*.gws);;其它格式(*.*)"));
        EXPECT_EQ(prompts[1].title, QString::fromUtf8("提示"));
        EXPECT_EQ(prompts[1].text, QString::fromUtf8("工程文件 %1 无法打开").arg(chosen));
        EXPECT_EQ(records, (QList<QStringList>{{"0168", "02", ""}}));
        EXPECT_EQ(Layers()->GetLayerCount(), layerCount);
        EXPECT_EQ(ChildTexts(tree->GetLayerRootItem()), layerItems);
        EXPECT_EQ(TestSupport::ReadFile(UserData("OrvantaViewer.gws")), userWorkspace);
    }
}

// Runs the command from its menu action, with a layer already in the scene, and declines to save
// the old one. The new workspace must replace the old scene, not merge with it, and must then be
// written as the user's own workspace.
TEST_F(WorkspaceOpen, OpenCommandReplacesTheSceneAndBecomesTheUsersWorkspace)
{
    const QString before = Path("before.shp");
    ASSERT_TRUE(WriteShapefile(before, wkbPoint, {}, {{"POINT (100 30)", {}}}));
    ASSERT_NE(AddLayer(before), nullptr);
    tree->SlotLoadUserData();
    const QString file = Path("other/w.gws");
    ASSERT_TRUE(TestSupport::WriteFile(file, WorkspaceWith(shapefile)));
    // The file dialog gets the workspace path; any other question, including the one about saving,
    // is answered with No.
    reply = [&](const KVR::KVRPromptRequest& request) {
        if (request.kind == KVR::KVRPromptRequest::OpenFile)
            return QVariant(file);
        return QVariant(int(QMessageBox::No));
    };

    tree->GetSceneTreeContextMenu()->GetOpenProjectAction()->trigger();

    EXPECT_TRUE(PromptTexts().contains(QString::fromUtf8("是否保存之前的工程")));
    EXPECT_FALSE(InScene(before));
    EXPECT_TRUE(InScene(shapefile));
    EXPECT_EQ(ChildTexts(tree->GetLayerRootItem()), QStringList{"roads.shp"});
    EXPECT_NE(tree->GetMyPlaceLayer(), nullptr);
    // The tree item must point at the layer created for the new scene; a pointer kept from before
    // the rebuild would refer to the old scene's layer.
    EXPECT_EQ(tree->GetMyPlaceItem()->GetData(), tree->GetMyPlaceLayer());
    EXPECT_EQ(records, (QList<QStringList>{{"0168", "", ""}}));
    // The user's workspace file is read back from disk to show that it was rewritten with the new
    // layer and no longer mentions the old one.
    const QByteArray userWorkspace = TestSupport::ReadFile(UserData("OrvantaViewer.gws"));
    EXPECT_TRUE(userWorkspace.contains(shapefile.toUtf8()));
    EXPECT_FALSE(userWorkspace.contains(before.toUtf8()));
}
