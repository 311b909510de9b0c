/*
 * Drives rename, move, delete, share and new folder on a cloud page through its own buttons and
 * keys, against a fake server. Each test selects items in the grid, triggers the operation, and
 * then compares the form that was sent, the nodes on the fake and what the page shows. Message
 * boxes are answered by the scripted prompts, while real dialogs are handled by a callback that
 * must be installed before the click, because the click does not return until the dialog closes.
 * The grid may be refilled by an operation, so items are looked up again by text instead of being
 * kept.
 */
#include "dialog/kvrsharedfileinfodialog.h"
#include "tool/kvrclock.h"
#include "widget/kvrclouddatawidget.h"
#include "widget/kvrcloudlistwidget.h"
#include "widget/kvrcloudlistwidgetitem.h"
#include "widget/kvrcloudtreewidgetitem.h"
#include "widget/kvrcontroltoolbutton.h"
#include "widget/kvrenteredlineedit.h"

#include "clouddatapage.h"
#include "cloudfixture.h"
#include "dialogprobe.h"
#include "scriptedprompts.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

using namespace KVR;
using TestSupport::FakeCloudScript;

namespace {

// The paths have no leading slash, while the path in a recorded request has one. Code that
// compares the two adds it.
const char* const kRename = "kvrcloud/updateNodeName.action";
const char* const kMove = "kvrcloud/moveNode.action";
const char* const kDelete = "kvrcloud/removeNode.action";
const char* const kShare = "kvrcloud/shareNode.action";
const char* const kLikeName = "kvrcloud/queryChiledLikeNodeName.action";

// Opens a page on a layer folder that shows a folder, a layer file and a plot, one of each kind
// that the operations treat differently.
class CloudNodeOperations : public CloudFixture
{
protected:
    void SetUp() override
    {
        CloudFixture::SetUp();
        AddLayerFolders();
        // The nodes are added before OpenLayers(), so that the page's first listing already
        // contains them.
        roads = cloud.AddNode(layers, "roads.kml.zip", KVRCloudLayerFile);
        tree = cloud.AddNode(layers, "tree", KVRCloudPlot);
        page.OpenLayers(&tool, layers);
        page.resize(800, 600);
        // The page has to be visible for the key presses and for the in-place editor, whose
        // closing is recognised by its visibility.
        page.show();
        grid = page.findChild<KVRCloudListWidget*>();
        ASSERT_NE(grid, nullptr);
    }
    void TearDown() override
    {
        // The time source is set through a free function and would outlast the test that replaced
        // it, so it is reset here even if that test stopped early.
        SetDateTimeSource(nullptr);
        CloudFixture::TearDown();
    }

    // Compares with the shown text, so a layer file is found as "roads.kml" and not under its full
    // name. Returns null if nothing matches.
    KVRCloudListWidgetItem* Item(const QString& text) const
    {
        for (int i = 0; i < grid->count(); ++i)
            if (grid->item(i)->text() == text)
                return static_cast<KVRCloudListWidgetItem*>(grid->item(i));
        return nullptr;
    }
    QStringList GridTexts() const
    {
        QStringList texts;
        for (int i = 0; i < grid->count(); ++i)
            texts << grid->item(i)->text();
        return texts;
    }
    // Replaces the selection. A missing item ends this helper with a fatal failure, but the
    // calling test goes on.
    void Select(const QStringList& texts)
    {
        grid->clearSelection();
        for (const QString& text : texts) {
            KVRCloudListWidgetItem* item = Item(text);
            ASSERT_NE(item, nullptr) << text.toStdString();
            item->setSelected(true);
        }
    }
    // The text must match exactly, including the leading space that the button captions carry. A
    // missing button is reported as a failure, not a crash.
    void Click(const QString& buttonText)
    {
        for (KVRControlToolButton* button : page.findChildren<KVRControlToolButton*>())
            if (button->text() == buttonText) {
                // Returns right after the click, since the operation may have changed the page by
                // then and the list of buttons should not be used further.
                button->click();
                return;
            }
        ADD_FAILURE() << "no button " << buttonText.toStdString();
    }
    // Looks at the latest request for the action. The two marker texts tell a request that was not
    // sent from one that lacks the key.
    QString LastFormValue(const char* action, const char* key) const
    {
        const QList<TestSupport::HttpRequest> requests = cloud.RequestsOf(action);
        if (requests.isEmpty())
            return "<none>";
        for (const auto& pair : TestSupport::FakeCloud::DecodeForm(requests.last().body))
            if (pair.first == QLatin1String(key))
                return pair.second;
        return "<missing>";
    }
    // Opens the in-place editor with F2 on the item, types the text and commits it with Enter.
    QLineEdit* OpenEditor(const QString& itemText)
    {
        // Opens the editor and leaves typing and committing to Commit(). The result is null if
        // there is no such item or if F2 opened no editor, so callers check it first.
        KVRCloudListWidgetItem* item = Item(itemText);
        if (!item)
            return nullptr;
        grid->setCurrentItem(item);
        QTest::keyClick(grid, Qt::Key_F2);
        return grid->viewport()->findChild<QLineEdit*>();
    }
    void Commit(QLineEdit* editor, const QString& text)
    {
        editor->setText(text);
        QTest::keyClick(editor, Qt::Key_Return);
        // The delegate commits from the event loop.
        QPointer<QLineEdit> open = editor;
        // The view may delete the editor once it closes. The QPointer then turns null, where a
        // plain pointer would be left dangling. A hidden editor counts as closed too.
        WaitUntil([&] { return open.isNull() || !open->isVisible(); }, 5000);
        // Lets events that are still queued after the editor closed run before the caller looks at
        // the result.
        QCoreApplication::processEvents();
    }
    // Runs the move button with the target dialog choosing the folder at that tree path.
    void MoveTo(const QStringList& treePath)
    {
        // Installed before the click below, which blocks while the dialog is open. The path is
        // captured by value, so the callback does not depend on the caller's list.
        InspectAndRejectNextModal([treePath](QDialog* dialog) {
            ASSERT_NE(dialog, nullptr);
            auto* folders = dialog->findChild<QTreeWidget*>();
            // The first name in the path is the root itself, so the walk starts there and skips
            // it: for root, A, B it looks for A under the root and then for B under A.
            QTreeWidgetItem* at = folders->topLevelItem(0);
            for (const QString& name : treePath.mid(1)) {
                // Expanding comes before the search, so that children the tree may fill in on
                // expansion are there to be found.
                at->setExpanded(true);
                QTreeWidgetItem* next = nullptr;
                for (int i = 0; i < at->childCount(); ++i)
                    if (at->child(i)->text(0) == name)
                        next = at->child(i);
                // Stops the callback at a wrong path, before a null item could be used in the next
                // round.
                ASSERT_NE(next, nullptr) << name.toStdString();
                at = next;
            }
            folders->setCurrentItem(at);
            FindButton(dialog, QStringLiteral("确定"))->click();
        });
        Click(QStringLiteral(" 移动"));
        // Clears objects queued for deletion by the move before the test goes on.
        RunDeferredDeletes();
    }

    ScriptedPrompts prompts;
    CloudDataPage page;
    QString roads, tree;
    KVRCloudListWidget* grid = nullptr;
};

} // namespace

TEST_F(CloudNodeOperations, RenameLayerFileKeepsItsExtensions)
{
    QLineEdit* editor = OpenEditor("roads.kml");
    ASSERT_NE(editor, nullptr);
    // Neither suffix is offered for editing: "roads.kml.zip" is shown as "roads.kml" and edited as
    // "roads". The item's own text is shortened as well while the editor is open.
    EXPECT_EQ(editor->text(), "roads");
    EXPECT_EQ(Item("roads")->text(), "roads");

    // An empty name is refused: the old text comes back and nothing is sent.
    Commit(editor, QString());
    EXPECT_EQ(prompts.Texts(), QStringList{QStringLiteral("文件名长度不能为空啦！")});
    EXPECT_EQ(GridTexts(), (QStringList{"A", "roads.kml", "tree"}));
    EXPECT_TRUE(cloud.RequestsOf(kRename).isEmpty());

    // The refused commit closed the first editor, so a new one is opened from the restored text.
    editor = OpenEditor("roads.kml");
    ASSERT_NE(editor, nullptr);
    Commit(editor, "streets");
    // Both hidden suffixes are put back: "streets" is sent as "streets.kml.zip", while the grid
    // shows "streets.kml".
    EXPECT_EQ(LastFormValue(kRename, "nodeName"), "streets.kml.zip");
    EXPECT_EQ(cloud.Node(roads).name, "streets.kml.zip");
    KVRCloudListWidgetItem* renamed = Item("streets.kml");
    ASSERT_NE(renamed, nullptr);
    EXPECT_EQ(renamed->GetFileName(), "streets.kml.zip");
    EXPECT_FALSE(renamed->IsEditing());
    // One request for the whole test, so the empty name caused none.
    EXPECT_EQ(cloud.RequestsOf(kRename).size(), 1);
}

TEST_F(CloudNodeOperations, RenameFolderOrPlotSendsTheTypedText)
{
    const struct
    {
        // Both typed names contain a dot. Folders and plots have no hidden suffix, so nothing may
        // be cut off or added: "oak.tree" is sent as it is.
        const char* item;
        const char* typed;
        // Points to the guid members, which SetUp() filled, so that the node can be looked up
        // under the same id after its name changed.
        QString* guid;
    } cases[] = {{"A", "Alpha.v2", &a}, {"tree", "oak.tree", &tree}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        QLineEdit* editor = OpenEditor(c.item);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->text(), c.item);
        Commit(editor, c.typed);
        EXPECT_EQ(LastFormValue(kRename, "nodeName"), c.typed);
        EXPECT_EQ(cloud.Node(*c.guid).name, c.typed);
    }
    // A failed rename keeps the typed text and says why.
    cloud.SetScript(kRename, FakeCloudScript::Status(500));
    // Relies on the first case above, which gave the folder this name.
    QLineEdit* editor = OpenEditor("Alpha.v2");
    ASSERT_NE(editor, nullptr);
    Commit(editor, "lost");
    // The grid is not rolled back after a server error, unlike after an empty name, so it then
    // shows a name the server did not accept.
    EXPECT_NE(Item("lost"), nullptr);
    EXPECT_EQ(prompts.Texts().last(), QStringLiteral("网络君好像挂了，等会再试试看！"));
}

TEST_F(CloudNodeOperations, MoveRefusesTheMovedFolderAsTarget)
{
    // The selected folder is also the chosen target. The page refuses this on its own, before a
    // move request goes out.
    Select({"A"});
    MoveTo({QStringLiteral("云端图层"), "A"});
    EXPECT_EQ(prompts.Texts(), QStringList{QStringLiteral("咦，这是要移动到自己吗？不可以啦!")});
    EXPECT_TRUE(cloud.RequestsOf(kMove).isEmpty());
}

TEST_F(CloudNodeOperations, MoveRenamesClashesFirstAndShowsTheTarget)
{
    // A fixed time makes the suffix predictable: 2024-05-06 07:08:09 becomes 20240506070809.
    SetDateTimeSource([] { return QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)); });
    // Same name as the moved file except for case, so the clash check has to ignore case.
    const QString old = cloud.AddNode(b, "Roads.KML.zip", KVRCloudLayerFile);
    QSignalSpy records(&page, &KVRCloudDataWidget::SignalRecordUserOperation);
    Select({"roads.kml"});
    MoveTo({QStringLiteral("云端图层"), "A", "B"});

    EXPECT_EQ(prompts.Texts(), QStringList{QStringLiteral("存在同名内容，我们帮它加了个后缀哈！")});
    // The suffix goes after the base name and before ".kml.zip", so the file keeps its kind. The
    // moved node is renamed; the one already in the target keeps its name.
    EXPECT_EQ(cloud.Node(roads).name, "roads_20240506070809.kml.zip");
    EXPECT_EQ(cloud.Node(roads).parentGuid, b);
    EXPECT_EQ(cloud.Node(old).name, "Roads.KML.zip");
    // The rename went out before the move.
    QStringList order;
    // Goes through the requests in the order they arrived and skips other actions. Renaming first
    // keeps the target folder from holding two equal names in between.
    for (const TestSupport::HttpRequest& request : cloud.Server().Requests())
        if (request.path == QByteArray("/") + kRename || request.path == QByteArray("/") + kMove)
            order << QString::fromLatin1(request.path);
    EXPECT_EQ(order, (QStringList{QString("/") + kRename, QString("/") + kMove}));

    // After a move the page goes to the target folder. The back list and the path bar must match a
    // walk there by hand: the back list holds the folders above the target, and the path bar also
    // includes the target.
    EXPECT_EQ(page.GetCurrentRootNodeID(), b);
    EXPECT_EQ(GridTexts(), (QStringList{"Roads.KML", "roads_20240506070809.kml"}));
    EXPECT_EQ(page.GetLastRootNodeIDList(), (QStringList{layers, a}));
    QStringList crumbs;
    for (const KVRNavigateBarInfo& info : page.GetNavigateList())
        crumbs << info.strNodeName;
    EXPECT_EQ(crumbs, (QStringList{QStringLiteral("云端图层"), "A", "B"}));
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0][0].toString(), "0038");
}

TEST_F(CloudNodeOperations, FailedMoveSaysSo)
{
    cloud.SetScript(kMove, FakeCloudScript::Status(500));
    Select({"roads.kml"});
    MoveTo({QStringLiteral("云端图层"), "A"});
    EXPECT_EQ(prompts.Texts(), QStringList{QStringLiteral("啊哈，没移动过去，等会再试试吧！")});
    // A failed move changes neither the node's parent nor the folder that the page shows.
    EXPECT_EQ(cloud.Node(roads).parentGuid, layers);
    EXPECT_EQ(page.GetCurrentRootNodeID(), layers);

    // Nothing selected: a hint and no dialog.
    prompts.Clear();
    grid->clearSelection();
    // Clicks directly instead of through MoveTo(), as no dialog may open without a selection.
    Click(QStringLiteral(" 移动"));
    EXPECT_EQ(prompts.Texts(), QStringList{QStringLiteral("要先选中移动哪个数据啦！")});
}

TEST_F(CloudNodeOperations, DeleteConfirmationAndUsageStatus)
{
    QSignalSpy records(&page, &KVRCloudDataWidget::SignalRecordUserOperation);
    QSignalSpy storage(&page, &KVRCloudDataWidget::SignalRefreshCloudStorage);

    // Nothing selected: a hint, no record.
    grid->clearSelection();
    Click(QStringLiteral(" 删除"));
    EXPECT_EQ(prompts.Texts(), QStringList{QStringLiteral("要先选中删除哪个数据啦！")});
    // The operation is recorded only once there is something to delete; the hint alone leaves no
    // record.
    EXPECT_EQ(records.size(), 0);

    // Pressing the cancel button and closing the box without an answer both count as "03". A
    // confirmed delete that the server fails is "02", and the successful one further down is "01".
    const struct
    {
        const char* name;
        QVariant answer; // for the confirmation
        bool fails;
        const char* status;
    } cases[] = {
        {"cancel", QStringLiteral("取消"), false, "03"},
        {"escape", QVariant(), false, "03"},
        {"server failure", QStringLiteral("确定"), true, "02"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.Clear();
        records.clear();
        const QVariant answer = c.answer;
        // Only a prompt with buttons is the confirmation. Plain messages, such as the one after a
        // failure, get an empty reply.
        prompts.SetReply([answer](const KVRPromptRequest& request) {
            return request.buttons.isEmpty() ? QVariant() : answer;
        });
        if (c.fails)
            cloud.SetScript(kDelete, FakeCloudScript::Status(500));
        // Selected anew in each round, as the round before may have refreshed the grid.
        Select({"A", "roads.kml"});
        Click(QStringLiteral(" 删除"));
        ASSERT_FALSE(prompts.Requests().isEmpty());
        EXPECT_EQ(prompts.Requests()[0].title, QStringLiteral("提示下"));
        EXPECT_EQ(prompts.Requests()[0].buttons, (QStringList{QStringLiteral("确定"), QStringLiteral("取消")}));
        ASSERT_EQ(records.size(), 1);
        EXPECT_EQ(records[0][0].toString(), "0035");
        EXPECT_EQ(records[0][1].toString(), c.status);
        EXPECT_TRUE(cloud.HasNode(a));
        // Without this the scripted failure would also hit the real delete at the end.
        cloud.ClearScript(kDelete);
    }
    // A cancelled or failed delete frees no space, so no storage refresh is asked for. The
    // successful one below asks once.
    EXPECT_EQ(storage.size(), 0);

    prompts.SetReply([](const KVRPromptRequest&) { return QStringLiteral("确定"); });
    records.clear();
    Select({"A", "roads.kml"});
    Click(QStringLiteral(" 删除"));
    // The ids are joined with a comma after each one, so the list ends in a comma as well.
    EXPECT_EQ(LastFormValue(kDelete, "nodeIdStr"), a + "," + roads + ",");
    EXPECT_FALSE(cloud.HasNode(a));
    EXPECT_EQ(GridTexts(), QStringList{"tree"});
    EXPECT_EQ(storage.size(), 1);
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0][1].toString(), "01");
}

TEST_F(CloudNodeOperations, DeleteOnASearchPageSearchesAgain)
{
    // A second match keeps the result from becoming empty, so the refreshed search can be told
    // from a cleared page.
    cloud.AddNode(layers, "roads2.kml.zip", KVRCloudLayerFile);
    auto* search = page.findChild<KVREnteredLineEdit*>();
    search->setText("roads");
    // Sent by hand in place of pressing Enter in the search field.
    emit search->entered();
    ASSERT_TRUE(page.IsSearchPage());
    EXPECT_EQ(GridTexts(), (QStringList{"roads.kml", "roads2.kml"}));

    prompts.SetReply([](const KVRPromptRequest&) { return QStringLiteral("确定"); });
    Select({"roads.kml"});
    Click(QStringLiteral(" 删除"));
    // One query for the search and one after the delete. Listing the folder instead would leave
    // the search page.
    EXPECT_EQ(cloud.RequestsOf(kLikeName).size(), 2);
    EXPECT_TRUE(page.IsSearchPage());
    EXPECT_EQ(GridTexts(), QStringList{"roads2.kml"});
}

TEST_F(CloudNodeOperations, ShareShowsCodeAndPictureAndCopiesTheEditedCode)
{
    // Nothing selected: a hint and no request.
    grid->clearSelection();
    Click(QStringLiteral(" 分享"));
    EXPECT_EQ(prompts.Texts(), QStringList{QStringLiteral("请选中需要分享的文件！")});
    EXPECT_TRUE(cloud.RequestsOf(kShare).isEmpty());

    const struct
    {
        const char* objectType;
        const char* item;
        const char* title;
        const char* body;
    } cases[] = {
        {"2", "roads.kml", "分享文件", "扫一扫，获取文件"},
        {"1", "tree", "分享标绘", "扫一扫，获取标绘"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.objectType);
        // The object type is set on the page and not derived from the selection, so each case has
        // to pair it with a fitting item.
        page.shareRecord.shareObjectType = c.objectType;
        Select({c.item});
        QStringList labels;
        QString shownCode;
        bool picture = false;
        QString copied;
        // Capturing by reference works because the click below returns after the dialog is closed,
        // while these variables still exist.
        InspectAndRejectNextModal([&](QDialog* dialog) {
            ASSERT_NE(qobject_cast<KVRSharedFileInfoDialog*>(dialog), nullptr);
            labels = LabelTexts(dialog);
            picture = ShowsPicture(dialog);
            auto* edit = dialog->findChild<QLineEdit*>();
            shownCode = edit->text();
            // Changing the text shows that Enter copies what the field holds and not the code the
            // dialog was opened with.
            edit->setText(shownCode + "-edited");
            QTest::keyClick(edit, Qt::Key_Enter);
            copied = QApplication::clipboard()->text();
        });
        Click(QStringLiteral(" 分享"));
        // Read after the click, because the fake hands out the code while it answers the share
        // request.
        const QStringList codes = cloud.ShareCodes(user);
        ASSERT_FALSE(codes.isEmpty());
        EXPECT_EQ(shownCode, codes.last());
        EXPECT_TRUE(labels.contains(QString::fromUtf8(c.title)));
        EXPECT_TRUE(labels.contains(QString::fromUtf8(c.body)));
        EXPECT_TRUE(picture);
        EXPECT_EQ(copied, codes.last() + "-edited");
        EXPECT_EQ(LastFormValue(kShare, "shareObjectType"), c.objectType);
    }
}

TEST_F(CloudNodeOperations, NewFolderGoesToTheCurrentFolder)
{
    Click(QStringLiteral(" 新建文件夹"));
    Click(QStringLiteral(" 新建文件夹"));
    QStringList names;
    for (const QString& guid : cloud.Children(layers))
        names << cloud.Node(guid).name;
    // The same name twice: no duplicate check.
    EXPECT_EQ(names.filter(QStringLiteral("新建文件夹")).size(), 2);
    EXPECT_TRUE(prompts.Texts().isEmpty());

    // With the server failing, the click must lead to a message; the two successful ones before it
    // showed none.
    cloud.SetScript("kvrcloud/newFolder.action", FakeCloudScript::Status(500));
    Click(QStringLiteral(" 新建文件夹"));
    EXPECT_EQ(prompts.Texts(), QStringList{QStringLiteral("网络君好像挂了，等会再试试看！")});
}
