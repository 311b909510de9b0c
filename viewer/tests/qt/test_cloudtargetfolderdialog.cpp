/*
 * Drives the cloud folder chooser against a fake cloud server and checks what it reports, asks and
 * loads. The fixture puts folders A, B and C in a chain below the layer root; the tests call
 * InitTree, work the tree and the buttons as a user would, and read signals, prompts and the
 * server's request log. Folders are listed when they are expanded, so a test has to expand a
 * parent before it looks up a child. A closed dialog is deleted later, which is why it is held in
 * a QPointer and deferred deletes are run before checking that it is gone.
 */
#include "dialog/kvrcloudtargetlayerdialog.h"
#include "widget/kvrcloudtreewidgetitem.h"

#include "cloudfixture.h"
#include "dialogprobe.h"
#include "scriptedprompts.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace KVR;
using TestSupport::FakeCloudScript;

namespace {

// Counting this request shows how often a folder was listed, and delaying it holds a listing open.
const char* const kChildren = "kvrcloud/queryChildNode.action";

class CloudTargetFolderDialog : public CloudFixture
{
protected:
    void SetUp() override
    {
        CloudFixture::SetUp();
        AddLayerFolders();
        // C gives B a sub-folder, so B shows a placeholder child before it is loaded.
        cloud.AddNode(b, "C", KVRCloudLayerFolder);
        NewDialog();
    }
    void TearDown() override
    {
        // The dialog holds a pointer to the fixture's tool, so it goes before the base class tears
        // down. After a test that closed it the pointer is null, and deleting null does nothing.
        delete dialog.data();
        CloudFixture::TearDown();
    }

    // Replaces the dialog of an earlier case, so loops can call it once per case. Item pointers
    // taken from the previous tree are dead afterwards.
    void NewDialog()
    {
        delete dialog.data();
        dialog = new KVRCloudTargetLayerDialog;
        dialog->SetCloudServiceTool(&tool);
        folders = dialog->findChild<QTreeWidget*>();
        ASSERT_NE(folders, nullptr);
    }
    // Searches direct children only and returns null for a folder whose parent has not been loaded
    // yet.
    QTreeWidgetItem* Child(QTreeWidgetItem* parent, const QString& text) const
    {
        for (int i = 0; i < parent->childCount(); ++i)
            if (parent->child(i)->text(0) == text)
                return parent->child(i);
        return nullptr;
    }
    // Goes by object name because the caption changes with the operation.
    QPushButton* Confirm() const
    {
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->objectName() == "SelectCloudDataButton")
                return button;
        return nullptr;
    }

    ScriptedPrompts prompts;
    QPointer<KVRCloudTargetLayerDialog> dialog;
    QTreeWidget* folders = nullptr;
};

} // namespace

TEST_F(CloudTargetFolderDialog, ReportsTheChosenFolderWithItsPath)
{
    // The ancestors leave out the target itself while the crumbs include it: for A, B the target
    // is b, the ancestors are layers and a, and the crumbs are the top caption, A and B.
    const struct
    {
        const char* name;
        QStringList path; // below the top item
        QString target;
        QStringList ancestors;
        QStringList crumbs;
    } cases[] = {
        {"top", {}, layers, {}, {QStringLiteral("云端图层")}},
        {"two down", {"A", "B"}, b, {layers, a}, {QStringLiteral("云端图层"), "A", "B"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NewDialog();
        dialog->InitTree(layers, KVRCloudLayerFile, KVRUploadOperation);
        EXPECT_EQ(Confirm()->text(), QStringLiteral("上传"));
        QTreeWidgetItem* at = folders->topLevelItem(0);
        ASSERT_NE(at, nullptr);
        EXPECT_EQ(at->text(0), QStringLiteral("云端图层"));
        for (const QString& name : c.path) {
            // Expanding fetches the children, so it has to come before the lookup.
            at->setExpanded(true);
            at = Child(at, name);
            ASSERT_NE(at, nullptr) << name.toStdString();
        }
        QStringList order;
        QString target;
        QStringList ancestors;
        QStringList crumbs;
        // These lambdas hold references to locals of this pass. The dialog is deleted at the end
        // of the pass, before those locals go.
        QObject::connect(dialog, &KVRCloudTargetLayerDialog::SignalParentIDList, [&](const QStringList& ids) {
            order << "parents";
            ancestors = ids;
        });
        QObject::connect(dialog, &KVRCloudTargetLayerDialog::SignalSendNavigateList,
                         [&](const QList<KVRNavigateBarInfo>& list) {
                             order << "crumbs";
                             for (const KVRNavigateBarInfo& info : list)
                                 crumbs << info.strNodeName;
                         });
        QObject::connect(dialog, &KVRCloudTargetLayerDialog::SignalUploadTarget, [&](const QString& guid) {
            order << "target";
            target = guid;
        });
        folders->setCurrentItem(at);
        Confirm()->click();
        // The target comes last, so a receiver already has both lists when it arrives.
        EXPECT_EQ(order, (QStringList{"parents", "crumbs", "target"}));
        EXPECT_EQ(target, c.target);
        EXPECT_EQ(ancestors, c.ancestors);
        EXPECT_EQ(crumbs, c.crumbs);
        RunDeferredDeletes();
        EXPECT_TRUE(dialog.isNull());
    }
    EXPECT_TRUE(prompts.Requests().isEmpty());
}

TEST_F(CloudTargetFolderDialog, LoadsEachFolderOnce)
{
    dialog->InitTree(layers, KVRCloudLayerFolder, KVRMoveOperation);
    // Taken as a baseline, so the test does not depend on how many listings InitTree itself needs.
    const int afterInit = cloud.RequestsOf(kChildren).size();
    QTreeWidgetItem* itemA = Child(folders->topLevelItem(0), "A");
    ASSERT_NE(itemA, nullptr);
    ASSERT_EQ(itemA->childCount(), 1); // the placeholder
    itemA->setExpanded(true);
    EXPECT_TRUE(itemA->isExpanded());
    // The listing finishes inside setExpanded, so the request and B can be checked right after it
    // returns.
    EXPECT_EQ(cloud.RequestsOf(kChildren).size(), afterInit + 1);
    ASSERT_NE(Child(itemA, "B"), nullptr);
    EXPECT_EQ(Child(itemA, "B")->childCount(), 1);

    itemA->setExpanded(false);
    itemA->setExpanded(true);
    // The second expansion finds no placeholder and sends nothing. The single child left is B,
    // which shows that the placeholder was removed.
    EXPECT_EQ(cloud.RequestsOf(kChildren).size(), afterInit + 1);
    EXPECT_EQ(itemA->childCount(), 1);
}

TEST_F(CloudTargetFolderDialog, ConfirmWithoutChoiceNamesTheOperation)
{
    const struct
    {
        int operation;
        const char* button;
        const char* text;
    } cases[] = {
        {KVRMoveOperation, "确定", "要先选中移动到哪个文件夹里啦！"},
        {KVRUploadOperation, "上传", "要先选中上传到哪个文件夹里啦！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operation);
        prompts.Clear();
        NewDialog();
        dialog->InitTree(layers, KVRCloudLayerFolder, c.operation);
        EXPECT_EQ(Confirm()->text(), QString::fromUtf8(c.button));
        // Makes sure nothing is chosen, whatever InitTree made current.
        folders->setCurrentItem(nullptr);
        Confirm()->click();
        EXPECT_EQ(prompts.Texts(), QStringList{QString::fromUtf8(c.text)});
        ASSERT_EQ(prompts.Requests().size(), 1);
        EXPECT_EQ(prompts.Requests()[0].title, QStringLiteral("提示"));
    }
}

TEST_F(CloudTargetFolderDialog, EveryCloseEnablesTheGuiOnceAndDeletesTheDialog)
{
    dialog->InitTree(layers, KVRCloudLayerFolder, KVRMoveOperation);
    QSignalSpy enabled(dialog.data(), &KVRCloudTargetLayerDialog::SignalSetGUIEnabled);
    dialog->show();
    QTest::keyClick(dialog.data(), Qt::Key_Escape);
    // The dialog is only hidden at this point; it can still be read until the deferred delete
    // runs.
    EXPECT_FALSE(dialog->isVisible());
    ASSERT_EQ(enabled.size(), 1);
    EXPECT_TRUE(enabled[0][0].toBool());
    RunDeferredDeletes();
    EXPECT_TRUE(dialog.isNull());
}

TEST_F(CloudTargetFolderDialog, CloseWhileAFolderLoadsWaitsForTheLoad)
{
    dialog->InitTree(layers, KVRCloudLayerFolder, KVRMoveOperation);
    QSignalSpy enabled(dialog.data(), &KVRCloudTargetLayerDialog::SignalSetGUIEnabled);
    dialog->show();
    QTreeWidgetItem* itemA = Child(folders->topLevelItem(0), "A");
    ASSERT_NE(itemA, nullptr);
    // Set after InitTree, so only the expansion below is slowed.
    cloud.SetScript(kChildren, FakeCloudScript::Delay(500));
    // The close button, while the listing waits.
    QPushButton* close = nullptr;
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->objectName() == "CloseButton")
            close = button;
    ASSERT_NE(close, nullptr);
    // Fires at 100 ms while setExpanded waits up to 500 ms for the answer, so the click lands in
    // the middle of the load.
    QTimer::singleShot(100, close, &QPushButton::click);
    itemA->setExpanded(true);

    // Closed at once, deleted only after the wait.
    ASSERT_FALSE(dialog.isNull());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(enabled.size(), 1);
    // The load still completes into the closed dialog's tree, which is why the tree has to outlive
    // the close.
    EXPECT_NE(Child(itemA, "B"), nullptr);
    RunDeferredDeletes();
    EXPECT_TRUE(dialog.isNull());
    // Deleting the dialog does not send the signal a second time.
    EXPECT_EQ(enabled.size(), 1);
}
