/*
 * Runs KVRAMapServicePluginTool against a test server that records each request and answers from
 * the operations in its body. Row searches and rectangle searches are both cut into posts of at
 * most 20 operations, and the tests compare the recorded posts, the progress signals and the
 * collected results. Geocoding and paging treat a failed post differently: geocoding fills in
 * placeholders and goes on, paging stops. The last test skips the server and hands reply bodies
 * straight to the static readers, to cover malformed elements.
 */
#include "plugin/kvramapserviceplugintool.h"

#include "webservicefixture.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>

using namespace KVR;
using TestSupport::HttpRequest;
using TestSupport::HttpResponse;

namespace {

// Lists the operation URLs in the order they were posted, which the answers must follow because
// results are matched to rows by position. A body that isn't JSON or has no "ops" gives an empty
// list.
QStringList OpUrls(const QByteArray& body)
{
    QStringList urls;
    for (const QJsonValue& op : QJsonDocument::fromJson(body).object().value("ops").toArray())
        urls.append(op.toObject().value("url").toString());
    return urls;
}

// Splits the query while it is still percent-encoded and decodes only the value found. Decoding
// first would turn an encoded "&" inside a value into a separator, and "a&city=b" would be read as
// two items.
QString UrlItem(const QString& url, const QString& name)
{
    return QUrlQuery(QUrl(url).query(QUrl::FullyEncoded)).queryItemValue(name, QUrl::FullyDecoded);
}

// Answers a geocoding batch: address "r<i>" is found at "<i>,1"; "keyerror" gets the quota code;
// a batch led by "fail500" or "notjson" fails as a whole.
HttpResponse GeocodeAnswer(const HttpRequest& request)
{
    const QStringList urls = OpUrls(request.body);
    const QString first = urls.isEmpty() ? QString() : UrlItem(urls.first(), "address");
    if (first == "fail500")
        return HttpResponse{500, {}, "busy"};
    if (first == "notjson")
        return HttpResponse{200, {}, "<html>busy</html>"};
    QJsonArray answer;
    for (const QString& url : urls) {
        const QString address = UrlItem(url, "address");
        QJsonObject body{{"status", "1"}, {"info", "OK"}, {"infocode", "10000"}};
        // The quota error travels inside an element of status 200 in a reply of status 200, so the
        // client can learn of it only from the body. For other addresses mid(1) drops the leading
        // letter: "r7" is placed at "7,1", which ties each location to its row.
        if (address == "keyerror")
            body = QJsonObject{{"status", "0"}, {"info", "DAILY_QUERY_OVER_LIMIT"}, {"infocode", "10003"}};
        else
            body.insert("geocodes", QJsonArray{QJsonObject{{"location", address.mid(1) + ",1"}}});
        answer.append(QJsonObject{{"status", 200}, {"body", body}});
    }
    return HttpResponse{200, {}, QJsonDocument(answer).toJson()};
}

// Answers POI page batches: page p of every request holds one POI named "p<p>".
HttpResponse PoiPageAnswer(const HttpRequest& request)
{
    QJsonArray answer;
    for (const QString& url : OpUrls(request.body)) {
        // The commas in the address and location are there to be rewritten: the client should drop
        // the first and turn the second into a space.
        const QJsonObject poi{{"name", "p" + UrlItem(url, "page")}, {"address", "路,1号"}, {"location", "116.5,39.5"}, {"tel", "1"}};
        const QJsonObject body{{"status", "1"}, {"info", "OK"}, {"infocode", "10000"}, {"pois", QJsonArray{poi}}};
        answer.append(QJsonObject{{"status", 200}, {"body", body}});
    }
    return HttpResponse{200, {}, QJsonDocument(answer).toJson()};
}

// Numbers the addresses from "r0", so a result shows which row it belongs to even after the rows
// were split over several posts.
KVRBatchSearchRequest Rows(int n, const char* key)
{
    KVRBatchSearchRequest request;
    request.strKey = key;
    for (int i = 0; i < n; ++i) {
        KVRBatchSearchRow row;
        row.strCity = "北京";
        row.strAddress = QString("r%1").arg(i);
        request.listRow.append(row);
    }
    return request;
}

// Takes the first argument of each recorded signal, the running total of finished rows or pages.
QList<int> Progress(const QSignalSpy& spy)
{
    QList<int> values;
    for (const QList<QVariant>& call : spy)
        values.append(call.at(0).toInt());
    return values;
}

class AMapBatchClient : public AMapBatchFixture
{
protected:
    // Geocoding is the default answer. A test that needs POI pages or a failure registers its own
    // for the same path afterwards, and that one takes over.
    void SetUp() override
    {
        AMapBatchFixture::SetUp();
        m_server.AddHandler("POST", "/v3/batch", GeocodeAnswer);
    }

    // Uses a new tool for each call, so no stop request or other state carries over. Tests that
    // watch signals or call Stop need a tool of their own.
    static QList<KVRGeocodeResult> Geocode(const KVRBatchSearchRequest& request)
    {
        KVRAMapServicePluginTool tool;
        QList<KVRGeocodeResult> results;
        tool.BatchGeocode(request, results);
        return results;
    }
};

} // namespace

TEST_F(AMapBatchClient, GeocodesRowsInBatchesOfTwenty)
{
    struct Case
    {
        int rows;
        QList<int> opsPerPost;
        QList<int> progress;
    };
    // Progress counts rows, not posts: 45 rows go out as 20, 20 and 5 and report 20, 40 and 45. A
    // full last batch isn't followed by an empty one, and no rows means neither a request nor a
    // signal.
    const Case cases[] = {
        {45, {20, 20, 5}, {20, 40, 45}},
        {40, {20, 20}, {20, 40}},
        {0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        m_server.ClearRequests();
        KVRAMapServicePluginTool tool;
        QSignalSpy progress(&tool, &KVRAMapServicePluginTool::SignalBatchSearchProgress);
        QList<KVRGeocodeResult> results;
        tool.BatchGeocode(Rows(c.rows, "K"), results);

        QList<int> opsPerPost;
        for (const HttpRequest& request : m_server.Requests()) {
            EXPECT_EQ(request.path, "/v3/batch");
            // The key is expected in the query of the post itself; each operation URL inside the
            // body carries it too.
            EXPECT_EQ(Item(QueryOf(request.target), "key"), "K");
            EXPECT_EQ(request.Header("Content-Type"), "application/json");
            opsPerPost.append(OpUrls(request.body).size());
        }
        EXPECT_EQ(opsPerPost, c.opsPerPost);
        EXPECT_EQ(Progress(progress), c.progress);
        // Stops the test on a wrong size, because the loop below indexes the results by row.
        ASSERT_EQ(results.size(), c.rows);
        for (int i = 0; i < c.rows; ++i) {
            EXPECT_EQ(results[i].strStatus, "1");
            EXPECT_EQ(results[i].nInfoCode, 10000);
            // Row 20 opens the second post, so "20 1" at index 20 shows that results are appended
            // across posts in row order.
            EXPECT_EQ(results[i].strLocation, QString("%1 1").arg(i));
            // The server's answer holds only a location, so the address and city can come only
            // from the request row.
            EXPECT_EQ(results[i].strFormattedAddress, QString("r%1").arg(i));
            EXPECT_EQ(results[i].strCity, "北京");
        }
    }
}

TEST_F(AMapBatchClient, KeyErrorEndsTheRunAndFailedBatchesBecomePlaceholders)
{
    {
        SCOPED_TRACE("key error in the third row");
        KVRBatchSearchRequest request = Rows(45, "K");
        // The error is in the first post of 20. The results end with the failing row itself,
        // giving 3; the other 17 answers of that post are dropped and the remaining 25 rows are
        // never sent.
        request.listRow[2].strAddress = "keyerror";
        const QList<KVRGeocodeResult> results = Geocode(request);
        EXPECT_EQ(m_server.RequestCount(), 1);
        ASSERT_EQ(results.size(), 3);
        EXPECT_EQ(results[2].strStatus, "0");
        EXPECT_EQ(results[2].nInfoCode, 10003);
        EXPECT_EQ(results[2].strInfo, "DAILY_QUERY_OVER_LIMIT");
    }
    for (const char* failure : {"fail500", "notjson"}) {
        SCOPED_TRACE(failure);
        m_server.ClearRequests();
        KVRBatchSearchRequest request = Rows(25, "K");
        // The server looks at the first address of a post, so only rows 0 to 19 fail. The second
        // post, with rows 20 to 24, is still sent and answered, and all 25 rows get a result.
        request.listRow[0].strAddress = failure;
        request.listRow[1].strAddress = "和平路1号,3栋#2";
        request.listRow[1].strCity = "天津";
        const QList<KVRGeocodeResult> results = Geocode(request);
        EXPECT_EQ(m_server.RequestCount(), 2);
        ASSERT_EQ(results.size(), 25);
        // A placeholder keeps its row's place, so later results still line up with their rows. Its
        // status "1" and info "ok" look like success; the info code -1 and the empty location are
        // what tell it apart.
        const KVRGeocodeResult& placeholder = results[1];
        EXPECT_EQ(placeholder.strStatus, "1");
        EXPECT_EQ(placeholder.strInfo, "ok");
        EXPECT_EQ(placeholder.nInfoCode, -1);
        EXPECT_EQ(placeholder.strCity, "天津");
        // Commas are removed from the address in the result, but "#" stays.
        EXPECT_EQ(placeholder.strFormattedAddress, "和平路1号3栋#2");
        EXPECT_TRUE(placeholder.strLocation.isEmpty());
        EXPECT_EQ(results[20].strLocation, "20 1");
    }
}

TEST_F(AMapBatchClient, ValuesReachTheServerAsTyped)
{
    KVRBatchSearchRequest request = Rows(1, "K");
    // The sent and the returned address differ: the server gets the comma but not the "#", while
    // the result has the "#" but not the comma.
    request.listRow[0].strAddress = "和平路1号,3栋#2";
    // Put into the URL unencoded, this city would end at "&" and add a second city item.
    request.listRow[0].strCity = "a&city=b";
    KVRAMapServicePluginTool tool;
    QList<KVRGeocodeResult> results;
    tool.BatchGeocode(request, results);
    ASSERT_EQ(m_server.RequestCount(), 1);
    const QStringList urls = OpUrls(m_server.Requests().first().body);
    ASSERT_EQ(urls.size(), 1);
    EXPECT_EQ(UrlItem(urls[0], "address"), "和平路1号,3栋2");
    EXPECT_EQ(UrlItem(urls[0], "city"), "a&city=b");
    EXPECT_EQ(UrlItem(urls[0], "key"), "K");
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0].strFormattedAddress, "和平路1号3栋#2");

    m_server.AddHandler("POST", "/v3/batch", PoiPageAnswer);
    m_server.AddRoute("GET", "/v3/place/polygon", Json(R"({"status":"1","info":"OK","infocode":"10000","count":"45"})"));
    KVRSearchPostInfo postInfo;
    postInfo.strKey = "K";
    postInfo.strKeyWord = "a&key=x";
    postInfo.strMapBound = "116.1,39.9|116.2,39.8";
    // One hit needs one page, so the search adds exactly one post.
    postInfo.nCount = 1;
    QList<KVRSearchResult> pages;
    tool.SearchPOIInPolygon(postInfo, pages);
    KVRSearchResult count;
    EXPECT_TRUE(tool.QueryPOICount(postInfo, count));
    const QList<HttpRequest> requests = m_server.Requests();
    // The requests were not cleared, so they are, in order, the geocoding post, the page post and
    // the count query.
    ASSERT_EQ(requests.size(), 3);
    const QString pageUrl = OpUrls(requests[1].body).value(0);
    const QString countQuery = QString::fromUtf8(QueryOf(requests[2].target));
    // The page URL and the count query must encode alike. Asking for all values of "key" shows
    // that the "key=x" inside the keyword did not become a second key.
    for (const QString& query : {QUrl(pageUrl).query(QUrl::FullyEncoded), countQuery}) {
        SCOPED_TRACE(query.toStdString());
        const QUrlQuery items(query);
        EXPECT_EQ(items.allQueryItemValues("keywords", QUrl::FullyDecoded), QStringList{"a&key=x"});
        EXPECT_EQ(items.allQueryItemValues("key", QUrl::FullyDecoded), QStringList{"K"});
        EXPECT_EQ(items.queryItemValue("polygon", QUrl::FullyDecoded), "116.1,39.9|116.2,39.8");
    }
    EXPECT_EQ(count.nCount, 45);
    EXPECT_EQ(count.strStatus, "1");
}

TEST_F(AMapBatchClient, ReverseGeocodesTheGcj02Position)
{
    KVRBatchSearchRequest request;
    request.strKey = "K";
    KVRBatchSearchRow row;
    // The two positions differ on purpose: the GCJ02 pair is what the server is asked about, while
    // the result reports the plain pair as its input location.
    row.strLongitude = "116.391";
    row.strLatitude = "39.907";
    row.strGCJ02Longitude = "116.397";
    row.strGCJ02Latitude = "39.908";
    // Equal rows are not merged: three rows make three operations and three results.
    request.listRow = {row, row, row};
    KVRAMapServicePluginTool tool;
    QList<KVRGeocodeResult> results;
    tool.BatchReverseGeocode(request, results);
    ASSERT_EQ(m_server.RequestCount(), 1);
    const QStringList urls = OpUrls(m_server.Requests().first().body);
    ASSERT_EQ(urls.size(), 3);
    EXPECT_TRUE(urls[0].startsWith("/v3/geocode/regeo?"));
    EXPECT_EQ(UrlItem(urls[0], "location"), "116.397,39.908");
    EXPECT_EQ(UrlItem(urls[0], "key"), "K");
    ASSERT_EQ(results.size(), 3);
    EXPECT_EQ(results[2].strInputLocation, "116.391 39.907");
    // The default handler answers with geocodes and no regeocode part, so there is no city to
    // read.
    EXPECT_TRUE(results[2].strCity.isEmpty());
}

TEST_F(AMapBatchClient, PagesAllHitsOfARectangle)
{
    m_server.AddHandler("POST", "/v3/batch", PoiPageAnswer);
    struct Case
    {
        int hits;
        QList<int> pagesPerPost;
        QList<int> progress;
    };
    // Hits are rounded up to pages of 20: 45 need 3 pages, 799 need 40 in two posts, and 20 need
    // just 1. Progress counts pages here, not hits.
    const Case cases[] = {
        {45, {3}, {3}},
        {799, {20, 20}, {20, 40}},
        {20, {1}, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hits);
        m_server.ClearRequests();
        KVRAMapServicePluginTool tool;
        QSignalSpy progress(&tool, &KVRAMapServicePluginTool::SignalBatchSearchProgress);
        KVRSearchPostInfo postInfo;
        postInfo.strKey = "K";
        postInfo.strMapBound = "116.1,39.9|116.2,39.8";
        postInfo.strTypes = "050000";
        postInfo.nCount = c.hits;
        QList<KVRSearchResult> results;
        tool.SearchPOIInPolygon(postInfo, results);

        QList<int> pagesPerPost;
        // Runs on across the posts, so the second post of the 799 case must begin at page 21.
        // After the loop it is one more than the number of pages asked for.
        int expectedPage = 1;
        for (const HttpRequest& request : m_server.Requests()) {
            const QStringList urls = OpUrls(request.body);
            pagesPerPost.append(urls.size());
            for (const QString& url : urls) {
                EXPECT_EQ(UrlItem(url, "page"), QString::number(expectedPage++));
                EXPECT_EQ(UrlItem(url, "offset"), "20");
                EXPECT_EQ(UrlItem(url, "types"), "050000");
                // Without a keyword the item is left out, not sent empty.
                EXPECT_FALSE(QUrlQuery(QUrl(url)).hasQueryItem("keywords"));
            }
        }
        EXPECT_EQ(pagesPerPost, c.pagesPerPost);
        EXPECT_EQ(Progress(progress), c.progress);
        ASSERT_EQ(results.size(), expectedPage - 1);
        EXPECT_EQ(results.last().listPoi.first().strName, QString("p%1").arg(expectedPage - 1));
        EXPECT_EQ(results.first().listPoi.first().strAddress, "路1号");
        EXPECT_EQ(results.first().listPoi.first().strLocation, "116.5 39.5");
    }
}

TEST_F(AMapBatchClient, StopAndFailedPageBatchesEndThePaging)
{
    KVRSearchPostInfo postInfo;
    postInfo.strKey = "K";
    postInfo.nCount = 45;
    {
        SCOPED_TRACE("stopped before the call");
        KVRAMapServicePluginTool tool;
        // The stop outlasts a single call: the page search, the geocoding and the count query that
        // follow on this tool all return without a request.
        tool.Stop();
        QList<KVRSearchResult> results;
        tool.SearchPOIInPolygon(postInfo, results);
        QList<KVRGeocodeResult> rows;
        tool.BatchGeocode(Rows(5, "K"), rows);
        KVRSearchResult count;
        EXPECT_FALSE(tool.QueryPOICount(postInfo, count));
        EXPECT_TRUE(results.isEmpty());
        EXPECT_TRUE(rows.isEmpty());
        EXPECT_EQ(m_server.RequestCount(), 0);
    }
    {
        SCOPED_TRACE("stopped while the first batch is in flight");
        m_server.AddHandler("POST", "/v3/batch", PoiPageAnswer);
        KVRAMapServicePluginTool tool;
        // Stops the tool from its own progress signal. The 799 hits would take two posts; the
        // first one's 20 pages are kept and the second is never sent.
        QObject::connect(&tool, &KVRAMapServicePluginTool::SignalBatchSearchProgress, &tool, &KVRAMapServicePluginTool::Stop);
        postInfo.nCount = 799;
        QList<KVRSearchResult> results;
        tool.SearchPOIInPolygon(postInfo, results);
        EXPECT_EQ(m_server.RequestCount(), 1);
        EXPECT_EQ(results.size(), 20);
    }
    // Both an HTTP error and a reply that isn't JSON end the paging after one post. A single
    // result with status "0" and info code -1 marks the failure, where geocoding would have gone
    // on with placeholders.
    for (const HttpResponse& failure : {HttpResponse{500, {}, "busy"}, HttpResponse{200, {}, "not json"}}) {
        SCOPED_TRACE(failure.status);
        m_server.ClearRequests();
        m_server.AddRoute("POST", "/v3/batch", failure);
        KVRAMapServicePluginTool tool;
        postInfo.nCount = 799;
        QList<KVRSearchResult> results;
        tool.SearchPOIInPolygon(postInfo, results);
        EXPECT_EQ(m_server.RequestCount(), 1);
        ASSERT_EQ(results.size(), 1);
        EXPECT_EQ(results[0].strStatus, "0");
        EXPECT_EQ(results[0].nInfoCode, -1);
        EXPECT_TRUE(results[0].listPoi.isEmpty());
    }
}

TEST(AMapBatchReplies, ReadsElementsOfEveryKind)
{
    KVRBatchSearchParameter parameter;
    // Locations are matched by element index, and skipped elements use up theirs. The string and
    // the element with an array as body give no result, so "5,6" and "9,10" never appear and the
    // third result has "7 8". The sixth element has no location left and gets an empty one.
    parameter.listLocation = QStringList{"1,2", "3,4", "5,6", "7,8", "9,10"};
    const QByteArray body = R"([
        {"status": 200, "body": {"status": "1", "info": "OK", "infocode": "10000",
          "regeocode": {"formatted_address": "北京市东城区", "addressComponent":
            {"city": [], "province": "北京市", "township": "东华门街道"}}}},
        {"status": 404},
        "not an object",
        {"status": 200},
        {"status": 200, "body": []},
        {"status": 200, "body": {"status": "0", "info": "INVALID_PARAMS", "infocode": "20000"}}
    ])";
    QList<KVRGeocodeResult> results;
    EXPECT_EQ(KVRAMapServicePluginTool::ReadGeocodeBatch(body, parameter, results), KVRAMapServicePluginTool::BatchAnswer::Read);
    ASSERT_EQ(results.size(), 4);
    EXPECT_EQ(results[0].strFormattedAddress, "北京市东城区");
    EXPECT_EQ(results[0].strProvince, "北京市");
    EXPECT_EQ(results[0].strTownship, "东华门街道");
    EXPECT_TRUE(results[0].strCity.isEmpty());
    EXPECT_EQ(results[0].strInputLocation, "1 2");
    EXPECT_EQ(results[1].strInputLocation, "3 4");
    // An element without a body still gives a result, but with an empty status.
    EXPECT_TRUE(results[1].strStatus.isEmpty());
    EXPECT_EQ(results[2].strInputLocation, "7 8");
    // Code 20000 is reported in its result but isn't a key error, so the batch still counts as
    // read.
    EXPECT_EQ(results[3].nInfoCode, 20000);
    EXPECT_EQ(results[3].strInputLocation, "");

    QList<KVRGeocodeResult> none;
    // Valid JSON that isn't an array counts as read with no results; only text that can't be
    // parsed gives NotJson.
    EXPECT_EQ(KVRAMapServicePluginTool::ReadGeocodeBatch("{\"status\":\"0\"}", parameter, none),
              KVRAMapServicePluginTool::BatchAnswer::Read);
    EXPECT_EQ(KVRAMapServicePluginTool::ReadGeocodeBatch("[{", parameter, none), KVRAMapServicePluginTool::BatchAnswer::NotJson);
    EXPECT_TRUE(none.isEmpty());

    QList<KVRSearchResult> pages;
    const QByteArray pageBody = R"([
        {"status": 403, "body": {"status": "1", "pois": []}},
        {"status": 200, "body": {"status": "1", "info": "OK", "infocode": "10000"}},
        {"status": 200, "body": {"status": "1", "pois": [1, {"name": "甲", "tel": []}]}},
        {"status": 200, "body": {"status": "0", "info": "INVALID_USER_KEY", "infocode": "10001"}},
        {"status": 200, "body": {"status": "1", "pois": [{"name": "乙"}]}}
    ])";
    // The 403 element and the one without "pois" give no page. The key error is kept as the last
    // page and ends the reading, so the page after it is ignored.
    EXPECT_EQ(KVRAMapServicePluginTool::ReadPoiPageBatch(pageBody, pages), KVRAMapServicePluginTool::BatchAnswer::KeyError);
    ASSERT_EQ(pages.size(), 2);
    // The bare 1 in "pois" is skipped, and an empty array as "tel" reads as empty text.
    ASSERT_EQ(pages[0].listPoi.size(), 1);
    EXPECT_EQ(pages[0].listPoi[0].strName, "甲");
    EXPECT_TRUE(pages[0].listPoi[0].strTel.isEmpty());
    EXPECT_EQ(pages[0].nCount, -1);
    EXPECT_EQ(pages[1].nInfoCode, 10001);

    KVRSearchResult count;
    EXPECT_TRUE(KVRAMapServicePluginTool::ReadPoiCount(R"({"status":"1","count":45,"infocode":"10000"})", count));
    // A count is read only from a JSON string; the number 45 leaves it at -1, though the call
    // succeeds.
    EXPECT_EQ(count.nCount, -1);
    EXPECT_EQ(count.nInfoCode, 10000);
    EXPECT_FALSE(KVRAMapServicePluginTool::ReadPoiCount("busy", count));
    // Both the ASCII and the full-width comma are removed.
    EXPECT_EQ(KVRAMapServicePluginTool::RemoveCommas("a,b，c"), "abc");
}
