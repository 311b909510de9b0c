/*
 * Runs a cloud folder page against a fake server and checks that its back stack, breadcrumbs,
 * current folder and grid stay in step. Tests act through the page's widgets, signals or slots,
 * then compare the shown texts, the State() string and the number of requests the server received.
 * The layer root holds folder A, A holds folder B and roads.kml, and B holds x-ray and pix.shp.
 * Failures come from scripting a request path to answer with status 500, and the resulting
 * messages are read from the prompts object.
 */
#include "widget/kvrclouddatawidget.h"
#include "widget/kvrcloudlistwidget.h"
#include "widget/kvrcloudlistwidgetitem.h"
#include "widget/kvrcontroltoolbutton.h"
#include "widget/kvrenteredlineedit.h"
#include "widget/kvrnavigatebarwidget.h"
#include "widget/kvrnavigateclickedlabel.h"

#include "clouddatapage.h"
#include "cloudfixture.h"
#include "scriptedprompts.h"

#include <QAction>
#include <QPushButton>
#include <QSignalSpy>

using namespace KVR;
using TestSupport::FakeCloudScript;

namespace {

// These paths serve both to count received requests and to script failures, so they have to match
// what the page sends.
const char* const kChildren = "kvrcloud/queryChildNode.action";
const char* const kLikeName = "kvrcloud/queryChiledLikeNodeName.action";
const char* const kParents = "kvrcloud/getAllParentName.action";

class CloudDataWidget : public CloudFixture
{
protected:
    void SetUp() override
    {
        CloudFixture::SetUp();
        AddLayerFolders();
        // Stored names end in .zip, but the grid drops that ending: roads.kml.zip is shown as
        // roads.kml.
        cloud.AddNode(a, "roads.kml.zip", KVRCloudLayerFile);
        cloud.AddNode(b, "x-ray", KVRCloudLayerFolder);
        cloud.AddNode(b, "pix.shp.zip", KVRCloudLayerFile);
        page.OpenLayers(&tool, layers);
        grid = page.findChild<KVRCloudListWidget*>();
        search = page.findChild<KVREnteredLineEdit*>();
        bar = page.findChild<KVRNavigateBarWidget*>();
        // The two tool buttons are told apart by their text, whose leading space is part of the
        // match. The back button is found by its tooltip instead.
        for (KVRControlToolButton* button : page.findChildren<KVRControlToolButton*>()) {
            if (button->text() == QStringLiteral(" 新建文件夹"))
                newFolder = button;
            if (button->text() == QStringLiteral(" 上传"))
                upload = button;
        }
        for (QPushButton* button : page.findChildren<QPushButton*>())
            if (button->toolTip() == QStringLiteral("后退"))
                back = button;
        // The tests use these pointers unchecked. A fatal failure in SetUp keeps the test body
        // from running with a null one.
        ASSERT_TRUE(grid && search && bar && newFolder && upload && back);
    }

    QStringList GridTexts() const
    {
        QStringList texts;
        for (int i = 0; i < grid->count(); ++i)
            texts << grid->item(i)->text();
        return texts;
    }
    // Returns the first item with this text, or null if the grid has none. The cast relies on the
    // page filling the grid with KVRCloudListWidgetItem objects.
    KVRCloudListWidgetItem* Item(const QString& text) const
    {
        for (int i = 0; i < grid->count(); ++i)
            if (grid->item(i)->text() == text)
                return static_cast<KVRCloudListWidgetItem*>(grid->item(i));
        return nullptr;
    }
    void DoubleClick(const QString& text)
    {
        KVRCloudListWidgetItem* item = Item(text);
        // A failed assertion here leaves only this helper; the calling test goes on.
        ASSERT_NE(item, nullptr) << text.toStdString();
        // Makes the item current first, as a real double click would, since the signal is emitted
        // by hand.
        grid->setCurrentItem(item);
        emit grid->itemDoubleClicked(item);
    }
    QStringList Crumbs() const
    {
        QStringList texts;
        for (KVRNavigateClickedLabel* label : bar->GetLabels())
            texts << label->text();
        return texts;
    }
    void ClickCrumb(int index)
    {
        // value() yields null for an index past the end, so a missing breadcrumb fails the
        // assertion instead of reading outside the list.
        KVRNavigateClickedLabel* label = bar->GetLabels().value(index);
        ASSERT_NE(label, nullptr);
        emit label->Clicked(label);
    }
    void Search(const QString& text)
    {
        search->setText(text);
        // The query starts with entered(), not with the new text: two calls of this helper produce
        // exactly two requests.
        emit search->entered();
    }
    void OpenContainingFolder(const QString& text)
    {
        // The action gets no item of its own and works on the current one, so the selection has to
        // come first.
        grid->setCurrentItem(Item(text));
        for (QAction* action : page.findChildren<QAction*>())
            if (action->text() == QStringLiteral("打开所在目录"))
                action->trigger();
    }
    // Back stack, breadcrumbs and current folder, to compare states.
    QString State() const
    {
        QStringList crumbs;
        for (const KVRNavigateBarInfo& info : page.GetNavigateList())
            crumbs << info.strNodeGuid + "=" + info.strNodeName;
        // An empty id in the back stack remains visible as a trailing comma: the root followed by
        // a search page reads as the root's id and a comma.
        return "back[" + page.GetLastRootNodeIDList().join(",") + "] crumbs[" + crumbs.join(",") + "] current " +
               page.GetCurrentRootNodeID();
    }

    // Declared before the page, so it is built earlier and destroyed later than the page whose
    // messages it answers.
    ScriptedPrompts prompts;
    CloudDataPage page;
    KVRCloudListWidget* grid = nullptr;
    KVREnteredLineEdit* search = nullptr;
    KVRNavigateBarWidget* bar = nullptr;
    KVRControlToolButton* newFolder = nullptr;
    KVRControlToolButton* upload = nullptr;
    QPushButton* back = nullptr;
};

} // namespace

TEST_F(CloudDataWidget, OpeningGoingBackAndBreadcrumbs)
{
    QSignalSpy records(&page, &KVRCloudDataWidget::SignalRecordUserOperation);
    EXPECT_EQ(GridTexts(), QStringList({"A"}));
    DoubleClick("A");
    EXPECT_EQ(GridTexts(), QStringList({"B", "roads.kml"}));
    DoubleClick("B");
    // Each step down pushes the folder being left: first layers, then a. The current folder b is
    // not on the stack itself.
    EXPECT_EQ(page.GetLastRootNodeIDList(), QStringList({layers, a}));
    EXPECT_EQ(page.GetCurrentRootNodeID(), b);
    EXPECT_EQ(Crumbs(), QStringList({QStringLiteral("云端图层"), "/ A", "/ B"}));

    back->click();
    EXPECT_EQ(page.GetCurrentRootNodeID(), a);
    EXPECT_EQ(page.GetLastRootNodeIDList(), QStringList({layers}));
    EXPECT_EQ(Crumbs(), QStringList({QStringLiteral("云端图层"), "/ A"}));
    EXPECT_EQ(GridTexts(), QStringList({"B", "roads.kml"}));
    EXPECT_TRUE(back->isEnabled());

    // A file is not opened; the current folder's own breadcrumb does nothing.
    const int listings = Count(kChildren);
    DoubleClick("roads.kml");
    ClickCrumb(1);
    EXPECT_EQ(Count(kChildren), listings);
    EXPECT_EQ(page.GetCurrentRootNodeID(), a);
    EXPECT_TRUE(records.isEmpty());

    // Jumping to the first breadcrumb empties the back stack instead of pushing a, and it is the
    // only step here that posts a record.
    ClickCrumb(0);
    EXPECT_TRUE(page.GetLastRootNodeIDList().isEmpty());
    EXPECT_EQ(Crumbs(), QStringList({QStringLiteral("云端图层")}));
    EXPECT_EQ(page.GetCurrentRootNodeID(), layers);
    EXPECT_EQ(GridTexts(), QStringList({"A"}));
    ASSERT_EQ(records.count(), 1);
    EXPECT_EQ(records[0][0].toString(), "0037");

    const QString before = State();
    back->click();
    EXPECT_EQ(State(), before);
    // The one extra listing belongs to the breadcrumb click. Going back with an empty stack sends
    // nothing and changes nothing.
    EXPECT_EQ(Count(kChildren), listings + 1);
    EXPECT_TRUE(prompts.Requests().isEmpty());
}

TEST_F(CloudDataWidget, SearchPageAndLeavingIt)
{
    DoubleClick("A");
    const QString before = State();
    const QStringList crumbsBefore = Crumbs();
    const QString searchCrumb = QStringLiteral("“x”的搜索结果");

    Search("x");
    Search("x");
    // A search page is represented by an empty id on the back stack. The second search must not
    // push another one, or going back would need two steps.
    EXPECT_EQ(page.GetLastRootNodeIDList(), QStringList({layers, QString()}));
    EXPECT_EQ(page.GetLastRootNodeIDList().count(QString()), 1);
    EXPECT_EQ(page.GetNavigateList().last().strNodeName, searchCrumb);
    // The list keeps the path, root and A, plus the search entry, while the bar shows only the
    // last. Leaving the search can thus restore the old breadcrumbs.
    EXPECT_EQ(page.GetNavigateList().size(), 3);
    EXPECT_EQ(Crumbs(), QStringList({searchCrumb}));
    EXPECT_TRUE(page.IsSearchPage());
    EXPECT_FALSE(newFolder->isEnabled());
    EXPECT_FALSE(upload->isEnabled());
    EXPECT_TRUE(search->isEnabled());
    EXPECT_EQ(GridTexts(), QStringList({"x-ray", "pix.shp"}));
    const QList<TestSupport::HttpRequest> queries = cloud.RequestsOf(kLikeName);
    ASSERT_EQ(queries.size(), 2);
    const auto form = TestSupport::FakeCloud::DecodeForm(queries.last().body);
    // The query names the layer root although the search began in A, so it covers the whole tree.
    EXPECT_TRUE(form.contains({"nodeGuid", layers}));
    EXPECT_TRUE(form.contains({"nodeName", "x"}));

    // The search breadcrumb runs the search again.
    ClickCrumb(0);
    EXPECT_EQ(cloud.RequestsOf(kLikeName).size(), 3);
    EXPECT_EQ(page.GetLastRootNodeIDList().count(QString()), 1);

    // Emptying the box is enough to leave the search page, without pressing enter.
    search->clear();
    EXPECT_EQ(State(), before);
    EXPECT_EQ(Crumbs(), crumbsBefore);
    EXPECT_EQ(GridTexts(), QStringList({"B", "roads.kml"}));
    EXPECT_TRUE(newFolder->isEnabled());
    EXPECT_TRUE(upload->isEnabled());

    // An empty box on a normal page sends nothing.
    const int listings = Count(kChildren);
    emit search->entered();
    // The action inside the edit is a second way to start a search and must ignore an empty box
    // too.
    search->actions().first()->trigger();
    EXPECT_EQ(Count(kChildren), listings);
    EXPECT_EQ(cloud.RequestsOf(kLikeName).size(), 3);
    EXPECT_EQ(State(), before);
}

TEST_F(CloudDataWidget, ContainingFolderOfASearchResult)
{
    Search("B");
    ASSERT_EQ(GridTexts(), QStringList({"B"}));
    OpenContainingFolder("B");
    // The path is rebuilt from the root, not from where the search began: B lies in A, so a
    // becomes current and layers goes on the stack.
    EXPECT_EQ(page.GetLastRootNodeIDList(), QStringList({layers}));
    EXPECT_EQ(Crumbs(), QStringList({QStringLiteral("云端图层"), "/ A"}));
    EXPECT_EQ(page.GetNavigateList().first().strNodeGuid, layers);
    EXPECT_EQ(page.GetCurrentRootNodeID(), a);
    EXPECT_EQ(GridTexts(), QStringList({"B", "roads.kml"}));
    EXPECT_TRUE(search->text().isEmpty());
    EXPECT_TRUE(newFolder->isEnabled());

    // On a search page a double click on a folder opens the folder that holds it.
    Search("x-ray");
    DoubleClick("x-ray");
    EXPECT_EQ(page.GetLastRootNodeIDList(), QStringList({layers, a}));
    EXPECT_EQ(Crumbs(), QStringList({QStringLiteral("云端图层"), "/ A", "/ B"}));
    EXPECT_EQ(page.GetCurrentRootNodeID(), b);
    // One parent lookup for each of the two results located in this test.
    EXPECT_EQ(cloud.RequestsOf(kParents).size(), 2);
}

TEST_F(CloudDataWidget, FailedRequestsKeepThePath)
{
    DoubleClick("A");
    const QString before = State();
    cloud.SetScript(kChildren, FakeCloudScript::Status(500));
    DoubleClick("B");
    // The new folder may enter the stack and the breadcrumbs only once its listing has arrived,
    // otherwise they would no longer match the grid.
    EXPECT_EQ(State(), before);
    EXPECT_EQ(GridTexts(), QStringList({"B", "roads.kml"}));
    // The failed step back must not pop the stack either, so the same step can be tried again.
    back->click();
    EXPECT_EQ(State(), before);
    EXPECT_TRUE(back->isEnabled());

    // Leaving a search page whose folder cannot be listed stays on it.
    cloud.ClearScript(kChildren);
    Search("x");
    const QString searching = State();
    cloud.SetScript(kChildren, FakeCloudScript::Status(500));
    back->click();
    EXPECT_EQ(State(), searching);
    EXPECT_FALSE(newFolder->isEnabled());

    // Now the parent lookup fails as well, so no path to the result is known and the search page
    // has to stay as it is.
    cloud.SetScript(kParents, FakeCloudScript::Status(500));
    OpenContainingFolder("x-ray");
    EXPECT_EQ(State(), searching);
    EXPECT_FALSE(newFolder->isEnabled());
    EXPECT_TRUE(prompts.Texts().contains(QStringLiteral("网络君好像挂了，等会再试试看！")));

    // Drops the messages of the failures above, so that the count of one below belongs to the
    // search alone.
    prompts.Clear();
    cloud.SetScript(kLikeName, FakeCloudScript::Status(500));
    Search("pix");
    ASSERT_EQ(prompts.Requests().size(), 1);
    EXPECT_EQ(prompts.Requests()[0].title, QStringLiteral("有点问题"));
    EXPECT_EQ(prompts.Requests()[0].text, QStringLiteral("啊哈，服务器是不是挂了，等会儿再搜吧！"));
}

TEST_F(CloudDataWidget, FailedListingShowsTheNetworkMessage)
{
    cloud.SetScript(kChildren, FakeCloudScript::Status(500));
    page.SetCurrentRootNodeID(a);
    // Unlike a double click, setting the folder directly keeps the new id even though its listing
    // failed, with an empty grid.
    EXPECT_EQ(page.GetCurrentRootNodeID(), a);
    EXPECT_EQ(grid->count(), 0);
    ASSERT_EQ(prompts.Requests().size(), 1);
    EXPECT_EQ(prompts.Requests()[0].title, QStringLiteral("呃，有情况"));
    EXPECT_EQ(prompts.Requests()[0].text, QStringLiteral("网络君好像挂了，等会再试试看！"));
}

TEST_F(CloudDataWidget, RestoredPathFromADialog)
{
    // The path is handed over in parts: the stack takes only the ancestors layers and a, the
    // breadcrumbs also include b, and the refresh then lists b.
    page.SlotSetLastRootNodeIDList({layers, a});
    page.SlotReInitNavigateBar({{layers, QStringLiteral("云端图层")}, {a, "A"}, {b, "B"}});
    page.SlotRefreshCurPage(b);
    EXPECT_EQ(Crumbs(), QStringList({QStringLiteral("云端图层"), "/ A", "/ B"}));
    EXPECT_EQ(GridTexts(), QStringList({"x-ray", "pix.shp"}));
    ClickCrumb(1);
    // Clicking the middle breadcrumb cuts the stack back to what lies above a.
    EXPECT_EQ(page.GetLastRootNodeIDList(), QStringList({layers}));
    EXPECT_EQ(page.GetCurrentRootNodeID(), a);
}
