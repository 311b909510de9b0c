/*
 * Runs the map service client against the fixture's test server and checks both the request it
 * sends and how it reads the answer. The fixture cases register a canned reply on m_server, call
 * the tool, and where the request matters take it back from the server's log. Routes are answered
 * in XML and searches in JSON. The static readers ReadRouteReply and ReadSearchReply are also
 * called directly, without a request, for malformed answers and for field details.
 */
#include "tool/kvrtdtservicetool.h"

#include "webservicefixture.h"

#include <QJsonObject>

using namespace KVR;
using TestSupport::HttpRequest;
using TestSupport::HttpResponse;

namespace {

// Carries the irregular parts the reader must cope with: a middle route item whose name is left
// out of the result, a step without an id that is skipped, and step ids that jump from 0 to 5.
const QByteArray kRoute = R"(<?xml version="1.0" encoding="UTF-8"?>
<result orig="116.35506,39.92277" mid="" dest="116.39751,39.90854">
  <parameters><orig>116.35506,39.92277</orig></parameters>
  <routes count="3" time="">
    <item id="0"><strguide>向东行驶</strguide><streetName>阜成门内大街</streetName></item>
    <item id="1"><streetName>西四南大街</streetName></item>
    <item id="2"><streetName>前门东大街</streetName></item>
  </routes>
  <simple>
    <item id="0"><strguide>从起点出发</strguide><streetLatLon>116.35,39.92;116.36,39.92</streetLatLon></item>
    <item><strguide>跳过</strguide></item>
    <item id="5"><strguide>到达终点</strguide></item>
  </simple>
  <distance>6.537</distance>
  <routelatlon>116.35506,39.92277;116.39751,39.90854;</routelatlon>
</result>)";

class TdtClient : public WebServiceFixture
{
protected:
    // The postStr of the only request, as the server decoded it, and the request.
    HttpRequest OnlyRequest(QString* postStr)
    {
        EXPECT_EQ(m_server.RequestCount(), 1);
        // With an empty log value(0) gives a default request, so a missing request shows up as
        // failed checks and not as a crash.
        const HttpRequest request = m_server.Requests().value(0);
        *postStr = Item(QueryOf(request.target), "postStr");
        return request;
    }
};

} // namespace

TEST_F(TdtClient, PlansARouteFromTheXmlAnswer)
{
    m_server.AddRoute("GET", "/drive", HttpResponse{200, {}, kRoute});
    KVRTDTServiceTool tool;
    KVRRoutePlanningParameter parameter;
    parameter.strOrig = "116.35506,39.92277";
    parameter.strDest = "116.39751,39.90854";
    parameter.strStyle = "0";
    // The exact comparison of postStr below would fail if this text were sent.
    parameter.strReserved = "not sent";
    KVRRoutePlanningResult result;
    ASSERT_TRUE(tool.PlanRoute(parameter, result));
    EXPECT_EQ(result.listStreetName, (QStringList{"阜成门内大街", "前门东大街"}));
    // Asserted because the lines below index into the list.
    ASSERT_EQ(result.listStep.size(), 2);
    // The index is the item id plus one, so id 0 becomes 1 and id 5 becomes 6.
    EXPECT_EQ(result.listStep[0].strIndex, "1");
    EXPECT_EQ(result.listStep[0].strGuide, "从起点出发");
    EXPECT_EQ(result.listStep[0].strStreetLatLon, "116.35,39.92;116.36,39.92");
    EXPECT_EQ(result.listStep[1].strIndex, "6");
    EXPECT_EQ(result.strDistance, "6.537");
    EXPECT_EQ(result.strRouteLatLon, "116.35506,39.92277;116.39751,39.90854;");

    QString postStr;
    const HttpRequest request = OnlyRequest(&postStr);
    // Compared as text, which fixes the order of the keys as well as their values.
    EXPECT_EQ(postStr, R"({"orig":"116.35506,39.92277","dest":"116.39751,39.90854","style":"0"})");
    EXPECT_EQ(request.target.left(request.target.indexOf('?')), "/drive");
    // Cuts the query from the type parameter to its end, so type and key must be the last two
    // parameters, in this order.
    EXPECT_EQ(QueryOf(request.target).mid(QueryOf(request.target).indexOf("&type=")), QByteArray("&type=search&tk=") + kKey);
    EXPECT_EQ(request.Header("Content-Type"), "application/x-www-form-urlencoded");
}

TEST(TdtReplies, RouteAnswersWithoutContentFail)
{
    struct Case
    {
        const char* what;
        QByteArray body;
        bool ok;
        int names;
    };
    // Something must stand below the root: an empty root fails, while bare text succeeds with no
    // street names. The last row is well-formed but 100000 levels deep, and has to come back as an
    // ordinary failure.
    const Case cases[] = {
        {"not XML", "{\"routes\":[]}", false, 0},
        {"empty root", "<result/>", false, 0},
        {"root with text only", "<result>x</result>", true, 0},
        {"one route item", "<result><routes><item id=\"0\"><streetName>甲</streetName></item></routes></result>", true, 1},
        {"item without id or name", "<result><routes><item/><item id=\"1\"/></routes></result>", true, 1},
        {"nested a hundred thousand deep", "<result>" + QByteArray("<a>").repeated(100000) + QByteArray("</a>").repeated(100000) + "</result>", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KVRRoutePlanningResult result;
        EXPECT_EQ(KVRTDTServiceTool::ReadRouteReply(c.body, result), c.ok);
        EXPECT_EQ(result.listStreetName.size(), c.names);
    }
}

TEST_F(TdtClient, SearchesPlacesAndAreas)
{
    struct Case
    {
        const char* what;
        QByteArray body;
        int count;
        int type;
        int pois;
        int level;
    };
    // The count is read from text or number, but the area level only from text, so the number 9
    // leaves it at -1. Places are taken for result type 1 and not for type 2, and an entry that is
    // no object, such as the 3 in the first row, is dropped. A well-formed array still succeeds,
    // with count, type and level left at -1.
    const Case cases[] = {
        {"count as text", R"({"count":"25","resultType":1,"pois":[{"name":"天安门","lonlat":"116.39,39.90","phone":"010","address":"东城区"},3]})", 25, 1, 1, -1},
        {"count as number", R"({"count":25,"resultType":1,"pois":[]})", 25, 1, 0, -1},
        {"other result type", R"({"count":"3","resultType":2,"pois":[{"name":"x"}],"area":{"name":"y"}})", 3, 2, 0, -1},
        {"area", R"({"count":"1","resultType":3,"area":{"name":"北京市","bound":"115.4,39.4,117.5,41.1","lonlat":"116.4,39.9","level":"9","type":"1","points":[{"region":"116 39,117 40"},{"region":5}]}})", 1, 3, 0, 9},
        {"area level as number", R"({"resultType":3,"area":{"name":"北京市","level":9}})", -1, 3, 0, -1},
        {"not an object", R"([1,2])", -1, -1, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same path is registered again in each round, so the newest reply has to win over the
        // earlier ones.
        m_server.AddRoute("GET", "/search", Json(c.body));
        KVRTDTServiceTool tool;
        KVRSearchPostInfo postInfo;
        KVRSearchResult result;
        ASSERT_TRUE(tool.SearchPOI(postInfo, result));
        EXPECT_EQ(result.nCount, c.count);
        EXPECT_EQ(result.nType, c.type);
        EXPECT_EQ(result.listPoi.size(), c.pois);
        EXPECT_EQ(result.stuGroup.nLevel, c.level);
        EXPECT_TRUE(result.listGroup.isEmpty());
    }
    KVRSearchResult area;
    // Rows are picked by position, 3 for the full area and 0 for the full place, so rows inserted
    // before them would shift these indexes.
    ASSERT_TRUE(KVRTDTServiceTool::ReadSearchReply(cases[3].body, area));
    EXPECT_EQ(area.stuGroup.strName, "北京市");
    EXPECT_EQ(area.stuGroup.strBound, "115.4,39.4,117.5,41.1");
    EXPECT_EQ(area.stuGroup.strCenter, "116.4,39.9");
    EXPECT_EQ(area.stuGroup.nType, 1);
    // The second point has a number for its region and is left out.
    EXPECT_EQ(area.stuGroup.listRegion, QStringList{"116 39,117 40"});
    KVRSearchResult pois;
    ASSERT_TRUE(KVRTDTServiceTool::ReadSearchReply(cases[0].body, pois));
    EXPECT_EQ(pois.listPoi[0].strLocation, "116.39,39.90");
    EXPECT_EQ(pois.listPoi[0].strTel, "010");
    EXPECT_EQ(pois.listPoi[0].strAddress, "东城区");
    // Cut-off JSON fails, unlike the well-formed array in the table.
    EXPECT_FALSE(KVRTDTServiceTool::ReadSearchReply("{\"count\":", pois));
}

TEST_F(TdtClient, TypedTextStaysOneJsonValue)
{
    m_server.AddRoute("GET", "/search", Json(R"({"count":"0","resultType":1})"));
    KVRTDTServiceTool tool;
    KVRSearchPostInfo postInfo;
    // Pasted into the JSON without escaping, this keyword would end early and bring its own
    // queryType; left unencoded in the URL, its ampersand would start a second tk parameter.
    postInfo.strKeyWord = "a\",\"queryType\":\"7\\ &tk=x";
    postInfo.strLevel = "12";
    postInfo.strMapBound = "116.1,39.8,116.5,40.1";
    postInfo.strCount = "10";
    postInfo.strStart = "0";
    KVRSearchResult result;
    ASSERT_TRUE(tool.SearchPOI(postInfo, result));

    QString postStr;
    const HttpRequest request = OnlyRequest(&postStr);
    const QJsonObject sent = QJsonDocument::fromJson(postStr.toUtf8()).object();
    EXPECT_EQ(sent.value("keyWord").toString(), postInfo.strKeyWord);
    // Still the client's value and not the 7 from the keyword.
    EXPECT_EQ(sent.value("queryType").toString(), "1");
    EXPECT_EQ(sent.value("queryTerminal").toString(), "10000");
    EXPECT_EQ(sent.value("mapBound").toString(), postInfo.strMapBound);
    EXPECT_TRUE(postStr.startsWith(R"({"keyWord":)"));
    // Checking the start and the end fixes the key order without spelling out the escaped keyword
    // between them.
    EXPECT_TRUE(postStr.endsWith(R"(,"level":"12","mapBound":"116.1,39.8,116.5,40.1","queryType":"1","count":"10","start":"0","queryTerminal":"10000"})"));
    const QUrlQuery query(QString::fromLatin1(QueryOf(request.target)));
    // Lists every tk value, so one leaking out of the keyword would show as a second entry.
    EXPECT_EQ(query.allQueryItemValues("tk"), QStringList{kKey});
    EXPECT_EQ(query.queryItemValue("type"), "query");
}
