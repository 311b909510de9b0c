// The search panel: its three tabs, folding, the relays of its widgets' signals and the route
// points taken from the last right click on the globe.
#include "enginefixture.h"

#include "tool/kvronlinesettings.h"
#include "widget/kvrenteredlineedit.h"
#include "widget/kvrlayersearchwidget.h"
#include "widget/kvrrouteplanningwidget.h"
#include "widget/kvrsearchpannel.h"
#include "widget/kvrsearchwidget.h"
#include "window/kvrglobals.h"

#include "ekfeature.h"
#include "ekglobe3dscene.h"

#include "loopbackhttpserver.h"
#include "scriptedprompts.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTabWidget>
#include <QToolButton>

#include <functional>
#include <memory>

using namespace KVR;

namespace {

// Sets up a panel on a live engine with its online address pointing at a local server, so a test
// can count the requests made. It also records each user operation that the panel reports.
class SearchPanel : public EngineTest::SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        // Set before the panel is made, so that its widgets find the local server whenever they
        // read the setting.
        KVROnlineSettings::SetValueForTest("Tianditu/BaseUrl", m_server.BaseUrl() + "/");
        m_panel = std::make_unique<KVRSearchPannel>();
        m_panel->SetEngine(&engine);
        m_records = std::make_unique<QSignalSpy>(m_panel.get(), &KVRSearchPannel::SignalRecordUserOperation);
    }
    void TearDown() override
    {
        // The panel goes first, while the engine and the server it uses are still there.
        m_panel.reset();
        // The click position is a global and outlives the test, as does the changed setting; both
        // are put back so that later tests do not depend on this one.
        g_pntRightMenuPosition = EKC::EKPoint3d(0, 0, 0);
        KVROnlineSettings::Reload();
    }

    QTabWidget* Tabs() const { return m_panel->findChild<QTabWidget*>(); }
    KVRRoutePlanningWidget* Route() const { return m_panel->findChild<KVRRoutePlanningWidget*>(); }
    // The line edits are told apart only by their order among the route widget's children: the
    // first is the start point, the second the end point.
    QString StartText() const { return Route()->findChildren<KVREnteredLineEdit*>().value(0)->text(); }

    ScriptedPrompts prompts;
    TestSupport::LoopbackHttpServer m_server;
    std::unique_ptr<KVRSearchPannel> m_panel;
    std::unique_ptr<QSignalSpy> m_records;
};

} // namespace

// The positions matter beyond their looks: the context menu test below expects the route widget at
// index 1.
TEST_F(SearchPanel, TabsHoldTheThreeWidgetsInOrder)
{
    QTabWidget* tabs = Tabs();
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->objectName(), "RibbonControlWidget_TabWidget");
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0), "地名搜索");
    EXPECT_EQ(tabs->tabText(1), "路径规划");
    EXPECT_EQ(tabs->tabText(2), "图层内搜索");
    EXPECT_EQ(tabs->widget(0), m_panel->GetSearchWidget());
    EXPECT_EQ(tabs->widget(1), Route());
    EXPECT_EQ(tabs->widget(2), m_panel->GetLayerSearchWidget());
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(m_panel->GetTitleButton()->text(), "搜索");
}

TEST_F(SearchPanel, FoldingHidesTheTabs)
{
    m_panel->show();
    QToolButton* title = m_panel->GetTitleButton();
    // The second round folds a panel that is already folded, which must change nothing; one
    // unfolding afterwards is enough to bring the tabs back.
    for (int round = 0; round < 2; ++round) {
        m_panel->SetCollapsed(true);
        EXPECT_TRUE(m_panel->IsCollapsed());
        EXPECT_TRUE(Tabs()->isHidden());
        // Folding also limits the panel's height to that of the title button, so that the hidden
        // tabs leave no empty space.
        EXPECT_EQ(m_panel->maximumHeight(), title->height());
    }
    m_panel->SetCollapsed(false);
    EXPECT_FALSE(m_panel->IsCollapsed());
    EXPECT_FALSE(Tabs()->isHidden());
    // Unfolding has to lift the height limit again, or the tabs would be shown without room. The
    // limit becomes the usable height of the primary screen.
    EXPECT_EQ(m_panel->maximumHeight(), QGuiApplication::primaryScreen()->availableGeometry().height());
}

TEST_F(SearchPanel, WidgetSignalsReachThePanelUnchanged)
{
    // The signals are emitted straight from the three widgets with different arguments, so a relay
    // that is missing, doubled or mixes up its arguments shows in the records.
    const std::function<void()> emitters[] = {
        [this] { emit m_panel->GetSearchWidget()->SignalRecordUserOperation("0198", "01", "a"); },
        [this] { emit Route()->SignalRecordUserOperation("0202", "", "b"); },
        [this] { emit m_panel->GetLayerSearchWidget()->SignalRecordUserOperation("0206", "02", "c"); },
    };
    for (const auto& emitRecord : emitters)
        emitRecord();
    ASSERT_EQ(m_records->size(), 3);
    EXPECT_EQ(m_records->at(0), (QVariantList{"0198", "01", "a"}));
    EXPECT_EQ(m_records->at(1), (QVariantList{"0202", "", "b"}));
    EXPECT_EQ(m_records->at(2), (QVariantList{"0206", "02", "c"}));

    QList<EKC::EKFeature*> collected;
    // The lambda refers to a local list, so the signal must not be emitted after this test's body
    // has ended.
    QObject::connect(m_panel.get(), &KVRSearchPannel::SignalAddFeatureToMyPlace,
                     [&](EKC::EKFeature* feature) { collected << feature; });
    // Objects on the stack are enough, since only their addresses are passed on and the one
    // listener here takes no ownership.
    EKC::EKFeature place;
    EKC::EKFeature route;
    emit m_panel->GetSearchWidget()->SignalAddFeatureToMyPlace(&place);
    emit Route()->SignalAddFeatureToMyPlace(&route);
    // The same pointers in the order they were sent: the panel passes the feature on and does not
    // copy it.
    EXPECT_EQ(collected, (QList<EKC::EKFeature*>{&place, &route}));
}

TEST_F(SearchPanel, ContextMenuPointsShowTheRouteTab)
{
    // Stands in for a right click on the globe, from which the panel's slots take their point.
    g_pntRightMenuPosition = EKC::EKPoint3d(116.4, 39.9, 0);
    for (int current : {0, 1, 2}) {
        SCOPED_TRACE(current);
        // The spy lives as long as the fixture, so the record of the previous round has to go
        // before the count of one is checked.
        m_records->clear();
        Tabs()->setCurrentIndex(current);
        // Created after the starting tab is set, so that switch is not counted. Starting at tab 1
        // gives 0 signals, since the tab does not change; tabs 0 and 2 give 1 each.
        QSignalSpy changed(Tabs(), &QTabWidget::currentChanged);
        m_panel->SlotSetStartPoint();
        EXPECT_EQ(Tabs()->currentIndex(), 1);
        EXPECT_EQ(changed.size(), current == 1 ? 0 : 1);
        // Longitude and latitude with ten decimals and no height, so 116.4 becomes
        // "116.4000000000".
        EXPECT_EQ(StartText(), "116.4000000000,39.9000000000");
        ASSERT_EQ(m_records->size(), 1);
        EXPECT_EQ(m_records->at(0).value(0).toString(), "0213");
    }
    // A start point without an end point asks for no route, even when it is set three times.
    EXPECT_EQ(m_server.RequestCount(), 0);

    Tabs()->setCurrentIndex(0);
    // A point different from the start, so that a value written into the wrong field would be
    // noticed.
    g_pntRightMenuPosition = EKC::EKPoint3d(116.5, 40.0, 0);
    // Now both ends are known, so this call also starts the route planning.
    m_panel->SlotSetEndPoint();
    EXPECT_EQ(Tabs()->currentIndex(), 1);
    EXPECT_EQ(Route()->findChildren<KVREnteredLineEdit*>().value(1)->text(), "116.5000000000,40.0000000000");
    // The loopback server knows no route: the plan is asked for and fails.
    EXPECT_EQ(m_server.RequestCount(), 1);
    // The failed plan is reported to the user once, and setting the points caused no other
    // message.
    EXPECT_EQ(prompts.Texts(), QStringList{"未搜索到路径"});
}
