// The batch search model against a loopback AMap server: the count query that decides between
// paging a rectangle and searching its quarters, the split depth, stop and the process-wide
// busy flag, key error texts, the filter by the drawn area and the geocoding runs.
#include "model/kvrsearchpluginmodel.h"

#include "ekgeopolygon3d.h"
#include "ekmath.h"

#include "webservicefixture.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QTimer>

#include <functional>
#include <memory>

using namespace KVR;
using EKC::EKMath;
using TestSupport::HttpRequest;
using TestSupport::HttpResponse;

namespace {

// The text reads west,north|east,south. The sides are 0.4 degrees, so the area is 0.16, a quarter
// has 0.04 and a quarter of a quarter 0.01; the expected areas in the tests follow from this.
const QString kRoot = QStringLiteral("116.2,40.1|116.6,39.7");

// Lists compared as one text, so that failures print readably.
std::string Joined(const QStringList& list)
{
    return list.join(QStringLiteral(" ; ")).toStdString();
}

QString UrlItem(const QString& url, const QString& name)
{
    // The query is taken in its encoded form, so that an escaped separator inside a value cannot
    // split it, and only the value found is decoded. A rectangle thus comes back with its plain
    // comma and bar.
    return QUrlQuery(QUrl(url).query(QUrl::FullyEncoded)).queryItemValue(name, QUrl::FullyDecoded);
}

QStringList OpUrls(const QByteArray& body)
{
    // The order of the ops is kept, since answers are matched to requests by position. A body that
    // is not such a JSON object yields an empty list.
    QStringList urls;
    for (const QJsonValue& op : QJsonDocument::fromJson(body).object().value("ops").toArray())
        urls.append(op.toObject().value("url").toString());
    return urls;
}

QByteArray CountBody(int count)
{
    // The count is written as a text and not as a number, like the other fields of the answer.
    return QJsonDocument(QJsonObject{{"status", "1"}, {"info", "OK"}, {"infocode", "10000"},
                                     {"count", QString::number(count)}})
        .toJson();
}

// Answers page batches: every page holds one POI named "<polygon>#<page>".
HttpResponse PageAnswer(const HttpRequest& request)
{
    // Each op gets its own entry with an inner status, separate from the status of the whole HTTP
    // answer. The entries follow the order of the ops.
    QJsonArray answer;
    for (const QString& url : OpUrls(request.body)) {
        // Building the name from the requested rectangle and page lets a test see from a result
        // which request it came from, for example "116.2,40.1|116.6,39.7#1".
        const QJsonObject poi{{"name", UrlItem(url, "polygon") + "#" + UrlItem(url, "page")},
                              {"address", "路1号"}, {"location", "116.4,39.9"}, {"tel", "1"}};
        const QJsonObject body{{"status", "1"}, {"info", "OK"}, {"infocode", "10000"}, {"pois", QJsonArray{poi}}};
        answer.append(QJsonObject{{"status", 200}, {"body", body}});
    }
    return HttpResponse{200, {}, QJsonDocument(answer).toJson()};
}

// What one SignalSearchPOIResult carried: one result per fetched page, or the single failed count
// answer, together with the area reported for it.
struct Emission
{
    QList<KVRSearchResult> results;
    double area = 0.0;
};

class SearchPluginModel : public AMapBatchFixture
{
protected:
    void SetUp() override
    {
        // The base has to be set up before a handler is added to the server. Page batches are
        // answered alike in all tests of this fixture, while the count query is left for each test
        // to define.
        AMapBatchFixture::SetUp();
        m_server.AddHandler("POST", "/v3/batch", PageAnswer);
    }

    // The count query reports counts[polygon], or fallback for another rectangle.
    void ServeCounts(const QMap<QString, int>& counts, int fallback)
    {
        // The handler runs long after this function has returned, so it holds copies of the
        // counts. Some tests call this once per case and depend on the newest handler for the path
        // being the one that answers.
        m_server.AddHandler("GET", "/v3/place/polygon", [counts, fallback](const HttpRequest& request) {
            const QString polygon = Item(QueryOf(request.target), "polygon");
            return Json(CountBody(counts.value(polygon, fallback)));
        });
    }

    // The polygons of the count queries, in order.
    QStringList CountQueries() const
    {
        QStringList polygons;
        for (const HttpRequest& request : m_server.Requests())
            if (request.path == "/v3/place/polygon")
                polygons << Item(QueryOf(request.target), "polygon");
        return polygons;
    }

    // The polygon of every page batch, in order.
    QStringList PagedRectangles() const
    {
        QStringList polygons;
        // Reading the first op is enough, because the pages of one batch belong to one rectangle.
        // A rectangle that needs two batches appears twice in the list.
        for (const HttpRequest& request : m_server.Requests())
            if (request.path == "/v3/batch")
                polygons << UrlItem(OpUrls(request.body).value(0), "polygon");
        return polygons;
    }

    static KVRSearchPostInfo PostInfo(const QString& rect)
    {
        KVRSearchPostInfo postInfo;
        postInfo.strMapBound = rect;
        postInfo.strKey = "K";
        postInfo.strKeyWord = "餐厅";
        // Deliberately different from the 0.16 of the root rectangle, so a test can tell whether
        // an emission carries the request's area or one computed from the rectangle.
        postInfo.dArea = 2.5;
        return postInfo;
    }

    // Runs a capture and collects what it emits.
    static QList<Emission> Capture(KVRSearchPluginModel& model, const KVRSearchPostInfo& postInfo)
    {
        // The capture runs to its end inside SearchPOIInPolygon, so the list is complete when that
        // call returns. The slot refers to this local list; it must be disconnected before
        // returning, since callers use the same model again afterwards.
        QList<Emission> emissions;
        const QMetaObject::Connection connection = QObject::connect(
            &model, &KVRSearchPluginModel::SignalSearchPOIResult,
            [&emissions](QList<SearchResult> results, double area) { emissions.append({results, area}); });
        model.SearchPOIInPolygon(postInfo);
        QObject::disconnect(connection);
        return emissions;
    }
};

TEST(SearchPluginRectangles, QuartersAreWrittenWithSixSignificantDigits)
{
    // Each number is written with six significant digits, so the midpoint 116.3974285 becomes
    // 116.397 and the west edge 116.394857 becomes 116.395. Neighbouring quarters get the same
    // text for their common edge and leave no gap between them. A text that is not a rectangle
    // adds no quarter.
    const struct
    {
        const char* name;
        QString rect;
        QStringList quarters;
    } cases[] = {
        {"north-west, north-east, south-west, south-east", kRoot,
         {"116.2,40.1|116.4,39.9", "116.4,40.1|116.6,39.9", "116.2,39.9|116.4,39.7", "116.4,39.9|116.6,39.7"}},
        {"midpoint 116.3974285", "116.394857,40|116.4,39.9",
         {"116.395,40|116.397,39.95", "116.397,40|116.4,39.95", "116.395,39.95|116.397,39.9",
          "116.397,39.95|116.4,39.9"}},
        {"not a rectangle", "116.2,40.1", {}},
        {"not numbers", "a,b|c,d", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The entry present beforehand shows that quarters are appended and the list is not
        // cleared.
        QStringList quarters{"kept"};
        KVRSearchPluginModel::SplitRectText(c.rect, quarters);
        EXPECT_EQ(Joined(quarters), Joined(QStringList{"kept"} + c.quarters));
    }
    // The product of the sides is only near 0.16 in binary floating point, whereas a text with a
    // missing corner gives exactly zero.
    EXPECT_NEAR(KVRSearchPluginModel::RectTextArea(kRoot), 0.16, 1e-12);
    EXPECT_EQ(KVRSearchPluginModel::RectTextArea("116.2,40.1"), 0.0);
}

TEST(SearchPluginRectangles, PolygonBoundsBecomeAGcj02Rectangle)
{
    QString rect = "unchanged";
    // Without a polygon the output text is left alone, so a caller must not take a filled text as
    // proof of success.
    KVRSearchPluginModel::GetPolygonRectText(nullptr, rect);
    EXPECT_EQ(rect, "unchanged");

    EKC::EKGeoPolygon3D polygon;
    // Neither the north-west corner 116.2,40.1 nor the south-east corner 116.6,39.7 of the bounds
    // is a vertex. The expected text therefore holds only if the bounds are taken first and their
    // two corners converted afterwards.
    const EKC::EKPoint3d ring[] = {{116.2, 39.7, 0}, {116.6, 39.8, 0}, {116.5, 40.1, 0}};
    polygon.Make(ring, 3);
    KVRSearchPluginModel::GetPolygonRectText(&polygon, rect);
    double west = 0, north = 0, east = 0, south = 0;
    EKMath::WGS84ToGCJ02(116.2, 40.1, west, north);
    EKMath::WGS84ToGCJ02(116.6, 39.7, east, south);
    // Same six significant digits as in the quarter texts.
    const auto g = [](double v) { return QString::number(v, 'g', 6); };
    EXPECT_EQ(rect, QString("%1,%2|%3,%4").arg(g(west), g(north), g(east), g(south)));
}

TEST(SearchPluginPositions, Gcj02TextsBecomeWgs84WithSixDecimals)
{
    QString wgs = "untouched";
    // An empty position leaves the output as it was and does not clear it.
    KVRSearchPluginModel::GCJ02TextToWGS84(QString(), wgs);
    EXPECT_EQ(wgs, "untouched");
    KVRSearchPluginModel::GCJ02TextToWGS84("116.403372 39.917931", wgs);
    EXPECT_EQ(wgs, "116.397128 39.916527");
    // Two blanks between the numbers are accepted. The point lies outside China, so only its
    // format changes, to six decimals.
    KVRSearchPluginModel::GCJ02TextToWGS84("2.3522  48.8566", wgs);
    EXPECT_EQ(wgs, "2.352200 48.856600");
}

TEST(SearchPluginKeyErrors, EveryKeyErrorCodeHasItsText)
{
    const auto result = [](const char* status, int infocode) {
        KVRSearchResult r;
        r.strStatus = status;
        r.nInfoCode = infocode;
        return r;
    };
    // A text is found only for a result whose status is "0" and whose code is one of the five
    // known ones. A success status hides a key error code, and so does the empty status of a
    // failed request. With several results the list order decides: 10010 comes before 10001 and
    // gives the message.
    const struct
    {
        const char* name;
        QList<KVRSearchResult> results;
        QString message;
    } cases[] = {
        {"10001", {result("0", 10001)}, QStringLiteral("key不正确或过期")},
        {"10003", {result("0", 10003)}, QStringLiteral("当前KEY日查询次数已达上限！")},
        {"10009", {result("0", 10009)}, QStringLiteral("当前KEY类型非\"WEB服务\"")},
        {"10010", {result("0", 10010)}, QStringLiteral("IP访问超限")},
        {"10013", {result("0", 10013)}, QStringLiteral("Key被删除")},
        {"other code", {result("0", 20000)}, QString()},
        {"failed page batch", {result("0", -1)}, QString()},
        {"empty status of a failed count query", {result("", 10001)}, QString()},
        {"success status", {result("1", 10001)}, QString()},
        {"first key error wins", {result("1", 10000), result("0", 10010), result("0", 10001)}, QStringLiteral("IP访问超限")},
        {"no results", {}, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString message;
        // The return value has to agree with the message: true with a text, false with an empty
        // one.
        EXPECT_EQ(KVRSearchPluginModel::GetKeyErrorMessage(c.results, message), !c.message.isEmpty());
        EXPECT_EQ(message, c.message);
    }
}

TEST_F(SearchPluginModel, TheCountDecidesBetweenPagingAndQuarters)
{
    QStringList quarters;
    KVRSearchPluginModel::SplitRectText(kRoot, quarters);
    // Zero height: the quarters' texts come out as the rectangle's own.
    const QString flat = "116.4,39.9|116.401,39.9";
    // Below 800 hits a rectangle is paged, 20 hits to a page: 799 hits make 40 pages, sent in two
    // batches and emitted together as 40 results. From 800 on, the quarters are counted instead,
    // and 300 hits in each make 15 pages, one batch and one emission per quarter. Rectangles with
    // 0 hits cost a count query but emit nothing.
    const struct
    {
        const char* name;
        QString rect;
        QMap<QString, int> counts;
        int fallback;
        QStringList countQueries;
        QStringList paged;        // one entry per page batch
        QList<int> resultsPerEmission;
        // One area per emission, that of the rectangle actually paged. The flat rectangle has
        // none, hence 0.0.
        QList<double> areas;
    } cases[] = {
        {"799 is paged", kRoot, {}, 799, {kRoot}, {kRoot, kRoot}, {40}, {0.16}},
        {"800 is searched in quarters", kRoot, {{kRoot, 800}}, 0, QStringList{kRoot} + quarters, {}, {}, {}},
        {"1200 with quarters of 300", kRoot, {{kRoot, 1200}}, 300, QStringList{kRoot} + quarters, quarters, {15, 15, 15, 15},
         {0.04, 0.04, 0.04, 0.04}},
        {"0 emits nothing", kRoot, {}, 0, {kRoot}, {}, {}, {}},
        {"a rectangle that no longer shrinks is paged as 799", flat, {}, 900, {flat}, {flat, flat}, {40}, {0.0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_server.ClearRequests();
        ServeCounts(c.counts, c.fallback);
        KVRSearchPluginModel model;
        const QList<Emission> emissions = Capture(model, PostInfo(c.rect));
        EXPECT_EQ(Joined(CountQueries()), Joined(c.countQueries));
        EXPECT_EQ(Joined(PagedRectangles()), Joined(c.paged));
        // Two batches of one rectangle leave two equal entries. Once these are merged, entry i
        // belongs to emission i.
        QStringList pagedOnce = c.paged;
        pagedOnce.removeDuplicates();
        ASSERT_EQ(emissions.size(), c.resultsPerEmission.size());
        for (int i = 0; i < emissions.size(); ++i) {
            EXPECT_EQ(emissions[i].results.size(), c.resultsPerEmission[i]) << i;
            EXPECT_NEAR(emissions[i].area, c.areas[i], 1e-9) << i;
            // The first result must be page 1, so the pages are in order across batches.
            EXPECT_EQ(emissions[i].results.value(0).listPoi.value(0).strName, pagedOnce.value(i) + "#1") << i;
        }
    }
}

TEST_F(SearchPluginModel, SplittingStopsAtTheConfiguredDepth)
{
    // The root is depth 0, so a limit of 2 allows its quarters and their quarters. That makes 1 +
    // 4 + 16 = 21 count queries.
    KVROnlineSettings::SetValueForTest("Search/PoiSplitDepth", 2);
    // Every rectangle reports 900 hits, so only the depth limit can end the splitting.
    ServeCounts({}, 900);
    KVRSearchPluginModel model;
    const QList<Emission> emissions = Capture(model, PostInfo(kRoot));

    // Each quarter is queried, then its own quarters, before the next quarter.
    QStringList depth1;
    KVRSearchPluginModel::SplitRectText(kRoot, depth1);
    QStringList queries{kRoot};
    QStringList depth2;
    // The deeper quarters are split from the quarter's own text and not from exact coordinates,
    // because the model too passes on rounded texts from level to level.
    for (const QString& quarter : depth1) {
        QStringList quarters;
        KVRSearchPluginModel::SplitRectText(quarter, quarters);
        queries << quarter << quarters;
        depth2 << quarters;
    }
    EXPECT_EQ(Joined(CountQueries()), Joined(queries));
    QStringList paged = PagedRectangles();
    // Sixteen rectangles at the last depth with two batches each.
    EXPECT_EQ(paged.size(), 32); // 40 pages each: two batches
    paged.removeDuplicates();
    EXPECT_EQ(Joined(paged), Joined(depth2));
    ASSERT_EQ(emissions.size(), 16);
    for (int i = 0; i < emissions.size(); ++i) {
        EXPECT_EQ(emissions[i].results.size(), 40) << i; // paged as 799 hits
        // Two halvings turn a side of 0.4 into 0.1, and 0.1 times 0.1 is 0.01.
        EXPECT_NEAR(emissions[i].area, 0.01, 1e-9) << i;
        EXPECT_EQ(emissions[i].results[0].listPoi.value(0).strName, depth2[i] + "#1");
    }
}

TEST_F(SearchPluginModel, FailedCountQueriesAreEmittedAsTheyCame)
{
    // There are two kinds of failure. An answer in JSON keeps the status and code the server sent,
    // from which the key error text can be found. An HTTP error or a body that is not JSON leaves
    // the status empty and the code at -1, and then there is no text.
    const struct
    {
        const char* name;
        HttpResponse answer;
        QString status;
        int infocode;
        QString message;
    } cases[] = {
        {"quota", Json(R"({"status":"0","info":"DAILY_QUERY_OVER_LIMIT","infocode":"10003"})"), "0", 10003,
         QStringLiteral("当前KEY日查询次数已达上限！")},
        {"wrong key", Json(R"({"status":"0","info":"INVALID_USER_KEY","infocode":"10001"})"), "0", 10001,
         QStringLiteral("key不正确或过期")},
        {"key type", Json(R"({"status":"0","info":"INVALID_USER_SCODE","infocode":"10009"})"), "0", 10009,
         QStringLiteral("当前KEY类型非\"WEB服务\"")},
        {"server error", HttpResponse{500, {}, "busy"}, "", -1, QString()},
        {"not JSON", HttpResponse{200, {}, "<html>"}, "", -1, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_server.ClearRequests();
        m_server.AddRoute("GET", "/v3/place/polygon", c.answer);
        KVRSearchPluginModel model;
        const QList<Emission> emissions = Capture(model, PostInfo(kRoot));
        // A failed count is neither repeated nor followed by quarters or pages.
        EXPECT_EQ(Joined(CountQueries()), kRoot.toStdString());
        EXPECT_TRUE(PagedRectangles().isEmpty());
        ASSERT_EQ(emissions.size(), 1);
        // The failure travels through the same signal as pages do, as a list with a single result,
        // so a receiver has to look at the status before using the entries.
        ASSERT_EQ(emissions[0].results.size(), 1);
        EXPECT_EQ(emissions[0].area, 2.5); // the request's own area
        EXPECT_EQ(emissions[0].results[0].strStatus, c.status);
        EXPECT_EQ(emissions[0].results[0].nInfoCode, c.infocode);
        QString message;
        EXPECT_EQ(KVRSearchPluginModel::GetKeyErrorMessage(emissions[0].results, message), !c.message.isEmpty());
        EXPECT_EQ(message, c.message);
    }
}

TEST_F(SearchPluginModel, StopDropsFetchedPagesAndEndsTheCapture)
{
    {
        SCOPED_TRACE("stopped while the first quarter pages");
        ServeCounts({{kRoot, 1200}}, 300);
        KVRSearchPluginModel model;
        // The first progress signal stops the model from within the running capture.
        QObject::connect(&model, &KVRSearchPluginModel::SignalBatchSearchProgress, &model,
                         &KVRSearchPluginModel::StopBatchSearch);
        const QList<Emission> emissions = Capture(model, PostInfo(kRoot));
        // The batch was answered, yet its pages are not delivered, as the stop is noticed before
        // the emission.
        EXPECT_TRUE(emissions.isEmpty());
        // The root and its first quarter were counted; the other three quarters are never asked
        // for.
        EXPECT_EQ(CountQueries().size(), 2);
        EXPECT_EQ(PagedRectangles().size(), 1);
        EXPECT_TRUE(model.IsStopped());

        m_server.ClearRequests();
        // The stop outlasts the capture. The same model sends nothing when started again, so a new
        // capture after a stop needs more than another call.
        EXPECT_TRUE(Capture(model, PostInfo(kRoot)).isEmpty());
        EXPECT_EQ(m_server.RequestCount(), 0);
    }
    {
        SCOPED_TRACE("stopped while a count query that fails waits");
        m_server.ClearRequests();
        TestSupport::HttpRouteOptions slow;
        // The answer takes ten times as long as the 30 ms timer, so the stop falls into the wait.
        // The timer can only fire if events are processed while the model waits for the reply.
        slow.delayMs = 300;
        m_server.AddRoute("GET", "/v3/place/polygon", Json(R"({"status":"0","infocode":"10003"})"), slow);
        KVRSearchPluginModel model;
        QTimer::singleShot(30, &model, &KVRSearchPluginModel::StopBatchSearch);
        // A failed count is otherwise emitted, as the test before this one shows; after a stop it
        // is dropped too.
        EXPECT_TRUE(Capture(model, PostInfo(kRoot)).isEmpty());
        EXPECT_EQ(CountQueries().size(), 1);
    }
}

TEST_F(SearchPluginModel, ASecondCaptureDoesNotStartWhileOnePages)
{
    ServeCounts({{kRoot, 1200}}, 300);
    KVRSearchPluginModel first;
    KVRSearchPluginModel second;
    bool tried = false;
    int nestedRequests = -1;
    int secondEmissions = 0;
    QObject::connect(&second, &KVRSearchPluginModel::SignalSearchPOIResult, [&] { ++secondEmissions; });
    // This slot runs inside the first capture, between two of its quarters, which is the moment
    // when another capture could get in.
    QObject::connect(&first, &KVRSearchPluginModel::SignalSearchPOIResult, [&] {
        // The signal comes four times, but the attempt is made once; later rounds would overwrite
        // the measured number of requests.
        if (tried)
            return;
        tried = true;
        const int before = m_server.RequestCount();
        // Both calls have to be turned away: the one on another model, because the busy flag is
        // shared between objects, and the one on the capturing model itself.
        second.SearchPOIInPolygon(PostInfo("116.2,40.1|116.3,40"));
        first.SearchPOIInPolygon(PostInfo("116.2,40.1|116.3,40"));
        nestedRequests = m_server.RequestCount() - before;
    });
    const QList<Emission> emissions = Capture(first, PostInfo(kRoot));
    EXPECT_EQ(nestedRequests, 0);
    EXPECT_EQ(secondEmissions, 0);
    // The rejected calls must not disturb the running capture, which still delivers its four
    // quarters.
    EXPECT_EQ(emissions.size(), 4);

    // Once the first capture has returned, another one runs.
    m_server.ClearRequests();
    // Twenty hits fill one page, which gives a single emission.
    ServeCounts({}, 20);
    EXPECT_EQ(Capture(second, PostInfo("116.2,40.1|116.3,40")).size(), 1);
}

TEST(SearchPluginFilter, KeepsThePoisWhoseWgs84PositionLiesInTheArea)
{
    // A closed triangle ring as the drawn polygon gives it.
    EKC::EKGeoPolygon3D polygon;
    const EKC::EKPoint3d ring[] = {{116.0, 39.0, 0}, {116.5, 39.0, 0}, {116.5, 40.0, 0}};
    polygon.Make(ring, 3);
    // Three points went in; the fourth is the first one repeated to close the ring. The point test
    // is given this closed count.
    ASSERT_EQ(polygon.GetSubPntCount(0), 4);
    // The generated array belongs to the caller, and the array form of unique_ptr frees it.
    const std::unique_ptr<EKC::EKPoint2d[]> area(polygon.GenPoint2ds(0));
    const int nArea = polygon.GetSubPntCount(0);

    const auto gcj = [](double lon, double lat) {
        double outLon = 0, outLat = 0;
        EKMath::WGS84ToGCJ02(lon, lat, outLon, outLat);
        return QString::number(outLon, 'f', 6) + " " + QString::number(outLat, 'f', 6);
    };
    // Checks the text without converting it first. It serves to prove that the two POIs near an
    // edge would be sorted wrongly that way.
    const auto insideRaw = [&](const QString& location) {
        const QStringList parts = location.split(' ');
        return EKMath::IsPointWithinPolygon(EKC::EKPoint2d(parts[0].toDouble(), parts[1].toDouble()), area.get(), nArea,
                                            nullptr, 1);
    };
    // The GCJ02 shift here is roughly 0.006 degrees to the east. It carries 116.497 past the east
    // edge at 116.5. At latitude 39.5 the slanted edge lies at 116.25, so 116.2455 is just
    // outside, and its shifted text falls inside. Both are decided correctly only by the WGS84
    // position.
    const struct
    {
        const char* name;
        double lon;
        double lat;
        bool kept;
    } pois[] = {
        {"well inside", 116.4, 39.3, true},
        {"inside near the east edge, its GCJ02 text outside", 116.497, 39.5, true},
        {"outside near the slanted edge, its GCJ02 text inside", 116.2455, 39.5, false},
        {"far outside", 117.0, 39.5, false},
    };
    // If the offsets or the ring change so that these two no longer hold, the edge cases have lost
    // their meaning, so the test ends here.
    ASSERT_FALSE(insideRaw(gcj(pois[1].lon, pois[1].lat)));
    ASSERT_TRUE(insideRaw(gcj(pois[2].lon, pois[2].lat)));

    KVRSearchResult first;
    first.strStatus = "1";
    first.nInfoCode = 10000;
    // Differs from the four POIs on purpose, to show that the count is carried over and not
    // computed anew from the POIs kept.
    first.nCount = 7;
    QStringList keptNames;
    for (const auto& p : pois) {
        KVRSearchResultPoi poi;
        poi.strName = p.name;
        poi.strLocation = gcj(p.lon, p.lat);
        poi.strTel = "010";
        first.listPoi.append(poi);
        if (p.kept)
            keptNames << p.name;
    }
    // A failed page without POIs. It has to stay in the output with its status, so that an error
    // is not lost by filtering.
    KVRSearchResult second;
    second.strStatus = "0";
    second.nInfoCode = -1;

    // The list starts with one entry and ends with three: the filter appends one result per input,
    // in order, so the filtered ones are at 1 and 2.
    QList<KVRSearchResult> filtered{KVRSearchResult()};
    KVRSearchPluginModel::FilterResultsInPolygon({first, second}, filtered, area.get(), nArea);
    ASSERT_EQ(filtered.size(), 3);
    const KVRSearchResult& kept = filtered[1];
    EXPECT_EQ(kept.strStatus, "1");
    EXPECT_EQ(kept.nCount, 7);
    QStringList names;
    for (const KVRSearchResultPoi& poi : kept.listPoi) {
        names << poi.strName;
        EXPECT_EQ(poi.strTel, "010");
    }
    EXPECT_EQ(Joined(names), Joined(keptNames));
    ASSERT_EQ(kept.listPoi.size(), 2);
    EXPECT_EQ(kept.listPoi[1].strLocation, gcj(116.497, 39.5)); // still GCJ02
    EXPECT_EQ(filtered[2].strStatus, "0");
    EXPECT_TRUE(filtered[2].listPoi.isEmpty());
}

// Kept apart from SearchPluginModel because that fixture installs its page answers on /v3/batch,
// the same path the geocoding posts use.
class SearchPluginGeocode : public AMapBatchFixture
{
};

TEST_F(SearchPluginGeocode, RunsAreFlaggedAndDeliverTheAnsweredRows)
{
    // Row "keyerror" gets the quota code; any other address is found at "1,2".
    m_server.AddHandler("POST", "/v3/batch", [](const HttpRequest& request) {
        QJsonArray answer;
        for (const QString& url : OpUrls(request.body)) {
            // The body holds the fields of both directions, so one handler serves geocoding and
            // reverse geocoding, and each run reads the part it needs.
            QJsonObject body{{"status", "1"}, {"info", "OK"}, {"infocode", "10000"},
                             {"geocodes", QJsonArray{QJsonObject{{"location", "1,2"}}}},
                             {"regeocode", QJsonObject{{"formatted_address", "某地"}}}};
            // Only the inner body reports the error; the entry around it still has status 200, so
            // the run has to look inside to notice it.
            if (UrlItem(url, "address") == "keyerror")
                body = QJsonObject{{"status", "0"}, {"info", "DAILY_QUERY_OVER_LIMIT"}, {"infocode", "10003"}};
            answer.append(QJsonObject{{"status", 200}, {"body", body}});
        }
        return HttpResponse{200, {}, QJsonDocument(answer).toJson()};
    });
    const auto rows = [](int n, int keyErrorRow) {
        // An error row of -1 matches no index and gives a request without errors. Address and
        // coordinates are both filled in, so the same rows fit either type.
        KVRBatchSearchRequest request;
        request.strKey = "K";
        for (int i = 0; i < n; ++i) {
            KVRBatchSearchRow row;
            row.strAddress = i == keyErrorRow ? "keyerror" : QString("r%1").arg(i);
            row.strGCJ02Longitude = "116.4";
            row.strGCJ02Latitude = "39.9";
            request.listRow.append(row);
        }
        return request;
    };
    // The 25 rows need two posts. With the key error at index 2 the run ends after the first post
    // and delivers rows 0 to 2, so the failing row itself is among the 3. An unknown type posts
    // nothing but still delivers an empty list, so a receiver waiting for the signal is not left
    // hanging.
    const struct
    {
        const char* name;
        int type;
        KVRBatchSearchRequest request;
        int posts;
        int rows;
    } cases[] = {
        {"geocoding", 0, rows(25, -1), 2, 25},
        {"reverse geocoding", 1, rows(3, -1), 1, 3},
        {"key error in row 2", 0, rows(25, 2), 1, 3},
        {"other type", 2, rows(3, -1), 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_server.ClearRequests();
        KVRSearchPluginModel model;
        QList<bool> searchingDuringProgress;
        QObject::connect(&model, &KVRSearchPluginModel::SignalBatchSearchProgress,
                         [&] { searchingDuringProgress << model.IsSearching(); });
        QList<int> delivered;
        // Starts as true, so the check below also fails if the result signal never comes.
        bool searchingAtResult = true;
        QObject::connect(&model, &KVRSearchPluginModel::SignalSearchGeocodeResult, [&](QList<GeocodeResult>& results) {
            delivered << results.size();
            searchingAtResult = model.IsSearching();
        });
        model.SearchGeocode(c.type, c.request);
        EXPECT_EQ(m_server.RequestCount(), c.posts);
        // Compares the whole list, so a second delivery would fail as well as a wrong number of
        // rows.
        EXPECT_EQ(delivered, QList<int>{c.rows});
        // The flag is already down when the result signal arrives, not only after the call has
        // returned.
        EXPECT_FALSE(searchingAtResult);
        EXPECT_FALSE(model.IsSearching());
        // Asks that no progress signal came while the flag was down. This also holds for the
        // unknown type, where nothing is posted.
        EXPECT_FALSE(searchingDuringProgress.contains(false));
        // The progress count is compared only for runs that delivered all their rows, one signal
        // per post: 25 rows give two.
        if (c.rows == c.request.listRow.size()) {
            EXPECT_EQ(searchingDuringProgress.size(), c.posts);
        }
    }
}

} // namespace
