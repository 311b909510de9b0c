/*
 * Runs the import of shared cloud data against a scripted cloud, from typing a share code to the
 * nodes arriving in a target folder. The fixture builds a small cloud tree, shares parts of it and
 * opens either the code dialog or the import dialog directly. A share has to be loaded before its
 * content can be browsed or imported, and the target tree needs its root before a folder can be
 * chosen. Results are checked in the prompts shown, the requests the cloud received, its nodes
 * afterwards and the signals that tell the page what to refresh.
 */
#include "dialog/kvrgetsharedfiledialog.h"
#include "tool/kvrclock.h"
#include "widget/kvrcloudlistwidgetitem.h"
#include "widget/kvrcontroltoolbutton.h"

#include "clouddatapage.h"
#include "cloudfixture.h"
#include "dialogprobe.h"
#include "scriptedprompts.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QSignalSpy>
#include <QTreeWidget>

using namespace KVR;
using TestSupport::FakeCloudScript;

namespace {

// These action names are the keys for scripting an answer and for looking up which requests were
// sent.
const char* const kContent = "kvrcloud/getShareContent.action";
const char* const kAdd = "kvrcloud/addShareData.action";

// Below the layer root are src with roads.kml.zip, dst with a file of the same name, and the chain
// F, G, H ending in deep.shp.zip. The equal names force a clash on import, and the chain gives
// several levels to browse.
class SharedImport : public CloudFixture
{
protected:
    void SetUp() override
    {
        // The base has to run first because the nodes hang below its root. Each AddNode returns
        // the id that its children need as their parent, so the order runs from the top down.
        CloudFixture::SetUp();
        layers = cloud.AddNode(root, "KVRLayer", KVRCloudLayerFolder);
        plots = cloud.AddNode(root, "KVRPlot", KVRCloudPlotFolder);
        src = cloud.AddNode(layers, "src", KVRCloudLayerFolder);
        roads = cloud.AddNode(src, "roads.kml.zip", KVRCloudLayerFile);
        dst = cloud.AddNode(layers, "dst", KVRCloudLayerFolder);
        oldRoads = cloud.AddNode(dst, "roads.kml.zip", KVRCloudLayerFile);
        f = cloud.AddNode(layers, "F", KVRCloudLayerFolder);
        g = cloud.AddNode(f, "G", KVRCloudLayerFolder);
        h = cloud.AddNode(g, "H", KVRCloudLayerFolder);
        cloud.AddNode(h, "deep.shp.zip", KVRCloudLayerFile);
    }
    void TearDown() override
    {
        // The clock source is global, so the fixed time set by one test would otherwise carry over
        // into the following ones.
        SetDateTimeSource(nullptr);
        CloudFixture::TearDown();
    }

    QString Share(const QStringList& guids, const char* objectType = "2")
    {
        KVRShareInfo share;
        share.shareObjectType = objectType;
        // ShareNode fills in the share code, which is the function's result. A failure is reported
        // here, and the code then returned is whatever the call left.
        EXPECT_TRUE(tool.ShareNode(share, guids));
        return share.shareCode;
    }
    static QStringList ListTexts(QListWidget* list)
    {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts << list->item(i)->text();
        return texts;
    }
    // Gives null when no entry has this text; with equal texts the first one counts.
    static QListWidgetItem* ListItem(QListWidget* list, const QString& text)
    {
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text() == text)
                return list->item(i);
        return nullptr;
    }
    // An import dialog with the share loaded and the target tree on the layer root.
    std::unique_ptr<KVRGetSharedFileDialog> LoadedImport(const QString& code)
    {
        auto dialog = std::make_unique<KVRGetSharedFileDialog>();
        // The tool must be set before the share is loaded, since loading asks the cloud. The type
        // that LoadShare reports is not needed here.
        dialog->SetCloudServiceTool(&tool);
        int type = 0;
        EXPECT_TRUE(dialog->LoadShare(code, type));
        dialog->SetTargetRoot(layers);
        return dialog;
    }
    // Chooses the folder below the target tree's top item.
    static void ChooseTarget(QDialog* dialog, const QString& name)
    {
        auto* folders = dialog->findChild<QTreeWidget*>();
        QTreeWidgetItem* top = folders->topLevelItem(0);
        // Just the direct children of the top item are searched, so a nested folder such as G
        // cannot be chosen this way.
        for (int i = 0; i < top->childCount(); ++i)
            if (top->child(i)->text(0) == name)
                folders->setCurrentItem(top->child(i));
        ASSERT_NE(folders->currentItem(), nullptr) << name.toStdString();
    }
    // Enters the code in a share code dialog and presses 确定.
    std::unique_ptr<KVRSharedCodeDialog> EnterCode(const QString& code)
    {
        auto dialog = std::make_unique<KVRSharedCodeDialog>();
        dialog->SetCloudServiceTool(&tool);
        dialog->SetLayerRootNodeID(layers);
        dialog->SetPlotRootNodeID(plots);
        dialog->findChild<QLineEdit*>()->setText(code);
        // The click runs the whole check of the code before it returns. The dialog is handed back
        // so that a test can look for an import dialog among its children.
        FindButton(dialog.get(), QStringLiteral("确定"))->click();
        return dialog;
    }

    ScriptedPrompts prompts;
    QString plots, src, roads, dst, oldRoads, f, g, h;
};

} // namespace

TEST_F(SharedImport, EmptyCodeKeepsTheCodeDialog)
{
    std::unique_ptr<KVRSharedCodeDialog> dialog = EnterCode(QString());
    EXPECT_EQ(prompts.Texts(), QStringList{QStringLiteral("分享码不能为空!")});
    // An empty code is refused locally, without asking the cloud for any content.
    EXPECT_TRUE(cloud.RequestsOf(kContent).isEmpty());
    EXPECT_TRUE(dialog->findChildren<KVRGetSharedFileDialog*>().isEmpty());
}

TEST_F(SharedImport, RefusedSharesShowTheirReasonAndNoImport)
{
    const struct
    {
        int code;
        const char* text;
    } cases[] = {{4, "分享码不存在！"}, {5, "分享码无效！"}, {6, "分享码已过期！"},
                 {7, "分享密码为空！"}, {8, "分享密码错误！"}, {9, "分享已经关闭！"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // Prompts are cleared for each code, so the count of one below refers to this case alone.
        prompts.Clear();
        cloud.SetScript(kContent, FakeCloudScript::Body(QByteArray("{\"resultCode\":") + QByteArray::number(c.code) + "}"));
        std::unique_ptr<KVRSharedCodeDialog> dialog = EnterCode("some-code");
        ASSERT_EQ(prompts.Requests().size(), 1);
        EXPECT_EQ(prompts.Requests()[0].title, QStringLiteral("呃，有情况"));
        EXPECT_EQ(prompts.Requests()[0].text, QString::fromUtf8(c.text));
        // An import dialog may have been created, but it must never have been shown. The attribute
        // is set by an explicit show or hide and stays set, so it also catches a dialog that was
        // shown and closed again, which isVisible would miss.
        for (KVRGetSharedFileDialog* import : dialog->findChildren<KVRGetSharedFileDialog*>())
            EXPECT_FALSE(import->testAttribute(Qt::WA_WState_ExplicitShowHide));
    }

    // A share whose nodes are all gone is empty: invalid.
    cloud.ClearScript(kContent);
    // The node is shared while it still exists and deleted afterwards, so the code itself is valid
    // and just its content is gone.
    const QString gone = cloud.AddNode(layers, "gone.kml.zip", KVRCloudLayerFile);
    const QString code = Share({gone});
    ASSERT_TRUE(tool.DeleteNode({gone}));
    prompts.Clear();
    EnterCode(code);
    EXPECT_EQ(prompts.Texts(), QStringList{QStringLiteral("分享码无效！")});
}

TEST_F(SharedImport, GetShareButtonOpensTheImportOnTheLayerPage)
{
    const QString code = Share({roads});
    CloudDataPage page;
    page.SetCloudServiceTool(&tool);
    page.SetLayerRootNodeID(layers);
    page.SetPlotRootNodeID(plots);
    QSignalSpy records(&page, &KVRCloudDataWidget::SignalRecordUserOperation);
    QSignalSpy turns(&page, &KVRCloudDataWidget::SignalTitleTurnPage);
    QStringList shown;
    // Both inspectors are set up before the click that opens their dialog, because a modal dialog
    // blocks the caller until it closes. The inner one is set up from within the outer, once the
    // code dialog is open and the next modal can be the import.
    InspectAndRejectNextModal([&](QDialog* codeDialog) {
        ASSERT_NE(qobject_cast<KVRSharedCodeDialog*>(codeDialog), nullptr);
        codeDialog->findChild<QLineEdit*>()->setText(code);
        InspectAndRejectNextModal([&](QDialog* import) {
            ASSERT_NE(qobject_cast<KVRGetSharedFileDialog*>(import), nullptr);
            shown = ListTexts(import->findChild<QListWidget*>());
        });
        FindButton(codeDialog, QStringLiteral("确定"))->click();
    });
    for (KVRControlToolButton* button : page.findChildren<KVRControlToolButton*>())
        if (button->text() == QStringLiteral(" 获取分享"))
            button->click();
    // The list shows names without the .zip ending, so roads.kml.zip appears as roads.kml.
    EXPECT_EQ(shown, QStringList{"roads.kml"});
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0][0].toString(), "0034");
    ASSERT_EQ(turns.size(), 1);
    EXPECT_EQ(turns[0][0].toString(), "1");
    // The dialogs went with the run.
    EXPECT_TRUE(page.findChildren<QDialog*>().isEmpty());
}

TEST_F(SharedImport, BrowsingIntoFoldersAndBack)
{
    std::unique_ptr<KVRGetSharedFileDialog> dialog = LoadedImport(Share({f}));
    auto* list = dialog->findChild<QListWidget*>();
    EXPECT_EQ(ListTexts(list), QStringList{"F"});
    const QString back = QStringLiteral("返回上一级");
    // Double clicks open folders and single clicks on the back entry leave them; the signals are
    // emitted directly instead of simulating the mouse.
    emit list->itemDoubleClicked(ListItem(list, "F"));
    EXPECT_EQ(ListTexts(list), (QStringList{back, "G"}));
    emit list->itemDoubleClicked(ListItem(list, "G"));
    EXPECT_EQ(ListTexts(list), (QStringList{back, "H"}));
    // A file is no folder to open.
    emit list->itemDoubleClicked(ListItem(list, "H"));
    EXPECT_EQ(ListTexts(list), (QStringList{back, "deep.shp"}));
    emit list->itemDoubleClicked(ListItem(list, "deep.shp"));
    EXPECT_EQ(ListTexts(list), (QStringList{back, "deep.shp"}));

    emit list->itemClicked(list->item(0));
    EXPECT_EQ(ListTexts(list), (QStringList{back, "H"}));
    emit list->itemClicked(list->item(0));
    EXPECT_EQ(ListTexts(list), (QStringList{back, "G"}));
    emit list->itemClicked(list->item(0));
    // At the top of the share the back entry is gone, so row 0 is the shared folder itself, and
    // the click that follows has to leave the list alone.
    EXPECT_EQ(ListTexts(list), QStringList{"F"});
    // Only the back entry on top turns back.
    emit list->itemClicked(list->item(0));
    EXPECT_EQ(ListTexts(list), QStringList{"F"});
}

TEST_F(SharedImport, ImportedLayerFileOfATakenNameGetsATimeStamp)
{
    // A fixed clock makes the added stamp predictable: year to second run together as digits, each
    // part after the year padded to two.
    SetDateTimeSource([] { return QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)); });
    std::unique_ptr<KVRGetSharedFileDialog> dialog = LoadedImport(Share({roads}));
    QSignalSpy inserted(dialog.get(), &KVRGetSharedFileDialog::SignalInsertTarget);
    QSignalSpy storage(dialog.get(), &KVRGetSharedFileDialog::SignalRefreshCloudStorage);
    QSignalSpy parents(dialog.get(), &KVRGetSharedFileDialog::SignalParentIDList);
    QStringList crumbs;
    QObject::connect(dialog.get(), &KVRGetSharedFileDialog::SignalSendNavigateList,
                     [&](const QList<KVRNavigateBarInfo>& list) {
                         // Names are appended across emissions, so a second signal would show up
                         // as repeated entries in the comparison below.
                         for (const KVRNavigateBarInfo& info : list)
                             crumbs << info.strNodeName;
                     });
    ChooseTarget(dialog.get(), "dst");
    FindButton(dialog.get(), QStringLiteral("导入"))->click();

    QStringList names;
    for (const QString& guid : cloud.Children(dst))
        names << cloud.Node(guid).name;
    // The stamp goes before both endings, so the new file is still recognised as a zipped KML, and
    // the file already there keeps its name.
    EXPECT_EQ(names, (QStringList{"roads.kml.zip", "roads_20240506070809.kml.zip"}));
    EXPECT_EQ(cloud.Node(oldRoads).name, "roads.kml.zip");
    EXPECT_TRUE(prompts.Requests().isEmpty());
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(inserted[0][0].toString(), dst);
    EXPECT_EQ(storage.size(), 1);
    ASSERT_EQ(parents.size(), 1);
    // The parent list holds the folders above the target without the target itself, while the
    // navigation list includes it and shows the root under its title rather than its node name.
    EXPECT_EQ(parents[0][0].toStringList(), QStringList{layers});
    EXPECT_EQ(crumbs, (QStringList{QStringLiteral("云端图层"), "dst"}));
}

TEST_F(SharedImport, RefusedImports)
{
    // A shared folder into itself.
    std::unique_ptr<KVRGetSharedFileDialog> dialog = LoadedImport(Share({f}));
    QSignalSpy inserted(dialog.get(), &KVRGetSharedFileDialog::SignalInsertTarget);
    ChooseTarget(dialog.get(), "F");
    FindButton(dialog.get(), QStringLiteral("导入"))->click();
    EXPECT_EQ(prompts.Texts(), QStringList{QStringLiteral("咦，这是要存入自己吗？不可以啦!")});
    // The check comes before any request, so nothing was added in the cloud.
    EXPECT_TRUE(cloud.RequestsOf(kAdd).isEmpty());

    // No target chosen.
    prompts.Clear();
    // Clears the choice made above; the dialog stays usable after a refusal, so all three cases
    // share it.
    dialog->findChild<QTreeWidget*>()->setCurrentItem(nullptr);
    FindButton(dialog.get(), QStringLiteral("导入"))->click();
    EXPECT_EQ(prompts.Texts(), QStringList{QStringLiteral("要先选中导入到哪个文件夹里啦！")});

    // No room left.
    prompts.Clear();
    // The target is valid this time, so the request is sent and the refusal comes from the cloud's
    // result code 2.
    cloud.SetScript(kAdd, FakeCloudScript::Body(R"({"resultCode":2})"));
    ChooseTarget(dialog.get(), "dst");
    FindButton(dialog.get(), QStringLiteral("导入"))->click();
    EXPECT_EQ(prompts.Texts(), QStringList{QStringLiteral("用户空间不够")});
    // Counted over all three refusals: none of them may tell the page to insert anything.
    EXPECT_EQ(inserted.size(), 0);
}
