// Online layers: finding the history-imagery layer and switching it between dates with the bar.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>

#include "ekdatamanager.h"
#include "ekdataset.h"
#include "ekhudsliderbar.h"
#include "eklayers.h"
#include "ekrasterdataset.h"
#include "ekscenehooks.h"
#include "ekzrcsource.h"
#include "ekimagedata.h"
#include "loopbackhttpserver.h"
#include "tempappdata.h"
#include "zrcfixtures.h"

using namespace EKC;
using ToolkitTestSupport::ZrcFields;

namespace {

// Sets up a local server that offers map tiles and a list of dates, and a layer list whose reload
// requests are recorded. The constructor body runs after all members exist, so it can already use
// m_layers.
class HistoryBarTest : public ::testing::Test
{
protected:
    HistoryBarTest()
    {
        ToolkitTestSupport::AddColouredTileRoutes(m_server);
        TestSupport::HttpResponse dates;
        // The server lists the newest date first, while the bar keeps the oldest first; the
        // indices checked below depend on that turn.
        dates.body = "20200101\n20190101\n";
        TestSupport::HttpRouteOptions late;
        // Half a second is long enough to tell a bar that waits for the answer from one that
        // returns at once.
        late.delayMs = 500;
        m_server.AddRoute("GET", "/history/dates", dates, late);
        // Each call adds one entry, so the size of m_reloaded is the number of tile reloads asked
        // for.
        m_hooks.reloadTiles = [this](EKLayer* layer) { m_reloaded.push_back(layer); };
        m_layers.SetHooks(&m_hooks);
    }

    EKLayer* AddLayer(const QString& name, const ZrcFields& fields)
    {
        const QString path = m_appData.Path() + "/" + name + ".zrc";
        // EXPECT rather than ASSERT, because the ASSERT macros can only be used in functions that
        // return void.
        EXPECT_TRUE(ToolkitTestSupport::WriteZrc(path, fields));
        return m_layers.AddLayer(path.toUtf8().constData(), "", 0);
    }

    ZrcFields System() const { return ToolkitTestSupport::SystemFields(m_server.BaseUrl(), "jpeg"); }

    // Waits for the bar to take up its dates.
    bool WaitForDate(EKHudHistoryDataBar& bar)
    {
        QElapsedTimer timer;
        timer.start();
        // The index stays at -1 until the dates arrive. Polling ends after about 5 seconds, so a
        // lost answer fails the test and does not hang it.
        while (bar.GetSelectedIndex() < 0 && timer.elapsed() < 5000)
            QThread::msleep(10);
        return bar.GetSelectedIndex() >= 0;
    }

    TestSupport::TempAppData m_appData;
    TestSupport::LoopbackHttpServer m_server;
    // Stands before m_layers, which keeps a pointer to it, so the hooks are destroyed after the
    // layers.
    EKSceneHooks m_hooks;
    std::vector<EKLayer*> m_reloaded;
    EKDataManager m_manager;
    EKLayers m_layers{&m_manager};
};

} // namespace

TEST_F(HistoryBarTest, OnlyTypeEightImageryIsTheGeLayer)
{
    const ZrcFields xyz = ToolkitTestSupport::XyzFields(m_server.BaseUrl());
    ZrcFields terrain = System();
    terrain.fileExt = "gett";
    EKLayer* web = AddLayer("web", xyz);
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(web->GetType(), EKLayer::EKLT_IMAGE);
    EXPECT_EQ(m_layers.AddLayer((m_appData.Path() + "/terrain.zrc").toUtf8().constData(), "", 0), nullptr);
    // An online image layer alone is not enough to be found here.
    EXPECT_EQ(m_layers.FindGeLayer(), nullptr);
    EKLayer* ge = AddLayer("ge", System());
    ASSERT_NE(ge, nullptr);
    EXPECT_EQ(ge->GetType(), EKLayer::EKLT_IMAGE);
    // Added last, so a search that just took the newest online layer would return this one.
    AddLayer("web2", xyz);
    EXPECT_EQ(m_layers.FindGeLayer(), ge);
}

TEST_F(HistoryBarTest, BindingFetchesTheDatesAwayFromTheCaller)
{
    EKLayer* layer = AddLayer("history", System());
    ASSERT_NE(layer, nullptr);
    EKHudHistoryDataBar bar;
    QElapsedTimer timer;
    timer.start();
    bar.SetHistroyDataLayer(layer);
    // The dates route answers only after 500 ms, so returning within 100 ms shows that the call
    // did not wait for it.
    EXPECT_LT(timer.elapsed(), 100);
    EXPECT_EQ(bar.GetSelectedIndex(), -1);
    EXPECT_EQ(bar.GetDataTime().GetYear(), EKTime().GetYear());

    ASSERT_TRUE(WaitForDate(bar));
    ASSERT_EQ(bar.GetDates().size(), 2u);
    // Two dates are there and the newest, at the end of the list, is chosen without a call to
    // SelectDate.
    EXPECT_EQ(bar.GetSelectedIndex(), 1);
    EXPECT_EQ(bar.GetDataTime().GetYear(), 2020);
    EXPECT_STREQ(bar.GetText().Cstr(), "2020-01-01");
    // The switch is off: the layer keeps its current tiles.
    EXPECT_TRUE(m_reloaded.empty());

    layer->SetHistroyDataUsed(true);
    // Reloads add up from here: switching on makes 1, choosing a date 2, the click on the slider 3
    // and switching off 4.
    ASSERT_EQ(m_reloaded.size(), 1u);
    ASSERT_TRUE(bar.SelectDate(0));
    EXPECT_EQ(m_reloaded.size(), 2u);
    const EKTime chosen = bar.GetDataTime();
    EXPECT_EQ(chosen.GetYear(), 2019);
    EXPECT_EQ(chosen.GetMonth(), 1);
    EXPECT_EQ(chosen.GetDay(), 1);
    EXPECT_EQ(layer->GetDataTime().GetYear(), 2019);
    // Two dates have the indices 0 and 1, so 2 is refused.
    EXPECT_FALSE(bar.SelectDate(2));

    // The globe's workers open their own sources of the layer's file and get that date's tiles.
    std::unique_ptr<EKRasterSource> source(
        EKRasterDataset::OpenSource(layer->GetDataset()->GetDataPath(), EKRasterDataset::EKRK_IMAGE));
    ASSERT_NE(source, nullptr);
    EKImageData* pImage = nullptr;
    // Level, column and row come back as the last three parts of the requested path, after the
    // chosen date. The image is handed to the caller, who deletes it.
    ASSERT_EQ(source->FetchImageData(pImage, 3, 5, 4), EKGR_DELIVERED);
    delete pImage;
    EXPECT_EQ(m_server.Requests().last().path, "/history/20190101/3/5/4");

    // A click at the slider's east end chooses the newest date; switching off reloads once more.
    bar.SetWidth(200);
    bar.SetHeight(20);
    bar.SetBarLength(200);
    // x = 199 is the last pixel of the 200-pixel bar. The later click at 300 is past its end and
    // is not taken.
    EXPECT_TRUE(bar.OnClick(199, 10, 800, 600));
    EXPECT_EQ(bar.GetSelectedIndex(), 1);
    EXPECT_FALSE(bar.OnClick(300, 10, 800, 600));
    layer->SetHistroyDataUsed(false);
    EXPECT_EQ(m_reloaded.size(), 4u);
    EXPECT_STREQ(EKZrcSource::GetHistoryDate(layer->GetDataset()->GetDataPath()).Cstr(), "");
}

TEST_F(HistoryBarTest, UnreachableServerLeavesTheBarWithoutDates)
{
    ZrcFields offline = System();
    {
        // The server lives only inside this block. Its address is kept, but nothing listens there
        // once the block ends, so the request for dates fails.
        TestSupport::LoopbackHttpServer closed;
        offline.netPath = closed.BaseUrl();
    }
    EKLayer* layer = AddLayer("offline", offline);
    ASSERT_NE(layer, nullptr);
    EKHudHistoryDataBar bar;
    bar.SetHistroyDataLayer(layer);
    // Gives the failing request time to end, so that the checks look at the bar after the failure
    // and not before it.
    QThread::msleep(300);
    EXPECT_EQ(bar.GetSelectedIndex(), -1);
    EXPECT_TRUE(bar.GetDates().empty());
    EXPECT_FALSE(bar.SelectDate(0));
    // Binding null is allowed and detaches the bar from its layer.
    bar.SetHistroyDataLayer(nullptr);
    EXPECT_EQ(bar.GetHistroyDataLayer(), nullptr);
}
