// Online layers and terrains (".zrc") drawn by the globe over the loopback tile server.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QString>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "ekfile.h"
#include "ekfstream.h"
#include "ekglobe3dscene.h"
#include "ekggrid.h"
#include "ekhudsliderbar.h"
#include "ekrenderlists.h"
#include "eklayer.h"
#include "eklayers.h"
#include "ekmath.h"
#include "ekrenderargs.h"
#include "ekterrains.h"
#include "ekterraintilebag.h"
#include "globeglwindow.h"
#include "loopbackhttpserver.h"
#include "zrcfixtures.h"

using namespace EKC;
using ToolkitTestSupport::TileColour;
using ToolkitTestSupport::ZrcFields;

namespace GlobeTest {

namespace {

// Runs online image layers, the history date bar and a bagged terrain through the globe, with tile
// requests answered by a local HTTP server. The image tests render until idle, read from the
// server's request list which tiles were asked for, and compare the pixel at 20°E, 30°N with the
// colour expected for such a tile. The bar test waits for its dates and then looks for the knob's
// white pixels. The terrain test writes a bag to disk and checks the heights that the grid
// returns. Routes have to be in place before the layer or bar that asks for them.
bool Near(const EKColor3& c, const QColor& q)
{
    return std::fabs(c.r - q.redF()) < 0.02 && std::fabs(c.g - q.greenF()) < 0.02 && std::fabs(c.b - q.blueF()) < 0.02;
}

// The numbers of the requests whose path starts with prefix, split at "/" after it.
std::vector<std::vector<int>> RequestNumbers(const TestSupport::LoopbackHttpServer& server, const QByteArray& prefix)
{
    std::vector<std::vector<int>> all;
    for (const TestSupport::HttpRequest& request : server.Requests())
    {
        if (!request.path.startsWith(prefix))
            continue;
        std::vector<int> numbers;
        // With the prefix "/tile/", the path "/tile/6/37/35" gives {6, 37, 35}. A part that is not
        // a plain number becomes 0, since toInt returns 0 on failure.
        for (const QByteArray& part : request.path.mid(prefix.size()).split('/'))
            numbers.push_back(part.toInt());
        all.push_back(numbers);
    }
    return all;
}

class GlobeOnline : public GlobeGlFixture
{
protected:
    void SetUp() override
    {
        GlobeGlFixture::SetUp();
        // Added before the test body runs, so that the first request of a layer already finds its
        // tile.
        ToolkitTestSupport::AddColouredTileRoutes(m_server);
    }

    EKString Zrc(const std::string& name, const ZrcFields& fields) const
    {
        const EKString path = PathOf(name);
        EXPECT_TRUE(ToolkitTestSupport::WriteZrc(path.Cstr(), fields));
        return path;
    }

    ZrcFields System() const { return Near20E30N(ToolkitTestSupport::SystemFields(m_server.BaseUrl())); }

    // Only tiles near the point looked at exist, so the globe asks for few of them.
    static ZrcFields Near20E30N(ZrcFields fields)
    {
        // A box of 6° by 6° centred on (20, 30), where the image tests look. A test that looks
        // elsewhere needs other bounds.
        fields.west = "17";
        fields.east = "23";
        fields.south = "27";
        fields.north = "33";
        return fields;
    }

    // gtest builds a new fixture for each test, so the request list starts empty and holds
    // requests of the running test alone.
    TestSupport::LoopbackHttpServer m_server;
};

TEST_F(GlobeOnline, WebMercatorLayerShowsItsTileColour)
{
    MakeWindow(320, 240);
    const ZrcFields xyz = ToolkitTestSupport::XyzFields(m_server.BaseUrl());
    EKLayer* layer = Scene()->GetLayers()->AddLayer(Zrc("test.zrc", Near20E30N(xyz)), "", 0);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->GetType(), EKLayer::EKLT_IMAGE);
    LookAt(20.0, 30.0, 900000.0);
    ASSERT_TRUE(RenderUntilIdle());
    int x = 0, y = 0;
    ASSERT_TRUE(ProjectToWidget(20.0, 30.0, 0.0, x, y));

    // The drawn tile comes from one of the levels asked for; (20°E, 30°N) is far from their edges.
    const EKPoint2d m = EKMath::LatLon2WebMecator(20.0 * M_PI / 180, 30.0 * M_PI / 180);
    std::set<int> levels;
    // section returns everything after the first "z=", so the level has to end the request target;
    // further text behind it would make toInt return 0.
    for (const TestSupport::HttpRequest& request : m_server.Requests())
        levels.insert(QString(request.target).section("z=", 1).toInt());
    ASSERT_FALSE(levels.empty());
    bool matched = false;
    for (int z : levels)
    {
        // Requested rows count from the north and GetWebMecatorRow counts from the south, hence
        // the flip. At z = 3 the point has column 4 and row 4 from the south, so ty is 8 − 1 − 4 =
        // 3.
        const int tx = EKMath::GetWebMecatorCol(m.x, z), ty = (1 << z) - 1 - EKMath::GetWebMecatorRow(m.y, z);
        matched = matched || Near(Pixel(x, y), TileColour(z, tx, ty));
    }
    EXPECT_TRUE(matched) << Pixel(x, y).r << " " << Pixel(x, y).g << " " << Pixel(x, y).b;
}

TEST_F(GlobeOnline, SystemLayerAsksRowsFromMinus180AndSwitchesToHistory)
{
    MakeWindow(320, 240);
    EKLayer* layer = Scene()->GetLayers()->AddLayer(Zrc("ge.zrc", System()), "", 0);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(Scene()->GetLayers()->FindGeLayer(), layer);
    LookAt(20.0, 30.0, 900000.0);
    ASSERT_TRUE(RenderUntilIdle());

    const auto tiles = RequestNumbers(m_server, "/tile/");
    ASSERT_FALSE(tiles.empty());
    int deepest = 0;
    for (const auto& t : tiles)
    {
        ASSERT_EQ(t.size(), 3u);
        deepest = std::max(deepest, t[0]);
        // Rows count from latitude −180, so tiles on the globe have rows 2^(L−2) … 3·2^(L−2) − 1.
        if (t[0] >= 2)
        {
            // At level 4 a tile spans 22.5°, so rows 4 to 11 cover −90° to 90°. Levels 0 and 1 are
            // left out because the shift count would be negative.
            EXPECT_GE(t[1], 1 << (t[0] - 2));
            EXPECT_LT(t[1], 3 << (t[0] - 2));
        }
    }
    int row = 0, col = 0;
    // The deepest level asked for is the one expected on screen once loading ends. At level 6, for
    // example, tiles span 5.625°, so the row is 210 / 5.625 = 37 and the column 200 / 5.625 = 35,
    // both rounded down.
    EKMath::CaclRowCol(row, col, 20.0, 30.0, deepest);
    EXPECT_TRUE(std::any_of(tiles.begin(), tiles.end(),
                            [&](const std::vector<int>& t) { return t == std::vector<int>{deepest, row, col}; }));
    int x = 0, y = 0;
    ASSERT_TRUE(ProjectToWidget(20.0, 30.0, 0.0, x, y));
    EXPECT_TRUE(Near(Pixel(x, y), TileColour(deepest, row, col)));

    // History tiles of the chosen date replace the current ones.
    layer->SetHistroyDataUsed(true);
    layer->SetDataTime(EKTime(2019, 1, 5));
    ASSERT_TRUE(RenderUntilIdle());
    // The date set above, 5 January 2019, is part of the path, so a request found here shows that
    // tiles of that date were asked for.
    const auto history = RequestNumbers(m_server, "/history/20190105/");
    ASSERT_FALSE(history.empty());
    QColor expected = TileColour(deepest, row, col);
    // QColor takes channels from 0 to 255, so the sum has to wrap: a blue of 253 becomes 2.
    expected.setBlue((expected.blue() + 5) % 256);
    EXPECT_TRUE(Near(Pixel(x, y), expected));
    layer->SetHistroyDataUsed(false);
}

TEST_F(GlobeOnline, HistoryBarDrawsItsKnobAtTheChosenDate)
{
    TestSupport::HttpResponse dates;
    dates.body = "20190101\n20200101\n";
    // The route has to exist before the bar is given its layer, because the bar's dates come from
    // this answer, one per line.
    m_server.AddRoute("GET", "/history/dates", dates);
    MakeWindow(320, 240);
    EKLayer* layer = Scene()->GetLayers()->AddLayer(Zrc("ge.zrc", System()), "", 0);
    ASSERT_NE(layer, nullptr);
    auto* bar = new EKHudHistoryDataBar;
    bar->SetName("EKHistoryDataConrol");
    bar->SetWidth(240);
    bar->SetHeight(40);
    bar->SetBarLength(200);
    bar->SetAlign(1); // top centre
    // Minus half the bar's width of 240, which centres the bar on its anchor.
    bar->SetOffset(EKPoint2d(-120.0, 20.0));
    bar->SetTextAlign(1);
    // With both limits at 1 the opacity has no range to vary in, so the check for nearly white
    // pixels does not depend on a fade.
    bar->SetMinOpaque(1.0f);
    bar->SetMaxOpaque(1.0f);
    Scene()->GetHudControlList()->Add(bar, true);
    bar->SetHistroyDataLayer(layer);
    QElapsedTimer timer;
    timer.start();
    // The index stays below 0 until the dates are in. This loop sleeps without processing Qt
    // events, so the answer must be handled on another thread; after 5 s the check below fails.
    while (bar->GetSelectedIndex() < 0 && timer.elapsed() < 5000)
        QThread::msleep(10);
    // Of the two dates the later one, index 1, is chosen at first, so the knob is expected at the
    // right end.
    ASSERT_EQ(bar->GetSelectedIndex(), 1);
    LookAt(20.0, 30.0, 900000.0);
    ASSERT_TRUE(RenderUntilIdle());

    // The line runs along the slider; the knob (taller than the line) stands at the chosen end.
    const EKHudHistoryDataBar::Slider slider = bar->GetSlider(m_nWidth, m_nHeight);
    auto white = [&](int x, int y) {
        const EKColor3 c = Pixel(x, y);
        return c.r > 0.9f && c.g > 0.9f && c.b > 0.9f;
    };
    const int left = slider.start, right = slider.start + slider.length;
    EXPECT_TRUE(white((left + right) / 2 + 60, slider.row));
    // Five pixels above the line there is white just where the knob stands, so this row tells the
    // two ends apart.
    EXPECT_TRUE(white(right, slider.row - 5));
    EXPECT_FALSE(white(left, slider.row - 5));

    ASSERT_TRUE(bar->SelectDate(0));
    ASSERT_TRUE(RenderUntilIdle());
    EXPECT_TRUE(white(left, slider.row - 5));
    EXPECT_FALSE(white(right, slider.row - 5));
    EXPECT_EQ(bar->GetText(), "2019-01-01");
}

TEST_F(GlobeOnline, BagTerrainHeightsReachTheGrid)
{
    MakeWindow(320, 240);
    // Level 6, bags of 4 × 4 tiles of 5.625°: bag (9, 13) covers 112.5–135 °E, 22.5–45 °N; every
    // tile of it is flat at 100 m × (1 + its place in the bag).
    EKTerrainTileBag bag(6, 9, 13);
    bag.SetTileRows(4);
    bag.SetTileCols(4);
    bag.SetScale(1.0f);
    std::vector<int16_t> samples(16 * 33 * 33);
    // Dividing by the 1089 samples of a tile gives its place in the bag, 0 to 15, so the heights
    // run from 100 m to 1600 m in steps of 100 m.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t(100 * (1 + i / (33 * 33)));
    // The length is in bytes: 17424 samples of 2 bytes make 34848.
    bag.SetData(samples.data(), uint32_t(samples.size() * 2));
    ASSERT_TRUE(bag.CompressData(1));
    ASSERT_TRUE(EKFile::MkDir(PathOf("bags/6/9")));
    EKFStream stream;
    ASSERT_TRUE(stream.Open(PathOf("bags/6/9/13.gttz"), EKStreamWrite));
    ASSERT_TRUE(bag.Save(stream));
    // Closed before the terrain is added, so that the whole bag is on disk when it is read.
    stream.Close();

    ZrcFields fields = ToolkitTestSupport::SystemFields(m_server.BaseUrl(), "gttz");
    // Names the folder written above, which lies beside the .zrc file. The sample size and the
    // single level have to match the bag.
    fields.localPath = "bags";
    fields.sampleSize = "33";
    fields.levelBegin = "6";
    fields.levelEnd = "6";
    ASSERT_NE(Scene()->GetTerrains()->AddTerrain(Zrc("dem.zrc", fields)), nullptr);
    EKGGrid* grid = Scene()->GetRenderArgs()->GetGGrid();
    // The two points lie in the bag's first and last tiles. (115, 25) is less than 5.625° from the
    // south-west corner, so its place is 0 and its height 100 m. (132, 42) is 19.5° from it both
    // ways, row 3 and column 3, so its place is 3 · 4 + 3 = 15 and its height 1600 m.
    struct Case
    {
        double lon, lat, height;
    } cases[] = {{115.0, 25.0, 100.0}, {132.0, 42.0, 1600.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.lon);
        LookAt(c.lon, c.lat, 700000.0);
        // The heights come with the tiles loaded for this view, so the grid is asked after loading
        // has ended.
        ASSERT_TRUE(RenderUntilIdle());
        EXPECT_NEAR(grid->GetHeight(c.lon, c.lat), c.height, 1.0);
    }
}

} // namespace

} // namespace GlobeTest
