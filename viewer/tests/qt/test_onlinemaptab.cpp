// The online map tab: map-source buttons and menus, the built-in Google sources and their
// servers, adding definitions to the scene, the history imagery switch and the map-source update.
#include "scenetreefixture.h"

#include "dialog/kvrupdatemapsourcedialog.h"
#include "tool/kvrgooglemapsources.h"
#include "tool/kvrhistoryimagetool.h"
#include "tool/kvronlinesettings.h"
#include "tool/kvrzipparts.h"
#include "widget/kvronlinemaptabwidget.h"
#include "widget/kvrribbonbutton.h"
#include "widget/kvrribboncontrolwidget.h"
#include "widget/kvrribbontabgroupwidget.h"
#include "window/kvrglobals.h"

#include "ekhudsliderbar.h"
#include "ekrenderlists.h"
#include "loopbackhttpserver.h"
#include "ribbonbuttonlookup.h"
#include "servicesini.h"

#include <QAction>
#include <QDirIterator>
#include <QMenu>
#include <QSplitter>
#include <QTabWidget>
#include <QTextCodec>
#include <QXmlStreamReader>
#include <quazip.h>

using namespace KVR;
using KVR::KVRPromptRequest;

namespace {

// Holds one tab on the engine and tree of the base fixture. Tests lay out the map-source folders
// first and call Build afterwards, because the buttons and menus show what was on disk when they
// were built. What the tab reports is then read from tabRecords, and what it asks the user from
// the base fixture's prompts.
class OnlineMapTab : public SceneTreeTest::SceneTreeTest
{
protected:
    void SetUp() override
    {
        SceneTreeTest::SetUp();
        // The login flag is a global that outlives the test, so its old value is kept for
        // TearDown. Tests run as a logged-in user unless they clear the flag themselves.
        m_bWasLoggedIn = g_bLoggedIn;
        g_bLoggedIn = true;
    }
    void TearDown() override
    {
        // The tab was given raw pointers to the engine and the tree, so it goes before the base
        // fixture's tear-down runs.
        tab.reset();
        g_bLoggedIn = m_bWasLoggedIn;
        KVROnlineSettings::Reload();
        SceneTreeTest::TearDown();
    }

    // The tree's start-up load; before the tab is built the folder has no built-ins to load.
    void StartTree()
    {
        tree->SlotLoadUserData();
        // An ASSERT macro needs a void function and on failure leaves only this helper; the
        // calling test runs on.
        ASSERT_NE(tree->GetMyPlaceLayer(), nullptr);
    }

    // A tab on the test's engine and tree whose records are kept in tabRecords.
    KVROnLineMapTabWidget* Build(bool withTree = true)
    {
        // On a second call the new tab is constructed before the assignment destroys the old one.
        // A test that needs the old tab gone first has to reset the pointer itself.
        tab = std::make_unique<KVROnLineMapTabWidget>(&mainWindow);
        tab->SetEngine(&engine);
        if (withTree)
            tab->SetSceneDataTreeWidget(tree.get());
        // Only the operation code is kept. The connection is made last, so anything the tab
        // reported while being constructed or given its engine and tree is not in tabRecords.
        QObject::connect(tab.get(), &KVRRibbonTabWidget::SignalRecordUserOperation,
                         [this](const QString& operation, const QString&, const QString&) { tabRecords << operation; });
        return tab.get();
    }

    // Source folders below the map-source folder, each with the definitions named (paths below
    // the source, "" for none).
    void MakeSource(const QString& name, const QStringList& files = {})
    {
        // The name is appended directly, so MapSources() must end in a slash. Without files the
        // source stays an empty folder, which is how a button without a menu is produced.
        ASSERT_TRUE(QDir().mkpath(MapSources() + name));
        for (const QString& file : files)
            WriteMapSource(name + "/" + file);
    }

    // Ends in a slash so that callers can append a file name. The tab fills this folder itself
    // when it is built.
    QString Google() const { return MapSources() + QString::fromUtf8("谷歌地图/"); }

    // Lists the panes in splitter order, so a title's position here is the index that Group takes.
    // Each pane is cast without a check and has to be a tab group.
    static QStringList GroupTitles(KVRRibbonTabWidget* pTab)
    {
        QStringList titles;
        for (int i = 0; i < pTab->GetSplitter()->count(); ++i)
            titles << static_cast<KVRRibbonTabGroupWidget*>(pTab->GetSplitter()->widget(i))->GetTitle();
        return titles;
    }
    // In these tests 0 is the Google group, 1 the online maps, 2 the source tools and 3 the group
    // that the configuration adds.
    static KVRRibbonTabGroupWidget* Group(KVRRibbonTabWidget* pTab, int index)
    {
        return static_cast<KVRRibbonTabGroupWidget*>(pTab->GetSplitter()->widget(index));
    }
    // findChildren follows the child lists and not the layout, so the order compared is normally
    // the one in which the buttons were added to the group.
    static QStringList ButtonTexts(QWidget* group)
    {
        QStringList texts;
        for (KVRRibbonButton* button : group->findChildren<KVRRibbonButton*>())
            texts << button->text();
        return texts;
    }
    // Submenus carry the prefix "menu:" so that a folder and a definition of the same name stay
    // distinct in the comparison. A separator would show up as an empty text.
    static QStringList ActionTexts(const QMenu* menu)
    {
        QStringList texts;
        for (QAction* action : menu->actions())
            texts << (action->menu() ? "menu:" + action->menu()->title() : action->text());
        return texts;
    }
    // Returns the first entry with the text, or null. Entries inside submenus are not searched.
    static QAction* Action(const QMenu* menu, const QString& text)
    {
        for (QAction* action : menu->actions())
            if (action->text() == text)
                return action;
        return nullptr;
    }
    // Null when the button, its menu or the entry is missing. The button is looked up in the
    // current tab on each call, so the helper still works after Build has replaced the tab.
    QAction* GoogleAction(const char* name) const
    {
        KVRRibbonButton* google = FindRibbonButton(tab.get(), QString::fromUtf8("谷歌地图"));
        return google && google->menu() ? Action(google->menu(), QString::fromUtf8(name)) : nullptr;
    }

    // Children of the definition's root as "name=text", decoded as GB18030.
    static QStringList Children(const QString& path)
    {
        QFile file(path);
        // An unreadable file becomes a one-entry list, so the comparison in the test fails with a
        // readable text.
        if (!file.open(QIODevice::ReadOnly))
            return {"<missing>"};
        const QByteArray bytes = file.readAll();
        QStringList children;
        // The bytes are decoded before the reader sees them, so an encoding named in the XML
        // declaration plays no part.
        QXmlStreamReader reader(QTextCodec::codecForName("GB18030")->toUnicode(bytes));
        // Enters the root element. Each later call then yields one child, provided the previous
        // child was read through to its end tag, and returns false at the end of the root.
        reader.readNextStartElement();
        while (reader.readNextStartElement()) {
            const QString name = reader.name().toString();
            // Range holds elements of its own, on which readElementText would stop with an error.
            // They are read one by one and folded into a single entry, such as
            // "Range(West=-180,East=180)" for two of them.
            if (name == "Range") {
                QStringList range;
                while (reader.readNextStartElement())
                    range << reader.name().toString() + "=" + reader.readElementText();
                children << "Range(" + range.join(',') + ")";
            } else {
                children << name + "=" + reader.readElementText();
            }
        }
        return children;
    }

    void WriteServerSettings(const QString& earth, const QString& tiles)
    {
        // The two-argument arg() fills both places in one pass, so a percent sequence within a
        // server address is not filled a second time.
        ASSERT_TRUE(TestSupport::WriteFile(KVROnlineSettings::FilePath(),
                                           QString("[OnlineMaps]\nGoogleEarthServer=%1\nGoogleMapTileServer=%2\n")
                                               .arg(earth, tiles)
                                               .toUtf8()));
        // Makes the new servers take effect at once, so the next Build writes them into the
        // definitions.
        KVROnlineSettings::Reload();
    }

    // A package at the update dialog's path holding the entries.
    void WritePackage(const QList<QPair<QString, QByteArray>>& entries)
    {
        const QString path = KVRUpdateMapSourceDialog::PackagePath();
        ASSERT_FALSE(path.isEmpty());
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QuaZip zip(path);
        ASSERT_TRUE(zip.open(QuaZip::mdCreate));
        // Entry names are passed on as they are, which lets a test put a climbing path such as
        // ../evil.zrc into the package.
        for (const auto& entry : entries)
            ASSERT_TRUE(KVRZipParts::Write(zip, entry.first, entry.second));
        // Closing writes the zip's central directory; until then the file cannot be read as a
        // package.
        zip.close();
    }

    // Folders left beside the map-source folder by an update.
    QStringList Leftovers() const
    {
        QStringList names = QDir(MapSources() + "..").entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        // Layer is the map-source folder itself. Everything else listed beside it counts as left
        // behind, plain files included.
        names.removeAll("Layer");
        return names;
    }

    // Declared before the tab because it is the tab's parent. Members are destroyed in reverse
    // order, so the tab goes first and the window does not delete a child that the unique_ptr
    // still owns.
    QWidget mainWindow;
    std::unique_ptr<KVROnLineMapTabWidget> tab;
    QStringList tabRecords;
    bool m_bWasLoggedIn = false;
};

} // namespace

// Twenty source folders are made for fifteen places: the four named ones and the first eleven of
// the numbered ones get a button. By code point 卫 and 天 would come before 百 and 高, so the expected
// order can only come from the pinyin (bai, gao, tian, wei, xiao).
TEST_F(OnlineMapTab, SourcesBecomeAtMostFifteenButtonsInPinyinOrderWithTheirMenus)
{
    MakeSource(QString::fromUtf8("天地图"), {QString::fromUtf8("天地图影像.zrc")});
    // The files are named out of order, and both .zrc and .zfp count as definitions. The
    // sub-folder's name has 25 characters, of which the menu title keeps the first 20.
    MakeSource(QString::fromUtf8("百度"), {"b.zrc", "a.zfp", QString::fromUtf8("一二三四五六七八九十甲乙丙丁戊己庚辛壬癸子丑寅卯辰/sub.zrc")});
    ASSERT_TRUE(TestSupport::WriteFile(MapSources() + QString::fromUtf8("百度/百度.png"), ToolkitTestSupport::SolidPng(QColor(Qt::red), 30, 30)));
    MakeSource(QString::fromUtf8("高德"));
    // Seven characters, of which the button shows five: 卫星影像服. The numbered names below are
    // exactly five long and stay whole.
    MakeSource(QString::fromUtf8("卫星影像服务站"), {"w.zrc"});
    for (int i = 1; i <= 16; ++i)
        MakeSource(QString::fromUtf8("小地图%1").arg(i, 2, 10, QChar('0')), {"x.zrc"});
    Build();

    EXPECT_EQ((QStringList{"谷歌数据", "在线地图", "图源工具"}), GroupTitles(tab.get()));
    EXPECT_EQ((QStringList{"谷歌地图", "谷歌历史影像"}), ButtonTexts(Group(tab.get(), 0)));
    EXPECT_EQ((QStringList{"图源更新"}), ButtonTexts(Group(tab.get(), 2)));
    QStringList expected{"百度", "高德", "天地图", "卫星影像服"};
    // The four buttons above plus these eleven make fifteen, so the folders numbered 12 to 16 get
    // none. The two-digit numbers make text order and number order agree.
    for (int i = 1; i <= 11; ++i)
        expected << QString::fromUtf8("小地图%1").arg(i, 2, 10, QChar('0'));
    EXPECT_EQ(expected, ButtonTexts(Group(tab.get(), 1)));

    // Sub-folders come first as submenus, then the folder's own definitions.
    KVRRibbonButton* baidu = FindRibbonButton(tab.get(), QString::fromUtf8("百度"));
    ASSERT_NE(baidu, nullptr);
    ASSERT_NE(baidu->menu(), nullptr);
    EXPECT_EQ((QStringList{"menu:一二三四五六七八九十甲乙丙丁戊己庚辛壬癸", "a", "b"}), ActionTexts(baidu->menu()));
    // The icon is the picture in the source folder that bears the folder's name. It is checked
    // through the style sheet, which holds its path.
    EXPECT_TRUE(baidu->styleSheet().contains(MapSources() + QString::fromUtf8("百度/百度.png")));
    KVRRibbonButton* gaode = FindRibbonButton(tab.get(), QString::fromUtf8("高德"));
    ASSERT_NE(gaode, nullptr);
    // A folder without definitions still gets its button, but with no menu and with the default
    // icon.
    EXPECT_EQ(gaode->menu(), nullptr);
    EXPECT_TRUE(gaode->styleSheet().contains(":/Images/kvr_icon/onLinemap/defaulticon.png"));

    // The Google button lists the built-ins, its own folder only.
    KVRRibbonButton* google = FindRibbonButton(tab.get(), QString::fromUtf8("谷歌地图"));
    ASSERT_NE(google, nullptr);
    ASSERT_NE(google->menu(), nullptr);
    EXPECT_EQ((QStringList{"谷歌地形", "谷歌卫星", "谷歌影像"}), ActionTexts(google->menu()));
    // Building the buttons and menus does not count as a user operation.
    EXPECT_TRUE(tabRecords.isEmpty());
}

TEST_F(OnlineMapTab, BuiltInsAreRestoredInFullWithTheServersOfTheSettings)
{
    // A legacy folder goes, read-only files and all.
    ASSERT_TRUE(TestSupport::WriteFile(MapSources() + QString::fromUtf8("谷歌/旧.zrc"), "old"));
    // Windows refuses to delete a file marked read-only, so removing the folder takes more than a
    // plain delete there.
    QFile::setPermissions(MapSources() + QString::fromUtf8("谷歌/旧.zrc"), QFileDevice::ReadOwner);
    Build();
    EXPECT_FALSE(QFileInfo::exists(MapSources() + QString::fromUtf8("谷歌")));
    EXPECT_TRUE(QFileInfo(Google() + QString::fromUtf8("谷歌地图.png")).isFile());

    // Children come in document order, so this comparison fixes the order of the elements as well
    // as their values. With no servers set, NetPath is present but empty.
    EXPECT_EQ((QStringList{"Version=0", "Name=天地图img", "GeoGridType=8", "SampleSize=256", "DataVersion=",
                           "DataType=", "LocalPath=", "NetPath=", "FileExt=jpeg",
                           "Range(West=-180,East=180,South=-90,North=90,LevelBegin=0,LevelEnd=20)"}),
              Children(Google() + QString::fromUtf8("谷歌影像.zrc")));
    // Web Mercator cannot reach the poles, so this range stops at 85 degrees where the other two
    // go to 90.
    EXPECT_EQ((QStringList{"Version=0", "Name=img", "GeoGridType=WebMercatorWGS84", "SampleSize=256", "FileExt=",
                           "DataVersion=", "DataType=urlformat", "TileRowDir=NorthToSouth", "LocalPath=",
                           "UrlParamOrder=X,Y,Z", "NetPath=",
                           "Range(West=-180,East=180,South=-85,North=85,LevelBegin=1,LevelEnd=20)"}),
              Children(Google() + QString::fromUtf8("谷歌卫星.zrc")));
    EXPECT_EQ((QStringList{"Version=0", "Name=geterrain", "GeoGridType=8", "SampleSize=129", "DataVersion=",
                           "FileExt=gett", "DataType=", "LocalPath=", "NetPath=",
                           "Range(West=-180,East=180,South=-90,North=90,LevelBegin=0,LevelEnd=20)"}),
              Children(Google() + QString::fromUtf8("谷歌地形.zrc")));

    // The servers set later reach the files at the next load; a lost definition brings all
    // three back, an edited one included.
    ASSERT_TRUE(QFile::remove(Google() + QString::fromUtf8("谷歌卫星.zrc")));
    // The edit is an XML comment behind the root element, where Children does not look. Only the
    // search of the raw bytes at the end shows that the file was written anew.
    ASSERT_TRUE(TestSupport::WriteFile(Google() + QString::fromUtf8("谷歌影像.zrc"),
                                       KVRGoogleMapSources::Document(QString::fromUtf8("谷歌影像")) + "<!-- edited -->"));
    // One address comes without a closing slash and one with it. The definitions must hold exactly
    // one either way: /earth turns into /earth/, and /tiles/ is followed directly by vt.
    WriteServerSettings("http://127.0.0.1:9/earth", "http://127.0.0.1:9/tiles/");
    // Destroys the first tab before the second is constructed, as with a new start of the program.
    tab.reset();
    Build();
    const QString earth = "NetPath=http://127.0.0.1:9/earth/";
    EXPECT_TRUE(Children(Google() + QString::fromUtf8("谷歌影像.zrc")).contains(earth));
    EXPECT_TRUE(Children(Google() + QString::fromUtf8("谷歌地形.zrc")).contains(earth));
    // The %d places stay in the file for column, row and level, in the X,Y,Z order that
    // UrlParamOrder names. The & signs read back plain because the XML reader resolves their
    // entities.
    EXPECT_TRUE(Children(Google() + QString::fromUtf8("谷歌卫星.zrc"))
                    .contains("NetPath=http://127.0.0.1:9/tiles/vt/lyrs=s&hl=zh-CN&x=%d&y=%d&z=%d"));
    QFile image(Google() + QString::fromUtf8("谷歌影像.zrc"));
    ASSERT_TRUE(image.open(QIODevice::ReadOnly));
    EXPECT_FALSE(image.readAll().contains("edited"));
}

TEST_F(OnlineMapTab, TheTreesStartUpLoadFindsTheBuiltIns)
{
    // The main window builds the tab before the tree's start-up load.
    Build();
    StartTree();
    QStringList layers;
    // A layer is named after the full path of its definition, so folder and extension are cut off
    // before comparing.
    for (int i = 0; i < Layers()->GetLayerCount(); ++i)
        layers << QFileInfo(QString::fromUtf8(Layers()->GetLayer(i)->GetName().Cstr())).completeBaseName();
    EXPECT_TRUE(layers.contains(QString::fromUtf8("谷歌影像"))) << layers.join(',').toStdString();
    EXPECT_TRUE(layers.contains(QString::fromUtf8("谷歌卫星"))) << layers.join(',').toStdString();
    // Of the three built-ins only 谷歌地形 is a terrain, and it has to land under the terrain root.
    EXPECT_EQ(tree->GetTerrainRootItem()->childCount(), 1);
}

TEST_F(OnlineMapTab, ChosenDefinitionsGoToTheTreeAsTerrainsOrLayers)
{
    MakeSource(QString::fromUtf8("天地图"), {"gone.zrc"});
    // Loading the tree before the tab exists keeps the built-ins out of it, so that the menu
    // entries below are what adds them.
    StartTree();
    Build();
    KVRQTreeWidgetItem* layerRoot = tree->GetLayerRootItem();
    KVRQTreeWidgetItem* terrainRoot = tree->GetTerrainRootItem();
    // The start-up load may already have filled the roots, so the checks count from these values
    // and not from zero.
    const int layersBefore = layerRoot->childCount();
    const int terrainsBefore = terrainRoot->childCount();

    ASSERT_NE(GoogleAction("谷歌地形"), nullptr);
    GoogleAction("谷歌地形")->trigger();
    EXPECT_EQ(layerRoot->childCount(), layersBefore);
    ASSERT_EQ(terrainRoot->childCount(), terrainsBefore + 1);
    // The tree files a terrain added from a definition file as a file terrain.
    EXPECT_EQ(terrainRoot->child(terrainsBefore)->GetType(), KVRIK_FILE_TERRAIN);

    GoogleAction("谷歌影像")->trigger();
    // A new layer goes in at the top, child(0), whereas the terrain above was appended at the end,
    // child(terrainsBefore).
    ASSERT_EQ(layerRoot->childCount(), layersBefore + 1);
    // And the layer by its engine type: online imagery.
    EXPECT_EQ(layerRoot->child(0)->GetType(), KVRIK_IMAGE_LAYER);
    EXPECT_EQ(QString::fromUtf8(static_cast<EKC::EKLayer*>(layerRoot->child(0)->GetData())->GetName().Cstr()),
              Google() + QString::fromUtf8("谷歌影像.zrc"));
    EXPECT_EQ(terrainRoot->childCount(), terrainsBefore + 1);
    EXPECT_TRUE(prompts.isEmpty());

    // Deleted after the menu was built.
    const QString gone = MapSources() + QString::fromUtf8("天地图/gone.zrc");
    // The menu entry outlives its file, so choosing it has to check the disk again. The prompt
    // then names the full path, and nothing is added to the tree.
    ASSERT_TRUE(QFile::remove(gone));
    KVRRibbonButton* source = FindRibbonButton(tab.get(), QString::fromUtf8("天地图"));
    ASSERT_TRUE(source && source->menu());
    Action(source->menu(), "gone")->trigger();
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].text, gone + QString::fromUtf8("不存在"));
    EXPECT_EQ(prompts[0].title, QString::fromUtf8("提示"));
    EXPECT_EQ(layerRoot->childCount(), layersBefore + 1);

    // Without a tree nothing happens at all.
    prompts.clear();
    // Replaces the tab but not the tree, so layerRoot stays valid and still shows whether
    // something was added.
    Build(false);
    GoogleAction("谷歌影像")->trigger();
    EXPECT_EQ(layerRoot->childCount(), layersBefore + 1);
    EXPECT_TRUE(prompts.isEmpty());
}

TEST_F(OnlineMapTab, HistorySwitchBindsTheImageryLayerToTheBar)
{
    auto* bar = new EKC::EKHudHistoryDataBar;
    bar->SetName("EKHistoryDataConrol");
    // Hidden at first, so that its being visible later is the work of the switch.
    bar->SetVisible(false);
    ASSERT_TRUE(scene->GetHudControlList()->Add(bar, true));
    StartTree();
    Build();
    KVRRibbonButton* history = FindRibbonButton(tab.get(), QString::fromUtf8("谷歌历史影像"));
    ASSERT_NE(history, nullptr);

    g_bLoggedIn = false;
    history->click();
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].text, QString::fromUtf8("查看历史影像需要先登录哦!"));
    EXPECT_EQ(history->text(), QString::fromUtf8("谷歌历史影像"));
    // The refused click leaves no trace: the text is unchanged and the tool has not been created.
    EXPECT_EQ(tab->GetHistoryImageTool(), nullptr);

    // No imagery layer yet: the built-in one is added first.
    g_bLoggedIn = true;
    ASSERT_EQ(Layers()->FindGeLayer(), nullptr);
    history->click();
    EXPECT_EQ(history->text(), QString::fromUtf8("关闭历史影像"));
    EKC::EKLayer* layer = Layers()->FindGeLayer();
    ASSERT_NE(layer, nullptr);
    // The name is the definition's path, which shows that the layer came from the built-in file.
    EXPECT_EQ(QString::fromUtf8(layer->GetName().Cstr()), Google() + QString::fromUtf8("谷歌影像.zrc"));
    KVRHistoryImageTool* tool = tab->GetHistoryImageTool();
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->GetHistoryLayer(), layer);
    EXPECT_TRUE(layer->IsHistroyDataUsed());
    EXPECT_TRUE(layer->IsVisible());
    EXPECT_TRUE(bar->IsVisible());
    EXPECT_EQ(bar->GetHistroyDataLayer(), layer);
    // Already on: asked again, nothing more is added.
    const int layerCount = Layers()->GetLayerCount();
    // Called directly and not through the button, so it leaves no record and the list at the end
    // still has two entries.
    EXPECT_TRUE(tool->OpenHistoryImage());
    EXPECT_EQ(Layers()->GetLayerCount(), layerCount);

    history->click();
    EXPECT_EQ(history->text(), QString::fromUtf8("谷歌历史影像"));
    // Switching off keeps the layer in the scene; it only stops using history data and is unbound
    // from the bar and the tool.
    EXPECT_FALSE(layer->IsHistroyDataUsed());
    EXPECT_FALSE(bar->IsVisible());
    EXPECT_EQ(bar->GetHistroyDataLayer(), nullptr);
    EXPECT_EQ(tool->GetHistoryLayer(), nullptr);
    // 0053 stands for the click that switched on and 0054 for the one that switched off. The click
    // refused for lack of a login is not recorded.
    EXPECT_EQ((QStringList{"0053", "0054"}), tabRecords);
    EXPECT_EQ(prompts.size(), 1);
}

TEST_F(OnlineMapTab, WithoutAHistoryBarTheSwitchStillTurns)
{
    ASSERT_EQ(scene->GetHistoryDataBar(), nullptr);
    Build();
    KVRRibbonButton* history = FindRibbonButton(tab.get(), QString::fromUtf8("谷歌历史影像"));
    ASSERT_NE(history, nullptr);
    history->click();
    EXPECT_EQ(history->text(), QString::fromUtf8("关闭历史影像"));
    // The tool reports the failure through its return value, while the button's text and the
    // record 0053 come regardless.
    EXPECT_FALSE(tab->GetHistoryImageTool()->OpenHistoryImage());
    EXPECT_EQ(tab->GetHistoryImageTool()->GetHistoryLayer(), nullptr);
    EXPECT_EQ((QStringList{"0053"}), tabRecords);
}

TEST_F(OnlineMapTab, UpdateButtonOpensTheDialogForLoggedInUsers)
{
    Build();
    KVRRibbonButton* update = FindRibbonButton(tab.get(), QString::fromUtf8("图源更新"));
    ASSERT_NE(update, nullptr);
    g_bLoggedIn = false;
    update->click();
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].text, QString::fromUtf8("图源更新需要先登录哦!"));
    EXPECT_EQ(prompts[0].title, QString::fromUtf8("注意"));
    // The dialog would be a child of the main window, so a null result here means it was not even
    // created.
    EXPECT_EQ(mainWindow.findChild<KVRUpdateMapSourceDialog*>(), nullptr);

    g_bLoggedIn = true;
    update->click();
    auto* dialog = mainWindow.findChild<KVRUpdateMapSourceDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ((QStringList{"0052"}), tabRecords);
    // Deleting the dialog takes it off the main window's list of children, so it is not deleted a
    // second time there.
    delete dialog;
}

// An update without a usable source has to leave everything as it was: the old folder and its
// button stay, the package is removed, and no working folder remains.
TEST_F(OnlineMapTab, PackagesWithoutSourcesKeepTheOldOnes)
{
    MakeSource(QString::fromUtf8("天地图"), {"t.zrc"});
    Build();
    // In the last case loose.zrc lies in no source folder and 空源 holds no definition, so neither
    // makes a source.
    const struct
    {
        const char* name;
        QList<QPair<QString, QByteArray>> entries;
    } cases[] = {
        {"climbing entry", {{"../evil.zrc", "evil"}}},
        {"empty", {}},
        {"definitions outside any source", {{"loose.zrc", "x"}, {QString::fromUtf8("空源/readme.txt"), "x"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.clear();
        // Written anew for each case, because the update deletes the package even when it fails.
        WritePackage(c.entries);
        tab->UpdateLayerButtonList();
        ASSERT_EQ(prompts.size(), 1);
        EXPECT_EQ(prompts[0].text, QString::fromUtf8("图源更新失败！"));
        EXPECT_EQ(prompts[0].title, QString::fromUtf8("注意"));
        EXPECT_FALSE(QFileInfo::exists(KVRUpdateMapSourceDialog::PackagePath()));
        EXPECT_TRUE(QFileInfo(MapSources() + QString::fromUtf8("天地图/t.zrc")).isFile());
        EXPECT_FALSE(QFileInfo::exists(MapSources() + "../evil.zrc"));
        EXPECT_TRUE(Leftovers().isEmpty()) << Leftovers().join(',').toStdString();
        EXPECT_EQ((QStringList{"天地图"}), ButtonTexts(Group(tab.get(), 1)));
    }
}

// One custom button names the group 在线地图, which the tab already has, and the other a group of its
// own. This shows both ways a configured button is placed and that both survive the rebuild.
TEST_F(OnlineMapTab, UpdateRebuildsTheButtonsAndKeepsTheConfiguredOnes)
{
    MakeSource(QString::fromUtf8("天地图"), {"t.zrc"});
    TestSupport::LoopbackHttpServer server;
    WriteServicesIni(server.BaseUrl());
    server.AddRoute("GET", "/Config/custombtn.json",
                    TestSupport::HttpResponse{200, {{"Content-Type", "application/json"}}, R"({"resource":[
        {"Name":"配置一","Group":"在线地图","Tab":"在线地图","URL":"","StatisticCode":"0501"},
        {"Name":"配置二","Group":"自有组","Tab":"在线地图","URL":"","StatisticCode":"0502"}]})"});
    // Created after the services file and the route are in place, as the first checks already
    // expect the configured buttons.
    KVRRibbonControlWidget ribbon(&mainWindow);
    ribbon.SetEngine(&engine);
    ribbon.SetSceneDataTreeWidget(tree.get());
    QStringList ribbonRecords;
    QObject::connect(&ribbon, &KVRRibbonControlWidget::SignalRecordUserOperation,
                     [&](const QString& operation, const QString&, const QString&) { ribbonRecords << operation; });

    KVROnLineMapTabWidget* page = ribbon.m_pOnLineMapTabWidget;
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(ribbon.GetTabWidget()->widget(1), page);
    EXPECT_EQ(ribbon.GetTabWidget()->tabText(1), QString::fromUtf8("在线地图"));
    EXPECT_EQ((QStringList{"天地图", "配置一"}), ButtonTexts(Group(page, 1)));
    EXPECT_EQ((QStringList{"谷歌数据", "在线地图", "图源工具", "自有组"}), GroupTitles(page));

    // The tab's records reach the ribbon's.
    FindRibbonButton(page, QString::fromUtf8("谷歌历史影像"))->click();
    EXPECT_EQ((QStringList{"0053"}), ribbonRecords);

    // Here the climbing entry comes with two real sources, so the update succeeds and that entry
    // alone is left out. 新源二 has its definition only in a sub-folder and still counts as a source.
    WritePackage({{QString::fromUtf8("新源一/一.zrc"), ToolkitTestSupport::ZrcDocument({})},
                  {QString::fromUtf8("新源二/子/二.zrc"), ToolkitTestSupport::ZrcDocument({})},
                  {"../evil.zrc", "evil"}});
    prompts.clear();
    page->UpdateLayerButtonList();
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].text, QString::fromUtf8("图源更新成功！\n注：若当前在线地图模糊，需要移除该图层后重新加载。"));
    EXPECT_FALSE(QFileInfo::exists(MapSources() + "../evil.zrc"));
    // An update replaces the sources as a whole: a folder that is not in the package disappears.
    EXPECT_FALSE(QFileInfo::exists(MapSources() + QString::fromUtf8("天地图")));
    EXPECT_TRUE(Leftovers().isEmpty()) << Leftovers().join(',').toStdString();
    EXPECT_FALSE(QFileInfo::exists(KVRUpdateMapSourceDialog::PackagePath()));
    // The package lacked the built-ins: restored.
    EXPECT_EQ(QDir(Google()).entryList({"*.zrc"}).size(), 3);

    EXPECT_EQ((QStringList{"谷歌数据", "在线地图", "图源工具", "自有组"}), GroupTitles(page));
    // Er sorts before yi in pinyin, so 新源二 comes first although 一 has the lower code point. The
    // configured button follows the sources again.
    EXPECT_EQ((QStringList{"新源二", "新源一", "配置一"}), ButtonTexts(Group(page, 1)));
    EXPECT_EQ((QStringList{"配置二"}), ButtonTexts(Group(page, 3)));
    // The switch kept its state.
    EXPECT_NE(FindRibbonButton(page, QString::fromUtf8("关闭历史影像")), nullptr);
    // A splitter's handle i lies in front of pane i, and handle 0 is always hidden, so 1 and 2 are
    // the first that could be dragged.
    EXPECT_FALSE(page->GetSplitter()->handle(1)->isEnabled());
    EXPECT_FALSE(page->GetSplitter()->handle(2)->isEnabled());

    ribbonRecords.clear();
    FindRibbonButton(page, QString::fromUtf8("配置一"))->click();
    // A single entry shows that the rebuilt button is connected once; a second connection would
    // record the code twice.
    EXPECT_EQ((QStringList{"0501"}), ribbonRecords);
    KVRRibbonButton* second = FindRibbonButton(page, QString::fromUtf8("新源二"));
    ASSERT_TRUE(second && second->menu());
    EXPECT_EQ((QStringList{"menu:子"}), ActionTexts(second->menu()));
}
