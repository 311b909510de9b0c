// The left panel with its real advertisement web view, fed by a loopback server.
#include "tool/kvronlinesettings.h"
#include "widget/kvrleftcontrolwidget.h"
#include "widget/kvrmessagewebview.h"
#include "widget/kvrscenedatapanel.h"
#include "widget/kvrscenedatatreewidget.h"
#include "widget/kvrsearchpannel.h"

#include "loopbackhttpserver.h"
#include "servicesini.h"
#include "tempappdata.h"

#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QScreen>
#include <QSplitter>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

using namespace KVR;
using TestSupport::HttpResponse;

namespace {

// QIcon has no comparison of its own, so both sides are rendered at the same requested size and
// pixel format and compared pixel by pixel.
QImage IconImage(const QIcon& icon)
{
    return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
}

QImage ResourceImage(const char* name)
{
    return IconImage(QIcon(QStringLiteral(":/Images/kvr_icon/sidecolumn/") + QLatin1String(name)));
}

// Shows the panel against a loopback server, so its requests can be answered and inspected. The
// two sub-panels are fetched once and then driven through their title buttons.
class LeftPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString base = m_server.BaseUrl();
        // The configuration names the advertisement page with the server's own base address, so
        // the page request comes back to this server, where a test can see it.
        m_server.AddRoute("GET", "/Config/weburl64.json",
                          HttpResponse{200, {{"Content-Type", "application/json"}},
                                       (R"({"resource":[{"Name":"leftadv","URL":")" + base + R"(/adv.html"}]})").toUtf8()});
        m_server.AddRoute("GET", "/svc/", HttpResponse{200, {{"Content-Type", "application/json"}}, R"({"code":0,"data":1})"});
        m_server.AddRoute("GET", "/adv.html", HttpResponse{200, {{"Content-Type", "text/html"}}, "<p>adv</p>"});
        // The routes and this file are in place before the panel is built, so whatever it reads or
        // requests during construction finds them.
        WriteServicesIni(base);
        m_panel = std::make_unique<KVRLeftControlWidget>();
        m_panel->resize(300, 700);
        m_panel->show();
        // The tests click with the mouse and check visibility and heights, which needs a panel
        // that is really on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_panel.get()));
        m_scene = m_panel->GetSceneDataPanel();
        m_search = m_panel->GetSearchPannel();
    }
    void TearDown() override
    {
        // The panel goes while the server is still running, and the shared settings are reloaded
        // only once the panel is gone.
        m_panel.reset();
        KVROnlineSettings::Reload();
    }

    static void Click(QToolButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    // Expanded panels are limited by the screen only; a folded one by its title.
    static int ScreenHeight() { return QGuiApplication::primaryScreen()->availableGeometry().height(); }

    TestSupport::TempAppData m_appData;
    TestSupport::LoopbackHttpServer m_server;
    std::unique_ptr<KVRLeftControlWidget> m_panel;
    // Belongs to m_panel, as does m_search, so neither may be used after TearDown has reset it.
    KVRSceneDataPanel* m_scene = nullptr;
    KVRSearchPannel* m_search = nullptr;
};

} // namespace

TEST_F(LeftPanelTest, SceneTitleFoldsTheTreeAndLocksTheSearchTitle)
{
    // A QSplitter is the parent of the widgets it holds, so it can be reached from the scene
    // panel; the cast gives nullptr for any other parent.
    auto* splitter = qobject_cast<QSplitter*>(m_scene->parentWidget());
    ASSERT_NE(splitter, nullptr);
    EXPECT_EQ(splitter->orientation(), Qt::Vertical);
    EXPECT_EQ(splitter->widget(0), m_scene);
    EXPECT_EQ(splitter->widget(1), m_search);
    EXPECT_GT(m_scene->height(), m_search->height());

    QToolButton* sceneTitle = m_scene->GetTitleButton();
    QToolButton* searchTitle = m_search->GetTitleButton();
    // The second round shows that unfolding restores everything folding needs to work again.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Click(sceneTitle);
        EXPECT_TRUE(m_scene->IsCollapsed());
        EXPECT_FALSE(m_scene->GetTreeWidget()->isVisible());
        EXPECT_EQ(m_scene->maximumHeight(), sceneTitle->height());
        // Despite its name, expanded.png marks the folded state; the unfolded state shows
        // swcjssl.png.
        EXPECT_EQ(IconImage(sceneTitle->icon()), ResourceImage("expanded.png"));
        // While one panel is folded the other's title is locked, so the two cannot be folded
        // together by clicking.
        EXPECT_FALSE(searchTitle->isEnabled());
        EXPECT_TRUE(sceneTitle->isEnabled());

        Click(sceneTitle);
        EXPECT_FALSE(m_scene->IsCollapsed());
        EXPECT_TRUE(m_scene->GetTreeWidget()->isVisible());
        EXPECT_EQ(m_scene->maximumHeight(), ScreenHeight());
        EXPECT_EQ(IconImage(sceneTitle->icon()), ResourceImage("swcjssl.png"));
        EXPECT_TRUE(searchTitle->isEnabled());
    }
}

TEST_F(LeftPanelTest, SceneTitleDoesNothingWhileTheSearchPanelIsFolded)
{
    QToolButton* sceneTitle = m_scene->GetTitleButton();
    QToolButton* searchTitle = m_search->GetTitleButton();
    Click(searchTitle);
    ASSERT_TRUE(m_search->IsCollapsed());
    EXPECT_EQ(m_search->maximumHeight(), searchTitle->height());
    EXPECT_FALSE(sceneTitle->isEnabled());

    // The button is disabled, and its signal alone does not fold the tree either.
    Click(sceneTitle);
    // A disabled button ignores mouse clicks, so the signal is emitted by hand to reach the
    // handler, which has to refuse by itself while the search panel is folded.
    emit sceneTitle->released();
    EXPECT_FALSE(m_scene->IsCollapsed());
    EXPECT_TRUE(m_scene->GetTreeWidget()->isVisible());
    EXPECT_TRUE(m_search->IsCollapsed());
    EXPECT_FALSE(sceneTitle->isEnabled());

    Click(searchTitle);
    EXPECT_FALSE(m_search->IsCollapsed());
    EXPECT_EQ(m_search->maximumHeight(), ScreenHeight());
    EXPECT_TRUE(sceneTitle->isEnabled());
}

TEST_F(LeftPanelTest, AdvertisementPanelLoadsItsPageHidden)
{
    KVRMessageWebView* advert = m_panel->GetAdvertPanel();
    ASSERT_NE(advert, nullptr);
    EXPECT_EQ(advert->parentWidget(), m_panel.get());
    // The page loads asynchronously, so the server's request list is polled while events keep
    // running. The wait ends at the first request for the page and fails after 10000 ms.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (const TestSupport::HttpRequest& request : m_server.Requests())
                if (request.path == "/adv.html")
                    return true;
            return false;
        },
        10000));
    // isHidden() reports the view's own state, whereas isVisible() would also be false if just a
    // parent were hidden.
    EXPECT_TRUE(advert->isHidden());
}
