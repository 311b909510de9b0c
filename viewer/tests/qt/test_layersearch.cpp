// The layer search tab over layers loaded through a started scene tree: matching by the case
// forms of the names, the result tree, visibility mirrored into the scene tree, and saving the
// matches through a temporary layer.
#include "treeinteractionfixture.h"

#include "tool/kvrtreewidgettool.h"
#include "widget/kvrlayersearchwidget.h"

#include "ekfile.h"
#include "ekgeometry.h"
#include "eklayer.h"
#include "eklayers.h"

#include "scriptedprompts.h"
#include "testfiles.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeWidget>

#include <memory>

using namespace KVR;
using namespace TreeInteractionTest;

namespace {

// Compared as a whole with the filter of the save dialog, so the order of the entries and the
// double semicolons between them count too.
const char* const kSaveFilter =
    "KML数据(*.kml);;KMZ数据(*.kmz);;矢量数据(*.zgd);;矢量数据(*.shp);;矢量数据(*.dxf);;矢量数据(*.tab);;"
    "矢量数据(*.dgn);;矢量数据(*.gml);;支持格式(*.zgd *.kml *.kmz *.shp *.dxf *.tab *.dgn *.gml);;其它格式(*.*)";

// Gives each test a search widget over two loaded layers: a point layer with "Road" and "Bridge",
// and a KML layer with the line "road 2". The helpers work the widget through its child controls,
// as a user would, and read the outcome from its result tree, its label and the recorded operation
// codes.
class LayerSearch : public TreeInteractionTest::TreeInteractionTest
{
protected:
    void SetUp() override
    {
        TreeInteractionTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be asked
        // for here before the scene tree is used.
        if (HasFatalFailure())
            return;
        roads = LoadPoints("roads.shp", {"Road", "Bridge"});
        ASSERT_NE(roads, nullptr);
        // "road 2" is a line inside a folder of a KML layer.
        lines = LoadKmlText("lines.kml", "<Folder><name>道路</name><Placemark><name>road 2</name><LineString>"
                                         "<coordinates>116.1,39.1,0 116.2,39.2,0</coordinates></LineString>"
                                         "</Placemark></Folder>");
        ASSERT_NE(lines, nullptr);
        widget = std::make_unique<KVRLayerSearchWidget>();
        widget->SetEngine(&engine);
        // The spy needs a live widget, so it is made last; loading the layers above is not in its
        // count.
        m_records = std::make_unique<QSignalSpy>(widget.get(), &KVRLayerSearchWidget::SignalRecordUserOperation);
    }
    void TearDown() override
    {
        // The widget goes first, so that it and its result items, which point at features, do not
        // outlive what the base teardown releases.
        widget.reset();
        TreeInteractionTest::TearDown();
    }

    // Wraps the body in a complete KML document, writes it under the given name and loads it
    // through the scene tree's model. Returns the layer's item in the scene tree, or null when the
    // file could not be written.
    KVRQTreeWidgetItem* LoadKmlText(const QString& fileName, const QByteArray& body)
    {
        const QString path = Path(fileName);
        const QByteArray kml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml xmlns=\"http://www.opengis.net/kml/2.2\">"
                               "<Document>" + body + "</Document></kml>\n";
        if (!TestSupport::WriteFile(path, kml))
            return nullptr;
        tree->GetTreeModel()->AddLayerData({path});
        return LayerItem(path);
    }

    // The buttons are told apart by their tool tips. An unknown tip gives null, and the callers
    // here use the result unchecked, so a changed tip has to be changed in the tests as well.
    QPushButton* Button(const char* tip) const
    {
        for (QPushButton* button : widget->findChildren<QPushButton*>())
            if (button->toolTip() == QString::fromUtf8(tip))
                return button;
        return nullptr;
    }
    void Search(const QString& keyword)
    {
        widget->findChild<QLineEdit*>()->setText(keyword);
        Button("搜索")->click();
    }
    QTreeWidget* Results() const { return widget->findChild<QTreeWidget*>(); }
    // Null while the result tree is empty, because topLevelItem(0) is then null and the cast
    // passes that on. ResultTexts and Result rely on this to cope with a search without matches.
    KVRQTreeWidgetItem* Root() const { return dynamic_cast<KVRQTreeWidgetItem*>(Results()->topLevelItem(0)); }
    QStringList ResultTexts() const { return Root() ? ChildTexts(Root()) : QStringList(); }
    KVRQTreeWidgetItem* Result(const QString& text) const
    {
        for (int i = 0; Root() && i < Root()->childCount(); ++i)
            if (Root()->child(i)->text(0) == text)
                return Root()->child(i);
        return nullptr;
    }
    QString Status() const { return widget->findChild<QLabel*>()->text(); }
    QStringList Records() const
    {
        // The first argument of the signal is the operation code: "0206" for a search and "0207"
        // for a successful save.
        QStringList codes;
        for (const auto& record : *m_records)
            codes << record[0].toString();
        return codes;
    }
    QString TempLayerPath() const { return sceneEngine.appData.Path() + "/Orvanta/TempSearchLayer.kml"; }
    // Each match is still one of its own layer's features.
    void ExpectMatchesAtHome(const QList<EKC::EKFeature*>& matches)
    {
        for (EKC::EKFeature* feature : matches) {
            EKC::EKFeatureArray own;
            // The list has to include features inside folders, since "road 2" lies in one.
            // Pointers are compared, so a copy with the same name would not count as the same
            // feature.
            feature->GetLayer()->GetAllFeature(own, true);
            bool found = false;
            for (int i = 0; i < own.GetSize(); ++i)
                found = found || own[i] == feature;
            EXPECT_TRUE(found) << feature->GetName().Cstr();
        }
    }

    KVRQTreeWidgetItem* roads = nullptr;
    KVRQTreeWidgetItem* lines = nullptr;
    std::unique_ptr<KVRLayerSearchWidget> widget;
    std::unique_ptr<QSignalSpy> m_records;
};

} // namespace

// A name matches when the keyword occurs in it as written, in lower case or in upper case; the
// keyword itself is not converted. "ROAD" is thus found in "ROAD 2" and "ROAD", while "Road" is in
// no form of "road 2". For "road", the lower-case form of "Road" is an exact match and is listed
// below the partial one. The last keyword is the name of a folder, which is not listed.
TEST_F(LayerSearch, KeywordsFindNamesInTheirCaseForms)
{
    struct Case
    {
        const char* keyword;
        QStringList listed; // top first: partial matches, then exact ones
    };
    const Case cases[] = {
        {"road", {"road 2", "Road"}},
        // Found through the upper-case forms.
        {"ROAD", {"road 2", "Road"}},
        // The keyword keeps its case: only "Road" holds it in one of the forms.
        {"Road", {"Road"}},
        {"idg", {"Bridge"}},
        {"道路", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyword);
        // The spy keeps adding up, so it is emptied for each keyword; the exact comparison below
        // then proves one record per search, also for a search that finds nothing.
        m_records->clear();
        Search(QString::fromUtf8(c.keyword));
        EXPECT_EQ(Records(), QStringList{"0206"});
        if (c.listed.isEmpty()) {
            EXPECT_EQ(Status(), "\t图层内未搜索到结果");
            // The widget is never shown here, so isVisible would be false for all its children.
            // isHidden tells whether this child was hidden itself.
            EXPECT_TRUE(Results()->isHidden());
            EXPECT_TRUE(Button("保存")->isHidden());
            continue;
        }
        ASSERT_NE(Root(), nullptr);
        EXPECT_EQ(Results()->topLevelItemCount(), 1);
        EXPECT_EQ(Root()->text(0), "搜索结果");
        EXPECT_EQ(Root()->GetType(), 0);
        EXPECT_FALSE(Root()->IsRenamable());
        EXPECT_EQ(Root()->checkState(0), Qt::Checked);
        EXPECT_EQ(ResultTexts(), c.listed);
        EXPECT_FALSE(Results()->isHidden());
        EXPECT_FALSE(Button("保存")->isHidden());
        EXPECT_TRUE(widget->findChild<QLabel*>()->isHidden());
    }
}

TEST_F(LayerSearch, MatchItemsStandForTheirFeatures)
{
    Search("road");
    // The check mark is taken from the feature when an item is built, so the feature is hidden
    // first and a second search builds new items. Items from the first search are not used after
    // that.
    FeatureOf(Result("road 2"))->SetVisible(false);
    Search("road");
    KVRTreeWidgetTool tool;
    for (const char* name : {"Road", "road 2"}) {
        SCOPED_TRACE(name);
        KVRQTreeWidgetItem* item = Result(name);
        ASSERT_NE(item, nullptr);
        auto* feature = static_cast<EKC::EKFeature*>(item->GetData());
        ASSERT_NE(feature, nullptr);
        EXPECT_EQ(item->checkState(0), feature->IsVisible() ? Qt::Checked : Qt::Unchecked);
        // The list is flat: "road 2" sits directly below the root although its feature lies in a
        // folder.
        EXPECT_EQ(item->childCount(), 0);
        QIcon icon;
        tool.SetGeometryIcon(feature->GetGeometry(), icon);
        // Without this, two empty images would compare equal below and the icon check would prove
        // nothing. The icons are compared by their pixels because QIcon has no equality operator.
        ASSERT_FALSE(icon.isNull());
        EXPECT_EQ(item->icon(0).pixmap(16, 16).toImage(), icon.pixmap(16, 16).toImage());
    }
    EXPECT_EQ(Result("Road")->GetType(), int(KVRIK_MARKER));
    EXPECT_EQ(Result("road 2")->GetType(), int(KVRIK_POLYLINE));
    EXPECT_EQ(Result("road 2")->checkState(0), Qt::Unchecked);

    // Double-clicking the root flies nowhere and changes nothing.
    emit Results()->itemDoubleClicked(Root(), 0);
    EXPECT_EQ(ResultTexts(), (QStringList{"road 2", "Road"}));
}

// The layer is left out by its file name, whatever the case of its letters. Its placemark "road
// mark" would match the keyword, so it would show up in the results if the layer were searched.
TEST_F(LayerSearch, SearchPositionLayerIsNotSearched)
{
    for (const char* name : {"TempSearchPosLayer.kml", "tempsearchposlayer.KML"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(QDir().mkpath(sceneEngine.appData.Path() + "/Orvanta"));
        const QString path = sceneEngine.appData.Path() + "/Orvanta/" + name;
        ASSERT_TRUE(TestSupport::WriteFile(path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml "
                                                 "xmlns=\"http://www.opengis.net/kml/2.2\"><Document><Placemark><name>"
                                                 "road mark</name><Point><coordinates>116,39,0</coordinates></Point>"
                                                 "</Placemark></Document></kml>\n"));
        // Proves that the layer is really loaded; otherwise its absence from the results would say
        // nothing.
        ASSERT_NE(AddLayer(path), nullptr);
        Search("road");
        EXPECT_EQ(ResultTexts(), (QStringList{"road 2", "Road"}));
    }
}

TEST_F(LayerSearch, EmptyKeywordClearsAndStillPosts)
{
    Search("road");
    // Makes sure there are results to clear, so that the empty tree below comes from the empty
    // keyword.
    ASSERT_EQ(ResultTexts().size(), 2);
    Search("");
    EXPECT_EQ(Results()->topLevelItemCount(), 0);
    EXPECT_TRUE(Button("保存")->isHidden());
    EXPECT_EQ(Records(), (QStringList{"0206", "0206"}));
    // Nothing to save now.
    ScriptedPrompts prompts;
    // click() works on a hidden button as long as it is enabled, so the handler itself has to stop
    // when there are no matches. The prompts object is in place beforehand to catch a dialog.
    Button("保存")->click();
    EXPECT_TRUE(prompts.Requests().isEmpty());
}

TEST_F(LayerSearch, CheckMarksShowAndHideAndTheSceneTreeFollows)
{
    // Connects the widget to the scene tree by hand, as the fixture does not. The tree gets the
    // result item and updates its own item for the same feature.
    QObject::connect(widget.get(), SIGNAL(SignalTreeItemSynByItemCheckedChanged(QTreeWidgetItem*)), tree.get(),
                     SLOT(SlotTreeItemSynByItemCheckedChanged(QTreeWidgetItem*)));
    QList<QTreeWidgetItem*> synced;
    QObject::connect(widget.get(), &KVRLayerSearchWidget::SignalTreeItemSynByItemCheckedChanged,
                     [&](QTreeWidgetItem* item) { synced << item; });
    Search("Road");
    KVRQTreeWidgetItem* match = Result("Road");
    ASSERT_NE(match, nullptr);
    auto* feature = static_cast<EKC::EKFeature*>(match->GetData());
    // The scene tree has a separate item for the feature; the two are matched by the feature
    // pointer they both carry.
    KVRQTreeWidgetItem* own = tree->GetItemByData(feature, tree->GetLayerRootItem());
    ASSERT_NE(own, nullptr);
    ASSERT_TRUE(feature->IsVisible());

    match->setCheckState(0, Qt::Unchecked);
    EXPECT_FALSE(feature->IsVisible());
    // Exactly one signal, so the scene tree's update of its own item does not come back as a
    // second change.
    EXPECT_EQ(synced, QList<QTreeWidgetItem*>{match});
    EXPECT_EQ(own->checkState(0), Qt::Unchecked);

    match->setCheckState(0, Qt::Checked);
    EXPECT_TRUE(feature->IsVisible());
    EXPECT_EQ(own->checkState(0), Qt::Checked);

    // The root's marks go down the tree but reach no feature.
    Search("road");
    // The search before this rebuilt the results, so the items are looked up anew and match is no
    // longer used; feature belongs to the layer and stays valid.
    Root()->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(Result("Road")->checkState(0), Qt::Unchecked);
    EXPECT_TRUE(feature->IsVisible());
    EXPECT_TRUE(FeatureOf(Result("road 2"))->IsVisible());
}

// Each pass answers the prompts for one target, then checks which prompts came in which order,
// what was recorded, and that the scene has the same layers and features as before. The passes
// share one search and one widget, so a save must leave the matches fit for the next one.
TEST_F(LayerSearch, SavingGoesThroughATemporaryLayer)
{
    const QString folder = Path("out");
    ASSERT_TRUE(QDir().mkpath(folder));
    // A regular file cannot hold other files, so a target below it makes the save fail.
    ASSERT_TRUE(TestSupport::WriteFile(Path("plain.txt"), "x"));
    struct Case
    {
        const char* what;
        QString target; // empty: cancelled
        bool warned;
        bool saved;
    };
    const Case cases[] = {
        {"cancelled", QString(), false, false},
        {"kml", folder + "/matches.kml", false, true},
        {"points and lines to a shapefile", folder + "/matches.shp", true, true},
        {"below a regular file", Path("plain.txt") + "/matches.kml", false, false},
    };
    Search("road");
    const QList<EKC::EKFeature*> matches = {FeatureOf(Result("Road")), FeatureOf(Result("road 2"))};
    const int layerCount = Layers()->GetLayerCount();
    // Set only by a successful save. The cancelled and the first KML pass find it empty, so the
    // dialog's starting folder is first compared in the shapefile pass.
    QString lastFolder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_records->clear();
        // Starts as true so that the check after the click also fails when the warning never came.
        bool targetExistedAtWarning = true;
        ScriptedPrompts prompts([&](const KVRPromptRequest& request) -> QVariant {
            // An invalid variant stands for a cancelled dialog. The other prompts are all answered
            // with Yes.
            if (request.kind == KVRPromptRequest::SaveFile)
                return c.target.isEmpty() ? QVariant() : ScriptedPrompts::SaveAnswer(c.target, QString());
            // Looks into the folder while the warning is open: no .shp or .dbf file may be there
            // yet, so the user is warned before anything is written.
            if (request.text.startsWith("您所导出的元素包含多种类型"))
                targetExistedAtWarning = !QDir(folder).entryList({"*.shp", "*.dbf"}).isEmpty();
            return int(QMessageBox::Yes);
        });
        Button("保存")->click();

        ASSERT_FALSE(prompts.Requests().isEmpty());
        const KVRPromptRequest& dialog = prompts.Requests()[0];
        EXPECT_EQ(dialog.kind, KVRPromptRequest::SaveFile);
        EXPECT_EQ(dialog.text, "另存数据");
        EXPECT_EQ(dialog.filter, QString::fromUtf8(kSaveFilter));
        // The folder of the last save is the next dialog's start.
        if (!lastFolder.isEmpty())
            EXPECT_EQ(dialog.initial.toString(), lastFolder);
        if (c.saved)
            lastFolder = folder;
        QStringList after;
        // Request 0 is the save dialog, so this gathers what followed it: nothing after a cancel,
        // one message for a KML target, and the warning and then the result for the shapefile.
        for (int i = 1; i < prompts.Requests().size(); ++i)
            after << prompts.Requests()[i].text;
        QStringList expected;
        if (c.warned)
            expected << "您所导出的元素包含多种类型，shpfile是单类型图层，将为您分开保存！";
        if (!c.target.isEmpty())
            expected << (c.saved ? "保存成功" : "保存失败！");
        EXPECT_EQ(after, expected);
        if (c.warned)
            EXPECT_FALSE(targetExistedAtWarning);
        if (!c.target.isEmpty()) {
            const KVRPromptRequest& told = prompts.Requests().last();
            EXPECT_EQ(told.title, "提示");
            if (c.saved) {
                EXPECT_EQ(told.standardButtons, QMessageBox::Yes | QMessageBox::No);
                EXPECT_EQ(told.initial.toInt(), int(QMessageBox::Yes));
            }
        }
        EXPECT_EQ(Records(), c.saved ? QStringList{"0207"} : QStringList());
        // The temporary layer has to be gone after every outcome, a cancelled or failed save
        // included, or it would stay behind in the scene.
        EXPECT_EQ(Layers()->GetLayerCount(), layerCount);
        EXPECT_EQ(Layers()->GetLayer(TempLayerPath().toUtf8().constData()), nullptr);
        ExpectMatchesAtHome(matches);
    }
    // Read after all passes: the KML file holds both matches, and the later saves have not
    // disturbed it.
    EXPECT_EQ(FieldValues(folder + "/matches.kml", "Name").size(), 2);
}
