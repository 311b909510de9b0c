// The ribbon container: its tabs, the records of tab switches and relayed signals, and the
// buttons of the remote list.
#include "widget/kvranalysistabwidget.h"
#include "widget/kvrbegintabwidget.h"
#include "widget/kvrbusinesstabwidget.h"
#include "widget/kvrcontroltabwidget.h"
#include "widget/kvrdatadownloadtabwidget.h"
#include "widget/kvrdataproccesstabwidget.h"
#include "widget/kvrhelptabwidget.h"
#include "widget/kvronlinemaptabwidget.h"
#include "widget/kvrribbonbutton.h"
#include "widget/kvrribboncontrolwidget.h"
#include "widget/kvrribbontabgroupwidget.h"
#include "widget/kvrribbontabwidget.h"
#include "widget/kvrviewcontroltabwidget.h"
#include "widget/kvrvivov3atabwidget.h"

#include "ek3dscene.h"
#include "enginefixture.h"
#include "loopbackhttpserver.h"
#include "scriptedprompts.h"
#include "servicesini.h"

#include "tool/kvronlinesettings.h"

#include <QSplitter>
#include <QSplitterHandle>
#include <QTabBar>
#include <QTabWidget>
#include <gtest/gtest.h>

using namespace KVR;
using TestSupport::HttpResponse;

namespace {

// Holds the ribbon back until Build, because its constructor already asks the server for the
// configured buttons. The services file and the routes must therefore be ready before that call.
class RibbonControl : public EngineTest::SceneTest
{
protected:
    void TearDown() override { KVROnlineSettings::Reload(); }

    // A ribbon whose records are logged, built only once the test has set the server up.
    KVRRibbonControlWidget* Build()
    {
        ribbon = std::make_unique<KVRRibbonControlWidget>(&mainWindow);
        // Connected after construction, so the log starts with a finished ribbon.
        QObject::connect(ribbon.get(), &KVRRibbonControlWidget::SignalRecordUserOperation,
                         [this](const QString& operation, const QString&, const QString&) { records << operation; });
        return ribbon.get();
    }

    static QStringList GroupTitles(KVRRibbonTabWidget* tab)
    {
        QStringList titles;
        // The titles come in splitter order, which is the order on screen. The cast relies on the
        // splitter holding nothing but groups.
        for (int i = 0; i < tab->GetSplitter()->count(); ++i)
            titles << static_cast<KVRRibbonTabGroupWidget*>(tab->GetSplitter()->widget(i))->GetTitle();
        return titles;
    }

    static QStringList ButtonTexts(QWidget* group)
    {
        QStringList texts;
        for (KVRRibbonButton* button : group->findChildren<KVRRibbonButton*>())
            texts << button->text();
        return texts;
    }

    // The ribbon has this widget as its parent but belongs to the pointer below. Declared later,
    // it is destroyed first and leaves its parent, so it is not deleted twice.
    QWidget mainWindow;
    std::unique_ptr<KVRRibbonControlWidget> ribbon;
    QStringList records;
};

} // namespace

TEST_F(RibbonControl, TenTabsInOrderAndTheSwitchRecordFollowsThePosition)
{
    Build();
    QTabWidget* tabs = ribbon->GetTabWidget();
    EXPECT_EQ(&mainWindow, ribbon->parentWidget());
    EXPECT_EQ(124, ribbon->height());
    EXPECT_EQ(124, ribbon->maximumHeight());
    EXPECT_EQ(QString("KVRRibbonControlWidget"), ribbon->objectName());
    EXPECT_EQ(QString("RibbonControlWidget_TabWidget"), tabs->objectName());
    EXPECT_TRUE(tabs->isMovable());
    EXPECT_FALSE(tabs->tabsClosable());

    // Given in the expected order, so the loop checks each position for its title and for the very
    // widget the ribbon's member points to.
    const QList<QWidget*> members{ribbon->m_pBeginTabWidget,        ribbon->m_pOnLineMapTabWidget,
                                  ribbon->m_pControlTabWidget,      ribbon->m_pDataDownloadTabWidget,
                                  ribbon->m_pDataProccessTabWidget, ribbon->m_pAnalysisTabWidget,
                                  ribbon->m_pVivov3ATabWidget,      ribbon->m_pViewControlTabWidget,
                                  ribbon->m_pBusinessTabWidget,     ribbon->m_pHelpTabWidget};
    const char* const titles[] = {"开始", "在线地图", "编辑", "下载", "工具", "分析", "场景", "视图", "商务合作", "帮助"};
    ASSERT_EQ(10, tabs->count());
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(QString::fromUtf8(titles[i]), tabs->tabText(i));
        EXPECT_EQ(members[i], tabs->widget(i));
    }
    EXPECT_EQ(0, tabs->currentIndex());
    EXPECT_TRUE(records.isEmpty());

    tabs->setCurrentIndex(3);
    // The code is the position plus one in four digits: index 3 gives 0004.
    EXPECT_EQ(QStringList{"0004"}, records);
    // The tab dragged from the front to position 2 records by where it stands.
    tabs->tabBar()->moveTab(0, 2);
    // The log is emptied so that only the switches after the move are compared.
    records.clear();
    tabs->setCurrentIndex(0);
    EXPECT_EQ(QString::fromUtf8("在线地图"), tabs->tabText(0));
    // The Start tab now stands at index 2 and gives 0003, although it was built as the first tab.
    // Index 9 gives 0010.
    tabs->setCurrentIndex(2);
    tabs->setCurrentIndex(9);
    EXPECT_EQ((QStringList{"0001", "0003", "0010"}), records);
}

TEST_F(RibbonControl, TabRecordsAndRequestsReachTheMainWindowThroughTheRibbon)
{
    Build();
    // The casts bring the different tab classes to their common base, without which the list has
    // no single element type.
    for (KVRRibbonTabWidget* tab : {static_cast<KVRRibbonTabWidget*>(ribbon->m_pBeginTabWidget),
                                    static_cast<KVRRibbonTabWidget*>(ribbon->m_pOnLineMapTabWidget),
                                    static_cast<KVRRibbonTabWidget*>(ribbon->m_pControlTabWidget),
                                    static_cast<KVRRibbonTabWidget*>(ribbon->m_pBusinessTabWidget),
                                    static_cast<KVRRibbonTabWidget*>(ribbon->m_pHelpTabWidget)})
        emit tab->SignalRecordUserOperation("0300", "", "");
    EXPECT_EQ((QStringList{"0300", "0300", "0300", "0300", "0300"}), records);

    QList<bool> enabled;
    QObject::connect(ribbon.get(), &KVRRibbonControlWidget::SignalSetGUIEnabled, [&](bool b) { enabled << b; });
    emit ribbon->m_pControlTabWidget->SignalSetGUIEnabled(false);
    EXPECT_EQ(QList<bool>{false}, enabled);

    // The Edit tab's placemark goes through the Scene tab, which prepares the facade first.
    struct Seen
    {
        // The engine's state is copied while the signal is being delivered. Read after the emit,
        // it could not show that the preparation came before the request.
        int action, kind, mode;
        KVROperateDialogType type;
    };
    QList<Seen> seen;
    QObject::connect(ribbon.get(), &KVRRibbonControlWidget::SignalShowOperateDialog, [&](KVROperateDialogType type) {
        seen.append({int(engine.window->GetAction()), engine.pendingDrawKind, engine.toolMode, type});
    });
    ribbon->SetEngine(&engine);
    // A selection is active beforehand, so the action of 0 seen below can only come from the
    // preparation.
    engine.window->SetAction(EKC::EKEA_SELECT);
    emit ribbon->m_pControlTabWidget->SignalShowAddMarkerDialog();
    emit ribbon->m_pControlTabWidget->SignalShowOperateDialog(OperateAddRectangle);
    ASSERT_EQ(2, seen.size());
    EXPECT_EQ(0, seen[0].action);
    EXPECT_EQ(19, seen[0].kind);
    EXPECT_EQ(1, seen[0].mode);
    EXPECT_EQ(OperateAddMarker, seen[0].type);
    // Only the type is compared here, as the rectangle's request is checked just for being passed
    // on.
    EXPECT_EQ(OperateAddRectangle, seen[1].type);
}

TEST_F(RibbonControl, ConfiguredButtonsLandOnTheirTabsGroups)
{
    TestSupport::LoopbackHttpServer server;
    WriteServicesIni(server.BaseUrl());
    // The entries cover an existing group, a new group named twice, a tab that takes no buttons,
    // an unknown tab, and the login type as a number, as a string and left out.
    server.AddRoute("GET", "/Config/custombtn.json",
                    HttpResponse{200, {{"Content-Type", "application/json"}}, R"({"resource":[
        {"Name":"设置页","Group":"设置","Tab":"开始","URL":"https://a/1","StatisticCode":"0401","LoginInfoType":0},
        {"Name":"新一","Group":"新组","Tab":"编辑","URL":"https://a/2","StatisticCode":"0402"},
        {"Name":"工具页","Group":"新组","Tab":"工具","URL":"https://a/3"},
        {"Name":"无名页","Group":"新组","Tab":"无此页","URL":"https://a/4"},
        {"Name":"新二","Group":"新组","Tab":"编辑","URL":"https://a/5","LoginInfoType":"2"},
        {"Name":"帮助页","Group":"帮助","Tab":"帮助","URL":"https://a/6","LoginInfoType":2}]})"});
    Build();

    // 设置 of the Start tab takes the first; the Edit tab gets one new group for two.
    KVRRibbonTabWidget* begin = ribbon->m_pBeginTabWidget;
    EXPECT_EQ((QStringList{"云端", "本地数据", "设置"}), GroupTitles(begin));
    // The configured button follows the group's own button.
    EXPECT_EQ((QStringList{"选项设置", "设置页"}), ButtonTexts(begin->GetSplitter()->widget(2)));

    KVRRibbonTabWidget* edit = ribbon->m_pControlTabWidget;
    EXPECT_EQ((QStringList{"地图标绘", "编辑", "新组"}), GroupTitles(edit));
    EXPECT_EQ((QStringList{"新一", "新二"}), ButtonTexts(edit->GetSplitter()->widget(2)));
    QSplitter* splitter = edit->GetSplitter();
    // The handles of the tab's own groups stay locked, while the group added from the list has a
    // movable one.
    EXPECT_FALSE(splitter->handle(0)->isEnabled());
    EXPECT_FALSE(splitter->handle(1)->isEnabled());
    EXPECT_TRUE(splitter->handle(2)->isEnabled());

    // A group of that title is new on the Help tab: it goes after the tab's own groups.
    EXPECT_EQ((QStringList{"帮助教程", "官方信息", "意见建议", "关于", "帮助"}), GroupTitles(ribbon->m_pHelpTabWidget));

    // Nothing for 工具 or an unknown tab.
    QMap<QString, int> modes;
    // Gathering from the whole ribbon also proves that the two entries without a usable tab made
    // no button anywhere.
    for (KVRCustomRibbonButton* button : ribbon->findChildren<KVRCustomRibbonButton*>())
        modes.insert(button->text(), button->m_nLoginInfoType);
    // A login type of 0 or 2 is kept when it is a number. A missing one counts as 1, and so does
    // the string "2".
    const QMap<QString, int> expected{{"设置页", 0}, {"新一", 1}, {"新二", 1}, {"帮助页", 2}};
    EXPECT_EQ(expected, modes);
    // The Start tab received one configured button, so the search has a single candidate.
    KVRCustomRibbonButton* first = begin->findChild<KVRCustomRibbonButton*>();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(QString("https://a/1"), first->m_strUrl);
    EXPECT_EQ(QString("0401"), first->m_strStatisticCode);
    EXPECT_TRUE(records.isEmpty());
}

TEST_F(RibbonControl, UnreachableServerGivesNoButtonsAndNoMessage)
{
    // The server is started only to obtain an address and is gone before the ribbon asks, so the
    // request finds nobody listening there.
    std::unique_ptr<TestSupport::LoopbackHttpServer> server = std::make_unique<TestSupport::LoopbackHttpServer>();
    WriteServicesIni(server->BaseUrl());
    server.reset();
    // Must exist before Build, or a message shown during construction would not be caught.
    ScriptedPrompts prompts;
    Build();
    EXPECT_TRUE(ribbon->findChildren<KVRCustomRibbonButton*>().isEmpty());
    EXPECT_TRUE(prompts.Requests().isEmpty());
    // The tab's own groups do not depend on the list.
    EXPECT_EQ((QStringList{"地图标绘", "编辑"}), GroupTitles(ribbon->m_pControlTabWidget));
}
