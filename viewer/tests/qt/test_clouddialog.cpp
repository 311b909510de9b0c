// The cloud drive window: the account's folder skeleton, page switches, closing, and the
// direct plot upload from the scene tree.
#include "clouddialogfixture.h"
#include "treefixtures.h"

#include "widget/kvrcloudlayerwidget.h"
#include "widget/kvrcloudplotwidget.h"

#include "ekfeaturearray.h"

#include <QKeyEvent>

using TestSupport::FakeCloud;
using TestSupport::FakeCloudScript;

TEST_F(CloudDialogTest, ANewUserGetsTheFolderSkeletonAndBothPagesListIt)
{
    // The account has no nodes yet, so the root and its two folders are created while the window
    // opens.
    OpenWindow();
    const QStringList roots = cloud.Children(user);
    ASSERT_EQ(roots.size(), 1);
    EXPECT_EQ(cloud.Node(roots[0]).nodeType, KVR::KVRCloudLayerFolder);
    EXPECT_EQ(window->GetRootNodeID(), roots[0]);
    EXPECT_EQ(ChildNames(roots[0]), (QStringList{"KVRLayer", "KVRPlot"}));
    const QStringList folders = cloud.Children(roots[0]);
    // Children come in order of creation, which puts the layer folder first and the plot folder
    // second.
    EXPECT_EQ(window->GetLayerNodeID(), folders[0]);
    EXPECT_EQ(window->GetPlotNodeID(), folders[1]);
    EXPECT_EQ(cloud.Node(folders[1]).nodeType, KVR::KVRCloudPlotFolder);
    EXPECT_EQ(window->GetLayerWidget()->GetCurrentRootNodeID(), folders[0]);
    EXPECT_EQ(window->GetPlotWidget()->GetCurrentRootNodeID(), folders[1]);
    EXPECT_EQ(window->GetLayerWidget()->GetNavigateList().value(0).strNodeName, QStringLiteral("云端图层"));
    EXPECT_EQ(window->GetPlotWidget()->GetNavigateList().value(0).strNodeName, QStringLiteral("云端标绘"));
    EXPECT_TRUE(PromptTexts().isEmpty());
}

TEST_F(CloudDialogTest, ARootWithOnlyThePlotFolderGetsALayerFolder)
{
    root = cloud.AddNode(user, "KVRRoot", KVR::KVRCloudLayerFolder);
    plots = cloud.AddNode(root, "KVRPlot", KVR::KVRCloudPlotFolder);
    const QString plot = cloud.AddNode(plots, "p", KVR::KVRCloudPlot);
    OpenWindow();
    EXPECT_EQ(cloud.Children(user), QStringList{root});
    // The missing folder is added after the existing one, so it comes second here, the reverse of
    // a new account. The plot folder is reused and keeps its content.
    EXPECT_EQ(ChildNames(root), (QStringList{"KVRPlot", "KVRLayer"}));
    EXPECT_EQ(window->GetPlotNodeID(), plots);
    EXPECT_EQ(window->GetLayerNodeID(), cloud.Children(root).value(1));
    EXPECT_EQ(cloud.Children(plots), QStringList{plot});
}

TEST_F(CloudDialogTest, AFailedAccountCheckLeavesAnEmptyWindow)
{
    AddFolders();
    // Has to be set before the window opens, because the account is checked during opening.
    KVR::g_strPassword = "wrong";
    OpenWindow();
    EXPECT_EQ(PromptTexts(), QStringList{QStringLiteral("网络君好像挂了，等会再试试看！")});
    EXPECT_TRUE(window->GetLayerNodeID().isEmpty());
    // The folders do exist on the server, but after a failed check they must not even be asked
    // for.
    EXPECT_TRUE(cloud.RequestsOf("kvrcloud/queryRootNode.action").isEmpty());
}

TEST_F(CloudDialogTest, PageSwitchesPostTheirCodes)
{
    AddFolders();
    OpenWindow();
    // Drops anything recorded while opening, so only the codes of the five switches remain.
    records.clear();
    for (int page : {0, 1, 2, 3, 4}) {
        window->SetCurrentPage(page);
        EXPECT_EQ(window->GetCurrentPage(), page);
    }
    QStringList codes;
    for (const QStringList& record : qAsConst(records))
        codes << record.value(0);
    // Codes follow the order of the switches: page 3 posts 0043 and page 4 posts 0040, so they do
    // not rise with the page number.
    EXPECT_EQ(codes, (QStringList{"0019", "0029", "0039", "0043", "0040"}));
    EXPECT_EQ(cloud.RequestsOf("kvrcloud/queryMyShare.action").size(), 1);

    // My shares with the server gone: the box, no code.
    records.clear();
    KVR::KVROnlineSettings::SetValueForTest("Servers/WebServer", "http://127.0.0.1:9/");
    window->SetCurrentPage(3);
    // Returning to page 3 asks the server again, and the code is posted only if that listing
    // succeeds.
    EXPECT_TRUE(records.isEmpty());
    EXPECT_EQ(PromptTexts(), QStringList{QStringLiteral("网络君好像挂了，等会再试试看！")});
}

TEST_F(CloudDialogTest, EveryWayOfClosingReenablesTheInterfaceOnce)
{
    AddFolders();
    for (const auto& closeWindow : UserClosers()) {
        // Each closer gets a new window, so the list is emptied to count its signals separately.
        guiEnabled.clear();
        OpenWindow();
        window->show();
        closeWindow(window);
        // Closing only schedules the deletion; the window pointer becomes null once the deferred
        // deletes have run.
        RunDeferredDeletes();
        EXPECT_TRUE(window.isNull());
        // Comparing the whole list also catches a second signal, which a check of the last value
        // would miss.
        EXPECT_EQ(guiEnabled, QList<bool>{true});
    }
}

TEST_F(CloudDialogTest, ClosingWhileAPageListingWaitsDeletesTheWindowAfterTheWait)
{
    AddFolders();
    OpenWindow();
    window->show();
    cloud.SetScript("kvrcloud/queryChildNode.action", FakeCloudScript::Delay(500));
    // The close falls at 100 ms, inside the 500 ms wait for the listing, and so runs within the
    // refresh call below. With the window as context, the timer is dropped if the window goes
    // first.
    QTimer::singleShot(100, window.data(), &QWidget::close);
    window->GetLayerWidget()->SlotRefreshCurPage(layers);
    // The interface is released at the close itself. Deletion has to wait, because the refresh is
    // still running on a child of the window.
    EXPECT_EQ(guiEnabled, QList<bool>{true});
    RunDeferredDeletes();
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(guiEnabled, QList<bool>{true});
}

TEST_F(CloudDialogTest, ADirectPlotUploadShowsTheWindowOnlyAfterItSucceeded)
{
    AddFolders();
    EKC::EKFeatureArray features;
    features.Add(TreeTest::MakeFeature(EKC::EKGeometry::GEO_MARKER, "m").release());
    tree->AddFeaturesToNode(rootFolder, features);
    tree->setCurrentItem(rootFolder->child(0));
    // Remembers the existing top-level widgets, so the dialog created by the upload can be
    // recognised as the new one.
    const QWidgetList existing = QApplication::topLevelWidgets();
    const QSet<QWidget*> before(existing.begin(), existing.end());

    KVR::KVRCloudDialog* opened = nullptr;
    // Runs when the target folder is asked for, before anything is uploaded: the dialog already
    // exists then, but is hidden and has shown no message.
    ChooseTopFolderWhenAsked([&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (!before.contains(widget))
                if (auto* found = qobject_cast<KVR::KVRCloudDialog*>(widget))
                    opened = found;
        ASSERT_NE(opened, nullptr);
        EXPECT_FALSE(opened->isVisible());
        EXPECT_TRUE(PromptTexts().isEmpty());
    });
    tree->SlotShowCloudTargetLayerDialog();
    // Checked again because a failed assertion in the callback leaves only the callback, and
    // opened also stays null if it was not called.
    ASSERT_NE(opened, nullptr);
    window = opened;
    EXPECT_EQ(ChildNames(plots), QStringList{"m"});
    EXPECT_EQ(PromptTexts(), QStringList{QStringLiteral("标绘上传成功，去云上看看！")});
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->GetCurrentPage(), 0);
    EXPECT_EQ(window->GetUploadMode(), 5);
}
